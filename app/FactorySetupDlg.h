// "Factory Setup": the developers' box. Its fields start empty, "Load" does
// nothing, and nothing is read or stored; "Enter" and Esc close it.
#pragma once

#include "dialogs/ColouredDialog.h"

class CFactorySetupDlg : public CColouredDialog {
public:
    explicit CFactorySetupDlg(CWnd* parent = nullptr);
};
