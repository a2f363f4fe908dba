// The Status Manager pages: what pages 5 and 6 show of an animal, the start
// entry, the refill log and its buttons, the alarm rule and its blink, the
// minute refresh of the remaining volumes, the calculator row and "Print
// Report".
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "modes/ConcentrationCalcDlg.h"
#include "platform/gui/Print.h"
#include "pump/InfusionCalc.h"
#include "resources/MessageIds.h"
#include "tests/gui/MainViewFixture.h"
#include "tests/support/TimeFixtures.h"

using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

using Record = SystemRecord;
using Edit = std::function<void(CSystemData&)>;

PackedDateTime Date(const char* text)
{
    return CSystemData::ParseDateTime(text);
}

// The study start, 15 hours after the fixed clock (13/05/07 09:00). So by default nothing has been
// infused, and the remaining volume still equals what was loaded.
constexpr const char* kStart = "13/05/08 00:00";
// What a start or end cell shows for a step that has no date of its own, as the steps inside a
// repeated block do in the first test.
constexpr const char* kNoDate = "--/--/-- --:--";

// Formats one pixel as "r,g,b" in decimal, so a failed colour check prints something readable. The
// blink tests call it on the middle pixel of a grabbed indicator cell.
std::string Rgb(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

// The clock and time-zone members make every clock-based value in these tests fixed: the refreshed
// remaining volumes, the "Auto Date" stamp and the blink state.
class StatusPagesTest : public MainViewTest {
protected:
    StatusPagesTest() : MainViewTest(StartPage::Left) {}

    // Clears the forced "no printer" state so that one print test cannot leave it set for the
    // next. It also moves the view off pages 5 and 6 before the base teardown runs.
    void TearDown() override
    {
        pf::ForceNoPrinterDC(false);
        view->m_nCurrentPage = 10;
        MainViewTest::TearDown();
    }

    // Two downloaded groups "G1" and "G2" of three animals; animal 0 of
    // group 0 is current. Each runs a constant 10.0 ul/hr for 50 hours from
    // kStart (not begun yet: the clock stands a day before) with 200 ul
    // loaded and 200 ul remaining, alarm at 100 ul; `edit` changes it.
    static void Store(const Edit& edit = {})
    {
        // A reservoir volume of 900 is the capacity the refill-button cases check against.
        // "AtCapacityPlus50" shows that 950 ul is still accepted.
        auto d = studyrecords::NewRecord();
        d->m_fundamentals.m_nReservoirVolume = 900;
        // Two groups of three animals, each on a constant schedule starting at kStart.
        studyrecords::ConstantStudy(*d, 2, 3, Date(kStart));
        CProtocolHeader& h = d->m_header;
        h.m_strStudyNumber = "S-1";
        h.m_strCompound = "Compound";
        // Concentration 125000 with unit 1 is what the list page shows as "12.5(mg/ml)".
        h.m_nConcentration = 125000;
        h.m_nConcentrationUnit = 1;
        // These weight limits are what a typed weight is held to (400 and 100). With them, the
        // graph page shows "250" for 3333.
        h.m_nMaxAnimalWeight = 400;
        h.m_nMinAnimalWeight = 100;
        // The groups get state 7 and the animals setup state 7. The animals-page blink test treats
        // a setup state of 3 as "not yet downloaded", and there the blink stops.
        for (int g = 0; g < 2; ++g)
            d->m_groups[g].m_nGroupState = 7;
        studyrecords::ForEachAnimal(*d, [](CAnimalRecord& animal, CPumpSettingRecord& pump) {
            animal.m_nSetupState = 7;
            // kStart plus 50 hours. The constant-schedule row shows this end unchanged.
            animal.m_nEndDateTime = Date("13/05/10 02:00");
            animal.m_nAlarmSetting = 100;
            // The current volume is in 0.01 ul units, so 20000 shows as "200.00" in 2426. The
            // alarm of 100 ul is compared with it at that scale, as 10000.
            pump.m_nCurrentVolume = 20000;
            // The list page shows the calibration factor verbatim in 2704.
            pump.m_nCalibrationFactor = 1010;
        });
        // The test's edit runs before the record is saved, so it overrides every default set
        // above.
        studyrecords::Store(*d, edit);
    }

    // Storing must come first: each build call reads the saved record when it lays out its page
    // (page 5 here, page 6 below).
    void BuildList(const Edit& edit = {})
    {
        Store(edit);
        view->BuildStatusListPage();
    }
    void BuildGraph(const Edit& edit = {})
    {
        Store(edit);
        view->BuildStatusGraphPage();
    }

    // UTC with the clock at 2013-05-07 09:00. That is the date "Auto Date" stamps, and the time
    // the minute refresh measures elapsed infusion from.
    testsupport::ScopedTimeZone zone{"UTC0"};
    testsupport::ScopedFixedClock clock{2013, 5, 7, 9, 0};
};

void PostRecovery(CSystemData& d)
{
    // Gives the current animal a post-recovery (RCV) block. On the list page, 2327 shows its
    // "13/05/06 12:00" and the related fields become enabled.
    studyrecords::PostRecovery(d, "13/05/06 12:00");
}

// Steps 1..5 of 10 hours at 1.0 .. 5.0 ul/hr; steps 2 to 4 form a program run five times.
void RepeatedBlock(CSystemData& d)
{
    studyrecords::RepeatedProgram(d, 5);
}

// ---- what the pages show ---------------------------------------------------------------------------

TEST_F(StatusPagesTest, ListPageOfAnUploadedVariableRcvAnimalWithARepeatedBlock)
{
    // Combines the post-recovery block, the repeated program and an uploaded pump. This exercises
    // each part of the list page at once.
    BuildList([](CSystemData& d) {
        PostRecovery(d);
        RepeatedBlock(d);
        // With upload state 2, the expected remaining volume is computed from the drive time of
        // 150, not from the clock.
        d.m_animals[0].m_nUploadState = 2;
        d.m_pumpSettings[0].m_nDriveTime = 150; // 15 hours
    });
    EXPECT_EQ(view->m_nCurrentPage, 5);
    EXPECT_EQ(ui.Text(2600), "Status Manager of Pump");
    EXPECT_EQ(ui.Text(2607), "Animal Number & ID");
    EXPECT_EQ(ui.Text(2700), "Study");
    EXPECT_EQ(ui.Text(2701), "S-1");
    EXPECT_EQ(ui.Text(2703), "12.5(mg/ml)");
    EXPECT_EQ(ui.Text(2704), "1010");

    // Step 1 opens and ends; steps 2-4 run five times, the block's end on step 4.
    const char* const starts[5] = {"13/05/08 00:00", "13/05/08 10:00", kNoDate, kNoDate, "13/05/14 16:00"};
    // Worked ends: step 1 runs 00:00 to 10:00 on 13/05/08. Steps 2-4 take 30 hours per pass, so
    // five passes add 150 hours and end at 13/05/14 16:00. Step 5 adds 10 more hours.
    const char* const ends[5] = {"13/05/08 10:00", kNoDate, kNoDate, "13/05/14 16:00", "13/05/15 02:00"};
    // Each of the five schedule rows must be visible, show its start and end, and show a
    // one-decimal rate ("1.0" to "5.0"). A row control 2630+s must also exist for each.
    for (int s = 0; s < 5; ++s) {
        EXPECT_TRUE(ui.Visible(2353 + s)) << s;
        EXPECT_EQ(ui.Text(2353 + s), starts[s]) << s;
        EXPECT_EQ(ui.Text(2363 + s), ends[s]) << s;
        CString rate;
        rate.Format("%.1f", s + 1.0);
        EXPECT_EQ(ui.Text(2373 + s), rate) << s;
        EXPECT_TRUE(ui.Exists(2630 + s)) << s;
    }
    EXPECT_EQ(ui.Text(3301), "P2T(5)");
    EXPECT_EQ(ui.Text(3304), "P3T(1)");
    // There is no sixth step: no row control 2635 and no visible sixth start field.
    EXPECT_FALSE(ui.Exists(2635));
    EXPECT_FALSE(ui.Visible(2358));
    // A start is set: the field cannot be typed into.
    EXPECT_TRUE(view->m_pEdit2353[0]->GetStyle() & ES_READONLY);

    // Unlike the constant group in the next test, here the post-recovery fields are enabled and
    // hold dates, a rate and a volume.
    EXPECT_TRUE(ui.Enabled(2327));
    EXPECT_EQ(ui.Text(2327), "13/05/06 12:00");
    EXPECT_EQ(ui.Text(2330), "13/05/07 20:00");
    EXPECT_EQ(ui.Text(2329), "2.5(ul/hr)");
    EXPECT_EQ(ui.Text(2331), "13/05/07 18:30");
    EXPECT_EQ(ui.Text(2332), "120(ul)");
    // The latest exchange lies before the start.
    const PackedDateTime to = Date(ui.Text(2405));
    EXPECT_NE(to, 0u);
    EXPECT_LT(CSystemData::LocalSecondsOfPacked(to), CSystemData::LocalSecondsOfPacked(Date(kStart)));

    // The uploaded pump's remaining volume: what was left when it stopped.
    const Record d = Stored();
    const double infused = CInfusionCalc().InfusedVolumeUntil(*d, 0, 150);
    EXPECT_GT(infused, 0);
    CString remaining;
    remaining.Format("%.2f", static_cast<int>(20000 - infused) / 100.0);
    EXPECT_EQ(ui.Text(2426), remaining);
    // The list page shows the alarm setting, leaves the weight field empty and shows the
    // concentration without its unit. The unit combo 3335 is disabled.
    EXPECT_EQ(ui.Text(2427), "100");
    EXPECT_EQ(ui.Text(3333), "");
    EXPECT_EQ(ui.Text(3334), "12.5");
    EXPECT_FALSE(ui.Enabled(3335));
}

TEST_F(StatusPagesTest, InstantGroupShowsNoDataInADisabledPostRecoveryBlock)
{
    // The default record has no post-recovery block, so every field of that block reads "No Data"
    // and is disabled.
    BuildList();
    for (UINT id : {2327u, 2328u, 2329u, 2330u, 2331u, 2332u, 2405u}) {
        EXPECT_EQ(ui.Text(id), "No Data") << id;
        EXPECT_FALSE(ui.Enabled(id)) << id;
    }
    // The controls 2610 to 2620 are disabled along with that block.
    for (UINT id : {2610u, 2612u, 2613u, 2614u, 2615u, 2616u, 2617u, 2618u, 2619u, 2620u})
        EXPECT_FALSE(ui.Enabled(id)) << id;
    // A constant schedule: one row, its start and end as stored.
    EXPECT_TRUE(ui.Exists(2630));
    EXPECT_FALSE(ui.Exists(2631));
    EXPECT_EQ(ui.Text(2353), kStart);
    EXPECT_EQ(ui.Text(2363), "13/05/10 02:00");
    EXPECT_EQ(ui.Text(2373), "10.0");
}

TEST_F(StatusPagesTest, GraphPageShowsTheWeightAndStartsTheTimersOnce)
{
    // The graph page differs from the list page in its label text, the weight shown, the missing
    // 2621 and the hidden schedule fields.
    BuildGraph();
    EXPECT_EQ(view->m_nCurrentPage, 6);
    EXPECT_EQ(ui.Text(2607), "Animal Number / ID");
    EXPECT_EQ(ui.Text(3333), "250");
    EXPECT_FALSE(ui.Exists(2621));
    EXPECT_FALSE(ui.Visible(2353));
    EXPECT_TRUE(ui.Visible(3001));
    // The alarm edit sits 10 pixels further right on page 6 than on page 5. The weight field
    // accepts 15 characters here but only 5 on the list page.
    CRect alarm;
    view->m_pEdit2427->GetWindowRect(&alarm);
    host.ScreenToClient(&alarm);
    EXPECT_EQ(alarm, CRect(150, 612, 220, 634));
    EXPECT_EQ(view->m_pEdit3333->GetLimitText(), 15);
    // Building page 6 starts both timers. Keeping the blink id across a switch to the list page
    // and back shows that the timers are not started anew.
    EXPECT_NE(view->m_nBlinkTimer, 0u);
    EXPECT_NE(view->m_nRefreshTimer, 0u);
    const UINT blink = view->m_nBlinkTimer;

    // "List Screen" and back: the list page's own limits and place, the same timers.
    ui.Click(2434);
    EXPECT_EQ(view->m_nCurrentPage, 5);
    view->m_pEdit2427->GetWindowRect(&alarm);
    host.ScreenToClient(&alarm);
    EXPECT_EQ(alarm, CRect(140, 612, 210, 634));
    EXPECT_EQ(view->m_pEdit3333->GetLimitText(), 5);
    EXPECT_EQ(view->m_pEdit3334->GetLimitText(), 10);
    EXPECT_EQ(ui.Text(3333), "");
    ui.Click(2422);
    EXPECT_EQ(view->m_nCurrentPage, 6);
    EXPECT_EQ(view->m_nBlinkTimer, blink);
    EXPECT_TRUE(view->m_bModified);
}

TEST_F(StatusPagesTest, PageSwitchesKeepTheTypedAlarmSettingAndBackGoesToTheAnimals)
{
    // A typed alarm setting is saved on each page change. That holds both for 2422 and for 2432,
    // which leads to page 3.
    BuildList();
    ui.SetText(2427, "150");
    ui.Click(2422);
    EXPECT_EQ(Stored()->m_animals[0].m_nAlarmSetting, 150);
    ui.SetText(2427, "75");
    ui.Click(2432);
    EXPECT_EQ(view->m_nCurrentPage, 3);
    EXPECT_EQ(Stored()->m_animals[0].m_nAlarmSetting, 75);
}

// ---- the refill log shown -----------------------------------------------------------------------------

struct LogCase {
    // The log slots are always filled with 30 entries. Only this count varies, so the test sees
    // how the page reads the count.
    int stored;    // refill count written to the file
    int newest;    // entry shown in row 0, -1 for none
    int rowsShown; // rows with an entry
};

// Runs the list-page test once for each LogCase.
class StatusLogRowsTest : public StatusPagesTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(StatusLogRowsTest, NewestFirstAndAtMostTheLogSize)
{
    // Entry e has volume 10+e, remark "r<e>" and a date e hours after 13/05/01. This lets row i be
    // matched to entry newest-i.
    const LogCase& c = GetParam();
    BuildList([&](CSystemData& d) {
        CAnimalRecord& animal = d.m_animals[0];
        animal.m_nRefillCount = c.stored;
        for (int e = 0; e < 30; ++e) {
            animal.m_nRefillLogDateTime[e] = Date("13/05/01 00:00") + 100 * e; // e hours later
            animal.m_nRefillLogVolume[e] = 10 + e;
            animal.m_strRefillLogRemark[e].Format("r%d", e);
        }
    });
    // There are ten rows: date 2385+i, volume 2395+i and remark 2530+i. Rows with no entry show
    // "No Data" and an empty remark.
    for (int i = 0; i < 10; ++i) {
        if (i < c.rowsShown) {
            const int e = c.newest - i;
            CString volume, remark;
            volume.Format("%d(ul)", 10 + e);
            remark.Format("r%d", e);
            EXPECT_EQ(ui.Text(2395 + i), volume) << i;
            EXPECT_EQ(ui.Text(2530 + i), remark) << i;
            EXPECT_EQ(ui.Text(2385 + i), CSystemData::FormatPackedDateTime(Date("13/05/01 00:00") + 100 * e)) << i;
        } else {
            EXPECT_EQ(ui.Text(2385 + i), "No Data") << i;
            EXPECT_EQ(ui.Text(2395 + i), "No Data") << i;
            EXPECT_EQ(ui.Text(2530 + i), "") << i;
        }
    }
}

// With a count of 3, rows 0-2 show entries 2, 1 and 0. Counts of 30 and 31 both show entries 29
// down to 20. A count of -1 shows no rows.
INSTANTIATE_TEST_SUITE_P(Counts, StatusLogRowsTest,
                         ::testing::Values(LogCase{3, 2, 3}, LogCase{30, 29, 10}, LogCase{31, 29, 10},
                                           LogCase{-1, -1, 0}));

// ---- the start entry ------------------------------------------------------------------------------------

TEST_F(StatusPagesTest, AStartTypedIntoAnEmptyFirstRowSetsEndAndFirstRefillDate)
{
    // With no start stored, the first start field shows "00/0/0 0:00" and stays editable.
    BuildList([](CSystemData& d) { d.m_pumpSettings[0].m_nStartDateTime = 0; });
    EXPECT_EQ(ui.Text(2353), "00/0/0 0:00");
    EXPECT_FALSE(view->m_pEdit2353[0]->GetStyle() & ES_READONLY);

    // A text that is no date: the message, the text stays, nothing stored.
    ui.Type(2353, "13/13/09 08:00");
    ExpectMessageBox(msg::kWrongDateTime, IDOK);
    ui.Focus(2429);
    EXPECT_EQ(ui.Text(2353), "13/13/09 08:00");
    EXPECT_EQ(Stored()->m_pumpSettings[0].m_nStartDateTime, 0u);

    // A valid start, confirmed, is stored. It sets the end 50 hours later and dates the first
    // refill entry at the start. The page is then rebuilt with the field read-only.
    ui.Type(2353, "13/05/09 08:00");
    ExpectMessageBox(msg::kAskSure, IDYES);
    ui.Focus(2429);
    const Record d = Stored();
    EXPECT_EQ(d->m_pumpSettings[0].m_nStartDateTime, Date("13/05/09 08:00"));
    EXPECT_EQ(d->m_animals[0].m_nEndDateTime, Date("13/05/11 10:00")); // 50 hours on
    EXPECT_EQ(d->m_animals[0].m_nRefillLogDateTime[0], Date("13/05/09 08:00"));
    EXPECT_EQ(view->m_nCurrentPage, 5);
    EXPECT_EQ(ui.Text(2353), "13/05/09 08:00");
    EXPECT_TRUE(view->m_pEdit2353[0]->GetStyle() & ES_READONLY);
}

// The box of the start check takes the focus from the field the user went
// to; that field's own check does not run meanwhile.
TEST_F(StatusPagesTest, NoSecondFieldCheckRunsWhileTheStartChecksBoxIsUp)
{
    // Setting 3333 to 900, outside its 100 to 400 limits, would make its own check rewrite it. Its
    // text staying "900" and only one box appearing show that the check did not run.
    BuildList([](CSystemData& d) { d.m_pumpSettings[0].m_nStartDateTime = 0; });
    ui.SetText(3333, "900");
    ui.Type(2353, "bad");
    ExpectMessageBox(msg::kWrongDateTime, IDOK);
    ui.Focus(3333);
    EXPECT_EQ(pf::test::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(ui.Text(3333), "900");
    EXPECT_FALSE(view->m_bInFieldCheck);
}

// With a post-recovery block, the first refill entry is dated at the stored exchange "From" time
// rather than at the typed start.
TEST_F(StatusPagesTest, AStartOfAnRcvGroupDatesTheFirstRefillAtTheExchangeWindow)
{
    BuildList([](CSystemData& d) {
        PostRecovery(d);
        d.m_pumpSettings[0].m_nStartDateTime = 0;
    });
    ui.Type(2353, "13/05/09 08:00");
    ExpectMessageBox(msg::kAskSure, IDYES);
    ui.Focus(2429);
    const Record d = Stored();
    const PackedDateTime from = d->m_animals[0].m_nExchangeFromDateTime;
    EXPECT_NE(from, 0u);
    EXPECT_LT(CSystemData::LocalSecondsOfPacked(from), CSystemData::LocalSecondsOfPacked(Date("13/05/09 08:00")));
    EXPECT_EQ(d->m_animals[0].m_nRefillLogDateTime[0], from);
    // "From" lies before "To", which lies before the start.
    EXPECT_LT(CSystemData::LocalSecondsOfPacked(from), CSystemData::LocalSecondsOfPacked(Date(ui.Text(2405))));
}

// ---- the refill buttons ----------------------------------------------------------------------------------

struct ButtonCase {
    // A case name, which also becomes the test suffix.
    const char* name;
    UINT button;            // 2424 "Auto Date", 2421 "Enter", 2425 "Delete"
    const char* date;       // 2429
    const char* volume;     // 2430
    int remaining;          // stored remaining volume, 0.01 ul
    int loaded;             // stored loaded volume, ul
    int count;              // stored log entries
    // When this is set, the click must show exactly this box and leave the stored volumes and
    // count unchanged.
    unsigned message;       // the refusal, 0 when it goes through
    int remainingAfter = 0; // stored, when it went through
    int loadedAfter = 0;    // stored, when it went through
};

// Runs the button test once for each ButtonCase.
class StatusButtonTest : public StatusPagesTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(StatusButtonTest, ChecksThenLogs)
{
    const ButtonCase& c = GetParam();
    BuildList([&](CSystemData& d) {
        d.m_pumpSettings[0].m_nCurrentVolume = c.remaining;
        d.m_pumpSettings[0].m_nInitialVolume = c.loaded;
        CAnimalRecord& animal = d.m_animals[0];
        animal.m_nRefillCount = c.count;
        for (int e = 0; e < c.count; ++e) {
            animal.m_nRefillLogDateTime[e] = Date("13/05/01 00:00") + 100 * e;
            // The last entry holds 120 ul, so "Delete" takes back a known volume. Earlier entries
            // hold e+1 ul.
            animal.m_nRefillLogVolume[e] = e == c.count - 1 ? 120 : e + 1;
            animal.m_strRefillLogRemark[e].Format("r%d", e);
        }
    });
    const Record stored = Stored();
    // The count is read back as stored, so the refusal checks compare with what the page actually
    // had.
    const int countBefore = stored->m_animals[0].m_nRefillCount;
    ui.SetText(2429, c.date);
    ui.SetText(2430, c.volume);
    ui.SetText(2540, "note");
    // The answer is queued before the click. A refusal is acknowledged with OK, and the delete
    // question with No. A case that goes through answers its confirmation Yes.
    if (c.message) {
        ExpectMessageBox(c.message, c.message == msg::kAskDeleteLastRefill ? IDNO : IDOK);
    } else {
        ExpectMessageBox(c.button == 2425 ? msg::kAskDeleteLastRefill : msg::kAskSure, IDYES);
    }
    ui.Click(c.button);
    // Each click must show exactly one box, whichever way it ends.
    EXPECT_TRUE(pf::test::MessageBoxesShown().size() == 1) << c.name;
    const Record d = Stored();
    const CAnimalRecord& animal = d->m_animals[0];
    const CPumpSettingRecord& pump = d->m_pumpSettings[0];
    if (c.message) {
        EXPECT_EQ(animal.m_nRefillCount, countBefore) << c.name;
        EXPECT_EQ(pump.m_nCurrentVolume, c.remaining) << c.name;
        EXPECT_EQ(pump.m_nInitialVolume, c.loaded) << c.name;
        return;
    }
    EXPECT_EQ(pump.m_nCurrentVolume, c.remainingAfter) << c.name;
    EXPECT_EQ(pump.m_nInitialVolume, c.loadedAfter) << c.name;
    // Deleting lowers the count by one and zeroes the freed volume slot.
    if (c.button == 2425) {
        EXPECT_EQ(animal.m_nRefillCount, c.count - 1);
        EXPECT_EQ(animal.m_nRefillLogVolume[c.count - 1], 0);
        return;
    }
    // Enter and "Auto Date" both add an entry, up to the 30 slots. The new entry takes the typed
    // remark and the volume parsed from the text.
    const int n = std::min(c.count + 1, 30);
    EXPECT_EQ(animal.m_nRefillCount, n) << c.name;
    EXPECT_EQ(animal.m_strRefillLogRemark[n - 1], "note") << c.name;
    EXPECT_EQ(animal.m_nRefillLogVolume[n - 1], CSystemData::ParseSignedScaledDecimal(c.volume, 0)) << c.name;
    // "Auto Date" stamps the fixed clock time, not the typed date.
    if (c.button == 2424)
        EXPECT_EQ(animal.m_nRefillLogDateTime[n - 1], Date("13/05/07 09:00"));
    else
        EXPECT_EQ(animal.m_nRefillLogDateTime[n - 1], Date(c.date));
    // The 31st refill pushes out entry 0. Entry 1 (volume 2, remark "r1", 01:00) becomes the
    // first.
    if (c.count == 30) {
        // The oldest went; the others moved down together.
        EXPECT_EQ(animal.m_strRefillLogRemark[0], "r1");
        EXPECT_EQ(animal.m_nRefillLogVolume[0], 2);
        EXPECT_EQ(animal.m_nRefillLogDateTime[0], Date("13/05/01 01:00"));
    }
    // After an entry is added, the page shows it in row 0 and clears the volume field.
    EXPECT_EQ(ui.Text(2395), CString((std::to_string(animal.m_nRefillLogVolume[n - 1]) + "(ul)").c_str()));
    EXPECT_EQ(ui.Text(2430), "");
}

// Worked cases: 950 ul into an empty pump stores 95000 and 950, but 0.01 ul already present is
// refused. Taking 60 from 50 ul is refused, while taking 20 leaves 3000 and 30. Adding 40 to 100
// ul gives 14000 and 140. Deleting 120 with 50 left leaves 0 and 0. "EnterOverCapacity" also has
// month 13 yet gets the capacity message, so the volume is checked before the date.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusButtonTest,
    ::testing::Values(
        // Capacity 900 ul: up to 950 ul may be in the reservoir.
        ButtonCase{"AtCapacityPlus50", 2424, "", "950", 0, 0, 0, 0, 95000, 950},
        ButtonCase{"AboveCapacityPlus50", 2424, "", "950", 1, 0, 0, msg::kRefillOverCapacity},
        ButtonCase{"NoVolume", 2424, "", "0", 0, 0, 0, msg::kSetUpVolumeFirst},
        ButtonCase{"CorrectionBelowZero", 2424, "", "-60", 5000, 50, 0, msg::kVolumeInvalid},
        ButtonCase{"Correction", 2421, "13/05/06 10:00", "-20", 5000, 50, 0, 0, 3000, 30},
        ButtonCase{"EnterWithoutDate", 2421, "", "10", 0, 0, 0, msg::kSetUpDateOrVolumeFirst},
        ButtonCase{"EnterWithoutVolume", 2421, "13/05/06 10:00", "", 0, 0, 0, msg::kSetUpDateOrVolumeFirst},
        ButtonCase{"EnterMonth13", 2421, "13/13/06 10:00", "10", 0, 0, 0, msg::kWrongDateTime},
        ButtonCase{"EnterOverCapacity", 2421, "13/13/06 10:00", "951", 0, 0, 0, msg::kRefillOverCapacity},
        ButtonCase{"ThirtyFirstRefill", 2421, "13/05/06 10:00", "40", 10000, 100, 30, 0, 14000, 140},
        ButtonCase{"DeleteFromEmptyLog", 2425, "", "", 5000, 50, 0, msg::kNoRefillLog},
        ButtonCase{"DeleteAnswerNo", 2425, "", "", 5000, 50, 2, msg::kAskDeleteLastRefill},
        ButtonCase{"Delete120With50Left", 2425, "", "", 5000, 100, 1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the alarm, the blink and the minute refresh ---------------------------------------------------------

TEST_F(StatusPagesTest, AnAnimalIsAlarmedOnlyBelowItsSetting)
{
    // The two animals sit exactly at and just below the 100 ul setting. Group 0 holds both, so it
    // is alarmed through animal 1, while group 1 is not.
    Store([](CSystemData& d) {
        d.m_pumpSettings[0].m_nCurrentVolume = 10000; // exactly 100 ul
        d.m_pumpSettings[1].m_nCurrentVolume = 9999;  // 0.01 ul less
    });
    EXPECT_EQ(view->IsAnimalRowAlarmed(0), 0);
    EXPECT_EQ(view->IsAnimalRowAlarmed(1), 1);
    EXPECT_EQ(view->IsGroupRowAlarmed(0), 1);
    EXPECT_EQ(view->IsGroupRowAlarmed(1), 0);
}

TEST_F(StatusPagesTest, AnAlarmedAnimalsTextsBlinkEachSecond)
{
    // 50 ul loaded: below the alarm setting once the page refreshed it.
    BuildGraph([](CSystemData& d) { d.m_pumpSettings[0].m_nInitialVolume = 50; });
    // Building the page recomputes the remaining volume from the 50 ul loaded. Nothing has run
    // before the start, so 5000 is stored.
    EXPECT_EQ(Stored()->m_pumpSettings[0].m_nCurrentVolume, 5000);
    const CString scheduled = ui.Text(2428);
    EXPECT_EQ(ui.Text(2426), "50.00");
    // Phase 0 makes the next tick blank the remaining and scheduled texts and turn the phase to 1.
    // The tick after that writes them back.
    view->m_bBlinkOn = 0;
    pf::test::AdvanceTimers(1000);
    EXPECT_EQ(ui.Text(2426), "");
    EXPECT_EQ(ui.Text(2428), "");
    EXPECT_EQ(view->m_bBlinkOn, 1);
    pf::test::AdvanceTimers(1000);
    EXPECT_EQ(ui.Text(2426), "50.00");
    EXPECT_EQ(ui.Text(2428), scheduled);
    EXPECT_EQ(view->m_bBlinkOn, 0);

    // With the animal list dropped down the page is left alone.
    view->m_pCombo2324->ShowDropDown(TRUE);
    ASSERT_TRUE(view->m_pCombo2324->GetDroppedState());
    pf::test::AdvanceTimers(1000);
    EXPECT_EQ(ui.Text(2426), "50.00");
    EXPECT_EQ(view->m_bBlinkOn, 0);
    view->m_pCombo2324->ShowDropDown(FALSE);
}

TEST_F(StatusPagesTest, AnAnimalAboveItsSettingDoesNotBlink)
{
    BuildGraph();
    // Above its setting, three ticks leave the text and the phase as they were.
    view->m_bBlinkOn = 1;
    pf::test::AdvanceTimers(3000);
    EXPECT_EQ(ui.Text(2426), "200.00");
    EXPECT_EQ(view->m_bBlinkOn, 1);
}

TEST_F(StatusPagesTest, TheGroupsPageBlinksTheIndicatorsOfAlarmedGroups)
{
    Store([](CSystemData& d) {
        // Animal 2 of group 1 gets 5 ul loaded and 500 remaining, below its 100 ul setting. This
        // makes group 1 the alarmed one.
        d.m_pumpSettings[CSystemData::AnimalIndex(1, 2)].m_nCurrentVolume = 500;
        d.m_pumpSettings[CSystemData::AnimalIndex(1, 2)].m_nInitialVolume = 5;
    });
    view->BuildGroupsPage();
    ASSERT_NE(view->m_nBlinkTimer, 0u);
    // From phase 1, a tick paints cell 2134 red and sets the phase to 0. The next tick paints it
    // white again.
    view->m_bBlinkOn = 1;
    pf::test::AdvanceTimers(1000);
    EXPECT_EQ(view->m_bAllDownloaded, 1);
    EXPECT_EQ(view->m_bBlinkOn, 0);
    QImage cell = ui.Grab(2134);
    EXPECT_EQ(Rgb(cell, cell.width() / 2, cell.height() / 2), "255,0,0");
    pf::test::AdvanceTimers(1000);
    cell = ui.Grab(2134);
    EXPECT_EQ(Rgb(cell, cell.width() / 2, cell.height() / 2), "255,255,255");
    EXPECT_EQ(view->m_bBlinkOn, 1);
}

TEST_F(StatusPagesTest, TheAnimalsPageBlinksAlarmedDownloadedAnimalsOnly)
{
    Store([](CSystemData& d) { d.m_pumpSettings[1].m_nCurrentVolume = 500; });
    view->BuildAnimalsPage();
    // The test starts the blink timer itself, with id 6 and 1000 ms, before ticking the animals
    // page.
    view->m_nBlinkTimer = static_cast<UINT>(view->SetTimer(6, 1000));
    view->m_bBlinkOn = 1;
    pf::test::AdvanceTimers(1000);
    EXPECT_EQ(view->m_bAllDownloaded, 1);
    EXPECT_EQ(view->m_bBlinkOn, 0);
    QImage cell = ui.Grab(2276);
    EXPECT_EQ(Rgb(cell, cell.width() / 2, cell.height() / 2), "255,0,0");
    pf::test::AdvanceTimers(1000);
    cell = ui.Grab(2276);
    EXPECT_EQ(Rgb(cell, cell.width() / 2, cell.height() / 2), "255,255,255");

    // An animal not yet downloaded: nothing blinks, the phase stays.
    Store([](CSystemData& d) {
        d.m_pumpSettings[1].m_nCurrentVolume = 500;
        d.m_animals[2].m_nSetupState = 3;
    });
    const BOOL phase = view->m_bBlinkOn;
    pf::test::AdvanceTimers(1000);
    EXPECT_EQ(view->m_bAllDownloaded, 0);
    EXPECT_EQ(view->m_bBlinkOn, phase);
}

TEST_F(StatusPagesTest, TheAlarmSettingIsStoredWhenLeftAndRewritesTheTextsUnlessAlarmed)
{
    BuildGraph();
    // Above the 200 ul left: alarmed, the texts are left to the blink.
    ui.Type(2427, "300");
    ui.SetText(2426, "x");
    ui.Focus(2429);
    EXPECT_EQ(Stored()->m_animals[0].m_nAlarmSetting, 300);
    EXPECT_EQ(ui.Text(2426), "x");
    EXPECT_TRUE(view->m_bModified);
    // Below it again: the texts are written at once.
    ui.Type(2427, "150");
    ui.Focus(2429);
    EXPECT_EQ(Stored()->m_animals[0].m_nAlarmSetting, 150);
    EXPECT_EQ(ui.Text(2426), "200.00");
}

TEST_F(StatusPagesTest, TheMinuteRefreshFollowsTheClockAndDoesNothingOnPagesZeroOneAndFour)
{
    BuildGraph([](CSystemData& d) { d.m_pumpSettings[0].m_nStartDateTime = Date("13/05/07 04:00"); });
    // Five hours at 10.0 ul/hr: 50 ul of 200 infused.
    EXPECT_EQ(Stored()->m_pumpSettings[0].m_nCurrentVolume, 15000);
    EXPECT_EQ(ui.Text(2426), "150.00");

    // On pages 0, 1 and 4, a full minute's tick leaves the stored 20000 (not the 15000 a refresh
    // would give) and the blink phase unchanged.
    for (int page : {0, 1, 4}) {
        Store([](CSystemData& d) { d.m_pumpSettings[0].m_nStartDateTime = Date("13/05/07 04:00"); });
        view->m_nCurrentPage = page;
        const BOOL blink = view->m_bBlinkOn;
        pf::test::AdvanceTimers(60000);
        EXPECT_EQ(Stored()->m_pumpSettings[0].m_nCurrentVolume, 20000) << page;
        EXPECT_EQ(view->m_bBlinkOn, blink) << page;
    }
}

// ---- the calculator row ------------------------------------------------------------------------------

TEST_F(StatusPagesTest, CalculateOpensTheCalculatorOnceWithThePagesValues)
{
    BuildGraph();
    ui.SetText(3333, "300");
    // With selection 2, the calculator receives 300000000. The same input in the limits test reads
    // back as "30.0".
    ui.SetText(3334, "4295"); // in g/ml far above the largest concentration
    view->m_pCombo3335->SetCurSel(2);
    ui.Click(3332);
    CConcentrationCalcDlg* calc = view->m_pConcentrationCalcDlg;
    ASSERT_TRUE(calc->GetSafeHwnd());
    EXPECT_EQ(calc->m_nWeight, 300);
    EXPECT_EQ(calc->m_nConcentration, 300000000);

    // Open already: nothing changes.
    ui.SetText(3333, "200");
    // A second call while the dialog is open passes no new values, so the calculator keeps 300.
    view->OnCalculate();
    EXPECT_EQ(calc->m_nWeight, 300);

    // Its OK puts its values back and writes the remark.
    view->m_pCombo3335->SetCurSel(1);
    // UpdateData pulls the new unit selection into the view before the result arrives. With
    // selection 1, 150000 is written back as "15.0" and the remark names both values.
    view->UpdateData(TRUE);
    calc->m_nWeight = 280;
    calc->m_nConcentration = 150000;
    view->OnDialogResult(195, 1);
    EXPECT_EQ(ui.Text(3333), "280");
    EXPECT_EQ(ui.Text(3334), "15.0");
    EXPECT_EQ(ui.Text(2540), "280(g), 15.0(mg/ml)");
}

TEST_F(StatusPagesTest, TypedWeightAndConcentrationAreHeldToTheirLimits)
{
    BuildGraph();
    // A weight is held to the header limits when the field is left: 900 becomes 400 and 20 becomes
    // 100.
    ui.Type(3333, "900");
    ui.Focus(2429);
    EXPECT_EQ(ui.Text(3333), "400");
    ui.Type(3333, "20");
    ui.Focus(2429);
    EXPECT_EQ(ui.Text(3333), "100");

    // Crossed limits: the minimum wins.
    Store([](CSystemData& d) { d.m_header.m_nMinAnimalWeight = 500; });
    ui.Type(3333, "450");
    ui.Focus(2429);
    EXPECT_EQ(ui.Text(3333), "500");

    // Holding the concentration to its limit must not touch the stored schedule or the alarm
    // setting.
    const Record before = Stored();
    ui.Type(3334, "4295");
    view->m_pCombo3335->SetCurSel(2);
    ui.Focus(2429);
    EXPECT_EQ(ui.Text(3334), "30.0");
    // A schedule within its limits is kept as it was.
    const Record after = Stored();
    EXPECT_EQ(after->m_pumpSettings[0].m_nConstFlowRate, before->m_pumpSettings[0].m_nConstFlowRate);
    EXPECT_EQ(after->m_pumpSettings[0].m_nConstDuration, before->m_pumpSettings[0].m_nConstDuration);
    EXPECT_EQ(after->m_animals[0].m_nAlarmSetting, 100);
}

// ---- "Print Report" ----------------------------------------------------------------------------------

struct PdfImage {
    // All three stay 0 when pdfimages gives no usable row, so the caller's expectations then fail.
    int width = 0;
    int height = 0;
    int ppi = 0;
};

// The first picture of a PDF file, as pdfimages lists it.
PdfImage FirstImage(const QString& pdf)
{
    // pdfimages prints two header lines before the rows. In each row, column 3 is the width,
    // column 4 the height and column 12 the x-ppi. A timeout returns zeros.
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!p.waitForFinished(20000)) return {};
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList cells = line.simplified().split(' ');
        if (cells.size() < 14) continue;
        return {cells[3].toInt(), cells[4].toInt(), cells[12].toInt()};
    }
    return {};
}

struct PrintCase {
    // The printed image is this many times the 950 by 640 screen size.
    int dpi;
    int scale; // 0: the fraction of a small page
};

class StatusPrintTest : public StatusPagesTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(StatusPrintTest, TheScreenIsPrintedScaledAndCentred)
{
    const PrintCase& c = GetParam();
    BuildList();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("screen.pdf"));
    // The print dialog is answered in advance with a PDF path and resolution. m_bModified is
    // cleared so the test can see that printing sets it.
    pf::test::ExpectPrintDialog(pdf.toStdString(), c.dpi);
    view->m_bModified = 0;
    view->OnPrintGraph();
    EXPECT_TRUE(view->m_bModified);
    ASSERT_GT(QFile(pdf).size(), 0);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(infoText.contains(QStringLiteral("Infusion Protocol Setup"))) << infoText.toStdString();
    EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << infoText.toStdString();
    const PdfImage image = FirstImage(pdf);
    EXPECT_EQ(image.ppi, c.dpi);
    // At 600 dpi the image is 3800 by 2560, and at 300 dpi it is 1900 by 1280. At 100 dpi, an
    // 8.27-inch page allows at most 661 pixels of width.
    if (c.scale > 0) {
        EXPECT_EQ(image.width, 950 * c.scale);
        EXPECT_EQ(image.height, 640 * c.scale);
    } else {
        // Smaller than the screen, at most 80 % of the page, its shape kept.
        EXPECT_GT(image.width, 0);
        EXPECT_LT(image.width, 950);
        EXPECT_LE(image.width, static_cast<int>(8.27 * c.dpi * 0.8) + 1);
        EXPECT_NEAR(image.height, image.width * 640 / 950, 1);
    }

    // Centred: the picture's box on the page rendered at 72 dpi.
    QProcess render;
    const QString png = dir.filePath(QStringLiteral("page"));
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, png});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // These start values mean a row without a single non-white pixel fails the ASSERT_GE below.
    int left = page.width(), right = -1;
    const int middle = page.height() / 2;
    for (int x = 0; x < page.width(); ++x) {
        if (page.pixelColor(x, middle) != Qt::white) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_GE(right, left);
    // At 72 dpi, an 8.27-inch page is about 595 pixels wide. The left and right margins may then
    // differ by about 8 pixels.
    EXPECT_NEAR(left, page.width() - 1 - right, 0.01 * page.width() + 2);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, StatusPrintTest,
                         ::testing::Values(PrintCase{600, 4}, PrintCase{300, 2}, PrintCase{100, 0}));

TEST_F(StatusPagesTest, PrintWithoutAPrinterSaysSo)
{
    BuildList();
    QTemporaryDir dir;
    // The print dialog is still answered, but with no printer the view shows the message and
    // writes no file. TearDown clears the forced state.
    pf::ForceNoPrinterDC(true);
    pf::test::ExpectPrintDialog(dir.filePath(QStringLiteral("none.pdf")).toStdString());
    ExpectMessageBox(msg::kNoPrinter, IDOK);
    view->OnPrintGraph();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
}

} // namespace
