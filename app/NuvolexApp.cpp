#include "app/NuvolexApp.h"

#include <cstdio>
#include <filesystem>

#include "app/AboutDlg.h"
#include "app/MainFrame.h"
#include "resources/gui/Menus.h"
#include "data/NuvolexDoc.h"
#include "app/NuvolexView.h"
#include "app/PasswordDlg.h"
#include "app/SplashDlg.h"
#include "resources/MessageIds.h"
#include "data/DataFolder.h"
#include "data/SystemData.h"

namespace {

constexpr UINT kDocTemplate = 128;
constexpr char kRegistryKey[] = "Nuvolex Vevevezava System";
constexpr UINT kRecentFiles = 4;
constexpr char kRegistrationVersion[] = "File Version 0.35A";
constexpr char kFundamentalsVersion[] = "File Version 0.35"; // the first 17 characters

} // namespace

CNUVOLEXApp::CNUVOLEXApp() = default;

CNUVOLEXApp::~CNUVOLEXApp() = default;

const MessageMapBase* CNUVOLEXApp::GetMessageMap() const
{
    static const auto map = MessageMap<CNUVOLEXApp>(CWinApp::GetMessageMap())
                                .Command(57664, &CNUVOLEXApp::OnAppAbout)
                                .Command(57600, &CWinApp::OnFileNew)
                                .Command(57601, &CWinApp::OnFileOpen)
                                .Command(57606, &CWinApp::OnFilePrintSetup);
    return &map;
}

CMainFrame* CNUVOLEXApp::MainFrame() const
{
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

bool CNUVOLEXApp::VersionsAccepted(const CSystemData& record)
{
    const CString fundamentals = record.m_fundamentals.m_strFileVersion;
    return record.m_registration.m_strFileVersion == kRegistrationVersion &&
           fundamentals.Left(static_cast<int>(sizeof(kFundamentalsVersion) - 1)) == kFundamentalsVersion;
}

BOOL CNUVOLEXApp::StartupFailed(const CString& file, const char* what)
{
    m_nStartupExitCode = 1;
    // Whoever started the program from a terminal or a desktop entry's log
    // learns why no window came.
    const std::string folder = datafolder::FormDataFolder() + "Data/";
    std::fprintf(stderr, "%s: start-up ended: %s %s (data folder %s)\n", m_pszExeName.GetString(), file.GetString(),
                 what, folder.c_str());
    std::fflush(stderr);
    return FALSE;
}

BOOL CNUVOLEXApp::VersionRefused(const CSystemData& record)
{
    const bool registration = record.m_registration.m_strFileVersion != kRegistrationVersion;
    const char* name = registration ? datafolder::kRegistrationFile : datafolder::kFundamentalsFile;
    std::error_code error;
    const bool exists = std::filesystem::exists(datafolder::FormDataFolder() + "Data/" + name, error);
    return StartupFailed(CString(name), exists ? "is of a version this program does not read" : "is missing");
}

BOOL CNUVOLEXApp::InitInstance()
{
    m_nStartupExitCode = 0;

    // One instance per user: a second start ends at once, silently, and
    // leaves the running one as it is; a file it was started for goes to the
    // running one as the shell's open command. Without a lock the program
    // does not run at all.
    auto lock = std::make_unique<pf::InstanceLock>(m_pszExeName.str());
    if (lock->AlreadyExisted()) {
        HandOverShellCommand(*lock);
        return FALSE;
    }
    if (lock->Unavailable()) {
        AfxMessageBox(msg::kNoInstanceLock, MB_ICONHAND);
        return StartupFailed(CString("The single-instance lock"), "has no private folder");
    }
    m_instanceLock = std::move(lock);
    // The shell's commands of later starts wait beside the lock until shell
    // open is enabled below.
    OpenShellChannel(*m_instanceLock);

    // What saves killed mid-way left in the data folder; only this user's
    // one running program gets here.
    CNUVOLEXDoc().RemoveStaleTemporaryFiles();

    CSplashDlg splash;
    splash.DoModal();

    // A User Registration File that is short or does not read cleanly is
    // replaced by a copy of its backup. A good one renews the backup, but
    // only once both version gates have passed, so a file this program
    // refuses never overwrites the last good backup.
    CNUVOLEXDoc doc;
    const bool renewBackup =
        doc.GetRegistrationFileLength() >= kMinRegistrationFileLength && doc.RegistrationFileReadsCleanly();
    if (!renewBackup) doc.RestoreRegistrationFileCopy();

    // Data files of another version, or none at all, end start-up; it adds
    // no message of its own (the reset's check names a file it refuses).
    auto record = std::make_unique<CSystemData>();
    record->ResetToDefaults();
    if (!VersionsAccepted(*record)) return VersionRefused(*record);
    doc.LoadSystemFiles(*record);
    if (!VersionsAccepted(*record)) return VersionRefused(*record);
    if (renewBackup) doc.BackupRegistrationFile();

    // The login, once the first run is past and the director has a password.
    CUserRegistration& users = record->m_registration;
    if (users.m_strSetupStatus != "1stStepOK" && !users.m_strSetupStatus.IsEmpty() &&
        !users.m_strDirectorId.IsEmpty() && !users.m_strDirectorPassword.IsEmpty()) {
        CPasswordDlg login;
        if (login.DoModal() != IDOK) return FALSE;
        users.m_strLoginId = login.m_strLoginId;
        doc.SaveRegistrationFile(*record);
    }

    SetRegistryKey(kRegistryKey);
    LoadStdProfileSettings(kRecentFiles);

    AddDocTemplate(new CSingleDocTemplate(
        kDocTemplate, &resources::kMenu128, &resources::kAccelerators128, [] { return new CNUVOLEXDoc; },
        [] { return new CMainFrame; }, [] { return new CNUVOLEXView; }));

    // The file named on the command line waits in the User Registration File
    // for the view's first update, which opens it when it is a parameter file.
    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    doc.LoadSystemFiles(*record);
    record->m_strStartupFile = commandLine.m_strFileName;
    doc.SaveRegistrationFile(*record);
    record.reset();

    // The document, the frame and the view; the view's first update runs in here.
    if (!ProcessShellCommand(commandLine)) {
        if (commandLine.m_nShellCommand == CCommandLineInfo::FileOpen)
            return StartupFailed(commandLine.m_strFileName, "cannot be opened");
        return StartupFailed(CString("The main window"), "could not be made");
    }
    CMainFrame* frame = MainFrame();
    if (!frame) return StartupFailed(CString("The main window"), "could not be made");

    frame->DragAcceptFiles(TRUE);
    EnableShellOpen();
    RegisterShellFileTypes(TRUE);
    frame->SizeToClientArea();
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return TRUE;
}

BOOL CNUVOLEXApp::OnDDECommand(const CString& command)
{
    if (CNUVOLEXDoc::FormatOf(command) == CNUVOLEXDoc::FileFormat::Protocol) {
        if (CMainFrame* frame = MainFrame()) {
            if (CNUVOLEXView* view = frame->MainView()) view->OpenProtocolPath(command);
        }
    }
    return CWinApp::OnDDECommand(command);
}

CDocument* CNUVOLEXApp::OpenDocumentFile(const char* path)
{
    // Once the main view is up, a file the shell opens is opened as a
    // dropped one: a parameter file, with the running protocol closed first.
    CMainFrame* frame = MainFrame();
    CNUVOLEXView* view = frame ? frame->MainView() : nullptr;
    if (!view) return CWinApp::OpenDocumentFile(path);
    if (CNUVOLEXDoc::FormatOf(CString(path)) != CNUVOLEXDoc::FileFormat::Protocol) return nullptr;
    view->OpenProtocolPath(CString(path));
    return view->GetDocument();
}

void CNUVOLEXApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}
