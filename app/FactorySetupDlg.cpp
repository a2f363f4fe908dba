#include "FactorySetupDlg.h"

#include "ShellTemplates.h"

CFactorySetupDlg::CFactorySetupDlg(CWnd* parent) : CDialog(resources::kDialog135, parent) {}
