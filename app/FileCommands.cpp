// The File commands of the main view: New, Open, opening a file by path or
// from Study Selection, Close, Save, Save As, Exit, the close box and dropped
// files, with the closing sequence they share and the study registration.
//
// There is always one working protocol on disk (protocol.nvf); the open
// parameter file is known only by its path in the registration block
// ("" none, "untitle.nvf" a new protocol not yet saved) and by the recovery
// marker "ValidNVF" while a protocol is open. Every step builds its own
// record and loads what it needs.
#include <algorithm>
#include <memory>
#include <string>

#include "modes/ConcentrationCalcDlg.h"
#include "app/DialogSupport.h"
#include "platform/gui/FileDialog.h"
#include "modes/ConstantFlowDlg.h"
#include "modes/InstantModeDlg.h"
#include "modes/PostRecoveryDlg.h"
#include "monitor/FlowPatternDlg.h"
#include "monitor/StatusIndicatorDlg.h"
#include "monitor/StudySelectionDlg.h"
#include "data/NuvolexDoc.h"
#include "app/NuvolexView.h"
#include "platform/core/Process.h"
#include "operations/FluxCalibrationDlg.h"
#include "operations/PumpCalibrationDlg.h"
#include "operations/PumpRecognitionDlg.h"
#include "operations/TransferProgressDlg.h"
#include "app/SaveChangesDlg.h"
#include "data/SystemData.h"
#include "modes/VariableConcentrationDlg.h"
#include "modes/VariableFlowModeDlg.h"
#include "resources/MessageIds.h"

namespace {

// Compared for exact equality with the stored file version; any other string makes the File
// commands stop without a message.
const char kRegistrationVersion[] = "File Version 0.35A";
const char kProtocolVersion[] = "File Version 0.52A";
// The current-file name of a new protocol that has never been saved; saving under this name always
// opens the naming dialog.
const char kUntitled[] = "untitle.nvf";
// Written as the recovery marker while a protocol is open, and cleared whenever one is closed.
const char kOpenMarker[] = "ValidNVF";

// The save dialog when closing the program or the window: one pair, whose
// name and pattern keep their blanks.
const char kClosingFilter[] = "Nuvolex Parameter Files | *.nvf||";
// Every other parameter-file dialog.
const char kParameterFilters[] = "Nuvolex Parameter Files (*.nvf)|*.nvf|All Files (*.*)|*.*||";

// Also used for the Open dialog, where the overwrite prompt has no effect.
constexpr DWORD kSaveFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

using Record = SystemRecord;

Record LoadSystem(bool withProtocol = false)
{
    return dialogsupport::LoadSystemRecord(withProtocol);
}

bool RegistrationCurrent(const CSystemData& data)
{
    return data.m_registration.m_strFileVersion == kRegistrationVersion;
}

bool ProtocolCurrent(const CSystemData& data)
{
    return data.m_header.m_strFileVersion == kProtocolVersion;
}

// Whether every animal of group `g` (as many as the study has per group)
// is downloaded.
bool GroupDownloaded(const CSystemData& data, int g)
{
    // A study with zero animals per group makes every group count as downloaded, because the loop
    // never runs.
    for (int a = 0; a < data.m_header.m_nAnimalsPerGroup; ++a) {
        if (data.m_animals[CSystemData::AnimalIndex(g, a)].m_nSetupState != 7) return false;
    }
    return true;
}

int StudyGroups(const CSystemData& data)
{
    // Clamping keeps a damaged group count from indexing past the group arrays; a negative count
    // gives no groups.
    return std::clamp(data.m_header.m_nGroupCount, 0, CSystemData::kGroups);
}

} // namespace

// Slashes and embedded NULs become underscores, so the study name "Rat/01" suggests "Rat_01.nvf".
CString CNUVOLEXView::SuggestedFileName(const CString& studyName, const char* extension)
{
    std::string name = studyName.str();
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\0', '_');
    return CString(name) + extension;
}

// ---- shared steps ---------------------------------------------------------------------------

void CNUVOLEXView::SaveCurrentPage()
{
    // Commits the visible page's inputs into the working protocol before a close or save reloads
    // it; page 0, the start page, and any other number commit nothing.
    switch (m_nCurrentPage) {
    case 1:
        SaveHeaderPage();
        break;
    case 2:
        SaveGroupsPage();
        break;
    case 3:
        SaveAnimalsPage();
        break;
    case 4:
        SavePumpPage();
        break;
    case 5:
        SaveStatusListValue();
        break;
    case 6:
        SaveStatusGraphValue();
        break;
    default:
        break;
    }
}

CString CNUVOLEXView::AskSavePath(const CSystemData& protocol, SaveDialog dialog)
{
    const CString& current = protocol.m_registration.m_strCurrentFile;
    CString initial = current;
    // Only an untitled protocol gets a suggested name, and only when naming; otherwise the dialog
    // starts from the current path.
    if (dialog == SaveDialog::Naming && current == kUntitled)
        initial = SuggestedFileName(protocol.m_header.m_strStudyName, ".nvf");
    CFileDialog saveAs(FALSE, "nvf", initial, kSaveFlags,
                       dialog == SaveDialog::Closing ? kClosingFilter : kParameterFilters);
    // An empty path means the dialog was cancelled; every caller treats it that way.
    if (saveAs.DoModal() != IDOK) return "";
    return saveAs.GetPathName();
}

BOOL CNUVOLEXView::OfferToSaveProtocol(const CSystemData& protocol, SaveDialog dialog)
{
    // Returns FALSE only when the save-changes prompt is dismissed; a cancelled path dialog or a
    // failed write still gives TRUE, and CloseProtocol ignores the result either way.
    CSaveChangesDlg prompt;
    if (prompt.DoModal() != IDOK) return FALSE;
    const CString path = AskSavePath(protocol, dialog);
    // A study is registered only under a file that was written.
    if (!path.IsEmpty() && CNUVOLEXDoc().SaveRecordToFile(path, protocol)) RegisterStudy(path);
    return TRUE;
}

void CNUVOLEXView::LeaveAllPages(bool hideStartPage)
{
    // ToStartPage and ToEnd hide the start page here; ToClosedStartPage leaves it for
    // ShowStartPage.
    if (hideStartPage) HideStartPage();
    LeaveHeaderPage();
    LeaveGroupsPage();
    LeaveAnimalsPage();
    LeavePumpPage();
    LeaveStatusListPage();
    LeaveStatusGraphPage();
}

// Returns false only when the working protocol has another version, and then nothing is reset or
// left. Otherwise it offers a save if the protocol was modified, resets the registration and
// working protocol, and moves the pages as `leave` asks.
bool CNUVOLEXView::CloseProtocol(SaveDialog dialog, LeavePages leave)
{
    SaveCurrentPage();
    {
        Record protocol = LoadSystem(true);
        if (!ProtocolCurrent(*protocol)) return false;
        if (m_bModified) {
            OfferToSaveProtocol(*protocol, dialog);
            // Page dialogs are destroyed only for the two start-page modes, and only after a
            // modified protocol.
            if (leave == LeavePages::ToStartPage || leave == LeavePages::ToClosedStartPage) DestroyPageResources();
        }
    }
    {
        // Nothing stays open: the working protocol goes back to its defaults.
        Record data = LoadSystem();
        // Clearing both fields means nothing counts as open and the next start makes no recovery
        // offer.
        data->m_registration.m_strCurrentFile = "";
        data->m_registration.m_strRecoveryMarker = "";
        CNUVOLEXDoc doc;
        doc.SaveRegistrationFile(*data);
        // This record was loaded without the protocol, so its protocol part is what
        // SaveProtocolFile writes.
        doc.SaveProtocolFile(*data);
        m_bModified = 0;
    }
    switch (leave) {
    case LeavePages::Not:
        break;
    case LeavePages::ToEnd:
        LeaveAllPages(true);
        break;
    case LeavePages::ToStartPage:
    case LeavePages::ToClosedStartPage:
        LeaveAllPages(leave == LeavePages::ToStartPage);
        // ToClosedStartPage also clears the title and, after the start page is back, greys the
        // File items through UpdateFileMenu.
        if (leave == LeavePages::ToClosedStartPage) SetWindowText("");
        m_nCurrentPage = 0;
        Invalidate();
        ShowStartPage();
        if (leave == LeavePages::ToClosedStartPage) UpdateFileMenu();
        break;
    }
    return true;
}

void CNUVOLEXView::PromptSaveProtocol()
{
    Record data = LoadSystem();
    // Nothing happens when the registration has another version or no file is open.
    if (!RegistrationCurrent(*data) || data->m_registration.m_strCurrentFile.IsEmpty()) return;
    // The record is released before CloseProtocol, which loads its own.
    data.reset();
    CloseProtocol(SaveDialog::Closing, LeavePages::Not);
}

void CNUVOLEXView::DestroyPageResources()
{
    // Null pointers and dialogs without a window are skipped, so this can run when only some page
    // dialogs were ever created.
    CDialog* dialogs[] = {m_pConcentrationCalcDlg, m_pConstantFlowDlg,    m_pTransferProgressDlg,
                          m_pInstantModeDlg,       m_pPumpCalibrationDlg, m_pPostRecoveryDlg,
                          m_pPumpRecognitionDlg,   m_pFlowPatternDlg,     m_pStatusIndicatorDlg,
                          m_pStudySelectionDlg,    m_pFluxCalibrationDlg, m_pVariableConcentrationDlg,
                          m_pVariableFlowModeDlg};
    for (CDialog* dialog : dialogs) {
        if (dialog && dialog->GetSafeHwnd()) dialog->DestroyWindow();
    }
    // The graph panes' surfaces and the panes' own DCs behind them.
    DeleteGraphPaneDCs();
}

void CNUVOLEXView::UpdateFileMenu()
{
    Record data = LoadSystem();
    CWnd* main = AfxGetMainWnd();
    CMenu* menu = main && main->GetMenu() ? main->GetMenu()->GetSubMenu(0) : nullptr;
    if (!menu) return;
    // The listed command IDs of the first submenu are enabled only while a current file is named.
    const UINT state = data->m_registration.m_strCurrentFile.IsEmpty() ? MF_GRAYED : MF_ENABLED;
    for (UINT id : {57602u, 57603u, 57604u, 57607u, 32784u})
        menu->EnableMenuItem(id, MF_BYCOMMAND | state);
}

// Fills a zero minimum weight with the lightest first weight among the animals of downloaded
// groups, starting from the maximum so the result never exceeds it: with a maximum of 400 and
// weights 310 and 250, it stores 250. With no downloaded group the minimum stays 0, but the
// protocol file is still rewritten.
void CNUVOLEXView::FillMissingMinWeight()
{
    Record data = LoadSystem(true);
    CProtocolHeader& header = data->m_header;
    if (header.m_nMinAnimalWeight != 0) return;
    int lightest = header.m_nMaxAnimalWeight;
    bool anyDownloaded = false;
    for (int g = 0; g < StudyGroups(*data); ++g) {
        if (!GroupDownloaded(*data, g)) continue;
        anyDownloaded = true;
        for (int a = 0; a < header.m_nAnimalsPerGroup; ++a)
            lightest = std::min(lightest, data->m_animals[CSystemData::AnimalIndex(g, a)].m_nWeight[0]);
    }
    if (anyDownloaded) header.m_nMinAnimalWeight = lightest;
    CNUVOLEXDoc().SaveProtocolFile(*data);
}

// ---- study registration ---------------------------------------------------------------------

void CNUVOLEXView::RegisterStudy(const CString& path)
{
    // Registers the open study under `path` in the User Registration File's study list, keyed by
    // study name and number.
    Record data = LoadSystem(true);
    m_bAllDownloaded = 0;
    // The flag is set as soon as any animal of any study group has setup state 7, and the outer
    // loop then stops.
    for (int g = 0; g < StudyGroups(*data) && !m_bAllDownloaded; ++g) {
        for (int a = 0; a < data->m_header.m_nAnimalsPerGroup; ++a) {
            if (data->m_animals[CSystemData::AnimalIndex(g, a)].m_nSetupState == 7) {
                m_bAllDownloaded = 1;
                break;
            }
        }
    }
    // Without such an animal the study is not registered at all.
    if (!m_bAllDownloaded) return;

    CUserRegistration& registry = data->m_registration;
    const CProtocolHeader& header = data->m_header;
    int entry = 0;
    // A study with the same name and number reuses its entry, so registering again only refreshes
    // its file, compound and group IDs.
    while (entry < registry.m_nStudyCount && !(registry.m_strStudyName[entry] == header.m_strStudyName &&
                                               registry.m_strStudyNumber[entry] == header.m_strStudyNumber))
        ++entry;
    if (entry == registry.m_nStudyCount) {
        // A full list shows a message and saves nothing, not even for a study already listed
        // elsewhere.
        if (registry.m_nStudyCount >= CUserRegistration::kMaxStudies) {
            AfxMessageBox(msg::kStudyListFull);
            return;
        }
        registry.m_strStudyName[entry] = header.m_strStudyName;
        registry.m_strStudyNumber[entry] = header.m_strStudyNumber;
        ++registry.m_nStudyCount;
    }
    registry.m_strStudyFile[entry] = path;
    registry.m_strStudyCompound[entry] = header.m_strCompound;
    // Every registry group slot is copied, whatever the study's group count.
    for (int g = 0; g < CUserRegistration::kStudyGroups; ++g)
        registry.m_strStudyGroupId[entry][g] = data->m_groups[g].m_strGroupId;
    CNUVOLEXDoc().SaveRegistrationFile(*data);
}

// ---- New, Open, open by path, Study Selection -------------------------------------------------

void CNUVOLEXView::OnFileNew()
{
    // Starts an untitled protocol: an open one is closed first, with the offer to save, otherwise
    // the registration and working protocol are reset directly.
    if (!CheckNewProtocolPreconditions()) return;
    CWaitCursor wait;
    Record data = LoadSystem();
    if (!RegistrationCurrent(*data)) return;
    if (!data->m_registration.m_strCurrentFile.IsEmpty()) {
        // An open protocol of another version stops New entirely.
        if (!CloseProtocol(SaveDialog::Opening, LeavePages::ToStartPage)) return;
    } else {
        data->m_registration.m_strCurrentFile = "";
        data->m_registration.m_strRecoveryMarker = "";
        CNUVOLEXDoc doc;
        doc.SaveRegistrationFile(*data);
        doc.SaveProtocolFile(*data);
        m_bModified = 0;
    }

    data = LoadSystem(true);
    // The freshly reset working protocol must still carry the current version.
    if (!ProtocolCurrent(*data)) return;
    HideStartPage();
    data->m_registration.m_strCurrentFile = kUntitled;
    data->m_registration.m_strRecoveryMarker = kOpenMarker;
    CNUVOLEXDoc doc;
    doc.SaveRegistrationFile(*data);
    SetWindowText(kUntitled);
    // The study date is stamped at creation.
    data->m_header.m_strStudyDate = CSystemData::FormatPackedDateLong(CSystemData::PackedNow());
    doc.SaveProtocolFile(*data);
    data.reset();
    BuildHeaderPage();
    // A new protocol counts as modified at once, so closing it always offers a save.
    m_bModified = 1;
    UpdateFileMenu();
}

// Copies the parameter file at `path` into the working protocol and names it the current file.
void CNUVOLEXView::OpenParameterFile(const CString& path)
{
    {
        Record data = LoadSystem();
        CNUVOLEXDoc doc;
        // A file that could not be read, or one of another version, is not
        // taken: a later save must never write defaults over it.
        if (!doc.LoadRecordFromFile(path, *data) || !ProtocolCurrent(*data)) return;
        HideStartPage();
        data->m_registration.m_strCurrentFile = path;
        data->m_registration.m_strRecoveryMarker = kOpenMarker;
        doc.SaveRegistrationFile(*data);
        doc.SaveProtocolFile(*data);
    }
    // Runs after the scope closes, because it loads and saves its own record.
    FillMissingMinWeight();
    SetWindowText(path);
    BuildHeaderPage();
    // A protocol just opened from its file is unmodified.
    m_bModified = 0;
    UpdateFileMenu();
}

void CNUVOLEXView::OnFileOpen()
{
    if (!CheckNewProtocolPreconditions()) return;
    CWaitCursor wait;
    Record data = LoadSystem();
    if (!RegistrationCurrent(*data)) return;
    const bool open = !data->m_registration.m_strCurrentFile.IsEmpty();
    data.reset();
    // The old protocol is closed before the file dialog, so cancelling the dialog still leaves
    // nothing open.
    if (open && !CloseProtocol(SaveDialog::Opening, LeavePages::ToStartPage)) return;
    CFileDialog openDialog(TRUE, "nvf", nullptr, kSaveFlags, kParameterFilters);
    if (openDialog.DoModal() != IDOK) return;
    OpenParameterFile(openDialog.GetPathName());
}

// The Open command without its dialog, used for dropped files.
void CNUVOLEXView::OpenProtocolPath(const CString& path)
{
    if (!CheckNewProtocolPreconditions()) return;
    CWaitCursor wait;
    Record data = LoadSystem();
    if (!RegistrationCurrent(*data)) return;
    const bool open = !data->m_registration.m_strCurrentFile.IsEmpty();
    data.reset();
    if (open && !CloseProtocol(SaveDialog::Opening, LeavePages::ToStartPage)) return;
    OpenParameterFile(path);
}

void CNUVOLEXView::OpenSelectedStudy()
{
    CWaitCursor wait;
    // Closing comes first, with its naming save dialog; if the selected file then cannot be read,
    // the closed start page stays.
    OnFileClose();
    const CString path = m_strSelectedStudyPath;
    {
        Record data = LoadSystem(true);
        if (!RegistrationCurrent(*data)) return;
        CNUVOLEXDoc doc;
        if (!doc.LoadRecordFromFile(path, *data) || !ProtocolCurrent(*data)) return;
        data->m_registration.m_strCurrentFile = path;
        data->m_registration.m_strRecoveryMarker = kOpenMarker;
        doc.SaveRegistrationFile(*data);
        doc.SaveProtocolFile(*data);
    }
    FillMissingMinWeight();
    SetWindowText(path);
    HideStartPage();

    Record data = LoadSystem(true);
    // The first group with all animals downloaded becomes the current group, and the study opens
    // on its status graph.
    for (int g = 0; g < StudyGroups(*data); ++g) {
        if (!GroupDownloaded(*data, g)) continue;
        data->m_header.m_nCurrentGroup = g;
        data->m_groups[g].m_nCurrentAnimal = 0;
        CNUVOLEXDoc().SaveProtocolFile(*data);
        data.reset();
        BuildStatusGraphPage();
        return;
    }
    data.reset();
    FillHeaderPage();
    // A nonzero header check reopens the header page.
    if (CheckHeaderPage() != 0) {
        BuildHeaderPage();
        return;
    }
    FillGroupsPageOnOpen();
    // Check result 0 goes on to the animals page; 1 and every other value stay on the groups page,
    // and only 1 clears the field-check flag.
    switch (CheckGroupsPage()) {
    case 0:
        BuildAnimalsPage();
        break;
    case 1:
        BuildGroupsPage();
        m_bInFieldCheck = 0;
        break;
    default:
        BuildGroupsPage();
        break;
    }
}

// ---- Close, Save, Save As -----------------------------------------------------------------------

void CNUVOLEXView::OnFileClose()
{
    Record data = LoadSystem();
    if (!RegistrationCurrent(*data)) return;
    const bool open = !data->m_registration.m_strCurrentFile.IsEmpty();
    data.reset();
    // With nothing open, Close only refreshes the File menu.
    if (open)
        CloseProtocol(SaveDialog::Naming, LeavePages::ToClosedStartPage);
    else
        UpdateFileMenu();
}

bool CNUVOLEXView::BatteryAllowsSave()
{
    // A result at or above the clamped animals-per-group count lets the save go on; a smaller one
    // is passed to ShowAnimalWeight and blocks it. With 6 animals per group, 6 saves and 2 shows
    // animal 2.
    const int failing = CheckBatteryForGroup();
    if (failing >= std::clamp(LoadSystem(true)->m_header.m_nAnimalsPerGroup, 0, CSystemData::kAnimalsPerGroup))
        return true;
    ShowAnimalWeight(failing);
    return false;
}

void CNUVOLEXView::SaveProtocol(bool askAlways)
{
    {
        // The open-file test has its own scope, so its record is gone before SaveCurrentPage runs.
        Record data = LoadSystem();
        if (!RegistrationCurrent(*data) || data->m_registration.m_strCurrentFile.IsEmpty()) return;
    }
    SaveCurrentPage();
    Record data = LoadSystem(true);
    if (!ProtocolCurrent(*data)) return;
    // Only the animals page, page 3, needs the battery check.
    if (m_nCurrentPage == 3) {
        data.reset();
        if (!BatteryAllowsSave()) return;
        data = LoadSystem(true);
    }
    const CString current = data->m_registration.m_strCurrentFile;
    // Save As always asks; Save asks only for an untitled protocol.
    const bool naming = askAlways || current == kUntitled;
    const CString path = naming ? AskSavePath(*data, SaveDialog::Naming) : current;
    // Nothing changes when the dialog was cancelled or the file could not be
    // written: the protocol stays modified, under its old name.
    if (path.IsEmpty() || !CNUVOLEXDoc().SaveRecordToFile(path, *data)) return;
    data.reset();
    RegisterStudy(path);
    // Without naming, the path is already the current file, so only a named save rewrites the
    // registration.
    if (naming) {
        Record system = LoadSystem();
        system->m_registration.m_strCurrentFile = path;
        system->m_registration.m_strRecoveryMarker = kOpenMarker;
        CNUVOLEXDoc().SaveRegistrationFile(*system);
    }
    SetWindowText(path);
    m_bModified = 0;
}

void CNUVOLEXView::OnFileSave()
{
    SaveProtocol(false);
}

void CNUVOLEXView::OnFileSaveAs()
{
    SaveProtocol(true);
}

// ---- Exit, the close box, drops -------------------------------------------------------------

void CNUVOLEXView::OnAppExit()
{
    Record data = LoadSystem();
    if (!RegistrationCurrent(*data)) return;
    const bool open = !data->m_registration.m_strCurrentFile.IsEmpty();
    data.reset();
    // A protocol of another version blocks the exit, as does a registration of another version at
    // 698.
    if (open && !CloseProtocol(SaveDialog::Closing, LeavePages::ToEnd)) return;
    pf::ExitProcess(0);
}

void CNUVOLEXView::OnSysCommand(UINT id, LPARAM lParam)
{
    // The low four bits of the system command are masked off before comparing with SC_CLOSE.
    if ((id & 0xFFF0) == SC_CLOSE) {
        Record data = LoadSystem();
        if (RegistrationCurrent(*data) && !data->m_registration.m_strCurrentFile.IsEmpty()) {
            data.reset();
            // When the close fails, the command is swallowed and the window stays.
            if (!CloseProtocol(SaveDialog::Closing, LeavePages::ToEnd)) return;
        }
    }
    CView::OnSysCommand(id, lParam);
}

void CNUVOLEXView::OnDropFiles(HDROP drop)
{
    // Index 0xFFFFFFFF asks DragQueryFile for the number of dropped files.
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    CString name;
    for (UINT i = 0; i < count; ++i) {
        name = DragQueryFileName(drop, i);
        // The first name ending in ".nvf" wins; the comparison is case-sensitive, and without a
        // match `name` keeps the last file, which the test below rejects.
        if (name.Right(4) == ".nvf") break;
    }
    DragFinish(drop);
    if (name.Right(4) == ".nvf") OpenProtocolPath(name);
    CView::OnDropFiles(drop);
}
