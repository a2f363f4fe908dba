/*
 * Builds the control-less template 147 and constructs the dialog with the given view as its
 * parent.
 */
#include "modes/VariableConcentrationDlg.h"

#include "app/NuvolexView.h"

namespace {

const DialogTemplate kDialog147 = {
    147, "Variable Concentration", DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, "MS Sans Serif", 8, 200, 100, {}};

} // namespace

CVariableConcentrationDlg::CVariableConcentrationDlg(CNUVOLEXView* view) : CDialog(kDialog147, view) {}
