// STAND-IN: see UsbConfigDlg.h.
#include "UsbConfigDlg.h"

namespace {

// A 200 by 60 dialog-unit template whose only controls are the OK and Cancel buttons, with the IDs
// IDOK and IDCANCEL.
const DialogTemplate kDialog134 = {
    134,
    "USB Interface Configuration",
    DS_MODALFRAME | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    200,
    60,
    {
        {ControlClass::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 35, 50, 14},
        {ControlClass::Button, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 110, 35, 50, 14},
    }};

} // namespace

CUsbConfigDlg::CUsbConfigDlg(CWnd* parent) : CDialog(kDialog134, parent) {}
