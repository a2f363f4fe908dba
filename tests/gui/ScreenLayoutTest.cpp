// Every screen as laid out: the text of every static, button, check box and
// radio button of every dialog template and every page input set fits its
// rectangle at 96 dpi; every combo box keeps the height of its closed field
// wherever it is created, moved or sized; file dialogs show each filter
// pattern once and open in a sensible folder.
#include <QDir>
#include <QFontMetrics>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/WidgetHost.h"
#include "resources/gui/CommTemplates.h"
#include "resources/gui/ShellTemplates.h"
#include "resources/gui/UserAdminTemplates.h"
#include "tests/gui/MainViewWindow.h"
#include "tests/gui/StudyRecords.h"
#include "tests/gui/TestWindows.h"
#include "tests/support/TestEnvironment.h"

using pf::test::GuiTest;

namespace {

// Controls whose text is meant not to fit, by number (on every screen that
// shows them), with the reason.
struct MeantToBeCut {
    UINT first;
    UINT last;
    const char* reason;
};
const MeantToBeCut kMeantToBeCut[] = {
    {3300, 3309,
     "the \"Step\" labels of the pump step rows carry the 20-point font in rows 14 pixels high: only the upper part "
     "of the word shows, in line with the row's edits"},
};

bool IsMeantToBeCut(UINT id)
{
    for (const MeantToBeCut& m : kMeantToBeCut) {
        if (id >= m.first && id <= m.last) return true;
    }
    return false;
}

// A control whose text overflows its rectangle.
struct Overflow {
    UINT id;
    std::string text;
    QSize needed;
    QSize room;
};

std::string Describe(const std::string& where, const Overflow& o)
{
    return where + " control " + std::to_string(o.id) + " \"" + o.text + "\" needs " +
           std::to_string(o.needed.width()) + " x " + std::to_string(o.needed.height()) + " pixels, has " +
           std::to_string(o.room.width()) + " x " + std::to_string(o.room.height());
}

// The space the text of `control` needs and the space it has, when the
// control shows a text; nullopt for one that shows none.
std::optional<Overflow> Measure(CWnd* control)
{
    QWidget* w = control->GetWidget();
    const CString text = control->GetWindowText();
    if (!w || text.IsEmpty()) return std::nullopt;
    const QString shown = pf::ToQt(text);
    const DWORD style = control->GetStyle();
    QRect room = w->rect();
    int flags = Qt::TextShowMnemonic;
    QFont font = w->font();

    if (dynamic_cast<CStatic*>(control)) {
        const DWORD type = style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE)
            return std::nullopt;
        if (type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE) flags |= Qt::TextWordWrap;
        if (style & SS_NOPREFIX) flags = (flags & ~Qt::TextShowMnemonic) | Qt::TextHideMnemonic;
    } else if (auto* button = dynamic_cast<CButton*>(control)) {
        const UINT type = button->GetButtonStyle();
        if (type == BS_OWNERDRAW) return std::nullopt;
        if (type == BS_GROUPBOX) {
            // The caption sits 6 pixels in, with 2 pixels either side of its
            // text, over the frame's top line.
            room = QRect(0, 0, std::max(0, room.width() - 10), 10000);
        } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            // Inside the raised frame and the focus rectangle.
            room.adjust(3, 3, -3, -3);
            if (style & BS_MULTILINE) flags |= Qt::TextWordWrap;
        } else {
            if (style & WS_DLGFRAME) room.adjust(3, 3, -3, -3);
            QStyleOptionButton option;
            option.initFrom(w);
            const int mark = w->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, w);
            room.setLeft(room.left() + 1 + mark + 4);
            // A one-line caption is drawn narrower where it needs to be.
            if (style & BS_MULTILINE)
                flags |= Qt::TextWordWrap;
            else
                font = pf::FittedFont(font, room.width(), shown);
        }
    } else {
        return std::nullopt;
    }
    const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, room.width(), 10000), flags, shown);
    const int neededWidth = (flags & Qt::TextWordWrap) ? needed.right() + 1 : needed.width();
    return Overflow{control->GetDlgCtrlID(), text.str(), QSize(neededWidth, needed.height()), room.size()};
}

// The controls of `window` (its direct children not hidden) whose text does not fit.
std::vector<Overflow> CutTexts(CWnd* window)
{
    std::vector<Overflow> cut;
    for (QObject* child : window->GetWidget()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        CWnd* control = widget ? CWnd::FromWidget(widget) : nullptr;
        if (!control || control->GetWidget() != widget || widget->isHidden()) continue;
        const std::optional<Overflow> m = Measure(control);
        if (m && (m->needed.width() > m->room.width() || m->needed.height() > m->room.height())) cut.push_back(*m);
    }
    return cut;
}

// With NUVOLEX_SCREENSHOT_DIR set, the window's picture is saved there to be looked at.
void SaveScreenshot(const std::string& where, CWnd* window)
{
    const QString folder = qEnvironmentVariable("NUVOLEX_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QString name = QString::fromStdString(where);
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    window->GetWidget()->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

void ExpectWhole(const std::string& where, CWnd* window)
{
    SaveScreenshot(where, window);
    for (const Overflow& o : CutTexts(window)) {
        if (IsMeantToBeCut(o.id)) continue;
        ADD_FAILURE() << Describe(where, o);
    }
}

// Every combo box among the shown children of `window` is its closed field
// only; its list opens below it.
void ExpectCombosInPlace(const std::string& where, CWnd* window)
{
    std::vector<CWnd*> shown;
    for (QObject* child : window->GetWidget()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        CWnd* control = widget ? CWnd::FromWidget(widget) : nullptr;
        if (control && control->GetWidget() == widget && !widget->isHidden()) shown.push_back(control);
    }
    for (CWnd* control : shown) {
        auto* combo = dynamic_cast<CComboBox*>(control);
        if (!combo) continue;
        const QRect box = combo->GetWidget()->geometry();
        EXPECT_LE(box.height(), CComboBox::kFieldHeight) << where << " combo " << combo->GetDlgCtrlID();
        CRect dropped;
        combo->GetDroppedControlRect(&dropped);
        EXPECT_GT(dropped.Height(), box.height()) << where << " combo " << combo->GetDlgCtrlID();
    }
}

std::string TemplateName(const DialogTemplate& t)
{
    return "template " + std::to_string(t.id);
}

class ScreenLayoutTest : public GuiTest {};

} // namespace

TEST_F(ScreenLayoutTest, EveryTextOfEveryTemplateFitsItsRectangle)
{
    std::vector<const DialogTemplate*> templates = {
        &resources::kDialog100, &resources::kDialog135, &resources::kDialog164, &resources::kDialog188,
        &resources::kDialog193, &resources::kDialog130, &resources::kDialog132, &resources::kDialog133,
        &resources::kDialog158, &resources::kDialog186, &resources::kDialog192};
    const auto& listed = pf::ListedTemplates();
    templates.insert(templates.end(), listed.begin(), listed.end());
    std::set<UINT> ids;
    for (const DialogTemplate* t : templates)
        ids.insert(t->id);
    // The templates of the mode dialogs and the USB configuration are listed by their modules.
    for (UINT id : {134u, 136u, 137u, 143u, 144u, 145u, 146u, 195u, 196u})
        EXPECT_TRUE(ids.count(id)) << "template " << id << " is not listed";

    RecordingWindow owner;
    int controls = 0;
    for (const DialogTemplate* t : templates) {
        SCOPED_TRACE(TemplateName(*t));
        // The template's dialog base units stay those of the original font.
        if (t->fontPoints == 8) {
            EXPECT_EQ(DialogBaseUnits(t->fontPoints).cx, 6);
            EXPECT_EQ(DialogBaseUnits(t->fontPoints).cy, 13);
        }
        CDialog dialog(*t, &owner);
        ASSERT_TRUE(dialog.Create(&owner));
        ExpectWhole(TemplateName(*t), &dialog);
        ExpectCombosInPlace(TemplateName(*t), &dialog);
        controls += static_cast<int>(t->items.size());
        dialog.DestroyWindow();
    }
    EXPECT_GT(controls, 100);
}

namespace {

// The main view on a plain host with every page's inputs, as its first update leaves them.
class PageLayoutTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        auto record = studyrecords::NewRecord();
        record->m_header.m_nGroupCount = 12;
        record->m_header.m_nAnimalsPerGroup = 10;
        for (int g = 0; g < 12; ++g)
            record->m_groups[g].m_strGroupId.Format("G%d", g + 1);
        studyrecords::Store(*record);

        host.Create("main", WS_VISIBLE, CRect(0, 0, 950, 640), nullptr, 0);
        view = new CNUVOLEXView;
        view->Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 950, 640), &host, AFX_IDW_PANE_FIRST);
        mainview::CreatePageInputs(*view);
    }
    void TearDown() override
    {
        if (view) view->DestroyWindow();
        host.DestroyWindow();
        GuiTest::TearDown();
    }

    testsupport::TempDataFolder folder;
    CWnd host;
    CNUVOLEXView* view = nullptr;
};

} // namespace

TEST_F(PageLayoutTest, EveryTextOfEveryPageFitsItsRectangleAndEveryComboSitsAsLaidOut)
{
    struct Page {
        const char* name;
        std::function<void(CNUVOLEXView&)> build;
        std::function<void(CNUVOLEXView&)> leave;
    };
    const Page pages[] = {
        {"start page", [](CNUVOLEXView& v) { v.ShowStartPage(); }, [](CNUVOLEXView& v) { v.HideStartPage(); }},
        {"Header page", [](CNUVOLEXView& v) { v.BuildHeaderPage(); }, [](CNUVOLEXView& v) { v.LeaveHeaderPage(); }},
        {"Groups page", [](CNUVOLEXView& v) { v.BuildGroupsPage(); }, [](CNUVOLEXView& v) { v.LeaveGroupsPage(); }},
        {"Animals page", [](CNUVOLEXView& v) { v.BuildAnimalsPage(); }, [](CNUVOLEXView& v) { v.LeaveAnimalsPage(); }},
        {"Pump page", [](CNUVOLEXView& v) { v.BuildPumpPage(); }, [](CNUVOLEXView& v) { v.LeavePumpPage(); }},
        {"Status list page", [](CNUVOLEXView& v) { v.BuildStatusListPage(); },
         [](CNUVOLEXView& v) { v.LeaveStatusListPage(); }},
        {"Status graph page", [](CNUVOLEXView& v) { v.BuildStatusGraphPage(); },
         [](CNUVOLEXView& v) { v.LeaveStatusGraphPage(); }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        page.build(*view);
        int shown = 0;
        for (QObject* child : view->GetWidget()->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            shown += widget && !widget->isHidden();
        }
        EXPECT_GT(shown, 1);
        ExpectWhole(page.name, view);
        ExpectCombosInPlace(page.name, view);
        page.leave(*view);
    }
}

// A view taller than the start page's picture shows page grey below it, not black.
TEST_F(PageLayoutTest, TheStartPageIsPaintedBeyondItsPicture)
{
    host.MoveWindow(0, 0, 950, 700);
    view->MoveWindow(0, 0, 950, 700);
    view->ShowStartPage();
    const QImage shown = view->GetWidget()->grab().toImage();
    ASSERT_EQ(shown.height(), 700);
    for (int y : {660, 699}) {
        for (int x : {0, 400, 949})
            EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFF, 0xD7D7C8u) << x << ", " << y;
    }
    // The picture itself above (its drop, lighter than the page).
    EXPECT_NE(shown.pixel(790, 500) & 0xFFFFFF, 0xD7D7C8u);
}

TEST_F(ScreenLayoutTest, ACombosHeightIsItsOpenListsWhereverItIsPlaced)
{
    RecordingWindow owner;
    struct Case {
        const char* what;
        std::function<void(CComboBox&)> place;
        CRect closed;   // the field, in the owner's client pixels
        int listHeight; // of the box with its open list
    };
    const Case cases[] = {
        {"created", [](CComboBox&) {}, CRect(10, 20, 110, 42), 120},
        {"moved", [](CComboBox& c) { c.MoveWindow(560, 130, 80, 120); }, CRect(560, 130, 640, 152), 120},
        {"moved by rectangle", [](CComboBox& c) { c.MoveWindow(CRect(630, 365, 710, 485)); }, CRect(630, 365, 710, 387),
         120},
        {"moved with a longer list", [](CComboBox& c) { c.MoveWindow(5, 6, 90, 300); }, CRect(5, 6, 95, 28), 300},
        {"resized", [](CComboBox& c) { c.SetWindowPos(nullptr, 0, 0, 150, 200, SWP_NOMOVE | SWP_NOZORDER); },
         CRect(10, 20, 160, 42), 200},
        {"positioned", [](CComboBox& c) { c.SetWindowPos(nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
         CRect(40, 50, 140, 72), 120},
        {"given a list shorter than its field", [](CComboBox& c) { c.MoveWindow(10, 20, 100, 12); },
         CRect(10, 20, 110, 42), 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComboBox combo;
        ASSERT_TRUE(combo.Create(WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(10, 20, 110, 140),
                                 &owner, 500));
        c.place(combo);
        CRect window;
        combo.GetWindowRect(&window);
        owner.ScreenToClient(&window);
        EXPECT_EQ(window, c.closed);
        CRect dropped;
        combo.GetDroppedControlRect(&dropped);
        owner.ScreenToClient(&dropped);
        EXPECT_EQ(dropped, CRect(c.closed.left, c.closed.top, c.closed.right, c.closed.top + c.listHeight));
    }
}

TEST_F(ScreenLayoutTest, FileDialogsShowEachPatternOnceAndOpenInTheDocumentsOrTheLastFolder)
{
    // The user's home, with a documents folder; the program runs from elsewhere.
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_EQ(documents, home.filePath(QStringLiteral("Documents")));

    struct Case {
        const char* filter;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"Nuvolex Parameter Files (*.nvf)|*.nvf|All Files (*.*)|*.*||",
         {"Nuvolex Parameter Files (*.nvf)", "All Files (*)"}},
        {"Nuvolex Parameter Files | *.nvf||", {"Nuvolex Parameter Files (*.nvf)"}},
        {"Nuvolex Infusion Protocol Setup File(*.csv) |*.csv||", {"Nuvolex Infusion Protocol Setup File (*.csv)"}},
        {"Text and data (*.txt; *.dat)|*.txt;*.dat||", {"Text and data (*.txt *.dat)"}},
        {"Plain names|*.txt||", {"Plain names (*.txt)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        pf::test::FileDialogSeen seen;
        pf::test::ExpectFileDialog(std::nullopt, &seen);
        CFileDialog dialog(TRUE, "nvf", nullptr, OFN_HIDEREADONLY, c.filter);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(seen.filters, c.shown);
    }

    // The documents folder, whatever the working folder, when the folder
    // last used has gone.
    pf::test::FileDialogSeen seen;
    {
        QTemporaryDir gone;
        pf::test::ExpectFileDialog(gone.filePath(QStringLiteral("a.nvf")).toStdString(), &seen);
        CFileDialog before(FALSE, "nvf", "a.nvf", OFN_HIDEREADONLY, "Nuvolex Parameter Files (*.nvf)|*.nvf||");
        ASSERT_EQ(before.DoModal(), IDOK);
    }
    const QString working = QDir::currentPath();
    pf::test::ExpectFileDialog(std::nullopt, &seen);
    CFileDialog first(FALSE, "nvf", "study.nvf", OFN_HIDEREADONLY, "Nuvolex Parameter Files (*.nvf)|*.nvf||");
    EXPECT_EQ(first.DoModal(), IDCANCEL);
    EXPECT_EQ(seen.folder, documents.toStdString());
    EXPECT_EQ(seen.initialName, "study.nvf");
    EXPECT_NE(seen.folder, working.toStdString());

    // Then the folder of the last file chosen.
    QTemporaryDir elsewhere;
    const std::string chosen = elsewhere.filePath(QStringLiteral("picked.nvf")).toStdString();
    pf::test::ExpectFileDialog(chosen, &seen);
    CFileDialog second(FALSE, "nvf", "study.nvf", OFN_HIDEREADONLY, "Nuvolex Parameter Files (*.nvf)|*.nvf||");
    ASSERT_EQ(second.DoModal(), IDOK);
    EXPECT_EQ(second.GetPathName().str(), chosen);
    pf::test::ExpectFileDialog(std::nullopt, &seen);
    CFileDialog third(TRUE, "nvf", nullptr, OFN_HIDEREADONLY, "Nuvolex Parameter Files (*.nvf)|*.nvf||");
    EXPECT_EQ(third.DoModal(), IDCANCEL);
    EXPECT_EQ(seen.folder, QDir(elsewhere.path()).absolutePath().toStdString());

    // A name with a folder opens there.
    const std::string given = home.filePath(QStringLiteral("given.nvf")).toStdString();
    pf::test::ExpectFileDialog(std::nullopt, &seen);
    CFileDialog fourth(FALSE, "nvf", given.c_str(), OFN_HIDEREADONLY, "Nuvolex Parameter Files (*.nvf)|*.nvf||");
    EXPECT_EQ(fourth.DoModal(), IDCANCEL);
    EXPECT_EQ(seen.folder, QDir(home.path()).absolutePath().toStdString());
    EXPECT_EQ(seen.initialName, "given.nvf");

    qputenv("HOME", oldHome);
}
