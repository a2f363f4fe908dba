// STAND-INS of the main view's own commands and window handling that are
// not built yet: the File and menu commands, the File menu's update,
// opening a protocol by path or from Study Selection, the study
// registration, keyboard, mouse, the system close command and dropped files.
//
// Until they are built, the commands do nothing and the window handlers
// leave the message to the framework's default handling (a close request
// closes the frame, a drop opens nothing). "Help" doing nothing is its final behaviour.
#include "NuvolexView.h"

void CNUVOLEXView::OnAppExit() {}
void CNUVOLEXView::OnFileNew() {}
void CNUVOLEXView::OnFileOpen() {}
void CNUVOLEXView::OnFileClose() {}
void CNUVOLEXView::OnFileSave() {}
void CNUVOLEXView::OnFileSaveAs() {}
void CNUVOLEXView::OnFilePrint() {}
void CNUVOLEXView::OnFileExport() {}
void CNUVOLEXView::OnUserInfo() {}
void CNUVOLEXView::OnOperator() {}
void CNUVOLEXView::OnInformation() {}
void CNUVOLEXView::OnFactorySetup() {}
void CNUVOLEXView::OnNewRegistration() {}
void CNUVOLEXView::OnMonitor() {}
void CNUVOLEXView::OnHelp() {}
void CNUVOLEXView::OpenProtocolPath(const CString&) {}
void CNUVOLEXView::OpenSelectedStudy() {}
void CNUVOLEXView::RegisterStudy(const CString&) {}
void CNUVOLEXView::UpdateFileMenu() {}

void CNUVOLEXView::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    CView::OnKeyDown(vk, repeat, flags);
}

void CNUVOLEXView::OnMouseMove(UINT flags, CPoint point)
{
    CView::OnMouseMove(flags, point);
}

void CNUVOLEXView::OnSysCommand(UINT id, LPARAM lParam)
{
    CView::OnSysCommand(id, lParam);
}

void CNUVOLEXView::OnDropFiles(HDROP drop)
{
    CView::OnDropFiles(drop);
}
