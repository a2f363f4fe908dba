// The main view's infusion-mode dialogs and the Concentration Calculator as
// far as the view needs them so far: each is built with its owning view and
// has no window until it is created. The classes below are STAND-INS; see
// ModeDialogStandIns.cpp. The dialogs already built are declared in their
// own headers, included here so that the view reaches every mode dialog
// through this one header.
#pragma once

#include "Dialog.h"
#include "ConstantFlowDlg.h"
#include "InstantModeDlg.h"
#include "PostRecoveryDlg.h"

class CNUVOLEXView;

class CConcentrationCalcDlg : public CDialog {
public:
    explicit CConcentrationCalcDlg(CNUVOLEXView* view);
};

class CVariableFlowModeDlg : public CDialog {
public:
    explicit CVariableFlowModeDlg(CNUVOLEXView* view);
};
