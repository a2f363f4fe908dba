// The flux calibration dialog as far as the view needs it so far: it is
// built with its owning view and has no window until it is created. It is a
// STAND-IN; see OperationsStandIns.cpp. The transfer progress window, Pump
// Recognition and Perform Pump Calibration are finished
// (operations/TransferProgressDlg.h, operations/PumpRecognitionDlg.h,
// operations/PumpCalibrationDlg.h).
#pragma once

#include "platform/gui/Dialog.h"
#include "operations/PumpCalibrationDlg.h"
#include "operations/PumpRecognitionDlg.h"
#include "operations/TransferProgressDlg.h"

class CNUVOLEXView;

class CFluxCalibrationDlg : public CDialog {
public:
    explicit CFluxCalibrationDlg(CNUVOLEXView* view);

    int m_nMeasuredVolume = 0;
    CString m_strPresetPumpId;
    CNUVOLEXView* m_pOwner = nullptr;
};
