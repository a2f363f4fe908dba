// The main view's page framework: the input sets of the six pages, leaving
// and building pages, teardown, the focus order and the painting.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/DialogSupport.h"
#include "tests/gui/MainViewFixture.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"

using pf::test::Ui;

namespace {

// A view whose "Next >>" of the Animals page leaves and rebuilds the page
// from inside the button's own click.
class RebuildingView : public CNUVOLEXView {
public:
    // rebuilds counts how often the intercepted click ran the leave-and-build pair. The rebuild
    // test reads it after each click to show that the second click reached the button the first
    // click created.
    int rebuilds = 0;
    // Only a BN_CLICKED notification from control 2161 is intercepted. Inside that same message
    // the Animals page is left and built again, so the button that sent the click is destroyed
    // while its notification is still being handled. Returning 0 keeps the base view from also
    // acting on the click; every other message goes to CNUVOLEXView::WindowProc unchanged.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_COMMAND && LOWORD(wParam) == 2161 && HIWORD(wParam) == BN_CLICKED) {
            LeaveAnimalsPage();
            BuildAnimalsPage();
            ++rebuilds;
            return 0;
        }
        return CNUVOLEXView::WindowProc(msg, wParam, lParam);
    }
};

// Each test starts with a stored study of 4 groups of 3 animals, a host window, a RebuildingView
// pane filling it, every page input created, and the start page shown. TearDown destroys the view
// before its host.
class PageFrameworkTest : public pf::test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The groups and animals have IDs: leaving an empty Group ID or Animal
        // ID field is refused with a message.
        StoreFiles(4, 3, [](CSystemData& d) {
            for (int g = 0; g < 4; ++g) {
                // IDs are formatted from the zero-based loop indices plus one: group 2 gives "G3",
                // and its first animal gives "A3-1".
                d.m_groups[g].m_strGroupId.Format("G%d", g + 1);
                for (int a = 0; a < 3; ++a)
                    d.m_animals[CSystemData::AnimalIndex(g, a)].m_strAnimalId.Format("A%d-%d", g + 1, a + 1);
            }
        });
        // The host and the view both cover (0, 0, 950, 640), so the view's client coordinates are
        // the ones RectOf returns and the painting tests sample.
        host.Create("main", WS_VISIBLE, CRect(0, 0, 950, 640), nullptr, 0);
        view = new RebuildingView;
        view->Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 950, 640), &host, AFX_IDW_PANE_FIRST);
        // The inputs exist before ShowStartPage runs; the first test checks that every one of them
        // is hidden afterwards.
        CreateAllInputs();
        view->ShowStartPage();
    }
    void TearDown() override
    {
        // view stays null if SetUp stopped before creating it, and the check keeps TearDown from
        // calling through a null pointer.
        if (view) view->DestroyWindow();
        host.DestroyWindow();
        GuiTest::TearDown();
    }

    // The registration and a working protocol with `groups` groups of `animals` animals.
    static void StoreFiles(int groups, int animals, const std::function<void(CSystemData&)>& edit)
    {
        // A fresh record gets the group count and animals per group; the record and the edit
        // callback are then handed together to studyrecords::Store.
        auto record = studyrecords::NewRecord();
        record->m_header.m_nGroupCount = groups;
        record->m_header.m_nAnimalsPerGroup = animals;
        studyrecords::Store(*record, edit);
    }

    // Called once in SetUp and again in the first test, which shows that a second call adds no
    // controls.
    void CreateAllInputs() { mainview::CreatePageInputs(*view); }

    // The numbers of every input control of the six pages.
    static std::vector<UINT> InputIds()
    {
        // The inputs that do not belong to a numbered column: 51 IDs.
        std::vector<UINT> ids = {3000, 1038, 1039, 1041, 1046, 1049, 1050, 1051, 1053, 1054, 1055, 1056, 1057,
                                 1040, 1043, 1044, 1045, 1047, 1804, 1048, 1052, 2146, 3004, 2147, 2148, 2145,
                                 2149, 2150, 2163, 2327, 2328, 2329, 2332, 2331, 2330, 2405, 2384, 2383, 2324,
                                 2426, 2427, 2428, 2429, 2430, 2540, 3333, 3334, 3335, 3001, 3002, 3005};
        // column appends `rows` consecutive IDs: column(2073, 12) adds 2073 through 2084.
        auto column = [&ids](UINT first, int rows) {
            for (int r = 0; r < rows; ++r)
                ids.push_back(first + r);
        };
        // 22 columns of 12 rows here and 10 columns of 10 rows below add 264 + 100 IDs, so the
        // list holds 415 IDs in all.
        for (UINT first : {2073u, 2109u, 2121u, 2133u, 2085u, 2097u, 2167u, 2179u, 2215u, 2227u, 2251u,
                           2263u, 2287u, 2440u, 2452u, 2464u, 2476u, 2488u, 2500u, 2512u, 2275u, 2191u})
            column(first, 12);
        for (UINT first : {2333u, 2343u, 2353u, 2363u, 3300u, 2373u, 2385u, 2395u, 2530u, 3310u})
            column(first, 10);
        return ids;
    }

    // Precondition: id must name an existing child of the view, because the GetDlgItem result is
    // used without a check. The screen rectangle is converted to view client coordinates.
    CRect RectOf(UINT id) const
    {
        CRect rect;
        view->GetDlgItem(id)->GetWindowRect(&rect);
        view->ScreenToClient(&rect);
        return rect;
    }

    // Each test gets its own data folder, constructed with the fixture before SetUp stores the
    // files.
    testsupport::TempDataFolder folder;
    CWnd host;
    RebuildingView* view = nullptr;
};

// Each ID in InputIds must exist as a child of the view, be hidden, and occur only once in the
// list.
TEST_F(PageFrameworkTest, EveryInputExistsHiddenOnceAfterTheFirstUpdate)
{
    std::set<UINT> seen;
    for (UINT id : InputIds()) {
        CWnd* control = view->GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_FALSE(control->IsWindowVisible()) << id;
        // set::insert reports false in .second for an ID already seen, so a duplicate in InputIds
        // fails here.
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
    // Creating again creates nothing new.
    int before = 0;
    // Non-null page-control pointers are counted before and after a second CreateAllInputs; equal
    // counts show that controls which already exist are not created again.
    view->ForEachPageControl([&before](auto* c) { before += c != nullptr; });
    CreateAllInputs();
    int after = 0;
    view->ForEachPageControl([&after](auto* c) { after += c != nullptr; });
    EXPECT_EQ(after, before);
    // The 415 inputs plus the two start-page buttons give 417 pointers.
    EXPECT_EQ(before, static_cast<int>(InputIds().size()) + 2); // and the start page's two buttons
    // The data exchange finds every bound control.
    EXPECT_TRUE(view->UpdateData(FALSE));
    // The graph panes' drawing surfaces were prepared with the panes.
    EXPECT_NE(view->m_dcGraph[0].GetSafeHdc(), nullptr);
}

// Rectangles are checked in view client coordinates through RectOf, and styles, limits and fonts
// through the view's typed pointers.
TEST_F(PageFrameworkTest, InputsKeepTheStylesLimitsFontsAndRectanglesOfTheirCreatingPage)
{
    // The group selector comes from the Animals set, the animal selector from the pump set.
    EXPECT_EQ(RectOf(2163).left, 60);
    EXPECT_EQ(RectOf(2163).top, 185);
    EXPECT_EQ(RectOf(2324).left, 220);
    // Rows of this column are 24 pixels apart, so row 11 is 264 pixels below row 0: top 270 + 264
    // = 534, bottom 292 + 264 = 556.
    EXPECT_EQ(RectOf(2073 + 11), CRect(75, 270 + 24 * 11, 205, 292 + 24 * 11));
    EXPECT_EQ(RectOf(2440 + 2), CRect(220, 344, 310, 366));
    // The program buttons are 39 pixels apart, so button 9 spans left 74 + 351 = 425 to right 94 +
    // 351 = 445.
    EXPECT_EQ(RectOf(3310 + 9), CRect(74 + 39 * 9, 300, 94 + 39 * 9, 314));
    EXPECT_EQ(RectOf(2530 + 1), CRect(800, 360, 940, 380));

    for (int r = 0; r < 10; ++r) {
        CEdit* volume = view->m_pEdit2395[r];
        EXPECT_TRUE(volume->GetStyle() & ES_READONLY);
        EXPECT_EQ(volume->GetLimitText(), 8);
        EXPECT_EQ(view->m_pStatic3300[r]->GetWindowText(), "Step");
        EXPECT_EQ(view->m_pStatic3300[r]->GetFont(), &view->m_fontArial20);
        // Button captions count from 1: row r shows r + 1.
        EXPECT_EQ(view->m_pButton3310[r]->GetWindowText(), CString(std::to_string(r + 1)));
        EXPECT_EQ(view->m_pButton3310[r]->GetButtonStyle(), static_cast<UINT>(BS_OWNERDRAW));
    }
    EXPECT_EQ(view->m_pStatic2287[0]->GetFont(), &view->m_fontTiny);
    EXPECT_EQ(view->m_pEdit1038->GetLimitText(), 35);
    EXPECT_EQ(view->m_pEdit1056->GetLimitText(), 0);
    EXPECT_TRUE(view->m_pEdit1057->GetStyle() & ES_MULTILINE);
    EXPECT_EQ(view->m_pButton2149->GetWindowText(), "Dose");
    EXPECT_FALSE(view->m_pButton2150->GetStyle() & WS_TABSTOP);
}

TEST_F(PageFrameworkTest, LeavingAPageHidesItsInputsAndDisposesOfItsButtonsAndLabels)
{
    view->BuildHeaderPage();
    // Label 2600[3] is made by BuildHeaderPage, not by CreatePageInputs, so leaving the page must
    // delete it and null the pointer.
    ASSERT_NE(view->m_pLabel2600[3], nullptr); // made by the builder
    EXPECT_TRUE(view->m_pEdit1038->IsWindowVisible());
    EXPECT_FALSE(view->m_pEdit1049->IsWindowVisible());
    EXPECT_FALSE(view->m_pCombo1804->IsWindowVisible());

    view->LeaveHeaderPage();
    // After leaving, the current page is 10, the value the block at the end also expects once
    // every page has been left.
    EXPECT_EQ(view->m_nCurrentPage, 10);
    EXPECT_EQ(view->m_pLabel2600[3], nullptr);
    EXPECT_EQ(view->m_pNextButton, nullptr);
    EXPECT_EQ(view->m_pCancelButton, nullptr);
    for (UINT id : InputIds())
        EXPECT_FALSE(view->GetDlgItem(id)->IsWindowVisible()) << id;
    // Twice in a row: nothing left to do.
    view->LeaveHeaderPage();

    view->BuildAnimalsPage();
    ASSERT_NE(view->m_pBackButton, nullptr);
    view->LeaveAnimalsPage();
    EXPECT_EQ(view->m_pBackButton, nullptr);
    // Inputs outlive a page: the pointer stays set and only the window is hidden, unlike the
    // navigation buttons, which are nulled.
    EXPECT_NE(view->m_pCombo2163, nullptr);
    EXPECT_FALSE(view->m_pCombo2163->IsWindowVisible());

    // Leaving every page with the start page shown changes nothing visible.
    view->LeaveHeaderPage();
    view->LeaveGroupsPage();
    view->LeaveAnimalsPage();
    view->LeavePumpPage();
    view->LeaveStatusListPage();
    view->LeaveStatusGraphPage();
    EXPECT_EQ(view->m_nCurrentPage, 10);
}

TEST_F(PageFrameworkTest, LeavingThePumpPageTakesTheGraphPanesBack)
{
    // ShowPumpGraph moves pane 3001 away from (10, 340, 470, 560); LeavePumpPage must move the
    // three panes back to those rectangles and hide them.
    view->BuildPumpPage();
    view->ShowPumpGraph();
    EXPECT_TRUE(view->m_pStatic3001->IsWindowVisible());
    EXPECT_NE(RectOf(3001), CRect(10, 340, 470, 560));

    view->LeavePumpPage();

    EXPECT_EQ(RectOf(3001), CRect(10, 340, 470, 560));
    EXPECT_EQ(RectOf(3002), CRect(470, 300, 570, 560));
    EXPECT_EQ(RectOf(3005), CRect(10, 300, 470, 340));
    // 3310 and 3319 are the first and last of the ten program buttons in InputIds.
    for (UINT id : {3001u, 3002u, 3005u, 3310u, 3319u})
        EXPECT_FALSE(view->GetDlgItem(id)->IsWindowVisible()) << id;
    for (CButton* button :
         {view->m_pBackButton, view->m_pButton2321, view->m_pButton2322, view->m_pButton2422, view->m_pCancelButton})
        EXPECT_EQ(button, nullptr);
}

// The first click destroys the button that sent it. The test shows that the view survives this and
// that the button created by the rebuild receives the second click.
TEST_F(PageFrameworkTest, APageRebuiltFromItsOwnButtonsClickKeepsWorking)
{
    view->BuildAnimalsPage();
    Ui ui(&host);
    ui.Click(2161);
    EXPECT_EQ(view->rebuilds, 1);
    ASSERT_NE(view->m_pNextButton, nullptr);
    // The rebuilt page leaves the current page at 3.
    EXPECT_EQ(view->m_nCurrentPage, 3);
    // The new button works as well.
    ui.Click(2161);
    EXPECT_EQ(view->rebuilds, 2);
}

// Each Destroy call runs once. Afterwards no page-control pointer is set, no child window carries
// an input ID, and the page number is 0.
TEST_F(PageFrameworkTest, TeardownDisposesOfEveryControlOnceAndEmptiesEveryPointer)
{
    // Building the pump page first means teardown must also dispose of that page's buttons and
    // labels, not only the inputs.
    view->BuildPumpPage();
    view->DestroyStartPageButtons();
    view->DestroyPageLabels();
    view->DestroyHeaderInputs();
    view->DestroyGroupsInputs();
    view->DestroyAnimalsInputs();
    view->DestroyPumpInputs();
    view->DestroyStatusListInputs();
    view->DestroyStatusGraphInputs();
    EXPECT_EQ(view->m_nCurrentPage, 0);
    int left = 0;
    view->ForEachPageControl([&left](auto* c) { left += c != nullptr; });
    EXPECT_EQ(left, 0);
    for (UINT id : InputIds())
        EXPECT_EQ(view->GetDlgItem(id), nullptr) << id;
}

// ---- focus order ----------------------------------------------------------------------------

struct FocusCase {
    // The page number is passed to mainview::BuildPage, and `from` is the control that holds the
    // focus before MoveFocusNext.
    int page;
    UINT from;
    UINT to; // 0: the focus stays
    // When true, the target edit must have its whole text selected after the move; when false, it
    // must have an empty selection.
    bool select;
};

// Runs one focus move for each FocusCase listed in INSTANTIATE_TEST_SUITE_P.
class FocusOrderTest : public PageFrameworkTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusOrderTest, TabMovesToTheNextControlOfThePage)
{
    const FocusCase c = GetParam();
    // When mainview::BuildPage reports false, the page number is set directly so that
    // MoveFocusNext still sees c.page.
    if (!mainview::BuildPage(*view, c.page)) view->m_nCurrentPage = c.page;
    // Controls the page leaves hidden for this study are shown for the test.
    for (UINT id : {c.from, c.to}) {
        // An id of 0 is skipped, because it means "the focus stays" and names no control.
        if (CWnd* control = id ? view->GetDlgItem(id) : nullptr) control->ShowWindow(SW_SHOW);
    }
    if (c.to) {
        // Five characters in the target edit let the check tell a whole selection (length 5) from
        // a bare caret (length 0).
        if (auto* edit = dynamic_cast<CEdit*>(view->GetDlgItem(c.to))) edit->SetWindowText("12345");
    }
    Ui ui(&host);
    ui.Focus(c.from);
    // ASSERT stops the case when `from` refuses the focus, before the move is judged.
    ASSERT_EQ(ui.Focused(), c.from);

    view->MoveFocusNext();

    EXPECT_EQ(ui.Focused(), c.to ? c.to : c.from);
    if (auto* edit = c.to ? dynamic_cast<CEdit*>(view->GetDlgItem(c.to)) : nullptr) {
        int start = 0;
        int end = 0;
        edit->GetSel(start, end);
        // GetSel gives the selection's start and end, so end - start is 5 only when all of "12345"
        // is selected.
        EXPECT_EQ(end - start, c.select ? 5 : 0) << c.from << " -> " << c.to;
    }
}

// The stored protocol has 4 groups of 3 animals, none downloaded.
INSTANTIATE_TEST_SUITE_P(
    Pages, FocusOrderTest,
    ::testing::Values(FocusCase{1, 1038, 1039, true}, FocusCase{1, 1039, 1040, false}, FocusCase{1, 1048, 1046, true},
                      FocusCase{1, 1055, 1057, true}, FocusCase{1, 1057, 1035, false}, FocusCase{1, 1036, 1038, true},
                      FocusCase{1, 1056, 0, false}, FocusCase{2, 2145, 2073, true},
                      FocusCase{2, 2073 + 1, 2097 + 1, false}, FocusCase{2, 2085 + 2, 2109 + 2, true},
                      FocusCase{2, 2121 + 2, 2073 + 3, true}, FocusCase{2, 2121 + 3, 2070, false},
                      FocusCase{2, 2121 + 4, 0, false}, FocusCase{2, 2147, 0, false}, FocusCase{3, 2163, 2167, true},
                      FocusCase{3, 2167 + 1, 2179 + 1, true}, FocusCase{3, 2179, 2191, false},
                      FocusCase{3, 2162, 2163, false}, FocusCase{4, 2324, 2320, false}, FocusCase{4, 2384, 0, false},
                      FocusCase{5, 2421, 2422, false}, FocusCase{6, 2421, 2434, false}, FocusCase{5, 2324, 2427, true},
                      FocusCase{6, 2431, 3333, false}, FocusCase{5, 3333, 3334, false}, FocusCase{6, 2426, 0, false},
                      FocusCase{0, 1038, 0, false}, FocusCase{10, 1038, 0, false}),
    [](const auto& info) {
        const FocusCase& c = info.param;
        // Case {2, 2073 + 1, 2097 + 1} is named Page2From2074To2098. The (page, from, to) triples
        // in the list are distinct, as test names must be.
        return "Page" + std::to_string(c.page) + "From" + std::to_string(c.from) + "To" + std::to_string(c.to);
    });

// With every animal of group 0 at setup state 7, the view sets m_bAllDownloaded. The focus then
// stays on 2179, moves from 2167 to 2168, and moves from 2169 to 2160.
TEST_F(PageFrameworkTest, AnimalsFocusFollowsOnlyTheIdsWhenEveryAnimalIsDownloaded)
{
    // This replaces the files stored by SetUp, giving group 0 the IDs A1 to A3 and setup state 7.
    // BuildAnimalsPage is called afterwards.
    StoreFiles(4, 3, [](CSystemData& d) {
        for (int a = 0; a < 3; ++a) {
            d.m_animals[CSystemData::AnimalIndex(0, a)].m_nSetupState = 7;
            d.m_animals[CSystemData::AnimalIndex(0, a)].m_strAnimalId.Format("A%d", a + 1);
        }
    });
    view->BuildAnimalsPage();
    Ui ui(&host);
    // The page locks the rows of downloaded animals: the fields the focus
    // moves through are opened for the test.
    for (UINT id : {2179u, 2167u, 2167u + 1, 2167u + 2}) {
        view->GetDlgItem(id)->ShowWindow(SW_SHOW);
        view->GetDlgItem(id)->EnableWindow(TRUE);
    }
    ui.Focus(2179);
    view->MoveFocusNext();
    EXPECT_EQ(ui.Focused(), 2179u);
    EXPECT_EQ(view->m_bAllDownloaded, 1);
    ui.Focus(2167);
    view->MoveFocusNext();
    EXPECT_EQ(ui.Focused(), 2167u + 1);
    ui.Focus(2167 + 2);
    view->MoveFocusNext();
    EXPECT_EQ(ui.Focused(), 2160u);
}

// ---- painting ---------------------------------------------------------------------------------

COLORREF PixelAt(const QImage& image, int x, int y)
{
    // RGB puts red in the low byte, so the converted pixel compares directly with COLORREF values
    // from GDI and from BitmapPixel.
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// BitmapPixel reads one pixel of a bitmap resource through a memory DC. screen has no handle, so
// the memory DC is compatible with the screen. The old bitmap is selected back before `bitmap` is
// destroyed, so the bitmap is not deleted while still selected.
COLORREF BitmapPixel(UINT id, int x, int y)
{
    CBitmap bitmap;
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    EXPECT_TRUE(bitmap.LoadBitmap(id));
    CDC screen;
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap* old = memory.SelectObject(&bitmap);
    const COLORREF colour = memory.GetPixel(x, y);
    memory.SelectObject(old);
    return colour;
}

TEST_F(PageFrameworkTest, PagesPaintTheirBackgroundBannerAndControlColours)
{
    // Pattern bitmaps 173 to 176 are loaded into the view's four pattern brushes before painting.
    for (int i = 0; i < 4; ++i) {
        view->m_hbmPagePattern[i].LoadBitmap(173 + i);
        view->m_hbrPagePattern[i].CreatePatternBrush(&view->m_hbmPagePattern[i]);
    }
    Ui ui(&host);

    view->BuildHeaderPage();
    view->Invalidate();
    QImage page = ui.Grab(AFX_IDW_PANE_FIRST);
    // The header page's background at (30, 30) must match the same point of bitmap 173, the first
    // pattern loaded above.
    EXPECT_EQ(PixelAt(page, 30, 30), BitmapPixel(173, 30, 30));
    EXPECT_EQ(PixelAt(page, 30, 600), 0xE6E6E6u);                           // the strip below y 570
    // The banner is drawn from (315, 3), so the grab's (415, 23) is the bitmap's (100, 20).
    EXPECT_EQ(PixelAt(page, 315 + 100, 3 + 20), BitmapPixel(181, 100, 20)); // the banner
    // The read-only total: light grey.
    EXPECT_EQ(PixelAt(page, 460, 486), 0xF0F0F0u);
    // The group box's left edge.
    EXPECT_EQ(PixelAt(page, 15, 300), 0xFF6464u);

    view->LeaveHeaderPage();
    // The page number is set without building the page, so only the painting for page 5 is
    // exercised.
    view->m_nCurrentPage = 5;
    view->Invalidate();
    page = ui.Grab(AFX_IDW_PANE_FIRST);
    EXPECT_EQ(PixelAt(page, 30, 30), 0xC8D7D7u);
    EXPECT_EQ(PixelAt(page, 600, 400), 0xFFDCFFu);

    // While a page is being built the background is left alone.
    view->m_nCurrentPage = 10;
    view->m_bBuildingPage = 1;
    view->Invalidate();
    page = ui.Grab(AFX_IDW_PANE_FIRST);
    // With m_bBuildingPage set, page 10's background is not painted: the pixel keeps page 5's
    // colour. It turns white only after the flag is cleared.
    EXPECT_NE(PixelAt(page, 30, 30), 0xFFFFFFu);
    view->m_bBuildingPage = 0;
    view->Invalidate();
    page = ui.Grab(AFX_IDW_PANE_FIRST);
    EXPECT_EQ(PixelAt(page, 30, 30), 0xFFFFFFu);
}

TEST_F(PageFrameworkTest, ProgramButtonsAreDrawnInTheirProgramColours)
{
    view->BuildStatusGraphPage();
    Ui ui(&host);
    const COLORREF colours[3] = {0xFFC0C0, 0xFF80FF, 0xFFFF80};
    for (UINT i = 0; i < 3; ++i) {
        // Each of the first three program buttons is grabbed on its own and sampled at (16, 11),
        // inside the button.
        const QImage button = ui.Grab(3310 + i);
        EXPECT_EQ(PixelAt(button, 16, 11), colours[i]) << i;
    }
}

TEST_F(PageFrameworkTest, ControlColoursFollowTheOrderedTable)
{
    // OnCtlColor is called directly with a memory DC, so the text colour it sets can be read back
    // with GetTextColor.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    view->m_nCurrentPage = 3;
    view->m_nStateColour[2] = 4;
    EXPECT_EQ(view->OnCtlColor(&dc, view->m_pStatic2287[2], CTLCOLOR_STATIC), HBRUSH(view->m_hbrSolid[9]));
    EXPECT_EQ(view->OnCtlColor(&dc, view->m_pEdit2215[0], CTLCOLOR_STATIC), HBRUSH(view->m_hbrSolid[6]));
    // This reads the text colour left in dc by the OnCtlColor call for m_pEdit2215[0].
    EXPECT_EQ(dc.GetTextColor(), 0x808080u);
    EXPECT_EQ(view->OnCtlColor(&dc, view->m_pEdit2167[0], CTLCOLOR_EDIT), HBRUSH(view->m_hbrSolid[0]));
    view->m_nCurrentPage = 5;
    EXPECT_EQ(view->OnCtlColor(&dc, view->m_pEdit2426, CTLCOLOR_STATIC), HBRUSH(view->m_hbrSolid[6]));
    // Page 0 is not one of the built pages, yet the group selector still gets a brush.
    view->m_nCurrentPage = 0;
    ASSERT_NE(view->m_pCombo2163, nullptr);
    EXPECT_EQ(view->OnCtlColor(&dc, view->m_pCombo2163, CTLCOLOR_BTN), HBRUSH(view->m_hbrSolid[1]));
}

} // namespace
