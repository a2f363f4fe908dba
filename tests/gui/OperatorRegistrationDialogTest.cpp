// Operator Registration: length checks in their order, duplicates slot by
// slot, the confirmation, registration into the first free slot, deletion
// that closes the gap; and Registration Information.
#include "platform/gui/Controls.h"
#include "app/OperatorRegistrationDlg.h"
#include "app/RegistrationInfoDlg.h"
#include "tests/gui/UserFilesFixture.h"
#include "resources/MessageIds.h"

using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::MessageBoxesShown;
using pf::test::Ui;

namespace {

// Control IDs of the four entry fields, plus the button the scripts press to register; the tests
// use these rather than the dialog's own slot helpers.
constexpr UINT kName = 1982;
constexpr UINT kLoginId = 1060;
constexpr UINT kPassword = 1064;
constexpr UINT kConfirmation = 1068;
constexpr UINT kRegister = 3;

using Dlg = COperatorRegistrationDlg;

// One slot's values in plain text; StoreOperators hashes the password before it is stored, so
// `password` is what a user would type.
struct Operator {
    const char* name;
    const char* id;
    const char* password;
};

class OperatorRegistrationDialogTest : public UserFilesTest {
protected:
    // Stores a registration whose operators fill slots 1, 2, … in list order, with one entry per
    // slot and at most ten entries; slots past the list are not written by the lambda.
    void StoreOperators(std::initializer_list<Operator> operators)
    {
        StoreUsers([&operators](CUserRegistration& u) {
            // The director's ID "dana" is set so the duplicate test can show that registering an
            // operator under it is allowed.
            u.m_strDirectorId = "dana";
            u.m_strDirectorPassword = HashOf("dirpw");
            // The logged-in ID "op2" is Bob's, so the delete test can check that it outlives Bob's
            // slot.
            u.m_strLoginId = "op2";
            int i = 0;
            for (const Operator& op : operators) {
                u.m_strOperatorName[i] = op.name;
                u.m_strOperatorId[i] = op.id;
                u.m_strOperatorPassword[i] = HashOf(op.password);
                ++i;
            }
        });
    }

    // Ann to Eve fill slots 1 to 5 with op1 to op5, leaving slot 6 as the first free one; the
    // duplicate and delete tests depend on this layout.
    void StoreFive()
    {
        StoreOperators({{"Ann", "op1", "pw1"},
                        {"Bob", "op2", "pw2"},
                        {"Cid", "op3", "pw3"},
                        {"Dee", "op4", "pw4"},
                        {"Eve", "op5", "pw5"}});
    }

    // ExpectDialog hands the script the dialog once DoModal shows it. Every script ends by
    // clicking IDCANCEL, so DoModal's result is the same whatever the script did before.
    void Run(const std::function<void(Ui&)>& script)
    {
        Dlg dlg;
        ExpectDialog(133, script);
        // The button labelled "OK" is Cancel.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }

    // Sets all four entry fields in one call; a test can then see which field a check complains
    // about first.
    static void Fill(Ui& ui, const char* name, const char* id, const char* password, const char* confirmation)
    {
        ui.SetText(kName, name);
        ui.SetText(kLoginId, id);
        ui.SetText(kPassword, password);
        ui.SetText(kConfirmation, confirmation);
    }

    // The names of the ten slots as stored.
    std::vector<std::string> StoredNames() const
    {
        // Reads the files again after the dialog has closed, so the names reflect what the dialog
        // saved.
        const auto stored = Stored();
        std::vector<std::string> names;
        for (const CString& name : stored->m_registration.m_strOperatorName)
            names.push_back(name.str());
        return names;
    }
};

} // namespace

TEST_F(OperatorRegistrationDialogTest, ShowsTheSlotsWithoutPasswordsAndEnablesDeleteForRegisteredOnes)
{
    StoreOperators({{"Ann", "op1", "pw1"}, {"Bob", "op2", "pw2"}});
    Run([](Ui& ui) {
        EXPECT_EQ(ui.Window()->GetWindowText(), "Operator Registration");
        EXPECT_EQ(ui.Text(Dlg::SlotNameEdit(1)), "Ann");
        EXPECT_EQ(ui.Text(Dlg::SlotLoginIdEdit(2)), "op2");
        EXPECT_EQ(ui.Text(Dlg::SlotNameEdit(3)), "");
        for (UINT id : {kName, kLoginId, kPassword, kConfirmation})
            EXPECT_EQ(ui.Text(id), "") << id;
        // With two stored operators, only delete buttons 1 and 2 are enabled; no slot name edit is
        // ever enabled, because the slots can only be changed through Reg. and Delete.
        for (int k = 1; k <= 10; ++k) {
            EXPECT_EQ(ui.Enabled(Dlg::DeleteButton(k)), k <= 2) << k;
            EXPECT_FALSE(ui.Enabled(Dlg::SlotNameEdit(k))) << k;
        }
        // Slot 10's name edit is number 1.
        EXPECT_EQ(Dlg::SlotNameEdit(10), 1u);
        // Enter moves like Tab instead of pressing "Reg.".
        ui.Focus(kName);
        // Enter on the name field must leave the dialog open and only move focus on to the login
        // ID.
        ui.Enter();
        EXPECT_TRUE(ui.IsOpen());
        EXPECT_EQ(ui.Focused(), kLoginId);
        ui.Click(IDCANCEL);
    });
}

// Slots 1 and 2 are taken, so Carol goes into slot 3 (index 2), slot 4 stays empty, and the entry
// fields are emptied for the next entry.
TEST_F(OperatorRegistrationDialogTest, RegistersIntoTheFirstFreeSlotWithAHashedPassword)
{
    StoreOperators({{"Ann", "op1", "pw1"}, {"Bob", "op2", "pw2"}});
    Run([](Ui& ui) {
        ui.Type(kName, "Carol");
        ui.Type(kLoginId, "carol");
        ui.Type(kPassword, "carolpw");
        ui.Type(kConfirmation, "carolpw");
        ui.Click(kRegister);
        EXPECT_EQ(ui.Text(Dlg::SlotNameEdit(3)), "Carol");
        EXPECT_EQ(ui.Text(Dlg::SlotLoginIdEdit(3)), "carol");
        EXPECT_TRUE(ui.Enabled(Dlg::DeleteButton(3)));
        for (UINT id : {kName, kLoginId, kPassword, kConfirmation})
            EXPECT_EQ(ui.Text(id), "") << id;
        ui.Click(IDCANCEL);
    });
    const auto stored = Stored();
    const CUserRegistration& u = stored->m_registration;
    EXPECT_EQ(u.m_strOperatorName[2], "Carol");
    EXPECT_EQ(u.m_strOperatorId[2], "carol");
    // The stored password must be a hash that verifies against the typed text, not the text
    // itself.
    EXPECT_TRUE(password::IsHash(u.m_strOperatorPassword[2].str()));
    EXPECT_TRUE(password::Verify(u.m_strOperatorPassword[2].str(), "carolpw"));
    EXPECT_EQ(u.m_strOperatorName[3], "");
}

TEST_F(OperatorRegistrationDialogTest, LengthChecksRunInOrderWithTheirMessagesAndFocus)
{
    StoreOperators({});
    // 31 characters is one more than the name's maximum of 30, so the check cuts it back to
    // `name31.substr(0, 30)`.
    const std::string name31(31, 'n');
    struct Case {
        const char* what;
        std::string name, id, password, confirmation;
        const char* message;
        UINT focus;
        UINT cutField; // 0: the field keeps its text
        std::string cutText;
    };
    const char* tooFew = "There are too few characters. The number of the minimum characters is 3 characters.";
    // The cases give the order of the checks: the first has a bad name ("Na") and a bad login ID
    // ("ab"), yet the login ID's message and focus win. The fifth has a confirmation that differs
    // from the password, yet the password's length check comes first. A field that is too long is
    // cut to its maximum, for example 13 letters to "abcdefghijkl"; a field that is too short
    // keeps its text.
    const Case cases[] = {
        {"login ID of two characters, before a bad name", "Na", "ab", "pw1", "pw1", tooFew, kLoginId, 0, ""},
        {"login ID of 13 characters", "Name", "abcdefghijklm", "pw1", "pw1",
         "There are too many characters. The number of the maximum characters is 12 characters.", kLoginId, kLoginId,
         "abcdefghijkl"},
        {"name of 31 characters", name31, "abc", "pw1", "pw1",
         "There are too many characters. The number of the maximum characters is 30 characters.", kName, kName,
         name31.substr(0, 30)},
        {"name of two characters", "Na", "abc", "pw1", "pw1", tooFew, kName, 0, ""},
        {"password of two characters", "Name", "abc", "pw", "pw1", tooFew, kPassword, 0, ""},
        {"confirmation of 13 characters", "Name", "abc", "pw1", "abcdefghijklm",
         "There are too many characters. The number of the maximum characters is 12 characters.", kConfirmation,
         kConfirmation, "abcdefghijkl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run([&c](Ui& ui) {
            Fill(ui, c.name.c_str(), c.id.c_str(), c.password.c_str(), c.confirmation.c_str());
            // With no string number given, the expected box is identified by its message text
            // alone.
            ExpectMessageBox(0, IDOK, c.message);
            ui.Click(kRegister);
            EXPECT_EQ(ui.Focused(), c.focus);
            // When nothing is cut, both the login ID and the name are checked, so a failed check
            // is shown to alter neither field.
            if (c.cutField) {
                EXPECT_EQ(ui.Text(c.cutField), c.cutText);
            } else {
                EXPECT_EQ(ui.Text(kLoginId), c.id);
                EXPECT_EQ(ui.Text(kName), c.name);
            }
            ui.Click(IDCANCEL);
        });
    }
    // Every case fails a check, so slot 1 is still empty after all six runs.
    EXPECT_EQ(StoredNames()[0], "");
}

TEST_F(OperatorRegistrationDialogTest, DuplicatesAreFoundSlotBySlotNameBeforeId)
{
    StoreFive();
    struct Case {
        const char* what;
        const char* name;
        const char* id;
        UINT message;
    };
    // The slots are compared in order, each by name and then by ID, and the first match decides.
    // "Dee"/"op1" hits slot 1's ID before it reaches slot 4's name; "Bob"/"op3" hits slot 2's name
    // before slot 3's ID.
    const Case cases[] = {
        {"slot 4's name with a new ID", "Dee", "newid", msg::kSameName},
        {"slot 2's ID with a new name", "Newname", "op2", msg::kSameId},
        {"slot 1's ID before slot 4's name", "Dee", "op1", msg::kSameId},
        {"slot 2's name before slot 3's ID", "Bob", "op3", msg::kSameName},
        {"the director's ID is not compared", "Newname", "dana", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The files are stored again for each case, so the last case's successful registration
        // cannot leak into another case.
        StoreFive();
        Run([&c](Ui& ui) {
            Fill(ui, c.name, c.id, "secret", "secret");
            // A zero message means the case is expected to register.
            if (c.message) ExpectMessageBox(c.message, IDOK);
            ui.Click(kRegister);
            ui.Click(IDCANCEL);
        });
        // Index 5 is slot 6, the first free slot: it stays empty after a rejected case and holds
        // the name after an accepted one.
        EXPECT_EQ(StoredNames()[5], c.message ? "" : c.name);
    }
    // The boxes are recorded in the order shown: the first comes from case 1 (same name) and the
    // second from case 2 (same ID).
    EXPECT_EQ(MessageBoxesShown().at(0).text, "There is the same Name. Input a different Name.");
    EXPECT_EQ(MessageBoxesShown().at(1).text, "There is the same ID. Input a different ID.");
}

TEST_F(OperatorRegistrationDialogTest, AMismatchedConfirmationEmptiesIt)
{
    StoreOperators({});
    Run([](Ui& ui) {
        // "secreT" differs from "secret" only in case and still counts as a mismatch; only the
        // confirmation is emptied, while the password and name stay.
        Fill(ui, "Name", "abc", "secret", "secreT");
        ExpectMessageBox(msg::kWrongPassword, IDOK, "Please enter the right password.");
        ui.Click(kRegister);
        EXPECT_EQ(ui.Text(kConfirmation), "");
        EXPECT_EQ(ui.Text(kPassword), "secret");
        EXPECT_EQ(ui.Text(kName), "Name");
        ui.Click(IDCANCEL);
    });
    EXPECT_EQ(StoredNames()[0], "");
}

TEST_F(OperatorRegistrationDialogTest, TenRegisteredOperatorsLeaveRegDoingNothing)
{
    // All ten slots are filled, with no free slot left for Reg.
    StoreOperators({{"Op1", "id1", "pw1"},
                    {"Op2", "id2", "pw1"},
                    {"Op3", "id3", "pw1"},
                    {"Op4", "id4", "pw1"},
                    {"Op5", "id5", "pw1"},
                    {"Op6", "id6", "pw1"},
                    {"Op7", "id7", "pw1"},
                    {"Op8", "id8", "pw1"},
                    {"Op9", "id9", "pw1"},
                    {"Op10", "id10", "pw1"}});
    Run([](Ui& ui) {
        EXPECT_EQ(ui.Text(Dlg::SlotNameEdit(10)), "Op10");
        EXPECT_TRUE(ui.Enabled(Dlg::DeleteButton(10)));
        // Even fields that would fail a check show nothing.
        Fill(ui, "x", "y", "z", "w");
        ui.Click(kRegister);
        EXPECT_EQ(ui.Text(kName), "x");
        ui.Click(IDCANCEL);
    });
    // Reg. returns before any check runs, so not even the length check for "x" shows a box.
    EXPECT_TRUE(MessageBoxesShown().empty());
}

TEST_F(OperatorRegistrationDialogTest, DeleteMovesTheLaterSlotsUp)
{
    StoreFive();
    const auto before = Stored();
    // Slot 3's stored hash is captured now to prove it moves up together with slot 3's name and
    // ID.
    const CString passwordOfSlot3 = before->m_registration.m_strOperatorPassword[2];
    Run([](Ui& ui) {
        // "No" keeps the slot.
        ExpectMessageBox(msg::kAskDelete, IDNO, "Does it really delete?");
        ui.Click(Dlg::DeleteButton(2));
        EXPECT_EQ(ui.Text(Dlg::SlotNameEdit(2)), "Bob");

        ExpectMessageBox(msg::kAskDelete, IDYES);
        ui.Click(Dlg::DeleteButton(2));
        // Deleting slot 2 moves Cid, Dee and Eve up one slot each and leaves slot 5 empty.
        const char* const names[] = {"Ann", "Cid", "Dee", "Eve", ""};
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(ui.Text(Dlg::SlotNameEdit(k)), names[k - 1]) << k;
        EXPECT_EQ(ui.Text(Dlg::SlotLoginIdEdit(2)), "op3");
        // The delete buttons follow the shift: slot 4 (now Eve) is enabled and the emptied slot 5
        // is disabled.
        EXPECT_TRUE(ui.Enabled(Dlg::DeleteButton(4)));
        EXPECT_FALSE(ui.Enabled(Dlg::DeleteButton(5)));
        ui.Click(IDCANCEL);
    });
    const auto after = Stored();
    const CUserRegistration& u = after->m_registration;
    EXPECT_EQ(u.m_strOperatorId[1], "op3");
    EXPECT_EQ(u.m_strOperatorPassword[1], passwordOfSlot3);
    // The vacated last slot is cleared in all three fields, not just the name.
    EXPECT_EQ(u.m_strOperatorName[4], "");
    EXPECT_EQ(u.m_strOperatorId[4], "");
    EXPECT_EQ(u.m_strOperatorPassword[4], "");
    // The logged-in operator's ID stays, even though that operator is gone.
    EXPECT_EQ(u.m_strLoginId, "op2");
}

TEST_F(OperatorRegistrationDialogTest, RegistrationInformationShowsTheNamesReadOnly)
{
    // Only the first and last slots are filled, so the test can check that the ten names map onto
    // consecutive controls.
    StoreUsers([](CUserRegistration& u) {
        u.m_strInstitution = "Institute";
        u.m_strDepartment = "Pharmacology";
        u.m_strDirectorName = "Dana";
        u.m_strOperatorName[0] = "Ann";
        u.m_strOperatorName[9] = "Tim";
    });
    CRegistrationInfoDlg dlg;
    ExpectDialog(132, [](Ui& ui) {
        EXPECT_EQ(ui.Text(1095), "Institute");
        EXPECT_EQ(ui.Text(1096), "Pharmacology");
        EXPECT_EQ(ui.Text(1097), "Dana");
        // Slot 1 is at 1098, the empty slot 2 at 1099, and slot 10 at 1107, ten controls in a row.
        EXPECT_EQ(ui.Text(1098), "Ann");
        EXPECT_EQ(ui.Text(1099), "");
        EXPECT_EQ(ui.Text(1107), "Tim");
        // The name fields are styled read-only, so this dialog only displays the names.
        EXPECT_TRUE(ui.Find(1098)->GetStyle() & ES_READONLY);
        ui.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}
