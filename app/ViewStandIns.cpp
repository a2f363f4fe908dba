// STAND-INS of the main view's own commands and window handling that are
// not built yet: the start page's buttons, the I/O (USB) Setup command and
// painting.
//
// Until they are built, the commands do nothing and the window handlers
// leave the message to the framework's default handling (the view paints
// nothing of its own).
#include "NuvolexView.h"

void CNUVOLEXView::OnIoUsbSetup() {}
void CNUVOLEXView::OnStartUserRegistration() {}
void CNUVOLEXView::OnStartUsbConfiguration() {}

void CNUVOLEXView::OnPaint()
{
    CView::OnPaint();
}

BOOL CNUVOLEXView::OnEraseBkgnd(CDC* dc)
{
    return CView::OnEraseBkgnd(dc);
}

HBRUSH CNUVOLEXView::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    return CView::OnCtlColor(dc, control, kind);
}

void CNUVOLEXView::OnDrawItem(int id, DRAWITEMSTRUCT* item)
{
    CView::OnDrawItem(id, item);
}
