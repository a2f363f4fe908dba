// STAND-INS of the row Edit and Copy commands (the "Header", "Groups",
// "Animals" and pump schedule pages and the page flow are built: setup/).
//
// Every function in this file does only the least that the view's other
// parts rely on, until the row commands are built: the row commands and
// their handlers do nothing; "Cancel" closes the protocol.
#include "app/NuvolexView.h"

void CNUVOLEXView::EditGroupRow(int) {}
void CNUVOLEXView::EditAnimalRow(int) {}
void CNUVOLEXView::CopyGroupRow(int) {}
void CNUVOLEXView::CopyAnimalRow(int) {}

void CNUVOLEXView::OnPageCancel()
{
    OnFileClose();
}

void CNUVOLEXView::OnGroupRowEdit(UINT) {}
void CNUVOLEXView::OnGroupRowCopy(UINT) {}
void CNUVOLEXView::OnAnimalRowEdit(UINT) {}
void CNUVOLEXView::OnAnimalRowCopy(UINT) {}
