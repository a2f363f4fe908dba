// The off-screen drawing surfaces of the three graph panes (3001, 3002,
// 3005): one memory DC with a bitmap of the pane's client size per pane,
// into which the protocol graph is drawn and from which the panes are painted.
#include "app/NuvolexView.h"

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
        m_pGraphPaneDC[i] = panes[i]->GetDC();
        m_dcGraph[i].CreateCompatibleDC(m_pGraphPaneDC[i]);
        m_bmGraph[i].CreateCompatibleBitmap(m_pGraphPaneDC[i], client.Width(), client.Height());
        m_pGraphOldBitmap[i] = m_dcGraph[i].SelectObject(&m_bmGraph[i]);
        m_dcGraph[i].FillRect(client, &lightGrey);
    }
    m_bGraphRedraw = 1;
}
