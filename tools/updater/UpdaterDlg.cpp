/*
 * Finds the installed main program, works out its revision and, when asked, replaces its program
 * file and Fundamental Parameters File with the ones beside the updater. OnInitDialog resets the
 * state and runs FindInstalledProgram, then runs IdentifyRevision only if an entry was found.
 * ShowStatus turns m_bFound, m_bAdvancedEdition and m_nRevision into the window's texts and
 * decides whether Cancel is visible. OK then runs CopyUpdateFiles, which returns at once for the
 * advanced edition or the latest revision.
 */
#include "tools/updater/UpdaterDlg.h"

#include <cstdlib>

#include "dialogs/ProgramWindow.h"
#include "platform/gui/App.h"
#include "platform/core/FileIo.h"
#include "tools/common/Kernel.h"
#include "tools/updater/resources/UpdaterMessageIds.h"
#include "tools/updater/resources/UpdaterResources.h"

namespace {

namespace msg = cavorel::msg;

constexpr UINT kIcon = 128;

// Control IDs of the window's five texts, matching template 102 in the updater's resources;
// DoDataExchange binds each one to its string member.
constexpr UINT kMessageLabel = 1000;
constexpr UINT kCurrentVersionLabel = 1001;
constexpr UINT kNewVersionLabel = 1002;
constexpr UINT kNewCaption = 1003;
constexpr UINT kCurrentCaption = 1004;

constexpr const char* kUninstallKey = "SOFTWARE\\MICROSOFT\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kProgramName = "Nuvolex Vevevezava System (A)";
// The main program's file, without the suffix programs have on the original platform.
constexpr const char* kProgramFile = "Nuvolexa";
constexpr const char* kParameterFile = "micropump.fdf";
// Where the updater puts the Fundamental Parameters File, below ALLUSERSPROFILE.
constexpr const char* kParameterFolder = "/Application Data/Nuvolex/Data/";
// Index of the newest revision, 532 = 500 + 32; it is also the last index of the size table in
// RevisionOfProgramFile.
constexpr int kLatestRevision = 32;
constexpr const char* kLatestVersion = "Version 1.3 Rev. 532A";

constexpr const char* kNotFound = "Nuvolex Vevevezava System (A) wasn't found.";
constexpr const char* kCannotUpdate =
    "Nuvolex Vevevezava System (A) was found. But you can't update the Advanced Version.";
constexpr const char* kLatest =
    "Nuvolex Vevevezava System (A) was found. It's the latest version. It isn't necessary to update.";
constexpr const char* kAskUpdate = "Nuvolex Vevevezava System (A) was found. Do you wish to update?";

} // namespace

int RevisionOfProgramFile(int64_t size, const CString& displayVersion)
{
    // The size of the program file of each revision 500 + n.
    static constexpr int64_t kSizes[kLatestRevision + 1] = {
        0xAF2000,                                                   // 500
        0xAF0000, 0xAF0000,                                         // 501, 502
        0xAF1000,                                                   // 503
        0xAF3000, 0xAF3000, 0xAF3000,                               // 504-506
        0xAF4000, 0xAF4000, 0xAF4000,                               // 507-509
        0xAF5000,                                                   // 510
        0xAF7000,                                                   // 511
        0xAF8000, 0xAF8000,                                         // 512, 513
        0xAF9000,                                                   // 514
        0xAFB000, 0xAFB000, 0xAFB000, 0xAFB000, 0xAFB000, 0xAFB000, // 515-520
        0xAFC000, 0xAFC000, 0xAFC000,                               // 521-523
        0xAFD000,                                                   // 524
        0xAFF000, 0xAFF000, 0xAFF000,                               // 525-527
        0xB00000, 0xB00000, 0xB00000,                               // 528-530
        0xB01000,                                                   // 531
        0xB02000,                                                   // 532
    };
    // Revisions of one size told apart by the end of the installed version.
    struct Tail {
        const char* digits;
        int lowest;
        int highest;
        int revision;
    };
    // Each row corrects a size match n in lowest..highest to revision when the installed version
    // ends in digits. Example: a file of 0xAFB000 bytes gives n = 20; with a DisplayVersion ending
    // in "515", 20 lies in 16..20, so the result is 15.
    static constexpr Tail kTails[] = {
        {"509", 7, 8, 9},    {"511", 0, 11, 11},  {"513", 12, 12, 13},
        {"515", 16, 20, 15}, {"523", 21, 22, 23}, {"527", 25, 26, 27},
    };

    // The sizes are searched from the newest down, so a size shared by several revisions yields
    // the highest of them; for example, 0xAFB000 bytes stops at n = 20 (revision 520).
    int n = kLatestRevision;
    while (n >= 0 && kSizes[n] != size)
        --n; // of several revisions of one size, the highest
    if (n < 0) return -1;
    const CString tail = displayVersion.Right(3);
    for (const Tail& t : kTails) {
        if (tail == t.digits && n >= t.lowest && n <= t.highest) return t.revision;
    }
    return n;
}

CUpdaterAboutDlg::CUpdaterAboutDlg(CWnd* parent) : CDialog(cavorel::kDialog100, parent) {}

// The icon is loaded here and destroyed in the destructor, so it lives as long as the dialog;
// edition is kept aside and copied into m_bAdvancedEdition each time the window opens.
CUpdaterDlg::CUpdaterDlg(CWnd* parent, BOOL edition)
    : CDialog(cavorel::kDialog102, parent), m_hIcon(LoadIconImage(kIcon)), m_bEditionOfBuild(edition)
{
}

CUpdaterDlg::~CUpdaterDlg()
{
    DestroyIcon(m_hIcon);
}

const MessageMapBase* CUpdaterDlg::GetMessageMap() const
{
    // Built once, on the first call; it chains to CDialog's map and adds only the system-menu
    // handler.
    static const auto map = MessageMap<CUpdaterDlg>(CDialog::GetMessageMap()).SysCommand(&CUpdaterDlg::OnSysCommand);
    return &map;
}

void CUpdaterDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kMessageLabel, m_strMessage);
    DDX_Text(dx, kCurrentCaption, m_strCurrentLabel);
    DDX_Text(dx, kCurrentVersionLabel, m_strCurrentVersion);
    DDX_Text(dx, kNewCaption, m_strNewLabel);
    DDX_Text(dx, kNewVersionLabel, m_strNewVersion);
}

BOOL CUpdaterDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    programwindow::AddAboutEntryAndIcon(*this, LoadStringResource(msg::kAboutMenuItem), m_hIcon);

    // Every field is reset before the search, so a dialog that is opened again starts from the
    // build's edition and the latest revision.
    m_bFound = 0;
    m_bAdvancedEdition = m_bEditionOfBuild;
    m_nRevision = kLatestRevision;
    m_strInstallLocation.Empty();
    m_strDisplayVersion.Empty();
    m_strIdentifiedVersion.Empty();
    {
        CWaitCursor wait;
        m_bFound = FindInstalledProgram();
        // A found entry whose program file is missing or of unknown size turns m_bFound back to 0,
        // and the window then reports the program as not found.
        if (m_bFound == 1) m_bFound = IdentifyRevision();
    }
    ShowStatus();
    return TRUE;
}

void CUpdaterDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // Only the About command is handled here; every other system command goes to CDialog.
    if (programwindow::IsAboutCommand(id)) {
        CUpdaterAboutDlg about(this);
        about.DoModal();
    } else {
        CDialog::OnSysCommand(id, lParam);
    }
}

bool CUpdaterDlg::ReadValue(HKEY key, const char* name, CString& value)
{
    char buffer[1000];
    uint32_t size = sizeof buffer;
    if (RegQueryValueExA(key, name, nullptr, reinterpret_cast<uint8_t*>(buffer), &size) != ERROR_SUCCESS) return false;
    value = buffer;
    return true;
}

BOOL CUpdaterDlg::FindInstalledProgram()
{
    HKEY uninstall;
    // Reading is all the updater does with the entries.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &uninstall) != ERROR_SUCCESS) return 0;
    BOOL found = 0;
    bool searching = true;
    // searching is cleared only when the program's entry is met; subkeys that cannot be read or
    // opened are skipped, and otherwise the loop runs until enumeration reports no more items.
    for (uint32_t index = 0; searching; ++index) {
        char name[1000];
        uint32_t length = sizeof name;
        const long result = RegEnumKeyExA(uninstall, index, name, &length);
        if (result == ERROR_NO_MORE_ITEMS) break;
        HKEY entry;
        if (result != ERROR_SUCCESS || RegOpenKeyExA(HKEY_LOCAL_MACHINE, CString(kUninstallKey) + "\\" + name, 0,
                                                     KEY_READ, &entry) != ERROR_SUCCESS)
            continue;
        CString displayName;
        CString displayVersion;
        CString installLocation;
        if (ReadValue(entry, "DisplayName", displayName) && displayName == kProgramName) {
            if (!ReadValue(entry, "DisplayVersion", displayVersion)) {
                // An entry of the program without a version ends the search.
                searching = false;
            } else if (displayVersion.Left(3) == "1.3") {
                // Only a 1.3 version stops the search; entries of the program with other versions
                // are passed over. The first 1.3 entry is final: if its InstallLocation is missing
                // or does not start with "/", nothing is found.
                searching = false;
                if (ReadValue(entry, "InstallLocation", installLocation) && installLocation.Left(1) == "/") {
                    m_strInstallLocation = installLocation;
                    m_strDisplayVersion = displayVersion;
                    found = 1;
                }
            }
        }
        RegCloseKey(entry);
    }
    RegCloseKey(uninstall);
    return found;
}

BOOL CUpdaterDlg::IdentifyRevision()
{
    const CString path = m_strInstallLocation + "/" + kProgramFile;
    if (!fileio::FileExists(path.str())) return 0;
    const int n = RevisionOfProgramFile(fileio::FileLength(path.str()), m_strDisplayVersion);
    if (n < 0) return 0;
    // For n = 15 with the advanced edition, this gives "Version 1.3 Rev. 515A".
    m_strIdentifiedVersion.Format("Version 1.3 Rev. %d%s", 500 + n, m_bAdvancedEdition ? "A" : "");
    m_nRevision = n;
    return 1;
}

void CUpdaterDlg::ShowStatus()
{
    // Cancel is shown only when an update is offered; in every other state OK merely closes the
    // window, because CopyUpdateFiles returns at its first check.
    BOOL showCancel = FALSE;
    m_strCurrentLabel.Empty();
    m_strCurrentVersion.Empty();
    m_strNewLabel.Empty();
    m_strNewVersion.Empty();
    if (!m_bFound) {
        m_strMessage = kNotFound;
    } else {
        m_strCurrentLabel = "Current Version:";
        m_strCurrentVersion = m_strIdentifiedVersion;
        m_strNewLabel = "New Version:";
        if (m_bAdvancedEdition) {
            m_strMessage = kCannotUpdate;
        } else {
            m_strNewVersion = kLatestVersion;
            if (m_nRevision == kLatestRevision) {
                m_strMessage = kLatest;
            } else {
                m_strMessage = kAskUpdate;
                showCancel = TRUE;
            }
        }
    }
    GetDlgItem(IDCANCEL)->ShowWindow(showCancel ? SW_SHOW : SW_HIDE);
    UpdateData(FALSE);
}

void CUpdaterDlg::OnOK()
{
    CopyUpdateFiles();
    CDialog::OnOK();
}

bool CUpdaterDlg::ReplaceInstalledFile(const CString& source, const CString& target)
{
    // Only a file that is installed is replaced: no file there, nothing to do.
    if (!SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL)) {
        // Only ERROR_FILE_NOT_FOUND counts as absence; any other failure to reset the attributes
        // shows message 105 and stops.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
        AfxMessageBox(msg::kCopyFailed);
        return false;
    }
    // A missing source fails too: there is nothing to update with.
    if (!CopyFileA(source, target)) {
        AfxMessageBox(msg::kCopyFailed);
        return false;
    }
    return true;
}

void CUpdaterDlg::CopyUpdateFiles()
{
    // This also covers a program that was not found, since m_nRevision then keeps its starting
    // value, 32.
    if (m_nRevision == kLatestRevision || m_bAdvancedEdition) return;
    char path[1000];
    const uint32_t length = GetModuleFileNameA(path, sizeof path);
    // A length of 0, or of 999 and more, is treated as a failed or cut-off module path.
    if (length == 0 || length >= 999) {
        AfxMessageBox(msg::kCopyFailed);
        return;
    }
    const CString file(path);
    // The folder keeps its final "/": "/media/setup/Cavorel" gives "/media/setup/", to which the
    // file names are appended.
    const CString folder = file.Left(file.ReverseFind('/') + 1);
    CWaitCursor wait;
    // Both copies must be possible before the first is made: a medium
    // without the new parameters, or no place for them, must not leave a new
    // program beside old fundamentals.
    const char* profile = std::getenv("ALLUSERSPROFILE");
    const CString parameterFolder = CString(profile ? profile : "") + kParameterFolder;
    if (!m_bFound || !fileio::FileExists((folder + kProgramFile).str()) ||
        !fileio::FileExists((folder + kParameterFile).str()) || !profile || !*profile ||
        !fileio::DirectoryExists(parameterFolder.str())) {
        AfxMessageBox(msg::kCopyFailed);
        return;
    }
    // The program file is replaced first, then the parameters; the success message 106 comes only
    // after both.
    if (!ReplaceInstalledFile(folder + kProgramFile, m_strInstallLocation + "/" + kProgramFile)) return;
    if (!ReplaceInstalledFile(folder + kParameterFile, parameterFolder + kParameterFile)) return;
    AfxMessageBox(msg::kUpdateSucceeded);
}
