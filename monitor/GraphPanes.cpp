// The off-screen drawing surfaces of the three graph panes (3001, 3002,
// 3005): one memory DC with a bitmap of the pane's client size per pane,
// into which the protocol graph is drawn and from which the panes are painted.
#include "app/NuvolexView.h"

namespace {

// Where each pane's client rectangle is kept in m_rcGraphPane (the paint
// copies blocks of these sizes).
constexpr int kPaneRectSlot[3] = {0, 2, 3};

} // namespace

void CNUVOLEXView::CreateGraphPaneDCs()
{
    if (m_dcGraph[0].GetSafeHdc()) return;
    m_nGraphTimeDivisor = 10;
    m_nGraphVolumeDivisor = 10;
    CStatic* panes[3] = {m_pStatic3001, m_pStatic3002, m_pStatic3005};
    CBrush lightGrey;
    lightGrey.Attach(GetStockObject(LTGRAY_BRUSH));
    for (int i = 0; i < 3; ++i) {
        CRect client;
        panes[i]->GetClientRect(&client);
        m_rcGraphPane[kPaneRectSlot[i]] = client;
        m_pGraphPaneDC[i] = panes[i]->GetDC();
        m_dcGraph[i].CreateCompatibleDC(m_pGraphPaneDC[i]);
        m_bmGraph[i].CreateCompatibleBitmap(m_pGraphPaneDC[i], client.Width(), client.Height());
        m_pGraphOldBitmap[i] = m_dcGraph[i].SelectObject(&m_bmGraph[i]);
        m_dcGraph[i].FillRect(client, &lightGrey);
    }
    m_bGraphRedraw = 1;
}

void CNUVOLEXView::DeleteGraphPaneDCs()
{
    CStatic* panes[3] = {m_pStatic3001, m_pStatic3002, m_pStatic3005};
    for (int i = 0; i < 3; ++i) {
        if (m_dcGraph[i].GetSafeHdc() && m_pGraphOldBitmap[i]) m_dcGraph[i].SelectObject(m_pGraphOldBitmap[i]);
        m_pGraphOldBitmap[i] = nullptr;
        m_dcGraph[i].DeleteDC();
        m_bmGraph[i].DeleteObject();
        if (m_pGraphPaneDC[i] && panes[i]) panes[i]->ReleaseDC(m_pGraphPaneDC[i]);
        m_pGraphPaneDC[i] = nullptr;
    }
}
