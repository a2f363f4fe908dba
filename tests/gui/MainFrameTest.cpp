// The main frame: its place and size, the status bar, the menu graying by
// the stored registration state, dropped files and the shell's commands.
#include <QWidget>

#include "data/DataFolder.h"
#include "data/FactoryFiles.h"
#include "app/MainFrame.h"
#include "resources/gui/Menus.h"
#include "app/NuvolexApp.h"
#include "data/NuvolexDoc.h"
#include "app/NuvolexView.h"
#include "platform/gui/StatusBar.h"
#include "tests/gui/UserFilesFixture.h"

using pf::test::AdvanceTimers;
using pf::test::ExpectDialog;
using pf::test::Ui;

namespace {

// The main view, recording the paths it is asked to open.
class RecordingView : public CNUVOLEXView {
public:
    static std::vector<std::string>& Opened()
    {
        static std::vector<std::string> opened;
        return opened;
    }
    void OpenProtocolPath(const CString& path) override { Opened().push_back(path.str()); }
};

class MainFrameTest : public UserFilesTest {
protected:
    void SetUp() override
    {
        UserFilesTest::SetUp();
        const factoryfiles::Contents files = factoryfiles::Build();
        folder.Put(datafolder::kRegistrationFile, files.registration);
        folder.Put(datafolder::kFundamentalsFile, files.fundamentals);
        FinishSetup();
        RecordingView::Opened().clear();
    }
    void TearDown() override
    {
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        UserFilesTest::TearDown();
    }

    // The program started as usual.
    CMainFrame* Start()
    {
        app.SetCommandLine({"nuvolexa"});
        ExpectDialog(164, [](Ui&) { AdvanceTimers(2000); });
        ExpectCautionAndStartHint();
        if (!app.InitInstance()) return nullptr;
        return app.MainFrame();
    }

    // A main frame around a recording view, as the application's main window.
    CMainFrame* FrameWithRecordingView()
    {
        auto* frame = new CMainFrame;
        if (!frame->LoadFrame(
                &resources::kMenu128, &resources::kAccelerators128, "Nuvolex", [] { return new RecordingView; },
                &document))
            return nullptr;
        frame->DragAcceptFiles(TRUE);
        app.m_pMainWnd = frame;
        return frame;
    }

    CNUVOLEXApp app;
    CNUVOLEXDoc document;
};

} // namespace

TEST_F(MainFrameTest, TheFrameIsCentredWithTheFixedStyleAndTitle)
{
    CMainFrame frame;
    CREATESTRUCT cs;
    ASSERT_TRUE(frame.PreCreateWindow(cs));
    // 800 x 600 screen: C division truncates toward zero.
    EXPECT_EQ(cs.x, -80);
    EXPECT_EQ(cs.y, -53);
    EXPECT_EQ(cs.cx, 960);
    EXPECT_EQ(cs.cy, 707);
    EXPECT_EQ(cs.style, WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(CString(cs.lpszName), "Nuvolex Vevevezava System");
}

TEST_F(MainFrameTest, StartUpSizesTheClientAreaAndKeepsThePlace)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    CRect window, client;
    frame->GetWindowRect(&window);
    frame->GetClientRect(&client);
    EXPECT_EQ(window.TopLeft(), CPoint(-80, -53));
    // 950 wide; 640 plus the dialog-frame and caption heights high, with the status bar inside.
    EXPECT_EQ(client.Width(), 950);
    EXPECT_EQ(client.Height(), 640 + GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(window.Width(), 950);
    // The user can neither resize nor maximise it.
    QWidget* widget = frame->GetWidget();
    EXPECT_EQ(widget->minimumSize(), widget->maximumSize());
    EXPECT_FALSE(widget->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(widget->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(frame->IsWindowVisible());
    // The view fills the client area above the status bar.
    CRect view;
    frame->MainView()->GetClientRect(&view);
    EXPECT_EQ(view.Width(), 950);
    EXPECT_EQ(view.Height(), client.Height() - CStatusBar::kHeight);
}

// The first update's dialogs come before the main window, which appears
// sized, its start page painted over the whole view.
TEST_F(MainFrameTest, TheMainWindowAppearsAfterTheFirstUpdatesDialogsWithTheWholeViewPainted)
{
    std::vector<bool> frameShown;
    const auto note = [&frameShown](Ui& ui) {
        CWnd* main = AfxGetMainWnd();
        frameShown.push_back(main && main->IsWindowVisible());
        static_cast<CDialog*>(ui.Window())->EndDialog(IDOK);
    };
    app.SetCommandLine({"nuvolexa"});
    ExpectDialog(164, [](Ui&) { AdvanceTimers(2000); });
    ExpectDialog(192, note);
    ExpectDialog(193, note);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(frameShown, (std::vector<bool>{false, false}));
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());

    const QImage view = Ui(frame).Grab(AFX_IDW_PANE_FIRST);
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(view.width(), 950);
    int black = 0;
    for (int y = view.height() - 20; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); x += 5)
            black += (view.pixel(x, y) & 0xFFFFFF) == 0;
    }
    EXPECT_EQ(black, 0);
}

TEST_F(MainFrameTest, TheStatusBarHasFivePanesAndStartsInTheUsbProblemState)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    auto* bar = dynamic_cast<CStatusBar*>(frame->GetDescendantWindow(AFX_IDW_STATUS_BAR));
    ASSERT_EQ(bar, &frame->m_wndStatusBar);
    EXPECT_EQ(bar->GetCount(), 5);
    EXPECT_EQ(bar->CommandToIndex(ID_INDICATOR_CAPS), 2);
    EXPECT_EQ(bar->CommandToIndex(ID_INDICATOR_NUM), 3);
    EXPECT_EQ(bar->CommandToIndex(ID_INDICATOR_SCRL), 4);
    Ui ui(frame);
    EXPECT_EQ(ui.Pane(0), "Ready");
    EXPECT_EQ(ui.Pane(1), "USB COM : Problem");
    EXPECT_NE(bar->GetPaneIcon(1), nullptr);
}

TEST_F(MainFrameTest, MenusAreGrayedByTheStoredRegistrationWhicheverPopupOpens)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    Ui ui(frame);
    struct Case {
        const char* what;
        const char* currentFile;
        const char* directorPassword;
        const char* loginId;
        bool fileCommands;     // Close, Save, Save As, Print, Export
        bool directorCommands; // User Info, Operator
    };
    const Case cases[] = {
        {"no file open, no access control", "", "", "ann", false, true},
        {"a file open, the director logged in", "/data/s.nvf", "pw", "boss", true, true},
        {"a file open, an operator logged in", "/data/s.nvf", "pw", "ann", true, false},
        {"an operator whose login differs only in case", "", "pw", "BOSS", false, false},
    };
    const UINT fileCommands[] = {57602, 57603, 57604, 57607, 32784};
    const UINT alwaysOn[] = {57600, 57601, 57665, 32773, 32775, 32779, 32782, 57664};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreUsers([&c](CUserRegistration& u) {
            u.m_strCurrentFile = c.currentFile;
            u.m_strDirectorId = "boss";
            u.m_strDirectorPassword = c.directorPassword;
            u.m_strLoginId = c.loginId;
        });
        for (UINT id : fileCommands)
            EXPECT_EQ(ui.Item(id).enabled, c.fileCommands) << id;
        for (UINT id : {32771u, 32772u})
            EXPECT_EQ(ui.Item(id).enabled, c.directorCommands) << id;
        for (UINT id : alwaysOn)
            EXPECT_TRUE(ui.Item(id).enabled) << id;
        EXPECT_FALSE(ui.Item(32778).enabled);
    }

    // Opening Help applies the rules to the File popup too.
    StoreUsers([](CUserRegistration& u) { u.m_strCurrentFile = "/data/s.nvf"; });
    CMenu* file = frame->GetMenu()->GetSubMenu(0);
    ui.Item(57602);
    EXPECT_FALSE(file->GetMenuState(57602, MF_BYCOMMAND) & MF_GRAYED);
    StoreUsers([](CUserRegistration& u) { u.m_strCurrentFile = ""; });
    ui.Item(57664);
    EXPECT_TRUE(file->GetMenuState(57602, MF_BYCOMMAND) & MF_GRAYED);
    // A grayed command does not run.
    EXPECT_FALSE(ui.Command(57602));
}

TEST_F(MainFrameTest, ADropOpensTheFirstNameEndingInExactlyNvf)
{
    CMainFrame* frame = FrameWithRecordingView();
    ASSERT_NE(frame, nullptr);
    const std::string longName = "/tmp/" + std::string(300, 'n') + ".nvf";
    struct Case {
        std::vector<std::string> dropped;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {{"/tmp/notes.txt", "/tmp/a.nvf", "/tmp/b.nvf"}, {"/tmp/a.nvf"}},
        {{"/tmp/notes.txt"}, {}},
        {{"/tmp/A.NVF"}, {}},
        {{"/tmp/a.nvf.bak", longName}, {longName}},
    };
    Ui ui(frame);
    for (const Case& c : cases) {
        RecordingView::Opened().clear();
        ui.Drop(0, c.dropped);
        EXPECT_EQ(RecordingView::Opened(), c.opened) << c.dropped.front();
    }
}

TEST_F(MainFrameTest, ShellCommandsEndingInNvfOpenInTheViewAndReachTheFramework)
{
    ASSERT_NE(FrameWithRecordingView(), nullptr);
    // A plain path is no command the framework knows.
    EXPECT_FALSE(app.OnDDECommand("/data/study.nvf"));
    EXPECT_FALSE(app.OnDDECommand("/data/study.NVF"));
    // The bracketed form ends in "]": only the framework sees it, and its
    // open reaches the main view as a dropped file does, once, and only for
    // a name ending in exactly ".nvf".
    EXPECT_TRUE(app.OnDDECommand("[open(\"/data/other.nvf\")]"));
    EXPECT_FALSE(app.OnDDECommand("[open(\"/data/other.NVF\")]"));
    EXPECT_EQ(RecordingView::Opened(), (std::vector<std::string>{"/data/study.nvf", "/data/other.nvf"}));
}

TEST_F(MainFrameTest, AboutOpensFromTheHelpMenu)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ExpectDialog(100, [](Ui& ui) { ui.Click(IDOK); });
    EXPECT_TRUE(Ui(frame).Command(57664));
}
