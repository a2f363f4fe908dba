/*
 * Implements the shared base of the mode dialogs. It keeps the owning view and sends it each end
 * result, greys read-only edits, and provides small focus and edit-limit helpers for the derived
 * dialogs.
 */
#include "modes/InfusionModeDialog.h"

#include "platform/gui/Controls.h"
#include "app/DialogSupport.h"
#include "app/NuvolexView.h"

namespace {

constexpr COLORREF kReadOnlyText = RGB(128, 128, 128);
constexpr COLORREF kReadOnlyBackground = RGB(240, 240, 240);

} // namespace

CInfusionModeDialog::CInfusionModeDialog(const DialogTemplate& tmpl, CNUVOLEXView* view)
    : CColouredDialog(tmpl, view), m_pView(view)
{
}

const MessageMapBase* CInfusionModeDialog::GetMessageMap() const
{
    static const auto map =
        MessageMap<CInfusionModeDialog>(CColouredDialog::GetMessageMap()).CtlColor(&CInfusionModeDialog::OnCtlColor);
    return &map;
}

BOOL CInfusionModeDialog::PreTranslateMessage(MSG* msg)
{
    dialogsupport::EnterMovesLikeTab(msg);
    return CColouredDialog::PreTranslateMessage(msg);
}

void CInfusionModeDialog::ReportResult(int result)
{
    if (m_pView) m_pView->SendMessage(WM_DIALOG_RESULT, GetTemplateId(), result);
}

bool CInfusionModeDialog::FocusStaysInDialog(std::initializer_list<UINT> skipped) const
{
    CWnd* focus = GetFocus();
    // Focus in another top-level window, such as a message box or another program, counts as
    // having left the dialog.
    if (!focus || focus->GetTopLevelParent() != this) return false;
    for (UINT id : skipped)
        if (focus == GetDlgItem(id)) return false;
    return true;
}

void CInfusionModeDialog::FocusControl(UINT id)
{
    GotoDlgCtrl(GetDlgItem(id));
}

void CInfusionModeDialog::LimitEdit(UINT id, int maxChars)
{
    static_cast<CEdit*>(GetDlgItem(id))->LimitText(maxChars);
}

HBRUSH CInfusionModeDialog::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    HBRUSH brush = CColouredDialog::OnCtlColor(dc, control, kind);
    // Read-only edits ask for their colours as static controls. They get grey text on a light grey
    // brush, while every other control keeps the base colours.
    if (kind == CTLCOLOR_STATIC && dynamic_cast<CEdit*>(control) && (control->GetStyle() & ES_READONLY)) {
        dc->SetTextColor(kReadOnlyText);
        dc->SetBkColor(kReadOnlyBackground);
        return SolidBrush(kReadOnlyBackground);
    }
    return brush;
}
