// The transfer progress window offscreen: its texts by mode, the bar paced
// by the virtual clock, the buttons and the result message to its owner.
#include <memory>
#include <utility>
#include <vector>

#include "app/NuvolexView.h"
#include "operations/TransferProgressDlg.h"
#include "tests/gui/driver/GuiDriver.h"
#include "tests/support/TestEnvironment.h"

using pf::test::AdvanceTimers;
using pf::test::Ui;

namespace {

// Control IDs of the mode text and the progress bar.
constexpr UINT kText = 1168;
constexpr UINT kBar = 1968;

// A main view that records the dialog results sent to it.
class ResultView : public CNUVOLEXView {
public:
    std::vector<std::pair<WPARAM, LPARAM>> results;
    // Results are recorded first and then passed on, so the view still handles them.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_DIALOG_RESULT) results.emplace_back(wParam, lParam);
        return CNUVOLEXView::WindowProc(msg, wParam, lParam);
    }
};

class TransferProgressDlgTest : public pf::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        host.Create("main", WS_VISIBLE, CRect(0, 0, 950, 640), nullptr, 0);
        view = new ResultView;
        view->Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 950, 640), &host, AFX_IDW_PANE_FIRST);
    }
    void TearDown() override
    {
        if (dlg && dlg->GetSafeHwnd()) dlg->DestroyWindow();
        dlg.reset();
        view->DestroyWindow();
        host.DestroyWindow();
        GuiTest::TearDown();
    }

    // The owner's opening: Create, mode and units, Start.
    void Open(int mode, int units, bool withOwner = true)
    {
        // The owner flag picks the constructor: a CNUVOLEXView* makes the view the owner, a plain
        // CWnd* does not.
        dlg = withOwner ? std::make_unique<CTransferProgressDlg>(static_cast<CNUVOLEXView*>(view))
                        : std::make_unique<CTransferProgressDlg>(static_cast<CWnd*>(view));
        // Mode and units are set between Create and Start, so Start sees them.
        ASSERT_TRUE(dlg->Create());
        dlg->m_nMode = mode;
        dlg->m_nUnits = units;
        dlg->Start();
    }
    int Bar() const { return dynamic_cast<CProgressCtrl*>(dlg->GetDlgItem(kBar))->GetPos(); }

    testsupport::TempDataFolder folder;
    CWnd host;
    ResultView* view = nullptr;
    std::unique_ptr<CTransferProgressDlg> dlg;
};

// The bar's range is 0 to units, and each 500 ms adds one step: 4 units fill after 2000 ms, and
// then the timer ID drops to 0.
TEST_F(TransferProgressDlgTest, TheBarAdvancesEveryHalfSecondAndStopsFull)
{
    Open(0, 4);
    int lower = -1;
    int upper = -1;
    dynamic_cast<CProgressCtrl*>(dlg->GetDlgItem(kBar))->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 4);
    EXPECT_EQ(Bar(), 0);
    AdvanceTimers(500);
    EXPECT_EQ(Bar(), 1);
    AdvanceTimers(1500);
    EXPECT_EQ(Bar(), 4);
    EXPECT_EQ(dlg->m_nTimer, 0u); // full: the timer has stopped
    AdvanceTimers(1000);
    EXPECT_EQ(Bar(), 4);
    EXPECT_EQ(dlg->m_nPosition, 4);
}

TEST_F(TransferProgressDlgTest, FinishFillsTheBarBeforeItsTimeAndStopsTheTimer)
{
    // After 1000 ms, 10 units stand at 2; Finish jumps straight to 10.
    Open(0, 10);
    AdvanceTimers(1000);
    EXPECT_EQ(Bar(), 2);
    dlg->Finish();
    EXPECT_EQ(Bar(), 10);
    EXPECT_EQ(dlg->m_nTimer, 0u);
    AdvanceTimers(1000);
    EXPECT_EQ(Bar(), 10);
}

TEST_F(TransferProgressDlgTest, StartingAgainWhileRunningKeepsOneTimer)
{
    // A second Start resets the bar to 0; one step after 500 ms shows that only one timer runs,
    // since two would make it 2.
    Open(0, 10);
    AdvanceTimers(1000);
    dlg->Start();
    EXPECT_EQ(Bar(), 0);
    AdvanceTimers(500);
    EXPECT_EQ(Bar(), 1);
}

TEST_F(TransferProgressDlgTest, TextsFollowTheMode)
{
    struct Row {
        int mode;
        const char* caption;
        const char* text;
    };
    for (const Row& row :
         {Row{1, "Uploading Pump ID and Cal. Factor", "Uploading Pump ID and Cal. Factor from the Pump"},
          Row{0, "Downloading Infusion Protocol", "Downloading Infusion Protocol to the Pump"}}) {
        SCOPED_TRACE(row.mode);
        // Mode 1 shows the upload texts and mode 0 the download texts.
        Open(row.mode, 3);
        Ui ui(dlg.get());
        EXPECT_EQ(dlg->GetWindowText(), row.caption);
        EXPECT_EQ(ui.Text(kText), row.text);
        dlg->DestroyWindow();
    }
}

TEST_F(TransferProgressDlgTest, OkIsUsableOnlyAfterEnableButtonsAndCancelStaysHidden)
{
    // OK is disabled until EnableButtons, so Enter does not close the window.
    Open(0, 3);
    Ui ui(dlg.get());
    EXPECT_FALSE(ui.Enabled(IDOK));
    EXPECT_FALSE(ui.Visible(IDCANCEL));
    ui.Enter(); // "OK" is disabled: nothing ends
    EXPECT_TRUE(ui.IsOpen());
    EXPECT_TRUE(view->results.empty());
    dlg->EnableButtons();
    EXPECT_TRUE(ui.Enabled(IDOK));
    EXPECT_FALSE(ui.Visible(IDCANCEL));
}

// OK tells the view (139, 1); the window without an owner tells nobody, not
// even its parent.
TEST_F(TransferProgressDlgTest, OkTellsTheOwnerOnly)
{
    for (const bool withOwner : {true, false}) {
        SCOPED_TRACE(withOwner);
        view->results.clear();
        // The window, in mode 1 with 6 units, is closed with OK; the timer has stopped after OK.
        Open(1, 6, withOwner);
        AdvanceTimers(500);
        dlg->EnableButtons();
        Ui(dlg.get()).Click(IDOK);
        EXPECT_EQ(dlg->m_nTimer, 0u);
        if (withOwner)
            EXPECT_EQ(view->results, (std::vector<std::pair<WPARAM, LPARAM>>{{139, 1}}));
        else
            EXPECT_TRUE(view->results.empty());
        // A position that no longer moves after a further second shows that no timer is left.
        const int position = dlg->m_nPosition;
        AdvanceTimers(1000); // no timer left
        EXPECT_EQ(dlg->m_nPosition, position);
        dlg->DestroyWindow();
    }
}

} // namespace
