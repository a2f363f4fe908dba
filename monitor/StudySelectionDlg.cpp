// "Study Selection": the study list of the User Registration File, and what
// the user does with one of its studies. The CSV writer itself is in
// StudyCsvExport.cpp.
#include "resources/MessageIds.h"
#include "monitor/StudySelectionDlg.h"

#include <algorithm>
#include <memory>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/NuvolexDoc.h"
#include "data/ProtocolFile.h"
#include "data/SystemData.h"
#include "monitor/ReportPrinter.h"
#include "platform/core/Messages.h"
#include "platform/gui/Controls.h"
#include "platform/gui/FileDialog.h"

namespace {

// Control IDs of template 138. IDOK and IDCANCEL serve Load and Cancel, and the message map routes
// 3, 4 and 5 to Print, Delete and Export.
constexpr UINT kTitle = 1211;
constexpr UINT kDisplayByLabel = 1256;
constexpr UINT kDisplayBy = 1103;
constexpr UINT kListLabel = 1257;
constexpr UINT kStudyList = 1911;
constexpr UINT kPrintButton = 3;
constexpr UINT kDeleteButton = 4;
constexpr UINT kExportButton = 5;

constexpr COLORREF kLightBlue = RGB(204, 255, 255);
constexpr COLORREF kLightGreen = RGB(204, 255, 204);

// Number of display modes. It bounds the combo's entries in FillDisplayModes and the modes
// StudyLines accepts.
constexpr int kDisplayModes = 4;

const char kCsvFilter[] = "Nuvolex Infusion Protocol Setup File(*.csv) |*.csv||";

DialogItem Label(UINT id, const char* text, int x, int y, int cx, int cy)
{
    return {ControlClass::Static, id, text, SS_CENTER, x, y, cx, cy};
}

// Every button sits on the same row at y 233 with size 38 by 14; only x differs.
DialogItem Button(UINT id, const char* text, DWORD type, int x)
{
    return {ControlClass::Button, id, text, type | WS_TABSTOP, x, 233, 38, 14};
}

// Its number 138 is also the sender number that ReportResult sends with WM_DIALOG_RESULT.
const DialogTemplate kDialog138 = {
    138,
    "Study Selection",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    "MS Sans Serif",
    8,
    241,
    254,
    {
        Label(kTitle, "Study Selection", 7, 7, 227, 18),
        Label(kDisplayByLabel, "Display by", 7, 30, 227, 8),
        {ControlClass::ComboBox, kDisplayBy, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 7, 44, 227, 53},
        Label(kListLabel, "Select file to monitor", 7, 69, 227, 8),
        {ControlClass::ListBox, kStudyList, "", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 82, 227, 141},
        Button(IDOK, "Load", BS_DEFPUSHBUTTON, 7),
        Button(kPrintButton, "Print", BS_DEFPUSHBUTTON, 54),
        Button(kExportButton, "Export", BS_DEFPUSHBUTTON, 101),
        Button(kDeleteButton, "Delete", BS_DEFPUSHBUTTON, 148),
        Button(IDCANCEL, "Cancel", BS_PUSHBUTTON, 196),
    }};

// The stored count kept within 0..kMaxStudies, so a negative count lists nothing and an oversized
// one never indexes past the arrays. Every loop over entries here uses this value, not
// m_nStudyCount.
int StudyCount(const CUserRegistration& r)
{
    return std::clamp(r.m_nStudyCount, 0, CUserRegistration::kMaxStudies);
}

// Only the registered director may delete; the IDs are compared exactly.
bool IsDirector(const CUserRegistration& r)
{
    return r.m_strLoginId == r.m_strDirectorId;
}

void FillDisplayModes(CComboBox* combo)
{
    combo->ResetContent();
    for (int mode = 0; mode < kDisplayModes; ++mode)
        combo->AddString(CSystemData::StudyCaption(static_cast<std::uint32_t>(mode)));
}

} // namespace

// Each label is given the colour of the band added for its part of the dialog.
CStudySelectionDlg::CStudySelectionDlg(CNUVOLEXView* view) : CColouredDialog(kDialog138, nullptr), m_pView(view)
{
    AddBand(25, 62, 254, kLightBlue);
    AddBand(64, 228, 254, kLightGreen);
    SetLabelColour(kDisplayByLabel, kDisplayByLabel, kLightBlue);
    SetLabelColour(kListLabel, kListLabel, kLightGreen);
}

std::vector<CStudySelectionDlg::StudyLine> CStudySelectionDlg::StudyLines(const CUserRegistration& r, int mode)
{
    std::vector<StudyLine> lines;
    const int count = StudyCount(r);
    // DDX_CBIndex yields -1 when the combo has no selection, and such a mode gives an empty list.
    if (mode < 0 || mode >= kDisplayModes) return lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        switch (mode) {
        case 0:
            lines.push_back({r.m_strStudyName[i], i});
            break;
        case 1:
            lines.push_back({r.m_strStudyNumber[i], i});
            break;
        case 2:
            lines.push_back({r.m_strStudyCompound[i], i});
            break;
        // Mode 3 example: entry 0 with group IDs "A", "", "B" and entry 1 with "C" give the lines
        // A→0, B→0, C→1, so several lines may stand for one entry.
        default:
            for (const CString& groupId : r.m_strStudyGroupId[i])
                if (!groupId.IsEmpty()) lines.push_back({groupId, i});
            break;
        }
    }
    return lines;
}

const MessageMapBase* CStudySelectionDlg::GetMessageMap() const
{
    using D = CStudySelectionDlg;
    static const auto map = MessageMap<D>(CColouredDialog::GetMessageMap())
                                .Command(kPrintButton, &D::OnPrint)
                                .Command(kExportButton, &D::OnExport)
                                .Command(kDeleteButton, &D::OnDelete)
                                .Notify(CBN_DROPDOWN, kDisplayBy, &D::OnDropdownDisplayBy)
                                .Notify(CBN_SELCHANGE, kDisplayBy, &D::OnSelchangeDisplayBy)
                                .Notify(LBN_DBLCLK, kStudyList, &D::OnDblclkStudyList);
    return &map;
}

void CStudySelectionDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    // On the way back into the controls, DDX_LBString selects the first line starting with
    // m_strListText; FillStudyList relies on this to keep the selection after refilling.
    DDX_LBString(dx, kStudyList, m_strListText);
    DDX_CBIndex(dx, kDisplayBy, m_nDisplayMode);
}

BOOL CStudySelectionDlg::OnInitDialog()
{
    CColouredDialog::OnInitDialog();
    SetTitleFont(m_fontTitle, kTitle);
    const auto data = dialogsupport::LoadSystemRecord();
    // Mode and combo selection are set before FillStudyList, whose UpdateData(TRUE) reads the mode
    // back from the combo; an unselected combo would give mode -1 and an empty list.
    m_nDisplayMode = 0;
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kDisplayBy));
    FillDisplayModes(combo);
    combo->SetCurSel(0);
    FillStudyList();
    // This only enables the button; OnDelete checks the director again from a newly read copy of
    // the file.
    GetDlgItem(kDeleteButton)->EnableWindow(IsDirector(data->m_registration));
    return TRUE;
}

void CStudySelectionDlg::FillStudyList()
{
    const auto data = dialogsupport::LoadSystemRecord();
    // Reads the current mode and the selected line's text before the list is emptied.
    UpdateData(TRUE);
    auto* list = static_cast<CListBox*>(GetDlgItem(kStudyList));
    list->ResetContent();
    for (const StudyLine& line : StudyLines(data->m_registration, m_nDisplayMode))
        list->AddString(line.text);
    UpdateData(FALSE);
}

bool CStudySelectionDlg::LineSelected() const
{
    return static_cast<CListBox*>(GetDlgItem(kStudyList))->GetCurSel() != LB_ERR;
}

int CStudySelectionDlg::SelectedEntry(const CUserRegistration& registration) const
{
    // The list position is mapped through lines rebuilt from the given registration in the current
    // display mode.
    const int line = static_cast<CListBox*>(GetDlgItem(kStudyList))->GetCurSel();
    const std::vector<StudyLine> lines = StudyLines(registration, m_nDisplayMode);
    if (line < 0 || line >= static_cast<int>(lines.size())) return -1;
    return lines[line].entry;
}

void CStudySelectionDlg::OnOK()
{
    const auto data = dialogsupport::LoadSystemRecord();
    UpdateData(TRUE);
    if (!LineSelected()) {
        AfxMessageBox(msg::kChooseFromList);
        return;
    }
    // With no matching entry the path stays empty, and the view then opens nothing.
    const int entry = SelectedEntry(data->m_registration);
    m_strSelectedPath = entry >= 0 ? data->m_registration.m_strStudyFile[entry] : CString();
    CColouredDialog::OnOK();
    // Called after the path is set, because the view copies m_strSelectedPath when it handles the
    // result and then destroys the window.
    ReportResult(1);
}

void CStudySelectionDlg::OnCancel()
{
    // Cleared before reporting, since the view takes the path whatever the result.
    m_strSelectedPath = "";
    CColouredDialog::OnCancel();
    ReportResult(2);
}

void CStudySelectionDlg::ReportResult(int result)
{
    // Sent rather than posted, so the view has handled the result, including destroying this
    // window, before this returns.
    if (m_pView) m_pView->SendMessage(WM_DIALOG_RESULT, 138, result);
}

bool CStudySelectionDlg::LoadSelectedStudy(CSystemData& data)
{
    UpdateData(TRUE);
    if (!LineSelected()) {
        AfxMessageBox(msg::kChooseFromList);
        return false;
    }
    const int entry = SelectedEntry(data.m_registration);
    // A line with no entry ends here silently, without a message.
    if (entry < 0) return false;
    const CString path = data.m_registration.m_strStudyFile[entry];
    if (path.IsEmpty()) return false;
    // A file that cannot be opened, or one of a version this program cannot
    // read (the loader then leaves that version's text in the header), ends
    // here: nothing is printed or written for a study that was not read.
    CNUVOLEXDoc doc;
    if (!doc.LoadRecordFromFile(path, data)) return false;
    return data.m_header.m_strFileVersion == protocolfile::kCurrentVersion;
}

void CStudySelectionDlg::OnPrint()
{
    const auto data = dialogsupport::LoadSystemRecord();
    // LoadSelectedStudy reads the study into this record, and the printer reads it from there;
    // nothing is printed when loading fails.
    if (!LoadSelectedStudy(*data)) return;
    CReportPrinter printer;
    printer.PrintStudy(*data);
}

void CStudySelectionDlg::OnExport()
{
    const auto data = dialogsupport::LoadSystemRecord();
    if (!LoadSelectedStudy(*data)) return;
    // A save dialog, as File > Export has: an existing file is replaced only
    // after the user has agreed to it.
    CFileDialog saveAs(FALSE, "csv", CNUVOLEXView::SuggestedFileName(data->m_header.m_strStudyName, ".csv"),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kCsvFilter);
    if (saveAs.DoModal() != IDOK) return;
    // The result is not used here; ExportStudyCsv shows its own message on a failed write.
    ExportStudyCsv(saveAs.GetPathName(), *data);
}

void CStudySelectionDlg::OnDelete()
{
    const auto data = dialogsupport::LoadSystemRecord();
    CUserRegistration& r = data->m_registration;
    // Reads the current display mode so that SelectedEntry maps the line in the mode shown.
    UpdateData(TRUE);
    // The button is enabled for the director only; a login that changed
    // since, or a button enabled by other means, deletes nothing.
    if (!IsDirector(r)) {
        GetDlgItem(kDeleteButton)->EnableWindow(FALSE);
        return;
    }
    if (!LineSelected()) {
        AfxMessageBox(msg::kChooseFromList);
        return;
    }
    const int count = StudyCount(r);
    const int entry = SelectedEntry(r);
    if (entry < 0 || entry >= count) {
        AfxMessageBox(msg::kChooseFromList);
        return;
    }
    // Nothing changes unless the user answers Yes.
    if (AfxMessageBox(msg::kAskDelete, MB_YESNO) != IDYES) return;
    // The later entries move up by one; the former last slot keeps its
    // texts beyond the count.
    for (int k = entry; k < count - 1; ++k) {
        r.m_strStudyFile[k] = r.m_strStudyFile[k + 1];
        r.m_strStudyName[k] = r.m_strStudyName[k + 1];
        r.m_strStudyNumber[k] = r.m_strStudyNumber[k + 1];
        r.m_strStudyCompound[k] = r.m_strStudyCompound[k + 1];
        r.m_strStudyGroupId[k] = r.m_strStudyGroupId[k + 1];
    }
    // Example: with count 3, deleting entry 0 moves entries 1 and 2 to slots 0 and 1 and stores
    // count 2.
    r.m_nStudyCount = count - 1;
    UpdateData(FALSE);
    // Saved before FillStudyList, which rereads the file and so shows the list without the deleted
    // study.
    CNUVOLEXDoc().SaveRegistrationFile(*data);
    FillStudyList();
}

void CStudySelectionDlg::OnDropdownDisplayBy()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kDisplayBy));
    const int selected = combo->GetCurSel();
    // The strings are rebuilt each time the list drops down, and the previous index is put back;
    // an index of -1 leaves the combo unselected.
    FillDisplayModes(combo);
    combo->SetCurSel(selected);
}

void CStudySelectionDlg::OnSelchangeDisplayBy()
{
    // Rebuilds the list in the newly chosen mode, which FillStudyList reads back from the combo.
    FillStudyList();
}

void CStudySelectionDlg::OnDblclkStudyList()
{
    // A double-click acts as Load and sends the same result to the view.
    OnOK();
}
