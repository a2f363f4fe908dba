// The status legend of the row indicators (template 185).
#include "monitor/StatusIndicatorDlg.h"

#include "platform/core/Messages.h"
#include "platform/gui/App.h"
#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "resources/MessageIds.h"

namespace {

// Five black-framed swatch statics, ids 1001 to 1005, sit 18 dialog units apart down the group
// box, each with its legend text to the right; the swatch ids must stay in step with kFirstSwatch
// and the order of kSwatchColours.
const DialogTemplate kDialog185 = {185,
                                   "",
                                   WS_POPUP | WS_VISIBLE | WS_BORDER | DS_SETFONT,
                                   "MS Sans Serif",
                                   8,
                                   114,
                                   122,
                                   {
                                       {ControlClass::Button, 0xFFFF, "Status Indicator", BS_GROUPBOX, 7, 7, 100, 108},
                                       {ControlClass::Static, 1001, "", SS_BLACKFRAME, 13, 21, 15, 15},
                                       {ControlClass::Static, 0xFFFF, "Initial State", SS_LEFT, 33, 26, 48, 8},
                                       {ControlClass::Static, 1002, "", SS_BLACKFRAME, 13, 39, 15, 15},
                                       {ControlClass::Static, 0xFFFF, "Mode Set Completed", SS_LEFT, 33, 44, 69, 9},
                                       {ControlClass::Static, 1003, "", SS_BLACKFRAME, 13, 57, 15, 15},
                                       {ControlClass::Static, 0xFFFF, "Pump Recognized", SS_LEFT, 33, 62, 69, 9},
                                       {ControlClass::Static, 1004, "", SS_BLACKFRAME, 13, 75, 15, 15},
                                       {ControlClass::Static, 0xFFFF, "Download Completed", SS_LEFT, 33, 80, 69, 9},
                                       {ControlClass::Static, 1005, "", SS_BLACKFRAME, 13, 93, 15, 15},
                                       {ControlClass::Static, 0xFFFF, "Warning Next Refill", SS_LEFT, 33, 98, 69, 9},
                                   }};

// The size of the main window the offsets are worked out for.
constexpr int kMainWidth = 960;
// With kMainWidth, the main window size that CornerNearCursor centres on the screen to turn view
// coordinates into screen coordinates.
constexpr int kMainHeight = 707;

using dialogsupport::BrushFailed;

} // namespace

// The white brush lives as long as the dialog because OnCtlColor hands it back for the dialog and
// static backgrounds.
CStatusIndicatorDlg::CStatusIndicatorDlg(CNUVOLEXView* view) : CDialog(kDialog185, view), m_pOwnerView(view)
{
    m_brushWhite.CreateSolidBrush(0xFFFFFF);
}

CStatusIndicatorDlg::~CStatusIndicatorDlg() = default;

const MessageMapBase* CStatusIndicatorDlg::GetMessageMap() const
{
    using D = CStatusIndicatorDlg;
    static const auto map = MessageMap<D>(CDialog::GetMessageMap())
                                .Paint(&D::OnPaint)
                                .EraseBkgnd(&D::OnEraseBkgnd)
                                .CtlColor(&D::OnCtlColor);
    return &map;
}

// Example: on a 1280 x 1024 screen the offsets are (1280 - 960) / 2 = 160 and (1024 - 707) / 2 =
// 158, so view point (100, 50) becomes (260, 208); on an 800-wide screen the x offset is -80.
CPoint CStatusIndicatorDlg::CornerNearCursor(int x, int y, int screenWidth, int screenHeight)
{
    // C++ division truncates toward zero, also for a screen smaller than the window.
    return {x + (screenWidth - kMainWidth) / 2, y + (screenHeight - kMainHeight) / 2};
}

// The current window rectangle supplies the size, so the window keeps its size and only moves; its
// top-left is placed one width and one height up and left of the corner.
void CStatusIndicatorDlg::MoveNearCursor(int x, int y)
{
    CRect rect;
    GetWindowRect(&rect);
    const CPoint corner = CornerNearCursor(x, y, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    MoveWindow(corner.x - rect.Width(), corner.y - rect.Height(), rect.Width(), rect.Height());
}

// The swatches can only be filled once the controls exist, so this runs after the base
// initialisation.
BOOL CStatusIndicatorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillSwatches();
    return TRUE;
}

// The CPaintDC validates the update region; the swatches are then drawn again through their own
// control DCs, because a repaint of the dialog would otherwise leave them as plain frames.
void CStatusIndicatorDlg::OnPaint()
{
    CPaintDC dc(this);
    FillSwatches();
}

BOOL CStatusIndicatorDlg::OnEraseBkgnd(CDC* dc)
{
    return CDialog::OnEraseBkgnd(dc);
}

// Dialog and static backgrounds both get the white brush; for statics the text background is set
// to white as well so that legend text cells match the dialog. Every other kind falls back to the
// base handling.
HBRUSH CStatusIndicatorDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    if (kind == CTLCOLOR_DLG) return m_brushWhite;
    if (kind == CTLCOLOR_STATIC) {
        if (dc) dc->SetBkColor(0xFFFFFF);
        return m_brushWhite;
    }
    return CDialog::OnCtlColor(dc, control, kind);
}

// Swatch 1001 + i gets kSwatchColours[i]; a missing control is skipped inside FillSwatch.
void CStatusIndicatorDlg::FillSwatches()
{
    for (int i = 0; i < 5; ++i)
        FillSwatch(GetDlgItem(kFirstSwatch + i), kSwatchColours[i]);
}

// Draws straight onto the control's own DC: the rectangle over the whole client area is outlined
// with the DC's current pen and filled with the new brush. The old brush is selected back before
// the new one is deleted, and the DC is released on the normal path.
void CStatusIndicatorDlg::FillSwatch(CWnd* control, COLORREF colour)
{
    if (!control) return;
    CDC* dc = control->GetDC();
    if (!dc) return;
    CBrush brush;
    if (!brush.CreateSolidBrush(colour)) {
        control->ReleaseDC(dc);
        BrushFailed();
    }
    CBrush* old = dc->SelectObject(&brush);
    CRect client;
    control->GetClientRect(&client);
    dc->Rectangle(client);
    dc->SelectObject(old);
    brush.DeleteObject();
    control->ReleaseDC(dc);
}
