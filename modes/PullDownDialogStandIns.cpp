// STAND-INS of the pick-list customisation dialogs: their templates carry
// the caption only, so the dialogs end only from their close box (Cancel).
#include "PullDownDialogStandIns.h"

namespace {

constexpr DWORD kFramed = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

const DialogTemplate kDialog137 = {137, "List of Pull Down Menu", kFramed, "MS Sans Serif", 8, 200, 120, {}};
const DialogTemplate kDialog136 = {136, "Customization for Pull Down Menu", kFramed, "MS Sans Serif", 8, 300, 200, {}};

} // namespace

CPullDownListDlg::CPullDownListDlg(CWnd* parent) : CDialog(kDialog137, parent) {}
CCustomizeMenuDlg::CCustomizeMenuDlg(CWnd* parent) : CDialog(kDialog136, parent) {}
