// The updater: finding the installed program through its Uninstall entry,
// telling its revision, what the window shows, and the update itself.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/gui/driver/GuiDriver.h"
#include "tools/common/Kernel.h"
#include "platform/core/FileIo.h"
#include "platform/gui/Menu.h"
#include "tests/support/TestEnvironment.h"
#include "tools/updater/UpdaterDlg.h"
#include "tools/updater/resources/UpdaterMessageIds.h"
#include "tools/updater/resources/UpdaterResources.h"

using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::GuiTest;
using pf::test::Ui;

namespace {

namespace msg = cavorel::msg;

// An Uninstall entry's DisplayName must equal this exactly, letter case included, for the updater
// to take it as the installed program.
constexpr const char* kName = "Nuvolex Vevevezava System (A)";
// These are the program file sizes of revisions 502 and 532. The updater tells a revision from the
// installed program's size, so InstallProgram pads files to these sizes.
constexpr int64_t kSize502 = 0xAF0000;
constexpr int64_t kSize532 = 0xB02000;

// Returns a whole file as text. A missing file reads as empty, so the Replaced checks are false
// once the file is gone.
std::string Text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates any missing parent folders first; binary mode keeps the text byte for byte.
void Put(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// One Uninstall entry: its subkey name and the three values AddEntry writes. AddEntry leaves any
// null value out of the key, not only the name.
struct Entry {
    const char* key;
    const char* name; // nullptr: the value is missing
    const char* version;
    const char* location;
};

// A machine with a registry store, the updater in "disk3" of a medium
// beside the new program files, and the all-users profile.
class UpdaterTest : public GuiTest {
protected:
    // Installs the updater's string table and makes the updater's own module path lie in the
    // medium folder, beside the new files. TearDown undoes both in reverse order, so later tests
    // see the previous table and the real module path.
    void SetUp() override
    {
        GuiTest::SetUp();
        m_previousTable = SetStringTable(cavorel::FindString);
        kernel_seam::SetModuleFileNameForTest(Medium() + "Cavorel");
    }
    void TearDown() override
    {
        kernel_seam::SetModuleFileNameForTest(std::nullopt);
        SetStringTable(m_previousTable);
        GuiTest::TearDown();
    }

    std::string Root() const { return m_folder.Root(); }
    std::string Medium() const { return Root() + "/medium/disk3/"; }
    std::string Installed() const { return Root() + "/Program Files/Nuvolex/"; }
    std::string InstalledParameters() const { return Root() + "/Application Data/Nuvolex/Data/micropump.fdf"; }

    // The registry store is a folder tree: each key is a directory under m_store's folder and each
    // value is a file holding its text. Removing the registry folder therefore clears every entry.
    void AddEntry(const Entry& entry)
    {
        const std::string key =
            Root() + "/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall/" + entry.key;
        std::filesystem::create_directories(key);
        const std::pair<const char*, const char*> values[] = {
            {"DisplayName", entry.name}, {"DisplayVersion", entry.version}, {"InstallLocation", entry.location}};
        for (const auto& [value, text] : values) {
            if (text) Put(key + "/" + value, text);
        }
    }

    // The program of `size` bytes installed in `location`.
    static void InstallProgram(const std::string& location, int64_t size)
    {
        Put(location + "Nuvolexa", "old program");
        // The revision check looks only at the size, so resize_file pads the short placeholder
        // with zero bytes up to it.
        std::filesystem::resize_file(location + "Nuvolexa", static_cast<uintmax_t>(size));
    }

    // An installation of revision 502 with its parameters, and the new files on the medium.
    void PrepareUpdate()
    {
        AddEntry({"{A}", kName, "1.3.502", Installed().c_str()});
        InstallProgram(Installed(), kSize502);
        Put(InstalledParameters(), "old parameters");
        // The new program is made executable so the update test can check that the execute bits
        // carry over to the installed copy.
        Put(Medium() + "Nuvolexa", "new program");
        ::chmod((Medium() + "Nuvolexa").c_str(), 0755);
        Put(Medium() + "micropump.fdf", "new parameters");
    }

    // Both checks compare whole contents, so a partly written or missing file counts as not
    // replaced.
    bool ProgramReplaced() const { return Text(Installed() + "Nuvolexa") == "new program"; }
    bool ParametersReplaced() const { return Text(InstalledParameters()) == "new parameters"; }

    // Declared before m_store so it is constructed first and m_store can name its registry folder.
    // Members are destroyed in reverse order, so the variable is restored before the folder goes.
    testsupport::TempDataFolder m_folder; // the all-users profile
    testsupport::ScopedEnvironment m_store{"NUVOLEX_REGISTRY_DIR", (m_folder.Root() + "/registry").c_str()};

private:
    StringTableLookup m_previousTable = nullptr;
};

} // namespace

// Pairs a program size and a DisplayVersion with the revision the updater derives. A size no
// revision has gives -1, and for sizes that several revisions share, the version's tail picks
// among them.
TEST(RevisionTest, TheSizeTellsTheRevisionAndTheVersionTailSettlesSharedSizes)
{
    struct Case {
        int64_t size;
        const char* displayVersion;
        int revision;
    };
    const Case cases[] = {
        {0xB02000, "1.3.532", 32}, // 11 542 528 bytes: the latest
        {0xB01000, "", 31},        {0xAF2000, "1.3.500", 0},
        {0xAF1000, "1.3.503", 3},  {0xAFB000, "1.3.515", 15}, // 515 to 520 share a size
        {0xAFB000, "1.3.520", 20}, {0xAFB000, "1.3.517", 20},
        {0xAF0000, "1.3.511", 11}, // 501 and 502 share a size; 511 says which
        {0xAF0000, "1.3.501", 2},  {0xAF2000, "1.3.511", 11},
        {0xB02000, "1.3.511", 32}, {0xAF4000, "1.3.509", 9},  // already the highest of its size
        {0xAF8000, "1.3.512", 13}, {0xAF0001, "1.3.502", -1}, // no revision has that size
        {0, "1.3.500", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RevisionOfProgramFile(c.size, c.displayVersion), c.revision)
            << std::hex << c.size << " " << c.displayVersion;
}

// Each case starts from an empty registry and adds its entries in order. The dialog reports 1 and
// the entry's InstallLocation, or 0 and an empty location. The name must match including case, the
// first 1.3 entry wins, and an entry without a version stops the search. An empty, relative or
// missing location, or a name too long to read, counts as not found.
TEST_F(UpdaterTest, TheEntryIsTheFirstWithExactlyTheNameAndAVersionBeginning13)
{
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        const char* location; // nullptr: not found
    };
    // A DisplayName of 1000 characters, used for the case where the name is too long to read.
    const std::string longName(1000, 'N');
    const Case cases[] = {
        {"no entries", {}, nullptr},
        {"the name in other letter case", {{"A", "Nuvolex Vevevezava System (a)", "1.3.532", "/a"}}, nullptr},
        {"other programs first",
         {{"A", "Nuvolex Vevevezava System", "1.3.532", "/a"}, {"B", kName, "1.3.500", "/b"}},
         "/b"},
        {"an older version first", {{"A", kName, "1.2.100", "/a"}, {"B", kName, "1.3.520", "/b"}}, "/b"},
        {"two of version 1.3", {{"b", kName, "1.3.515", "/b"}, {"C", kName, "1.3.532", "/c"}}, "/b"},
        {"one without a version ends the search",
         {{"A", kName, nullptr, "/a"}, {"B", kName, "1.3.532", "/b"}},
         nullptr},
        {"the one found has no location", {{"A", kName, "1.3.532", nullptr}, {"B", kName, "1.3.532", "/b"}}, nullptr},
        {"an empty location", {{"A", kName, "1.3.532", ""}}, nullptr},
        {"a relative location", {{"A", kName, "1.3.532", "Program Files/Nuvolex"}}, nullptr},
        {"a name too long to read", {{"A", longName.c_str(), "1.3.532", "/a"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Root() + "/registry");
        for (const Entry& entry : c.entries)
            AddEntry(entry);
        // A fresh dialog per case, so nothing found in one case carries over to the next.
        CUpdaterDlg dlg;
        EXPECT_EQ(dlg.FindInstalledProgram(), c.location ? 1 : 0);
        EXPECT_EQ(dlg.m_strInstallLocation, c.location ? c.location : "");
    }
}

// For each kind of installation, the texts and buttons are checked inside the callback that
// ExpectDialog runs when dialog 102 is shown. Closing the dialog there makes DoModal return
// IDCANCEL.
TEST_F(UpdaterTest, TheWindowTellsWhatWasFoundAndOffersCancelOnlyForAnUpdate)
{
    struct Case {
        const char* what;
        int64_t size; // 0: nothing installed
        const char* version;
        BOOL edition;
        const char* message;
        const char* current;
        const char* next;
        bool cancel;
    };
    const Case cases[] = {
        {"nothing installed", 0, "1.3.502", TRUE, "Nuvolex Vevevezava System (A) wasn't found.", "", "", false},
        {"a size of no revision", 12345, "1.3.502", FALSE, "Nuvolex Vevevezava System (A) wasn't found.", "", "",
         false},
        {"the delivered edition", 0xAFB000, "1.3.515", TRUE,
         "Nuvolex Vevevezava System (A) was found. But you can't update the Advanced Version.", "Version 1.3 Rev. 515A",
         "", false},
        {"the latest", kSize532, "1.3.532", FALSE,
         "Nuvolex Vevevezava System (A) was found. It's the latest version. It isn't necessary to update.",
         "Version 1.3 Rev. 532", "Version 1.3 Rev. 532A", false},
        {"an older one", kSize502, "1.3.511", FALSE, "Nuvolex Vevevezava System (A) was found. Do you wish to update?",
         "Version 1.3 Rev. 511", "Version 1.3 Rev. 532A", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Root() + "/registry");
        std::filesystem::remove_all(Installed());
        // A size of 0 leaves nothing installed: no entry and no program file.
        if (c.size) {
            AddEntry({"{A}", kName, c.version, Installed().c_str()});
            InstallProgram(Installed(), c.size);
        }
        // The second argument is the edition flag. With TRUE, a found program shows as an A
        // revision and no update is offered, as the third case shows.
        CUpdaterDlg dlg(nullptr, c.edition);
        ExpectDialog(102, [&c](Ui& ui) {
            EXPECT_EQ(ui.Text(1000), c.message);
            // An empty current-version text stands for nothing found; then both version labels
            // must be blank as well.
            const bool found = *c.current != '\0';
            EXPECT_EQ(ui.Text(1004), found ? "Current Version:" : "");
            EXPECT_EQ(ui.Text(1001), c.current);
            EXPECT_EQ(ui.Text(1003), found ? "New Version:" : "");
            EXPECT_EQ(ui.Text(1002), c.next);
            EXPECT_EQ(ui.Visible(IDCANCEL), c.cancel);
            EXPECT_TRUE(ui.Visible(IDOK));
            ui.Close();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

// A default-constructed dialog behaves as the delivered edition: it shows 502A and hides Cancel.
// OK then closes it without copying anything and without any message box.
TEST_F(UpdaterTest, TheDeliveredEditionNeverCopies)
{
    PrepareUpdate();
    CUpdaterDlg dlg;
    ExpectDialog(102, [](Ui& ui) {
        EXPECT_EQ(ui.Text(1001), "Version 1.3 Rev. 502A");
        EXPECT_FALSE(ui.Visible(IDCANCEL));
        ui.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(ProgramReplaced());
    EXPECT_FALSE(ParametersReplaced());
    EXPECT_TRUE(pf::test::MessageBoxesShown().empty());
}

// Replacing must work over a read-only program and must keep its execute bits. The second half
// reuses the same dialog object after the installed parameters are removed.
TEST_F(UpdaterTest, AnUpdateReplacesBothFilesWholeAndSaysSo)
{
    PrepareUpdate();
    ::chmod((Installed() + "Nuvolexa").c_str(), 0555); // read-only
    CUpdaterDlg dlg(nullptr, FALSE);
    ExpectDialog(102, [](Ui& ui) {
        // The message box expectation is registered before OK is clicked, so the success box
        // raised while the click is handled is met and answered with IDOK.
        ExpectMessageBox(msg::kUpdateSucceeded, IDOK, "An update succeeded.");
        ui.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ProgramReplaced());
    EXPECT_TRUE(ParametersReplaced());
    struct stat st;
    ASSERT_EQ(::stat((Installed() + "Nuvolexa").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0111u); // still a program
    // No temporary file stays behind.
    for (const std::string& folder : {Installed(), Root() + "/Application Data/Nuvolex/Data"})
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << folder;

    // Parameters that were never installed are not put there.
    PrepareUpdate();
    // Removed after PrepareUpdate rewrote it, so the update finds no parameters to replace and
    // must not create them.
    std::filesystem::remove(InstalledParameters());
    ExpectDialog(102, [](Ui& ui) {
        ExpectMessageBox(msg::kUpdateSucceeded, IDOK);
        ui.Click(IDOK);
    });
    dlg.DoModal();
    EXPECT_TRUE(ProgramReplaced());
    EXPECT_FALSE(std::filesystem::exists(InstalledParameters()));
}

// An update killed while it copies the program leaves the copy's temporary
// file, as large as the program, in the install folder. The next update
// removes it: only the program is left there.
TEST_F(UpdaterTest, AnUpdateKilledDuringItsCopyLeavesNothingBehindTheNext)
{
    PrepareUpdate();
    const std::string program = Installed() + "Nuvolexa";
    // The copy is held once its file is whole, before it takes the
    // program's name; it says so and waits to be killed.
    int copying[2];
    ASSERT_EQ(pipe(copying), 0);
    // The hook is set before fork, so the child inherits it. In the child it writes one byte on
    // the pipe and then sleeps until killed; if that write fails, the child exits with 3.
    fileio_seam::SetBeforeRenameForTest([&copying](const std::string&) {
        const char held = 1;
        if (write(copying[1], &held, 1) != 1) _exit(3);
        for (;;)
            pause();
    });
    // The copy runs in a child process so it can be killed midway without ending the test.
    // _exit(4) is reached only if the copy returns without reaching the hook.
    const pid_t copy = fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        close(copying[0]);
        CopyFileA((Medium() + "Nuvolexa").c_str(), program.c_str());
        _exit(4);
    }
    // Cleared in the parent only; the child keeps its own copy of the hook.
    fileio_seam::SetBeforeRenameForTest({});
    // Closing the parent's write end matters: a child that exits without writing makes read return
    // 0 and the assertion fail, rather than the read waiting forever.
    close(copying[1]);
    char held = 0;
    ASSERT_EQ(read(copying[0], &held, 1), 1);
    close(copying[0]);
    // WIFSIGNALED below confirms that the child died from this signal and not by either _exit.
    ASSERT_EQ(kill(copy, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(copy, &status, 0), copy);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Collects everything in the install folder except the program: this is the copy's leftover
    // file. It holds all 11 bytes of "new program", while the program keeps its old content.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(Installed()))
        if (entry.path().string() != program) left.push_back(entry.path().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(left[0]), std::string("new program").size());
    EXPECT_FALSE(ProgramReplaced());
    // It was left by an earlier run of the updater than this one.
    ASSERT_TRUE(testsupport::DateFromProgramStart(left[0], -60));

    // A fresh dialog stands for the next updater run. No hook is set now, so its own copy
    // completes.
    CUpdaterDlg dlg(nullptr, FALSE);
    ExpectDialog(102, [](Ui& ui) {
        ExpectMessageBox(msg::kUpdateSucceeded, IDOK);
        ui.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ProgramReplaced());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Installed()), {}), 1);
}

// An incomplete medium or target replaces nothing: every precondition of
// both copies is checked first. Only a copy that fails while it is made (a
// folder where the parameters go) can come after the program was replaced.
TEST_F(UpdaterTest, ACopyThatFailsStopsTheUpdateWith105)
{
    // breakIt spoils one precondition after PrepareUpdate. programReplaced says whether the
    // program is expected to be copied before the failure shows.
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        bool programReplaced;
        bool needsOrdinaryUser = false; // root writes into any folder
    };
    // A module path of more than 1000 characters, set as the updater's own location in the
    // long-path case.
    const std::string longPath = Root() + "/" + std::string(1000, 'm') + "/Cavorel";
    const Case cases[] = {
        {"the new program is missing", [this] { std::filesystem::remove(Medium() + "Nuvolexa"); }, false},
        {"the new parameters are missing", [this] { std::filesystem::remove(Medium() + "micropump.fdf"); }, false},
        {"a folder where the parameters go",
         [this] {
             std::filesystem::remove(InstalledParameters());
             std::filesystem::create_directory(InstalledParameters());
         },
         true},
        {"no all-users profile", [] { unsetenv("ALLUSERSPROFILE"); }, false},
        {"an empty all-users profile", [] { setenv("ALLUSERSPROFILE", "", 1); }, false},
        {"no folder for the parameters", [this] { std::filesystem::remove_all(Root() + "/Application Data"); }, false},
        {"the updater's own path of 999 characters or more",
         [&longPath] { kernel_seam::SetModuleFileNameForTest(longPath); }, false},
        {"an install folder without write permission", [this] { ::chmod(Installed().c_str(), 0555); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Permission cases are skipped under root, since root can write through mode 0555.
        if (c.needsOrdinaryUser && ::geteuid() == 0) continue;
        // Each case starts from fresh files and an all-users profile pointing at Root(), scoped to
        // the iteration. breakIt runs last so it can unset or empty that variable.
        std::filesystem::remove_all(Root() + "/Application Data");
        PrepareUpdate();
        testsupport::ScopedEnvironment profile("ALLUSERSPROFILE", Root().c_str());
        c.breakIt();
        CUpdaterDlg dlg(nullptr, FALSE);
        ExpectDialog(102, [](Ui& ui) {
            ExpectMessageBox(msg::kCopyFailed, IDOK, "A file couldn't be copied.");
            ui.Click(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(ProgramReplaced(), c.programReplaced);
        EXPECT_FALSE(ParametersReplaced());
        // When the program was not replaced, it must still have revision 502's size, so the failed
        // update left its length alone.
        if (!c.programReplaced && std::filesystem::exists(Installed() + "Nuvolexa")) {
            EXPECT_EQ(std::filesystem::file_size(Installed() + "Nuvolexa"), static_cast<uintmax_t>(kSize502));
        }
        // No temporary file stays behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Installed()), {}), 1);
        ::chmod(Installed().c_str(), 0755);
        // The mode and the module path are restored because the permission and long-path cases
        // change them for the cases that follow.
        kernel_seam::SetModuleFileNameForTest(Medium() + "Cavorel");
    }
}

// Item 16 of the dialog's system menu is the About entry. Sending WM_SYSCOMMAND with it runs About
// dialog 100 modally inside SendMessage, so the nested ExpectDialog answers it before the main
// dialog closes.
TEST_F(UpdaterTest, TheSystemMenuOpensTheAboutBox)
{
    CUpdaterDlg dlg;
    ExpectDialog(102, [](Ui& ui) {
        CString item;
        ASSERT_TRUE(ui.Window()->GetSystemMenu(FALSE)->GetMenuString(16, item, MF_BYCOMMAND));
        EXPECT_EQ(item, "&About Cavorel...");
        ExpectDialog(100, [](Ui& about) {
            EXPECT_EQ(about.Window()->GetWindowText(), "About Cavorel");
            about.Click(IDOK);
        });
        ui.Window()->SendMessage(WM_SYSCOMMAND, 16);
        ui.Close();
    });
    dlg.DoModal();
}
