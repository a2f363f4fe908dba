#include "GuiPumpLinkOwner.h"

#include "CommErrorDlg.h"

void CGuiPumpLinkOwner::ShowCommError(int mode)
{
    CCommErrorDlg dlg;
    dlg.m_nMode = mode;
    dlg.DoModal();
}
