// The edit modification flag, code resizing a fixed-size dialog, controls
// created hidden, and the screen metrics.
#include "platform/gui/App.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialog.h"
#include "tests/gui/driver/GuiDriver.h"

using pf::test::ExpectDialog;
using pf::test::GuiTest;
using pf::test::Ui;

namespace {

// Template 9101, which ExpectDialog waits for: edit 1000 in password style and edit 1001 plain.
const DialogTemplate kFlagDemo = {
    9101,
    "Flags",
    DS_MODALFRAME | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    120,
    60,
    {
        {ControlClass::Edit, 1000, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 5, 5, 100, 14},
        {ControlClass::Edit, 1001, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 5, 25, 100, 14},
    }};

class WindowSizeAndEditFlagTest : public GuiTest {};

} // namespace

TEST_F(WindowSizeAndEditFlagTest, TypingSetsTheEditFlagAndCodeClearsIt)
{
    CDialog dlg(kFlagDemo);
    ExpectDialog(9101, [](Ui& ui) {
        // Edit 1001 is limited to 4 characters before anything is typed into it.
        auto* edit = static_cast<CEdit*>(ui.Find(1000));
        auto* limited = static_cast<CEdit*>(ui.Find(1001));
        limited->LimitText(4);
        ui.SetText(1000, "stored");
        // Text set by code leaves the modification flag clear; only typed keys set it.
        EXPECT_FALSE(edit->GetModify());
        ui.Type(1000, "x");
        EXPECT_TRUE(edit->GetModify());
        // Setting the text from code clears a flag that typing had set.
        ui.SetText(1000, "again");
        EXPECT_FALSE(edit->GetModify());
        // Deleting is a change too, and so is typing into a limited edit.
        ui.Focus(1000);
        // End then Backspace deletes the last character, and that alone sets the flag.
        ui.Key(Qt::Key_End);
        ui.Key(Qt::Key_Backspace);
        EXPECT_TRUE(edit->GetModify());
        // "ab" fits within the 4-character limit.
        ui.Type(1001, "ab");
        EXPECT_TRUE(limited->GetModify());
        edit->SetModify(FALSE);
        EXPECT_FALSE(edit->GetModify());
        ui.Escape();
    });
    dlg.DoModal();
}

TEST_F(WindowSizeAndEditFlagTest, CodeResizesADialogOfFixedSize)
{
    CDialog dlg(kFlagDemo);
    ExpectDialog(9101, [](Ui& ui) {
        CWnd* d = ui.Window();
        // The modal frame has no sizing border, yet the size that code asks for is applied
        // exactly.
        d->SetWindowPos(nullptr, 10, 20, 300, 250, 0);
        CRect r;
        d->GetWindowRect(&r);
        EXPECT_EQ(r, CRect(10, 20, 310, 270));
        d->MoveWindow(0, 0, 200, 100);
        d->GetClientRect(&r);
        // The check expects the client rect to be the full size given to MoveWindow.
        EXPECT_EQ(r, CRect(0, 0, 200, 100));
        ui.Escape();
    });
    dlg.DoModal();
    // The offscreen test screen.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
}

TEST_F(WindowSizeAndEditFlagTest, AControlCreatedHiddenStaysHiddenWhenItsDialogShows)
{
    // The trailing true on control 1000 creates it hidden.
    const DialogTemplate withHidden = {9102,
                                       "Hidden",
                                       DS_MODALFRAME | WS_CAPTION | WS_SYSMENU,
                                       "MS Sans Serif",
                                       8,
                                       120,
                                       60,
                                       {
                                           {ControlClass::Static, 1000, "heading", SS_LEFT, 5, 5, 100, 8, true},
                                           {ControlClass::Static, 1001, "shown", SS_LEFT, 5, 20, 100, 8},
                                       }};
    CDialog dlg(withHidden);
    ExpectDialog(9102, [](Ui& ui) {
        EXPECT_FALSE(ui.Visible(1000));
        EXPECT_TRUE(ui.Visible(1001));
        // Code can still show the hidden control once the dialog is up.
        ui.Find(1000)->ShowWindow(SW_SHOW);
        EXPECT_TRUE(ui.Visible(1000));
        ui.Escape();
    });
    dlg.DoModal();
}
