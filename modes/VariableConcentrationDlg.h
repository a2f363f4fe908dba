// "Variable Concentration" (template 147): the main view keeps one object of
// it among its modeless dialogs, but no screen of the program opens it, so
// it never gets a window.
#pragma once

#include "platform/gui/Dialog.h"

class CNUVOLEXView;

class CVariableConcentrationDlg : public CDialog {
public:
    explicit CVariableConcentrationDlg(CNUVOLEXView* view);
};
