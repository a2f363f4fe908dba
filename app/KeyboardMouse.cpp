// Keys and mouse on the main view: Tab and Enter move along the page's
// focus order, keys that change a field mark the protocol modified, and the
// status-colour legend follows the pointer over the row status cells of the
// Groups and Animals pages.
#include <algorithm>
#include <memory>

#include "app/DialogSupport.h"
#include "monitor/FlowPatternDlg.h"
#include "monitor/StatusIndicatorDlg.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"

namespace {

// The keys that can change a field's text: Backspace, Space, Delete, the
// digits and letters, the Windows and Applications keys, the numeric keypad
// and F1 to F11.
bool KeyMayChangeText(WPARAM vk)
{
    return vk == VK_BACK || vk == VK_SPACE || vk == VK_DELETE || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') ||
           (vk >= VK_LWIN && vk <= VK_APPS) || (vk >= VK_NUMPAD0 && vk <= 0x7A);
}

// Whether a key types printable text (punctuation included).
bool TypesText(const MSG& msg)
{
    return msg.text >= 0x20 && msg.text != 0x7F;
}

} // namespace

BOOL CNUVOLEXView::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        if (msg->wParam == VK_TAB || msg->wParam == VK_RETURN) {
            MoveFocusNext();
            return TRUE;
        }
        // Whatever page is shown and whichever control has the focus.
        if (KeyMayChangeText(msg->wParam) || TypesText(*msg)) m_bModified = 1;
    }
    return CView::PreTranslateMessage(msg);
}

void CNUVOLEXView::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    CView::OnKeyDown(vk, repeat, flags);
}

namespace {

// Whether a point of the Groups page (2) or the Animals page (3) can lie over
// a status cell, whatever the protocol's counts and states: the cells'
// columns, and the rows of a full page. Elsewhere no cell is under it.
bool MayBeOverStatusCell(int page, int x, int y)
{
    auto overAnyRow = [y](int top, int pitch, int height) {
        if (y < top || y > top + height + pitch * (CSystemData::kGroups - 1)) return false;
        const int r = std::min((y - top) / pitch, CSystemData::kGroups - 1);
        return y <= top + height + pitch * r || (r > 0 && y <= top + height + pitch * (r - 1));
    };
    if (page == 2) return x >= 880 && x <= 900 && overAnyRow(270, 24, 22);
    return (x >= 872 && x <= 892 && overAnyRow(300, 22, 22)) || (x >= 842 && x <= 902 && overAnyRow(270, 24, 22));
}

} // namespace

void CNUVOLEXView::OnMouseMove(UINT flags, CPoint point)
{
    if (m_nCurrentPage != 2 && m_nCurrentPage != 3) {
        CView::OnMouseMove(flags, point);
        return;
    }
    // Only a point that may be over a status cell, or an indicator that may
    // have to go, needs the protocol (every reader of m_bAllDownloaded works
    // it out afresh, so it is not kept up to date here).
    if (!MayBeOverStatusCell(m_nCurrentPage, point.x, point.y) && !m_pStatusIndicatorDlg->GetSafeHwnd()) {
        CView::OnMouseMove(flags, point);
        return;
    }
    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    const CProtocolHeader& header = data->m_header;
    const int x = point.x;
    const int y = point.y;
    // Rows are counted by the study's groups or animals, not by the visible rows.
    auto overRow = [y](int rows, int top, int pitch, int height) {
        for (int r = 0; r < rows; ++r) {
            if (y >= top + pitch * r && y <= top + height + pitch * r) return true;
        }
        return false;
    };

    bool overCell = false;
    if (m_nCurrentPage == 2) {
        m_bAllDownloaded = 1;
        for (int g = 0; g < header.m_nGroupCount && g < CSystemData::kGroups; ++g) {
            if (data->m_groups[g].m_nGroupState != 7) {
                m_bAllDownloaded = 0;
                break;
            }
        }
        if (!m_bAllDownloaded) {
            // Nothing is shown or hidden while a group is not yet downloaded.
            CView::OnMouseMove(flags, point);
            return;
        }
        overCell = x >= 880 && x <= 900 && overRow(header.m_nGroupCount, 270, 24, 22);
    } else {
        const int group = header.m_nCurrentGroup;
        m_bAllDownloaded = 1;
        for (int a = 0; a < header.m_nAnimalsPerGroup && a < CSystemData::kAnimalsPerGroup; ++a) {
            if (group < 0 || group >= CSystemData::kGroups ||
                data->m_animals[CSystemData::AnimalIndex(group, a)].m_nSetupState != 7) {
                m_bAllDownloaded = 0;
                break;
            }
        }
        if (m_bAllDownloaded)
            overCell = x >= 872 && x <= 892 && overRow(header.m_nAnimalsPerGroup, 300, 22, 22);
        else
            overCell = x >= 842 && x <= 902 && overRow(header.m_nAnimalsPerGroup, 270, 24, 22);
    }

    if (overCell) {
        if (!m_pStatusIndicatorDlg->GetSafeHwnd()) m_pStatusIndicatorDlg->Create(this);
        m_pStatusIndicatorDlg->MoveNearCursor(x, y);
    } else if (m_pStatusIndicatorDlg->GetSafeHwnd()) {
        m_pStatusIndicatorDlg->DestroyWindow();
    }
    CView::OnMouseMove(flags, point);
}
