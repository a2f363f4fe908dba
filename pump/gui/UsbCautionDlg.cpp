#include "UsbCautionDlg.h"

#include "CommTemplates.h"

CUsbCautionDlg::CUsbCautionDlg(CWnd* parent) : CColouredDialog(resources::kDialog192, parent) {}
