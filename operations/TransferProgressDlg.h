// The transfer progress window: the small modeless window that shows while
// a pump sequence runs, with a caption and text telling whether a protocol
// is being downloaded or pump data uploaded, the advice to leave the pump
// in the communication device, and a bar that advances every 500 ms
// towards the sequence's expected length. It paces time only; it does not
// look at the pump's replies.
//
// The owner's order of calls: Create, set m_nMode and m_nUnits, Start; at
// the end of the sequence EnableButtons, Finish, DestroyWindow.
#pragma once

#include "dialogs/ColouredDialog.h"
#include "platform/gui/Controls.h"

class CNUVOLEXView;

class CTransferProgressDlg : public CColouredDialog {
public:
    // A window that tells nobody when it is closed (Pump Recognition's).
    explicit CTransferProgressDlg(CWnd* parent);
    // The main view's window: OK tells the view (WM_DIALOG_RESULT 139, 1).
    explicit CTransferProgressDlg(CNUVOLEXView* view);

    static constexpr UINT kTemplateId = 139;
    static constexpr UINT_PTR kTimerId = 7;
    static constexpr UINT kStepMs = 500;

    // Creates the window from its template, without a parent.
    BOOL Create();
    // Sets the texts of m_nMode and starts the bar at 0 of m_nUnits; the
    // step timer starts unless it runs already.
    void Start();
    // Makes "OK" usable ("Cancel" stays hidden).
    void EnableButtons();
    // Fills the bar and stops the step timer.
    void Finish();

    const MessageMapBase* GetMessageMap() const override;

    CWnd* m_pOwner = nullptr; // told when OK ends the window; none for Pump Recognition's
    int m_nMode = 0;          // 0 download texts, 1 upload texts
    int m_nUnits = 0;         // the bar's range in 500 ms steps
    int m_nPosition = 0;      // the current step
    CProgressCtrl* m_pProgress = nullptr;
    CString m_strText;     // the text of 1168
    UINT_PTR m_nTimer = 0; // the step timer, 0 when it does not run

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id);

private:
    void StopTimer();
};
