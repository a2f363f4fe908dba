// The main view's calibration dialogs as far as the view needs them so far:
// each is built with its owning view and has no window until it is created.
// These are STAND-INS; see OperationsStandIns.cpp. The transfer progress
// window and Pump Recognition are finished (operations/TransferProgressDlg.h,
// operations/PumpRecognitionDlg.h).
#pragma once

#include "platform/gui/Dialog.h"
#include "operations/PumpRecognitionDlg.h"
#include "operations/TransferProgressDlg.h"

class CNUVOLEXView;

class CPumpCalibrationDlg : public CDialog {
public:
    explicit CPumpCalibrationDlg(CNUVOLEXView* view);

    // The factor found by the calibration (0 after Cancel).
    int m_nNewCalFactor = 0;
    // The volume measured by the flux calibration, 0 when there is none.
    int m_nActualVolume = 0;
    CString m_strPresetPumpId;
    CNUVOLEXView* m_pOwner = nullptr;
};

class CFluxCalibrationDlg : public CDialog {
public:
    explicit CFluxCalibrationDlg(CNUVOLEXView* view);

    int m_nMeasuredVolume = 0;
    CString m_strPresetPumpId;
    CNUVOLEXView* m_pOwner = nullptr;
};
