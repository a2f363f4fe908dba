// STAND-INS of the pump operations of the main view.
//
// Until the pump sequences are built:
//  - the three pump buttons ("Program Pump", "Upload", "Activate") and the
//    steps after a completed download or upload do nothing;
//  - Pump Recognition's RefreshFields only copies the preset texts into its
//    field texts;
//  - the three pump dialogs are objects with their template number,
//    caption and owning view; their templates carry no controls, and
//    nothing creates their windows so far.
// Copying the link state in and out (LinkState.cpp), the view's timer
// handler with the USB status probe (ViewTimer.cpp) and the transfer
// progress window (TransferProgressDlg.cpp) are finished.
#include "app/NuvolexView.h"
#include "operations/PumpDialogStandIns.h"

namespace {

constexpr DWORD kFramed = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;

const DialogTemplate kDialog141 = {141, "Perform Pump Calibration", kFramed, "MS Sans Serif", 8, 200, 100, {}};
const DialogTemplate kDialog142 = {142, "Pump Recognition", kFramed, "MS Sans Serif", 8, 200, 100, {}};
const DialogTemplate kDialog140 = {140, "Calibration of Pump flux", kFramed, "MS Sans Serif", 8, 200, 100, {}};

} // namespace

CPumpCalibrationDlg::CPumpCalibrationDlg(CNUVOLEXView* view) : CDialog(kDialog141, view) {}
CPumpRecognitionDlg::CPumpRecognitionDlg(CNUVOLEXView* view) : CDialog(kDialog142, view) {}
CFluxCalibrationDlg::CFluxCalibrationDlg(CNUVOLEXView* view) : CDialog(kDialog140, view) {}

void CPumpRecognitionDlg::RefreshFields()
{
    m_strPumpIdText = m_strPresetPumpId;
    m_strCalFactorText = m_strPresetCalFactor;
}

void CNUVOLEXView::OnDownload() {}
void CNUVOLEXView::OnUpload() {}
void CNUVOLEXView::OnActivatePump() {}
void CNUVOLEXView::AdvanceAfterDownload() {}
void CNUVOLEXView::ProcessUploadResult() {}
