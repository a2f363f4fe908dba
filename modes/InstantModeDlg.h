// "Instant Mode": the start date and time of administration of one animal
// whose group infuses without a post-recovery phase; the first dialog of
// that animal's set-up chain. Modeless: the view keeps the object and
// creates its window each time; it reports 1 after "Next >>", 2 after
// "Cancel". Only "Next >>" stores anything.
#pragma once

#include "platform/gui/Gdi.h"
#include "modes/InfusionModeDialog.h"

class CInstantModeDlg : public CInfusionModeDialog {
public:
    explicit CInstantModeDlg(CNUVOLEXView* view);

    // A start the dialog takes: empty (no start yet) or a valid
    // "yy/mm/dd hh:mm" later than now.
    static bool IsAcceptableStart(const CString& text);

    CString m_strStartTime;
    CString m_strAnimalId;
    CFont m_fontTitle;
    BOOL m_bInCheck = FALSE;

    const MessageMapBase* GetMessageMap() const override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnKillfocusStart();

private:
    // The message and the focus back on the start field when its text is
    // not acceptable; true when it is.
    bool CheckStart();
};
