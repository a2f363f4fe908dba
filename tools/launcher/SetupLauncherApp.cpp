#include "tools/launcher/SetupLauncherApp.h"

#include "tools/launcher/SetupLauncherDlg.h"

BOOL CSetupLauncherApp::InitInstance()
{
    CSetupLauncherDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The window has closed: the program ends rather than start a message loop.
    return FALSE;
}
