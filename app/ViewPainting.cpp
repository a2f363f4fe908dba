// The main view's painting: page backgrounds, coloured panels and group-box
// lines, the banner of pages 1 to 4, the graph panes, the row indicators and
// state cells of the grids, the control colours and the owner-drawn buttons.
// Everything is keyed on the current page.
#include "platform/core/Messages.h"
#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "resources/MessageIds.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kPageGrey = 0xC8D7D7;
constexpr COLORREF kStripGrey = 0xE6E6E6;
constexpr COLORREF kCaptionBlue = 0xFF6464;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kLightCyan = 0xFFFFCC;
constexpr COLORREF kLightGreen = 0xCCFFCC;
constexpr COLORREF kLightPink = 0xFFDCFF;
constexpr COLORREF kReadOnlyGrey = 0xF0F0F0;
constexpr COLORREF kReadOnlyText = 0x808080;

// Pages 1 to 4: the background bitmaps are copied as one block of this size.
constexpr int kPageBlockWidth = 960;
constexpr int kPageBlockHeight = 707;
// Below this line pages 1 to 4 show a plain strip.
constexpr int kStripTop = 570;

// Indexed by the page minus one, for pages 1 to 4 only; page 3, for example, takes the third
// entry.
const UINT kPageBitmaps[4] = {173, 174, 175, 176};
// Same indexing as the page bitmaps; OnPaint copies the chosen one into the banner static at 340 x
// 55.
const UINT kBannerBitmaps[4] = {181, 182, 183, 184};

// Program colours of the program buttons 1 to 10.
const COLORREF kProgramColours[10] = {0xFFC0C0, 0xFF80FF, 0xFFFF80, 0xFF80C0, 0xFFC080,
                                      0xFF8080, 0xFF8040, 0xFF4080, 0xFF8000, 0xFF0080};

using dialogsupport::BrushFailed;

// Copies bitmap `id` at the DC's origin, `width` x `height` pixels; a picture
// that cannot be loaded is left out.
void CopyBitmap(CDC* dc, UINT id, int width, int height)
{
    CBitmap bitmap;
    // A failed load returns before any memory context is made, so nothing is drawn and the
    // caller's background stays.
    if (!bitmap.LoadBitmap(id)) return;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    // The old bitmap is kept so it can be selected back before DeleteDC; the loaded bitmap must
    // not be left selected when the context goes.
    CBitmap* old = memory.SelectObject(&bitmap);
    dc->BitBlt(0, 0, width, height, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    memory.DeleteDC();
}

struct Panel {
    CRect rect;
    COLORREF colour;
};

// A group box's outline (an open polyline, the gap for its caption) and its caption.
struct GroupBox {
    std::vector<CPoint> line;
    const char* caption; // nullptr: none
    CPoint captionAt;
};

// Pages 2 and 3 share one outline: from (75,230) it runs left to x=5, down to y=565, across to
// x=940, up to y=230 and back left to x=180, leaving 75 to 180 open for the caption drawn at
// (90,217). Any page other than 0 to 3 gets no boxes.
std::vector<GroupBox> GroupBoxesOf(int page)
{
    const std::vector<CPoint> grid = {{75, 230}, {5, 230}, {5, 565}, {940, 565}, {940, 230}, {180, 230}};
    switch (page) {
    case 0:
        return {{{{150, 50}, {100, 50}, {100, 150}, {370, 150}, {370, 50}, {300, 50}}, "Setup Status", {160, 40}}};
    case 1:
        return {{{{410, 70}, {15, 70}, {15, 525}, {940, 525}, {940, 70}, {515, 70}}, "Header", {425, 57}}};
    case 2:
        // This outline repeats its first point, so it closes into a rectangle, and it has no
        // caption.
        return {{{{650, 110}, {650, 212}, {940, 212}, {940, 110}, {650, 110}}, nullptr, {}},
                {grid, "Groups", {90, 217}}};
    case 3:
        return {{grid, "Animals", {90, 217}}};
    default:
        return {};
    }
}

} // namespace

void CNUVOLEXView::FillAreaColour(CDC* dc, const CRect& rect, COLORREF colour)
{
    if (!dc) return;
    CBrush brush;
    if (!brush.CreateSolidBrush(colour)) BrushFailed();
    CBrush* old = dc->SelectObject(&brush);
    dc->FillRect(rect, &brush);
    dc->SelectObject(old);
}

// Draws through the control's own context with Rectangle, so the brush fills the whole client area
// and the pen outlines it; the context is released before returning.
void CNUVOLEXView::FillControlBackground(CWnd* control, COLORREF colour)
{
    if (!control) return;
    CDC* dc = control->GetDC();
    if (!dc) return;
    CBrush brush;
    if (!brush.CreateSolidBrush(colour)) BrushFailed();
    CBrush* old = dc->SelectObject(&brush);
    CRect client;
    control->GetClientRect(&client);
    // The context's current pen frames the cell.
    dc->Rectangle(client);
    dc->SelectObject(old);
    control->ReleaseDC(dc);
}

BOOL CNUVOLEXView::OnEraseBkgnd(CDC* dc)
{
    // Returning 1 tells the framework the background is erased, so while a page is being built
    // nothing is painted.
    if (!dc || m_bBuildingPage) return 1;
    CRect client;
    GetClientRect(&client);
    // With a client bottom of 600 this gives 570, and the strip covers 570 to 600. With a bottom
    // of 500 it gives 500, and no strip is drawn. A bottom of exactly 570 gives 570, but the check
    // below still draws nothing.
    const int stripBottom = client.bottom > kStripTop - 1 ? kStripTop : client.bottom;

    const int page = m_nCurrentPage;
    if (page == 0) {
        // The picture covers the view; any rest beyond it is page grey.
        dc->FillSolidRect(client, kPageGrey);
        // Page 0 stretches nothing: the bitmap is copied at the client size, so a smaller picture
        // leaves grey beyond it.
        CopyBitmap(dc, 180, client.Width(), client.Height());
    } else if (page >= 1 && page <= 4) {
        // The block is larger than the bitmap: the margin beyond it is page grey.
        dc->FillSolidRect(client, kPageGrey);
        CopyBitmap(dc, kPageBitmaps[page - 1], kPageBlockWidth, kPageBlockHeight);
        if (stripBottom == kStripTop && client.bottom > kStripTop)
            FillAreaColour(dc, CRect(0, kStripTop, client.Width(), client.bottom), kStripGrey);
    } else if (page == 10) {
        FillAreaColour(dc, client, kWhite);
    } else {
        FillAreaColour(dc, client, kPageGrey);
    }

    std::vector<Panel> panels;
    // Pages 4 to 6 share the cyan and green header panels. Page 4 adds three more (five in all);
    // pages 5 and 6 add two pink ones (four in all).
    if (page >= 4 && page <= 6) {
        panels = {{CRect(145, 220, 670, 287), kLightCyan}, {CRect(685, 220, 945, 287), kLightGreen}};
        if (page == 4) {
            panels.push_back({CRect(685, 287, 775, 352), kLightGreen});
            panels.push_back({CRect(776, 288, 945, 353), kLightPink});
            panels.push_back({CRect(685, 353, 945, 565), kLightPink});
        } else {
            panels.push_back({CRect(570, 300, 945, 580), kLightPink});
            panels.push_back({CRect(350, 560, 710, 638), kLightPink});
        }
    }
    for (const Panel& panel : panels)
        FillAreaColour(dc, panel.rect, panel.colour);

    CPen pen;
    // Failing to create the pen shows a message and ends the process, so the drawing below always
    // has a valid pen.
    if (!pen.CreatePen(PS_SOLID, 1, kCaptionBlue)) {
        AfxMessageBox(CString("A new pen was not able to be acquired."));
        FatalExit(1);
    }
    CFont font15;
    CFont font16;
    font15.CreatePointFont(150, "Arial");
    font16.CreatePointFont(160, "Arial");
    CPen* oldPen = dc->SelectObject(&pen);
    // Captions are 15 point on page 0 and 16 point on every other page.
    CFont* oldFont = dc->SelectObject(page == 0 ? &font15 : &font16);
    dc->SetTextColor(kCaptionBlue);
    dc->SetBkColor(kPageGrey);
    // With a transparent mode the background colour set above is not painted behind the caption
    // text.
    dc->SetBkMode(TRANSPARENT);
    for (const GroupBox& box : GroupBoxesOf(page)) {
        dc->Polyline(box.line.data(), static_cast<int>(box.line.size()));
        if (box.caption) dc->TextOut(box.captionAt.x, box.captionAt.y, box.caption);
    }
    dc->SelectObject(oldFont);
    dc->SelectObject(oldPen);

    // The page builders pass a context they obtained from the view.
    ReleaseDC(dc);
    return 1;
}

void CNUVOLEXView::OnPaint()
{
    CPaintDC paint(this);

    // The banner exists only for pages 1 to 4, matching the range of kBannerBitmaps.
    if (m_pStatic3000 && m_nCurrentPage >= 1 && m_nCurrentPage <= 4) {
        if (CDC* dc = m_pStatic3000->GetDC()) {
            CopyBitmap(dc, kBannerBitmaps[m_nCurrentPage - 1], 340, 55);
            m_pStatic3000->ReleaseDC(dc);
        }
    }

    // Page 6 always shows the graphs; page 4 shows them only while the pump graph is on. The
    // memory contexts are redrawn once per set flag, and later paints just copy them.
    if ((m_nCurrentPage == 4 && m_bPumpGraphShown) || m_nCurrentPage == 6) {
        if (m_bGraphRedraw) {
            DrawProtocolGraph();
            m_bGraphRedraw = 0;
        }
        CStatic* panes[3] = {m_pStatic3001, m_pStatic3002, m_pStatic3005};
        // Pane i takes graph size 0, 2 and 3 in turn; size 1 is not used here.
        const CRect* sizes[3] = {&m_rcGraphPane[0], &m_rcGraphPane[2], &m_rcGraphPane[3]};
        for (int i = 0; i < 3; ++i) {
            // A pane whose memory context has no handle yet is skipped rather than copied from.
            if (!panes[i] || !m_dcGraph[i].GetSafeHdc()) continue;
            CDC* pane = panes[i]->GetDC();
            if (!pane) continue;
            pane->BitBlt(0, 0, sizes[i]->Width(), sizes[i]->Height(), &m_dcGraph[i], 0, 0, SRCCOPY);
            panes[i]->ReleaseDC(pane);
        }
    }

    if (m_nCurrentPage == 2) {
        // Twelve rows of the Groups grid: an alarmed row is red, any other row white.
        for (int i = 0; i < 12; ++i)
            FillControlBackground(m_pStatic2133[i], m_bGroupRowAlarm[i] ? kRed : kWhite);
    }
    if (m_nCurrentPage == 3) {
        for (int i = 0; i < 12; ++i) {
            if (m_pStatic2287[i]) {
                const char* state = "Initial";
                // States 1 and 5 show "Mode Set", 3 "Recognized" and 7 "Download"; any other
                // value, such as 0 or 2, keeps "Initial".
                switch (m_nAnimalRowState[i]) {
                case 1:
                case 5:
                    state = "Mode Set";
                    break;
                case 3:
                    state = "Recognized";
                    break;
                case 7:
                    state = "Download";
                    break;
                default:
                    break;
                }
                m_pStatic2287[i]->SetWindowText(state);
            }
            FillControlBackground(m_pStatic2275[i], m_bAnimalRowAlarm[i] ? kRed : kWhite);
        }
    }
}

HBRUSH CNUVOLEXView::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    // The base handler is called first, so its brush can be returned when the context or control
    // is null.
    const HBRUSH standard = CView::OnCtlColor(dc, control, kind);
    if (!dc || !control) return standard;

    // Edits, list boxes and the dialog always get brush 0, and any other non-static kind gets
    // brush 1; only statics go on to the per-page rules.
    if (kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX || kind == CTLCOLOR_DLG) return m_hbrSolid[0];
    if (kind != CTLCOLOR_STATIC) return m_hbrSolid[1];

    // Read-only edits ask as statics.
    if (control->GetStyle() & ES_READONLY) {
        dc->SetBkColor(kReadOnlyGrey);
        dc->SetTextColor(kReadOnlyText);
        return m_hbrSolid[6];
    }

    const UINT id = control->GetDlgCtrlID();
    const int page = m_nCurrentPage;
    dc->SetBkColor(kPageGrey);
    // Red text for these ids stays, but the background and brush may still change below.
    if (id >= 2800 && id <= 2804) dc->SetTextColor(kRed);

    if (page >= 4 && page <= 6) {
        // Each call sets the background and returns the matching brush: cyan goes with 2, green
        // with 3 and pink with 5.
        auto colour = [dc, this](COLORREF background, int brush) -> HBRUSH {
            dc->SetBkColor(background);
            return m_hbrSolid[brush];
        };
        switch (id) {
        case 2611:
        case 2612:
        case 2613:
        case 2615:
        case 2618:
        case 2619:
        case 2620:
            return colour(kLightCyan, 2);
        case 2614:
        case 2616:
        case 2617:
            return colour(kLightGreen, 3);
        case 2629:
            return colour(kLightPink, 5);
        case 2627:
        case 2628:
            // On page 4 these two sit on a green panel; on pages 5 and 6 they sit on a pink one.
            return page == 4 ? colour(kLightGreen, 3) : colour(kLightPink, 5);
        default:
            break;
        }
        if (id == 2640 && page == 4) return colour(kLightPink, 5);
        // These ids are pink only on pages 5 and 6.
        if (page >= 5) {
            switch (id) {
            case 2647:
            case 2648:
            case 2649:
            case 2652:
            case 2653:
            case 2654:
            case 2655:
            case 2656:
            case 2657:
                return colour(kLightPink, 5);
            default:
                break;
            }
        }
    }
    // Pattern brush index: page 1 takes 0, page 2 takes 1, page 4 takes 3, and page 3 (below)
    // takes 2. Statics on page 4 that no rule above matched end here.
    if (page == 1 || page == 2 || page == 4) {
        dc->SetBkMode(TRANSPARENT);
        return m_hbrPagePattern[page == 4 ? 3 : page - 1];
    }
    if (page == 3) {
        dc->SetBkMode(TRANSPARENT);
        // Ids 2287 to 2298 give state indexes 0 to 11. Colour code 1 gives brush 7, code 2 gives
        // brush 8 and code 4 gives brush 9; any other code gives brush 0.
        if (id >= 2287 && id <= 2298) {
            switch (m_nStateColour[id - 2287]) {
            case 1:
                return m_hbrSolid[7];
            case 2:
                return m_hbrSolid[8];
            case 4:
                return m_hbrSolid[9];
            default:
                return m_hbrSolid[0];
            }
        }
        return m_hbrPagePattern[2];
    }
    if (page == 0 && (id == 3200 || id == 3201)) {
        dc->SetBkColor(kLightGreen);
        return m_hbrSolid[3];
    }
    // Pages 0, 5, 6 and any others end on brush 1 with a page-grey background.
    dc->SetBkColor(kPageGrey);
    return m_hbrSolid[1];
}

void CNUVOLEXView::OnDrawItem(int id, DRAWITEMSTRUCT* item)
{
    CDC* dc = item ? CDC::FromHandle(item->hDC) : nullptr;
    if (!dc) return;
    const bool upload = id == 2431 || id == 2438;
    const bool activate = id == 2541 || id == 2542;
    const bool program = id >= 3310 && id <= 3319;
    // Owner-drawn controls other than these ids are left to the base class.
    if (!upload && !activate && !program) {
        CView::OnDrawItem(id, item);
        return;
    }
    CRect rect = item->rcItem;
    dc->DrawFrameControl(&rect, DFC_BUTTON, DFCS_BUTTONPUSH);
    dc->SetBkMode(TRANSPARENT);
    // Text is placed from the item's size. A 50 x 30 program button puts its number at (10, 8).
    const int width = item->rcItem.Width();
    const int height = item->rcItem.Height();
    if (program) {
        // Ids 3310 to 3319 give indexes 0 to 9. Button 3312 is filled with the third colour and
        // labelled "3".
        const int index = id - 3310;
        CRect inner = item->rcItem;
        // Shrinking by 2 keeps the push-button frame drawn above visible around the colour.
        inner.DeflateRect(2, 2);
        FillAreaColour(dc, inner, kProgramColours[index]);
        dc->SetTextColor(0x000000);
        CString number;
        number.Format("%d", index + 1);
        dc->TextOut(width / 5, height / 2 - 7, number);
        return;
    }
    dc->SetTextColor(kRed);
    // Ids 2431 and 2438 read "Upload"; 2541 and 2542 read "Activate".
    dc->TextOut(width / 5, height / 2 - 5, upload ? "Upload" : "Activate");
}
