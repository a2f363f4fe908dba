// The main view's infusion-mode dialogs as far as the view needs them so
// far: each is built with its owning view and has no window until it is
// created. These are STAND-INS; see ModeDialogStandIns.cpp. "Variable Flow
// Mode" is VariableFlowModeDlg.h, the Concentration Calculator
// ConcentrationCalcDlg.h.
#pragma once

#include "Dialog.h"

class CNUVOLEXView;

class CConstantFlowDlg : public CDialog {
public:
    explicit CConstantFlowDlg(CNUVOLEXView* view);
};

class CInstantModeDlg : public CDialog {
public:
    explicit CInstantModeDlg(CNUVOLEXView* view);
};

class CPostRecoveryDlg : public CDialog {
public:
    explicit CPostRecoveryDlg(CNUVOLEXView* view);
};
