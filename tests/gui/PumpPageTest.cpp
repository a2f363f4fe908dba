// The pump schedule page: the post-recovery block, the step table, the
// reservoir plan and its capacity check, saving, "<< Back" and the animal
// selector.
#include <functional>

#include "platform/core/Clock.h"
#include "resources/MessageIds.h"
#include "tests/gui/MainViewFixture.h"
#include "tests/support/TimeFixtures.h"

using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

using Record = SystemRecord;
using Edit = std::function<void(CSystemData&)>;

// Parses a date text as the page shows it into the packed form the records hold, so the tests can
// compare it with stored fields or order two dates by their local seconds.
PackedDateTime Date(const char* text)
{
    return CSystemData::ParseDateTime(text);
}

constexpr const char* kStart = "13/05/08 00:00";
// The text a step row shows where it has no date of its own, as the inner steps of a repeated
// program do.
constexpr const char* kNoDate = "--/--/-- --:--";

class PumpPageTest : public MainViewTest {
protected:
    PumpPageTest() : MainViewTest(StartPage::Left) {}

    // One group "G1" of three animals in state 3; animal 0 is current and
    // runs a constant 10.0 ul/hr (500 ul) for 50 hours from kStart with 200 ul in a
    // 900 ul reservoir; `edit` changes it.
    static void Store(const Edit& edit = {})
    {
        auto d = studyrecords::NewRecord();
        // The 900 ul capacity is the limit that the refused 950 ul initial volume and the refused
        // 901 ul refill cross.
        d->m_fundamentals.m_nReservoirVolume = 900;
        studyrecords::ConstantStudy(*d, 2, 3, Date(kStart));
        studyrecords::ForEachAnimal(*d, [](CAnimalRecord& animal, CPumpSettingRecord& pump) {
            animal.m_nEndDateTime = Date("13/05/12 04:00");
            pump.m_nConstVolume = 50000; // 500 ul in 0.01 ul
        });
        studyrecords::Store(*d, edit);
    }

    void Build(const Edit& edit = {})
    {
        // The record is stored before the page is built, so the page reads the edited record and
        // not one left from an earlier test.
        Store(edit);
        view->BuildPumpPage();
    }

    // With UTC0 the local seconds of a packed date are the same on any host, and the fixed clock
    // pins "now" to the given values, so the dates the page shows do not depend on the run.
    testsupport::ScopedTimeZone zone{"UTC0"};
    testsupport::ScopedFixedClock clock{2013, 5, 7, 9, 0};
};

void PostRecovery(CSystemData& d)
{
    studyrecords::PostRecovery(d, "13/05/07 12:00");
}

// Steps 0..4 of 10 hours; steps 1 to 3 form a program run three times.
void RepeatedProgram(CSystemData& d)
{
    studyrecords::RepeatedProgram(d, 3);
}

// ---- the post-recovery block ----------------------------------------------------------------

TEST_F(PumpPageTest, InstantGroupShowsNoDataInADisabledPostRecoveryBlock)
{
    Build();
    EXPECT_EQ(view->m_nCurrentPage, 4);
    EXPECT_EQ(view->m_bPumpGraphShown, 0);
    EXPECT_EQ(view->m_bBuildingPage, 0);
    // Without a post-recovery setup, each field of the block reads "No Data" and is greyed out.
    for (UINT id : {2327u, 2328u, 2329u, 2330u, 2331u, 2332u, 2405u}) {
        EXPECT_EQ(ui.Text(id), "No Data") << id;
        EXPECT_FALSE(ui.Enabled(id)) << id;
    }
    EXPECT_FALSE(ui.Enabled(2610));
    for (UINT id : {2320u, 2321u, 2322u, 2422u, 2323u})
        EXPECT_TRUE(ui.Visible(id)) << id;
    EXPECT_EQ(ui.Text(2320), "<< Back");
    EXPECT_EQ(ui.Text(2422), "Graph Screen");
}

TEST_F(PumpPageTest, RcvGroupShowsTheExchangeBeforeTheStartByTheFlushTime)
{
    Build(PostRecovery);
    EXPECT_TRUE(ui.Enabled(2327));
    // The exchange shown in 2330 lies the "0(days) 8:00" of 2328 after the 12:00 shown in 2327.
    EXPECT_EQ(ui.Text(2327), "13/05/07 12:00");
    EXPECT_EQ(ui.Text(2330), "13/05/07 20:00");
    // 2405 is not compared as text: its date must parse to a non-zero value that lies after the
    // exchange and before the protocol start.
    const PackedDateTime latest = Date(ui.Text(2405));
    ASSERT_NE(latest, 0u);
    EXPECT_LT(CSystemData::LocalSecondsOfPacked(latest), CSystemData::LocalSecondsOfPacked(Date(kStart)));
    EXPECT_LT(CSystemData::LocalSecondsOfPacked(Date(ui.Text(2330))), CSystemData::LocalSecondsOfPacked(latest));
    EXPECT_EQ(ui.Text(2328), "0(days) 8:00");
    EXPECT_EQ(ui.Text(2329), "2.5(ul/hr)");
    EXPECT_EQ(ui.Text(2331), "13/05/07 18:30");
    EXPECT_EQ(ui.Text(2332), "120(ul)");
}

// ---- the step table -------------------------------------------------------------------------

TEST_F(PumpPageTest, ConstantGroupShowsOneRow)
{
    Build();
    EXPECT_EQ(ui.Text(2630), "Step1");
    // A constant protocol has one step, so no second step label is created and only the first step
    // row is visible.
    EXPECT_FALSE(ui.Exists(2631));
    EXPECT_TRUE(ui.Visible(2333));
    EXPECT_FALSE(ui.Visible(2334));
    EXPECT_EQ(ui.Text(2333), "4.00");
    EXPECT_EQ(ui.Text(2343), CSystemData::FormatDurationDays(500));
    EXPECT_EQ(ui.Text(2353), kStart);
    EXPECT_EQ(ui.Text(2363), "13/05/12 04:00");
    EXPECT_EQ(ui.Text(2373), "10.0");
}

TEST_F(PumpPageTest, RepeatedProgramShowsItsStartOnItsFirstStepAndItsEndAfterAllPasses)
{
    Build(RepeatedProgram);
    // Steps 1 to 3 form one program: step 1 shows where the program starts and step 3 where its
    // third pass ends, steps 2 and 3 show no start, steps 1 and 2 no end, and step 4 starts where
    // the passes end.
    const char* starts[5] = {"13/05/08 00:00", "13/05/08 10:00", kNoDate, kNoDate, "13/05/12 04:00"};
    const char* ends[5] = {"13/05/08 10:00", kNoDate, kNoDate, "13/05/12 04:00", "13/05/12 14:00"};
    // The program label carries the pass count: (3) on each step of the repeated program, (1) on
    // the single steps.
    const char* programs[5] = {"P1T(1)", "P2T(3)", "P2T(3)", "P2T(3)", "P3T(1)"};
    for (int s = 0; s < 5; ++s) {
        EXPECT_TRUE(ui.Visible(2333 + s)) << s;
        EXPECT_EQ(ui.Text(2353 + s), starts[s]) << s;
        EXPECT_EQ(ui.Text(2363 + s), ends[s]) << s;
        EXPECT_EQ(ui.Text(3300 + s), programs[s]) << s;
    }
    EXPECT_EQ(ui.Text(2334), "2.00");
    EXPECT_EQ(ui.Text(2374), "2.0");
    EXPECT_FALSE(ui.Visible(2338));
}

// ---- the reservoir plan ---------------------------------------------------------------------

TEST_F(PumpPageTest, InitialVolumeThatOutlastsTheProtocolClosesEveryRefillRow)
{
    // An initial 900 ul fills the reservoir, so no refill date and no refill row opens.
    Build([](CSystemData& d) { d.m_animals[0].m_nInitialVolumeSetting = 900; });
    EXPECT_EQ(ui.Text(2384), "900(ul)");
    EXPECT_EQ(ui.Text(2383), "");
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(ui.Text(2395 + i), "") << i;
        EXPECT_EQ(ui.Text(2385 + i), "") << i;
    }
    EXPECT_FALSE(ui.Visible(2404));
}

TEST_F(PumpPageTest, RefillRowsOpenOneByOne)
{
    Build();
    EXPECT_NE(ui.Text(2383), "");
    EXPECT_EQ(ui.Text(2395), "0(ul)"); // the first row is open and empty
    EXPECT_EQ(ui.Text(2396), "");
    // The test calls the kill-focus handler itself after setting the text; the handler then fills
    // the row's date and opens the next row.
    ui.SetText(2395, "200");
    view->OnKillfocusRefillVolume();
    EXPECT_NE(ui.Text(2385), "");
    EXPECT_LT(CSystemData::LocalSecondsOfPacked(Date(ui.Text(2383))),
              CSystemData::LocalSecondsOfPacked(Date(ui.Text(2385))));
    EXPECT_EQ(ui.Text(2396), "0(ul)"); // the next row opened
    EXPECT_EQ(ui.Text(2397), "");
    // 0 closes the plan at that row: what follows it empties.
    ui.SetText(2395, "0");
    view->OnKillfocusRefillVolume();
    EXPECT_EQ(ui.Text(2385), "");
    EXPECT_EQ(ui.Text(2396), "");
}

TEST_F(PumpPageTest, VolumeAboveTheCapacityIsRefusedAndBackKeepsTheStoredOne)
{
    Build();
    // 950 ul is above the 900 ul reservoir that Store sets up.
    ui.Type(2384, "950");
    ExpectMessageBox(msg::kRefillOverCapacity, IDOK,
                     "You will exceed reservoir capacity if you refill with this volume.");
    // Trying to move on to the first refill row leaves the focus in the refused field.
    ui.Focus(2395);
    EXPECT_EQ(ui.Focused(), 2384u);
    EXPECT_EQ(ui.Text(2384), "950"); // the text stays as typed

    view->OnPumpBack(); // "<< Back"
    EXPECT_EQ(view->m_nCurrentPage, 3);
    // Back does not store the refused 950: the record still has 200 ul, which the pump settings
    // hold as 20000 hundredths of a microlitre.
    const Record stored = Stored();
    EXPECT_EQ(stored->m_animals[0].m_nInitialVolumeSetting, 200);
    EXPECT_EQ(stored->m_pumpSettings[0].m_nCurrentVolume, 20000);
    EXPECT_EQ(stored->m_pumpSettings[0].m_nInitialVolume, 200);
}

TEST_F(PumpPageTest, RefillAboveTheCapacityIsRefusedWithTheFocusOnItsRow)
{
    Build();
    ui.SetText(2395, "901");
    ExpectMessageBox(msg::kRefillOverCapacity, IDOK);
    view->OnKillfocusRefillVolume();
    EXPECT_EQ(ui.Focused(), 2395u);
}

// ---- saving ---------------------------------------------------------------------------------

struct SaveCase {
    // Whether the post-recovery setup is applied, and the date text that the initial log entry
    // must carry.
    bool rcv;
    const char* logTime;
};

class PumpPageSaveTest : public PumpPageTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(PumpPageSaveTest, SaveRestartsTheRefillLogWithTheInitialVolume)
{
    const SaveCase& c = GetParam();
    // Five log entries and a value in the second one are stored first, so the test can see saving
    // cut the log back to one entry.
    Build([&](CSystemData& d) {
        if (c.rcv) PostRecovery(d);
        d.m_animals[0].m_nRefillCount = 5;
        d.m_animals[0].m_nRefillLogVolume[1] = 77;
    });
    // The texts carry the "(ul)" unit as the page shows them; saving takes 300 and 150 out of
    // them.
    ui.SetText(2384, "300(ul)");
    ui.SetText(2395, "150(ul)");
    view->SavePumpPage();
    const Record stored = Stored();
    const CAnimalRecord& animal = stored->m_animals[0];
    EXPECT_EQ(animal.m_nInitialVolumeSetting, 300);
    EXPECT_EQ(stored->m_pumpSettings[0].m_nCurrentVolume, 30000);
    EXPECT_EQ(stored->m_pumpSettings[0].m_nInitialVolume, 300);
    EXPECT_EQ(animal.m_nPlannedRefill[0], 150);
    // Only the first refill was typed, and the second planned refill is 0.
    EXPECT_EQ(animal.m_nPlannedRefill[1], 0);
    EXPECT_EQ(animal.m_nRefillCount, 1);
    EXPECT_EQ(animal.m_nRefillLogDateTime[0], Date(c.logTime));
    EXPECT_EQ(animal.m_nRefillLogVolume[0], 300);
    EXPECT_EQ(animal.m_strRefillLogRemark[0], "Initial Volume");
}

// Without recovery the initial volume is logged at the protocol start; with it, at 13/05/07 20:00,
// the exchange time that the post-recovery block shows.
INSTANTIATE_TEST_SUITE_P(Modes, PumpPageSaveTest,
                         ::testing::Values(SaveCase{false, kStart}, SaveCase{true, "13/05/07 20:00"}));

// ---- the animal selector --------------------------------------------------------------------

TEST_F(PumpPageTest, SelectorShowsTheGroupsAndAnimalsWithTheCurrentOnesChosen)
{
    // Making animal 1 current puts both selectors on it: group index 0 and animal index 1, whose
    // id reads A1-2.
    Build([](CSystemData& d) { d.m_groups[0].m_nCurrentAnimal = 1; });
    EXPECT_EQ(view->m_nSel2163, 0);
    EXPECT_EQ(view->m_nSel2324, 1);
    EXPECT_EQ(ui.Text(2324), "A1-2");
    EXPECT_EQ(ui.Text(2163), "G1");
}

TEST_F(PumpPageTest, SelectorStaysOnThePageForAReadyAnimalAndGoesToAnimalsOtherwise)
{
    Build([](CSystemData& d) {
        // Animal 2 is put back to setup state 1, while the others keep the state 3 that Store
        // gives them.
        d.m_animals[2].m_nSetupState = 1;
        d.m_animals[1].m_nInitialVolumeSetting = 333;
    });
    // Choosing a ready animal stores it as current, stays on the page, loads its values (here its
    // 333 ul initial volume) and asks for a graph redraw.
    ui.Select(2324, 1);
    EXPECT_EQ(view->m_nCurrentPage, 4);
    EXPECT_EQ(Stored()->m_groups[0].m_nCurrentAnimal, 1);
    EXPECT_EQ(ui.Text(2384), "333(ul)");
    EXPECT_EQ(view->m_bGraphRedraw, 1);

    // Choosing the state-1 animal still stores it as current, but the view moves to page 3.
    ui.Select(2324, 2);
    EXPECT_EQ(view->m_nCurrentPage, 3);
    EXPECT_EQ(Stored()->m_groups[0].m_nCurrentAnimal, 2);
}

TEST_F(PumpPageTest, CurrentAnimalOutOfRangeInTheFileIsHeldInRange)
{
    Build([](CSystemData& d) {
        // 5000 is beyond every animal record, so the page falls back to the last one, index 49,
        // whose 444 ul volume the test looks for.
        d.m_groups[0].m_nCurrentAnimal = 5000;
        d.m_animals[49].m_nInitialVolumeSetting = 444;
    });
    EXPECT_EQ(view->m_nCurrentPage, 4);
    EXPECT_EQ(ui.Text(2384), "444(ul)"); // the last animal of the group's records
}

} // namespace
