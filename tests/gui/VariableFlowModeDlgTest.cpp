// "Variable Flow Mode": opening on the working protocol, editing steps,
// repeat programs, the battery warnings, and how the dialog ends (Enter,
// Cancel, << Back) with its report to the view and its backup.
#include <QCoreApplication>
#include <QImage>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/gui/Controls.h"
#include "app/DialogSupport.h"
#include "data/FactoryFiles.h"
#include "tests/gui/driver/GuiDriver.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "modes/VariableFlowModeDlg.h"
#include "resources/MessageIds.h"

using pf::test::ExpectMessageBox;
using pf::test::MessageBoxesShown;
using pf::test::Ui;

namespace {

using Record = SystemRecord;

// The controls of steps 1 to 3.
constexpr UINT kRate[] = {1148, 1907, 1917};
// One control id per step for each column, index 0 being step 1; the tests only reach steps 1 to
// 3.
constexpr UINT kDuration[] = {1902, 1909, 1921};
constexpr UINT kProgram[] = {1906, 1913, 1927};
constexpr UINT kTimes[] = {1908, 1914, 1928};
constexpr UINT kStartCol[] = {1910, 1915, 1930};
constexpr UINT kEndCol[] = {1911, 1916, 1932};
// kRepeat is the check box that switches repeat programs on and off, and kBack is the button that
// ends the dialog as << Back.
constexpr UINT kRepeat = 1283;
constexpr UINT kBack = 3;

// The main view as far as the dialog sees it: it takes the results.
class ResultReceiver : public CWnd {
public:
    // A real window, so that the dialog has a parent that can take its WM_DIALOG_RESULT messages.
    ResultReceiver() { Create("view", 0, CRect(0, 0, 10, 10), nullptr, 0); }
    ~ResultReceiver() override { DestroyWindow(); }
    const MessageMapBase* GetMessageMap() const override
    {
        // Built once; any message other than WM_DIALOG_RESULT goes on to CWnd's own map.
        static const auto map =
            MessageMap<ResultReceiver>(CWnd::GetMessageMap()).Message(WM_DIALOG_RESULT, &ResultReceiver::OnResult);
        return &map;
    }
    LRESULT OnResult(WPARAM sender, LPARAM result)
    {
        // Keeps every report in the order it came, so the tests comparing the whole vector also
        // catch a report sent twice.
        results.emplace_back(sender, result);
        return 0;
    }
    std::vector<std::pair<WPARAM, LPARAM>> results;
};

class VariableFlowModeDlgTest : public pf::test::GuiTest {
protected:
    // The current animal: animal 1 of group 0.
    static constexpr int kAnimal = 1;

    // The clock is fixed before the protocol is written, so the start and end columns give the
    // same text on every run; the factory files go into the data folder before WriteProtocol saves
    // into it.
    void SetUp() override
    {
        GuiTest::SetUp();
        clock_seam::SetNowForTest(1273492800); // 2010/05/10 12:00
        factoryfiles::InstallIntoDataFolder();
        WriteProtocol();
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base TearDown checks the expected modals and flushes
        // deferred deletes, and before the real clock comes back.
        dlg.reset();
        clock_seam::SetNowForTest(std::nullopt);
        GuiTest::TearDown();
    }

    // Flow entry, 100.0 ug/ml; steps 1.0 ul/hr for 24 hours and 2.0 ul/hr for 48 hours.
    static void WriteProtocol()
    {
        // Starts from defaults, so any field not set here keeps its default value in the saved
        // file.
        auto record = std::make_unique<CSystemData>();
        record->ResetToDefaults();
        CProtocolHeader& h = record->m_header;
        h.m_nCurrentGroup = 0;
        record->m_groups[0].m_nCurrentAnimal = kAnimal;
        h.m_nGroupEntryMode = 1; // flow rates
        h.m_nConcentration = 1000;
        // In dose entry these bounds set the limits: the lightest weight gives the minimum dose
        // label and the heaviest gives the maximum.
        h.m_nMaxAnimalWeight = 300;
        h.m_nMinAnimalWeight = 200;
        CAnimalRecord& a = record->m_animals[kAnimal];
        a.m_strAnimalId = "R-7";
        // Every weight entry is 250, which the dialog shows as "250(g)" and uses for the flow of
        // each dose.
        for (int& w : a.m_nWeight)
            w = 250;
        CPumpSettingRecord& p = record->m_pumpSettings[kAnimal];
        p.m_nVariableFlow = 1;
        p.m_nStartDateTime = CSystemData::ParseDateTime("10/05/11 08:00");
        // Values are in tenths: rate 10 is 1.0 ul/hr and duration 240 is 24.0 hours.
        SetSteps(p, {{10, 240}, {20, 480}});
        CNUVOLEXDoc().SaveProtocolFile(*record);
    }

    // Steps of (rate, duration), in use; the others empty.
    static void SetSteps(CPumpSettingRecord& p, const std::vector<std::pair<int, int>>& steps)
    {
        // All 10 slots are rewritten, so no step of an earlier protocol survives; repeat codes are
        // always cleared.
        for (int i = 0; i < 10; ++i) {
            const bool used = i < static_cast<int>(steps.size());
            p.m_nStepFlowRate[i] = used ? steps[i].first : 0;
            p.m_nStepDuration[i] = used ? steps[i].second : 0;
            p.m_nStepActive[i] = used ? 1 : 0;
            p.m_nStepRepeatCode[i] = 0;
        }
    }
    static void EditProtocol(const std::function<void(CSystemData&)>& edit)
    {
        // Load, edit and save happen before Open, because the dialog reads the protocol file when
        // it is created.
        Record record = dialogsupport::LoadSystemRecord(true);
        edit(*record);
        CNUVOLEXDoc().SaveProtocolFile(*record);
    }
    // Rereads the file on each call, so the checks see what the dialog has written so far rather
    // than an earlier copy.
    static Record Stored() { return dialogsupport::LoadSystemRecord(true); }
    static CPumpSettingRecord StoredSteps() { return Stored()->m_pumpSettings[kAnimal]; }

    // Creates the window as the view does and lets its first show pass.
    Ui Open()
    {
        // The fixture owns the dialog and the view is its parent; processEvents lets the first
        // show run, which is where warnings raised while opening are shown.
        dlg = std::make_unique<CVariableFlowModeDlg>(&view);
        EXPECT_TRUE(dlg->Create());
        QCoreApplication::processEvents();
        return Ui(dlg.get());
    }
    // Types into a field and moves on, as the user does.
    static void Enter(Ui& ui, UINT id, const char* text)
    {
        // The Tab takes the focus out of the field, and leaving a field is when the dialog limits
        // the value and writes the protocol.
        ui.Type(id, text);
        ui.Tab();
    }

    // The backup "protocol.$pf" is looked for in this folder.
    testsupport::TempDataFolder folder;
    ResultReceiver view;
    std::unique_ptr<CVariableFlowModeDlg> dlg;
};

TEST_F(VariableFlowModeDlgTest, OpensOnTheStoredStepsWithABackup)
{
    Ui ui = Open();
    EXPECT_TRUE(ui.Window()->IsWindowVisible());
    // The backup exists as long as the dialog is open.
    EXPECT_TRUE(folder.Has("protocol.$pf"));
    EXPECT_EQ(ui.Text(1959), "R-7");
    EXPECT_EQ(ui.Text(1962), "250(g)");
    EXPECT_EQ(ui.Text(1935), "Flow Rate(ul/hr)");
    // The flow limits of the pump are 1.0 and 17.0 ul/hr.
    EXPECT_EQ(ui.Text(1157), "1.0  ~");
    EXPECT_EQ(ui.Text(1155), "17.0(ul/hr)");
    EXPECT_EQ(ui.Text(1282), "(Hr(s))");
    EXPECT_EQ(ui.Text(1278), "Remaining Battery life");
    EXPECT_EQ(ui.Text(1939), "(Hr(s))");
    EXPECT_EQ(ui.Check(kRepeat), 0);

    const char* rates[] = {"1.0", "2.0", "0.0"};
    const char* durations[] = {"24.0", "48.0", "0.0"};
    // Step 2 starts where step 1 ends, 24 hours after the protocol start; the empty step 3 shows
    // no dates.
    const char* starts[] = {"10/05/11 08:00", "10/05/12 08:00", ""};
    const char* ends[] = {"10/05/12 08:00", "10/05/14 08:00", ""};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ui.Text(kRate[i]), rates[i]);
        EXPECT_EQ(ui.Text(kDuration[i]), durations[i]);
        EXPECT_EQ(ui.Text(kStartCol[i]), starts[i]);
        EXPECT_EQ(ui.Text(kEndCol[i]), ends[i]);
        EXPECT_EQ(ui.Text(kProgram[i]), "");
        // Program and times columns stay read-only while repeat is off.
        EXPECT_TRUE(ui.Find(kProgram[i])->GetStyle() & ES_READONLY);
        EXPECT_TRUE(ui.Find(kTimes[i])->GetStyle() & ES_READONLY);
    }
    // The battery maximum of step 3, the first without a duration.
    EXPECT_GT(dlg->m_nLastMaxDuration, 0);
    // Label 1156 ends with the hour unit, because the time unit is still hours.
    EXPECT_EQ(ui.Text(1156).Right(7), "(Hr(s))");
    EXPECT_TRUE(MessageBoxesShown().empty());
}

TEST_F(VariableFlowModeDlgTest, EditedStepsAreLimitedAndWrittenAtOnce)
{
    Ui ui = Open();
    // 40 is cut to the maximum of 17.0, and 0.3, which lies between 0 and 0.5, is set to the
    // minimum the pump can run.
    Enter(ui, kRate[0], "40");  // above the pump's 17.0
    Enter(ui, kRate[2], "0.3"); // between 0 and 0.5: the pump's 0.2
    Enter(ui, kDuration[2], "12");
    EXPECT_EQ(ui.Text(kRate[0]), "17.0");
    EXPECT_EQ(ui.Text(kRate[2]), "0.2");
    EXPECT_EQ(ui.Text(kDuration[2]), "12.0");
    // Step 3 gets 12.0 hours, so it ends 12 hours after step 2 ends.
    EXPECT_EQ(ui.Text(kEndCol[2]), "10/05/14 20:00");

    // Everything was written on leaving each field, with no Enter: 17.0 is stored as 170, 0.2 as 2
    // and 12.0 hours as 120.
    const CPumpSettingRecord p = StoredSteps();
    EXPECT_EQ(p.m_nStepFlowRate[0], 170);
    EXPECT_EQ(p.m_nStepFlowRate[2], 2);
    EXPECT_EQ(p.m_nStepDuration[2], 120);
    // Step 3 has become active once it has both a rate and a duration; step 4 stays inactive.
    EXPECT_EQ((std::vector<int>(p.m_nStepActive, p.m_nStepActive + 4)), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(p.m_nTotalDuration, 840);
    // The total volume is the sum of duration times rate, both in tenths: 40800 + 9600 + 240 =
    // 50640.
    EXPECT_EQ(p.m_nTotalVolume, 240 * 170 + 480 * 20 + 120 * 2);
    // Traced: 17.0 ul/hr of 100.0 ug/ml gives 1.7 ug/hr, which over 0.25 kg is 6.8 ug/kg/hr,
    // stored in hundredths as 680.
    EXPECT_EQ(Stored()->m_animals[kAnimal].m_nStepDose[0], 680); // 17.0 ul/hr of 100.0 ug/ml at 250 g
}

TEST_F(VariableFlowModeDlgTest, DoseEntryShowsAndLimitsDoses)
{
    EditProtocol([](CSystemData& d) {
        d.m_header.m_nGroupEntryMode = 0; // doses in ug/kg/hr
        d.m_animals[kAnimal].m_nStepDose[0] = 40;
        d.m_animals[kAnimal].m_nStepDose[1] = 80;
    });
    Ui ui = Open();
    EXPECT_EQ(ui.Text(1935), "Dose(ug/kg/hr)");
    // Traced: 0.1 ug/hr over 0.2 kg is 0.50 ug/kg/hr.
    EXPECT_EQ(ui.Text(1157), "0.50  ~");        // 1.0 ul/hr at the lightest 200 g
    // Traced: 1.7 ug/hr over 0.3 kg is 5.667, shown as 5.67.
    EXPECT_EQ(ui.Text(1155), "5.67(ug/kg/hr)"); // 17.0 ul/hr at the heaviest 300 g
    EXPECT_EQ(ui.Text(kRate[0]), "0.40");
    // 100 is above the maximum dose and is cut to 5.67.
    Enter(ui, kRate[0], "100");
    EXPECT_EQ(ui.Text(kRate[0]), "5.67");
    const Record d = Stored();
    EXPECT_EQ(d->m_animals[kAnimal].m_nStepDose[0], 567);
    // Traced: 5.67 ug/kg/hr at 0.25 kg is 1.4175 ug/hr; at 100.0 ug/ml that is 14.175 ul/hr,
    // stored as 142 tenths.
    EXPECT_EQ(d->m_pumpSettings[kAnimal].m_nStepFlowRate[0], 142); // at 250 g
}

TEST_F(VariableFlowModeDlgTest, RepeatProgramsAreNumberedCountedAndSwitchedOff)
{
    EditProtocol([](CSystemData& d) { SetSteps(d.m_pumpSettings[kAnimal], {{10, 240}, {20, 480}, {10, 120}}); });
    Ui ui = Open();
    // Turning repeat on makes each step its own program, run once, and relabels the battery line.
    ui.Click(kRepeat);
    EXPECT_EQ(ui.Check(kRepeat), 1);
    EXPECT_EQ(ui.Text(1278), "Maximum duration for final step in infusion protocol");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ui.Text(kProgram[i]), CString::Formatted("%d", i + 1));
        EXPECT_EQ(ui.Text(kTimes[i]), "1");
        // Only step 1's program field stays read-only, because the first step always begins
        // program 1.
        EXPECT_EQ(bool(ui.Find(kProgram[i])->GetStyle() & ES_READONLY), i == 0) << i;
    }
    EXPECT_EQ(StoredSteps().m_nRepeatEnabled, 1);

    // Steps 1 and 2 form program 1, run three times.
    Enter(ui, kProgram[1], "1");
    EXPECT_EQ(ui.Text(kTimes[0]), "2");
    EXPECT_EQ(ui.Text(kTimes[1]), "---");
    EXPECT_FALSE(ui.Find(kTimes[0])->GetStyle() & ES_READONLY);
    Enter(ui, kTimes[0], "3");
    // Dates inside a repeated program are shown as placeholders; step 3 starts after three runs of
    // 72 hours, 216 hours after the protocol start, and lasts 12 hours.
    const char* starts[] = {"10/05/11 08:00", "--/--/-- --:--", "10/05/20 08:00"};
    const char* ends[] = {"--/--/-- --:--", "10/05/20 08:00", "10/05/20 20:00"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ui.Text(kStartCol[i]), starts[i]);
        EXPECT_EQ(ui.Text(kEndCol[i]), ends[i]);
    }
    CPumpSettingRecord p = StoredSteps();
    // The first step of the program holds its run count of 3, and the step that follows in it
    // holds 255.
    EXPECT_EQ((std::vector<int>(p.m_nStepRepeatCode, p.m_nStepRepeatCode + 4)), (std::vector<int>{3, 255, 0, 0}));
    // 3 x (240 + 480) + 120 = 2280 tenths of an hour.
    EXPECT_EQ(p.m_nTotalDuration, 3 * (240 + 480) + 120);

    // Times out of 2..250 on a program's first step become 2.
    Enter(ui, kTimes[0], "251");
    EXPECT_EQ(ui.Text(kTimes[0]), "2");

    // Turning repeat off clears every code and brings back the plain total of 840.
    ui.Click(kRepeat);
    EXPECT_EQ(ui.Check(kRepeat), 0);
    p = StoredSteps();
    EXPECT_EQ(p.m_nRepeatEnabled, 0);
    EXPECT_EQ((std::vector<int>(p.m_nStepRepeatCode, p.m_nStepRepeatCode + 3)), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(p.m_nTotalDuration, 840);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ui.Text(kProgram[i]), "");
        EXPECT_EQ(ui.Text(kTimes[i]), "");
        EXPECT_TRUE(ui.Find(kProgram[i])->GetStyle() & ES_READONLY);
    }
}

TEST_F(VariableFlowModeDlgTest, TooLongADurationIsCutToTheShownMaximumWithAWarning)
{
    // The same edit is run once without repeat and once with repeat, and the warning differs
    // between the two.
    for (const bool repeatOn : {false, true}) {
        EditProtocol([&](CSystemData& d) { d.m_pumpSettings[kAnimal].m_nRepeatEnabled = repeatOn; });
        Ui ui = Open();
        ExpectMessageBox(repeatOn ? msg::kProtocolShortened : msg::kBatteryInsufficient, IDOK);
        // 99999 hours is far beyond what the battery gives after step 1.
        Enter(ui, kDuration[1], "99999");
        // Cut to what the battery leaves after step 1; the label then shows
        // the little left for step 3.
        const int cut = static_cast<int>(CSystemData::ParseHoursByUnit(ui.Text(kDuration[1]), 0));
        EXPECT_GT(cut, 0);
        // 999990 is the typed 99999 hours in tenths.
        EXPECT_LT(cut, 999990);
        EXPECT_EQ(StoredSteps().m_nStepDuration[1], cut);
        // Under 10 tenths, that is under one hour, is left for step 3.
        EXPECT_LT(CSystemData::ParseHoursByUnit(ui.Text(1156), 0), 10u) << repeatOn;
        // Leaving the field again finds nothing more to cut.
        Enter(ui, kDuration[1], ui.Text(kDuration[1]).GetString());
        // Destroyed so that the next pass's Open makes a fresh window from the edited file.
        dlg->DestroyWindow();
    }
    EXPECT_EQ(MessageBoxesShown().size(), 2u);
}

TEST_F(VariableFlowModeDlgTest, ShorteningWhileOpeningIsReportedOnceTheWindowShows)
{
    // Each step alone fits the battery, both together do not.
    EditProtocol([](CSystemData& d) { SetSteps(d.m_pumpSettings[kAnimal], {{10, 40000}, {10, 40000}}); });
    // Queued before Open, because the box appears while Open lets the first show run.
    ExpectMessageBox(msg::kBatteryInsufficient, IDOK);
    Open();
    EXPECT_EQ(MessageBoxesShown().size(), 1u);
    EXPECT_LT(StoredSteps().m_nStepDuration[1], 40000);
    // Hiding and showing the window again must not repeat the warning; it belongs to the first
    // show only.
    dlg->ShowWindow(SW_HIDE);
    dlg->ShowWindow(SW_SHOW);
    QCoreApplication::processEvents();
    EXPECT_EQ(MessageBoxesShown().size(), 1u);
}

TEST_F(VariableFlowModeDlgTest, NoWarningWhileTheFocusGoesToCancel)
{
    Ui ui = Open();
    // Typed without a Tab, so only the Cancel click takes the focus away from the field.
    ui.Type(kDuration[1], "99999");
    ui.Click(IDCANCEL);
    EXPECT_TRUE(MessageBoxesShown().empty());
    // One report with result 2, the same as a plain Cancel gives.
    EXPECT_EQ(view.results, (std::vector<std::pair<WPARAM, LPARAM>>{{146, 2}}));
}

TEST_F(VariableFlowModeDlgTest, NoBatteryLeftRefusesToStore)
{
    struct Case {
        UINT button;
        bool repeatOn;
        UINT message;
    };
    const Case cases[] = {
        {IDOK, false, msg::kBatteryInsufficient},
        {IDOK, true, msg::kBatteryInsufficient},
        {kBack, false, msg::kBatteryInsufficient},
        {kBack, true, msg::kProtocolShortened},
    };
    for (const Case& c : cases) {
        EditProtocol([&](CSystemData& d) {
            // The largest int as used capacity leaves no battery time, as the ASSERT on
            // m_nLastMaxDuration checks.
            d.m_pumpSettings[kAnimal].m_nUsedCapacity = 0x7FFFFFFF;
            d.m_pumpSettings[kAnimal].m_nRepeatEnabled = c.repeatOn;
        });
        Ui ui = Open();
        ASSERT_EQ(dlg->m_nLastMaxDuration, 0);
        // Back asks first; answering yes makes it try to store, which reaches the battery check.
        if (c.button == kBack) ExpectMessageBox(msg::kAskSaved, IDYES);
        ExpectMessageBox(c.message, IDOK);
        // After the refusal the dialog stays open, nothing is reported to the view, the backup is
        // kept and bit 0 of the setup state stays clear.
        ui.Click(c.button);
        EXPECT_TRUE(ui.Window()->IsWindowVisible());
        EXPECT_TRUE(view.results.empty());
        EXPECT_TRUE(folder.Has("protocol.$pf"));
        EXPECT_EQ(Stored()->m_animals[kAnimal].m_nSetupState & 1, 0);
        dlg->DestroyWindow();
    }
}

TEST_F(VariableFlowModeDlgTest, EnterStoresTheProtocolAndDeletesTheBackup)
{
    Ui ui = Open();
    // Index 1 of the unit combo switches to days, and the shown numbers stay as typed.
    ui.Select(1939, 1); // days: the digits stay, the durations grow
    EXPECT_EQ(ui.Text(kDuration[0]), "24.0");
    EXPECT_EQ(ui.Text(1282), "(Day(s))");
    ui.Click(IDOK);

    EXPECT_EQ(view.results, (std::vector<std::pair<WPARAM, LPARAM>>{{146, 1}}));
    EXPECT_FALSE(ui.Window()->IsWindowVisible());
    EXPECT_FALSE(folder.Has("protocol.$pf"));
    const Record d = Stored();
    const CPumpSettingRecord& p = d->m_pumpSettings[kAnimal];
    const CAnimalRecord& a = d->m_animals[kAnimal];
    EXPECT_EQ(a.m_nTimeUnit, 1);
    EXPECT_EQ(a.m_nSetupState & 1, 1);
    // 24 days are 576 hours, stored as 5760 tenths; 48 days give 11520.
    EXPECT_EQ(p.m_nStepDuration[0], 5760);
    EXPECT_EQ(p.m_nStepDuration[1], 11520);
    EXPECT_EQ(p.m_nStepVolume[1], 11520 * 20);
    EXPECT_EQ((std::vector<int>(p.m_nStepActive, p.m_nStepActive + 3)), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(p.m_nTotalDuration, 5760 + 11520);
    EXPECT_EQ(p.m_nRepeatEnabled, 0);
    // The end of the protocol as the end column shows it: 72 days on.
    EXPECT_EQ(ui.Text(kEndCol[1]), "10/07/22 08:00");
    EXPECT_EQ(a.m_nEndDateTime, CSystemData::ParseDateTime("10/07/22 08:00"));
}

TEST_F(VariableFlowModeDlgTest, StepOneWithoutDurationKeepsItsRateButNotTheModeSetState)
{
    // Bit 0 is set beforehand, so the test shows that Enter clears it.
    EditProtocol([](CSystemData& d) { d.m_animals[kAnimal].m_nSetupState = 1; });
    Ui ui = Open();
    Enter(ui, kDuration[0], "0");
    ui.Click(IDOK);
    const Record d = Stored();
    const CPumpSettingRecord& p = d->m_pumpSettings[kAnimal];
    // With step 1's duration at 0, its rate is kept, step 2's rate is cleared and both steps are
    // marked inactive.
    EXPECT_EQ(p.m_nStepFlowRate[0], 10);
    EXPECT_EQ(p.m_nStepFlowRate[1], 0);
    EXPECT_EQ((std::vector<int>(p.m_nStepActive, p.m_nStepActive + 2)), (std::vector<int>{0, 0}));
    EXPECT_EQ(d->m_animals[kAnimal].m_nSetupState & 1, 0);
}

TEST_F(VariableFlowModeDlgTest, CancelPutsBackTheProtocolAsOpened)
{
    Ui ui = Open();
    Enter(ui, kRate[1], "5");
    Enter(ui, kDuration[1], "10");
    // The edit is already in the file, so Cancel has to put back the copy taken on opening.
    ASSERT_EQ(StoredSteps().m_nStepFlowRate[1], 50);
    ui.Click(IDCANCEL);

    EXPECT_EQ(view.results, (std::vector<std::pair<WPARAM, LPARAM>>{{146, 2}}));
    EXPECT_FALSE(folder.Has("protocol.$pf"));
    const CPumpSettingRecord p = StoredSteps();
    EXPECT_EQ(p.m_nStepFlowRate[1], 20);
    EXPECT_EQ(p.m_nStepDuration[1], 480);
    EXPECT_EQ(ui.Text(kRate[1]), "2.0");
}

TEST_F(VariableFlowModeDlgTest, BackAsksWhetherToStore)
{
    for (const int answer : {IDNO, IDYES}) {
        // The protocol file and the view's results are reset on each pass, so the IDYES pass does
        // not start from the IDNO pass's outcome.
        WriteProtocol();
        view.results.clear();
        Ui ui = Open();
        Enter(ui, kRate[1], "5");
        ExpectMessageBox(msg::kAskSaved, answer);
        ui.Click(kBack);
        // Back reports result 3 whichever answer is given; only the stored rate and setup bit
        // follow the answer.
        EXPECT_EQ(view.results.back(), (std::pair<WPARAM, LPARAM>{146, 3}));
        EXPECT_FALSE(folder.Has("protocol.$pf"));
        EXPECT_EQ(StoredSteps().m_nStepFlowRate[1], answer == IDYES ? 50 : 20);
        EXPECT_EQ(Stored()->m_animals[kAnimal].m_nSetupState & 1, answer == IDYES ? 1 : 0);
    }
}

TEST_F(VariableFlowModeDlgTest, EnterKeyMovesToTheNextField)
{
    Ui ui = Open();
    ui.Focus(kRate[0]);
    // In a field, Enter moves the focus to the step's duration and does not end the dialog.
    ui.Enter();
    EXPECT_EQ(ui.Focused(), kDuration[0]);
    EXPECT_TRUE(ui.Window()->IsWindowVisible());
    EXPECT_TRUE(view.results.empty());
}

TEST_F(VariableFlowModeDlgTest, HelpPopUpShowsNearTheRepeatBox)
{
    Ui ui = Open();
    // Coordinates are client pixels of the dialog, near the repeat box.
    ui.MouseMove(250, 130);
    CWnd* help = dlg->m_pRepeatHelp.get();
    ASSERT_NE(help->GetSafeHwnd(), nullptr);
    void* first = help->GetSafeHwnd();
    // A move inside the same area keeps the same help window rather than making a new one.
    ui.MouseMove(260, 132);
    EXPECT_EQ(help->GetSafeHwnd(), first);
    // Moving away destroys the help window, so its handle becomes null.
    ui.MouseMove(20, 250);
    EXPECT_EQ(help->GetSafeHwnd(), nullptr);
}

TEST_F(VariableFlowModeDlgTest, ReadOnlyFieldsAreGreyAndTheLimitsRed)
{
    Ui ui = Open();
    const QImage shot = ui.Grab();
    // Samples a pixel 4 in from the left or right edge and 4 down from the top; the right side is
    // used for fields whose text starts at the left.
    const auto at = [&](UINT id, bool right) {
        CRect r;
        ui.Find(id)->GetWindowRect(&r);
        ui.Window()->ScreenToClient(&r);
        return shot.pixelColor(right ? r.right - 4 : r.left + 4, r.top + 4);
    };
    // Read-only fields are grey (240) and editable ones white, on a white dialog background.
    EXPECT_EQ(at(kStartCol[0], true), QColor(240, 240, 240));
    EXPECT_EQ(at(kProgram[0], true), QColor(240, 240, 240));
    EXPECT_EQ(at(kRate[0], true), QColor(255, 255, 255));
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(255, 255, 255));
    // Some of the minimum label's text is red.
    CRect label;
    ui.Find(1157)->GetWindowRect(&label);
    ui.Window()->ScreenToClient(&label);
    bool red = false;
    // Scans the label until it finds a strongly red pixel; the thresholds allow for anti-aliased
    // text edges.
    for (int x = label.left; x < label.right && !red; ++x)
        for (int y = label.top; y < label.bottom && !red; ++y) {
            const QColor c = shot.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);
}

} // namespace
