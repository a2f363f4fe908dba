// "Communication Error": why a pump exchange failed or did not start, in one
// of three cases chosen by the caller. The case shown is selected and
// enabled; the other two stay visible, greyed. White throughout.
#pragma once

#include "dialogs/ColouredDialog.h"

class CCommErrorDlg : public CColouredDialog {
public:
    explicit CCommErrorDlg(CWnd* parent = nullptr);

    // Set by the caller before DoModal: 0 case 1 (no usable port), 1 case 2
    // (device not connected), 2 case 3 (pump not seated); any other value
    // shows case 1.
    int m_nMode = 0;
    // The selected case (0 to 2); -1 until the dialog opens.
    int m_nCase = -1;
    CString m_strCase1Text;
    CString m_strCase2Text;
    CString m_strCase3Text;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
};
