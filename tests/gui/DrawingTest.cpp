// Drawing: device context semantics, kept window surfaces, control colours,
// pictures, fonts and printing to PDF.
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

#include "platform/gui/GdiPrivate.h"
#include "resources/gui/Pictures.h"
#include "platform/gui/Print.h"
#include "tests/gui/TestWindows.h"
#include "tests/gui/driver/RecordingDC.h"

using pf::test::ExpectDialog;
using pf::test::GuiTest;
using pf::test::Ui;

namespace {

// Colours are COLORREF values built with RGB, which keeps red in the low byte and blue in the
// third byte, so kBlue reads 0xFF0000 as a number.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A memory DC over a white bitmap.
struct Canvas {
    // The members are destroyed in reverse order after the destructor body has run, so the bitmap
    // is selected out of the DC before the bitmap itself goes.
    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;
    Canvas(int width, int height)
    {
        // With no reference DC the memory DC is made compatible with the screen; it draws nothing
        // until a bitmap is selected into it.
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, width, height);
        // The DC's original bitmap is kept so that the destructor can put it back.
        previous = dc.SelectObject(&bitmap);
        // Every pixel the tests do not draw on therefore reads kWhite, which is what the "outside"
        // checks compare against.
        dc.FillSolidRect(0, 0, width, height, kWhite);
    }
    ~Canvas() { dc.SelectObject(previous); }
};

// A pixel as "r,g,b", so that a mismatch reads well.
std::string At(const QImage& image, int x, int y)
{
    // Converting to a string means a failed EXPECT_EQ prints both colours as "r,g,b" rather than
    // as opaque numbers.
    const QColor c = image.pixelColor(x, y);
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

// Builds the expected side in the same "r,g,b" form that At returns, so the two compare as
// strings.
std::string Rgb(int r, int g, int b)
{
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}

class DrawingTest : public GuiTest {};

} // namespace

// 0xFF6464 has red 0x64 = 100 in its low byte, green 0x64 = 100 and blue 0xFF = 255, so the Qt
// colour must come out as (100, 100, 255).
TEST_F(DrawingTest, ColoursAreBlueGreenRed)
{
    EXPECT_EQ(pf::ToQColor(0xFF6464), QColor(100, 100, 255));
    EXPECT_EQ(pf::ToQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
    Canvas c(4, 4);
    c.dc.FillSolidRect(0, 0, 4, 4, 0xFF6464);
    EXPECT_EQ(c.dc.GetPixel(1, 1), COLORREF(0xFF6464));
    EXPECT_EQ(c.dc.GetBkColor(), COLORREF(0xFF6464)); // FillSolidRect leaves its colour as the background colour
}

// FillRect covers the left and top edges but not the right and bottom ones: the rectangle
// (2,3,10,12) paints x 2..9 and y 3..11, so (9,11) is red while (10,11) and (9,12) stay white.
TEST_F(DrawingTest, FillsAndRectanglesKeepTheirEdges)
{
    Canvas c(20, 20);
    CBrush red(kRed);
    c.dc.FillRect(CRect(2, 3, 10, 12), &red);
    struct Point {
        int x, y;
        COLORREF expected;
    };
    for (const Point& p :
         {Point{2, 3, kRed}, Point{9, 11, kRed}, Point{10, 11, kWhite}, Point{9, 12, kWhite}, Point{1, 3, kWhite}})
        EXPECT_EQ(c.dc.GetPixel(p.x, p.y), p.expected) << p.x << "," << p.y;

    // Outline with the pen, inside the rectangle; the brush fills the rest.
    Canvas r(20, 20);
    // A 1-pixel pen draws the outline on the inner edge of the rectangle, so Rectangle(2,2,10,10)
    // puts blue at x and y 2 and 9, green brush at 3..8, and leaves column and row 10 white.
    CPen blue(PS_SOLID, 1, kBlue);
    CBrush green(kGreen);
    CPen* oldPen = r.dc.SelectObject(&blue);
    CBrush* oldBrush = r.dc.SelectObject(&green);
    r.dc.Rectangle(2, 2, 10, 10);
    for (const Point& p : {Point{2, 2, kBlue}, Point{9, 9, kBlue}, Point{9, 5, kBlue}, Point{3, 3, kGreen},
                           Point{10, 10, kWhite}, Point{10, 5, kWhite}})
        EXPECT_EQ(r.dc.GetPixel(p.x, p.y), p.expected) << p.x << "," << p.y;
    // A 3-pixel pen still stays inside the rectangle: for (0,12,10,20), offset 2 from the edge
    // (2,14) is still pen and offset 3 (3,15) is brush.
    CPen wide(PS_SOLID, 3, kBlue);
    r.dc.SelectObject(&wide);
    r.dc.Rectangle(0, 12, 10, 20);
    EXPECT_EQ(r.dc.GetPixel(2, 14), kBlue);
    EXPECT_EQ(r.dc.GetPixel(3, 15), kGreen);
    // Without a pen the figure is a pixel smaller each way.
    r.dc.SelectStockObject(NULL_PEN);
    // Without a pen, Rectangle(12,2,18,8) fills only x 12..16 and y 2..6, so (16,6) is green and
    // (17,7) is white.
    r.dc.Rectangle(12, 2, 18, 8);
    EXPECT_EQ(r.dc.GetPixel(16, 6), kGreen);
    EXPECT_EQ(r.dc.GetPixel(17, 7), kWhite);
    // Selecting hands back what was selected before.
    EXPECT_EQ(r.dc.SelectObject(oldPen)->GetSafeHandle(), GetStockObject(NULL_PEN));
    EXPECT_EQ(r.dc.SelectObject(oldBrush), &green);
    EXPECT_EQ(r.dc.SelectObject(&green), oldBrush);
}

// Like FillRect, LineTo leaves out its end point: MoveTo(0,5) then LineTo(10,5) paints x 0..9, and
// the next LineTo starts at (10,5) and paints it.
TEST_F(DrawingTest, LinesLeaveOutTheirEndPoint)
{
    Canvas c(20, 20);
    CPen red(PS_SOLID, 1, kRed);
    c.dc.SelectObject(&red);
    c.dc.MoveTo(0, 5);
    c.dc.LineTo(10, 5);
    EXPECT_EQ(c.dc.GetPixel(0, 5), kRed);
    EXPECT_EQ(c.dc.GetPixel(9, 5), kRed);
    EXPECT_EQ(c.dc.GetPixel(10, 5), kWhite);
    c.dc.LineTo(10, 15); // from the end of the last line
    EXPECT_EQ(c.dc.GetPixel(10, 5), kRed);
    EXPECT_EQ(c.dc.GetPixel(10, 14), kRed);
    EXPECT_EQ(c.dc.GetPixel(10, 15), kWhite);
    c.dc.MoveTo(12, 0);
    // The diagonal from (12,0) to (17,5) ends at (16,4), and the current position moves to the
    // omitted end point (17,5).
    c.dc.LineTo(17, 5);
    EXPECT_EQ(c.dc.GetPixel(16, 4), kRed);
    EXPECT_EQ(c.dc.GetPixel(17, 5), kWhite);
    EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(17, 5));
}

TEST_F(DrawingTest, TextStandsBelowAndRightOfItsPoint)
{
    // Both background modes are drawn on a fresh canvas, so the red background cell of OPAQUE
    // cannot leak into the TRANSPARENT run.
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Canvas c(60, 40);
        CFont font;
        font.CreatePointFont(120, "Arial");
        c.dc.SelectObject(&font);
        c.dc.SetTextColor(RGB(0, 0, 0));
        c.dc.SetBkColor(kRed);
        c.dc.SetBkMode(mode);
        c.dc.TextOut(10, 10, "W");
        const CSize extent = c.dc.GetTextExtent("W");
        // GetTextHeight must agree with the height of the extent, because the ink box below is
        // checked against the extent.
        EXPECT_EQ(extent.cy, c.dc.GetTextHeight());
        // TextOut's point is the top-left corner of the text cell: in OPAQUE mode that corner is
        // already painted with the red background, and in TRANSPARENT mode it stays white.
        EXPECT_EQ(c.dc.GetPixel(10, 10), mode == OPAQUE ? kRed : kWhite);
        bool inked = false;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 60; ++x) {
                const COLORREF p = c.dc.GetPixel(x, y);
                // Anything that is neither the canvas colour nor the background colour counts as
                // ink, and every ink pixel must fall in [10, 10+cx) by [10, 10+cy).
                if (p == kWhite || p == kRed) continue;
                EXPECT_TRUE(x >= 10 && y >= 10 && x < 10 + extent.cx && y < 10 + extent.cy) << x << "," << y;
                inked = true;
            }
        }
        // Without this check, a TextOut that drew nothing would pass the bounds test.
        EXPECT_TRUE(inked);
    }
}

TEST_F(DrawingTest, MemoryBitmapsCopyAndStretch)
{
    Canvas source(4, 4);
    source.dc.FillSolidRect(0, 0, 2, 4, kRed);
    source.dc.FillSolidRect(2, 0, 2, 4, kBlue);
    Canvas target(12, 12);
    // The 4x4 copy lands at x 1..4: red in columns 1..2, blue in columns 3..4, and white from
    // column 5 on.
    target.dc.BitBlt(1, 1, 4, 4, &source.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(target.dc.GetPixel(1, 1), kRed);
    EXPECT_EQ(target.dc.GetPixel(3, 1), kBlue);
    EXPECT_EQ(target.dc.GetPixel(5, 1), kWhite);
    // Stretching 4x4 into 8x6 doubles the width and scales the height by 1.5: source columns 0..1
    // become x 0..3 (red), columns 2..3 become x 4..7 (blue), rows cover y 6..11, and x 8 lies
    // outside.
    target.dc.StretchBlt(0, 6, 8, 6, &source.dc, 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(target.dc.GetPixel(3, 11), kRed);
    EXPECT_EQ(target.dc.GetPixel(4, 6), kBlue);
    EXPECT_EQ(target.dc.GetPixel(8, 6), kWhite);
    CRect button(0, 0, 12, 6);
    // Only the success result is checked; the button's pixels are not.
    EXPECT_TRUE(target.dc.DrawFrameControl(&button, DFC_BUTTON, DFCS_BUTTONPUSH));
}

namespace {

// A window that draws into a frame static from its own paint, as the view
// draws banners and graph panes into its child controls.
class PaintingWindow : public RecordingWindow {
public:
    // paints counts OnPaint calls so that the test can tell a paint loop from a settled window.
    int paints = 0;
    CStatic pane;
    CStatic label;
    // While this is null the label gets the standard control brush.
    HBRUSH pattern = nullptr;
    // Each entry records the last kind that control asked for.
    std::map<UINT, UINT> kinds; // control id -> kind asked

    PaintingWindow()
    {
        // The pane's client area is 100 by 60, and OnPaint fills its inside (1,1)-(99,59), which
        // leaves the static's own 1-pixel black frame around it.
        pane.Create("", WS_VISIBLE | SS_BLACKFRAME, CRect(20, 20, 120, 80), this, 3001);
        // The label starts at x 7 on purpose: the pattern test uses it to tell the window's brush
        // origin from the label's.
        label.Create("", WS_VISIBLE | SS_LEFT, CRect(7, 100, 107, 140), this, 2600);
        // The window showed before this class's handlers existed.
        Invalidate();
    }
    const MessageMapBase* GetMessageMap() const override
    {
        // The map is built once and chains to RecordingWindow's map, so the base class's handlers
        // keep running for the messages not added here.
        static const auto map = MessageMap<PaintingWindow>(RecordingWindow::GetMessageMap())
                                    .Paint(&PaintingWindow::OnPaint)
                                    .CtlColor(&PaintingWindow::OnCtlColor);
        return &map;
    }
    void OnPaint()
    {
        // The CPaintDC begins and ends the paint of this window even though nothing is drawn
        // through it; the test's bound on paints depends on each paint being ended this way.
        CPaintDC dc(this);
        ++paints;
        // Drawing goes through the pane's own DC, so the green lands inside the child control and
        // not in the parent's area.
        CDC* paneDC = pane.GetDC();
        paneDC->FillSolidRect(CRect(1, 1, 99, 59), kGreen);
        pane.ReleaseDC(paneDC);
    }
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind)
    {
        // The base handler is called first, so that its DC set-up and the standard brush apply to
        // every control that is not replaced below.
        HBRUSH standard = CWnd::OnCtlColor(dc, control, kind);
        kinds[control->GetDlgCtrlID()] = kind;
        // Only the label gets the pattern, and only once one is set; its transparent background
        // mode lets the brush show behind the text.
        if (control->GetDlgCtrlID() == 2600 && pattern) {
            dc->SetBkMode(TRANSPARENT);
            return pattern;
        }
        return standard;
    }
};

} // namespace

TEST_F(DrawingTest, DrawingIntoControlsShowsAndStaysWithoutPaintLoops)
{
    PaintingWindow wnd;
    Ui ui(&wnd);
    // Grab makes the window paint, so the green drawn from OnPaint must already be in the first
    // picture; (60,50) lies inside the pane, which covers window pixels 20..120 by 20..80.
    QImage shot = ui.Grab();
    EXPECT_EQ(At(shot, 60, 50), Rgb(0, 255, 0));
    EXPECT_EQ(At(shot, 20, 20), Rgb(0, 0, 0)); // the frame is the static's own
    // Two rounds of events let any paint that the first paint queued run; a loop would push paints
    // past 2.
    QApplication::processEvents();
    QApplication::processEvents();
    const int paints = wnd.paints;
    EXPECT_LE(paints, 2);
    // Repainting the frame does not wipe what was drawn inside it.
    wnd.pane.Invalidate();
    shot = ui.Grab();
    EXPECT_EQ(At(shot, 60, 50), Rgb(0, 255, 0));
    QApplication::processEvents();
    EXPECT_EQ(wnd.paints, paints);

    // Drawing through a kept DC outside any paint shows at once.
    CDC* dc = wnd.pane.GetDC();
    // Pane coordinates (10,10)-(30,30) are window pixels (30,30)-(50,50), so (40,40) must turn red
    // with no paint in between.
    dc->FillSolidRect(CRect(10, 10, 30, 30), kRed);
    EXPECT_EQ(At(ui.Grab(), 40, 40), Rgb(255, 0, 0));
    wnd.pane.ReleaseDC(dc);
}

TEST_F(DrawingTest, PatternBrushesLineUpWithTheParentsOrigin)
{
    // 16 x 16: red on the left half, blue on the right half.
    Canvas tile(16, 16);
    // The tile is red in x 0..7 and blue in x 8..15, so the colour at a window x tells which
    // origin the brush used.
    tile.dc.FillSolidRect(0, 0, 8, 16, kRed);
    tile.dc.FillSolidRect(8, 0, 8, 16, kBlue);
    CBrush pattern;
    ASSERT_TRUE(pattern.CreatePatternBrush(&tile.bitmap));
    // pattern is declared before wnd, so the brush outlives the window that returns it from
    // OnCtlColor.
    PaintingWindow wnd;
    wnd.pattern = pattern;
    // The label must repaint for OnCtlColor to be asked again now that pattern is set.
    wnd.label.Invalidate();
    const QImage shot = Ui(&wnd).Grab();
    // The label starts at x 7; the pattern follows the window, not the label.
    EXPECT_EQ(At(shot, 17, 135), Rgb(255, 0, 0));
    EXPECT_EQ(At(shot, 25, 135), Rgb(0, 0, 255));
    EXPECT_EQ(At(shot, 33, 135), Rgb(255, 0, 0));
}

namespace {

// Every control that asks is given the same green brush and background colour, and each
// owner-drawn item is filled with blue.
class ColourWindow : public RecordingWindow {
public:
    std::map<UINT, UINT> kinds;
    std::vector<DRAWITEMSTRUCT> drawn;
    // The brush is the same colour that OnCtlColor sets as the background colour, so the cell
    // behind the text and the brush-filled areas match.
    CBrush brush{RGB(10, 200, 30)};

    const MessageMapBase* GetMessageMap() const override
    {
        static const auto map = MessageMap<ColourWindow>(RecordingWindow::GetMessageMap())
                                    .CtlColor(&ColourWindow::OnCtlColor)
                                    .DrawItem(&ColourWindow::OnDrawItem);
        return &map;
    }
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind)
    {
        kinds[control->GetDlgCtrlID()] = kind;
        dc->SetBkColor(RGB(10, 200, 30));
        return brush;
    }
    void OnDrawItem(int id, DRAWITEMSTRUCT* item)
    {
        // A copy is kept because the structure belongs to the message and is gone once the handler
        // returns.
        drawn.push_back(*item);
        // FromHandle only wraps the item's DC for this call; the window does not own it.
        CDC* dc = CDC::FromHandle(item->hDC);
        dc->FillSolidRect(item->rcItem, kBlue);
    }
};

} // namespace

TEST_F(DrawingTest, ControlsAskTheirParentForColoursByKind)
{
    ColourWindow wnd;
    constexpr DWORD v = WS_VISIBLE;
    CStatic label;
    CEdit edit, readOnly, disabled;
    CButton push, check, autoRadio, group, owner;
    CListBox list;
    CComboBox combo;
    CScrollBar bar;
    label.Create("label", v | SS_LEFT, CRect(0, 0, 60, 20), &wnd, 1);
    edit.Create(v | WS_BORDER, CRect(0, 25, 60, 47), &wnd, 2);
    readOnly.Create(v | WS_BORDER | ES_READONLY, CRect(0, 50, 60, 72), &wnd, 3);
    disabled.Create(v | WS_BORDER | WS_DISABLED, CRect(0, 75, 60, 97), &wnd, 4);
    push.Create("push", v | BS_PUSHBUTTON, CRect(70, 0, 130, 25), &wnd, 5);
    check.Create("check", v | BS_CHECKBOX | WS_DLGFRAME, CRect(70, 30, 190, 60), &wnd, 6);
    autoRadio.Create("radio", v | BS_AUTORADIOBUTTON, CRect(70, 65, 190, 85), &wnd, 7);
    group.Create("group", v | BS_GROUPBOX, CRect(200, 0, 300, 60), &wnd, 8);
    list.Create(v | WS_BORDER, CRect(200, 70, 300, 120), &wnd, 9);
    combo.Create(v | CBS_DROPDOWNLIST, CRect(0, 130, 100, 230), &wnd, 10);
    bar.Create(v | SBS_VERT, CRect(310, 0, 327, 100), &wnd, 11);
    owner.Create("", v | BS_OWNERDRAW, CRect(200, 130, 260, 160), &wnd, 12);

    // Grabbing paints every control, and that paint is what sends the colour requests recorded in
    // kinds.
    const QImage shot = Ui(&wnd).Grab();
    // The read-only and the disabled edit ask as statics, the combo box asks as a list box, and
    // the owner-drawn button 12 must not ask at all, since the maps are compared whole.
    const std::map<UINT, UINT> expected = {
        {1, CTLCOLOR_STATIC},  {2, CTLCOLOR_EDIT},     {3, CTLCOLOR_STATIC},     {4, CTLCOLOR_STATIC},
        {5, CTLCOLOR_BTN},     {6, CTLCOLOR_STATIC},   {7, CTLCOLOR_STATIC},     {8, CTLCOLOR_STATIC},
        {9, CTLCOLOR_LISTBOX}, {10, CTLCOLOR_LISTBOX}, {11, CTLCOLOR_SCROLLBAR},
    };
    EXPECT_EQ(wnd.kinds, expected);
    const std::string green = Rgb(10, 200, 30);
    EXPECT_EQ(At(shot, 58, 18), green);  // static background
    EXPECT_EQ(At(shot, 30, 36), green);  // edit base
    EXPECT_EQ(At(shot, 186, 56), green); // check box inside its frame
    EXPECT_NE(At(shot, 70, 30), green);  // ... and its raised frame
    EXPECT_EQ(At(shot, 187, 82), green); // radio button
    ASSERT_EQ(wnd.drawn.size(), 1u);
    EXPECT_EQ(wnd.drawn[0].CtlID, 12u);
    // rcItem is in the button's own coordinates: 60 by 30 starting at (0,0). Its blue fill shows
    // at window point (230,145), inside the button's 200..260 by 130..160.
    EXPECT_EQ(wnd.drawn[0].rcItem, CRect(0, 0, 60, 30));
    EXPECT_EQ(At(shot, 230, 145), Rgb(0, 0, 255));
}

namespace {

// The dialog is shown by DoModal, and 9101 is the id that ExpectDialog waits for.
const DialogTemplate kBands = {9101,
                               "Bands",
                               DS_MODALFRAME | WS_CAPTION | WS_SYSMENU,
                               "MS Sans Serif",
                               8,
                               100,
                               60,
                               {
                                   {ControlClass::Static, 1215, "Institution", SS_LEFT, 4, 4, 40, 8},
                               }};

// The erase fills the whole dialog with the brush that CTLCOLOR_DLG returns, then paints the lower
// half cyan; every control is given cyan.
class BandsDlg : public CDialog {
public:
    BandsDlg() : CDialog(kBands) {}
    CBrush white{kWhite};
    CBrush cyan{RGB(204, 255, 255)};
    const MessageMapBase* GetMessageMap() const override
    {
        static const auto map = MessageMap<BandsDlg>(CDialog::GetMessageMap())
                                    .EraseBkgnd(&BandsDlg::OnEraseBkgnd)
                                    .CtlColor(&BandsDlg::OnCtlColor);
        return &map;
    }
    BOOL OnEraseBkgnd(CDC* dc)
    {
        CDialog::OnEraseBkgnd(dc); // the dialog brush first
        CRect client;
        GetClientRect(&client);
        // The band starts at half the client height, rounded down, and runs to the bottom.
        dc->FillSolidRect(CRect(0, client.Height() / 2, client.Width(), client.Height()), RGB(204, 255, 255));
        return TRUE;
    }
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind)
    {
        if (kind == CTLCOLOR_DLG) return white;
        // Everything that is not the dialog itself gets cyan, so the label shows cyan even though
        // it stands in the white upper half.
        dc->SetBkColor(RGB(204, 255, 255));
        return cyan;
    }
};

} // namespace

TEST_F(DrawingTest, DialogsEraseWithTheirOwnBrushAndBands)
{
    BandsDlg dlg;
    // The handler is queued before DoModal because DoModal does not return until the handler's
    // Escape ends the dialog.
    ExpectDialog(9101, [](Ui& ui) {
        const QImage shot = ui.Grab();
        EXPECT_EQ(At(shot, 120, 10), Rgb(255, 255, 255));
        EXPECT_EQ(At(shot, 50, 90), Rgb(204, 255, 255));
        EXPECT_EQ(At(shot, 50, 8), Rgb(204, 255, 255)); // the label, 6..66 x 7..20
        ui.Escape();
    });
    dlg.DoModal();
}

TEST_F(DrawingTest, PicturesComeAtTheirSizes)
{
    for (const resources::Picture& picture : resources::Pictures()) {
        if (picture.icon) {
            // Icons are loaded at the size their entry asks for, and the image behind the handle
            // must have exactly that size.
            HICON icon = LoadIconImage(picture.id, picture.width, picture.height);
            ASSERT_NE(icon, nullptr) << picture.id;
            EXPECT_EQ(icon->image.size(), QSize(picture.width, picture.height)) << picture.id;
            // Each icon is destroyed as soon as it has been checked.
            DestroyIcon(icon);
        } else {
            CBitmap bitmap;
            ASSERT_TRUE(bitmap.LoadBitmap(picture.id)) << picture.id;
            EXPECT_EQ(bitmap.GetSize(), CSize(picture.width, picture.height)) << picture.id;
        }
    }
    CBitmap missing;
    // The test expects id 4242 to fail to load.
    EXPECT_FALSE(missing.LoadBitmap(4242));
}

TEST_F(DrawingTest, FontsMapToTheInstalledFacesAt96Dpi)
{
    struct Case {
        const char* face;
        int tenths;
        const char* family;
        int pixels;
    };
    // At 96 dpi, pixels = points × 96 / 72 rounded: 15 pt gives 20, 8 pt gives 10.67 and so 11,
    // and 10 pt gives 13.33 and so 13.
    for (const Case& c : {Case{"Arial", 150, "Liberation Sans", 20}, Case{"MS Sans Serif", 80, "Liberation Sans", 11},
                          Case{"Times New Roman", 100, "Liberation Serif", 13}}) {
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(c.tenths, c.face));
        // The font handle points to a FontData, which is how the test reaches the QFont behind it.
        const QFont& q = static_cast<FontData*>(font.GetSafeHandle())->font;
        EXPECT_EQ(QFontInfo(q).family(), QString::fromLatin1(c.family)) << c.face;
        EXPECT_EQ(q.pixelSize(), c.pixels) << c.face;
        LOGFONT lf;
        font.GetLogFont(&lf);
        // The LOGFONT reports the height as a negative number, the character-height form of the
        // same pixel size.
        EXPECT_EQ(lf.lfHeight, -c.pixels);
    }
}

TEST_F(DrawingTest, FailuresCanBeInjectedForBrushesAndPens)
{
    // With one failure set up for each kind, the first solid brush and the first pen fail, and the
    // next brush succeeds.
    pf::InjectGdiFailures(1, 1);
    EXPECT_EQ(CreateSolidBrush(kRed), nullptr);
    CPen pen;
    EXPECT_FALSE(pen.CreatePen(PS_SOLID, 1, kRed));
    CBrush brush;
    EXPECT_TRUE(brush.CreateSolidBrush(kRed));
}

namespace {

struct Word {
    std::string text;
    // The position is in points from the page's top-left corner, as pdftotext -bbox reports it.
    double xMin, yMin;
};

// The words of a PDF with their positions in points, by page.
std::vector<std::vector<Word>> ReadPdf(const QString& path)
{
    QProcess pdftotext;
    // The output "-" sends the bbox HTML to standard output; if the tool cannot run, the output is
    // empty and no pages come back.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    pdftotext.waitForFinished(20000);
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    std::vector<std::vector<Word>> pages;
    static const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            pages.emplace_back();
        } else if (!pages.empty()) {
            pages.back().push_back({m.captured(3).toStdString(), m.captured(1).toDouble(), m.captured(2).toDouble()});
        }
    }
    return pages;
}

} // namespace

TEST_F(DrawingTest, PrintingWritesPagesToPdf)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    // The print dialog is answered with this path, so the printer DC writes to that PDF.
    pf::test::ExpectPrintDialog(pdf.toStdString());
    CPrintDialog dialog(FALSE, PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    CDC dc;
    // PD_RETURNDC is what makes GetPrinterDC return a DC; the CDC takes it over by Attach, and
    // DeleteDC frees it after EndDoc.
    ASSERT_TRUE(dc.Attach(dialog.GetPrinterDC()));
    const int dpi = dc.GetDeviceCaps(LOGPIXELSX);
    const int left = dc.GetDeviceCaps(PHYSICALOFFSETX);
    const int top = dc.GetDeviceCaps(PHYSICALOFFSETY);
    EXPECT_EQ(dpi, 600);
    // A4 is 8.27 inches wide, which is about 4961 pixels at 600 dpi before the margins are taken
    // off.
    EXPECT_GT(dc.GetDeviceCaps(HORZRES), 4000); // A4 at 600 dpi, less the margins
    EXPECT_GT(dc.GetDeviceCaps(VERTRES), dc.GetDeviceCaps(HORZRES));

    CFont font;
    // 900 tenths is a 90 pt font, large enough for pdftotext to find each word as a single box.
    font.CreatePointFont(900, "Arial");
    DOCINFO info;
    info.lpszDocName = "Infusion Protocol Setup";
    ASSERT_GT(dc.StartDoc(&info), 0);
    dc.SelectObject(&font);
    dc.StartPage();
    dc.TextOut(600, 600, "Alpha");
    dc.EndPage();
    dc.StartPage();
    dc.TextOut(1200, 1800, "Beta");
    dc.EndPage();
    ASSERT_GT(dc.EndDoc(), 0);
    dc.DeleteDC();

    const auto pages = ReadPdf(pdf);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].size(), 1u);
    ASSERT_EQ(pages[1].size(), 1u);
    EXPECT_EQ(pages[0][0].text, "Alpha");
    EXPECT_EQ(pages[1][0].text, "Beta");
    // Printer pixels from the printable area's corner, in points.
    EXPECT_NEAR(pages[0][0].xMin, (left + 600) * 72.0 / dpi, 3.0);
    EXPECT_NEAR(pages[0][0].yMin, (top + 600) * 72.0 / dpi, 6.0);
    EXPECT_NEAR(pages[1][0].xMin, (left + 1200) * 72.0 / dpi, 3.0);
    EXPECT_NEAR(pages[1][0].yMin, (top + 1800) * 72.0 / dpi, 6.0);
}

TEST_F(DrawingTest, ARecordingSeesWhatEveryDeviceContextDraws)
{
    Canvas canvas(60, 40);
    // While rec is alive it records the draw calls of every DC, including this canvas, which was
    // never handed to it.
    pf::test::RecordingDC rec;
    CPen pen(PS_DOT, 1, kRed);
    canvas.dc.SelectObject(&pen);
    canvas.dc.MoveTo(1, 2);
    canvas.dc.LineTo(30, 2);
    CFont font;
    font.CreatePointFont(120, "Times New Roman");
    canvas.dc.SelectObject(&font);
    canvas.dc.SetTextColor(kBlue);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.TextOut(5, 6, "Label");
    CBrush brush(kGreen);
    canvas.dc.FillRect(CRect(0, 0, 4, 4), &brush);

    using Kind = pf::DrawCall::Kind;
    // Only drawing is recorded: line, text and fill. The pen, font, colour and mode set-up and the
    // MoveTo add no calls.
    ASSERT_EQ(rec.Calls().size(), 3u);
    const pf::DrawCall& line = rec.Calls()[0];
    EXPECT_EQ(line.kind, Kind::Line);
    EXPECT_EQ(line.dc, canvas.dc.GetSafeHdc());
    EXPECT_EQ(CRect(line.x, line.y, line.x2, line.y2), CRect(1, 2, 30, 2));
    EXPECT_EQ(line.penStyle, PS_DOT);
    EXPECT_EQ(line.color, kRed);
    const pf::DrawCall* text = rec.FindText("Label", &canvas.dc);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(CPoint(text->x, text->y), CPoint(5, 6));
    EXPECT_EQ(text->color, kBlue);
    EXPECT_EQ(text->bkMode, TRANSPARENT);
    EXPECT_STREQ(text->font.lfFaceName, "Times New Roman");
    // Of filters the recorded calls by kind; at throws if there is no Fill.
    EXPECT_EQ(rec.Of(Kind::Fill).at(0)->color, kGreen);

    // The print calls, on a printer DC.
    QTemporaryDir dir;
    pf::test::ExpectPrintDialog(dir.filePath(QStringLiteral("r.pdf")).toStdString());
    CPrintDialog dialog(FALSE, PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    CDC printer;
    ASSERT_TRUE(printer.Attach(dialog.GetPrinterDC()));
    // Clearing the recording leaves only the calls made on the printer DC.
    rec.Clear();
    ASSERT_GT(printer.StartDoc("Doc"), 0);
    printer.StartPage();
    printer.EndPage();
    printer.EndDoc();
    std::vector<Kind> kinds;
    for (const pf::DrawCall& call : rec.Calls())
        kinds.push_back(call.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::StartDoc, Kind::StartPage, Kind::EndPage, Kind::EndDoc}));
    // StartDoc's recorded text is the document name it was given.
    EXPECT_EQ(rec.Calls()[0].text, "Doc");
}

TEST_F(DrawingTest, PrintDialogCancelledOrWithoutADeviceContext)
{
    // nullopt makes the print dialog cancel, and a cancelled dialog gives no printer DC.
    pf::test::ExpectPrintDialog(std::nullopt);
    CPrintDialog cancelled(FALSE, PD_RETURNDC);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetPrinterDC(), nullptr);

    QTemporaryDir dir;
    pf::ForceNoPrinterDC(true);
    pf::test::ExpectPrintDialog(dir.filePath(QStringLiteral("x.pdf")).toStdString());
    CPrintDialog noDC(FALSE, PD_RETURNDC);
    EXPECT_EQ(noDC.DoModal(), IDOK);
    EXPECT_EQ(noDC.GetPrinterDC(), nullptr);
    pf::ForceNoPrinterDC(false);
}
