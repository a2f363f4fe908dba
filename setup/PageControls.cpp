/*
 * Shared helpers that build the view's setup pages. A label id picks a pointer slot in one of
 * three label arrays on the view, and a label is created only while its slot is empty, so building
 * a page again keeps its existing labels and texts. The show, move, enable and fill helpers skip
 * null controls. Each selector page maps to a pair of view methods, one that leaves the page and
 * one that builds it, taken from a fixed table by page number.
 */
#include "setup/PageControls.h"

#include "app/NuvolexView.h"
#include "data/SystemData.h"

namespace pagecontrols {

// Records the page and erases the background through the view's handler, releasing the device
// context afterwards; the building flag is raised only after that.
void BeginPageBuild(CNUVOLEXView& view, int page)
{
    view.m_nCurrentPage = page;
    if (CDC* dc = view.GetDC()) {
        view.OnEraseBkgnd(dc);
        view.ReleaseDC(dc);
    }
    view.m_bBuildingPage = 1;
}

// Ids from 2800 go to the 2800 array, 2700 to 2799 to the 2700 array, and the rest to the 2600
// array; for example, 2703 gives m_pLabel2700[3].
CStatic*& LabelSlot(CNUVOLEXView& view, UINT id)
{
    if (id >= 2800) return view.m_pLabel2800[id - 2800];
    if (id >= 2700) return view.m_pLabel2700[id - 2700];
    return view.m_pLabel2600[id - 2600];
}

void CreateLabel(CNUVOLEXView& view, UINT id, const CString& text, const CRect& rect, CFont* font)
{
    CStatic*& slot = LabelSlot(view, id);
    // An existing label is kept as it is, so the new text and font are not applied.
    if (slot) return;
    slot = new CStatic;
    slot->Create(text, WS_CHILD | WS_VISIBLE, rect, &view, id);
    slot->SetFont(font);
}

void CreateStudyValues(CNUVOLEXView& view, const CProtocolHeader& header)
{
    CreateLabel(view, 2700, header.m_strStudyName, CRect(60, 75, 460, 95), &view.m_fontArial11);
    CreateLabel(view, 2701, header.m_strStudyNumber, CRect(530, 75, 930, 95), &view.m_fontArial11);
    CreateLabel(view, 2702, header.m_strCompound, CRect(60, 130, 460, 150), &view.m_fontArial11);
    CreateLabel(view, 2703,
                CSystemData::FormatConcentration(header.m_nConcentration, header.m_nConcentrationUnit) +
                    CSystemData::ConcentrationUnitText(header.m_nConcentrationUnit),
                CRect(650, 130, 750, 150), &view.m_fontArial11);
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

void ValidateIdField(CNUVOLEXView& view, CString& text, CWnd* edit, CWnd* copyButton)
{
    // Moving focus inside the check can raise this handler again, and the flag makes that nested
    // call return at once.
    if (view.m_bInFieldCheck) return;
    CWnd* receiving = CWnd::GetFocus();
    // When focus moves to Cancel or the copy button, the 1-to-16 length check is skipped.
    if (receiving && (receiving == view.m_pCancelButton || receiving == copyButton)) return;
    view.UpdateData(TRUE);
    view.m_bInFieldCheck = 1;
    if (view.CheckTextLength(text, 1, 16)) {
        if (receiving) {
            receiving->SetFocus();
        } else {
            view.UpdateData(FALSE);
            if (edit) edit->SetFocus();
        }
    }
    view.m_bInFieldCheck = 0;
}

namespace {

// How each selector page is left and built: pages 3, 4, 5 and 6.
struct SelectorPage {
    void (CNUVOLEXView::*leave)();
    void (CNUVOLEXView::*build)();
};

const SelectorPage& SelectorPageOf(int page)
{
    using V = CNUVOLEXView;
    static const SelectorPage kPages[] = {{&V::LeaveAnimalsPage, &V::BuildAnimalsPage},
                                          {&V::LeavePumpPage, &V::BuildPumpPage},
                                          {&V::LeaveStatusListPage, &V::BuildStatusListPage},
                                          {&V::LeaveStatusGraphPage, &V::BuildStatusGraphPage}};
    // Pages 3 to 5 take entries 0 to 2; page 6, like any other number, takes the status-graph
    // entry.
    return kPages[page >= 3 && page <= 5 ? page - 3 : 3];
}

} // namespace

void LeaveSelectorPage(CNUVOLEXView& view, int page)
{
    (view.*SelectorPageOf(page).leave)();
}

void BuildSelectorPage(CNUVOLEXView& view, int page)
{
    (view.*SelectorPageOf(page).build)();
}

} // namespace pagecontrols
