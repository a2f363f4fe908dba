// STAND-INS of the infusion-mode dialogs ("Constant Flow Mode", "Instant
// Mode", "Post Recovery Mode"): objects with their template number, caption
// and owning view, so that the main view can hold them. Their templates
// carry no controls and nothing of the dialogs' behaviour exists yet;
// nothing creates their windows so far.
#include "ModeDialogStandIns.h"

#include "NuvolexView.h"

namespace {

constexpr DWORD kFramed = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;

const DialogTemplate kDialog143 = {143, "Constant Flow Mode", kFramed, "MS Sans Serif", 8, 200, 100, {}};
const DialogTemplate kDialog144 = {144, "Instant Mode", kFramed, "MS Sans Serif", 8, 200, 100, {}};
const DialogTemplate kDialog145 = {145, "Post Recovery Mode", kFramed, "MS Sans Serif", 8, 200, 100, {}};

} // namespace

CConstantFlowDlg::CConstantFlowDlg(CNUVOLEXView* view) : CDialog(kDialog143, view) {}
CInstantModeDlg::CInstantModeDlg(CNUVOLEXView* view) : CDialog(kDialog144, view) {}
CPostRecoveryDlg::CPostRecoveryDlg(CNUVOLEXView* view) : CDialog(kDialog145, view) {}
