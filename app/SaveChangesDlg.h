// The save prompt before a modified protocol is closed or replaced: "Yes"
// gives IDOK; "No", Esc and the close box give IDCANCEL. Callers save only
// on IDOK.
#pragma once

#include "Dialog.h"

class CSaveChangesDlg : public CDialog {
public:
    explicit CSaveChangesDlg(CWnd* parent = nullptr);
};
