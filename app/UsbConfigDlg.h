// STAND-IN of the "USB Interface Configuration" dialog (template 134): the
// interface its callers use (the automatic-detection flag, OK or Cancel)
// on an empty dialog with an OK and a Cancel button. It detects nothing and
// stores no port; the finished dialog replaces this one.
#pragma once

#include "Dialog.h"

class CUsbConfigDlg : public CDialog {
public:
    explicit CUsbConfigDlg(CWnd* parent = nullptr);

    // 1: the port detection starts as soon as the dialog opens (first run);
    // 0: the user starts it.
    int m_bAutoStart = 0;
};
