// The caution shown at every start: how to connect the USB communication
// device, and not to unplug it while a pump sits in the holding device.
#pragma once

#include "dialogs/ColouredDialog.h"

class CUsbCautionDlg : public CColouredDialog {
public:
    explicit CUsbCautionDlg(CWnd* parent = nullptr);
};
