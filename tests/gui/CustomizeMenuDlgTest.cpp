// The pick-list dialogs: "Customization for Pull Down Menu" (adding,
// deleting, the 50-entry limit, duplicates, the standard units, the backup
// that Cancel puts back) and "List of Pull Down Menu".
#include <string>
#include <vector>

#include "platform/gui/Controls.h"
#include "modes/CustomizeMenuDlg.h"
#include "modes/PullDownListDlg.h"
#include "tests/gui/UserFilesFixture.h"
#include "resources/MessageIds.h"

using pf::test::ExpectDialog;
using pf::test::ExpectMessageBox;
using pf::test::Ui;

namespace {

// Control ids the scripts use. kListCombo is the combo box that picks one of the four lists, and
// kItems is the list box that shows its entries. The three unit ids are combo boxes whose texts
// the tests read and whose selections they set through ui.Select.
constexpr UINT kListCombo = 1970;
constexpr UINT kItems = 1969;
constexpr UINT kNewItem = 1971;
constexpr UINT kDelete = 3;
constexpr UINT kAdd = 1975;
constexpr UINT kTimeUnit = 1972;
constexpr UINT kFlowUnit = 1973;
constexpr UINT kDoseUnit = 1974;

using Entries = std::vector<std::string>;

// The fixture writes the four pick lists into the stored registration and reads them back from the
// file. It runs the customization dialog modally with a script that must close it.
class CustomizeMenuDlgTest : public UserFilesTest {
protected:
    // Section, Species, Strain and Route lists as stored, and the standard units.
    void StoreLists(const Entries (&lists)[4], int timeUnit = 0, int flowUnit = 0, int doseUnit = 0)
    {
        // The two arrays pair each count field with its entry array in one order: Section,
        // Species, Strain, Route. That way lists[i] lands in matching fields. Only the first
        // size() slots are written, and higher slots keep whatever the record held, so the count
        // alone says how many entries are live.
        StoreUsers([&](CUserRegistration& r) {
            std::int32_t* counts[] = {&r.m_nSectionNameCount, &r.m_nAnimalSpeciesCount, &r.m_nAnimalStrainCount,
                                      &r.m_nAdministrationRouteCount};
            CString* entries[] = {r.m_strSectionName, r.m_strAnimalSpecies, r.m_strAnimalStrain,
                                  r.m_strAdministrationRoute};
            for (int i = 0; i < 4; ++i) {
                *counts[i] = static_cast<std::int32_t>(lists[i].size());
                for (size_t n = 0; n < lists[i].size(); ++n)
                    entries[i][n] = lists[i][n];
            }
            // Most tests keep the default 0 for each unit. The out-of-range test passes 7, -1 and
            // 4 here.
            r.m_nStandardTimeUnit = timeUnit;
            r.m_nStandardFlowUnit = flowUnit;
            r.m_nStandardDoseUnit = doseUnit;
        });
    }

    // The stored entries of list i, by its count.
    Entries StoredList(int i) const
    {
        // Each call loads a fresh copy of the stored file. This lets a script inside the open
        // dialog see what Add or Delete has already written.
        auto stored = Stored();
        CUserRegistration& r = stored->m_registration;
        const std::int32_t counts[] = {r.m_nSectionNameCount, r.m_nAnimalSpeciesCount, r.m_nAnimalStrainCount,
                                       r.m_nAdministrationRouteCount};
        const CString* entries[] = {r.m_strSectionName, r.m_strAnimalSpecies, r.m_strAnimalStrain,
                                    r.m_strAdministrationRoute};
        Entries list;
        // Only `count` entries are read. A count of 0 gives an empty list, whatever the slots
        // hold.
        for (int n = 0; n < counts[i]; ++n)
            list.push_back(entries[i][n].str());
        return list;
    }

    // The entries the list box shows.
    static Entries Shown(Ui& ui)
    {
        // Item texts are collected from index 0 upward, so a comparison checks the order as well
        // as the content.
        auto* box = static_cast<CListBox*>(ui.Find(kItems));
        Entries shown;
        for (int n = 0; n < box->GetCount(); ++n) {
            CString text;
            box->GetText(n, text);
            shown.push_back(text.str());
        }
        return shown;
    }

    // An index of -1 clears the selection, which is the delete test's "none selected" case.
    static void SelectItem(Ui& ui, int index) { static_cast<CListBox*>(ui.Find(kItems))->SetCurSel(index); }

    // Runs the dialog on list `initialList`; the script must end it.
    int Run(int initialList, const std::function<void(Ui&)>& script)
    {
        // A fresh dialog is made on each call, and m_nInitialList picks the list the combo opens
        // on. ExpectDialog is armed before DoModal because the script runs while the modal loop is
        // up. DoModal returns only after the script has closed the dialog.
        CCustomizeMenuDlg dlg;
        dlg.m_nInitialList = initialList;
        ExpectDialog(136, script);
        return static_cast<int>(dlg.DoModal());
    }

    // The backup sits beside the stored file while the dialog is open. The first test sees it
    // inside the script, and the Next/Cancel test checks that it is gone after either button.
    bool HasBackup() const { return folder.Has("micropump.$ys"); }

    // The lists in stored order are Section, Species, Strain and Route. Strain has a single entry.
    const Entries kLists[4] = {{"Pharmacology", "Toxicology"}, {"Rat", "Mouse"}, {"Wistar"}, {"s.c.", "i.v."}};
};

} // namespace

TEST_F(CustomizeMenuDlgTest, OpensOnTheCallersListWithTheStoredUnitsAndABackup)
{
    // The stored unit indices 2, 1 and 3 are what the script reads back as "(Week(s))", "(ul/day)"
    // and "(mg/kg/day)".
    StoreLists(kLists, 2, 1, 3);
    struct Case {
        int initialList;
        int shownList;
    };
    // Values 0 to 3 open their own list. Both 4 and -1 fall outside the four lists, and the dialog
    // opens on list 0.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.initialList);
        EXPECT_EQ(Run(c.initialList,
                      [&](Ui& ui) {
                          EXPECT_EQ(ui.Window()->GetWindowText(), "Customization for Pull Down Menu");
                          EXPECT_TRUE(HasBackup());
                          auto* lists = static_cast<CComboBox*>(ui.Find(kListCombo));
                          ASSERT_EQ(lists->GetCount(), 4);
                          CString caption;
                          lists->GetLBText(3, caption);
                          EXPECT_EQ(caption, "Administration Route");
                          EXPECT_EQ(lists->GetCurSel(), c.shownList);
                          EXPECT_EQ(Shown(ui), kLists[c.shownList]);
                          EXPECT_EQ(ui.Text(kTimeUnit), "(Week(s))");
                          EXPECT_EQ(ui.Text(kFlowUnit), "(ul/day)");
                          EXPECT_EQ(ui.Text(kDoseUnit), "(mg/kg/day)");
                          // Another list chosen shows its entries.
                          ui.Select(kListCombo, (c.shownList + 1) % 4);
                          EXPECT_EQ(Shown(ui), kLists[(c.shownList + 1) % 4]);
                          ui.Click(IDCANCEL);
                      }),
                  IDCANCEL);
    }
}

TEST_F(CustomizeMenuDlgTest, AddAppendsInOrderSavesAtOnceAndTakesDuplicatesAndThirtyCharacters)
{
    StoreLists(kLists);
    // The test types 32 characters to show that the edit keeps only the first 30.
    const std::string thirty(30, 'x');
    Run(1, [&](Ui& ui) {
        ui.Type(kNewItem, "Guinea pig");
        ui.Click(kAdd);
        // Add empties the edit and writes the file at once. The stored Species list already holds
        // "Guinea pig" before OK is pressed.
        EXPECT_EQ(ui.Text(kNewItem), "");
        EXPECT_EQ(StoredList(1), (Entries{"Rat", "Mouse", "Guinea pig"}));
        // The same text may stand twice; the edit takes 30 characters and no more.
        ui.Type(kNewItem, "Rat");
        ui.Click(kAdd);
        ui.Type(kNewItem, thirty + "yz");
        EXPECT_EQ(ui.Text(kNewItem), thirty.c_str());
        ui.Click(kAdd);
        EXPECT_EQ(Shown(ui), (Entries{"Rat", "Mouse", "Guinea pig", "Rat", thirty}));
        // Nothing typed: refused, nothing added.
        ExpectMessageBox(msg::kValueNotSetUp, IDOK);
        ui.Click(kAdd);
        // Enter in the edit neither adds nor closes.
        ui.Type(kNewItem, "Hamster");
        // Enter with "Hamster" typed leaves the dialog open. The list stored after OK has no
        // "Hamster", so Enter neither added nor closed.
        ui.Enter();
        EXPECT_TRUE(ui.IsOpen());
        ui.Click(IDOK);
    });
    EXPECT_EQ(StoredList(1), (Entries{"Rat", "Mouse", "Guinea pig", "Rat", thirty}));
    // Only the Species list changed. The other three match what was stored.
    for (int other : {0, 2, 3})
        EXPECT_EQ(StoredList(other), kLists[other]);
}

TEST_F(CustomizeMenuDlgTest, AListHoldsAtMostFiftyEntries)
{
    // Strain starts at 49 entries. "Strain 50" makes 50, and "Strain 51" is refused with the full
    // message.
    Entries lists[4] = {{}, {"Rat"}, {}, {}};
    for (int n = 1; n <= 49; ++n)
        lists[2].push_back("Strain " + std::to_string(n));
    StoreLists(lists);
    Run(2, [&](Ui& ui) {
        ui.Type(kNewItem, "Strain 50");
        ui.Click(kAdd);
        ui.Type(kNewItem, "Strain 51");
        ExpectMessageBox(msg::kRegistrationsFull, IDOK);
        ui.Click(kAdd);
        // A refused Add keeps the text in the edit. That is why the Add on the Species list below
        // needs no retyping.
        EXPECT_EQ(ui.Text(kNewItem), "Strain 51");
        EXPECT_EQ(Shown(ui).size(), 50u);
        // The other lists still take entries.
        ui.Select(kListCombo, 1);
        ui.Click(kAdd);
        EXPECT_EQ(Shown(ui), (Entries{"Rat", "Strain 51"}));
        ui.Click(IDOK);
    });
    const Entries strains = StoredList(2);
    ASSERT_EQ(strains.size(), 50u);
    EXPECT_EQ(strains.back(), "Strain 50");
    EXPECT_EQ(StoredList(1), (Entries{"Rat", "Strain 51"}));
}

TEST_F(CustomizeMenuDlgTest, DeleteClosesTheGapOrAsksForASelection)
{
    struct Case {
        Entries before;
        int selected; // -1: none
        Entries after;
    };
    // The cases delete the first, middle, last and only entry, and one has no selection. That last
    // case shows the choose-from-list message and changes nothing.
    const Case cases[] = {
        {{"a", "b", "c"}, 0, {"b", "c"}}, {{"a", "b", "c"}, 1, {"a", "c"}},
        {{"a", "b", "c"}, 2, {"a", "b"}}, {{"only"}, 0, {}},
        {{"a", "b"}, -1, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        // Section holds one entry so that the test can check Delete touches only the Route list.
        const Entries lists[4] = {{"Section"}, {}, {}, c.before};
        StoreLists(lists);
        Run(3, [&](Ui& ui) {
            // Typed text shows that a successful Delete empties the edit while a refused one keeps
            // it.
            ui.Type(kNewItem, "typed");
            SelectItem(ui, c.selected);
            if (c.selected < 0) ExpectMessageBox(msg::kChooseFromList, IDOK);
            ui.Click(kDelete);
            EXPECT_EQ(Shown(ui), c.after);
            EXPECT_EQ(StoredList(3), c.after);
            EXPECT_EQ(ui.Text(kNewItem), c.selected < 0 ? "typed" : "");
            ui.Click(IDOK);
        });
        EXPECT_EQ(StoredList(0), Entries{"Section"});
        // The slot checked is the old last one. For {"a","b","c"} with index 0 deleted, "b" and
        // "c" move to slots 0 and 1 and slot 2 is empty. With no selection nothing moves, and slot
        // 1 still holds "b".
        auto stored = Stored();
        // The freed position holds no text.
        EXPECT_EQ(stored->m_registration.m_strAdministrationRoute[c.before.size() - 1].IsEmpty(),
                  c.after.size() < c.before.size());
    }
}

TEST_F(CustomizeMenuDlgTest, NextKeepsTheChangesAndStoresTheUnitsCancelPutsTheFileBack)
{
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        StoreLists(kLists, 0, 0, 0);
        // The file's bytes are saved before the run, so the Cancel pass can check that the file is
        // put back exactly.
        const std::vector<uint8_t> before = folder.Get("micropump.sys");
        const int result = Run(0, [&](Ui& ui) {
            ui.Type(kNewItem, "Safety");
            ui.Click(kAdd);
            // After Add, Section holds Pharmacology, Toxicology and Safety. Deleting index 0
            // leaves Toxicology and Safety.
            SelectItem(ui, 0);
            ui.Click(kDelete);
            ui.Select(kTimeUnit, 1);
            ui.Select(kFlowUnit, 1);
            ui.Select(kDoseUnit, 2);
            // The file holds every change while the dialog is open.
            EXPECT_EQ(StoredList(0), (Entries{"Toxicology", "Safety"}));
            ui.Click(accept ? IDOK : IDCANCEL);
        });
        EXPECT_EQ(result, accept ? IDOK : IDCANCEL);
        // The backup is gone whichever button ended the dialog.
        EXPECT_FALSE(HasBackup());
        // OK keeps both list edits and the unit choices 1, 1 and 2. Cancel restores the earlier
        // bytes, so list edits already written while the dialog was open are undone too.
        if (accept) {
            EXPECT_EQ(StoredList(0), (Entries{"Toxicology", "Safety"}));
            const auto stored = Stored();
            EXPECT_EQ(stored->m_registration.m_nStandardTimeUnit, 1);
            EXPECT_EQ(stored->m_registration.m_nStandardFlowUnit, 1);
            EXPECT_EQ(stored->m_registration.m_nStandardDoseUnit, 2);
        } else {
            EXPECT_EQ(folder.Get("micropump.sys"), before);
        }
    }
}

TEST_F(CustomizeMenuDlgTest, TheCloseBoxCancelsAndUnitsOutOfRangeShowTheFirstChoice)
{
    // All three stored units lie outside the choices. The dose combo has four entries, so 4 is one
    // past its last index, and each combo shows its first text.
    StoreLists(kLists, 7, -1, 4);
    const std::vector<uint8_t> before = folder.Get("micropump.sys");
    EXPECT_EQ(Run(0,
                  [](Ui& ui) {
                      EXPECT_EQ(ui.Text(kTimeUnit), "(Hr(s))");
                      EXPECT_EQ(ui.Text(kFlowUnit), "(ul/hr)");
                      EXPECT_EQ(ui.Text(kDoseUnit), "(ug/kg/hr)");
                      // Opening a list puts its texts in again and keeps the choice.
                      ui.Select(kDoseUnit, 3);
                      // The test sends the drop-down notification by hand. The combo refills its
                      // texts to a count of 4, not 8, and still shows choice 3.
                      ui.Window()->SendMessage(WM_COMMAND, MAKEWPARAM(kDoseUnit, CBN_DROPDOWN), 0);
                      EXPECT_EQ(static_cast<CComboBox*>(ui.Find(kDoseUnit))->GetCount(), 4);
                      EXPECT_EQ(ui.Text(kDoseUnit), "(mg/kg/day)");
                      ui.Type(kNewItem, "Gone");
                      ui.Click(kAdd);
                      // The close box ends the run like Cancel: DoModal returns IDCANCEL. The
                      // "Gone" entry that Add wrote is undone, because the file's bytes match the
                      // earlier snapshot.
                      ui.Close();
                  }),
              IDCANCEL);
    EXPECT_EQ(folder.Get("micropump.sys"), before);
}

TEST_F(CustomizeMenuDlgTest, TheListDialogShowsAllFourListsEditIsOkAndOkIsCancelAgainAndAgain)
{
    StoreLists(kLists);
    // One object is run three times. In this dialog the IDOK button reads "Edit" and the IDCANCEL
    // button reads "OK", and DoModal returns whichever id was clicked.
    CPullDownListDlg dlg;
    for (const int button : {IDOK, IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        ExpectDialog(137, [&](Ui& ui) {
            EXPECT_EQ(ui.Window()->GetWindowText(), "List of Pull Down Menu");
            EXPECT_EQ(ui.Find(button)->GetWindowText(), button == IDOK ? "Edit" : "OK");
            for (int i = 0; i < 4; ++i) {
                // kListBoxes holds the dialog's four list box ids in list order, so box i must
                // show kLists[i].
                auto* box = static_cast<CListBox*>(ui.Find(CPullDownListDlg::kListBoxes[i]));
                Entries shown;
                for (int n = 0; n < box->GetCount(); ++n) {
                    CString text;
                    box->GetText(n, text);
                    shown.push_back(text.str());
                }
                EXPECT_EQ(shown, kLists[i]) << i;
            }
            // The title font is made anew for every run of the same object.
            EXPECT_NE(dlg.m_fontTitle.GetSafeHandle(), nullptr);
            ui.Click(static_cast<UINT>(button));
        });
        EXPECT_EQ(dlg.DoModal(), button);
        // Once DoModal returns the font handle is null again. Its non-null value inside the next
        // run's script shows it is created afresh each time.
        EXPECT_EQ(dlg.m_fontTitle.GetSafeHandle(), nullptr);
    }
}

TEST_F(CustomizeMenuDlgTest, TheTitleFontOfTheCustomisationIsMadeForEveryRun)
{
    StoreLists(kLists);
    CCustomizeMenuDlg dlg;
    for (int run = 0; run < 2; ++run) {
        ExpectDialog(136, [&](Ui& ui) {
            EXPECT_NE(dlg.m_fontTitle.GetSafeHandle(), nullptr);
            // During each of the two runs the title font exists and is the font set on control
            // 1205.
            EXPECT_EQ(ui.Find(1205)->GetFont(), &dlg.m_fontTitle);
            ui.Click(IDCANCEL);
        });
        dlg.DoModal();
    }
}
