/*
 * Shows the splash picture. OnCreate sizes it to kSize by kSize and centres it, and OnInitDialog
 * starts the kShowMs close timer inherited from CTimedDialog.
 */
#include "app/SplashDlg.h"

#include "resources/gui/ShellTemplates.h"

CSplashDlg::CSplashDlg(CWnd* parent) : CTimedDialog(resources::kDialog164, parent, kShowMs)
{
    UsePicture(kSplashBitmap);
}

const MessageMapBase* CSplashDlg::GetMessageMap() const
{
    static const auto map = MessageMap<CSplashDlg>(CTimedDialog::GetMessageMap()).Create(&CSplashDlg::OnCreate);
    return &map;
}

int CSplashDlg::OnCreate(CREATESTRUCT* cs)
{
    if (CTimedDialog::OnCreate(cs) == -1) return -1;
    PlaceCentred(kSize, kSize);
    return 0;
}

BOOL CSplashDlg::OnInitDialog()
{
    CTimedDialog::OnInitDialog();
    StartCloseTimer();
    return TRUE;
}
