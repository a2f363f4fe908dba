// "Variable Flow Mode" (template 146): the modeless editor of the animal
// under set-up's variable-flow protocol, up to ten steps of a rate (or a
// dose) and a duration, optionally gathered into repeated programs.
//
// The dialog works on the working protocol "protocol.nvf": it copies it to
// "protocol.$pf" when it opens, writes every change into it at once, deletes
// the copy when the protocol is stored ("Enter", or "<< Back" answered Yes)
// and puts the copy back when the user cancels. It ends itself and reports
// to the main view with WM_DIALOG_RESULT (146; 1 "Enter", 2 "Cancel",
// 3 "<< Back"); the view destroys the window.
//
// The help pop-up "Repeat Mode Function" (template 196) shows while the
// mouse rests near the "Repeat ON" box.
#pragma once

#include <memory>

#include "dialogs/ColouredDialog.h"
#include "modes/VariableFlowSteps.h"

class CSystemData;

class CRepeatHelpDlg : public CColouredDialog {
public:
    explicit CRepeatHelpDlg(CWnd* parent);
    // Creates the modeless window; it shows at once.
    BOOL Create();
};

class CVariableFlowModeDlg : public CColouredDialog {
public:
    // `view` receives WM_DIALOG_RESULT (nothing is sent without one).
    explicit CVariableFlowModeDlg(CWnd* view);
    ~CVariableFlowModeDlg() override;

    // Creates the window (each time the set-up chain reaches the dialog).
    BOOL Create();

    // ---- the step computations --------------------------------------------
    // The minimum and maximum labels of the pump's range (rates or doses).
    void UpdateRangeLabels();
    // Brings every step's rate or dose into the pump's range, caps its
    // duration at what the battery leaves for it, stores the steps, totals
    // and repeat codes, shows the rows again and warns of a shortening or of
    // a battery that is used up.
    void RecalcSteps();
    // The repeat code that the program and times texts give a step.
    int GetRepeatCode(int step);
    // The repeat mode and the program, times, start and end columns from the
    // stored protocol.
    void UpdateDateColumns();
    // The program and times columns put in order as typed, and the start and
    // end columns made anew from the texts.
    void RenumberPrograms();
    // Which program-number and times fields may be edited.
    void UpdateRepeatFields();

    // ---- fields exchanged with the controls -------------------------------
    int m_nTimeUnitSel = 0;
    varflow::Texts m_strStepRate;
    varflow::Texts m_strStepDuration;
    varflow::Texts m_strProgramNo;
    varflow::Texts m_strTimes;
    varflow::Texts m_strStepStart;
    varflow::Texts m_strStepEnd;
    CString m_strMinLabel;
    CString m_strMaxLabel;
    CString m_strMaxDuration;
    CString m_strBatteryCaption;
    CString m_strTimeUnitText;
    CString m_strUnit;
    CString m_strAnimalIdText;
    CString m_strWeightText;
    int m_bRepeatOn = 0;

    // ---- state --------------------------------------------------------------
    // The end of the protocol: the last end date of the columns.
    CString m_strEndText;
    // The battery maximum (tenths of hours) of the last step worked on; 0:
    // no battery left, and the protocol cannot be stored.
    int m_nLastMaxDuration = 0;
    int m_bShown = 0;
    int m_bWarningPending = 0;
    int m_bInWarning = 0;

    CWnd* m_pView;
    CFont m_fontTitle;
    std::unique_ptr<CRepeatHelpDlg> m_pRepeatHelp;

    BOOL PreTranslateMessage(MSG* msg) override;
    const MessageMapBase* GetMessageMap() const override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnBack();
    void OnStart();
    void OnRepeatOn();
    void OnDropdownTimeUnit();
    void OnSelchangeTimeUnit();
    void OnKillfocusRate(UINT id);
    void OnKillfocusDuration(UINT id);
    void OnKillfocusProgramNo(UINT id);
    void OnKillfocusTimes(UINT id);
    void OnMouseMove(UINT flags, CPoint point);
    LRESULT OnShowWindow(WPARAM show, LPARAM status);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnDestroy();

private:
    // The fields of the current animal's stored steps (also after a restore).
    void FillFromRecord(const CSystemData& data);
    // Step 8 of the set-up: the three computations on the stored protocol.
    void ComputeAll();
    // Stores the protocol as the fields show it and deletes the backup.
    void StoreProtocol();
    // Ends the window and reports `result` to the view.
    void Finish(int endCode, int result);
    // "A battery is insufficient." or, with repeat on, the longer warning.
    void ShowBatteryWarning();
    // The durations the duration texts give, in the chosen time unit.
    varflow::Values TypedDurations() const;
    // The three time units in combo 1939, `selection` selected.
    void FillTimeUnits(int selection);

    // Set once the window has ended; focus changes while it goes away do nothing.
    bool m_bEnded = false;
};
