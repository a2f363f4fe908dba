// The Communication Error dialog in its three cases, the USB cable caution,
// and the pump link reporting an unusable port through the dialog.
#include "pump/gui/CommErrorDlg.h"
#include "platform/gui/Controls.h"
#include "pump/gui/GuiPumpLinkOwner.h"
#include "pump/PumpComm.h"
#include "pump/gui/UsbCautionDlg.h"
#include "tests/gui/UserFilesFixture.h"

using pf::test::ExpectDialog;
using pf::test::Ui;

namespace {

// The radios of the three cases in case order; entry i of kRadios, kTexts and kExplanations
// belongs to the same case, and ExpectCase relies on that pairing.
constexpr UINT kRadios[3] = {1164, 1165, 1166};
constexpr UINT kTexts[3] = {1263, 1261, 1262};
// Each explanation is compared whole with the dialog's text, so any change to the wording in the
// dialog must also be made here.
const char* const kExplanations[3] = {
    "Please check the device driver of the USB communication device is installed correctly and it is working properly "
    "by the Device Manager of Windows.",
    "Please check the connection that the USB Communication device and your PC are connected correctly.",
    "Please check that the USB communication device and the pump holding device are connected correctly, and the pump "
    "is set to the holding device correctly.",
};

// Checks that case `shown` (0 to 2) is the one selected and enabled.
void ExpectCase(Ui& ui, int shown)
{
    // Every case is checked, not just the shown one, so a dialog that enables two cases or hides
    // the unchosen ones fails.
    for (int i = 0; i < 3; ++i) {
        // The trace counts cases from 1, so the failure output reads case 1 to 3.
        SCOPED_TRACE(testing::Message() << "case " << i + 1);
        EXPECT_EQ(ui.Check(kRadios[i]), i == shown ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(ui.Enabled(kRadios[i]), i == shown);
        EXPECT_EQ(ui.Enabled(kTexts[i]), i == shown);
        // The other cases stay visible, greyed.
        EXPECT_TRUE(ui.Visible(kRadios[i]));
        EXPECT_TRUE(ui.Visible(kTexts[i]));
        EXPECT_EQ(ui.Text(kTexts[i]), kExplanations[i]);
    }
}

class CommDialogsTest : public UserFilesTest {};

// A minimal concrete owner: both overrides do nothing or return 0, so the ShowCommError it
// inherits from CGuiPumpLinkOwner is what runs.
class ScreenOwner : public CGuiPumpLinkOwner {
public:
    void SetCommInProgress(int) override {}
    int IsQuietComm() const override { return 0; }
};

} // namespace

TEST_F(CommDialogsTest, CommunicationErrorShowsTheCaseOfItsMode)
{
    // Each pair is a mode and the case it should show. Modes 0 to 2 show their own case, and the
    // out-of-range modes 3 and -1 both fall back to case 0.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
    for (const auto& [mode, shown] : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        CCommErrorDlg dlg;
        // m_nCase starts at -1 before the dialog runs, and after DoModal it holds the case that
        // was shown.
        EXPECT_EQ(dlg.m_nCase, -1);
        dlg.m_nMode = mode;
        // ExpectDialog registers the check before DoModal blocks; the lambda runs while dialog 186
        // is up and must close it. The init-capture is needed because a structured binding cannot
        // be captured directly before C++20.
        ExpectDialog(186, [shown = shown](Ui& ui) {
            EXPECT_EQ(ui.Window()->GetWindowText(), "Communication Error");
            ExpectCase(ui, shown);
            // The heading of the template stays hidden.
            EXPECT_FALSE(ui.Window()->GetDescendantWindow(0xFFFF)->IsWindowVisible());
            EXPECT_EQ(ui.Text(IDCANCEL), "OK");
            // The button captioned "OK" has the id IDCANCEL, so this click ends the dialog as a
            // cancel.
            ui.Click(IDCANCEL);
        });
        dlg.DoModal();
        EXPECT_EQ(dlg.m_nCase, shown);
    }
    // The close box ends it too.
    CCommErrorDlg dlg;
    // Closing from the title bar also ends the dialog, and DoModal returns IDCANCEL just as it
    // does for the OK button.
    ExpectDialog(186, [](Ui& ui) { ui.Close(); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(CommDialogsTest, TheUsbCautionTellsHowToConnect)
{
    CUsbCautionDlg dlg;
    ExpectDialog(192, [](Ui& ui) {
        EXPECT_EQ(ui.Window()->GetWindowText(), "Nuvolex Vevevezava System");
        EXPECT_EQ(ui.Text(1268),
                  "* Please ensure the cable connection between the USB Communication Device and the PC is correct.");
        EXPECT_EQ(ui.Text(1269), "* Do NOT disconnect the USB Communication Device while the pump in the unit as it "
                                 "may damage the pump.");
        ui.Click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(CommDialogsTest, AnOwnerOnScreenShowsEachReportedCase)
{
    ScreenOwner owner;
    // Each reported mode is passed to ExpectCase as the case index, so these three constants must
    // equal 0, 1 and 2 in this order.
    for (int mode :
         {IPumpLinkOwner::kNoUsablePort, IPumpLinkOwner::kDeviceNotConnected, IPumpLinkOwner::kPumpNotSeated}) {
        ExpectDialog(186, [mode](Ui& ui) {
            ExpectCase(ui, mode);
            ui.Click(IDCANCEL);
        });
        // ShowCommError runs the dialog modally, so each pass registers its expectation before
        // calling it.
        owner.ShowCommError(mode);
    }
}

TEST_F(CommDialogsTest, APortThatCannotBeOpenedShowsCaseOne)
{
    // A port index past COM8 names no port.
    StoreUsers([](CUserRegistration&) {});
    // Only the port index is changed; the rest of the record stays as StoreUsers wrote it.
    auto record = dialogsupport::LoadSystemRecord();
    record->m_nComPort = 8;
    dialogsupport::SaveRegistration(*record);

    ScreenOwner owner;
    CPumpComm link(owner);
    ExpectDialog(186, [](Ui& ui) {
        ExpectCase(ui, 0);
        ui.Click(IDCANCEL);
    });
    // OpenPort shows the case-0 dialog and then returns 0; the expectation registered above closes
    // that dialog.
    EXPECT_EQ(link.OpenPort(), 0);
}
