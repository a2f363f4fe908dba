// About the program: the product version and the versions of the three
// data files as they stand in the data folder.
#pragma once

#include "dialogs/ColouredDialog.h"

class CAboutDlg : public CColouredDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr);

    CString m_strProtocolVersion;
    CString m_strFundamentalsVersion;
    CString m_strRegistrationVersion;
    CString m_strProductVersion;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
};
