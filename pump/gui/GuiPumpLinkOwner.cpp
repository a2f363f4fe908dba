/*
 * Runs the Communication Error dialog modally for the reported case.
 */
#include "pump/gui/GuiPumpLinkOwner.h"

#include "pump/gui/CommErrorDlg.h"

void CGuiPumpLinkOwner::ShowCommError(int mode)
{
    CCommErrorDlg dlg;
    dlg.m_nMode = mode;
    dlg.DoModal();
}
