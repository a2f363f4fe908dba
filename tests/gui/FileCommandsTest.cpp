// The main view's File commands, keys, mouse and menu commands, driven
// through a frame with the program's menu and accelerators.
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/gui/App.h"
#include "platform/core/Clock.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Gdi.h"
#include "app/DialogSupport.h"
#include "platform/core/FileIo.h"
#include "tests/gui/MainViewWindow.h"
#include "tests/gui/driver/GuiDriver.h"
#include "resources/gui/Menus.h"
#include "monitor/FlowPatternDlg.h"
#include "monitor/StatusIndicatorDlg.h"
#include "monitor/StudySelectionDlg.h"
#include "data/NuvolexDoc.h"
#include "app/NuvolexView.h"
#include "monitor/StudyCsvExport.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "resources/MessageIds.h"

using pf::test::ExpectDialog;
using pf::test::ExpectFileDialog;
using pf::test::ExpectMessageBox;
using pf::test::FileDialogSeen;
using pf::test::Ui;

namespace {

using Record = SystemRecord;

Record Fresh()
{
    auto record = std::make_unique<CSystemData>();
    record->ResetToDefaults();
    return record;
}

class FileCommandsTest : public pf::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Fixes the clock nine hours past the given second, so the dates that commands stamp into
        // the protocol, such as the study date checked after command 57600, are known in advance.
        clock_seam::SetNowForTest(1367884800 + 9 * 3600); // 2013/05/07 09:00
        // A registration that passes the operator and pick-list checks of commands 57600 and
        // 57601, and a default working protocol, are stored before the frame exists, because the
        // view reads them as it is built.
        StoreRegistration([](CUserRegistration&) {});
        CNUVOLEXDoc().SaveProtocolFile(*Fresh());
        frame = new CFrameWnd;
        // The lambda makes the view that the frame shows. The view pointer taken below comes from
        // the frame's active view, so a failed load must stop the test here.
        ASSERT_TRUE(frame->LoadFrame(&resources::kMenu128, &resources::kAccelerators128, "Nuvolex Vevevezava System",
                                     [] { return new CNUVOLEXView; }));
        // TearDown tests this pointer, and the close-box test expects it to be null once the
        // window has closed.
        app.m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        view = static_cast<CNUVOLEXView*>(frame->GetActiveView());
        // The page inputs as the first update makes them (without its first-run sequence).
        mainview::CreatePageInputs(*view);
        // Every test thus starts on page 0, the start page, with the page inputs already made.
        view->ShowStartPage();
    }
    void TearDown() override
    {
        // A test that closed the main window itself leaves this null and nothing to destroy.
        if (app.m_pMainWnd) {
            // The teardown of the view asks nothing once no protocol is modified.
            view->m_bModified = 0;
            app.m_pMainWnd->DestroyWindow();
        }
        // Clears the fixed clock so that a later test sees the real time unless it sets its own.
        clock_seam::SetNowForTest(std::nullopt);
        GuiTest::TearDown();
    }

    // A registration block with one operator and filled pick lists, changed by `edit`.
    static void StoreRegistration(const std::function<void(CUserRegistration&)>& edit)
    {
        Record record = Fresh();
        CUserRegistration& r = record->m_registration;
        r.m_strFileVersion = "File Version 0.35A";
        r.m_strOperatorName[0] = "Operator";
        // Setting each count to 1 fills every pick list. `edit` runs afterwards, so a case can
        // empty a list or the operator again.
        r.m_nSectionNameCount = r.m_nAnimalSpeciesCount = r.m_nAnimalStrainCount = r.m_nAdministrationRouteCount = 1;
        edit(r);
        CNUVOLEXDoc().SaveRegistrationFile(*record);
    }
    // Changes the working protocol as a page's store would; the Header page,
    // when shown, is filled anew, so that it shows (and saves) the change.
    void EditProtocol(const std::function<void(CSystemData&)>& edit)
    {
        // The true argument loads the working protocol rather than the registration. Only the
        // stored file changes, so the view's m_bModified keeps whatever value it had.
        Record record = dialogsupport::LoadSystemRecord(true);
        edit(*record);
        CNUVOLEXDoc().SaveProtocolFile(*record);
        // Page 1 is the Header page. Other pages keep their old contents until they are rebuilt.
        if (view->m_nCurrentPage == 1) view->FillHeaderPage();
    }
    // Writes a parameter file.
    std::string ParameterFile(const std::string& name, const std::function<void(CSystemData&)>& edit = {})
    {
        Record record = Fresh();
        if (edit) edit(*record);
        const std::string path = folder.Root() + "/" + name;
        // The path is returned even when the save fails, and the failure is reported by the
        // expectation.
        EXPECT_TRUE(CNUVOLEXDoc().SaveRecordToFile(CString(path), *record));
        return path;
    }
    static Record Stored() { return dialogsupport::LoadSystemRecord(true); }
    static Record LoadFile(const std::string& path)
    {
        Record record = Fresh();
        // On a failed load the defaulted record is returned, with the failure reported.
        EXPECT_TRUE(CNUVOLEXDoc().LoadRecordFromFile(CString(path), *record));
        return record;
    }
    // Starts a new protocol named "Study/1" and types into a field of it.
    void NewEditedProtocol()
    {
        ASSERT_TRUE(ui().Command(57600));
        EditProtocol([](CSystemData& d) { d.m_header.m_strStudyName = "Study/1"; });
        // Cleared after the edit, so the assertion below proves that typing into field 1057 alone
        // marks the protocol. The close and exit tests then meet the save prompt because of that
        // mark.
        view->m_bModified = 0;
        ui().Type(1057, "1.2");
        ASSERT_EQ(view->m_bModified, 1);
    }
    // Marks animal 0 of group 0 downloaded.
    static void Downloaded(CSystemData& d)
    {
        // Counts of 1 put animal 0 of group 0 inside the study. Setup state 7 is what these tests
        // use as downloaded.
        d.m_header.m_nGroupCount = 1;
        d.m_header.m_nAnimalsPerGroup = 1;
        d.m_animals[0].m_nSetupState = 7;
    }

    Ui ui() { return Ui(frame); }
    // The state is compared with MF_ENABLED exactly, so a grayed, disabled or checked item reads
    // as not enabled. Only the first submenu is searched.
    bool Enabled(UINT id) { return frame->GetMenu()->GetSubMenu(0)->GetMenuState(id, MF_BYCOMMAND) == MF_ENABLED; }

    // Declared first, so the temporary data folder exists before the application object and is
    // destroyed after it.
    testsupport::TempDataFolder folder;
    CWinApp app;
    CFrameWnd* frame = nullptr;
    CNUVOLEXView* view = nullptr;
};

// ---- New and Close -------------------------------------------------------------------------------

TEST_F(FileCommandsTest, NewStartsAnUntitledModifiedProtocolOnTheHeaderPage)
{
    ASSERT_TRUE(ui().Command(57600));
    Record stored = Stored();
    // The untitled name and the recovery marker are stored as soon as the command runs. The first
    // update's recovery offer looks for this same marker.
    EXPECT_EQ(stored->m_registration.m_strCurrentFile, "untitle.nvf");
    EXPECT_EQ(stored->m_registration.m_strRecoveryMarker, "ValidNVF");
    EXPECT_EQ(stored->m_header.m_strStudyDate, "2013/05/07");
    EXPECT_EQ(view->GetWindowText(), "untitle.nvf");
    EXPECT_EQ(view->m_nCurrentPage, 1);
    EXPECT_EQ(view->m_bModified, 1);
    // These five commands must become enabled here. The close test expects the same five to be
    // disabled again after the protocol is closed.
    for (UINT id : {57602u, 57603u, 57604u, 57607u, 32784u})
        EXPECT_TRUE(Enabled(id)) << id;
    // Any wait cursor shown during the command must be balanced by the time the command returns.
    EXPECT_EQ(pf::WaitCursorDepth(), 0);
}

TEST_F(FileCommandsTest, NewAndOpenRefuseWithoutAnOperatorOrAPickList)
{
    struct Case {
        std::function<void(CUserRegistration&)> edit;
        UINT message;
    };
    // In each case both commands show the case's message, store no current file and stay on the
    // start page.
    for (const Case& c : {Case{[](CUserRegistration& r) { r.m_strOperatorName[0] = ""; }, msg::kNoOperator},
                          Case{[](CUserRegistration& r) { r.m_nAnimalStrainCount = 0; }, msg::kNoPickLists},
                          Case{[](CUserRegistration& r) {
                                   r.m_strOperatorName[0] = "";
                                   r.m_strOperatorName[9] = "Late"; // any slot counts
                                   // With an operator found in slot 9, the empty section list is
                                   // what fails, so the pick-list message is expected rather than
                                   // the operator one.
                                   r.m_nSectionNameCount = 0;
                               },
                               msg::kNoPickLists}}) {
        // Each case replaces the whole stored registration, so the cases do not add up.
        StoreRegistration(c.edit);
        for (UINT command : {57600u, 57601u}) {
            ExpectMessageBox(c.message, IDOK);
            ASSERT_TRUE(ui().Command(command));
            EXPECT_EQ(Stored()->m_registration.m_strCurrentFile, "");
            EXPECT_EQ(view->m_nCurrentPage, 0);
        }
    }
}

TEST_F(FileCommandsTest, CloseAnsweredYesSavesUnderTheStudyNameAndRegistersADownloadedStudy)
{
    NewEditedProtocol();
    EditProtocol(Downloaded);
    const std::string chosen = folder.Root() + "/Study_1.nvf";
    FileDialogSeen seen;
    // Dialog 188 is the save prompt, and its OK button answers Yes.
    ExpectDialog(188, [](Ui& u) { u.Click(IDOK); });
    // The file dialog returns the chosen path and records in `seen` what it was shown.
    ExpectFileDialog(chosen, &seen);
    ASSERT_TRUE(ui().Command(57602));

    // The dialog must be a save dialog, not an open dialog.
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.initialName, "Study_1.nvf"); // the "/" of the study name cannot stand in a name
    EXPECT_EQ(seen.filters, (std::vector<std::string>{"Nuvolex Parameter Files (*.nvf)", "All Files (*)"}));
    EXPECT_EQ(seen.defaultSuffix, "nvf");
    EXPECT_TRUE(seen.overwritePrompt);
    EXPECT_EQ(LoadFile(chosen)->m_header.m_strStudyName, "Study/1");

    Record stored = Stored();
    // Because the animal is downloaded, the saved file is registered as study slot 0 under its
    // full path.
    EXPECT_EQ(stored->m_registration.m_nStudyCount, 1);
    EXPECT_EQ(stored->m_registration.m_strStudyFile[0], chosen);
    // After the save the protocol is closed. The current file and marker are cleared, the view is
    // back on page 0 and unmarked, and the title is empty.
    EXPECT_EQ(stored->m_registration.m_strCurrentFile, "");
    EXPECT_EQ(stored->m_registration.m_strRecoveryMarker, "");
    EXPECT_EQ(stored->m_header.m_strStudyName, ""); // the working protocol is back to its defaults
    EXPECT_EQ(view->m_nCurrentPage, 0);
    EXPECT_EQ(view->m_bModified, 0);
    EXPECT_EQ(view->GetWindowText(), "");
    for (UINT id : {57602u, 57603u, 57604u, 57607u, 32784u})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(FileCommandsTest, CloseAnsweredNoOrWithTheFileDialogCancelledSavesNothingAndCloses)
{
    // When true, the prompt is answered No through its Cancel button. When false, the prompt is
    // answered Yes and the file dialog is cancelled (nullopt). Either way the protocol must close
    // with nothing saved or registered.
    for (bool atPrompt : {true, false}) {
        SCOPED_TRACE(atPrompt ? "No" : "file dialog cancelled");
        NewEditedProtocol();
        ExpectDialog(188, [atPrompt](Ui& u) { u.Click(atPrompt ? IDCANCEL : IDOK); });
        if (!atPrompt) ExpectFileDialog(std::nullopt);
        ASSERT_TRUE(ui().Command(57602));
        EXPECT_FALSE(folder.Has("../../../../Study_1.nvf"));
        Record stored = Stored();
        EXPECT_EQ(stored->m_registration.m_strCurrentFile, "");
        EXPECT_EQ(stored->m_registration.m_strRecoveryMarker, "");
        EXPECT_EQ(stored->m_registration.m_nStudyCount, 0);
        EXPECT_EQ(view->m_nCurrentPage, 0);
    }
}

TEST_F(FileCommandsTest, PromptSaveProtocolClosesTheProtocolButLeavesThePageAsItIs)
{
    NewEditedProtocol();
    ExpectDialog(188, [](Ui& u) { u.Click(IDCANCEL); });
    // Called directly rather than through command 57602. It closes the protocol after the prompt
    // but, unlike the command, does not return to page 0.
    view->PromptSaveProtocol();
    EXPECT_EQ(Stored()->m_registration.m_strCurrentFile, "");
    EXPECT_EQ(view->m_bModified, 0);
    EXPECT_EQ(view->m_nCurrentPage, 1);
}

TEST_F(FileCommandsTest, CloseWithNothingOpenOnlyRefreshesTheMenu)
{
    // The registration file's bytes are taken before the call, so equality afterwards shows that
    // nothing was written.
    const std::vector<uint8_t> before = folder.Get("micropump.sys");
    view->OnFileClose();
    EXPECT_EQ(folder.Get("micropump.sys"), before);
    EXPECT_FALSE(Enabled(57602));
}

// ---- Ctrl+C and keys -------------------------------------------------------------------------------

TEST_F(FileCommandsTest, CtrlCClosesAfterItsLetterMarkedTheProtocolModified)
{
    ASSERT_TRUE(ui().Command(57600));
    // Cleared so that only the key press can mark the protocol. The prompt 188 then appears only
    // if the letter reached field 1038 and marked the protocol before the accelerator closed it.
    view->m_bModified = 0;
    ui().Focus(1038);
    ExpectDialog(188, [](Ui& u) { u.Click(IDCANCEL); });
    ui().Accelerator("Ctrl+C");
    EXPECT_EQ(Stored()->m_registration.m_strCurrentFile, "");
    EXPECT_EQ(view->m_nCurrentPage, 0);
}

TEST_F(FileCommandsTest, KeysThatChangeTextMarkTheProtocolAndOthersDoNot)
{
    ASSERT_TRUE(ui().Command(57600)); // the Header page with its fields
    struct Case {
        Qt::Key key;
        bool marks;
    };
    // Every case starts unmarked with focus on field 1038. Keys that produce or delete text, and
    // F5, must mark the protocol. Arrows, Home and F12 must not.
    for (const Case& c :
         {Case{Qt::Key_F5, true}, Case{Qt::Key_A, true}, Case{Qt::Key_7, true}, Case{Qt::Key_Backspace, true},
          Case{Qt::Key_Delete, true}, Case{Qt::Key_Period, true}, Case{Qt::Key_Minus, true}, Case{Qt::Key_Slash, true},
          Case{Qt::Key_Left, false}, Case{Qt::Key_Down, false}, Case{Qt::Key_Home, false}, Case{Qt::Key_F12, false}}) {
        view->m_bModified = 0;
        ui().Focus(1038);
        ui().Key(c.key);
        EXPECT_EQ(view->m_bModified, c.marks ? 1 : 0) << c.key;
    }
}

TEST_F(FileCommandsTest, TabEnterAndShiftTabMoveForwardWithoutReachingTheField)
{
    ASSERT_TRUE(ui().Command(57600)); // the Header page with its fields
    ui().Type(1038, "ab");
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Backtab}) {
        // Focus is put back on 1038 for each key. Every key, Shift+Tab included, must land on 1039
        // and leave "ab" as it was, so none is passed to the field as text.
        ui().Focus(1038);
        ui().Key(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(ui().Text(1038), "ab") << key;
        EXPECT_EQ(ui().Focused(), 1039u) << key;
    }
}

// ---- Save As and the study registry -----------------------------------------------------------------

TEST_F(FileCommandsTest, SaveAsRegistersReplacesOrReportsAFullRegistry)
{
    // A registry of `count` studies "S<i>" / "N<i>".
    auto registry = [](int count) {
        // Slot i holds the name S<i>, the number N<i> and the file /old/<i>.nvf. No slot's file
        // equals the chosen path before the save.
        return [count](CUserRegistration& r) {
            r.m_nStudyCount = count;
            for (int i = 0; i < count; ++i) {
                r.m_strStudyName[i] = CString::Formatted("S%d", i);
                r.m_strStudyNumber[i] = CString::Formatted("N%d", i);
                r.m_strStudyFile[i] = CString::Formatted("/old/%d.nvf", i);
            }
        };
    };
    struct Case {
        const char* label;
        int count;
        const char* name;
        const char* number;
        bool downloaded;
        int entry; // the entry expected to hold the study; -1 none
        int countAfter;
        bool full;
    };
    // With 99 slots, the new study is added at slot 99 and the count becomes 100. With 100 slots,
    // the pair S42/N42 replaces slot 42 in place. S42 with N41 matches no pair and finds no room,
    // so the full-list message appears and no slot is used. An undownloaded study is not
    // registered, and the count stays 10.
    for (const Case& c : {Case{"added as the hundredth", 99, "New", "X", true, 99, 100, false},
                          Case{"replaces its own entry", 100, "S42", "N42", true, 42, 100, false},
                          Case{"name matches, number differs", 100, "S42", "N41", true, -1, 100, true},
                          Case{"nothing downloaded", 10, "New", "X", false, -1, 10, false}}) {
        SCOPED_TRACE(c.label);
        StoreRegistration(registry(c.count));
        ASSERT_TRUE(ui().Command(57600));
        EditProtocol([&c](CSystemData& d) {
            d.m_header.m_strStudyName = c.name;
            d.m_header.m_strStudyNumber = c.number;
            // The compound and the ids of groups 0 and 49 are checked below as copied into the
            // registry slot.
            d.m_header.m_strCompound = "Compound";
            d.m_groups[0].m_strGroupId = "G0";
            d.m_groups[49].m_strGroupId = "G49";
            if (c.downloaded) Downloaded(d);
        });
        const std::string chosen = folder.Root() + "/" + c.label + ".nvf";
        ExpectFileDialog(chosen);
        // The message box must be expected before the command, because it appears during the
        // command.
        if (c.full) ExpectMessageBox(msg::kStudyListFull, IDOK);
        ASSERT_TRUE(ui().Command(57604));

        EXPECT_EQ(LoadFile(chosen)->m_header.m_strStudyName, c.name); // saved in every case
        Record stored = Stored();
        const CUserRegistration& r = stored->m_registration;
        EXPECT_EQ(r.m_strCurrentFile, chosen);
        EXPECT_EQ(r.m_strRecoveryMarker, "ValidNVF");
        EXPECT_EQ(view->m_bModified, 0);
        EXPECT_EQ(r.m_nStudyCount, c.countAfter);
        int found = -1;
        // Keeps the last slot whose file is the chosen path, or -1 when there is none.
        for (int i = 0; i < r.m_nStudyCount; ++i)
            found = r.m_strStudyFile[i] == chosen ? i : found;
        EXPECT_EQ(found, c.entry);
        if (c.entry >= 0) {
            EXPECT_EQ(r.m_strStudyName[c.entry], c.name);
            EXPECT_EQ(r.m_strStudyCompound[c.entry], "Compound");
            EXPECT_EQ(r.m_strStudyGroupId[c.entry][0], "G0");
            EXPECT_EQ(r.m_strStudyGroupId[c.entry][49], "G49");
        }
        // Unmarked and closed, so the next case starts from a closed protocol without a save
        // prompt.
        view->m_bModified = 0;
        view->OnFileClose();
    }
}

TEST_F(FileCommandsTest, SaveOfANamedProtocolWritesItsFileWithoutADialog)
{
    const std::string path = ParameterFile("named.nvf");
    view->OpenProtocolPath(CString(path));
    EditProtocol([](CSystemData& d) { d.m_header.m_strStudyName = "Changed"; });
    // EditProtocol leaves m_bModified alone, so the mark is set by hand for the save to have
    // something to do.
    view->m_bModified = 1;
    // Command 57603 writes the named path with no dialog expected; an unexpected dialog would fail
    // the test.
    ASSERT_TRUE(ui().Command(57603));
    EXPECT_EQ(LoadFile(path)->m_header.m_strStudyName, "Changed");
    EXPECT_EQ(view->m_bModified, 0);

    // Save of an untitled protocol asks for a name; cancelled, nothing changes.
    view->OnFileClose();
    // A new protocol is untitled, so command 57603 must ask for a name.
    ASSERT_TRUE(ui().Command(57600));
    ExpectFileDialog(std::nullopt);
    ASSERT_TRUE(ui().Command(57603));
    EXPECT_EQ(Stored()->m_registration.m_strCurrentFile, "untitle.nvf");
    EXPECT_EQ(view->m_bModified, 1);
}

// ---- opening ------------------------------------------------------------------------------------------

TEST_F(FileCommandsTest, OpenTakesTheChosenFileAndFillsAMissingMinimumWeight)
{
    // Only group 1's two animals are downloaded. Their first weights are 300 and 250, and the
    // stored minimum is 0.
    const std::string path = ParameterFile("open.nvf", [](CSystemData& d) {
        d.m_header.m_strStudyName = "Opened";
        d.m_header.m_nGroupCount = 2;
        d.m_header.m_nAnimalsPerGroup = 2;
        d.m_header.m_nMaxAnimalWeight = 500;
        d.m_header.m_nMinAnimalWeight = 0;
        for (int a = 0; a < 2; ++a) {
            d.m_animals[CSystemData::AnimalIndex(1, a)].m_nSetupState = 7;
            d.m_animals[CSystemData::AnimalIndex(1, a)].m_nWeight[0] = 300 - 50 * a;
        }
        d.m_animals[CSystemData::AnimalIndex(0, 0)].m_nWeight[0] = 100; // group 0 is not downloaded
    });
    FileDialogSeen seen;
    ExpectFileDialog(path, &seen);
    ASSERT_TRUE(ui().Command(57601));
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(seen.initialName, "");
    Record stored = Stored();
    EXPECT_EQ(stored->m_registration.m_strCurrentFile, path);
    EXPECT_EQ(stored->m_registration.m_strRecoveryMarker, "ValidNVF");
    EXPECT_EQ(stored->m_header.m_strStudyName, "Opened");
    // The expected 250 is the lower of the two downloaded weights, 300 and 300 - 50 = 250. The 100
    // of undownloaded group 0 must not count.
    EXPECT_EQ(stored->m_header.m_nMinAnimalWeight, 250);
    EXPECT_EQ(view->GetWindowText(), path);
    // The opened protocol is shown on page 1 and is unmarked.
    EXPECT_EQ(view->m_nCurrentPage, 1);
    EXPECT_EQ(view->m_bModified, 0);
    EXPECT_EQ(pf::WaitCursorDepth(), 0);
}

TEST_F(FileCommandsTest, AFileThatCannotBeLoadedIsNeverTakenAsTheProtocol)
{
    const std::string path = folder.Root() + "/broken.nvf";
    // Content that is not a parameter file, written under a .nvf name.
    FILE* f = fopen(path.c_str(), "wb");
    fputs("not a parameter file", f);
    fclose(f);
    // The message is expected before the call because the call shows it.
    ExpectMessageBox(msg::kFileCannotBeOpened, IDOK);
    view->OpenProtocolPath(CString(path));
    Record stored = Stored();
    EXPECT_EQ(stored->m_registration.m_strCurrentFile, "");
    EXPECT_EQ(view->m_nCurrentPage, 0);
    // The failure path must balance the wait cursor too.
    EXPECT_EQ(pf::WaitCursorDepth(), 0);
}

// A name chosen in File Open (or dropped, or sent by shell open) that is no
// regular file is refused at once: a pipe is never waited on.
TEST_F(FileCommandsTest, AChosenNameThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    const std::string pipe = folder.Root() + "/pipe.nvf";
    // A FIFO, a directory and a symlink to /dev/null. All end in .nvf, so the ending alone cannot
    // refuse them.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string directory = folder.Root() + "/folder.nvf";
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    const std::string device = folder.Root() + "/device.nvf";
    ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
    // Each name is tried through command 57601's file dialog and then through OpenProtocolPath
    // directly. Each route must show the message once. Opening the FIFO for reading would block
    // until a writer appeared and hang the test.
    for (const std::string& path : {pipe, directory, device}) {
        SCOPED_TRACE(path);
        ExpectFileDialog(path);
        ExpectMessageBox(msg::kFileCannotBeOpened, IDOK);
        ASSERT_TRUE(ui().Command(57601));
        ExpectMessageBox(msg::kFileCannotBeOpened, IDOK);
        view->OpenProtocolPath(CString(path));
        EXPECT_EQ(Stored()->m_registration.m_strCurrentFile, "");
        EXPECT_EQ(view->m_nCurrentPage, 0);
        EXPECT_EQ(pf::WaitCursorDepth(), 0);
    }
}

TEST_F(FileCommandsTest, DropsOpenTheFirstNvfNameInExactCase)
{
    // Drops only reach a view that accepts files.
    view->DragAcceptFiles();
    // A parameter file whose ending is in capitals.
    const std::string upper = folder.Root() + "/upper.NVF";
    // Saved as upper.nvf and then renamed, so the file is a valid parameter file whose ending
    // differs only in case.
    ASSERT_EQ(std::rename(ParameterFile("upper.nvf").c_str(), upper.c_str()), 0);
    const std::string first = ParameterFile("first.nvf", [](CSystemData& d) { d.m_header.m_strStudyName = "First"; });
    const std::string second = ParameterFile("second.nvf");
    // Dropped alone, the capitalised name is not opened.
    ui().Drop(AFX_IDW_PANE_FIRST, {upper});
    EXPECT_EQ(Stored()->m_registration.m_strCurrentFile, "");
    // In a mixed drop, notes.txt and upper.NVF are skipped and first.nvf is opened. The later
    // second.nvf is ignored.
    ui().Drop(AFX_IDW_PANE_FIRST, {folder.Root() + "/notes.txt", upper, first, second});
    EXPECT_EQ(Stored()->m_registration.m_strCurrentFile, first);
    EXPECT_EQ(Stored()->m_header.m_strStudyName, "First");
}

TEST_F(FileCommandsTest, AStudyWithADownloadedGroupOpensOnItsStatusGraphPage)
{
    const std::string path = ParameterFile("study.nvf", [](CSystemData& d) {
        d.m_header.m_nGroupCount = 3;
        d.m_header.m_nAnimalsPerGroup = 1;
        d.m_header.m_nCurrentGroup = 0;
        // Only group 2 is downloaded, while the current group is 0 and group 2's current animal is
        // 4.
        d.m_animals[CSystemData::AnimalIndex(2, 0)].m_nSetupState = 7;
        d.m_groups[2].m_nCurrentAnimal = 4;
    });
    // Sets the path the way a study selection would, then opens it.
    view->m_strSelectedStudyPath = CString(path);
    view->OpenSelectedStudy();
    Record stored = Stored();
    EXPECT_EQ(stored->m_registration.m_strCurrentFile, path);
    // Opening moves the current group to 2, resets its current animal from 4 to 0 and shows page
    // 6.
    EXPECT_EQ(stored->m_header.m_nCurrentGroup, 2);
    EXPECT_EQ(stored->m_groups[2].m_nCurrentAnimal, 0);
    EXPECT_EQ(view->m_nCurrentPage, 6);
    EXPECT_EQ(pf::WaitCursorDepth(), 0);
}

TEST_F(FileCommandsTest, NewOpenAndCloseOfAModifiedProtocolLetGoOfTheGraphPanesDCs)
{
    const std::string path = ParameterFile("study.nvf", Downloaded);
    // The panes' DCs are held from their creation on.
    const int withPanes = pf::LiveWindowDCs();
    for (UINT command : {57600u, 57601u, 57602u}) {
        SCOPED_TRACE(command);
        view->m_bModified = 0;
        view->m_strSelectedStudyPath = CString(path);
        // Each round reopens the downloaded study on page 6. Its DC count must come back to the
        // baseline, so the panes take their DCs again.
        view->OpenSelectedStudy();
        ASSERT_EQ(view->m_nCurrentPage, 6);
        EXPECT_EQ(pf::LiveWindowDCs(), withPanes);
        view->m_bModified = 1;
        // The prompt is answered No. For 57601 the file dialog that follows is cancelled too.
        ExpectDialog(188, [](Ui& u) { u.Click(IDCANCEL); });
        if (command == 57601) ExpectFileDialog(std::nullopt);
        ASSERT_TRUE(ui().Command(command));
        // Each command must let go of exactly three DCs, the count the panes hold.
        EXPECT_EQ(pf::LiveWindowDCs(), withPanes - 3);
    }
}

// ---- Exit and the close box ---------------------------------------------------------------------------

TEST_F(FileCommandsTest, TheCloseBoxWithAModifiedProtocolOffersToSaveThenCloses)
{
    NewEditedProtocol();
    const std::string chosen = folder.Root() + "/closed.nvf";
    FileDialogSeen seen;
    ExpectDialog(188, [](Ui& u) { u.Click(IDOK); });
    ExpectFileDialog(chosen, &seen);
    // Closing the frame through its close box must destroy it and clear m_pMainWnd.
    ui().Close();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // This save dialog offers only the parameter filter and the untitled name. Command 57602, by
    // contrast, offers the study name and an All Files filter.
    EXPECT_EQ(seen.filters, std::vector<std::string>{"Nuvolex Parameter Files (*.nvf)"});
    EXPECT_EQ(seen.initialName, "untitle.nvf");
    EXPECT_EQ(LoadFile(chosen)->m_header.m_strStudyName, "Study/1");
    EXPECT_EQ(Stored()->m_registration.m_strCurrentFile, "");
}

TEST_F(FileCommandsTest, ExitWithNothingOpenEndsWithoutTouchingAFile)
{
    const std::vector<uint8_t> registration = folder.Get("micropump.sys");
    const std::vector<uint8_t> protocol = folder.Get("protocol.nvf");
    // ExitCodeOf runs the exit and yields its code. Both data files must stay byte for byte as
    // they were.
    EXPECT_EQ(pf::test::ExitCodeOf([&] { view->OnAppExit(); }), 0);
    EXPECT_EQ(folder.Get("micropump.sys"), registration);
    EXPECT_EQ(folder.Get("protocol.nvf"), protocol);
}

TEST_F(FileCommandsTest, ExitWithAModifiedProtocolOffersToSaveThenEnds)
{
    NewEditedProtocol();
    const std::string chosen = folder.Root() + "/exit.nvf";
    ExpectDialog(188, [](Ui& u) { u.Click(IDOK); });
    ExpectFileDialog(chosen);
    // Command 57665 saves after the prompt and then ends the process. The file is written and the
    // current file cleared before the end.
    EXPECT_EQ(pf::test::ExitCodeOf([&] { ui().Command(57665); }), 0);
    EXPECT_EQ(LoadFile(chosen)->m_header.m_strStudyName, "Study/1");
    EXPECT_EQ(Stored()->m_registration.m_strCurrentFile, "");
}

// ---- menu commands ------------------------------------------------------------------------------------

TEST_F(FileCommandsTest, UserInfoAndOperatorAreTheDirectorsOnly)
{
    StoreRegistration([](CUserRegistration& r) {
        r.m_strDirectorId = "boss";
        r.m_strDirectorPassword = "hash";
        r.m_strLoginId = "worker";
    });
    // The login differs from the director id, so both calls must return without showing a dialog.
    view->OnUserInfo(); // no dialog expected: an unexpected one fails the test
    view->OnOperator();

    StoreRegistration([](CUserRegistration& r) {
        r.m_strDirectorId = "boss";
        r.m_strDirectorPassword = "hash";
        r.m_strLoginId = "boss";
    });
    // With the director logged in, the user dialog 130 and the operator dialog 133 are shown.
    ExpectDialog(130, [](Ui& u) { u.Click(IDCANCEL); });
    view->OnUserInfo();
    ExpectDialog(133, [](Ui& u) { u.Click(IDCANCEL); });
    view->OnOperator();
}

TEST_F(FileCommandsTest, NewRegistrationShowsTheCustomisationAfterEachOkOfTheList)
{
    // "Edit" is the list's OK, its "OK" button its Cancel.
    auto click = [](UINT button) { return [button](Ui& u) { u.Click(button); }; };
    // The trace runs as follows. The list's OK opens customisation 136, which is cancelled, and
    // the list returns. OK again opens 136, which is accepted, and the list returns once more. The
    // list's Cancel ends the command.
    ExpectDialog(137, click(IDOK));
    ExpectDialog(136, click(IDCANCEL));
    ExpectDialog(137, click(IDOK));
    ExpectDialog(136, click(IDOK));
    ExpectDialog(137, click(IDCANCEL));
    ASSERT_TRUE(ui().Command(32779));
    // No file by this name may be left in the data folder.
    EXPECT_FALSE(folder.Has("micropump.$ys"));
}

TEST_F(FileCommandsTest, MonitorOpensOneStudySelectionAndInformationAndFactorySetupRunTheirDialogs)
{
    // Command 32782 makes a modeless study-selection window.
    ASSERT_TRUE(ui().Command(32782));
    CWnd* window = static_cast<CWnd*>(view->m_pStudySelectionDlg->GetSafeHwnd() ? view->m_pStudySelectionDlg : nullptr);
    ASSERT_NE(window, nullptr);
    void* first = view->m_pStudySelectionDlg->GetSafeHwnd();
    // A second command must keep the same window handle, so only one window ever exists. A
    // modeless window is not closed by the command, so it is destroyed here.
    ASSERT_TRUE(ui().Command(32782));
    EXPECT_EQ(view->m_pStudySelectionDlg->GetSafeHwnd(), first);
    view->m_pStudySelectionDlg->DestroyWindow();

    // Dialogs 132 and 135 are ended from inside through EndDialog.
    ExpectDialog(132, [](Ui& u) { static_cast<CDialog*>(u.Window())->EndDialog(IDOK); });
    ASSERT_TRUE(ui().Command(32773));
    ExpectDialog(135, [](Ui& u) { static_cast<CDialog*>(u.Window())->EndDialog(IDCANCEL); });
    // Sent straight to the view as WM_COMMAND rather than through the frame's menu.
    view->SendMessage(WM_COMMAND, 32776, 0);
    // No dialog is expected here, so help must show none.
    view->OnHelp();
}

TEST_F(FileCommandsTest, ExportOffersTheStudyNameAsACsvFile)
{
    ASSERT_TRUE(ui().Command(57600));
    EditProtocol([](CSystemData& d) { d.m_header.m_strStudyName = "Rats/2"; });
    FileDialogSeen seen;
    // The file dialog is cancelled, so nothing is written. Only what it was shown is checked.
    ExpectFileDialog(std::nullopt, &seen);
    ASSERT_TRUE(ui().Command(32784));
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.defaultSuffix, "csv");
    // The "/" of the study name is replaced as in the save dialog, and the csv ending is added.
    EXPECT_EQ(seen.initialName, "Rats_2.csv");
    EXPECT_EQ(seen.filters, std::vector<std::string>{"Nuvolex Infusion Protocol Setup File (*.csv)"});
    EXPECT_TRUE(seen.overwritePrompt);
}

TEST_F(FileCommandsTest, ExportWritesTheWorkingStudyToTheChosenFile)
{
    // No protocol is opened; the export reads the stored working protocol as edited here.
    EditProtocol([](CSystemData& d) {
        d.m_header.m_strStudyName = "Rats";
        d.m_header.m_nGroupCount = 1;
        d.m_header.m_nAnimalsPerGroup = 2;
        d.m_groups[0].m_strGroupId = "G1";
    });
    const std::string path = folder.Root() + "/Rats.csv";
    ExpectFileDialog(path);
    ASSERT_TRUE(ui().Command(32784));
    const std::vector<uint8_t> written = fileio::ReadAll(path);
    const std::string text(written.begin(), written.end());
    // The whole text must equal StudyCsvText of the stored record.
    EXPECT_EQ(text, StudyCsvText(*Stored()));
    // rfind with position 0 tests for a prefix. The heading line carries the fixed clock's time,
    // the next line the file version, and every line ends in CR LF.
    EXPECT_EQ(text.rfind("Nuvolex Infusion Protocol Setup,,,,2013/05/07 09:00\r\nFile Version 0.52A\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nStudy Name,Rats\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nGroup Number / ID,G1\r\n"), std::string::npos);
}

// ---- the status legend ------------------------------------------------------------------------------

TEST_F(FileCommandsTest, TheLegendFollowsThePointerOverTheGroupStatusCellsOfADownloadedStudy)
{
    EditProtocol([](CSystemData& d) {
        // All 14 groups are in state 7, so every group counts as downloaded.
        d.m_header.m_nGroupCount = 14;
        for (int g = 0; g < 14; ++g)
            d.m_groups[g].m_nGroupState = 7;
    });
    // The page number is set directly, without building the page, so the mouse handler takes page
    // 2's cell layout.
    view->m_nCurrentPage = 2;
    // The legend is the view's own dialog. Its window exists only while it is shown.
    CDialog* legend = view->m_pStatusIndicatorDlg;
    struct Case {
        int x, y;
        bool shown;
    };
    // Rows counted by the study's 14 groups: row 13 (below the twelfth) counts too.
    for (const Case& c : {Case{890, 280, true}, Case{870, 280, false}, Case{880, 270 + 24 * 13, true},
                          Case{900, 292 + 24 * 13, true}, Case{890, 270 + 24 * 14, false}}) {
        view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(legend->GetSafeHwnd() != nullptr, c.shown) << c.x << "," << c.y;
    }
    // One group not downloaded: the legend is neither shown nor hidden.
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(890, 280));
    EditProtocol([](CSystemData& d) { d.m_groups[5].m_nGroupState = 3; });
    // After group 5 drops to state 3, moving to (10, 10), far from the cells, must leave the
    // legend shown and m_bAllDownloaded at 0.
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_NE(legend->GetSafeHwnd(), nullptr);
    EXPECT_EQ(view->m_bAllDownloaded, 0);
    legend->DestroyWindow();
}

} // namespace
