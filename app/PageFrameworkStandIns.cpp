// STAND-INS of the page framework and the start page that the File commands
// use, until the page framework is built:
//  - the start page shows and hides its two buttons when they exist;
//  - each leave operation sets page 10, disposes of the labels and of the
//    current page's buttons and hides every page input;
//  - moving the focus along a page's order does nothing (Tab and Enter are
//    still kept from the controls).
// Nothing here is the finished behaviour of the page framework.
#include "NuvolexView.h"

namespace {

void LeaveAnyPage(CNUVOLEXView& v)
{
    v.m_nCurrentPage = 10;
    v.DestroyPageLabels();
    for (CButton** button : {&v.m_pBackButton, &v.m_pNextButton, &v.m_pButton2321, &v.m_pButton2322, &v.m_pCancelButton,
                             &v.m_pButton2421, &v.m_pButton2422, &v.m_pButton2434, &v.m_pButton2423, &v.m_pButton2424,
                             &v.m_pButton2425, &v.m_pButton2431, &v.m_pButton2541})
        CNUVOLEXView::DisposeControl(*button);
    v.ForEachPageControl([&v](auto* control) {
        CWnd* wnd = control;
        if (wnd && wnd != v.m_pButton3200 && wnd != v.m_pButton3201) wnd->ShowWindow(SW_HIDE);
    });
}

} // namespace

void CNUVOLEXView::ShowStartPage()
{
    ShowControls({m_pButton3200, m_pButton3201});
}

void CNUVOLEXView::HideStartPage()
{
    for (CButton* button : {m_pButton3200, m_pButton3201}) {
        if (button) button->ShowWindow(SW_HIDE);
    }
}

void CNUVOLEXView::LeaveHeaderPage()
{
    LeaveAnyPage(*this);
}
void CNUVOLEXView::LeaveGroupsPage()
{
    LeaveAnyPage(*this);
}
void CNUVOLEXView::LeaveAnimalsPage()
{
    LeaveAnyPage(*this);
}
void CNUVOLEXView::LeavePumpPage()
{
    LeaveAnyPage(*this);
}
void CNUVOLEXView::LeaveStatusListPage()
{
    LeaveAnyPage(*this);
}
void CNUVOLEXView::LeaveStatusGraphPage()
{
    LeaveAnyPage(*this);
}

void CNUVOLEXView::MoveFocusNext() {}
