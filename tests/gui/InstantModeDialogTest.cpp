// "Instant Mode": the start of administration of one animal.
#include <string>

#include "modes/InstantModeDlg.h"
#include "tests/gui/ModeDialogFixture.h"
#include "resources/MessageIds.h"

using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

// Control ID of the start field. OpenDialog puts the focus there, so each test begins inside the
// field.
constexpr UINT kStart = 1978;
// 2026/03/10 12:30 packed.
constexpr PackedDateTime kStoredStart = 2002091230;

class InstantModeTest : public ModeDialogTest {
protected:
    void SetUp() override
    {
        ModeDialogTest::SetUp();
        // Stores a start later than the fixture's fixed clock for the current animal's pump slot.
        // Refused, cancelled and skipped edits can then be checked against this unchanged value.
        StoreProtocol([](CSystemData& d) { d.m_pumpSettings[kIndex].m_nStartDateTime = kStoredStart; });
    }
    // Creates the view's own instant-mode dialog as a modeless window through the fixture's Open.
    Ui OpenDialog() { return Open(view->m_pInstantModeDlg, kStart); }
};

TEST_F(InstantModeTest, ShowsTheAnimalAndItsStoredStart)
{
    Ui ui = OpenDialog();
    EXPECT_EQ(ui.Text(1976), "R-07");
    EXPECT_EQ(ui.Text(kStart), "26/03/10 12:30");
    EXPECT_EQ(ui.Window()->GetWindowText(), "Instant Mode");
}

TEST_F(InstantModeTest, LeavingTheStartChecksIt)
{
    struct Case {
        const char* text;
        bool refused;
    };
    // Each case is judged against the fixture's clock. A start strictly later than it, or an empty
    // field, passes. Equal or earlier times, an impossible day, a four-digit year and free text
    // are refused.
    const Case cases[] = {
        {"26/03/10 12:01", false}, // a minute ahead
        {"", false},               // no start yet
        {"26/03/10 11:59", true},  // a minute ago
        {"26/03/10 12:00", true},  // now is not ahead
        {"27/02/30 10:00", true},  // no such day
        {"2027/01/01 10:00", true},
        {"tomorrow", true},
    };
    Ui ui = OpenDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Put(ui, kStart, c.text);
        // The message box is expected before Enter, because the check runs as the focus leaves the
        // field.
        if (c.refused) ExpectMessageBox(msg::kDateTimeRefused, IDOK);
        ui.Enter(); // moves on like Tab
        // A refusal puts the focus back on the field. An accepted value lets it move on to Next
        // (IDOK).
        EXPECT_EQ(ui.Focused(), c.refused ? kStart : UINT(IDOK));
        EXPECT_TRUE(ui.IsOpen());
    }
    // No case reports a result, because a field check never closes the dialog.
    EXPECT_TRUE(results.empty());
}

TEST_F(InstantModeTest, NoCheckWhenTheFocusGoesToCancel)
{
    Ui ui = OpenDialog();
    // Moving to Cancel skips the check, so no message box is expected here.
    ui.Type(kStart, "26/03/10 11:00");
    ui.Focus(IDCANCEL);
    EXPECT_EQ(ui.Focused(), UINT(IDCANCEL));
}

TEST_F(InstantModeTest, NextStoresTheStartAndReportsAfterClosing)
{
    struct Case {
        const char* text;
        PackedDateTime stored;
    };
    for (const Case& c : {Case{"26/04/01 08:15", 2003000815}, Case{"", 0}}) {
        SCOPED_TRACE(c.text);
        // Each case opens the dialog again, so results from the earlier case are cleared.
        results.clear();
        Ui ui = OpenDialog();
        Put(ui, kStart, c.text);
        ui.Click(IDOK);
        EXPECT_EQ(Pump(*Stored()).m_nStartDateTime, c.stored);
        // A single report of Next comes with dialogShown false, so the view hears of it only after
        // the window is hidden.
        EXPECT_EQ(results, (std::vector<Result>{{144, 1, false}}));
        // Destroys the window so the next case's Open creates it afresh.
        dialog->DestroyWindow();
    }
}

TEST_F(InstantModeTest, NextRefusesAStartThatSlippedPastTheFieldCheck)
{
    Ui ui = OpenDialog();
    // Moving to Cancel first skips the field check, and SetText then puts a past start in without
    // leaving the field. Next must catch it on its own.
    ui.Focus(IDCANCEL);
    ui.SetText(kStart, "26/03/09 10:00");
    ExpectMessageBox(msg::kDateTimeRefused, IDOK);
    ui.Click(IDOK);
    EXPECT_TRUE(ui.IsOpen());
    EXPECT_EQ(ui.Focused(), kStart);
    EXPECT_EQ(Pump(*Stored()).m_nStartDateTime, kStoredStart);
    EXPECT_TRUE(results.empty());
}

TEST_F(InstantModeTest, CancelStoresNothing)
{
    Ui ui = OpenDialog();
    ui.Type(kStart, "26/04/01 08:15");
    ui.Click(IDCANCEL);
    EXPECT_EQ(Pump(*Stored()).m_nStartDateTime, kStoredStart);
    // Cancel reports result 2 (IDCANCEL) with the window already hidden, and writes nothing.
    EXPECT_EQ(results, (std::vector<Result>{{144, 2, false}}));
}

TEST(InstantModeStart, AcceptsNothingButAFutureDateOrNoDate)
{
    // A plain TEST has no fixture, so it fixes its own clock for the static check.
    testsupport::ScopedFixedClock clock(2026, 3, 10, 12, 0);
    EXPECT_TRUE(CInstantModeDlg::IsAcceptableStart(""));
    EXPECT_TRUE(CInstantModeDlg::IsAcceptableStart("48/12/31 23:59"));
    EXPECT_FALSE(CInstantModeDlg::IsAcceptableStart("06/11/01 00:00")); // a start never set
    // A lone space is not taken as an empty start.
    EXPECT_FALSE(CInstantModeDlg::IsAcceptableStart(" "));
}

} // namespace
