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
};

class CPumpRecognitionDlg : public CDialog {
public:
    explicit CPumpRecognitionDlg(CNUVOLEXView* view);

    // 1: the calibration factor is read from the pump.
    BOOL m_bFactorInPump = 0;
    // The view whose pump link the dialog's sequences report to.
    CNUVOLEXView* m_pLinkOwner = nullptr;
};

class CFluxCalibrationDlg : public CDialog {
public:
    explicit CFluxCalibrationDlg(CNUVOLEXView* view);
};
