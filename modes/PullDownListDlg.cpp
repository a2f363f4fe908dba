/*
 * Builds the "List of Pull Down Menu" template with four labelled list boxes and registers it when
 * the program starts. OnInitDialog fills each list box from the matching pick list of the stored
 * registration data. DoDataExchange then moves the selected text of each box into the string
 * members.
 */
#include "modes/PullDownListDlg.h"

#include "platform/gui/Controls.h"
#include "app/DialogSupport.h"
#include "modes/PickLists.h"
#include "data/SystemData.h"

namespace {

constexpr UINT kTitle = 1207;
constexpr UINT kUnnamed = 0xFFFF;
constexpr DWORD kListBox = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;

DialogItem Label(UINT id, const char* text, int x, int y, int cx, int cy)
{
    return {ControlClass::Static, id, text, SS_LEFT, x, y, cx, cy};
}

DialogItem List(UINT id, int x, int y)
{
    return {ControlClass::ListBox, id, "", kListBox, x, y, 97, 56};
}

const DialogTemplate kDialog137 = {
    137,
    "List of Pull Down Menu",
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    221,
    205,
    {
        Label(kTitle, "Pull down menu lists", 7, 7, 207, 10),
        Label(kUnnamed, " * May be accessed from the Customize menu of the applicaiton", 7, 21, 207, 8),
        Label(kUnnamed, "Section", 7, 33, 86, 8),
        List(1981, 7, 46),
        Label(kUnnamed, "Animal Species", 117, 33, 86, 8),
        List(1915, 117, 46),
        Label(kUnnamed, "Animal Strain", 7, 105, 86, 8),
        List(1924, 7, 118),
        Label(kUnnamed, "Administration Route", 117, 105, 86, 8),
        List(1928, 117, 118),
        {ControlClass::Button, IDOK, "Edit", BS_PUSHBUTTON | WS_TABSTOP, 7, 184, 50, 14},
        {ControlClass::Button, IDCANCEL, "OK", BS_PUSHBUTTON | WS_TABSTOP, 164, 184, 50, 14},
    }};

// The value is kept only so that the registration call runs during static initialisation.
[[maybe_unused]] const bool kListed137 = pf::ListTemplate(kDialog137);

// The selected entry's text of a list box ("" when none is selected), or
// the entry of that text selected.
void ExchangeSelectedText(CDataExchange* dx, UINT id, CString& text)
{
    // The control must exist; dx->m_pDlgWnd is the dialog whose data is being exchanged.
    auto* list = static_cast<CListBox*>(dx->m_pDlgWnd->GetDlgItem(id));
    if (dx->m_bSaveAndValidate) {
        const int selected = list->GetCurSel();
        text.Empty();
        if (selected >= 0) list->GetText(selected, text);
    } else {
        // When loading, an empty text clears the selection, and any other text selects the entry
        // that matches it exactly.
        list->SetCurSel(text.IsEmpty() ? -1 : list->FindStringExact(-1, text));
    }
}

} // namespace

CPullDownListDlg::CPullDownListDlg(CWnd* parent) : CColouredDialog(kDialog137, parent) {}

void CPullDownListDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    // The order here must match kListBoxes and the order of picklists::Of: Section, Species,
    // Strain, Route. The loop bound picklists::kLists must not exceed these four entries.
    CString* selected[] = {&m_strSection, &m_strSpecies, &m_strStrain, &m_strRoute};
    for (int i = 0; i < picklists::kLists; ++i)
        ExchangeSelectedText(dx, kListBoxes[i], *selected[i]);
}

BOOL CPullDownListDlg::OnInitDialog()
{
    CColouredDialog::OnInitDialog();
    SetTitleFont(m_fontTitle, kTitle);
    const auto data = dialogsupport::LoadSystemRecord();
    for (int i = 0; i < picklists::kLists; ++i) {
        // Pick list i of the registration data goes into list box kListBoxes[i], one AddString per
        // entry, in list order.
        const picklists::PickList list = picklists::Of(data->m_registration, i);
        auto* box = static_cast<CListBox*>(GetDlgItem(kListBoxes[i]));
        for (int n = 0; n < list.Size(); ++n)
            box->AddString(list.entries[n]);
    }
    return TRUE;
}
