// What the modeless dialogs of one animal's set-up chain ("Instant Mode",
// "Post Recovery Mode", "Constant Flow Mode") share: the owning view that
// hears how each ended, Enter moving like Tab, the checks on leaving a field
// that run only while the user stays in the dialog, and the look (a white
// dialog, read-only edits grey on light grey).
#pragma once

#include <initializer_list>

#include "dialogs/ColouredDialog.h"

class CNUVOLEXView;

class CInfusionModeDialog : public CColouredDialog {
public:
    const MessageMapBase* GetMessageMap() const override;
    // Enter moves the focus to the next control; it never presses a button.
    BOOL PreTranslateMessage(MSG* msg) override;

    CNUVOLEXView* m_pView;

protected:
    CInfusionModeDialog(const DialogTemplate& tmpl, CNUVOLEXView* view);

    // Tells the view how the dialog ended: WM_DIALOG_RESULT with the
    // template number and `result` (1 accepted, 2 cancelled, 3 back).
    // Nothing when no view is set.
    void ReportResult(int result);
    // Whether a check on leaving a field is to run: the focus went to a
    // control of this dialog (so the dialog is still the one in front) and
    // not to one of `skipped`.
    bool FocusStaysInDialog(std::initializer_list<UINT> skipped) const;
    // Puts the focus on a control, its text selected.
    void FocusControl(UINT id);
    void LimitEdit(UINT id, int maxChars);

    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
};
