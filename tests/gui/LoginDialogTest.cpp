// The login: the director first, then the ten operator slots; exact IDs;
// a refusal empties the password and keeps the dialog open.
#include "platform/gui/Controls.h"
#include "app/PasswordDlg.h"
#include "tests/gui/UserFilesFixture.h"
#include "resources/MessageIds.h"

using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

// Control IDs of the login ID and password edits.
constexpr UINT kLoginId = 1163;
constexpr UINT kPassword = 1001;

class LoginDialogTest : public UserFilesTest {
protected:
    void SetUp() override
    {
        UserFilesTest::SetUp();
        // Passwords are stored as HashOf values, so a typed plain password must produce the same
        // value to match. Bob shares the director's ID "boss", which tests that a shared ID logs
        // in with either owner's password.
        StoreUsers([](CUserRegistration& u) {
            u.m_strSetupStatus = "OperatorOK";
            u.m_strDirectorId = "boss";
            u.m_strDirectorPassword = HashOf("topsecret");
            const char* const ops[][3] = {{"Ann", "ann", "annpw"}, {"Bob", "boss", "bobpw"}};
            for (int i = 0; i < 2; ++i) {
                u.m_strOperatorName[i] = ops[i][0];
                u.m_strOperatorId[i] = ops[i][1];
                u.m_strOperatorPassword[i] = HashOf(ops[i][2]);
            }
            // Index 6 is the "slot 7" of the cases below. The slots between are left unset.
            u.m_strOperatorName[6] = "Gil";
            u.m_strOperatorId[6] = "gil7";
            u.m_strOperatorPassword[6] = HashOf("gilpw");
        });
    }
};

} // namespace

TEST_F(LoginDialogTest, AcceptsOnlyARegisteredPairWithItsExactId)
{
    struct Case {
        const char* what;
        const char* id;
        const char* password;
        bool accepted;
    };
    const Case cases[] = {
        {"the director", "boss", "topsecret", true},
        {"the operator in slot 7", "gil7", "gilpw", true},
        {"an operator whose ID is the director's, with its own password", "boss", "bobpw", true},
        {"a right ID with another slot's password", "gil7", "annpw", false},
        {"an ID in other letter case", "GIL7", "gilpw", false},
        {"a password in other letter case", "ann", "ANNPW", false},
        {"an unknown ID", "nobody", "gilpw", false},
        {"an empty password", "ann", "", false},
        {"an empty ID", "", "annpw", false},
        {"a free slot's empty ID and password", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh dialog for each case, so no typed text or refusal carries over.
        CPasswordDlg dlg;
        // The handler is registered before DoModal and runs once the dialog with template 158
        // opens inside the modal loop.
        ExpectDialog(158, [&c](Ui& ui) {
            ui.Type(kLoginId, c.id);
            ui.Type(kPassword, c.password);
            if (c.accepted) {
                ui.Click(IDOK);
                return;
            }
            // Enter presses "Enter" here.
            ExpectMessageBox(msg::kWrongIdOrPassword, IDOK, "Please enter the right ID and password.");
            ui.Enter();
            EXPECT_TRUE(ui.IsOpen());
            // A refusal empties only the password, while the typed ID stays for another try.
            EXPECT_EQ(ui.Text(kPassword), "");
            EXPECT_EQ(ui.Text(kLoginId), c.id);
            // Cancel ends the modal loop, so DoModal returns IDCANCEL for every refused case.
            ui.Click(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), c.accepted ? IDOK : IDCANCEL);
        if (c.accepted) {
            // An accepted login keeps the typed ID on the dialog.
            EXPECT_EQ(dlg.m_strLoginId, c.id);
        }
    }
}

TEST_F(LoginDialogTest, AttemptsAreUnlimitedAndTheFieldsAreLimitedToTwelve)
{
    CPasswordDlg dlg;
    ExpectDialog(158, [](Ui& ui) {
        EXPECT_EQ(static_cast<CEdit*>(ui.Find(kLoginId))->GetLimitText(), 12);
        EXPECT_EQ(static_cast<CEdit*>(ui.Find(kPassword))->GetLimitText(), 12);
        EXPECT_EQ(ui.Window()->GetWindowText(), "Password");
        // Three wrong tries in a row each show the box and leave the dialog open. No lockout
        // follows, and the fourth try succeeds.
        for (int attempt = 0; attempt < 3; ++attempt) {
            ExpectMessageBox(msg::kWrongIdOrPassword, IDOK);
            ui.Type(kLoginId, "ann");
            ui.Type(kPassword, "wrong");
            ui.Click(IDOK);
        }
        // The ID is still "ann" from the last try, since a refusal clears only the password.
        ui.Type(kPassword, "annpw");
        ui.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Closing the box is a cancel.
    ExpectDialog(158, [](Ui& ui) { ui.Close(); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
