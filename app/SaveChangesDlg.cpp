#include "SaveChangesDlg.h"

#include "ShellTemplates.h"

CSaveChangesDlg::CSaveChangesDlg(CWnd* parent) : CDialog(resources::kDialog188, parent) {}
