/*
 * Ends notes that close themselves. Subclasses centre the window from OnCreate and call
 * StartCloseTimer from OnInitDialog. Either the timer's tick or an early CloseNow then ends the
 * dialog with IDOK, and both use m_nTimer to know whether a timer is running.
 */
#include "app/TimedDialog.h"

#include "platform/gui/App.h"

CTimedDialog::CTimedDialog(const DialogTemplate& tmpl, CWnd* parent, UINT closeAfterMs, COLORREF background)
    : CColouredDialog(tmpl, parent, background), m_nCloseAfterMs(closeAfterMs)
{
}

const MessageMapBase* CTimedDialog::GetMessageMap() const
{
    static const auto map = MessageMap<CTimedDialog>(CColouredDialog::GetMessageMap()).Timer(&CTimedDialog::OnTimer);
    return &map;
}

// For example, on a 1920 by 1080 screen a 500 by 500 window lands at 710, 290.
void CTimedDialog::PlaceCentred(int width, int height)
{
    // The modal loop shows the window.
    SetWindowPos(nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                 width, height, 0);
}

void CTimedDialog::StartCloseTimer()
{
    m_nTimer = 0;
    m_nTimer = SetTimer(kTimerId, m_nCloseAfterMs);
}

void CTimedDialog::CloseNow()
{
    if (m_nTimer) KillTimer(m_nTimer);
    m_nTimer = 0;
    EndDialog(IDOK);
}

void CTimedDialog::OnTimer(UINT_PTR id)
{
    // A zero m_nTimer makes any tick after CloseNow do nothing here, while every tick still
    // reaches the base handler.
    if (m_nTimer && id == m_nTimer) CloseNow();
    CColouredDialog::OnTimer(id);
}
