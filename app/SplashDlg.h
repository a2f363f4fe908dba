// The splash screen of the start-up: a 500 x 500 picture in the middle of
// the screen that closes itself after two seconds.
#pragma once

#include "app/TimedDialog.h"

class CSplashDlg : public CTimedDialog {
public:
    static constexpr UINT kShowMs = 2000;
    static constexpr int kSize = 500;
    static constexpr UINT kSplashBitmap = 166; // 500 x 500

    explicit CSplashDlg(CWnd* parent = nullptr);

    const MessageMapBase* GetMessageMap() const override;

protected:
    BOOL OnInitDialog() override;
    int OnCreate(CREATESTRUCT* cs);
};
