// The save prompt before a modified protocol is closed or replaced: "Yes"
// gives IDOK; "No", Esc and the close box give IDCANCEL. Callers save only
// on IDOK. White, with "Caution!" in red.
#pragma once

#include "dialogs/ColouredDialog.h"

class CSaveChangesDlg : public CColouredDialog {
public:
    explicit CSaveChangesDlg(CWnd* parent = nullptr);

    // 12-point Arial for "Caution!".
    CFont m_fontCaution;

protected:
    BOOL OnInitDialog() override;
};
