// "Constant Flow Mode": the duration of one animal's constant flow. Shows
// the animal, its dose and flow rate and the battery-limited maximum
// duration, caps the duration at that maximum, shows the start and end of
// the protocol and stores it. Modeless: the view keeps the object and
// creates its window each time; it reports 1 after "Enter", 2 after
// "Cancel", 3 after "<< Back".
//
// The working protocol is backed up when the dialog opens; every duration
// check stores what it shows, "Enter" (or "<< Back" answered Yes) keeps it
// and drops the backup, "Cancel" (or "<< Back" answered No) puts the backup
// back.
#pragma once

#include <cstdint>

#include "platform/gui/Gdi.h"
#include "modes/InfusionModeDialog.h"

class CConstantFlowDlg : public CInfusionModeDialog {
public:
    explicit CConstantFlowDlg(CNUVOLEXView* view);

    // A typed duration in tenths of hours, the number read in `timeUnit`
    // (0 hours, 1 days, 2 weeks; others as hours). A number too large for
    // the field reads as the largest duration, so that it meets the cap
    // rather than wrapping round to a small one.
    static std::uint32_t ParseDuration(const CString& text, std::uint32_t timeUnit);
    // The typed duration capped at `maxHours`: the text to show (rounded
    // down when at the cap, the form of the maximum's label), the tenths of
    // hours that text reads as, and whether the cap cut it.
    struct DurationCheck {
        CString text;
        std::uint32_t tenths;
        bool cut;
    };
    static DurationCheck CheckDuration(const CString& typed, std::uint32_t timeUnit, std::uint32_t maxHours);

    CString m_strDuration;
    int m_nTimeUnitSel = 0;
    CString m_strAnimalId;
    CString m_strWeight;
    CString m_strDose;
    CString m_strFlowRate;
    CString m_strMaxDuration;
    CString m_strEndTime;
    CString m_strStartTime;
    CFont m_fontTitle;
    // The last duration check cut the duration and said so: "Enter" and
    // "<< Back" stop, so that the user sees the capped value first.
    BOOL m_bRefused = FALSE;
    // Set once the dialog is ending: the focus leaving the duration field as
    // the window goes runs no check (it would store over a restored backup).
    BOOL m_bEnding = FALSE;

    const MessageMapBase* GetMessageMap() const override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDropdownTimeUnit();
    void OnSelchangeTimeUnit();
    void OnKillfocusDuration();
    void OnBack();

private:
    void FillTimeUnits();
    // Reads the time unit and the duration, caps and stores the duration,
    // shows the results; the battery message when it cut a duration while
    // the focus is in the program and not on "Cancel".
    void CheckDurationField();
    // Stores the time unit, the duration, the set-up bit and the end, then
    // brings the animal's limits up to date and drops the backup.
    void StoreProtocol();
    // Finishes the dialog: its window closes, then the view hears `result`.
    void Finish(int result);
};
