/*
 * Builds the USB caution dialog from its resource template.
 */
#include "pump/gui/UsbCautionDlg.h"

#include "resources/gui/CommTemplates.h"

CUsbCautionDlg::CUsbCautionDlg(CWnd* parent) : CColouredDialog(resources::kDialog192, parent) {}
