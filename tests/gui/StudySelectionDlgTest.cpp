// Study Selection on a study list written through the data layer: the four
// display modes, Load, Cancel, Delete, Print and Export, and how it looks.
#include <QComboBox>
#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "resources/MessageIds.h"
#include "app/NuvolexView.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "monitor/FlowPatternDlg.h"
#include "monitor/StatusIndicatorDlg.h"
#include "monitor/StudyCsvExport.h"
#include "monitor/StudySelectionDlg.h"
#include "platform/core/Clock.h"
#include "platform/core/FileIo.h"
#include "platform/gui/Controls.h"
#include "tests/gui/UserFilesFixture.h"
#include "tests/support/DataFileFixtures.h"

using pf::test::ExpectFileDialog;
using pf::test::ExpectMessageBox;
using pf::test::FileDialogSeen;
using pf::test::Ui;

namespace {

// Control IDs that the Ui helper uses to find the display mode combo box and the study list box.
constexpr UINT kCombo = 1103;
constexpr UINT kList = 1911;
constexpr UINT kPrint = 3;
constexpr UINT kDelete = 4;
constexpr UINT kExport = 5;

// One report from a dialog to the view: sender, result code and the path Study Selection held at
// that moment.
struct Result {
    WPARAM sender;
    LPARAM result;
    CString path;
    // The defaulted comparison lets EXPECT_EQ compare whole Results vectors member by member.
    bool operator==(const Result&) const = default;
};
using Results = std::vector<Result>;

// A view that notes what its dialogs report (with the path Study Selection
// chose) and then destroys the dialog's window, as the view does.
class ResultView : public CNUVOLEXView {
public:
    // The view keeps only a reference, so the Results vector must outlive it; the fixture owns
    // both.
    explicit ResultView(Results& results) : m_results(results) {}
    const MessageMapBase* GetMessageMap() const override
    {
        // The map is built once and chains to the base view's map, so every other message still
        // reaches CNUVOLEXView.
        static const auto map =
            MessageMap<ResultView>(CNUVOLEXView::GetMessageMap()).Message(WM_DIALOG_RESULT, &ResultView::OnResult);
        return &map;
    }
    LRESULT OnResult(WPARAM sender, LPARAM result)
    {
        // The path is read before DestroyWindow, while the dialog still holds it; after a cancel
        // it is expected to be empty.
        m_results.push_back({sender, result, m_pStudySelectionDlg->m_strSelectedPath});
        m_pStudySelectionDlg->DestroyWindow();
        return 0;
    }

private:
    Results& m_results;
};

// The groups field holds (group slot, ID) pairs; slots not listed are never written.
struct Study {
    std::string file, name, number, compound;
    std::vector<std::pair<int, std::string>> groups; // (group, ID)
};

// Turns a pixel into "r,g,b" text so colour checks read as strings, for example "255,255,255" for
// white.
std::string At(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

class StudySelectionDlgTest : public UserFilesTest {
protected:
    void SetUp() override
    {
        UserFilesTest::SetUp();
        // Pins the clock so the test does not depend on the real time; TearDown clears it with
        // nullopt.
        clock_seam::SetNowForTest(1367884800 + 9 * 3600); // 2013/05/07 09:00
        host.Create("main", WS_VISIBLE, CRect(0, 0, 950, 640), nullptr, 0);
    }
    void TearDown() override
    {
        // The view exists only after the first Open, so it may still be null; it is destroyed
        // before its host because it is the host's child.
        if (view) view->DestroyWindow();
        host.DestroyWindow();
        clock_seam::SetNowForTest(std::nullopt);
        UserFilesTest::TearDown();
    }

    // The study list, and who is logged in: the director unless told.
    void StoreStudies(const std::vector<Study>& studies, const char* login = "boss")
    {
        // Entry i gets the file, name, number and compound of study i, plus each listed group ID
        // in its own slot; the director is always "boss", so any other login is not the director.
        StoreUsers([&](CUserRegistration& r) {
            r.m_strDirectorId = "boss";
            r.m_strLoginId = login;
            r.m_nStudyCount = static_cast<int>(studies.size());
            for (size_t i = 0; i < studies.size(); ++i) {
                r.m_strStudyFile[i] = studies[i].file;
                r.m_strStudyName[i] = studies[i].name;
                r.m_strStudyNumber[i] = studies[i].number;
                r.m_strStudyCompound[i] = studies[i].compound;
                for (const auto& [g, id] : studies[i].groups)
                    r.m_strStudyGroupId[i][g] = id;
            }
        });
    }

    // A parameter file of one group of two animals named `name`.
    std::string StoreStudyFile(const std::string& fileName, const std::string& name)
    {
        // The record starts from defaults and gets one group "G1" of two animals; a failed save
        // fails the test, but the path is still returned.
        auto record = std::make_unique<CSystemData>();
        record->ResetToDefaults();
        record->m_header.m_strStudyName = name;
        record->m_header.m_nGroupCount = 1;
        record->m_header.m_nAnimalsPerGroup = 2;
        record->m_header.m_nTotalAnimals = 2;
        record->m_groups[0].m_strGroupId = "G1";
        const std::string path = folder.Root() + "/" + fileName;
        EXPECT_TRUE(CNUVOLEXDoc().SaveRecordToFile(CString(path), *record));
        return path;
    }

    // Opens Study Selection through the Monitor command of a fresh view.
    Ui Open()
    {
        // The view is created once and then reused, so every later Open runs the Monitor command
        // again on that same view and its dialog pointer.
        if (!view) {
            view = new ResultView(results);
            view->Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 950, 640), &host, AFX_IDW_PANE_FIRST);
        }
        view->OnMonitor();
        EXPECT_NE(Dialog().GetSafeHwnd(), nullptr);
        return Ui(&Dialog());
    }
    CStudySelectionDlg& Dialog() { return *view->m_pStudySelectionDlg; }
    bool IsOpen() { return Dialog().GetSafeHwnd() != nullptr; }

    static std::vector<std::string> Lines(Ui& ui)
    {
        // Reads every line of the list box in order, as std::string.
        auto* list = static_cast<CListBox*>(ui.Find(kList));
        std::vector<std::string> lines;
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetText(i, text);
            lines.push_back(text.str());
        }
        return lines;
    }
    // Returns LB_ERR when no line is selected.
    static int Selected(Ui& ui) { return static_cast<CListBox*>(ui.Find(kList))->GetCurSel(); }

    CWnd host;
    ResultView* view = nullptr;
    Results results;
};

// Three studies: one without named groups, one with three, one with one.
const std::vector<Study> kThreeStudies = {
    {"/studies/a.nvf", "Alpha", "N-1", "C-1", {}},
    {"/studies/b.nvf", "Beta", "N-2", "C-2", {{0, "B0"}, {7, "B7"}, {49, "B49"}}},
    {"/studies/c.nvf", "Gamma", "N-3", "C-3", {{3, "C3"}}},
};

} // namespace

TEST_F(StudySelectionDlgTest, ListsTheStudiesInEachDisplayMode)
{
    StoreStudies(kThreeStudies);
    Ui ui = Open();
    EXPECT_EQ(Dialog().GetWindowText(), "Study Selection");
    EXPECT_NE(Dialog().GetParent(), static_cast<CWnd*>(view)); // no parent: the view stays usable
    EXPECT_EQ(ui.Text(1211), "Study Selection");
    EXPECT_EQ(ui.Text(1256), "Display by");
    EXPECT_EQ(ui.Text(1257), "Select file to monitor");
    auto* combo = static_cast<CComboBox*>(ui.Find(kCombo));
    ASSERT_EQ(combo->GetCount(), 4);
    const char* captions[] = {"Study Name", "Study Number (ID)", "Compound Number or ID", "Group Number or ID"};
    for (int i = 0; i < 4; ++i) {
        CString text;
        combo->GetLBText(i, text);
        EXPECT_EQ(text, captions[i]);
    }
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(Lines(ui), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(Selected(ui), LB_ERR);

    // Mode 3 lists the group IDs of all studies, study by study and then in slot order: Beta's B0,
    // B7 and B49, then Gamma's C3; Alpha adds none.
    const std::vector<std::string> expected[] = {
        {"Alpha", "Beta", "Gamma"}, {"N-1", "N-2", "N-3"}, {"C-1", "C-2", "C-3"}, {"B0", "B7", "B49", "C3"}};
    // The loop ends on mode 0 to show that going back restores the name list.
    for (int mode : {1, 2, 3, 0}) {
        ui.Select(kCombo, mode);
        EXPECT_EQ(Lines(ui), expected[mode]) << "mode " << mode;
    }

    // Opening the drop-down fills it again and keeps the choice.
    ui.Select(kCombo, 2);
    // The Qt widget behind the combo box, used to open and close its popup as a user would.
    auto* widget = qobject_cast<QComboBox*>(ui.Find(kCombo)->GetWidget());
    widget->showPopup();
    widget->hidePopup();
    EXPECT_EQ(combo->GetCount(), 4);
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(Lines(ui), expected[2]);
}

TEST_F(StudySelectionDlgTest, EachLineOfEveryModeLoadsItsOwnStudy)
{
    StoreStudies(kThreeStudies);
    struct Case {
        int mode;
        int line;
        const char* path;
    };
    const Case cases[] = {
        {0, 0, "/studies/a.nvf"}, {1, 2, "/studies/c.nvf"}, {2, 1, "/studies/b.nvf"},
        {3, 0, "/studies/b.nvf"}, {3, 2, "/studies/b.nvf"}, {3, 3, "/studies/c.nvf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", line " << c.line);
        // Each case opens a fresh dialog, because the previous one was destroyed by the view on
        // its report.
        results.clear();
        Ui ui = Open();
        ui.Select(kCombo, c.mode);
        ui.ClickLine(kList, c.line);
        ui.Click(IDOK);
        // Load reports result 1 with the path of the chosen line's study.
        EXPECT_EQ(results, (Results{{138, 1, c.path}}));
        EXPECT_FALSE(IsOpen());
    }
}

TEST_F(StudySelectionDlgTest, AModeChangeSelectsTheFirstLineBeginningWithTheTextSelectedBefore)
{
    StoreStudies({{"/s/1.nvf", "Mouse", "zz-1", "c", {}},
                  {"/s/2.nvf", "ab", "AB-2", "c", {}},
                  {"/s/3.nvf", "Rat", "ab", "c", {}}});
    Ui ui = Open();
    ui.ClickLine(kList, 1); // "ab"
    ui.Select(kCombo, 1);
    EXPECT_EQ(Selected(ui), 1); // "AB-2": the first line that begins with "ab", whatever the case
    ui.Select(kCombo, 2);
    EXPECT_EQ(Selected(ui), LB_ERR); // no compound begins with "AB-2"
}

TEST_F(StudySelectionDlgTest, LoadWantsALineAndCancelReportsNoStudy)
{
    StoreStudies(kThreeStudies);
    Ui ui = Open();
    // Load with no line selected answers with the choose message, and the window stays open.
    ExpectMessageBox(msg::kChooseFromList, IDOK, "Please choose a value from a list.");
    ui.Click(IDOK);
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(results.empty());

    // Cancel, Esc and the close box.
    const std::function<void(Ui&)> cancels[] = {[](Ui& u) { u.Click(IDCANCEL); }, [](Ui& u) { u.Escape(); },
                                                [](Ui& u) { u.Close(); }};
    // Each way of cancelling runs on a new opening after a line has been picked; the report still
    // carries result 2 and no path.
    for (const auto& cancel : cancels) {
        results.clear();
        Ui open = Open();
        open.ClickLine(kList, 1);
        cancel(open);
        EXPECT_EQ(results, (Results{{138, 2, ""}}));
        EXPECT_FALSE(IsOpen());
    }
}

TEST_F(StudySelectionDlgTest, ADoubleClickLoadsTheLine)
{
    StoreStudies(kThreeStudies);
    Ui ui = Open();
    ui.ClickLine(kList, 2, true);
    EXPECT_EQ(results, (Results{{138, 1, "/studies/c.nvf"}}));
    EXPECT_FALSE(IsOpen());
}

TEST_F(StudySelectionDlgTest, AnEmptyListAnswersEveryButtonButCancelWithAChoice)
{
    StoreStudies({});
    Ui ui = Open();
    EXPECT_TRUE(Lines(ui).empty());
    // Print, Export and Delete behave like Load here: each gets the choose message and nothing
    // else.
    for (UINT button : {UINT(IDOK), kPrint, kExport, kDelete}) {
        ExpectMessageBox(msg::kChooseFromList, IDOK);
        ui.Click(button);
        EXPECT_TRUE(IsOpen()) << button;
    }
    EXPECT_TRUE(results.empty()); // and no print dialog came up
}

// A full list of 100 studies, each with 50 group IDs of its own.
class FullStudyList : public StudySelectionDlgTest {
protected:
    // Group IDs "G<n>.<g>" are unique to each study, so an entry that moves can be told apart from
    // its neighbours.
    static std::vector<Study> Hundred()
    {
        std::vector<Study> studies;
        for (int i = 0; i < 100; ++i) {
            const std::string n = std::to_string(i);
            Study s{"/s/" + n + ".nvf", "Name " + n, "No " + n, "Cmp " + n, {}};
            for (int g = 0; g < 50; ++g)
                s.groups.emplace_back(g, "G" + n + "." + std::to_string(g));
            studies.push_back(std::move(s));
        }
        return studies;
    }
    // Whether stored entry `at` holds study `study` of Hundred().
    static void ExpectEntry(const CUserRegistration& r, int at, int study)
    {
        // Group checks stop at the first mismatch, so each entry adds at most one failure line.
        const std::string n = std::to_string(study);
        EXPECT_EQ(r.m_strStudyFile[at], "/s/" + n + ".nvf") << at;
        EXPECT_EQ(r.m_strStudyName[at], "Name " + n) << at;
        EXPECT_EQ(r.m_strStudyNumber[at], "No " + n) << at;
        EXPECT_EQ(r.m_strStudyCompound[at], "Cmp " + n) << at;
        for (int g = 0; g < 50; ++g)
            if (r.m_strStudyGroupId[at][g] != "G" + n + "." + std::to_string(g)) {
                ADD_FAILURE() << "entry " << at << ", group " << g << ": " << r.m_strStudyGroupId[at][g].str();
                break;
            }
    }
};

TEST_F(FullStudyList, DeletingTheFirstEntryMovesEveryOtherUpWithItsGroups)
{
    StoreStudies(Hundred());
    Ui ui = Open();
    ASSERT_EQ(Lines(ui).size(), 100u);
    ui.ClickLine(kList, 0);
    // The first answer is No, so nothing changes and the count stays 100.
    ExpectMessageBox(msg::kAskDelete, IDNO, "Does it really delete?");
    ui.Click(kDelete);
    EXPECT_EQ(Stored()->m_registration.m_nStudyCount, 100);

    ExpectMessageBox(msg::kAskDelete, IDYES);
    ui.Click(kDelete);
    EXPECT_TRUE(IsOpen());
    const auto stored = Stored();
    const CUserRegistration& r = stored->m_registration;
    EXPECT_EQ(r.m_nStudyCount, 99);
    // Each entry now holds the study that followed it, together with all 50 of its group IDs.
    for (int at = 0; at < 99; ++at)
        ExpectEntry(r, at, at + 1);
    ExpectEntry(r, 99, 99); // the former last slot keeps its texts beyond the count
    ASSERT_EQ(Lines(ui).size(), 99u);
    EXPECT_EQ(Lines(ui).front(), "Name 1");
}

TEST_F(FullStudyList, DeletingTheLastEntryLeavesTheOthers)
{
    StoreStudies(Hundred());
    Ui ui = Open();
    ui.Select(kCombo, 3);
    ui.ClickLine(kList, 99 * 50 + 7); // a group of the last study
    ExpectMessageBox(msg::kAskDelete, IDYES);
    ui.Click(kDelete);
    const auto stored = Stored();
    EXPECT_EQ(stored->m_registration.m_nStudyCount, 99);
    // All 100 slots keep their studies, including slot 99, which now lies beyond the new count of
    // 99.
    for (int at = 0; at < 100; ++at)
        ExpectEntry(stored->m_registration, at, at);
    // 99 studies times 50 IDs leaves 4950 lines.
    EXPECT_EQ(Lines(ui).size(), 99u * 50u);
    EXPECT_TRUE(folder.Has("micropump.sys"));
}

TEST_F(StudySelectionDlgTest, OnlyTheDirectorDeletesEvenWhenTheButtonIsEnabledOtherwise)
{
    struct Case {
        const char* login;
        bool enabled;
    };
    // Only the exact login "boss" enables Delete; "Boss" differs only in case and is refused.
    for (const Case& c : {Case{"boss", true}, Case{"Boss", false}, Case{"op1", false}}) {
        StoreStudies(kThreeStudies, c.login);
        Ui ui = Open();
        EXPECT_EQ(ui.Enabled(kDelete), c.enabled) << c.login;
        Dialog().DestroyWindow();
    }

    // An operator's window whose button is enabled by other means, and a
    // director who logged out while the window was open: nothing is deleted.
    StoreStudies(kThreeStudies, "op1");
    Ui ui = Open();
    // The button is enabled by hand; the click disables it again and deletes nothing.
    ui.Find(kDelete)->EnableWindow(TRUE);
    ui.ClickLine(kList, 0);
    ui.Click(kDelete);
    EXPECT_FALSE(ui.Enabled(kDelete));
    EXPECT_EQ(Stored()->m_registration.m_nStudyCount, 3);
    Dialog().DestroyWindow();

    StoreStudies(kThreeStudies);
    Ui director = Open();
    // The login is stored as an operator while the director's window stays open, and the test
    // expects the click to go by that stored login.
    StoreStudies(kThreeStudies, "op1");
    director.ClickLine(kList, 0);
    director.Click(kDelete);
    EXPECT_EQ(Stored()->m_registration.m_nStudyCount, 3);
    EXPECT_EQ(Lines(director).size(), 3u);
}

TEST_F(StudySelectionDlgTest, PrintAndExportStopWhenTheStudyCannotBeRead)
{
    const std::string old = folder.Root() + "/old.nvf";
    fileio::WriteAllAtomic(old, testsupport::NvfFixture("File Version 0.10").bytes());
    StoreStudies({{folder.Root() + "/deleted.nvf", "Deleted", "1", "c", {}}, {old, "Old", "2", "c", {}}});
    Ui ui = Open();
    struct Case {
        int line;
        unsigned message;
        const char* text;
    };
    for (const Case& c : {Case{0, msg::kFileCannotBeOpened, "A File cannot be opened."},
                          Case{1, msg::kProtocolVersionOld,
                               "Since the version of Infusion Protocol Setup File is old, it cannot read."}}) {
        ui.ClickLine(kList, c.line);
        for (UINT button : {kPrint, kExport}) {
            ExpectMessageBox(c.message, IDOK, c.text);
            ui.Click(button); // no print or file dialog follows
            EXPECT_TRUE(IsOpen());
        }
    }
    // A failed Export leaves no CSV named after the study.
    EXPECT_FALSE(fileio::FileExists(folder.Root() + "/Deleted.csv"));
}

TEST_F(StudySelectionDlgTest, PrintHandsTheLoadedStudyToTheReportAndStaysOpen)
{
    const std::string path = StoreStudyFile("rats.nvf", "Rats");
    // The first entry has an empty path, so Print on it brings up no message at all; in mode 3 the
    // only line is Rats' "G3", in slot 2.
    StoreStudies({{"", "No file", "0", "c", {}}, {path, "Rats", "1", "c", {{2, "G3"}}}});
    Ui ui = Open();
    ui.ClickLine(kList, 0);
    ui.Click(kPrint); // an empty path: nothing
    ui.Select(kCombo, 3);
    ui.ClickLine(kList, 0);
    const std::string pdf = folder.Root() + "/rats.pdf";
    // The print dialog is answered with a PDF target; a non-empty file shows the report was
    // printed.
    pf::test::ExpectPrintDialog(pdf);
    ui.Click(kPrint);
    EXPECT_GT(fileio::FileLength(pdf), 0);
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(results.empty());
}

TEST_F(StudySelectionDlgTest, ExportAsksWithASaveDialogAndWritesTheLoadedStudy)
{
    // The name contains a slash; the suggested file name is expected to be "Rats_2.csv", with the
    // slash replaced.
    const std::string path = StoreStudyFile("rats.nvf", "Rats/2");
    StoreStudies({{path, "Rats", "1", "c", {}}});
    Ui ui = Open();
    ui.ClickLine(kList, 0);

    FileDialogSeen seen;
    // The first dialog is cancelled after recording its settings, so nothing is written yet.
    ExpectFileDialog(std::nullopt, &seen);
    ui.Click(kExport);
    EXPECT_FALSE(seen.open);
    EXPECT_TRUE(seen.overwritePrompt);
    EXPECT_EQ(seen.defaultSuffix, "csv");
    EXPECT_EQ(seen.initialName, "Rats_2.csv");
    EXPECT_EQ(seen.filters, std::vector<std::string>{"Nuvolex Infusion Protocol Setup File (*.csv)"});
    const std::string target = folder.Root() + "/out.csv";
    EXPECT_FALSE(fileio::FileExists(target));

    ExpectFileDialog(target);
    ui.Click(kExport);
    EXPECT_TRUE(IsOpen());
    auto study = Stored();
    // The expected text is built from the study file itself by StudyCsvText and then compared byte
    // for byte with the written file.
    ASSERT_TRUE(CNUVOLEXDoc().LoadRecordFromFile(CString(path), *study));
    const std::string expected = StudyCsvText(*study);
    const std::vector<uint8_t> written = fileio::ReadAll(target);
    EXPECT_EQ(std::string(written.begin(), written.end()), expected);
    EXPECT_NE(expected.find("\r\nStudy Name,Rats/2\r\n"), std::string::npos);
}

TEST_F(StudySelectionDlgTest, BandsLabelsAndTitleFontAtEachOpening)
{
    StoreStudies(kThreeStudies);
    // Two openings show that the bands and the title font are set up again each time.
    for (int opening = 0; opening < 2; ++opening) {
        Ui ui = Open();
        CRect client;
        Dialog().GetClientRect(&client);
        const int h = client.Height();
        const QImage shot = ui.Grab();
        auto corner = [&](UINT id) {
            CRect r;
            ui.Find(id)->GetWindowRect(&r);
            Dialog().ScreenToClient(&r);
            return At(shot, r.left + 1, r.top + 1);
        };
        const int right = client.Width() - 2;
        // Band edges are fractions of the client height: with h = 508, the cyan band runs from y
        // 50 to 123 and the green band from 128 to 455, with white between them.
        EXPECT_EQ(At(shot, right, h * 25 / 254 - 1), "255,255,255");
        EXPECT_EQ(At(shot, right, h * 25 / 254), "204,255,255");
        EXPECT_EQ(At(shot, right, h * 62 / 254 - 1), "204,255,255");
        EXPECT_EQ(At(shot, right, h * 62 / 254), "255,255,255");
        EXPECT_EQ(At(shot, right, h * 64 / 254), "204,255,204");
        EXPECT_EQ(At(shot, right, h * 228 / 254 - 1), "204,255,204");
        EXPECT_EQ(At(shot, right, h * 228 / 254), "255,255,255");
        // The top-left pixel of each label matches the band it sits in.
        EXPECT_EQ(corner(1211), "255,255,255");
        EXPECT_EQ(corner(1256), "204,255,255");
        EXPECT_EQ(corner(1257), "204,255,204");

        CFont* title = ui.Find(1211)->GetFont();
        ASSERT_NE(title, nullptr);
        LOGFONT lf;
        ASSERT_TRUE(title->GetLogFont(&lf));
        EXPECT_STREQ(lf.lfFaceName, "Arial");
        EXPECT_EQ(lf.lfHeight, -16); // 12 points at 96 dpi
        ui.Click(IDCANCEL);
    }
}
