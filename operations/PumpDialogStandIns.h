// The main view's pump dialogs as far as the view needs them so far: each
// is built with its owning view and has no window until it is created.
// These are STAND-INS; see OperationsStandIns.cpp. The transfer progress
// window is finished (operations/TransferProgressDlg.h).
#pragma once

#include "platform/gui/Dialog.h"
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

class CPumpRecognitionDlg : public CDialog {
public:
    explicit CPumpRecognitionDlg(CNUVOLEXView* view);

    // 1: the calibration factor is read from the pump.
    BOOL m_bFactorInPump = 0;
    // The view whose pump link the dialog's sequences report to.
    CNUVOLEXView* m_pLinkOwner = nullptr;
    // The Pump ID (1073) and calibration factor (1074) texts.
    CString m_strPumpIdText;
    CString m_strCalFactorText;
    // What the fields show when the dialog comes back from a calibration.
    CString m_strPresetPumpId;
    CString m_strPresetCalFactor;
    CNUVOLEXView* m_pOwner = nullptr;

    // Shows the preset texts in the fields.
    void RefreshFields();
};

class CFluxCalibrationDlg : public CDialog {
public:
    explicit CFluxCalibrationDlg(CNUVOLEXView* view);

    int m_nMeasuredVolume = 0;
    CString m_strPresetPumpId;
    CNUVOLEXView* m_pOwner = nullptr;
};
