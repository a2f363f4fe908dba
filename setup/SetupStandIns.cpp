// STAND-INS of the protocol setup page 4 of the main view (the "Header",
// "Groups" and "Animals" pages, their row Edit and Copy and the page flow
// are built: setup/).
//
// Every function in this file does only the least that the view's other
// parts rely on, until the setup pages are built:
//  - a builder makes its page current first, creates the page's "<< Back",
//    "Next >>" and "Cancel" buttons (and page 4's action buttons), shows the
//    page's inputs and calls its filler; it creates no labels, no row
//    buttons and no scroll bar, and places no input anywhere but where it
//    was created;
//  - the store does nothing;
//  - the handlers do nothing, except "Cancel", which closes the protocol.
// Nothing here is the finished behaviour of a setup page.
#include "app/NuvolexView.h"

void CNUVOLEXView::BuildPumpPage()
{
    m_nCurrentPage = 4;
    CreatePageButton(m_pBackButton, "<< Back", 2320, CRect(300, 580, 370, 602));
    CreatePageButton(m_pButton2321, "Program Pump", 2321, CRect(390, 580, 480, 602));
    CreatePageButton(m_pButton2322, "Print Report", 2322, CRect(500, 580, 580, 602));
    CreatePageButton(m_pButton2422, "Graph Screen", 2422, CRect(600, 580, 680, 602));
    CreatePageButton(m_pCancelButton, "Cancel", 2323, CRect(700, 580, 770, 602));
    ShowControls({m_pStatic3000, m_pEdit2327, m_pEdit2328, m_pEdit2329, m_pEdit2332, m_pEdit2331, m_pEdit2330,
                  m_pEdit2405, m_pEdit2384, m_pEdit2383, m_pCombo2163, m_pCombo2324});
    ShowRows(10, m_pEdit2333, m_pEdit2343, m_pEdit2353, m_pEdit2363, m_pStatic3300, m_pEdit2373, m_pEdit2385,
             m_pEdit2395);
}

void CNUVOLEXView::SavePumpPage() {}

void CNUVOLEXView::OnPageCancel()
{
    OnFileClose();
}

void CNUVOLEXView::OnSelchangeAnimalSelector() {}
void CNUVOLEXView::OnKillfocusRefillVolume() {}
