// STAND-INS of the pump dialogs of the main view.
//
// Until they are built:
//  - the flux calibration dialog is an object with its template number,
//    caption and owning view; its template carries no controls.
// Copying the link state in and out (LinkState.cpp), the view's timer
// handler with the USB status probe (ViewTimer.cpp), the pump sequences of
// the main view (PumpSequences.cpp, PumpResults.cpp, UploadResultDlg.cpp),
// the transfer progress window (TransferProgressDlg.cpp), Pump Recognition
// (PumpRecognitionDlg.cpp) and Perform Pump Calibration
// (PumpCalibrationDlg.cpp) are finished.
#include "app/NuvolexView.h"
#include "operations/PumpDialogStandIns.h"

namespace {

constexpr DWORD kFramed = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;

const DialogTemplate kDialog140 = {140, "Calibration of Pump flux", kFramed, "MS Sans Serif", 8, 200, 100, {}};

} // namespace

CFluxCalibrationDlg::CFluxCalibrationDlg(CNUVOLEXView* view) : CDialog(kDialog140, view) {}
