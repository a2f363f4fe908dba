// The setup launcher: its window, the batch file it chooses for the system,
// and what its buttons start from the medium beside it.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/gui/driver/GuiDriver.h"
#include "tools/common/Kernel.h"
#include "tools/launcher/resources/LauncherMessageIds.h"
#include "tools/launcher/resources/LauncherResources.h"
#include "platform/gui/Menu.h"
#include "tools/common/Security.h"
#include "tools/launcher/SetupLauncherDlg.h"
#include "tests/support/TestEnvironment.h"

using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::GuiTest;
using pf::test::Ui;

namespace {

namespace msg = ondarix::msg;

// Control numbers of the launcher's buttons and of its version label, as the tests address them
// through Ui.
constexpr UINT kInstall = 1000;
constexpr UINT kInstallAdvanced = 1001;
constexpr UINT kDriverInstall = 1002;
constexpr UINT kUpdate = 1003;
constexpr UINT kUpdateAdvanced = 1004;
constexpr UINT kVersion = 1005;

// Reads a whole file into a string; a file that cannot be opened reads as an empty string, so a
// comparison fails instead of throwing.
std::string Text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The launcher as it lies on a medium whose folder name has blanks in it,
// run by an administrator unless a test says otherwise.
class SetupLauncherTest : public GuiTest {
protected:
    // The base SetUp runs first so its empty expectation queue is in place before anything else.
    // The current folder is saved because the launcher changes it, and the module file name is set
    // so the launcher finds its medium beside itself.
    void SetUp() override
    {
        GuiTest::SetUp();
        m_previousTable = SetStringTable(ondarix::FindString);
        m_previousFolder = std::filesystem::current_path();
        // The path keeps its trailing slash, so file names are appended directly, and
        // parent_path() later yields the folder itself.
        m_medium = m_folder.Root() + "/Setup Medium 1.3/";
        std::filesystem::create_directories(m_medium);
        kernel_seam::SetModuleFileNameForTest(m_medium + "Ondarix");
        security_seam::SetTokenGroupsForTest(std::vector<std::string>{kUsersSid, kAdministratorsSid});
    }
    // Undoes SetUp in reverse order. Restoring the current folder matters because a launcher
    // button moves it into the medium, which the next test may delete.
    void TearDown() override
    {
        security_seam::SetTokenGroupsForTest(std::nullopt);
        kernel_seam::SetModuleFileNameForTest(std::nullopt);
        std::filesystem::current_path(m_previousFolder);
        SetStringTable(m_previousTable);
        GuiTest::TearDown();
    }

    // Opens the launcher, runs the script in it and leaves with "Exit".
    void RunLauncher(const std::function<void(Ui&)>& script)
    {
        // The expectation is queued before DoModal because modals are answered only from that
        // queue. The script then ends the loop with Cancel, so DoModal must return IDCANCEL; an
        // early close by the script would fail that check.
        CSetupLauncherDlg dlg;
        ExpectDialog(102, [&script](Ui& ui) {
            script(ui);
            ui.Click(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }

    // The batch file the launcher chooses on this system.
    static std::string BatchFileOfThisSystem()
    {
        // Asks for the same version numbers and native processor architecture that DriverBatchFile
        // takes, so a test can place the batch file where it points on this machine.
        OSVERSIONINFOA version;
        GetVersionExA(&version);
        SYSTEM_INFO system;
        GetNativeSystemInfo(&system);
        return DriverBatchFile(version.dwMajorVersion, version.dwMinorVersion, system.wProcessorArchitecture);
    }

    testsupport::TempDataFolder m_folder;
    std::string m_medium;

private:
    StringTableLookup m_previousTable = nullptr;
    std::filesystem::path m_previousFolder;
};

} // namespace

// Each case maps a major and minor version and an architecture to a path. 6.0 picks the Vista
// files, and 6.1 or later (6.2, 10.0) picks the Win7 files. Anything older, or an architecture
// outside i386, amd64 and ia64, falls back to the XP i386 file: for example {6, 0, other} gives
// SetupWinXPi386.bat.
TEST(DriverBatchFileTest, ChosenByVersionAndProcessor)
{
    struct Case {
        DWORD major;
        DWORD minor;
        WORD architecture;
        const char* batchFile;
    };
    const WORD x86 = PROCESSOR_ARCHITECTURE_INTEL;
    const WORD amd64 = PROCESSOR_ARCHITECTURE_AMD64;
    const WORD ia64 = PROCESSOR_ARCHITECTURE_IA64;
    const WORD other = PROCESSOR_ARCHITECTURE_UNKNOWN;
    const WORD arm = 5;
    const Case cases[] = {
        {6, 0, x86, "driver/SetupVistai386.bat"}, // Vista
        {6, 0, amd64, "driver/SetupVistaamd64.bat"},
        {6, 0, ia64, "driver/SetupVistaia64.bat"},
        {6, 0, other, "driver/SetupWinXPi386.bat"},
        {6, 1, x86, "driver/SetupWin7i386.bat"}, // 7
        {6, 1, amd64, "driver/SetupWin7amd64.bat"},
        {6, 1, ia64, "driver/SetupWin7ia64.bat"},
        {6, 1, arm, "driver/SetupWinXPi386.bat"},
        {6, 2, amd64, "driver/SetupWin7amd64.bat"}, // later ones count as 7
        {10, 0, x86, "driver/SetupWin7i386.bat"},
        {5, 1, x86, "driver/SetupWinXPi386.bat"}, // XP
        {5, 1, amd64, "driver/SetupWinXPi386.bat"},
        {5, 2, amd64, "driver/SetupWinXPi386.bat"}, // Server 2003
        {5, 0, x86, "driver/SetupWinXPi386.bat"},   // 2000
        {4, 0, ia64, "driver/SetupWinXPi386.bat"},
    };
    // The streamed version and architecture name the failing case, since all cases share one
    // assertion.
    for (const Case& c : cases)
        EXPECT_STREQ(DriverBatchFile(c.major, c.minor, c.architecture), c.batchFile)
            << c.major << "." << c.minor << " architecture " << c.architecture;
}

TEST_F(SetupLauncherTest, OpensOnItsPictureWithTheUpdatersDisabledAndTheFocusOnDriverInstall)
{
    RunLauncher([](Ui& ui) {
        CRect window;
        ui.Window()->GetWindowRect(&window);
        // A 500 x 500 window on the 800 x 600 screen: (800 - 500) / 2 = 150 and (600 - 500) / 2 =
        // 50.
        EXPECT_EQ(window, CRect(150, 50, 650, 550)); // centred on the 800 x 600 screen

        const std::pair<UINT, CRect> places[] = {
            {kDriverInstall, CRect(360, 5, 480, 35)},     {kInstall, CRect(360, 44, 480, 74)},
            {kUpdate, CRect(360, 83, 480, 113)},          {kInstallAdvanced, CRect(360, 122, 480, 142)},
            {kUpdateAdvanced, CRect(360, 151, 480, 191)}, {IDCANCEL, CRect(360, 200, 480, 230)},
            {kVersion, CRect(400, 230, 480, 245)},
        };
        // GetWindowRect gives screen coordinates; ScreenToClient turns them into the dialog's
        // client coordinates, which the expected layout uses.
        for (const auto& [id, rect] : places) {
            CRect r;
            ui.Find(id)->GetWindowRect(&r);
            ui.Window()->ScreenToClient(&r);
            EXPECT_EQ(r, rect) << id;
        }
        for (UINT id : {kInstall, kInstallAdvanced, kDriverInstall, UINT(IDCANCEL)})
            EXPECT_TRUE(ui.Enabled(id)) << id;
        EXPECT_FALSE(ui.Enabled(kUpdate));
        EXPECT_FALSE(ui.Enabled(kUpdateAdvanced));
        EXPECT_EQ(ui.Focused(), kDriverInstall);
        EXPECT_EQ(ui.Text(kVersion), "Version 1.3");
        CString about;
        // MF_BYCOMMAND looks the item up by its command number, not by its position in the menu.
        ASSERT_TRUE(ui.Window()->GetSystemMenu(FALSE)->GetMenuString(16, about, MF_BYCOMMAND));
        EXPECT_EQ(about, "&About Ondarix...");

        // The picture fills the window.
        const QImage picture(QStringLiteral(":/bitmaps/131.png"));
        // Three sample points, near the top-left corner, inside and near the bottom-right corner
        // of the 500 x 500 client area, must match the resource bitmap pixel for pixel.
        const QImage shown = ui.Grab();
        for (const QPoint& p : {QPoint(5, 5), QPoint(200, 300), QPoint(495, 495)})
            EXPECT_EQ(shown.pixel(p), picture.pixel(p)) << p.x() << "," << p.y();
    });
}

TEST_F(SetupLauncherTest, StartsTheProgramsOfTheMediumFromItsFolderOrSaysWhyNot)
{
    // Each installer tells where it was started, once it runs.
    testsupport::WriteScript(m_medium + "disk1/setup.exe", "pwd > installer1.tmp && mv installer1.tmp installer1");
    // Each script writes to a .tmp file and renames it, so the waited-for file appears only once
    // its content is complete.
    testsupport::WriteScript(m_medium + "disk2/setup.exe", "pwd > installer2.tmp && mv installer2.tmp installer2");
    RunLauncher([this](Ui& ui) {
        ui.Click(kInstall);
        ui.Click(kInstallAdvanced);
        // The installers run on their own, so the test waits for their files before reading them.
        ASSERT_TRUE(testsupport::WaitForFile(m_medium + "installer1"));
        ASSERT_TRUE(testsupport::WaitForFile(m_medium + "installer2"));
        // The medium's folder is the current directory; the program runs in it.
        const std::string folder = std::filesystem::path(m_medium).parent_path().string();
        EXPECT_EQ(Text(m_medium + "installer1"), folder + "\n");
        EXPECT_EQ(Text(m_medium + "installer2"), folder + "\n");
        EXPECT_EQ(std::filesystem::current_path(), folder);

        // A medium without the installer, and a launcher whose own path is too long to hold.
        std::filesystem::remove_all(m_medium + "disk1");
        ExpectMessageBox(msg::kCannotExecute, IDOK, "Can't execute the install program.");
        ui.Click(kInstall);
        // A 999-character module name is too long to hold, so the advanced install reports that a
        // file cannot be opened.
        kernel_seam::SetModuleFileNameForTest(m_medium + std::string(999, 'x'));
        ExpectMessageBox(msg::kCannotOpen, IDOK, "A File cannot be opened.");
        ui.Click(kInstallAdvanced);
        EXPECT_TRUE(ui.IsOpen()); // the user may try again
    });
}

TEST_F(SetupLauncherTest, DriverInstallRunsTheBatchFileOfThisSystemAndWaitsForItsEnd)
{
    // The batch file lies under the driver folder of the medium, at the path DriverBatchFile gives
    // for this system.
    const std::string batchFile = m_medium + BatchFileOfThisSystem();
    // Not executable: the shell runs it.
    std::filesystem::create_directories(m_medium + "driver");
    // The 0.2 second sleep makes the check below meaningful: the file is read right after the
    // click, so it exists only if the launcher waited for the batch file to end.
    std::ofstream(batchFile) << "sleep 0.2\npwd > ran.tmp && mv ran.tmp ran\n";
    RunLauncher([&](Ui& ui) {
        ExpectMessageBox(msg::kDriverInstalled, IDOK, "Driver's installation succeeded.");
        ui.Click(kDriverInstall);
        // The message came after the batch file had ended, in the driver folder.
        EXPECT_EQ(Text(m_medium + "driver/ran"), m_medium + "driver\n");

        // With the batch file gone, the same button must report that it cannot execute it.
        std::filesystem::remove(batchFile);
        ExpectMessageBox(msg::kCannotExecute, IDOK);
        ui.Click(kDriverInstall);
    });
    // Exactly the two expected boxes appeared; any extra box would also have failed as unexpected.
    EXPECT_EQ(pf::test::MessageBoxesShown().size(), 2u);
}

TEST_F(SetupLauncherTest, DriverInstallNeedsAnAdministratorAndStartsNothingWithoutOne)
{
    // Only the users group is left in the token, so the launcher must refuse the driver install.
    security_seam::SetTokenGroupsForTest(std::vector<std::string>{kUsersSid});
    testsupport::WriteScript(m_medium + BatchFileOfThisSystem(), "pwd > ran");
    RunLauncher([this](Ui& ui) {
        ExpectMessageBox(msg::kAdministratorNeeded, IDOK, "An administrator right is needed to install.");
        ui.Click(kDriverInstall);
        // The script would have written this file, so its absence shows nothing was started.
        EXPECT_FALSE(std::filesystem::exists(m_medium + "driver/ran"));
    });
}

TEST_F(SetupLauncherTest, DriverInstallWithoutTheDriverFolderCannotOpenIt)
{
    RunLauncher([this](Ui& ui) {
        ExpectMessageBox(104, IDOK, "A File cannot be opened.");
        ui.Click(kDriverInstall);
        // The launcher must not create the missing folder, and it stays open after the message.
        EXPECT_FALSE(std::filesystem::exists(m_medium + "driver"));
        EXPECT_TRUE(ui.IsOpen());
    });
}

// A file of the medium that is no program goes to the desktop's handler;
// without one (no xdg-open on the search path) the launcher says it cannot
// execute it.
TEST_F(SetupLauncherTest, AFileThatIsNoProgramWithoutAHandlerCannotBeExecuted)
{
    std::filesystem::create_directories(m_medium + "disk1");
    std::ofstream(m_medium + "disk1/setup.exe") << "not a program\n";
    // PATH points at an empty folder, so no desktop handler can be found for the non-program file.
    std::filesystem::create_directories(m_folder.Root() + "/empty-path");
    testsupport::ScopedEnvironment path("PATH", (m_folder.Root() + "/empty-path").c_str());
    RunLauncher([](Ui& ui) {
        ExpectMessageBox(102, IDOK, "Can't execute the install program.");
        ui.Click(kInstall);
    });
    // Only the one expected box was shown for that click.
    EXPECT_EQ(pf::test::MessageBoxesShown().size(), 1u);
}

TEST_F(SetupLauncherTest, TheSystemMenuOpensTheAboutBox)
{
    RunLauncher([](Ui& ui) {
        CString item;
        ASSERT_TRUE(ui.Window()->GetSystemMenu(FALSE)->GetMenuString(16, item, MF_BYCOMMAND));
        EXPECT_EQ(item, "&About Ondarix...");
        // The about box's expectation is queued before the command that opens it.
        ExpectDialog(100, [](Ui& about) {
            EXPECT_EQ(about.Window()->GetWindowText(), "About Ondarix");
            about.Click(IDOK);
        });
        // SendMessage runs the system command synchronously, so the about box opens and closes
        // before the script returns.
        ui.Window()->SendMessage(WM_SYSCOMMAND, 16);
    });
}
