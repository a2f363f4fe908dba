// STAND-INS of the "Variable Flow Mode" dialog and the "Concentration
// Calculator": objects with their template number, caption and owning
// view, so that the main view can hold them. Their templates carry no
// controls and nothing of the dialogs' behaviour exists yet; nothing
// creates their windows so far.
#include "ModeDialogStandIns.h"

#include "NuvolexView.h"

namespace {

constexpr DWORD kFramed = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;

const DialogTemplate kDialog195 = {195, "Concentration Calculator", kFramed, "MS Sans Serif", 8, 200, 100, {}};
const DialogTemplate kDialog146 = {146, "Variable Flow Mode", kFramed, "MS Sans Serif", 8, 200, 100, {}};

} // namespace

CConcentrationCalcDlg::CConcentrationCalcDlg(CNUVOLEXView* view) : CDialog(kDialog195, view) {}
CVariableFlowModeDlg::CVariableFlowModeDlg(CNUVOLEXView* view) : CDialog(kDialog146, view) {}
