/*
 * Draws a frame's status bar as a row of sunken panes, each with an optional icon and text.
 * SetIndicators builds the pane list, and the Set and Get calls reach one pane by index, with the
 * setters invalidating the bar. GetItemRect lays the panes out from the right edge each time it is
 * asked, so Paint, reached through WM_PAINT in DefWindowProc, follows the widget's current width
 * and font.
 */
#include "platform/gui/StatusBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <qdrawutil.h>

#include "platform/gui/GdiPrivate.h"
#include "platform/gui/WidgetHost.h"

namespace {
// Pixels between a pane's icon and its text.
constexpr int kIconGap = 2;
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    auto* widget = new pf::HostWidget<QWidget>();
    widget->setFocusPolicy(Qt::NoFocus);
    CRect rect;
    if (parent) parent->GetClientRect(&rect);
    // The bar takes the bottom kHeight pixels of the parent's client area, starting at 0 when the
    // client area is shorter.
    rect.top = std::max(0, rect.bottom - kHeight);
    return pf::WndAccess::Attach(this, widget, style, rect, parent, id);
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    std::vector<Pane> panes;
    for (int i = 0; i < count; ++i) {
        Pane pane{ids[i], CString(), nullptr};
        // An indicator with no string rejects the whole list and leaves the old panes in place.
        if (ids[i] != ID_SEPARATOR && LoadStringResource(ids[i]).IsEmpty()) return FALSE;
        panes.push_back(pane);
    }
    // A leading separator starts with the idle message; other separators start empty.
    if (!panes.empty() && panes[0].id == ID_SEPARATOR) panes[0].text = LoadStringResource(AFX_IDS_IDLEMESSAGE);
    m_panes = std::move(panes);
    Invalidate();
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int index, const CString& text, BOOL update)
{
    if (index < 0 || index >= GetCount()) return FALSE;
    m_panes[static_cast<size_t>(index)].text = text;
    Invalidate();
    if (update) UpdateWindow();
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const
{
    if (index < 0 || index >= GetCount()) return CString();
    return m_panes[static_cast<size_t>(index)].text;
}

void CStatusBar::SetPaneIcon(int index, HICON icon)
{
    if (index < 0 || index >= GetCount()) return;
    m_panes[static_cast<size_t>(index)].icon = icon;
    Invalidate();
}

HICON CStatusBar::GetPaneIcon(int index) const
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_panes[static_cast<size_t>(index)].icon;
}

// First pane with that id, so for ID_SEPARATOR the first separator pane.
int CStatusBar::CommandToIndex(UINT id) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_panes[static_cast<size_t>(i)].id == id) return i;
    }
    return -1;
}

void CStatusBar::GetItemRect(int index, CRect* rect) const
{
    *rect = CRect();
    if (!m_pWidget || index < 0 || index >= GetCount()) return;
    // Panes after the first take what their content needs (indicators their
    // string's width) from the right; the first takes the rest.
    const QFontMetrics metrics(m_pWidget->font());
    // 16 pixels with kHeight 22, leaving a margin above and below.
    const int iconSize = kHeight - 6;
    int right = m_pWidget->width() - 2;
    for (int i = GetCount() - 1; i >= 0; --i) {
        const Pane& pane = m_panes[static_cast<size_t>(i)];
        int width;
        if (i == 0) {
            // Pane 0 gets what the later panes left, less the 2-pixel left margin.
            width = right - 2;
        } else {
            // Indicators are measured by their string, not by their stored text.
            const CString shown = pane.id == ID_SEPARATOR ? pane.text : LoadStringResource(pane.id);
            width = metrics.horizontalAdvance(pf::ToQt(shown)) + 10 + (pane.icon ? iconSize + kIconGap : 0);
            // Example: widget 400 wide, a last indicator string 20 pixels, no icon: max(30, 30) =
            // 30, rect 368..398; a separator before it with 20-pixel text: max(30, 60) = 60, rect
            // 306..366; pane 0 spans 2..304.
            width = std::max(width, pane.id == ID_SEPARATOR ? 60 : 30);
        }
        const CRect r(right - width, 2, right, kHeight - 1);
        if (i == index) {
            *rect = r;
            return;
        }
        // Leaves 2 pixels between neighbouring panes.
        right -= width + 2;
    }
}

LRESULT CStatusBar::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case SB_SETICON:
        // wParam is the pane index and lParam the icon; an index out of range changes nothing yet
        // still returns TRUE.
        SetPaneIcon(static_cast<int>(wParam), reinterpret_cast<HICON>(lParam));
        return TRUE;
    case WM_PAINT: {
        CPaintDC dc(this);
        Paint(dc);
        return 0;
    }
    default:
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

void CStatusBar::Paint(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    const int iconSize = kHeight - 6;
    for (int i = 0; i < GetCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        {
            // The painter ends with this block, before the text is drawn through dc.
            QPainter painter(Surface());
            qDrawShadePanel(&painter, QRect(r.left, r.top, r.Width(), r.Height()), m_pWidget->palette(), true, 1);
            // An icon handle that is no longer live is neither drawn nor given space.
            if (auto* icon = static_cast<IconData*>(m_panes[static_cast<size_t>(i)].icon);
                icon && pf::IsLiveHandle(icon)) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRect(r.left + 3, r.top + (r.Height() - iconSize) / 2, iconSize, iconSize),
                                  icon->image);
                // The text then starts after the icon.
                r.left += iconSize + kIconGap;
            }
        }
        pf::DrawControlText(&dc, QRect(r.left + 4, r.top, r.Width() - 6, r.Height()), Qt::AlignLeft | Qt::AlignVCenter,
                            pf::ToQt(m_panes[static_cast<size_t>(i)].text), m_pWidget->font(), false);
    }
}
