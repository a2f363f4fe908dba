// The main view's first update: the first-run sequence, the start page, the
// USB status probe, the recovery offer and the start-up file; the start
// page's buttons and the I/O (USB) Setup command.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "app/DialogSupport.h"
#include "tests/gui/driver/GuiDriver.h"
#include "data/NuvolexDoc.h"
#include "app/NuvolexView.h"
#include "operations/PumpCalibrationDlg.h"
#include "operations/PumpRecognitionDlg.h"
#include "app/StartHintDlg.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "operations/UsbConfigDlg.h"
#include "resources/MessageIds.h"

using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

using CallLog = std::vector<std::string>;

// Replaces opening a protocol file with a log entry of the path and the page current at the call.
// Tests can then see whether, and on which page, the start-up file is opened without any file
// existing.
class LoggingView : public CNUVOLEXView {
public:
    explicit LoggingView(CallLog& log) : m_log(log) {}
    void OpenProtocolPath(const CString& path) override
    {
        m_log.push_back("open " + path.str() + " page " + std::to_string(m_nCurrentPage));
    }

private:
    CallLog& m_log;
};

void End(Ui& ui, int result)
{
    // The window must be a dialog; otherwise dynamic_cast yields null and the call fails.
    dynamic_cast<CDialog*>(ui.Window())->EndDialog(result);
}

// 2013-05-07 09:03:04 UTC (tests run in UTC).
constexpr int64_t kNow = 1367917384;

// The view is the first pane of a plain host window, 950 by 640. SetUp does not run its first
// update. Each test queues the dialogs and message boxes it expects, in order, and then calls
// OnInitialUpdate itself.
class FirstRunTest : public pf::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        clock_seam::SetNowForTest(kNow);
        host.Create("main", WS_VISIBLE, CRect(0, 0, 950, 640), nullptr, 0);
        view = new LoggingView(log);
        view->Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 950, 640), &host, AFX_IDW_PANE_FIRST);
    }
    void TearDown() override
    {
        // The view pointer is null if SetUp stopped before creating it.
        if (view) view->DestroyWindow();
        host.DestroyWindow();
        clock_seam::SetNowForTest(std::nullopt);
        GuiTest::TearDown();
    }

    static void StoreRegistration(const std::function<void(CSystemData&)>& edit)
    {
        auto record = std::make_unique<CSystemData>();
        record->ResetToDefaults();
        // Unlike FileCommandsTest's helper, this one adds no operator or pick lists; `edit`
        // decides the rest.
        record->m_registration.m_strFileVersion = "File Version 0.35A";
        edit(*record);
        CNUVOLEXDoc().SaveRegistrationFile(*record);
    }
    // Writes the working protocol; a version other than the current one is
    // put into the file's version text (of the same length).
    void StoreProtocol(const std::string& version)
    {
        auto record = std::make_unique<CSystemData>();
        record->ResetToDefaults();
        CNUVOLEXDoc().SaveProtocolFile(*record);
        const std::string current = "File Version 0.52A";
        // The current version needs no patch.
        if (version == current) return;
        std::vector<uint8_t> bytes = folder.Get("protocol.nvf");
        auto at = std::search(bytes.begin(), bytes.end(), current.begin(), current.end());
        ASSERT_NE(at, bytes.end());
        // The bytes are overwritten in place, so `version` must be as long as the current text.
        // The assertion fails when the text is not found.
        std::copy(version.begin(), version.end(), at);
        folder.Put("protocol.nvf", bytes);
    }
    // True loads the working protocol's record, false the registration file's.
    static SystemRecord Stored(bool protocol = false) { return dialogsupport::LoadSystemRecord(protocol); }
    // The caution and the closing hint of every start.
    static void ExpectCautionAndHint(const char* hint)
    {
        ExpectDialog(192, [](Ui& ui) { End(ui, IDOK); });
        ExpectDialog(193, [hint](Ui& ui) {
            // Checks the hint text before the dialog is ended with OK.
            EXPECT_EQ(dynamic_cast<CStartHintDlg*>(ui.Window())->m_strHint, hint);
            End(ui, IDOK);
        });
    }

    static constexpr const char* kStartHint = "Select \"New\" or \"Open\" at the \"File\" Menu to Start.";
    static constexpr const char* kUsbHint =
        "*USB Interface Configuration can be reset by choosing the \"I/O(USB) Setup\" option under System Config Menu.";

    // The USB configuration's automatic search, with no serial port present
    // (the port folder does not exist): the question, then "no port".
    static void ExpectSearchFindingNoPort()
    {
        ExpectMessageBox(msg::kAskSearchPort, IDOK);
        ExpectMessageBox(msg::kNoPort, IDOK);
    }

    testsupport::TempDataFolder folder;
    // Declared after `folder` because it uses folder.Root(), and members initialise in declaration
    // order. The directory is never created.
    testsupport::ScopedEnv noPorts{"NUVOLEX_PORT_DIR", folder.Root() + "/no-ports"};
    CWnd host;
    CallLog log;
    // Created in SetUp as a child of `host`, which is why TearDown destroys it first.
    LoggingView* view = nullptr;
};

TEST_F(FirstRunTest, AFreshInstallationRunsTheThreeStepsAndStampsTheSetup)
{
    // An empty setup status starts the first-run sequence at the user registration.
    StoreRegistration([](CSystemData&) {});
    ExpectDialog(130, [](Ui& ui) {
        // The dialog saves what was entered.
        StoreRegistration([](CSystemData& d) { d.m_registration.m_strDirectorId = "boss"; });
        End(ui, IDOK);
    });
    ExpectDialog(133, [this](Ui& ui) {
        EXPECT_EQ(Stored()->m_registration.m_strSetupStatus, "1stStepOK");
        EXPECT_EQ(Stored()->m_registration.m_strLoginId, "boss");
        // Between the steps, button 3201 stays disabled.
        EXPECT_FALSE(view->m_pButton3201->IsWindowEnabled());
        // An operator with an id and a password is stored, so the operator step passes whatever
        // the dialog's result.
        StoreRegistration([](CSystemData& d) {
            d.m_registration.m_strSetupStatus = "1stStepOK";
            d.m_registration.m_strDirectorId = "boss";
            d.m_registration.m_strOperatorName[0] = "Ann";
            d.m_registration.m_strOperatorId[0] = "ann";
            d.m_registration.m_strOperatorPassword[0] = "secret";
        });
        End(ui, IDCANCEL); // its result does not matter
    });
    ExpectDialog(192, [](Ui& ui) { End(ui, IDOK); });
    ExpectDialog(193, [](Ui& ui) {
        EXPECT_EQ(dynamic_cast<CStartHintDlg*>(ui.Window())->m_strHint, kUsbHint);
        End(ui, IDOK);
    });
    ExpectSearchFindingNoPort();
    ExpectDialog(134, [this](Ui& ui) {
        // The first run opens the USB configuration with automatic start, under a wait cursor.
        EXPECT_EQ(dynamic_cast<CUsbConfigDlg*>(ui.Window())->m_bAutoStart, 1);
        EXPECT_EQ(Stored()->m_registration.m_strSetupStatus, "OperatorOK");
        EXPECT_EQ(view->m_bCheck3200, 1);
        EXPECT_TRUE(view->m_pButton3201->IsWindowEnabled());
        EXPECT_GT(pf::WaitCursorDepth(), 0);
        End(ui, IDOK);
    });
    ExpectDialog(193, [](Ui& ui) {
        EXPECT_EQ(dynamic_cast<CStartHintDlg*>(ui.Window())->m_strHint, kStartHint);
        End(ui, IDOK);
    });

    view->OnInitialUpdate();

    auto stored = Stored();
    // The status ends as the fixed clock's stamp rather than a step name. The recovery marker is
    // left empty.
    EXPECT_EQ(stored->m_registration.m_strSetupStatus, "2013/5/7 9:3'4");
    EXPECT_EQ(stored->m_registration.m_strRecoveryMarker, "");
    EXPECT_EQ(pf::WaitCursorDepth(), 0);
    EXPECT_EQ(view->m_bCommInProgress, 0);
    // A probe timer of 10 shows that the USB status probe was started.
    EXPECT_EQ(view->m_nProbeTimer, 10u);
    EXPECT_EQ(view->m_nCurrentPage, 0);
    EXPECT_EQ(view->m_pButton3200->GetCheck(), 1);
    EXPECT_EQ(view->m_pButton3201->GetCheck(), 1);
    EXPECT_TRUE(view->m_pButton3200->IsWindowVisible());
    EXPECT_EQ(view->m_pButton3200->GetWindowText(), "User Registration");
    EXPECT_EQ(view->m_pButton3201->GetWindowText(), "USB Interface Configuration");
    // No start-up file was opened.
    EXPECT_TRUE(log.empty());
}

// Every file of the data folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root)
{
    std::map<std::string, std::string> files;
    // Only regular files are kept, each under its full path with its bytes.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

struct CancelCase {
    const char* status;
    UINT dialog;
};

class CancelledFirstRunTest : public FirstRunTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledFirstRunTest, EndsTheProcessAtOnceLeavingEveryDataFileUnchanged)
{
    const CancelCase c = GetParam();
    StoreRegistration([&c](CSystemData& d) { d.m_registration.m_strSetupStatus = c.status; });
    StoreProtocol("File Version 0.52A");
    // Every data file is taken before the update, so even the working protocol must stay
    // untouched.
    const auto before = Snapshot(folder.Root());
    // The user registration is cancelled; the operator registration closes with no operator.
    ExpectDialog(c.dialog, [](Ui& ui) { End(ui, IDCANCEL); });
    // Cancelling either first step ends the process with code 0 before anything is written.
    EXPECT_EQ(pf::test::ExitCodeOf([&] { view->OnInitialUpdate(); }), 0);
    EXPECT_EQ(Snapshot(folder.Root()), before);
}

// An empty status starts at dialog 130, and "1stStepOK" at dialog 133.
INSTANTIATE_TEST_SUITE_P(Steps, CancelledFirstRunTest,
                         ::testing::Values(CancelCase{"", 130}, CancelCase{"1stStepOK", 133}),
                         [](const auto& info) { return "Dialog" + std::to_string(info.param.dialog); });

TEST_F(FirstRunTest, AStartAfterACancelledUsbConfigurationStartsNoProbe)
{
    // This status skips the first-run steps. Only the caution and the hint appear, and no probe is
    // started.
    StoreRegistration([](CSystemData& d) { d.m_registration.m_strSetupStatus = "USBSetupNG"; });
    ExpectCautionAndHint(kStartHint);

    view->OnInitialUpdate();

    EXPECT_EQ(view->m_nProbeTimer, 0u);
    EXPECT_EQ(view->m_pButton3200->GetCheck(), 1);
    EXPECT_EQ(view->m_pButton3201->GetCheck(), 0);
    // Button 3201 is left unmarked but enabled, so the configuration can be run again.
    EXPECT_TRUE(view->m_pButton3201->IsWindowEnabled());
    EXPECT_EQ(Stored()->m_registration.m_strSetupStatus, "USBSetupNG");
}

TEST_F(FirstRunTest, TheFirstRunUsbConfigurationCancelledStoresUsbSetupNg)
{
    // This status resumes the sequence at the USB step. Cancelling it there stores USBSetupNG.
    StoreRegistration([](CSystemData& d) { d.m_registration.m_strSetupStatus = "OperatorOK"; });
    ExpectDialog(192, [](Ui& ui) { End(ui, IDOK); });
    ExpectDialog(193, [](Ui& ui) { End(ui, IDOK); });
    ExpectSearchFindingNoPort();
    ExpectDialog(134, [](Ui& ui) { End(ui, IDCANCEL); });
    ExpectDialog(193, [](Ui& ui) { End(ui, IDOK); });

    view->OnInitialUpdate();

    EXPECT_EQ(Stored()->m_registration.m_strSetupStatus, "USBSetupNG");
    EXPECT_EQ(view->m_nProbeTimer, 0u);
    EXPECT_EQ(pf::WaitCursorDepth(), 0);
}

// ---- the recovery offer and the start-up file ---------------------------------------

struct RecoveryCase {
    const char* name;
    const char* marker;
    // IDYES or IDNO for the recovery question.
    int answer;           // 0: no question
    const char* protocol; // version of the working protocol
    const char* startupFile;
    int page; // page after the first update
    const char* markerAfter;
    const char* opened; // the start-up file's open, or "" for none
};

class RecoveryTest : public FirstRunTest, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(RecoveryTest, OffersTheInterruptedEditThenOpensTheStartupFile)
{
    const RecoveryCase c = GetParam();
    StoreRegistration([&c](CSystemData& d) {
        // A stamped status, so the first-run steps are skipped.
        d.m_registration.m_strSetupStatus = "2012/1/2 3:4'5";
        d.m_registration.m_strRecoveryMarker = c.marker;
        d.m_strStartupFile = c.startupFile;
    });
    StoreProtocol(c.protocol);
    ExpectCautionAndHint(kStartHint);
    if (c.answer) ExpectMessageBox(msg::kAskOpenRecovered, c.answer);
    // A working protocol of another version is refused with the loader's message.
    const bool refused = std::string(c.protocol) != "File Version 0.52A";
    // A refused protocol cannot be loaded.
    if (refused) ExpectMessageBox(msg::kProtocolVersionOld, IDOK);

    view->OnInitialUpdate();

    EXPECT_EQ(view->m_nProbeTimer, 10u);
    EXPECT_EQ(view->m_nCurrentPage, c.page);
    // When the protocol is refused, the registration file is read instead.
    auto stored = Stored(!refused);
    EXPECT_EQ(stored->m_registration.m_strRecoveryMarker, c.markerAfter);
    // The start-up entry is cleared in every case, opened or not.
    EXPECT_EQ(stored->m_strStartupFile, "");
    if (*c.opened) {
        EXPECT_EQ(log, CallLog{c.opened});
    } else {
        EXPECT_TRUE(log.empty());
    }
    // Any page other than 0 means the protocol was reopened. It is then marked, the start page's
    // buttons are hidden and the study date is stamped anew.
    const bool reopened = c.page != 0;
    EXPECT_EQ(view->m_bModified, reopened ? 1 : 0);
    EXPECT_EQ(view->m_pButton3200->IsWindowVisible(), !reopened);
    if (reopened) {
        EXPECT_EQ(stored->m_header.m_strStudyDate, "2013/05/07");
    }
    // Page 3 resumes a calibration. Animal setup is active, its three buttons are disabled, and
    // only the calibration dialog is open.
    if (c.page == 3) {
        EXPECT_EQ(view->m_bAnimalSetupActive, 1);
        for (CButton* button : {view->m_pBackButton, view->m_pNextButton, view->m_pCancelButton}) {
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->IsWindowEnabled());
        }
        EXPECT_EQ(view->m_pPumpRecognitionDlg->GetSafeHwnd(), nullptr);
        EXPECT_NE(view->m_pPumpCalibrationDlg->GetSafeHwnd(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Markers, RecoveryTest,
    ::testing::Values(
        RecoveryCase{"NoMarker", "", 0, "File Version 0.52A", "", 0, "", ""},
        RecoveryCase{"NoMarkerWithFile", "", 0, "File Version 0.52A", "/d/a.nvf", 0, "", "open /d/a.nvf page 0"},
        RecoveryCase{"Declined", "ValidNVF", IDNO, "File Version 0.52A", "", 0, "", ""},
        RecoveryCase{"DeclinedWithFile", "ValidNVF", IDNO, "File Version 0.52A", "/d/a.nvf", 0, "",
                     "open /d/a.nvf page 0"},
        RecoveryCase{"Reopened", "ValidNVF", IDYES, "File Version 0.52A", "", 1, "ValidNVF", ""},
        // The start-up file comes after the recovered protocol, which it replaces.
        RecoveryCase{"ReopenedWithFile", "ValidNVF", IDYES, "File Version 0.52A", "/d/a.nvf", 1, "ValidNVF",
                     "open /d/a.nvf page 1"},
        RecoveryCase{"OtherVersionKeepsTheMarker", "ValidNVF", IDYES, "File Version 0.99Z", "", 0, "ValidNVF", ""},
        RecoveryCase{"CalibrationResumed", "Validation", IDYES, "File Version 0.52A", "", 3, "ValidNVF", ""},
        // A resumed calibration is not torn down: the start-up entry is used up unopened.
        RecoveryCase{"CalibrationResumedWithFile", "Validation", IDYES, "File Version 0.52A", "/d/a.nvf", 3, "ValidNVF",
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the start page's buttons and the I/O (USB) Setup command ---------------------------

class StartedViewTest : public FirstRunTest {
protected:
    void Start(const char* status)
    {
        // Start suits only statuses that skip the first-run steps, since it expects just the
        // caution and the start hint.
        StoreRegistration([status](CSystemData& d) { d.m_registration.m_strSetupStatus = status; });
        ExpectCautionAndHint(kStartHint);
        view->OnInitialUpdate();
    }
};

TEST_F(StartedViewTest, IoUsbSetupCancelledChangesNothing)
{
    Start("USBSetupNG");
    ExpectDialog(134, [this](Ui& ui) {
        // The menu command opens the configuration without automatic start, with communication
        // marked busy while the dialog is up.
        EXPECT_EQ(dynamic_cast<CUsbConfigDlg*>(ui.Window())->m_bAutoStart, 0);
        EXPECT_EQ(view->m_bCommInProgress, 1);
        End(ui, IDCANCEL);
    });
    view->SendMessage(WM_COMMAND, 32775, 0);
    // Cancelling keeps the old status and starts no probe.
    EXPECT_EQ(Stored()->m_registration.m_strSetupStatus, "USBSetupNG");
    EXPECT_EQ(view->m_pButton3201->GetCheck(), 0);
    EXPECT_EQ(view->m_nProbeTimer, 0u);
    EXPECT_EQ(view->m_bCommInProgress, 0);
}

TEST_F(StartedViewTest, IoUsbSetupAcceptedOnAPageStampsTheStatusAndKeepsThePath)
{
    Start("USBSetupNG");
    auto record = Stored();
    record->m_registration.m_strCurrentFile = "/d/study.nvf";
    dialogsupport::SaveRegistration(*record);
    // The view leaves the start page for the Header page before the command.
    view->HideStartPage();
    view->BuildHeaderPage();
    ExpectDialog(134, [](Ui& ui) { End(ui, IDOK); });

    view->SendMessage(WM_COMMAND, 32775, 0);

    auto stored = Stored();
    EXPECT_EQ(stored->m_registration.m_strSetupStatus, "2013/5/7 9:3'4");
    // On a page the command keeps the current file path and starts the probe.
    EXPECT_EQ(stored->m_registration.m_strCurrentFile, "/d/study.nvf");
    EXPECT_EQ(view->m_nProbeTimer, 10u);
}

TEST_F(StartedViewTest, StartPageButtonMarksAndClearsTheCurrentFileOnPageZero)
{
    Start("USBSetupNG");
    auto record = Stored();
    record->m_registration.m_strCurrentFile = "/d/study.nvf";
    dialogsupport::SaveRegistration(*record);
    ExpectDialog(134, [](Ui& ui) { End(ui, IDOK); });

    // On page 0 the button clears the current file and marks itself after the dialog's OK.
    Ui(&host).Click(3201);

    EXPECT_EQ(Stored()->m_registration.m_strCurrentFile, "");
    EXPECT_EQ(view->m_pButton3201->GetCheck(), 1);
    EXPECT_EQ(view->m_nProbeTimer, 10u);
}

TEST_F(StartedViewTest, UserRegistrationButtonIsRefusedToAnOperatorUnderAccessControl)
{
    Start("USBSetupNG");
    auto record = Stored();
    // A director with a password and a different login put the view under access control.
    record->m_registration.m_strDirectorId = "boss";
    record->m_registration.m_strDirectorPassword = "x";
    record->m_registration.m_strLoginId = "ann";
    dialogsupport::SaveRegistration(*record);
    // No dialog is expected: an unexpected one fails the test.
    Ui(&host).Click(3200);
    EXPECT_EQ(view->m_pButton3200->GetCheck(), 1); // a click does not toggle the mark
}

TEST_F(FirstRunTest, AResumedCalibrationGoesOnWithTheAnimalsPump)
{
    StoreRegistration([](CSystemData& d) {
        d.m_registration.m_strSetupStatus = "2012/1/2 3:4'5";
        d.m_registration.m_strRecoveryMarker = "Validation";
    });
    {
        auto record = std::make_unique<CSystemData>();
        record->ResetToDefaults();
        // The protocol's first pump setting carries the id and factor that the resumed calibration
        // must show.
        record->m_pumpSettings[0].m_nPumpId = 1310001201u;
        record->m_pumpSettings[0].m_nCalibrationFactor = 1012;
        CNUVOLEXDoc().SaveProtocolFile(*record);
    }
    ExpectCautionAndHint(kStartHint);
    ExpectMessageBox(msg::kAskOpenRecovered, IDYES);

    view->OnInitialUpdate();

    EXPECT_EQ(view->m_pPumpRecognitionDlg->GetSafeHwnd(), nullptr);
    ASSERT_NE(view->m_pPumpCalibrationDlg->GetSafeHwnd(), nullptr);
    // The pump id is formatted as a serial and the factor as plain digits. The calibration
    // dialog's field 1076 shows the id, and its volume starts at 0.
    EXPECT_EQ(view->m_strRecoveryPumpId, CSystemData::FormatPumpSerial(1310001201u));
    EXPECT_EQ(view->m_strRecoveryCalFactor, "1012");
    EXPECT_EQ(Ui(view->m_pPumpCalibrationDlg).Text(1076), CSystemData::FormatPumpSerial(1310001201u));
    EXPECT_EQ(view->m_pPumpCalibrationDlg->m_nActualVolume, 0);
}

} // namespace
