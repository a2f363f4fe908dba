#include "tools/updater/UpdaterApp.h"

#include "tools/updater/UpdaterDlg.h"

BOOL CUpdaterApp::InitInstance()
{
    CUpdaterDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The window has closed: the program ends rather than start a message loop.
    return FALSE;
}
