#include "setup/PageControls.h"

#include "app/NuvolexView.h"

namespace pagecontrols {

CStatic*& LabelSlot(CNUVOLEXView& view, UINT id)
{
    if (id >= 2800) return view.m_pLabel2800[id - 2800];
    if (id >= 2700) return view.m_pLabel2700[id - 2700];
    return view.m_pLabel2600[id - 2600];
}

void CreateLabel(CNUVOLEXView& view, UINT id, const CString& text, const CRect& rect, CFont* font)
{
    CStatic*& slot = LabelSlot(view, id);
    if (slot) return;
    slot = new CStatic;
    slot->Create(text, WS_CHILD | WS_VISIBLE, rect, &view, id);
    slot->SetFont(font);
}

void Show(CWnd* input, CFont* font)
{
    if (!input) return;
    input->SetFont(font);
    input->ShowWindow(SW_SHOW);
}

void ShowAt(CWnd* input, CFont* font, int x, int y, int width, int height)
{
    if (!input) return;
    input->MoveWindow(x, y, width, height);
    Show(input, font);
}

void SetEnabled(std::initializer_list<CWnd*> controls, bool enabled)
{
    for (CWnd* control : controls) {
        if (control) control->EnableWindow(enabled);
    }
}

void FillChoices(CComboBox* combo, std::initializer_list<const char*> items)
{
    if (!combo) return;
    combo->ResetContent();
    for (const char* item : items)
        combo->AddString(item);
}

CString Number(long long n)
{
    CString text;
    text.Format("%lld", n);
    return text;
}

CString Volume(int ul)
{
    CString text;
    text.Format("%d(ul)", ul);
    return text;
}

void LeaveSelectorPage(CNUVOLEXView& view, int page)
{
    switch (page) {
    case 3:
        view.LeaveAnimalsPage();
        break;
    case 4:
        view.LeavePumpPage();
        break;
    case 5:
        view.LeaveStatusListPage();
        break;
    default:
        view.LeaveStatusGraphPage();
        break;
    }
}

void BuildSelectorPage(CNUVOLEXView& view, int page)
{
    switch (page) {
    case 3:
        view.BuildAnimalsPage();
        break;
    case 4:
        view.BuildPumpPage();
        break;
    case 5:
        view.BuildStatusListPage();
        break;
    default:
        view.BuildStatusGraphPage();
        break;
    }
}

} // namespace pagecontrols
