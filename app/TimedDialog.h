// A caption-less note that sits in the middle of the screen and closes
// itself, as with OK, when its timer (number 8) runs out.
#pragma once

#include "dialogs/ColouredDialog.h"

class CTimedDialog : public CColouredDialog {
public:
    static constexpr UINT_PTR kTimerId = 8;

    // The running close timer; 0 when none.
    UINT_PTR m_nTimer = 0;

    const MessageMapBase* GetMessageMap() const override;

protected:
    CTimedDialog(const DialogTemplate& tmpl, CWnd* parent, UINT closeAfterMs, COLORREF background = kDialogWhite);

    // Centres the window on the screen at `width` x `height` pixels, on top.
    void PlaceCentred(int width, int height);
    // Starts the close timer. A timer that cannot start leaves the dialog
    // open until the user closes it.
    void StartCloseTimer();
    // Stops the close timer when it runs and ends the dialog as with OK.
    void CloseNow();
    void OnTimer(UINT_PTR id);

private:
    UINT m_nCloseAfterMs;
};
