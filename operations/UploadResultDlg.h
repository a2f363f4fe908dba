// "Result of Upload": shown right after an upload was recorded, with the
// current animal's pump ID and the reason its pump stopped, and a remark the
// user may note. "Print" stores the remark and prints the animal's upload
// page; "OK" and the close box store the remark only.
#pragma once

#include "dialogs/ColouredDialog.h"

class CUploadResultDlg : public CColouredDialog {
public:
    static constexpr UINT kTemplateId = 187;
    static constexpr int kRemarkLimit = 20;

    explicit CUploadResultDlg(CWnd* parent);

    CString m_strRemark;
    CString m_strPumpIdText;
    CString m_strStopReasonText;

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;     // "Print"
    void OnCancel() override; // "OK" and the close box

private:
    // The remark from the field into the current animal's record, saved.
    void StoreRemark();
};
