// STAND-INS of the pump dialogs of the main view.
//
// Until they are built:
//  - the two calibration dialogs are objects with their template number,
//    caption and owning view; their templates carry no controls, and
//    nothing creates their windows so far.
// Copying the link state in and out (LinkState.cpp), the view's timer
// handler with the USB status probe (ViewTimer.cpp), the pump sequences of
// the main view (PumpSequences.cpp, PumpResults.cpp, UploadResultDlg.cpp),
// the transfer progress window (TransferProgressDlg.cpp) and Pump
// Recognition (PumpRecognitionDlg.cpp) are finished.
#include "app/NuvolexView.h"
#include "operations/PumpDialogStandIns.h"

namespace {

constexpr DWORD kFramed = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;

const DialogTemplate kDialog141 = {141, "Perform Pump Calibration", kFramed, "MS Sans Serif", 8, 200, 100, {}};
const DialogTemplate kDialog140 = {140, "Calibration of Pump flux", kFramed, "MS Sans Serif", 8, 200, 100, {}};

} // namespace

CPumpCalibrationDlg::CPumpCalibrationDlg(CNUVOLEXView* view) : CDialog(kDialog141, view) {}
CFluxCalibrationDlg::CFluxCalibrationDlg(CNUVOLEXView* view) : CDialog(kDialog140, view) {}
