// "List of Pull Down Menu" (template 137): shows the four pick lists side
// by side. Modal. "Edit" is the dialog's OK (DoModal gives 1) and the button
// labelled "OK" is its Cancel (2), so a caller opens the customisation after
// "Edit" and stops after "OK" or the close box.
#pragma once

#include "dialogs/ColouredDialog.h"

class CPullDownListDlg : public CColouredDialog {
public:
    explicit CPullDownListDlg(CWnd* parent = nullptr);

    // The entry selected in each list when the dialog ended with "Edit".
    CString m_strSection;
    CString m_strSpecies;
    CString m_strStrain;
    CString m_strRoute;
    // 12-point Arial for the title.
    CFont m_fontTitle;

    // The list boxes of the Section, Species, Strain and Route lists.
    static constexpr UINT kListBoxes[4] = {1981, 1915, 1924, 1928};

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
};
