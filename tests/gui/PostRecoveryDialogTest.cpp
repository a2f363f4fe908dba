// "Post Recovery Mode": the RCV phase, the dead volume and its flushing,
// and what follows from them: the exchange window, the RCV duration and
// the refill time.
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "tests/gui/ModeDialogFixture.h"
#include "tests/gui/StudyRecords.h"
#include "modes/PostRecoveryDlg.h"
#include "resources/MessageIds.h"

using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

// Control IDs of the dialog's fields, named after the tests' use of them.
constexpr UINT kRcvStart = 1083;
constexpr UINT kRcvDuration = 1084;
constexpr UINT kRcvRate = 1086;
constexpr UINT kExchangeFrom = 1087;
constexpr UINT kDiameter = 1088;
constexpr UINT kLength = 1089;
constexpr UINT kActual = 1090;
constexpr UINT kFlushRate = 1091;
constexpr UINT kAdminStart = 1092;
constexpr UINT kExchangeTo = 1093;
constexpr UINT kRemainTube = 1095;
constexpr UINT kCalculated = 1164;
constexpr UINT kMeasured = 1165;
constexpr UINT kTotal = 1167;
constexpr UINT kRefill = 1938;

// The protocol is stored by studyrecords::PostRecoveryAnimal for kGroup and kIndex. OpenDialog
// opens the view's m_pPostRecoveryDlg through the fixture's Open.
class PostRecoveryTest : public ModeDialogTest {
protected:
    // The exchange window from 26/03/20 04:40 to 05:10 (studyrecords::PostRecoveryAnimal).
    void SetUp() override
    {
        ModeDialogTest::SetUp();
        StoreProtocol([](CSystemData& d) { studyrecords::PostRecoveryAnimal(d, kGroup, kIndex); });
    }
    Ui OpenDialog() { return Open(view->m_pPostRecoveryDlg, kAdminStart); }
};

TEST_F(PostRecoveryTest, OpensWithTheDerivedFields)
{
    Ui ui = OpenDialog();
    EXPECT_EQ(ui.Text(1082), "R-07");
    EXPECT_EQ(ui.Text(kAdminStart), "26/03/20 12:00");
    EXPECT_EQ(ui.Text(kRemainTube), "100.0(mm)");
    EXPECT_EQ(ui.Text(1163), "0.000(ul)");
    // On opening, the calculated dead volume is chosen: the diameter is editable and the actual
    // volume is read-only.
    EXPECT_EQ(ui.Check(kCalculated), 1);
    EXPECT_TRUE(ui.Enabled(kDiameter));
    EXPECT_FALSE(ui.Enabled(kActual));
    // 78.500 matches CatheterDeadVolume(10, 1000) = 78.5 in the arithmetic test; 10 and 1000 are
    // the stored diameter and length.
    EXPECT_EQ(ui.Text(kActual), "78.500(ul)");
    // 102.246 is TotalDeadVolume(0, 1000, 78500) = 102246 from the arithmetic test, shown in
    // thousandths of a microlitre: 78.500 plus 23.746.
    EXPECT_EQ(ui.Text(kTotal), "102.246(ul)");
    EXPECT_EQ(ui.Text(kFlushRate), "15.0(ul/hr)");
    EXPECT_EQ(ui.Text(kRcvStart), "26/03/11 12:00");
    EXPECT_EQ(ui.Text(kRcvRate), "10.0(ul/hr)");
    EXPECT_EQ(ui.Text(kExchangeTo), "26/03/20 05:10");
    EXPECT_EQ(ui.Text(kExchangeFrom), "26/03/20 04:40");
    EXPECT_EQ(ui.Text(kRcvDuration), "8(days) 16:40");
    EXPECT_EQ(ui.Text(kRefill), "26/03/12 10:00");
}

TEST_F(PostRecoveryTest, BoundedFieldsAreCutToTheirBound)
{
    Ui ui = OpenDialog();
    // Diameter 2 gives 314.000, four times the 78.500 of diameter 1.0, and the total rises by the
    // same 235.5 to 337.746.
    ui.Type(kDiameter, "2");
    ui.Focus(kFlushRate);
    EXPECT_EQ(ui.Text(kActual), "314.000(ul)");
    EXPECT_EQ(ui.Text(kTotal), "337.746(ul)");

    struct Case {
        UINT id;
        const char* typed;
        const char* shown;
        bool refused;
    };
    // Values above a bound are cut to it with a message, and the field keeps the focus. 12.34 is
    // only cut to one decimal, with no message.
    const Case cases[] = {
        {kDiameter, "3.5", "3.0(mm)", true},         {kLength, "300.1", "300.0(mm)", true},
        {kRemainTube, "140.1", "140.0(mm)", true},   {kRemainTube, "12.34", "12.3(mm)", false},
        {kDiameter, "99999999999", "3.0(mm)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.Type(c.id, c.typed);
        // The total is read before leaving, so a refused value can be shown to leave it unchanged.
        const CString total = ui.Text(kTotal);
        if (c.refused) ExpectMessageBox(msg::kWrongParameter, IDOK);
        ui.Focus(kFlushRate);
        EXPECT_EQ(ui.Text(c.id), c.shown);
        // A refused field keeps the focus; an accepted one lets it move on to kFlushRate.
        EXPECT_EQ(ui.Focused(), c.refused ? c.id : kFlushRate);
        if (c.refused) {
            EXPECT_EQ(ui.Text(kTotal), total); // nothing recomputed
        }
    }
    // Choosing the measured volume disables the diameter and opens the actual volume. Its bound,
    // 2119.500, is the 2119500 used with BoundedValue below.
    ui.Click(kMeasured);
    EXPECT_FALSE(ui.Enabled(kDiameter));
    ui.Type(kActual, "2119.501");
    ExpectMessageBox(msg::kWrongParameter, IDOK);
    ui.Focus(kFlushRate);
    EXPECT_EQ(ui.Text(kActual), "2119.500(ul)");
}

TEST_F(PostRecoveryTest, RatesAreForcedIntoThePumpsRange)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Both rates show the same clamping: empty or 0.5 rise to 1.0, 25 falls to 17.0, and 12.34 is
    // cut to 12.3.
    const Case cases[] = {{"", "1.0(ul/hr)"}, {"0.5", "1.0(ul/hr)"}, {"12.34", "12.3(ul/hr)"}, {"25", "17.0(ul/hr)"}};
    Ui ui = OpenDialog();
    for (UINT id : {kRcvRate, kFlushRate}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(id) + " " + c.typed);
            Put(ui, id, c.typed);
            ui.Focus(kRemainTube);
            EXPECT_EQ(ui.Text(id), c.shown);
        }
    }
}

TEST_F(PostRecoveryTest, DatesMustLieAhead)
{
    struct Case {
        UINT id;
        const char* typed;
        UINT leaveTo;
        UINT message; // 0 none
    };
    // A past start of administration is refused unless the field is left for Cancel. A past RCV
    // start is refused when leaving for kRcvRate but not for kAdminStart. An RCV start after the
    // 04:40 exchange gets kRcvStartInvalid.
    const Case cases[] = {
        {kAdminStart, "26/03/10 11:00", kRemainTube, msg::kDateTimeRefused},
        {kAdminStart, "", kRemainTube, msg::kDateTimeRefused},
        {kAdminStart, "", IDCANCEL, 0},
        {kAdminStart, "26/03/10 11:00", IDCANCEL, 0},
        {kRcvStart, "26/03/10 11:00", kRcvRate, msg::kDateTimeRefused},
        {kRcvStart, "26/03/10 11:00", kAdminStart, 0},                  // checked later
        {kRcvStart, "26/03/20 05:00", kRcvRate, msg::kRcvStartInvalid}, // after the exchange
        {kRcvStart, "26/03/11 18:00", kRcvRate, 0},
    };
    Ui ui = OpenDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Put(ui, c.id, c.typed);
        if (c.message) ExpectMessageBox(c.message, IDOK);
        ui.Focus(c.leaveTo);
        // With no message the focus reaches leaveTo; kRcvStartInvalid keeps it on kRcvStart; any
        // other message keeps it on the field typed into.
        EXPECT_EQ(ui.Focused(), c.message ? (c.message == msg::kRcvStartInvalid ? kRcvStart : c.id) : c.leaveTo);
        // Both dates are reset after every case, so one case's input cannot affect the next.
        ui.SetText(kAdminStart, "26/03/20 12:00");
        ui.SetText(kRcvStart, "26/03/11 12:00");
    }
}

TEST_F(PostRecoveryTest, AnEmptyStartOfAdministrationIsRefusedOnLeavingButStoredByNext)
{
    Ui ui = OpenDialog();
    ASSERT_EQ(ui.Text(kExchangeFrom), "26/03/20 04:40");
    Put(ui, kAdminStart, "");
    ExpectMessageBox(msg::kDateTimeRefused, IDOK);
    ui.Focus(kRemainTube);
    EXPECT_EQ(ui.Focused(), kAdminStart);
    EXPECT_EQ(ui.Text(kExchangeFrom), "26/03/20 04:40"); // nothing recomputed

    // Left for "Cancel" the field is not checked; "Next >>" then stores no
    // start yet, and no exchange window follows from it.
    ui.Focus(IDCANCEL);
    EXPECT_EQ(ui.Focused(), static_cast<UINT>(IDCANCEL));
    ui.Click(IDOK);
    EXPECT_FALSE(ui.IsOpen());
    const auto stored = Stored();
    // 0 is stored for "no start yet"; the exchange and refill times derived from the start stay 0
    // too.
    EXPECT_EQ(Pump(*stored).m_nStartDateTime, 0u);
    EXPECT_EQ(Animal(*stored).m_nExchangeFromDateTime, 0u);
    EXPECT_EQ(Animal(*stored).m_nRefillDateTime, 0u);
}

TEST_F(PostRecoveryTest, NextStoresEverything)
{
    Ui ui = OpenDialog();
    ui.Type(kRcvRate, "1"); // 220 ul last 9 days: past the exchange, no refill
    ui.Focus(kRemainTube);
    EXPECT_EQ(ui.Text(kRefill), "");
    ui.Click(IDOK);
    const auto stored = Stored();
    const CAnimalRecord& a = Animal(*stored);
    const CPumpSettingRecord& p = Pump(*stored);
    EXPECT_EQ(p.m_nRcvStartDateTime, 2002101200u);
    // Rates are stored in tenths of ul/hr: the typed 1 is kept as 10, and 15.0 as 150.
    EXPECT_EQ(p.m_nRcvFlowRate, 10);
    EXPECT_EQ(a.m_nRefillDateTime, 0u);
    EXPECT_EQ(a.m_nExchangeFromDateTime, 2002190440u);
    // Lengths are stored in tenths of a millimetre (100.0 mm as 1000), and volumes in thousandths
    // of a microlitre (78.500 as 78500).
    EXPECT_EQ(a.m_nRemainTubeLength, 1000);
    EXPECT_EQ(a.m_nDeadVolumeChoice, 1);
    EXPECT_EQ(a.m_nCatheterDiameter, 10);
    EXPECT_EQ(a.m_nCatheterLength, 1000);
    EXPECT_EQ(a.m_nMeasuredDeadVolume, 78500);
    EXPECT_EQ(p.m_nDeadVolume, 102246);
    EXPECT_EQ(p.m_nDeadVolumeFlowRate, 150);
    EXPECT_EQ(p.m_nStartDateTime, 2002191200u);
    // Next records {145, 1, false}; Cancel, below, records {145, 2, false}.
    EXPECT_EQ(results, (std::vector<Result>{{145, 1, false}}));
}

TEST_F(PostRecoveryTest, NextStoresARateWithinThePumpsRangeEvenUntouched)
{
    // Stored rates of 250 and 300 are above the 170 maximum. The dialog shows the RCV rate as 25.0
    // untouched, yet Next stores 170 for both.
    StoreProtocol([](CSystemData& d) {
        d.m_pumpSettings[kIndex].m_nRcvStartDateTime = 2002101200;
        d.m_pumpSettings[kIndex].m_nStartDateTime = 2002111200;
        d.m_pumpSettings[kIndex].m_nDeadVolumeFlowRate = 300;
        d.m_pumpSettings[kIndex].m_nRcvFlowRate = 250;
    });
    Ui ui = OpenDialog();
    EXPECT_EQ(ui.Text(kRcvRate), "25.0(ul/hr)");
    ui.Click(IDOK);
    const auto stored = Stored();
    EXPECT_EQ(Pump(*stored).m_nRcvFlowRate, 170);
    EXPECT_EQ(Pump(*stored).m_nDeadVolumeFlowRate, 170);
}

TEST_F(PostRecoveryTest, NextRefusesWhatSlippedPastTheFieldChecks)
{
    struct Case {
        UINT id;
        const char* text;
        UINT message;
    };
    const Case cases[] = {
        {kRcvStart, "26/03/09 12:00", msg::kDateTimeRefused},
        {kAdminStart, "26/13/01 12:00", msg::kDateTimeRefused},
        {kLength, "400", msg::kWrongParameter},
    };
    Ui ui = OpenDialog();
    // A byte copy of protocol.nvf taken before the cases, to show that no refused Next writes the
    // file.
    const std::vector<uint8_t> before = folder.Get("protocol.nvf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.Focus(IDCANCEL);
        // The focus is first moved to Cancel and the text is then set directly, so the leave-time
        // check does not run. Next must then refuse, keep the dialog open and put the focus back
        // on that field. The expected message box is registered before the click that raises it.
        ui.SetText(c.id, c.text);
        ExpectMessageBox(c.message, IDOK);
        ui.Click(IDOK);
        EXPECT_TRUE(ui.IsOpen());
        EXPECT_EQ(ui.Focused(), c.id);
        ui.SetText(kAdminStart, "26/03/20 12:00");
        ui.SetText(kRcvStart, "26/03/11 12:00");
    }
    EXPECT_EQ(folder.Get("protocol.nvf"), before);
    EXPECT_TRUE(results.empty());
}

TEST_F(PostRecoveryTest, NextTakesAnEmptyOrFutureStartOfAdministrationOnly)
{
    struct Case {
        const char* text;
        bool refused;
        PackedDateTime stored;
    };
    const Case cases[] = {
        {"", false, 0}, // no start yet
        {"26/03/10 11:00", true, 0},
        {"26/03/21 08:00", false, 2002200800},
    };
    // Each case clears results and opens a fresh dialog, so the count of results belongs to that
    // case alone. The dialog is destroyed at the end whether or not Next closed it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        results.clear();
        Ui ui = OpenDialog();
        ui.Focus(IDCANCEL);
        ui.SetText(kAdminStart, c.text);
        if (c.refused) ExpectMessageBox(msg::kDateTimeRefused, IDOK);
        ui.Click(IDOK);
        EXPECT_EQ(ui.IsOpen(), c.refused);
        EXPECT_EQ(results.size(), c.refused ? 0u : 1u);
        if (!c.refused) {
            // The start typed as 26/03/21 08:00 is stored as 2002200800; an empty text stores 0.
            EXPECT_EQ(Pump(*Stored()).m_nStartDateTime, c.stored);
        }
        dialog->DestroyWindow();
    }
}

TEST_F(PostRecoveryTest, CancelStoresNothing)
{
    Ui ui = OpenDialog();
    const std::vector<uint8_t> before = folder.Get("protocol.nvf");
    ui.Type(kRemainTube, "50");
    ui.Focus(kFlushRate);
    ui.Click(IDCANCEL);
    EXPECT_EQ(folder.Get("protocol.nvf"), before);
    EXPECT_EQ(results, (std::vector<Result>{{145, 2, false}}));
}

TEST_F(PostRecoveryTest, PaintsItsThreeBands)
{
    Ui ui = OpenDialog();
    const QImage shot = ui.Grab();
    // `at` turns a pixel of the grab into "r,g,b" text.
    const auto at = [&](int x, int y) {
        const QColor c = shot.pixelColor(x, y);
        return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
    };
    // `corner` samples one pixel inside a control's top-left corner, in the dialog's client
    // coordinates.
    const auto corner = [&](UINT id) {
        CRect r;
        ui.Find(id)->GetWindowRect(&r);
        ui.Window()->ScreenToClient(&r);
        return at(r.left + 1, r.top + 1);
    };
    // Rows are taken as fractions of the grab's height, so each one lands inside its band at the
    // dialog's actual size.
    const int h = shot.height();
    EXPECT_EQ(at(1, 2), "255,255,255");
    EXPECT_EQ(at(1, h * 48 / 337), "204,255,255");
    EXPECT_EQ(at(1, h * 130 / 337), "255,255,204");
    EXPECT_EQ(at(1, h * 260 / 337), "204,255,204");
    EXPECT_EQ(corner(1181), "204,255,255");
    EXPECT_EQ(corner(1183), "255,255,204");
    EXPECT_EQ(corner(1190), "204,255,204");
    CRect edit;
    ui.Find(kRcvDuration)->GetWindowRect(&edit);
    ui.Window()->ScreenToClient(&edit);
    EXPECT_EQ(at(edit.right - 4, edit.top + 4), "240,240,240"); // inside the border, right of the text
}

TEST(PostRecoveryArithmetic, DeadVolumesRatesAndBounds)
{
    EXPECT_DOUBLE_EQ(CPostRecoveryDlg::CatheterDeadVolume(10, 1000), 78.5);
    EXPECT_DOUBLE_EQ(CPostRecoveryDlg::CatheterDeadVolume(0, 1000), 0.0);
    EXPECT_EQ(CPostRecoveryDlg::TotalDeadVolume(0, 1000, 78500), 102246u);
    // The three arguments are the same ones whose total gives 102246 above.
    EXPECT_EQ(CPostRecoveryDlg::TotalDeadVolume(1500, 1, 0), 1523u); // 23.746 truncated

    struct RateCase {
        const char* text;
        std::uint32_t max, min, rate;
    };
    // ClampRate returns tenths of ul/hr. Empty text or text below min returns min, as given: ""
    // with min 10 gives 10, and "0.5" with min 20 gives 20. "30" with max 17 gives 170, and
    // "12.34" is cut to 123.
    const RateCase rates[] = {
        {"", 17, 10, 10},     {"0.5", 17, 10, 10}, {"0.5", 17, 20, 20},    {"30", 17, 10, 170},
        {"45", 100, 10, 300}, {"2.5", 0, 10, 0},   {"12.34", 17, 10, 123},
    };
    for (const RateCase& c : rates)
        EXPECT_EQ(CPostRecoveryDlg::ClampRate(c.text, c.max, c.min), c.rate) << c.text << " " << c.max;

    bool cut = false;
    // BoundedValue ignores the unit suffix and returns tenths cut to one decimal: "2.55(mm)" gives
    // 25. cut is set only when that tenths value exceeds max, so "3.01" gives 30 without a cut and
    // "3.1" gives 30 with one.
    EXPECT_EQ(CPostRecoveryDlg::BoundedValue("2.55(mm)", 1, 30, cut), 25u);
    EXPECT_FALSE(cut);
    EXPECT_EQ(CPostRecoveryDlg::BoundedValue("3.01", 1, 30, cut), 30u);
    EXPECT_FALSE(cut); // cut to one decimal: 3.0
    EXPECT_EQ(CPostRecoveryDlg::BoundedValue("3.1", 1, 30, cut), 30u);
    EXPECT_TRUE(cut);
    // An eleven-digit entry comes back as the bound 2119500 with cut set.
    EXPECT_EQ(CPostRecoveryDlg::BoundedValue("12345678901", 3, 2119500, cut), 2119500u);
    EXPECT_TRUE(cut);
}

} // namespace
