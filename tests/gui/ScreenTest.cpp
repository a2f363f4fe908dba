// What the screen shows after an action is the window's current look: the
// backing store of the top-level window equals what the same window shows
// once every window in it is repainted from scratch. A page change, a grid
// scroll, a text a handler sets and a page painted behind a modal each
// leave nothing of the look before on the screen.
#include <functional>
#include <ostream>
#include <string>

#include "data/FactoryFiles.h"
#include "modes/ConstantFlowDlg.h"
#include "modes/VariableFlowModeDlg.h"
#include "modes/PostRecoveryDlg.h"
#include "operations/UploadResultDlg.h"
#include "platform/gui/Controls.h"
#include "tests/gui/MainViewFixture.h"
#include "tests/gui/TestWindows.h"
#include "tests/support/TimeFixtures.h"

using pf::test::ExpectDialog;
using pf::test::ScreenIsCurrent;
using pf::test::Ui;

namespace {

// ---- the window layer ------------------------------------------------------------------------

// A window whose look follows its state, as the main view's follows its
// page: its paint fills it with `colour` and draws `colour` into the
// picture static `banner`. The state changes without a repaint of its own;
// what changes on screen with it must bring the window's paint.
class StateWindow : public RecordingWindow {
public:
    CStatic banner;
    CStatic label;
    CStatic hollow; // its parent gives it no background
    CStatic other;
    CStatic added; // made by a case
    CProgressCtrl progress;
    COLORREF colour = RGB(200, 215, 215);

    StateWindow()
    {
        banner.Create("", WS_VISIBLE | SS_BITMAP, CRect(10, 10, 110, 40), this, 3000);
        label.Create("1", WS_VISIBLE | SS_LEFT, CRect(10, 50, 110, 70), this, 2630);
        hollow.Create("12:00", WS_VISIBLE | SS_LEFT, CRect(10, 80, 110, 100), this, 2631);
        other.Create("other", WS_VISIBLE | SS_LEFT, CRect(200, 10, 260, 30), this, 2632);
        progress.Create(WS_VISIBLE, CRect(10, 120, 310, 140), this, 1916);
        progress.SetRange32(0, 1000);
        Invalidate();
    }
    const MessageMapBase* GetMessageMap() const override
    {
        static const auto map = MessageMap<StateWindow>(RecordingWindow::GetMessageMap())
                                    .Paint(&StateWindow::OnPaint)
                                    .CtlColor(&StateWindow::OnCtlColor);
        return &map;
    }
    void OnPaint()
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, colour);
        if (banner.GetSafeHwnd()) {
            CDC* picture = banner.GetDC();
            picture->FillSolidRect(CRect(0, 0, 100, 30), colour ^ 0xFFFFFF);
            banner.ReleaseDC(picture);
        }
    }
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind)
    {
        HBRUSH standard = CWnd::OnCtlColor(dc, control, kind);
        if (control != &hollow) return standard;
        dc->SetBkMode(TRANSPARENT);
        return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); // its only base
    }
};

struct LayerCase {
    const char* name;
    std::function<void(StateWindow&)> act;
};

void PrintTo(const LayerCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayerScreenTest : public pf::test::GuiTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerScreenTest, TheScreenFollowsTheChange)
{
    StateWindow wnd;
    Ui ui(&wnd);
    ASSERT_TRUE(ScreenIsCurrent(ui));
    GetParam().act(wnd);
    EXPECT_TRUE(ScreenIsCurrent(ui));
}

INSTANTIATE_TEST_SUITE_P(Changes, LayerScreenTest,
                         ::testing::Values(
                             // A child that goes, comes or moves: the parent paints (its new state) again.
                             LayerCase{"ChildHidden",
                                       [](StateWindow& w) {
                                           w.colour = RGB(255, 255, 255);
                                           w.other.ShowWindow(SW_HIDE);
                                       }},
                             LayerCase{"ChildShown",
                                       [](StateWindow& w) {
                                           w.other.ShowWindow(SW_HIDE);
                                           Ui(&w).Screen();
                                           w.colour = RGB(255, 255, 255);
                                           w.other.ShowWindow(SW_SHOW);
                                       }},
                             LayerCase{"ChildCreated",
                                       [](StateWindow& w) {
                                           w.colour = RGB(255, 255, 255);
                                           w.added.Create("new", WS_VISIBLE | SS_LEFT, CRect(200, 50, 260, 70), &w,
                                                          2633);
                                       }},
                             LayerCase{"ChildMoved",
                                       [](StateWindow& w) {
                                           w.colour = RGB(255, 255, 255);
                                           w.other.MoveWindow(CRect(220, 40, 280, 60));
                                       }},
                             LayerCase{"ChildPlacedBySetWindowPos",
                                       [](StateWindow& w) {
                                           w.colour = RGB(255, 255, 255);
                                           w.other.SetWindowPos(nullptr, 0, 0, 80, 30, SWP_NOMOVE | SWP_NOZORDER);
                                       }},
                             LayerCase{"ChildDestroyed",
                                       [](StateWindow& w) {
                                           w.colour = RGB(255, 255, 255);
                                           w.other.DestroyWindow();
                                       }},
                             // A new text, a new state: the control paints again.
                             LayerCase{"StaticText", [](StateWindow& w) { w.label.SetWindowText("13"); }},
                             LayerCase{"DialogItemText", [](StateWindow& w) { w.SetDlgItemText(2630, "14"); }},
                             LayerCase{"HollowStaticText", [](StateWindow& w) { w.hollow.SetWindowText("--:--"); }},
                             LayerCase{"StaticDisabled", [](StateWindow& w) { w.label.EnableWindow(FALSE); }},
                             LayerCase{"ProgressStep", [](StateWindow& w) { w.progress.SetPos(3); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the program's windows --------------------------------------------------------------------

using Edit = std::function<void(CSystemData&)>;

// Group 2, animal 3 is the current animal of the mode dialogs.
constexpr int kGroup = 1;
constexpr int kAnimal = 2;
constexpr int kIndex = CSystemData::AnimalIndex(kGroup, kAnimal);

// A study of `groups` named groups of 3 animals (250 g) with a registration
// that has one entry in each pick list, so that every page check passes;
// the animals' states are 7, 1 and 3 in each group; changed by `edit`.
void StoreStudy(int groups, const Edit& edit = {})
{
    auto d = studyrecords::NewStudy(groups, 3);
    studyrecords::CheckedHeader(*d);
    d->m_header.m_strStudyDate = "26/03/10";
    studyrecords::NamedGroups(*d, 500);
    for (int g = 0; g < groups; ++g) {
        int a = 0;
        for (int state : {7, 1, 3})
            d->m_animals[CSystemData::AnimalIndex(g, a++)].m_nSetupState = state;
    }
    studyrecords::Store(*d, edit);
}

class ScreenTest : public MainViewTest {
public:
    using MainViewTest::ui;
    using MainViewTest::view;

    // Shows page 1 to 6 of the stored study.
    void Build(int page)
    {
        view->HideStartPage();
        mainview::BuildPage(*view, page);
        if (page == 3) view->SnapshotGroupValues();
    }
    // The screen of `window` must be current.
    void Check(const Ui& window)
    {
        ++checks;
        EXPECT_TRUE(ScreenIsCurrent(window)) << "check " << checks;
    }
    // Opens one of the view's modeless dialogs.
    Ui Open(CDialog* dialog)
    {
        opened = dialog;
        EXPECT_TRUE(dialog->Create());
        return Ui(dialog);
    }

protected:
    void TearDown() override
    {
        if (opened) opened->DestroyWindow();
        MainViewTest::TearDown();
    }

    testsupport::ScopedTimeZone zone{"UTC0"};
    testsupport::ScopedFixedClock clock{2026, 3, 10, 12, 0};
    CDialog* opened = nullptr;
    int checks = 0;
};

struct ScreenCase {
    const char* name;
    std::function<void(ScreenTest&)> run; // acts and checks the screen
};

void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScreenCaseTest : public ScreenTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenCaseTest, ShowsTheCurrentLookAfterTheAction)
{
    GetParam().run(*this);
    EXPECT_GT(checks, 0);
}

// From `page`, a click on `button` must lead to `next`.
std::function<void(ScreenTest&)> PageStep(int page, UINT button, int next, int groups = 3)
{
    return [=](ScreenTest& t) {
        StoreStudy(groups);
        t.Build(page);
        t.Check(t.ui);
        t.ui.Click(button);
        ASSERT_EQ(t.view->m_nCurrentPage, next);
        t.Check(t.ui);
    };
}

// Every animal of the first group downloaded.
void DownloadFirstGroup(CSystemData& d)
{
    for (int a = 0; a < 3; ++a)
        d.m_animals[a].m_nSetupState = 7;
    d.m_groups[0].m_nGroupState = 7;
}

// A recognised animal keeps the pump page, another one leads back to the Animals page.
void AnimalSelectorOnThePumpPage(ScreenTest& t)
{
    StoreStudy(3);
    t.Build(4);
    t.ui.Select(2324, 2);
    ASSERT_EQ(t.view->m_nCurrentPage, 4);
    t.Check(t.ui);
    t.ui.Select(2324, 1);
    ASSERT_EQ(t.view->m_nCurrentPage, 3);
    t.Check(t.ui);
}

void GroupSelectorOnTheAnimalsPage(ScreenTest& t)
{
    StoreStudy(3);
    t.Build(3);
    t.ui.Select(2163, 1);
    ASSERT_EQ(t.view->m_nCurrentPage, 3);
    ASSERT_EQ(t.ui.Text(2163), "G2");
    t.Check(t.ui);
}

void GroupSelectorOnTheStatusPage(ScreenTest& t)
{
    StoreStudy(3, DownloadFirstGroup);
    t.Build(6);
    t.Check(t.ui);
    t.ui.Select(2163, 1);
    ASSERT_EQ(t.view->m_nCurrentPage, 3);
    t.Check(t.ui);
}

// The row numbers follow a click on the scroll bar's lower arrow.
void GroupsGridScroll(ScreenTest& t)
{
    StoreStudy(15);
    t.Build(2);
    t.Check(t.ui);
    t.ui.ClickAt(920, 550);
    ASSERT_EQ(t.ui.Text(2630), "2");
    t.Check(t.ui);
}

// Post Recovery Mode as its own tests set it up.
void StorePostRecovery(CSystemData& d)
{
    d.m_header.m_nCurrentGroup = kGroup;
    d.m_groups[kGroup].m_nCurrentAnimal = kAnimal;
    studyrecords::PostRecoveryAnimal(d, kGroup, kIndex);
}

// A later start of administration moves the exchange window.
void PostRecoveryStartOfAdministration(ScreenTest& t)
{
    StoreStudy(3, StorePostRecovery);
    Ui dialog = t.Open(t.view->m_pPostRecoveryDlg);
    t.Check(dialog);
    dialog.Type(1092, "26/03/21 12:00");
    dialog.Focus(1095);
    ASSERT_EQ(dialog.Text(1087), "26/03/21 04:40");
    t.Check(dialog);
}

void ConstantFlowUnit(ScreenTest& t)
{
    StoreStudy(3, [](CSystemData& d) {
        d.m_header.m_nCurrentGroup = kGroup;
        d.m_groups[kGroup].m_nCurrentAnimal = kAnimal;
        d.m_animals[kIndex].m_nDose = 1234;
        CPumpSettingRecord& p = d.m_pumpSettings[kIndex];
        p.m_nConstFlowRate = 170;
        p.m_nConstDuration = 100;
        p.m_nStartDateTime = 2002100800;
    });
    Ui dialog = t.Open(t.view->m_pConstantFlowDlg);
    dialog.Focus(1966);
    t.Check(dialog);
    dialog.Select(1965, 1);
    ASSERT_NE(dialog.Text(1153).Find("Day"), -1);
    t.Check(dialog);
}

// Variable flow of 1.0 ul/hr for 24 hours, then 2.0 ul/hr for 48 hours,
// entered as flow rates.
Ui OpenVariableFlow(ScreenTest& t)
{
    StoreStudy(3, [](CSystemData& d) {
        factoryfiles::InstallIntoDataFolder();
        d.m_header.m_nCurrentGroup = kGroup;
        d.m_header.m_nGroupEntryMode = 1;
        d.m_groups[kGroup].m_nCurrentAnimal = kAnimal;
        CPumpSettingRecord& p = d.m_pumpSettings[kIndex];
        p.m_nVariableFlow = 1;
        p.m_nStartDateTime = CSystemData::ParseDateTime("26/03/11 08:00");
        const int steps[2][2] = {{10, 240}, {20, 480}};
        for (int i = 0; i < 2; ++i) {
            p.m_nStepFlowRate[i] = steps[i][0];
            p.m_nStepDuration[i] = steps[i][1];
            p.m_nStepActive[i] = 1;
        }
    });
    Ui dialog = t.Open(t.view->m_pVariableFlowModeDlg);
    t.Check(dialog);
    return dialog;
}

void VariableFlowUnit(ScreenTest& t)
{
    Ui dialog = OpenVariableFlow(t);
    dialog.Select(1939, 1);
    ASSERT_EQ(dialog.Text(1282), "(Day(s))");
    t.Check(dialog);
}

void VariableFlowRepeat(ScreenTest& t)
{
    Ui dialog = OpenVariableFlow(t);
    dialog.Click(1283);
    ASSERT_EQ(dialog.Text(1278), "Maximum duration for final step in infusion protocol");
    t.Check(dialog);
}

// Behind "Result of Upload" the start page; then the status page again.
void ResultOfUpload(ScreenTest& t)
{
    constexpr std::uint32_t kPumpId = 1301000100u;
    StoreStudy(3, [](CSystemData& d) {
        DownloadFirstGroup(d);
        d.m_pumpSettings[1].m_nPumpId = kPumpId;
    });
    t.Build(5);
    t.Check(t.ui);
    for (int b = 0; b < 4; ++b)
        t.view->m_replyBlocks.m_e2[1 + b] = static_cast<std::uint8_t>(kPumpId >> (8 * b));
    t.view->m_replyBlocks.m_e2[6] = 0x82;
    t.view->m_nUploadGroup = 0;
    t.view->m_nUploadAnimal = 1;
    bool shown = false;
    ExpectDialog(CUploadResultDlg::kTemplateId, [&](Ui& result) {
        shown = true;
        EXPECT_EQ(t.view->m_nCurrentPage, 0);
        t.Check(t.ui);
        result.Click(IDCANCEL);
    });
    t.view->ProcessUploadResult();
    EXPECT_TRUE(shown);
    EXPECT_EQ(t.view->m_nCurrentPage, 5);
    t.Check(t.ui);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ScreenCaseTest,
    ::testing::Values(ScreenCase{"HeaderNext", PageStep(1, 1035, 2)}, ScreenCase{"GroupsNext", PageStep(2, 2071, 3)},
                      ScreenCase{"AnimalsNext", PageStep(3, 2161, 4)}, ScreenCase{"PumpBack", PageStep(4, 2320, 3)},
                      ScreenCase{"AnimalsBack", PageStep(3, 2160, 2)}, ScreenCase{"GroupsBack", PageStep(2, 2070, 1)},
                      ScreenCase{"AnimalSelectorOnThePumpPage", AnimalSelectorOnThePumpPage},
                      ScreenCase{"GroupSelectorOnTheAnimalsPage", GroupSelectorOnTheAnimalsPage},
                      ScreenCase{"GroupSelectorOnTheStatusPage", GroupSelectorOnTheStatusPage},
                      ScreenCase{"GroupsGridScroll", GroupsGridScroll},
                      ScreenCase{"PostRecoveryStartOfAdministration", PostRecoveryStartOfAdministration},
                      ScreenCase{"ConstantFlowUnit", ConstantFlowUnit},
                      ScreenCase{"VariableFlowUnit", VariableFlowUnit},
                      ScreenCase{"VariableFlowRepeat", VariableFlowRepeat},
                      ScreenCase{"ResultOfUpload", ResultOfUpload}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
