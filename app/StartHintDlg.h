// The start hint: a small note in the middle of the screen that tells what
// to do next and closes itself after four seconds, or at once when its text
// is clicked. Light cyan, with a shaded edge on the right and at the bottom.
#pragma once

#include "app/TimedDialog.h"

class CStartHintDlg : public CTimedDialog {
public:
    static constexpr UINT kShowMs = 4000;

    explicit CStartHintDlg(CWnd* parent = nullptr);

    CString m_strHint;

    // The hint for a setup status: the USB configuration note while the
    // first-run steps are under way, otherwise how to start.
    static CString HintFor(const CString& setupStatus);

    const MessageMapBase* GetMessageMap() const override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    int OnCreate(CREATESTRUCT* cs);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnHintClicked();
};
