// "Constant Flow Mode": the duration of one animal's constant flow, capped
// by the battery, with the backup of the working protocol.
#include <cstdint>
#include <string>
#include <vector>

#include "modes/ConstantFlowDlg.h"
#include "tests/gui/ModeDialogFixture.h"
#include "resources/MessageIds.h"

using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

constexpr UINT kTimeUnit = 1965;
constexpr UINT kDuration = 1966;
constexpr UINT kStart = 1967;
constexpr UINT kEnd = 1968;
constexpr UINT kMaxLabel = 1153;
// The Back button; the tests show it asks whether to save before leaving.
constexpr UINT kBack = 3;

class ConstantFlowTest : public ModeDialogTest {
protected:
    void SetUp() override
    {
        ModeDialogTest::SetUp();
        // The protocol is stored before every test. The rate 170 shows as 17.0 ul/hr and the
        // duration 100 tenths shows as 10.0 hours. The dose 1234 shows as 12.34.
        StoreProtocol([](CSystemData& d) {
            CAnimalRecord& a = d.m_animals[kIndex];
            a.m_nDose = 1234;
            a.m_nSetupState = 3;
            CPumpSettingRecord& p = d.m_pumpSettings[kIndex];
            p.m_nConstFlowRate = 170;
            p.m_nConstDuration = 100;
            p.m_nStartDateTime = 2002100800; // 26/03/11 08:00
        });
    }
    Ui OpenDialog()
    {
        Ui ui = Open(view->m_pConstantFlowDlg, kDuration);
        // Bytes of the protocol file as it was when the dialog opened; later tests compare them
        // with the backup and with the file after a cancel.
        opened = folder.Get("protocol.nvf");
        // Read only after the dialog has opened, from the stored pump settings, because Cap and
        // every capped case depend on it.
        maxHours = static_cast<std::uint32_t>(Pump(*Stored()).m_nConstMaxDuration);
        return ui;
    }
    // The cap as the dialog shows it in a time unit.
    CString Cap(std::uint32_t unit) const { return CSystemData::FormatHoursByUnitDown(maxHours * 10, unit); }

    std::vector<uint8_t> opened;
    std::uint32_t maxHours = 0;
};

TEST_F(ConstantFlowTest, OpensOnTheAnimalWithItsLimitAndBacksUpTheProtocol)
{
    Ui ui = OpenDialog();
    // The cap must exceed 20 hours, so that the typed values 20 and 15 in later tests are not cut.
    ASSERT_GT(maxHours, 20u);
    EXPECT_EQ(ui.Text(1149), "R-07");
    EXPECT_EQ(ui.Text(1150), "250(g)");
    EXPECT_EQ(ui.Text(1151), "12.34(ug/kg/hr)");
    EXPECT_EQ(ui.Text(1152), "17.0(ul/hr)");
    EXPECT_EQ(ui.Text(kMaxLabel), Cap(0) + "(Hr(s))");
    EXPECT_EQ(ui.Text(kTimeUnit), "(Hr(s))");
    EXPECT_EQ(ui.Text(kDuration), "10.0");
    EXPECT_EQ(ui.Text(kStart), "26/03/11 08:00");
    // The end is the start plus the 10.0-hour duration.
    EXPECT_EQ(ui.Text(kEnd), "26/03/11 18:00");
    // On opening, the dialog writes a backup that matches the protocol byte for byte.
    EXPECT_EQ(folder.Get("protocol.$pf"), opened);
}

TEST_F(ConstantFlowTest, LeavingTheDurationCapsAndStoresIt)
{
    Ui ui = OpenDialog();
    struct Case {
        const char* typed;
        int unit;
        bool cut;
        std::string shown; // "" for the cap
    };
    // 2556528.2 in unit 2 is 2556528.2 × 1680 = 4294967376 tenths, which is 81 past UINT32_MAX. If
    // it wrapped it would become a small value (about 8.0 hours), so the input must be cut to the
    // cap instead.
    const Case cases[] = {
        {"20", 0, false, "20.0"},    {"0.5", 1, false, "0.5"},   {"abc", 0, false, "0.0"}, {"99999", 0, true, ""},
        {"24", 1, true, ""},         {"2556528.2", 2, true, ""}, // does not wrap round to 8.0 hours
        {"9999999999", 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from a duration of 0, so the previous case's stored value cannot leak
        // into this one.
        Put(ui, kDuration, "0");
        ui.Select(kTimeUnit, c.unit);
        ui.Type(kDuration, c.typed);
        // The battery message is expected only for inputs that exceed the cap.
        if (c.cut) ExpectMessageBox(msg::kBatteryInsufficient, IDOK);
        // Leaving the field runs the check, shows the result and stores it; the expectations below
        // read the stored file.
        ui.Tab();
        const CString shown = c.shown.empty() ? Cap(c.unit) : CString(c.shown);
        EXPECT_EQ(ui.Text(kDuration), shown);
        const auto stored = Stored();
        // The stored duration must be exactly what the shown text parses to in the chosen unit,
        // not what was typed.
        const std::uint32_t tenths = CSystemData::ParseHoursByUnit(shown, c.unit);
        EXPECT_EQ(Pump(*stored).m_nConstDuration, static_cast<int>(tenths));
        // The volume is the rate times the duration: 170 × tenths.
        EXPECT_EQ(Pump(*stored).m_nConstVolume, static_cast<int>(170 * tenths));
        EXPECT_EQ(stored->m_working.m_nConstDuration, static_cast<int>(tenths));
        EXPECT_EQ(Animal(*stored).m_nTimeUnit, c.unit);
        EXPECT_EQ(ui.Text(kEnd), CSystemData::FormatDateTimePlusDuration(2002100800, tenths));
        // Focus goes back to the field so that the next case's Put and Type act on it.
        ui.Focus(kDuration);
    }
}

TEST_F(ConstantFlowTest, AChangeOfUnitReadsTheTextInTheNewUnit)
{
    Ui ui = OpenDialog();
    ui.Type(kDuration, "2");
    ui.Select(kTimeUnit, 1);
    EXPECT_EQ(ui.Text(kDuration), "2.0");
    // The text "2" is reread in the new unit: 2 days × 240 tenths = 480.
    EXPECT_EQ(Pump(*Stored()).m_nConstDuration, 480);
    EXPECT_EQ(ui.Text(kMaxLabel), Cap(1) + "(Day(s))");
}

TEST_F(ConstantFlowTest, EnterShowsTheCapFirstThenStores)
{
    Ui ui = OpenDialog();
    ui.Focus(IDCANCEL);
    ui.SetText(kDuration, "99999");
    ExpectMessageBox(msg::kBatteryInsufficient, IDOK);
    // The first OK on an oversized value only caps it and shows the message. The dialog stays open
    // and nothing is reported; the second OK stores.
    ui.Click(IDOK);
    EXPECT_TRUE(ui.IsOpen());
    EXPECT_EQ(ui.Text(kDuration), Cap(0));
    EXPECT_TRUE(results.empty());

    ui.Click(IDOK);
    const auto stored = Stored();
    const int tenths = static_cast<int>(CSystemData::ParseHoursByUnit(Cap(0), 0));
    EXPECT_EQ(Pump(*stored).m_nConstDuration, tenths);
    EXPECT_EQ(Pump(*stored).m_nConstVolume, 170 * tenths);
    // A nonzero duration leaves the setup state at 3; a zero duration drops it to 2 (see the next
    // test).
    EXPECT_EQ(Animal(*stored).m_nSetupState, 3);
    EXPECT_EQ(Animal(*stored).m_nEndDateTime,
              CSystemData::ParseDateTime(CSystemData::FormatDateTimePlusDuration(2002100800, tenths)));
    // Storing on OK removes the backup.
    EXPECT_FALSE(folder.Has("protocol.$pf"));
    // The owner gets result 1 for OK; the leave tests show 2 for Cancel and 3 for Back.
    EXPECT_EQ(results, (std::vector<Result>{{143, 1, false}}));
}

TEST_F(ConstantFlowTest, ANoughtDurationClearsTheModeBit)
{
    Ui ui = OpenDialog();
    ui.Type(kDuration, "0");
    ui.Click(IDOK);
    const auto stored = Stored();
    EXPECT_EQ(Pump(*stored).m_nConstDuration, 0);
    EXPECT_EQ(Pump(*stored).m_nConstVolume, 0);
    EXPECT_EQ(Animal(*stored).m_nSetupState, 2);
}

TEST_F(ConstantFlowTest, CancelAndBackAnsweredNoPutTheProtocolBack)
{
    struct Case {
        const char* name;
        std::function<void(Ui&)> leave;
        LPARAM result;
    };
    const Case cases[] = {
        {"Cancel", [](Ui& ui) { ui.Click(IDCANCEL); }, 2},
        {"Esc in the field",
         [](Ui& ui) {
             ui.Focus(kDuration);
             ui.Escape();
         },
         2},
        {"Back, No",
         [](Ui& ui) {
             ExpectMessageBox(msg::kAskSaved, IDNO);
             ui.Click(kBack);
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        Ui ui = OpenDialog();
        ui.Type(kDuration, "15");
        // The Tab stores 15, so the file now differs from the opened bytes (asserted below).
        // Leaving must then restore the opened bytes, not just skip a store.
        ui.Tab(); // the check stores what it shows
        ui.Type(kDuration, "12");
        ASSERT_NE(folder.Get("protocol.nvf"), opened);
        c.leave(ui);
        EXPECT_EQ(folder.Get("protocol.nvf"), opened);
        EXPECT_FALSE(folder.Has("protocol.$pf"));
        EXPECT_EQ(results, (std::vector<Result>{{143, c.result, false}}));
        // The dialog is destroyed so that the next case opens it afresh and takes a new backup.
        dialog->DestroyWindow();
    }
}

TEST_F(ConstantFlowTest, BackAnsweredYesStores)
{
    Ui ui = OpenDialog();
    ui.Type(kDuration, "15");
    ExpectMessageBox(msg::kAskSaved, IDYES);
    ui.Click(kBack);
    // 15 hours is stored as 150 tenths.
    EXPECT_EQ(Pump(*Stored()).m_nConstDuration, 150);
    EXPECT_FALSE(folder.Has("protocol.$pf"));
    EXPECT_EQ(results, (std::vector<Result>{{143, 3, false}}));
}

TEST_F(ConstantFlowTest, NoBatteryMessageWhileGoingToCancel)
{
    // Moving focus to Cancel still caps the text but shows no battery message, since none is
    // expected, and the dialog stays open.
    Ui ui = OpenDialog();
    ui.Type(kDuration, "99999");
    ui.Focus(IDCANCEL);
    EXPECT_EQ(ui.Text(kDuration), Cap(0));
    EXPECT_TRUE(ui.IsOpen());
}

TEST(ConstantFlowDuration, CheckCapsAndShowsWhatItStores)
{
    struct Case {
        const char* typed;
        std::uint32_t unit;
        std::uint32_t maxHours;
        const char* text;
        std::uint32_t tenths;
        bool cut;
    };
    // Units are worth 10, 240 and 1680 tenths. With "24" days against a 17-hour cap: 17/24 = 0.708
    // days, shown as 0.7, which is 168 tenths. With "15.1" days: 364 hours is 15.17 days, shown as
    // 15.1, which is 3624 tenths and within 3640, so it is not cut.
    const Case cases[] = {
        {"10", 0, 364, "10.0", 100, false},
        {"364", 0, 364, "364.0", 3640, false},
        {"365", 0, 364, "364.0", 3640, true},
        {"15.1", 1, 364, "15.1", 3624, false}, // the cap shown in days, typed again
        {"24", 1, 17, "0.7", 168, true},       // 24 days against 17 hours
        {"1", 2, 2000, "1.0", 1680, false},
        {"0", 0, 0, "0.0", 0, false},
        {"5", 0, 0, "0.0", 0, true}, // no battery left
        {"2556528.2", 2, 364, "2.1", 3528, true},
        {"17895697.1", 1, 364, "15.1", 3624, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto check = CConstantFlowDlg::CheckDuration(c.typed, c.unit, c.maxHours);
        EXPECT_EQ(check.text, c.text);
        EXPECT_EQ(check.tenths, c.tenths);
        EXPECT_EQ(check.cut, c.cut);
    }
    // An overflowing entry parses to UINT32_MAX, which CheckDuration caps: 364 hours is 2.17
    // units, shown as 2.1, which is 3528 tenths.
    EXPECT_EQ(CConstantFlowDlg::ParseDuration("2556528.2", 2), UINT32_MAX);
    // 12.5 × 240 = 3000 tenths.
    EXPECT_EQ(CConstantFlowDlg::ParseDuration("12.5", 1), 3000u);
}

} // namespace
