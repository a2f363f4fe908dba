#include "FactorySetupDlg.h"

#include "ShellTemplates.h"

CFactorySetupDlg::CFactorySetupDlg(CWnd* parent) : CColouredDialog(resources::kDialog135, parent) {}
