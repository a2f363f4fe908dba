// User Registration: required institution and department, maximum lengths
// with the field cut, the focus-loss checks and their guard, and the
// director's password that is never shown.
#include "platform/gui/Controls.h"
#include "tests/gui/UserFilesFixture.h"
#include "app/UserRegistrationDlg.h"
#include "resources/MessageIds.h"

using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::MessageBoxesShown;
using pf::test::Ui;

namespace {

// Control ids of the six edit fields of dialog 130, used for text, focus and length-limit checks;
// the tests show that Enter on the institution field moves the focus to the department field and
// Tab on the login ID moves it to the password.
constexpr UINT kInstitution = 1106;
constexpr UINT kDepartment = 1107;
constexpr UINT kName = 1108;
constexpr UINT kLoginId = 1109;
constexpr UINT kPassword = 1110;
constexpr UINT kConfirmation = 1111;

// Both password fields show this text when a director password is stored. Typing the same text by
// hand still counts as a new password, as the password cases show.
const char* const kPlaceholder = CUserRegistrationDlg::kStoredPasswordPlaceholder;

// Empties a field as a user does: select everything, then delete it.
void Clear(Ui& ui, UINT id)
{
    // The key press after the empty text turns the emptying into the user's own edit. The password
    // cases rely on this to tell emptied fields (password cleared) from untouched ones (password
    // kept).
    ui.Type(id, "");
    ui.Key(Qt::Key_Backspace);
}

// Each test first writes the registration file with StoreUsers or StoreDirector; Run then opens
// the dialog, which reads that file, and the checks read it back through Stored().
class UserRegistrationDialogTest : public UserFilesTest {
protected:
    // The login ID is stored as "someone", apart from the director ID "dana", so a test can see
    // that registering sets it to the director's ID, or empties it with the director fields.
    void StoreDirector(const char* password)
    {
        StoreUsers([password](CUserRegistration& u) {
            u.m_strInstitution = "Institute";
            u.m_strDepartment = "Pharmacology";
            u.m_strDirectorName = "Dana";
            u.m_strDirectorId = "dana";
            // Only the first character is tested: an empty string stores no password at all, and
            // anything else is stored as its cached hash.
            u.m_strDirectorPassword = *password ? HashOf(password) : CString();
            u.m_strLoginId = "someone";
        });
    }

    // Runs the dialog with `script`; returns its result.
    INT_PTR Run(const std::function<void(Ui&)>& script)
    {
        // The dialog is created before its script is registered; the script runs once dialog 130
        // shows inside DoModal, and the result it leads to is returned.
        CUserRegistrationDlg dlg;
        ExpectDialog(130, script);
        return dlg.DoModal();
    }

    // Presses "Reg." and confirms the question; `then` is a message box
    // expected after it (answered with OK).
    static void Register(Ui& ui, UINT then = 0)
    {
        // The question is answered with Yes and its text is checked. Any following box is
        // registered before the click, so it is expected right after the question; with `then` 0
        // none is.
        ExpectMessageBox(msg::kAskRegister, IDYES, "Are you sure you want to Register?");
        if (then) ExpectMessageBox(then, IDOK);
        ui.Click(IDOK);
    }
};

} // namespace

TEST_F(UserRegistrationDialogTest, OpensWithTheStoredFieldsAndAPlaceholderForTheStoredPassword)
{
    StoreDirector("dirpw");
    EXPECT_EQ(Run([](Ui& ui) {
                  EXPECT_EQ(ui.Text(kInstitution), "Institute");
                  EXPECT_EQ(ui.Text(kDepartment), "Pharmacology");
                  EXPECT_EQ(ui.Text(kName), "Dana");
                  EXPECT_EQ(ui.Text(kLoginId), "dana");
                  EXPECT_EQ(ui.Text(kPassword), kPlaceholder);
                  EXPECT_EQ(ui.Text(kConfirmation), kPlaceholder);
                  const std::pair<UINT, int> limits[] = {{kInstitution, 30}, {kDepartment, 30}, {kName, 30},
                                                         {kLoginId, 12},     {kPassword, 12},   {kConfirmation, 12}};
                  for (const auto& [id, limit] : limits) {
                      // The control id is streamed into the failure so a wrong limit names its
                      // field; names allow 30 characters, the login ID and both password fields
                      // 12.
                      EXPECT_EQ(static_cast<CEdit*>(ui.Find(id))->GetLimitText(), limit) << id;
                  }
                  ui.Click(IDCANCEL);
              }),
              IDCANCEL);

    // Without a stored password the fields are empty.
    StoreDirector("");
    Run([](Ui& ui) {
        EXPECT_EQ(ui.Text(kPassword), "");
        EXPECT_EQ(ui.Text(kConfirmation), "");
        ui.Close();
    });
}

// The default record has no institution, so the first Reg. fails on it. The department is checked
// only once the institution is filled, and each failed check keeps the dialog open with the focus
// on the field at fault.
TEST_F(UserRegistrationDialogTest, InstitutionAndDepartmentAreRequired)
{
    StoreUsers([](CUserRegistration&) {});
    Run([](Ui& ui) {
        ExpectMessageBox(msg::kNoInstitution, IDOK, "Please enter the right Institution Name.");
        ui.Click(IDOK);
        EXPECT_EQ(ui.Focused(), kInstitution);
        ui.Type(kInstitution, "Institute");
        ExpectMessageBox(msg::kNoDepartment, IDOK, "Please enter the right Department Name.");
        ui.Click(IDOK);
        EXPECT_EQ(ui.Focused(), kDepartment);
        EXPECT_TRUE(ui.IsOpen());
        ui.Click(IDCANCEL);
    });
    // Cancel after the failed checks writes nothing, so the typed institution never reaches the
    // file.
    EXPECT_EQ(Stored()->m_registration.m_strInstitution, "");
}

// With every director field emptied, a confirmed Reg. stores no director and no login ID while
// keeping the institution; answering No to the same question first changes nothing.
TEST_F(UserRegistrationDialogTest, EmptyDirectorFieldsRegisterWithoutAccessControl)
{
    StoreDirector("dirpw");
    EXPECT_EQ(Run([](Ui& ui) {
                  for (UINT id : {kName, kLoginId, kPassword, kConfirmation})
                      Clear(ui, id);
                  // "No" keeps the dialog open and stores nothing.
                  ExpectMessageBox(msg::kAskRegister, IDNO);
                  ui.Click(IDOK);
                  EXPECT_TRUE(ui.IsOpen());
                  Register(ui);
              }),
              IDOK);
    const auto stored = Stored();
    const CUserRegistration& u = stored->m_registration;
    EXPECT_EQ(u.m_strDirectorName, "");
    EXPECT_EQ(u.m_strDirectorId, "");
    EXPECT_EQ(u.m_strDirectorPassword, "");
    EXPECT_EQ(u.m_strLoginId, "");
    EXPECT_EQ(u.m_strInstitution, "Institute");
}

// Both fields are too long at once, but each Reg. reports one field: the name first (31 cut to
// 30), then the login ID (13 cut to 12), each left focused; the final Cancel keeps the stored name
// "Dana".
TEST_F(UserRegistrationDialogTest, TooLongFieldsAreCutWhenRegistering)
{
    StoreDirector("");
    const std::string name31(31, 'n');
    Run([&](Ui& ui) {
        ui.SetText(kName, name31);
        ui.SetText(kLoginId, "abcdefghijklm");
        ExpectMessageBox(0, IDOK,
                         "There are too many characters. The number of the maximum characters is 30 characters.");
        ui.Click(IDOK);
        EXPECT_EQ(ui.Text(kName), name31.substr(0, 30));
        EXPECT_EQ(ui.Focused(), kName);
        // The next check is the login ID's, from the fields shown.
        ExpectMessageBox(0, IDOK,
                         "There are too many characters. The number of the maximum characters is 12 characters.");
        ui.Click(IDOK);
        EXPECT_EQ(ui.Text(kLoginId), "abcdefghijkl");
        EXPECT_EQ(ui.Focused(), kLoginId);
        ui.Click(IDCANCEL);
    });
    EXPECT_EQ(Stored()->m_registration.m_strDirectorName, "Dana");
}

// Leaving an over-long field shows the message, cuts it and keeps the focus there; a second Tab
// finds it within limits. The count of boxes shown proves that clicking Cancel checks nothing.
TEST_F(UserRegistrationDialogTest, FocusLossChecksItsFieldOnceAndNotOnTheWayToCancel)
{
    StoreDirector("");
    Run([](Ui& ui) {
        ui.SetText(kLoginId, "abcdefghijklm");
        ui.Focus(kLoginId);
        ExpectMessageBox(0, IDOK,
                         "There are too many characters. The number of the maximum characters is 12 characters.");
        ui.Tab();
        EXPECT_EQ(ui.Text(kLoginId), "abcdefghijkl");
        EXPECT_EQ(ui.Focused(), kLoginId);
        // Now within its maximum: the focus moves on without a message.
        ui.Tab();
        EXPECT_EQ(ui.Focused(), kPassword);

        // On the way to Cancel nothing is checked.
        const size_t shown = MessageBoxesShown().size();
        ui.SetText(kPassword, "abcdefghijklmnop");
        ui.Click(IDCANCEL);
        EXPECT_EQ(MessageBoxesShown().size(), shown);
    });
}

TEST_F(UserRegistrationDialogTest, EnterMovesToTheNextField)
{
    StoreUsers([](CUserRegistration&) {});
    Run([](Ui& ui) {
        ui.Focus(kInstitution);
        ui.Enter();
        EXPECT_TRUE(ui.IsOpen());
        EXPECT_EQ(ui.Focused(), kDepartment);
        ui.Escape();
    });
}

// Each case starts from a fresh file. A refused edit shows the wrong-password box, empties and
// focuses the confirmation, then is cancelled, so the stored hash must equal the one read before.
TEST_F(UserRegistrationDialogTest, TheStoredPasswordChangesOnlyThroughTheUsersEdits)
{
    enum Outcome { kKept, kCleared, kNew, kRefused };
    struct Case {
        const char* what;
        const char* stored; // "" for none
        std::function<void(Ui&)> edit;
        Outcome outcome;
        const char* newPassword;
    };
    const Case cases[] = {
        {"both fields untouched", "dirpw", [](Ui&) {}, kKept, ""},
        {"both fields emptied", "dirpw",
         [](Ui& ui) {
             Clear(ui, kPassword);
             Clear(ui, kConfirmation);
         },
         kCleared, ""},
        {"a new password in both", "dirpw",
         [](Ui& ui) {
             ui.Type(kPassword, "newpw");
             ui.Type(kConfirmation, "newpw");
         },
         kNew, "newpw"},
        {"the placeholder's own text typed in both", "dirpw",
         [](Ui& ui) {
             ui.Type(kPassword, kPlaceholder);
             ui.Type(kConfirmation, kPlaceholder);
         },
         kNew, kPlaceholder},
        {"a new password, the confirmation untouched", "dirpw", [](Ui& ui) { ui.Type(kPassword, "newpw"); }, kRefused,
         ""},
        {"the placeholder retyped, the confirmation untouched", "dirpw",
         [](Ui& ui) { ui.Type(kPassword, kPlaceholder); }, kRefused, ""},
        {"the password emptied, the confirmation untouched", "dirpw", [](Ui& ui) { Clear(ui, kPassword); }, kRefused,
         ""},
        {"a first password without confirmation", "", [](Ui& ui) { ui.Type(kPassword, "newpw"); }, kRefused, ""},
        {"a first password confirmed", "",
         [](Ui& ui) {
             ui.Type(kPassword, "firstpw");
             ui.Type(kConfirmation, "firstpw");
         },
         kNew, "firstpw"},
        {"two different passwords", "",
         [](Ui& ui) {
             ui.Type(kPassword, "one");
             ui.Type(kConfirmation, "two");
         },
         kRefused, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreDirector(c.stored);
        // Read before the run, since it is compared with the stored value for kept and refused
        // outcomes; HashOf's cache makes the stored hash the same every time for a given password.
        const CString before = Stored()->m_registration.m_strDirectorPassword;
        const INT_PTR result = Run([&c](Ui& ui) {
            c.edit(ui);
            Register(ui, c.outcome == kRefused ? msg::kWrongPassword : 0);
            if (c.outcome != kRefused) return;
            EXPECT_TRUE(ui.IsOpen());
            EXPECT_EQ(ui.Text(kConfirmation), "");
            EXPECT_EQ(ui.Focused(), kConfirmation);
            ui.Click(IDCANCEL);
        });
        const auto stored = Stored();
        const CUserRegistration& u = stored->m_registration;
        // Refused cases end by Cancel in their script; all others end with the confirmed
        // registration.
        EXPECT_EQ(result, c.outcome == kRefused ? IDCANCEL : IDOK);
        switch (c.outcome) {
        case kKept:
        case kRefused:
            EXPECT_EQ(u.m_strDirectorPassword, before);
            break;
        case kCleared:
            EXPECT_EQ(u.m_strDirectorPassword, "");
            break;
        case kNew:
            // A new password must be stored as a hash that verifies against the typed text, the
            // placeholder's own text included.
            EXPECT_TRUE(password::IsHash(u.m_strDirectorPassword.str()));
            EXPECT_TRUE(password::Verify(u.m_strDirectorPassword.str(), c.newPassword));
            break;
        }
        // Whenever registration went through, the stored login ID becomes the director ID "dana"
        // in place of "someone".
        if (c.outcome != kRefused) {
            EXPECT_EQ(u.m_strLoginId, "dana");
        }
    }
}

// After a refusal the emptied confirmation can be filled in again, and the next confirmed Reg.
// stores the new password without another check message.
TEST_F(UserRegistrationDialogTest, AConfirmationEmptiedByTheCheckCanBeTypedAgain)
{
    StoreDirector("dirpw");
    EXPECT_EQ(Run([](Ui& ui) {
                  ui.Type(kPassword, "newpw");
                  Register(ui, msg::kWrongPassword);
                  ui.Type(kConfirmation, "newpw");
                  Register(ui);
              }),
              IDOK);
    EXPECT_TRUE(password::Verify(Stored()->m_registration.m_strDirectorPassword.str(), "newpw"));
}
