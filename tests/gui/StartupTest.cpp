// The main program's start-up, run as scripted sessions on a temporary data
// folder: the repair or renewal of the User Registration File's backup, the
// version gates, the login, the start-up file, the exit codes, the desktop
// entry, and the single instance across two processes with the file a
// later start hands over to the running one.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "data/DataFolder.h"
#include "data/FactoryFiles.h"
#include "app/MainFrame.h"
#include "app/NuvolexApp.h"
#include "app/NuvolexView.h"
#include "platform/core/FileIo.h"
#include "platform/gui/ShellOpen.h"
#include "platform/gui/StatusBar.h"
#include "tests/gui/UserFilesFixture.h"
#include "resources/MessageIds.h"

using pf::test::AdvanceTimers;
using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

constexpr UINT kSplash = 164;
constexpr UINT kLogin = 158;
constexpr UINT kLoginIdEdit = 1163;
constexpr UINT kPasswordEdit = 1001;

std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

class StartupTest : public UserFilesTest {
protected:
    void SetUp() override
    {
        UserFilesTest::SetUp();
        app.SetCommandLine({"nuvolexa"});
    }
    void TearDown() override
    {
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        UserFilesTest::TearDown();
    }

    // The files an installation delivers, set up (the first run is tested on its own).
    void PutFactoryFiles()
    {
        const factoryfiles::Contents files = factoryfiles::Build();
        folder.Put(datafolder::kRegistrationFile, files.registration);
        folder.Put(datafolder::kFundamentalsFile, files.fundamentals);
        FinishSetup();
    }
    // A parameter file of the protocol version in the test's folder; its path.
    std::string SavedStudy(const std::string& name, const char* studyName) const
    {
        auto study = std::make_unique<CSystemData>();
        study->ResetToDefaults();
        study->m_header.m_strFileVersion = "File Version 0.52A";
        study->m_header.m_strStudyName = studyName;
        const std::string path = folder.Root() + "/" + name;
        EXPECT_TRUE(CNUVOLEXDoc().SaveRecordToFile(CString(path), *study));
        return path;
    }
    std::vector<uint8_t> Sys() const { return folder.Get(datafolder::kRegistrationFile); }
    std::vector<uint8_t> Backup() const { return folder.Get(datafolder::kRegistrationBackup); }

    static void ExpectSplash()
    {
        ExpectDialog(kSplash, [](Ui& ui) {
            AdvanceTimers(1999);
            EXPECT_TRUE(ui.IsOpen());
            AdvanceTimers(1);
        });
    }

    CNUVOLEXApp app;
};

} // namespace

TEST_F(StartupTest, WithNoDataFilesStartUpEndsSilentlyAtTheVersionGate)
{
    ExpectSplash();
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.StartupExitCode(), 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(pf::test::MessageBoxesShown().empty());
    EXPECT_FALSE(folder.Has(datafolder::kRegistrationFile));
    EXPECT_FALSE(folder.Has(datafolder::kRegistrationBackup));
}

TEST_F(StartupTest, FactoryFilesStartTheProgramAndRenewTheBackup)
{
    PutFactoryFiles();
    folder.Put(datafolder::kRegistrationBackup, Bytes("an old backup"));
    const std::vector<uint8_t> placed = Sys();
    ExpectSplash();
    ExpectCautionAndStartHint();
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.StartupExitCode(), 0);
    EXPECT_TRUE(pf::test::MessageBoxesShown().empty());
    EXPECT_EQ(Backup(), placed);

    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->MainView(), nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(frame->GetWindowText(), "Nuvolex Vevevezava System");
    EXPECT_EQ(app.GetDocTemplate()->GetDocString(5), "NUVOLEX.Document");
    // The profile key.
    const QString ini = QFile::decodeName(QByteArray::fromStdString(app.ProfilePath()));
    EXPECT_TRUE(ini.contains(QStringLiteral("/Nuvolex Vevevezava System/"))) << ini.toStdString();
    EXPECT_EQ(Stored()->m_strStartupFile, "");
}

TEST_F(StartupTest, AShortOrDamagedRegistrationFileIsReplacedByItsBackup)
{
    PutFactoryFiles();
    const std::vector<uint8_t> good = Sys();
    ASSERT_GT(good.size(), 4096u);
    struct Case {
        const char* what;
        std::vector<uint8_t> sys;
    };
    const Case cases[] = {
        {"2047 bytes", std::vector<uint8_t>(2047, 'x')},
        {"2048 bytes that do not read", std::vector<uint8_t>(2048, 'x')},
        {"a good file cut short", std::vector<uint8_t>(good.begin(), good.begin() + 4096)},
        {"no file", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> backup = good;
        if (!c.sys.empty()) {
            folder.Put(datafolder::kRegistrationFile, c.sys);
        } else {
            QFile::remove(QString::fromStdString(folder.DataFile(datafolder::kRegistrationFile)));
        }
        folder.Put(datafolder::kRegistrationBackup, backup);
        CNUVOLEXApp session;
        session.SetCommandLine({"nuvolexa"});
        ExpectSplash();
        ExpectCautionAndStartHint();
        ASSERT_TRUE(session.InitInstance());
        // The backup was copied in and left as it was. Start-up then saved
        // the file (the start-up file entry), so only the backup is compared whole.
        EXPECT_EQ(Backup(), backup);
        EXPECT_GT(Sys().size(), 4096u);
        EXPECT_TRUE(CNUVOLEXDoc().RegistrationFileReadsCleanly());
        session.m_pMainWnd->DestroyWindow();
    }
}

TEST_F(StartupTest, ADamagedRegistrationFileWithoutBackupEndsWithCodeOne)
{
    PutFactoryFiles();
    const std::vector<uint8_t> good = Sys();
    const std::vector<uint8_t> damaged(good.begin(), good.begin() + 4096);
    folder.Put(datafolder::kRegistrationFile, damaged);
    ExpectSplash();
    ExpectMessageBox(msg::kFileCannotBeOpened, IDOK); // "A File cannot be opened."
    try {
        app.InitInstance();
        ADD_FAILURE() << "start-up went on";
    } catch (const testsupport::FatalExitCalled& e) {
        EXPECT_EQ(e.exitCode, 1);
    }
    EXPECT_EQ(Sys(), damaged);
    EXPECT_FALSE(folder.Has(datafolder::kRegistrationBackup));
}

// The reset's version check names the refused file; start-up itself adds nothing.
TEST_F(StartupTest, ARefusedFundamentalsFileEndsStartUpAndKeepsTheBackup)
{
    PutFactoryFiles();
    const std::vector<uint8_t> backup = Sys();
    // A good registration file that differs from its backup.
    StoreUsers([](CUserRegistration& u) { u.m_strInstitution = "Renewed"; });
    folder.Put(datafolder::kRegistrationBackup, backup);
    const std::vector<uint8_t> sys = Sys();
    ASSERT_NE(sys, backup);
    // A fundamentals file whose version this program does not read.
    auto record = std::make_unique<CSystemData>();
    record->ResetToDefaults();
    record->m_fundamentals.m_strFileVersion = "File Version 0.34";
    archive::Writer out;
    ASSERT_TRUE(CNUVOLEXDoc().SerializeRecord(CString("x.fdf"), out, *record));
    folder.Put(datafolder::kFundamentalsFile, out.Bytes());

    ExpectSplash();
    ExpectMessageBox(msg::kFundamentalsVersionOld, IDOK);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.StartupExitCode(), 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(pf::test::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(Backup(), backup);
    EXPECT_EQ(Sys(), sys);
}

TEST_F(StartupTest, TheLoginIsAskedOnlyOnceAccessControlIsSetUp)
{
    PutFactoryFiles();
    struct Case {
        const char* status;
        bool directorPassword;
        bool asked;
    };
    const Case cases[] = {
        {"", true, false},
        {"1stStepOK", true, false},
        {"OperatorOK", false, false},
        {"2024/5/6 7:8'9", false, false},
        {"OperatorOK", true, true},
        {"USBSetupNG", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.directorPassword ? " with" : " without") + " a director password");
        StoreUsers([&c](CUserRegistration& u) {
            u.m_strSetupStatus = c.status;
            u.m_strDirectorId = "boss";
            u.m_strDirectorPassword = c.directorPassword ? HashOf("topsecret") : CString();
            u.m_strLoginId = "earlier";
        });
        CNUVOLEXApp session;
        session.SetCommandLine({"nuvolexa"});
        ExpectSplash();
        if (c.asked) {
            ExpectDialog(kLogin, [](Ui& ui) {
                ui.Type(kLoginIdEdit, "boss");
                ui.Type(kPasswordEdit, "topsecret");
                ui.Click(IDOK);
            });
        }
        // Then the view starts: the first-run step the status calls for
        // (the two unfinished first steps are cancelled, which ends the
        // program), or the caution and the start hint.
        const std::string status = c.status;
        const auto end = [](int result) {
            return [result](Ui& ui) { static_cast<CDialog*>(ui.Window())->EndDialog(result); };
        };
        if (status == "" || status == "1stStepOK") {
            ExpectDialog(status == "" ? 130 : 133, end(IDCANCEL));
            EXPECT_EQ(pf::test::ExitCodeOf([&] { session.InitInstance(); }), 0);
        } else {
            ExpectDialog(192, end(IDOK));
            ExpectDialog(193, end(IDOK));
            if (status == "OperatorOK") {
                ExpectMessageBox(msg::kAskSearchPort, IDCANCEL); // the USB configuration's search, declined
                ExpectDialog(193, end(IDOK));
            }
            ASSERT_TRUE(session.InitInstance());
        }
        EXPECT_EQ(Stored()->m_registration.m_strLoginId, c.asked ? "boss" : "earlier");
        if (session.m_pMainWnd) session.m_pMainWnd->DestroyWindow();
    }
}

TEST_F(StartupTest, ACancelledLoginEndsWithCodeZeroAndChangesNothing)
{
    PutFactoryFiles();
    StoreUsers([](CUserRegistration& u) {
        u.m_strSetupStatus = "OperatorOK";
        u.m_strDirectorId = "boss";
        u.m_strDirectorPassword = HashOf("topsecret");
        u.m_strLoginId = "earlier";
    });
    ExpectSplash();
    ExpectDialog(kLogin, [](Ui& ui) { ui.Escape(); });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.StartupExitCode(), 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(pf::test::MessageBoxesShown().empty());
    EXPECT_EQ(Stored()->m_registration.m_strLoginId, "earlier");
}

TEST_F(StartupTest, TheFileOnTheCommandLineIsOpenedOnlyWhenItsNameEndsInNvf)
{
    PutFactoryFiles();
    const std::string saved = SavedStudy("saved.nvf", "From the shell");
    for (const char* name : {"Study.NVF", "study.nvf"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.Root() + "/" + name;
        ASSERT_TRUE(QFile::copy(QString::fromStdString(saved), QString::fromStdString(path)));
        CNUVOLEXApp session;
        session.SetCommandLine({"nuvolexa", path});
        ExpectSplash();
        ExpectCautionAndStartHint();
        ASSERT_TRUE(session.InitInstance());
        // Stored at start-up whatever its ending, then used up by the view,
        // which opens only names ending in exactly ".nvf".
        const auto stored = Stored();
        EXPECT_EQ(stored->m_strStartupFile, "");
        EXPECT_EQ(stored->m_registration.m_strCurrentFile.str(), name == std::string("study.nvf") ? path : "");
        session.m_pMainWnd->DestroyWindow();
    }
}

// Also a name that is no regular file: it is refused without waiting (a
// pipe would hold the program in open() for good, before any window, and
// with it the single-instance lock).
TEST_F(StartupTest, AnUnreadableFileOnTheCommandLineEndsWithCodeOne)
{
    PutFactoryFiles();
    const std::string pipe = folder.Root() + "/pipe.nvf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string pipeLink = folder.Root() + "/link to a pipe.nvf";
    ASSERT_EQ(::symlink(pipe.c_str(), pipeLink.c_str()), 0);
    const std::string directory = folder.Root() + "/folder.nvf";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(directory)));
    const std::string device = folder.Root() + "/device.nvf";
    ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
    for (const std::string& path :
         {std::string("/no/such/folder/study.nvf"), pipe, pipeLink, directory, device, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        CNUVOLEXApp session;
        session.SetCommandLine({"nuvolexa", path});
        ExpectSplash();
        ExpectMessageBox(0, IDOK, "Failed to open the document.");
        EXPECT_FALSE(session.InitInstance());
        EXPECT_EQ(session.StartupExitCode(), 1);
        EXPECT_EQ(session.m_pMainWnd, nullptr);
    }
}

// A start-up that ends on an error without a window says on standard error,
// in one line, which file of which data folder stopped it.
TEST_F(StartupTest, AStartUpEndedByAnErrorNamesTheDataFolderAndTheFileOnStandardError)
{
    const std::string data = datafolder::FormDataFolder() + "Data/";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string line;
        std::vector<std::string> commandLine = {"nuvolexa"};
    };
    const Case cases[] = {
        {"no data files", [] {}, "micropump.sys is missing"},
        {"an unreadable file on the command line",
         [this] {
             PutFactoryFiles();
             ExpectMessageBox(0, IDOK, "Failed to open the document.");
         },
         "/no/such/folder/study.nvf cannot be opened",
         {"nuvolexa", "/no/such/folder/study.nvf"}},
        {"a refused fundamentals file",
         [this] {
             PutFactoryFiles();
             auto record = std::make_unique<CSystemData>();
             record->ResetToDefaults();
             record->m_fundamentals.m_strFileVersion = "File Version 0.34";
             archive::Writer out;
             ASSERT_TRUE(CNUVOLEXDoc().SerializeRecord(CString("x.fdf"), out, *record));
             folder.Put(datafolder::kFundamentalsFile, out.Bytes());
             ExpectMessageBox(msg::kFundamentalsVersionOld, IDOK);
         },
         "micropump.fdf is of a version this program does not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSplash();
        c.arrange();
        CNUVOLEXApp session;
        session.SetCommandLine(c.commandLine);
        testing::internal::CaptureStderr();
        const BOOL started = session.InitInstance();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(started);
        EXPECT_EQ(session.StartupExitCode(), 1);
        EXPECT_EQ(err, session.m_pszExeName.str() + ": start-up ended: " + c.line + " (data folder " + data + ")\n");
    }
}

// Start-up ended by the user or by a second instance writes nothing.
TEST_F(StartupTest, AStartUpEndedWithoutAnErrorWritesNothingOnStandardError)
{
    PutFactoryFiles();
    StoreUsers([](CUserRegistration& u) {
        u.m_strSetupStatus = "OperatorOK";
        u.m_strDirectorId = "boss";
        u.m_strDirectorPassword = HashOf("topsecret");
    });
    ExpectSplash();
    ExpectDialog(kLogin, [](Ui& ui) { ui.Escape(); });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(app.StartupExitCode(), 0);
}

// Without a folder of its own for the single-instance lock the program
// does not run at all: it says so, before the splash, and touches no file.
TEST_F(StartupTest, WithoutAPrivateFolderForItsLockTheProgramRefusesToStart)
{
    PutFactoryFiles();
    const std::vector<uint8_t> placed = Sys();
    const std::string home = folder.Root() + "/lock-home";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home + "/nuvolex-lock")));
    ::chmod(home.c_str(), 0700);
    ::chmod((home + "/nuvolex-lock").c_str(), 0777); // others may write in it
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home));
    ExpectMessageBox(msg::kNoInstanceLock, IDOK,
                     "The program cannot start: no private folder can hold the lock that keeps it to one running "
                     "copy.");
    const BOOL started = app.InitInstance();
    qputenv("XDG_RUNTIME_DIR", runtime);
    if (hadDataHome)
        qputenv("XDG_DATA_HOME", dataHome);
    else
        qunsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(started);
    EXPECT_EQ(app.StartupExitCode(), 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(Sys(), placed);
    EXPECT_FALSE(folder.Has(datafolder::kRegistrationBackup));
}

// Start-up clears what saves killed in an earlier run left in the data
// folder, and leaves a save that is younger than this program alone.
TEST_F(StartupTest, StartUpRemovesTheLeftoversOfKilledSaves)
{
    PutFactoryFiles();
    const std::string stale = folder.DataFile(".micropump.sys.tmpAb3dE9");
    const std::string current = folder.DataFile(".protocol.nvf.tmpNew123");
    folder.Put(".micropump.sys.tmpAb3dE9", Bytes("left by a killed save"));
    folder.Put(".protocol.nvf.tmpNew123", Bytes("a save in progress"));
    ASSERT_TRUE(testsupport::DateFromProgramStart(stale, -60));
    ExpectSplash();
    ExpectCautionAndStartHint();
    ASSERT_TRUE(app.InitInstance());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(stale)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(current)));
}

// The document type is registered the desktop way in the user's data home:
// the program's entry, whose command passes the file, and its icon. No file
// type is bound and no default application set; other entries stay as they
// are, and an unchanged registration rewrites nothing.
TEST_F(StartupTest, TheDocumentTypeIsRegisteredAsTheProgramsDesktopEntry)
{
    PutFactoryFiles();
    QTemporaryDir home;
    testsupport::ScopedEnv dataHome("XDG_DATA_HOME", home.path().toStdString());
    const std::string share = home.path().toStdString();
    std::filesystem::create_directories(share + "/applications");
    testsupport::WriteFile(share + "/applications/other.desktop", Bytes("[Desktop Entry]\nName=Other\n"));
    testsupport::WriteFile(share + "/applications/mimeapps.list", Bytes("[Default Applications]\n"));
    const testsupport::FolderSnapshot before = testsupport::SnapshotFolder(share);
    // Where an earlier version kept the type: the program's profile.
    app.SetRegistryKey("Nuvolex Vevevezava System");
    app.m_pszExeName = "Nuvolexa";
    app.WriteProfileString("Document Types/NUVOLEX.Document", "Name", "NUVOLE Document");

    ExpectSplash();
    ExpectCautionAndStartHint();
    ASSERT_TRUE(app.InitInstance());

    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string entry = share + "/applications/Nuvolexa.desktop";
    const std::vector<uint8_t> written = testsupport::SnapshotFolder(share)["applications/Nuvolexa.desktop"].bytes;
    EXPECT_EQ(std::string(written.begin(), written.end()), "[Desktop Entry]\n"
                                                           "Type=Application\n"
                                                           "Name=Nuvolex Vevevezava System\n"
                                                           "Exec=\"" +
                                                               program +
                                                               "\" %f\n"
                                                               "Icon=Nuvolexa\n"
                                                               "Terminal=false\n"
                                                               "X-Document-Type=NUVOLEX.Document\n"
                                                               "X-Document-Type-Name=NUVOLE Document\n"
                                                               "X-Shell-Open-Command=[open(\"%f\")]\n");
    QFile icon(QStringLiteral(":/icons/128.png"));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    const QByteArray picture = icon.readAll();
    testsupport::FolderSnapshot after = testsupport::SnapshotFolder(share);
    EXPECT_EQ(after["icons/hicolor/32x32/apps/Nuvolexa.png"].bytes,
              std::vector<uint8_t>(picture.begin(), picture.end()));
    // Those two and nothing else: no default application, no type binding.
    after.erase("applications/Nuvolexa.desktop");
    after.erase("icons/hicolor/32x32/apps/Nuvolexa.png");
    EXPECT_EQ(after, before);
    EXPECT_EQ(app.GetProfileString("Document Types/NUVOLEX.Document", "Name"), "");

    // Registered again as it stands: not a file is touched. An entry
    // changed since is written anew.
    const testsupport::FolderSnapshot registered = testsupport::SnapshotFolder(share);
    app.RegisterShellFileTypes(TRUE);
    EXPECT_EQ(testsupport::SnapshotFolder(share), registered);
    testsupport::WriteFile(entry, Bytes("[Desktop Entry]\nExec=elsewhere %f\n"));
    app.RegisterShellFileTypes(TRUE);
    EXPECT_EQ(testsupport::SnapshotFolder(share)["applications/Nuvolexa.desktop"].bytes, written);
}

// The command of a desktop entry names the program as one argument,
// whatever its path holds.
TEST(DesktopEntryTest, TheCommandQuotesTheProgramAsDesktopEntriesNeed)
{
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/opt/nuvolex/Nuvolexa", R"("/opt/nuvolex/Nuvolexa" %f)"},
        {"/home/lab user/bin/Nuvolexa", R"("/home/lab user/bin/Nuvolexa" %f)"},
        // Quote, backquote, dollar and backslash take a backslash inside the
        // quotes; the entry's own escapes double every backslash; a percent
        // sign is doubled.
        {R"(/x/"q"/`c`/$HOME/a\b/50%/N)", R"("/x/\\"q\\"/\\`c\\`/\\$HOME/a\\\\b/50%%/N" %f)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pf::DesktopExec(c.program), c.exec) << c.program;
}

#ifdef NUVOLEX_MAIN_PROGRAM
namespace {

// The built program, started on the test's data folder.
void StartMainProgram(QProcess& process, const testsupport::TempDataFolder& folder, const QStringList& arguments = {},
                      const QString& workingFolder = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ALLUSERSPROFILE"), QString::fromStdString(folder.Root()));
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral(NUVOLEX_MAIN_PROGRAM), arguments);
}

// A later start of the built program while the one under test runs: it
// must end at once, silently and with code 0.
void RunLaterStart(const testsupport::TempDataFolder& folder, const QStringList& arguments,
                   const QString& workingFolder = {})
{
    QProcess later;
    StartMainProgram(later, folder, arguments, workingFolder);
    if (!later.waitForFinished(30000)) {
        later.kill();
        later.waitForFinished(5000);
        ADD_FAILURE() << "the later start did not end";
        return;
    }
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_TRUE(later.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(later.readAllStandardError().isEmpty());
}

// Lets the program under test take its events until `done` holds (at most 30 s).
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return done();
}

} // namespace

// A start by the shell ("/dde") makes and shows the main window as any start
// does. A later start given a study (a relative name, in its own working
// folder) while this one still starts up hands it over, and it opens once
// the program runs. A socket a killed run left beside the lock is no obstacle.
TEST_F(StartupTest, AShellStartShowsTheMainWindowAndAStudyGivenToALaterStartOpensInIt)
{
    PutFactoryFiles();
    const std::string study = SavedStudy("study one.nvf", "From the desktop");
    // The program under test takes the lock the built program looks for.
    app.m_pszExeName = "Nuvolexa";
    ASSERT_TRUE(testsupport::LeaveStaleSocket(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/Nuvolexa.sock"));
    app.SetCommandLine({"nuvolexa", "/dde"});
    ExpectSplash();
    ExpectDialog(192, [this](Ui& ui) {
        RunLaterStart(folder, {QStringLiteral("study one.nvf")}, QString::fromStdString(folder.Root()));
        static_cast<CDialog*>(ui.Window())->EndDialog(IDOK);
    });
    ExpectDialog(193, [](Ui& ui) { static_cast<CDialog*>(ui.Window())->EndDialog(IDOK); });
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.StartupExitCode(), 0);
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    CNUVOLEXView* view = frame->MainView();
    ASSERT_NE(view, nullptr);
    // Start-up itself opened nothing.
    EXPECT_EQ(view->GetWindowText(), "");

    ASSERT_TRUE(WaitFor([&] { return view->GetWindowText().str() == study; }));
    EXPECT_EQ(Stored()->m_registration.m_strCurrentFile, study);
    EXPECT_EQ(view->m_nCurrentPage, 1);
    EXPECT_EQ(view->m_bModified, 0);
}

// A study handed over while a changed protocol is open: the save prompt
// comes first, as for any opening. The shell's bracketed open command given
// to a later start does what a file name does.
TEST_F(StartupTest, AStudyHandedOverWhileAChangedProtocolIsOpenAsksToSaveItFirst)
{
    PutFactoryFiles();
    const std::string first = SavedStudy("first.nvf", "First");
    const std::string second = SavedStudy("second.nvf", "Second");
    app.m_pszExeName = "Nuvolexa";
    app.SetCommandLine({"nuvolexa", first});
    ExpectSplash();
    ExpectCautionAndStartHint();
    ASSERT_TRUE(app.InitInstance());
    CNUVOLEXView* view = app.MainFrame()->MainView();
    ASSERT_EQ(view->GetWindowText().str(), first);
    view->m_bModified = 1;

    // "No": the changes are dropped and the other study opens.
    ExpectDialog(188, [](Ui& ui) { ui.Click(IDCANCEL); });
    RunLaterStart(folder, {QStringLiteral("[open(\"%1\")]").arg(QString::fromStdString(second))});
    ASSERT_TRUE(WaitFor([&] { return view->GetWindowText().str() == second; }));
    const auto stored = dialogsupport::LoadSystemRecord(true);
    EXPECT_EQ(stored->m_registration.m_strCurrentFile, second);
    EXPECT_EQ(stored->m_header.m_strStudyName, "Second");
    EXPECT_EQ(view->m_bModified, 0);
}

// A study handed over while a modal window is up waits for it to close.
TEST_F(StartupTest, AStudyHandedOverWhileAWindowIsModalOpensOnceItCloses)
{
    PutFactoryFiles();
    const std::string study = SavedStudy("study.nvf", "Study");
    app.m_pszExeName = "Nuvolexa";
    ExpectSplash();
    ExpectCautionAndStartHint();
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    CNUVOLEXView* view = frame->MainView();
    const std::string channel = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/Nuvolexa.sock";

    ExpectDialog(100, [&](Ui& about) {
        // Handed over as a later start does, from here, so this test knows
        // when the program has read it: it then closes the connection.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        channel.copy(address.sun_path, sizeof(address.sun_path) - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        const std::string command = "[open(\"" + study + "\")]";
        ASSERT_EQ(::send(fd, command.data(), command.size(), MSG_NOSIGNAL), static_cast<ssize_t>(command.size()));
        ::shutdown(fd, SHUT_WR);
        char c;
        EXPECT_TRUE(WaitFor([&] { return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0; }));
        ::close(fd);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(view->GetWindowText(), "");
        about.Click(IDOK);
    });
    ASSERT_TRUE(Ui(frame).Command(57664));
    ASSERT_TRUE(WaitFor([&] { return view->GetWindowText().str() == study; }));
    EXPECT_EQ(view->m_nCurrentPage, 1);
}

// Two processes of the built program on one data folder: the second ends at
// once, silently and with code 0, and the first runs on.
TEST_F(StartupTest, ASecondProcessEndsSilentlyWhileTheFirstRuns)
{
    PutFactoryFiles();
    // The first process has passed its lock and both version gates once it
    // has made the registration backup (its first window then waits).
    const QString backup = QString::fromStdString(datafolder::DataFilePath(datafolder::kRegistrationBackup));

    QProcess first;
    StartMainProgram(first, folder);
    ASSERT_TRUE(first.waitForStarted(5000));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(backup) && first.state() == QProcess::Running && waited.elapsed() < 30000)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(backup)) << first.readAllStandardError().toStdString();

    QProcess second;
    StartMainProgram(second, folder);
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second.readAllStandardError().isEmpty());

    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(5000);
}

// The program without its data files ends after the splash, with code 1.
TEST_F(StartupTest, TheProgramWithoutDataFilesExitsWithCodeOne)
{
    QProcess program;
    StartMainProgram(program, folder);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    // One line says why.
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("start-up ended: micropump.sys is missing (data folder ") +
                             QString::fromStdString(datafolder::FormDataFolder()) + QStringLiteral("Data/)\n")))
        << err.toStdString();
}
#endif
