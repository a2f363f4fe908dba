#include "UsbCautionDlg.h"

#include "CommTemplates.h"

CUsbCautionDlg::CUsbCautionDlg(CWnd* parent) : CDialog(resources::kDialog192, parent) {}
