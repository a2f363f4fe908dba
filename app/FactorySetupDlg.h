// "Factory Setup": the developers' box. Its fields start empty, "Load" does
// nothing, and nothing is read or stored; "Enter" and Esc close it.
#pragma once

#include "Dialog.h"

class CFactorySetupDlg : public CDialog {
public:
    explicit CFactorySetupDlg(CWnd* parent = nullptr);
};
