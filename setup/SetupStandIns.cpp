// STAND-INS of the protocol setup pages 3 and 4 of the main view (the
// "Header" and "Groups" pages and the page flow are built: setup/).
//
// Every function in this file does only the least that the view's other
// parts rely on, until the setup pages are built:
//  - a builder makes its page current first, creates the page's "<< Back",
//    "Next >>" and "Cancel" buttons (and page 4's action buttons), shows the
//    page's inputs and calls its filler; it creates no labels, no row
//    buttons and no scroll bar, and places no input anywhere but where it
//    was created;
//  - the Animals page's check passes (0); the fillers, stores and row
//    commands do nothing;
//  - the handlers do nothing, except "Cancel", which closes the protocol.
// Nothing here is the finished behaviour of a setup page.
#include <algorithm>
#include <memory>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"

namespace {

// The grid rows a page shows: its count of groups or animals, at most 12.
int VisibleRows(int count)
{
    return std::clamp(count, 0, 12);
}

} // namespace

void CNUVOLEXView::BuildAnimalsPage()
{
    m_nCurrentPage = 3;
    CreatePageButton(m_pBackButton, "<< Back", 2160, CRect(350, 580, 420, 602));
    CreatePageButton(m_pNextButton, "Next >>", 2161, CRect(450, 580, 520, 602));
    CreatePageButton(m_pCancelButton, "Cancel", 2162, CRect(550, 580, 620, 602));
    ShowControls({m_pStatic3000, m_pCombo2163});
    const int rows = VisibleRows(dialogsupport::LoadSystemRecord(true)->m_header.m_nAnimalsPerGroup);
    ShowRows(rows, m_pEdit2167, m_pEdit2179, m_pCombo2191, m_pEdit2215, m_pEdit2227, m_pEdit2251, m_pEdit2263,
             m_pStatic2287);
    FillAnimalsPage();
}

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

void CNUVOLEXView::FillAnimalsPage() {}

void CNUVOLEXView::SaveAnimalsPage() {}
void CNUVOLEXView::SavePumpPage() {}

int CNUVOLEXView::CheckAnimalsPage()
{
    return 0;
}

void CNUVOLEXView::EditGroupRow(int) {}
void CNUVOLEXView::EditAnimalRow(int) {}
void CNUVOLEXView::CopyGroupRow(int) {}
void CNUVOLEXView::CopyAnimalRow(int) {}

void CNUVOLEXView::OnPageCancel()
{
    OnFileClose();
}

void CNUVOLEXView::OnSelchangeGroupSelector() {}
void CNUVOLEXView::OnSelchangeAnimalSelector() {}
void CNUVOLEXView::OnGroupRowEdit(UINT) {}
void CNUVOLEXView::OnGroupRowCopy(UINT) {}
void CNUVOLEXView::OnAnimalRowEdit(UINT) {}
void CNUVOLEXView::OnAnimalRowCopy(UINT) {}
void CNUVOLEXView::OnAnimalRowSet(UINT) {}
void CNUVOLEXView::OnAnimalRowDetect(UINT) {}
void CNUVOLEXView::OnKillfocusAnimalId() {}
void CNUVOLEXView::OnKillfocusAnimalWeight() {}
void CNUVOLEXView::OnKillfocusRefillVolume() {}
