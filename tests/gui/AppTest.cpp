// The application framework: start-up through the document template,
// command routing and menus, accelerators, the status bar, closing and
// teardown, the profile, drops, file dialogs, single instance.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <sys/stat.h>

#include "platform/gui/App.h"
#include "platform/gui/FileDialog.h"
#include "resources/gui/Menus.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/Process.h"
#include "platform/gui/StatusBar.h"
#include "tests/gui/TestWindows.h"
#include "resources/MessageIds.h"

using pf::test::ExpectFileDialog;
using pf::test::ExpectMessageBox;
using pf::test::GuiTest;
using pf::test::Ui;

namespace {

// Shared event recorder: the document, view and frame push a tag for each hook they reach, and the
// tests compare the whole sequence, so the order of entries matters as much as their presence.
// SetUp empties it before each test.
std::vector<std::string> g_log;
// When set, the view's teardown shows a second YES/NO box, so a test can check that a prompt still
// works while the windows are being destroyed. SetUp resets it.
bool g_promptOnTeardown = false;

class TestDoc : public CDocument {
public:
    // Reached only when a new, untitled document is made, not when a file is opened: the
    // command-line open test expects "initial-update" alone.
    bool OnNewDocument() override
    {
        g_log.push_back("new-document");
        // Logging before the base call puts "new-document" ahead of the view's "initial-update".
        return CDocument::OnNewDocument();
    }
};

class TestView : public CView {
public:
    // The edit control, id 1038, that the tests type into, select in and drop files onto.
    CEdit edit;
    // A QPointer becomes null once the widget is deleted, so teardown can report whether the
    // widget outlived the window handle.
    QPointer<QWidget> editWidget;
    // Full names as DragQueryFileName returns them, in drop order.
    std::vector<std::string> dropped;
    // The return values of the fixed-buffer DragQueryFile calls, kept next to the full names for
    // comparison.
    std::vector<UINT> droppedIntoBuffer;

    const MessageMapBase* GetMessageMap() const override
    {
        // Built once on first call and chained to CView's map, so messages not listed here fall
        // through to the base handlers. 57602 to 57604 are the view's Close, Save and Save As
        // handlers.
        static const auto map = MessageMap<TestView>(CView::GetMessageMap())
                                    .Command(57602, &TestView::OnFileClose)
                                    .Command(57603, &TestView::OnFileSave)
                                    .Command(57604, &TestView::OnFileSaveAs)
                                    .SysCommand(&TestView::OnSysCommand)
                                    .DropFiles(&TestView::OnDropFiles);
        return &map;
    }
    void OnInitialUpdate() override
    {
        // The base update runs first, before this view adds its own edit control.
        CView::OnInitialUpdate();
        g_log.push_back("initial-update");
        // The framework runs the first update again when the shell opens a file.
        if (!edit.GetSafeHwnd()) {
            edit.Create(WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, CRect(10, 10, 200, 32), this, 1038);
            editWidget = edit.GetWidget();
        }
        // Called on every first update, including the one after a shell open.
        DragAcceptFiles();
    }
    void OnDraw(CDC* dc) override
    {
        // Only drawing on a device above 96 pixels per inch is logged, so the print test sees
        // exactly one "print-draw" between begin and end printing.
        if (dc->GetDeviceCaps(LOGPIXELSX) > 96) g_log.push_back("print-draw");
    }
    void OnBeginPrinting(CDC*, CPrintInfo*) override { g_log.push_back("begin-printing"); }
    void OnEndPrinting(CDC*, CPrintInfo*) override { g_log.push_back("end-printing"); }
    void OnFileClose() { g_log.push_back("close"); }
    void OnFileSave() { g_log.push_back("save"); }
    void OnFileSaveAs() { g_log.push_back("save-as"); }
    void OnSysCommand(UINT id, LPARAM lParam)
    {
        // The low four bits of a WM_SYSCOMMAND id are reserved by the system, so they are masked
        // off before comparing with SC_CLOSE.
        if ((id & 0xFFF0) == SC_CLOSE) {
            g_log.push_back("close-request");
            // The reply is not used. The close tests answer both NO and YES here, and the window
            // closes either way.
            AfxMessageBox(msg::kAskSaved, MB_YESNO);
        }
        // Passing the command on to the base is what carries out the close. When SC_CLOSE is
        // grayed, the request never arrives here, and "close-request" is not logged.
        CWnd::OnSysCommand(id, lParam);
    }
    void OnDropFiles(HDROP drop)
    {
        // An index of 0xFFFFFFFF asks for the number of files rather than a name.
        const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char buffer[260];
            // Returns the length copied into the 260-byte buffer. For a name that does not fit it
            // returns 0 and copies nothing. Example: "/tmp/notes.txt" gives 14, and the
            // 309-character name gives 0.
            droppedIntoBuffer.push_back(DragQueryFile(drop, i, buffer, sizeof(buffer)));
            // Gets the whole name whatever its length; this is what the test compares against the
            // names dropped.
            dropped.push_back(DragQueryFileName(drop, i).str());
        }
        // Releases the drop handle, so `drop` must not be used after this line.
        DragFinish(drop);
    }
    void PostNcDestroy() override
    {
        // The closing prompt runs with the windows marked destroyed but every widget still there.
        g_log.push_back(std::string("view-teardown:") + (edit.GetSafeHwnd() ? "window" : "no window") +
                        (editWidget ? ", widget" : ", no widget"));
        // Shown here, during teardown, to prove a modal box still runs at this point.
        if (g_promptOnTeardown) AfxMessageBox(msg::kAskSure, MB_YESNO);
        // The base runs last, and nothing of the view is touched after it.
        CView::PostNcDestroy();
    }
};

class TestFrame : public CFrameWnd {
public:
    // The frame's status bar, created in OnCreate. The tests find it by the id AFX_IDW_STATUS_BAR.
    CStatusBar m_wndStatusBar;

    const MessageMapBase* GetMessageMap() const override
    {
        static const auto map = MessageMap<TestFrame>(CFrameWnd::GetMessageMap())
                                    .Create(&TestFrame::OnCreate)
                                    .InitMenuPopup(&TestFrame::OnInitMenuPopup);
        return &map;
    }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        // If the base rejects the create structure, window creation is abandoned.
        if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
        cs.x = (GetSystemMetrics(SM_CXSCREEN) - 960) / 2;
        // Centering uses C integer division, which truncates. On an 800 × 600 screen, x = (800 −
        // 960) / 2 = −80 and y = (600 − 707) / 2 = −107 / 2 = −53. This gives the window rectangle
        // (−80, −53, 880, 654) that the start-up test expects.
        cs.y = (GetSystemMetrics(SM_CYSCREEN) - 707) / 2;
        cs.cx = 960;
        cs.cy = 707;
        // Replaces whatever style the base chose rather than adding to it.
        cs.style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        cs.lpszName = "Nuvolex Vevevezava System";
        return TRUE;
    }
    int OnCreate(CREATESTRUCT* cs)
    {
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        // Five panes: pane 0 carries "Ready", pane 1 is the free text-and-icon pane used by the
        // status bar test, and the last three are key indicators.
        static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                          ID_INDICATOR_SCRL};
        // The count passed must match the array's five entries. A failure here returns −1, which
        // aborts the frame's creation.
        if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 5)) return -1;
        return 0;
    }
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL system)
    {
        // The base update pass runs first, so the graying below overrides whatever it decided for
        // 57604. Even though the view handles Save As, the item ends up disabled, and sending that
        // command returns false.
        CFrameWnd::OnInitMenuPopup(popup, index, system);
        popup->EnableMenuItem(57604, MF_BYCOMMAND | MF_GRAYED);
    }
    void PostNcDestroy() override
    {
        // Logged after the view's teardown line, which the close tests check.
        g_log.push_back("frame-teardown");
        CFrameWnd::PostNcDestroy();
    }
};

class TestApp : public CWinApp {
public:
    // Counts calls to the 57664 handler, since that handler does not write to g_log.
    int abouts = 0;
    const MessageMapBase* GetMessageMap() const override
    {
        static const auto map = MessageMap<TestApp>(CWinApp::GetMessageMap())
                                    .Command(57664, &TestApp::OnAppAbout)
                                    .Command(57600, &CWinApp::OnFileNew);
        return &map;
    }
    void OnAppAbout() { ++abouts; }
    BOOL InitInstance() override
    {
        // Names the folder of the INI profile. The profile test expects the path to end in this
        // key followed by "/gui_tests.ini".
        SetRegistryKey("Nuvolex Vevevezava System");
        // Reads the recent-file list from the profile; the profile test reads it back the same way
        // in a second app.
        LoadStdProfileSettings(4);
        // The lambdas build a fresh document, frame and view each time the template needs them.
        // The resource id 128 selects the menu and the accelerator table.
        AddDocTemplate(new CSingleDocTemplate(
            128, &resources::kMenu128, &resources::kAccelerators128, [] { return new TestDoc; },
            [] { return new TestFrame; }, [] { return new TestView; }));
        CCommandLineInfo info;
        // Fills `info` from the command line set by SetCommandLine. With no file named, a new
        // document is made.
        ParseCommandLine(info);
        // An unreadable file shows "Failed to open the document." and returns FALSE before any
        // window exists, leaving m_pMainWnd null.
        if (!ProcessShellCommand(info)) return FALSE;
        // Must come after ProcessShellCommand, because that call is what sets m_pMainWnd.
        m_pMainWnd->DragAcceptFiles();
        EnableShellOpen();
        // Writes the program's desktop entry under XDG_DATA_HOME. The profile test looks for
        // X-Document-Type in it and checks there is no MimeType line.
        RegisterShellFileTypes(TRUE);
        return TRUE;
    }
};

class AppTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Globals outlive each test, so they are reset here.
        g_log.clear();
        g_promptOnTeardown = false;
        // Without a file argument, InitInstance starts with a new, untitled document.
        app.SetCommandLine({"nuvolexa"});
    }
    void TearDown() override
    {
        // Destroys a main window the test left open. Tests that closed the window leave this
        // pointer null, and nothing is done.
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        GuiTest::TearDown();
    }
    // The casts hold because the template only makes TestFrame and TestView. Use them only after
    // InitInstance has succeeded, otherwise View() dereferences null.
    TestFrame* Frame() { return static_cast<TestFrame*>(app.m_pMainWnd); }
    TestView* View() { return static_cast<TestView*>(Frame()->GetActiveView()); }

    TestApp app;
};

} // namespace

TEST_F(AppTest, StartUpMakesDocumentFrameAndViewAndRunsTheFirstUpdate)
{
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxGetMainWnd(), Frame());
    EXPECT_EQ(g_log, (std::vector<std::string>{"new-document", "initial-update"}));
    EXPECT_EQ(View()->GetDocument()->GetTitle(), "NUVOLE");
    EXPECT_EQ(Frame()->GetWindowText(), "Nuvolex Vevevezava System");
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_EQ(Frame()->GetMenu()->GetMenuItemCount(), 6);
    Ui ui(Frame());
    EXPECT_EQ(ui.Pane(0), "Ready");

    // Centred with C division on the 800 x 600 screen; the client is below the menu bar.
    CRect window, client;
    Frame()->GetWindowRect(&window);
    Frame()->GetClientRect(&client);
    // (−80, −53) plus 960 × 707 gives a right edge of 880 and a bottom of 654.
    EXPECT_EQ(window, CRect(-80, -53, 880, 654));
    EXPECT_EQ(client.Width(), 960);
    EXPECT_GT(window.Height() - client.Height(), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME), 25);
    // The view fills the client above the status bar.
    CRect view;
    View()->GetClientRect(&view);
    EXPECT_EQ(view.Height(), client.Height() - CStatusBar::kHeight);
}

// Also a name that is no regular file, by every way a document is opened:
// a pipe is never waited on, a device or a folder never taken.
TEST_F(AppTest, AnUnreadableFileOnTheCommandLineEndsStartUpBeforeAnyWindow)
{
    QTemporaryDir dir;
    const std::string pipe = dir.filePath(QStringLiteral("pipe.nvf")).toStdString();
    // A FIFO that a blocking open would wait on forever. The four paths cover a missing folder,
    // this pipe, a directory and a device.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string unreadable[] = {"/no/such/folder/study.nvf", pipe, dir.path().toStdString(), "/dev/null"};
    for (const std::string& path : unreadable) {
        SCOPED_TRACE(path);
        // A fresh app for each path, so that each failed start is judged on its own.
        TestApp session;
        session.SetCommandLine({"nuvolexa", path});
        // Queues the reply for the one box expected during the failed start.
        ExpectMessageBox(0, IDOK, "Failed to open the document.");
        EXPECT_FALSE(session.InitInstance());
        EXPECT_EQ(session.m_pMainWnd, nullptr);
        EXPECT_TRUE(g_log.empty());
    }

    // Shell open and File Open once the program runs: the open document stays.
    ASSERT_TRUE(app.InitInstance());
    // Clears the start-up entries, so the loop below must add nothing.
    g_log.clear();
    for (const std::string& path : unreadable) {
        SCOPED_TRACE(path);
        ExpectMessageBox(0, IDOK, "Failed to open the document.");
        EXPECT_FALSE(app.OnDDECommand(CString("[open(\"" + path + "\")]")));
        ExpectFileDialog(path);
        ExpectMessageBox(0, IDOK, "Failed to open the document.");
        app.OnFileOpen();
    }
    EXPECT_TRUE(g_log.empty());
    // The untitled document from start-up is still the one open.
    EXPECT_TRUE(View()->GetDocument()->GetPathName().IsEmpty());
}

TEST_F(AppTest, AFileOnTheCommandLineOpensAndGoesIntoTheRecentFileList)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("study one.nvf")).toStdString();
    // One byte is enough to make the file exist and be readable.
    std::ofstream(path) << "x";
    app.SetCommandLine({"nuvolexa", path});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(View()->GetDocument()->GetPathName().str(), path);
    EXPECT_EQ(app.RecentFiles(), std::vector<CString>{CString(path)});
    // No "new-document": opening a file skips the new-document path.
    EXPECT_EQ(g_log, std::vector<std::string>{"initial-update"});
    // The profile is read back only after ExitInstance.
    app.ExitInstance();

    // The profile: an INI file under the user's config folder, with the
    // recent files. The document type is the desktop's business (the
    // program's desktop entry in the data home), with no file extension.
    const QString ini = QFile::decodeName(QByteArray::fromStdString(app.ProfilePath()));
    EXPECT_TRUE(ini.endsWith(QStringLiteral("/Nuvolex Vevevezava System/gui_tests.ini"))) << ini.toStdString();
    QSettings settings(ini, QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("Recent File List/File1")).toString().toStdString(), path);
    // Recent files are the only group stored in the profile.
    EXPECT_EQ(settings.childGroups(), QStringList{QStringLiteral("Recent File List")});
    for (const QString& key : settings.allKeys())
        EXPECT_FALSE(key.contains(QStringLiteral(".nvf"))) << key.toStdString();
    QFile entry(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/gui_tests.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.contains("\nX-Document-Type=NUVOLEX.Document\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("MimeType")) << text.toStdString();

    // A new app with the same key and count sees the list, so the list is stored on disk rather
    // than in memory.
    TestApp again;
    again.SetRegistryKey("Nuvolex Vevevezava System");
    again.LoadStdProfileSettings(4);
    EXPECT_EQ(again.RecentFiles(), std::vector<CString>{CString(path)});
}

TEST_F(AppTest, MenusGetTheirUpdatePassAndCommandsReachTheViewFirst)
{
    ASSERT_TRUE(app.InitInstance());
    Ui ui(Frame());
    struct Case {
        UINT id;
        bool enabled;
    };
    // Handlers: the view (Close, Save, Save As), the application (New, About).
    // The frame grays Save As after the update pass.
    for (const Case& c : {Case{57600, true}, Case{57601, false}, Case{57602, true}, Case{57603, true},
                          Case{57604, false}, Case{32771, false}, Case{57664, true}}) {
        const Ui::MenuState state = ui.Item(c.id);
        EXPECT_TRUE(state.exists) << c.id;
        EXPECT_EQ(state.enabled, c.enabled) << c.id;
    }
    g_log.clear();
    EXPECT_TRUE(ui.Command(57602));
    // False because the item is grayed: nothing is logged and no handler runs.
    EXPECT_FALSE(ui.Command(57604));
    EXPECT_TRUE(ui.Command(57664));
    // The about command only bumps `abouts`, so the log holds only "close".
    EXPECT_EQ(g_log, std::vector<std::string>{"close"});
    EXPECT_EQ(app.abouts, 1);
}

TEST_F(AppTest, AcceleratorsRunBeforeTheFocusedControlSeesTheKey)
{
    ASSERT_TRUE(app.InitInstance());
    Ui ui(Frame());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    ui.Type(1038, "abc");
    // Selects one character, from index 1 to 2, so the later checks can see whether the edit acted
    // on a key.
    View()->edit.SetSel(1, 2);
    g_log.clear();

    // Ctrl+C is Close, not copy.
    ui.Accelerator("Ctrl+C");
    EXPECT_EQ(g_log, std::vector<std::string>{"close"});
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    // Ctrl+A belongs to a grayed item: the key is eaten and nothing runs.
    ui.Accelerator("Ctrl+A");
    // An unchanged selection shows Ctrl+A never reached the edit as "select all".
    int start = 0, end = 0;
    View()->edit.GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 2);
    // Ctrl+V has a command without a handler: the key is eaten all the same.
    ui.Accelerator("Ctrl+V");
    EXPECT_EQ(View()->edit.GetWindowText(), "abc");
    ui.Accelerator("Ctrl+S");
    EXPECT_EQ(g_log, (std::vector<std::string>{"close", "save"}));
}

TEST_F(AppTest, StatusBarPanesCarryTextAndIcons)
{
    ASSERT_TRUE(app.InitInstance());
    // Searches all descendants of the frame for the status bar's id.
    auto* bar = static_cast<CStatusBar*>(AfxGetMainWnd()->GetDescendantWindow(AFX_IDW_STATUS_BAR));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetCount(), 5);
    HICON problem = app.LoadIcon(191);
    ASSERT_NE(problem, nullptr);
    bar->SetPaneText(1, "USB COM : Problem", TRUE);
    // For SB_SETICON, wParam is the pane index and lParam the icon handle.
    bar->SendMessage(SB_SETICON, 1, reinterpret_cast<LPARAM>(problem));
    EXPECT_EQ(Ui(Frame()).Pane(1), "USB COM : Problem");
    EXPECT_EQ(bar->GetPaneIcon(1), problem);
    CRect pane;
    bar->GetItemRect(1, &pane);
    const QImage shot = Ui(Frame()).Grab(AFX_IDW_STATUS_BAR);
    // The icon's red disc shows at the start of its pane (16 x 16, left of the text).
    const QColor inIcon = shot.pixelColor(pane.left + 3 + 4, pane.top + (pane.Height() - 16) / 2 + 8);
    EXPECT_GT(inIcon.red(), 150);
    EXPECT_LT(inIcon.green(), 100);
    // The icon was loaded by this test, so the test frees it.
    DestroyIcon(problem);
}

TEST_F(AppTest, ClosingGoesThroughTheViewAndTearsDownWithWidgetsAlive)
{
    ASSERT_TRUE(app.InitInstance());
    Ui ui(Frame());
    ui.Type(1038, "kept");
    // While Close is grayed, close requests are ignored.
    Frame()->GetSystemMenu(FALSE)->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    // Has no effect while Close is grayed: the main window survives and the log is unchanged.
    ui.Close();
    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"new-document", "initial-update"}));
    Frame()->GetSystemMenu(FALSE)->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);

    g_log.clear();
    g_promptOnTeardown = true;
    // Replies are consumed in order: first the system-command prompt, then the teardown prompt.
    // Closing proceeds despite the NO.
    ExpectMessageBox(msg::kAskSaved, IDNO);
    ExpectMessageBox(msg::kAskSure, IDYES);
    ui.Close();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"close-request", "view-teardown:no window, widget", "frame-teardown"}));
}

TEST_F(AppTest, TheMessageLoopEndsOnlyAfterTheMainWindowsTeardown)
{
    g_promptOnTeardown = true;
    ExpectMessageBox(msg::kAskSaved, IDYES);
    ExpectMessageBox(msg::kAskSure, IDNO);
    // A zero timer fires only once a message loop runs, which here is inside AfxWinMain after
    // InitInstance.
    QTimer::singleShot(0, [this] { Ui(app.m_pMainWnd).Close(); });
    char program[] = "nuvolexa";
    char* argv[] = {program, nullptr};
    // AfxWinMain runs start-up and the loop itself. The loop returns 0 once the main window is
    // gone.
    EXPECT_EQ(AfxWinMain(app, 1, argv), 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"new-document", "initial-update", "close-request",
                                               "view-teardown:no window, widget", "frame-teardown"}));
}

TEST_F(AppTest, DroppedFilesArriveWholeAndInOrder)
{
    ASSERT_TRUE(app.InitInstance());
    // 5 + 300 + 4 = 309 characters, more than the view's 260-byte buffer.
    const std::string longName = "/tmp/" + std::string(300, 'n') + ".nvf";
    Ui ui(Frame());
    // Dropped on the edit, yet the names reach the view's OnDropFiles.
    ui.Drop(1038, {"/tmp/notes.txt", longName});
    TestView* view = View();
    EXPECT_EQ(view->dropped, (std::vector<std::string>{"/tmp/notes.txt", longName}));
    // A name longer than the buffer is never cut.
    EXPECT_EQ(view->droppedIntoBuffer, (std::vector<UINT>{14, 0}));
}

TEST_F(AppTest, FileDialogsOfferTheFiltersAndAddTheDefaultExtension)
{
    QTemporaryDir dir;
    pf::test::FileDialogSeen seen;
    // The dialog will answer with a name that has no extension.
    pf::test::ExpectFileDialog(dir.filePath(QStringLiteral("study")).toStdString(), &seen);
    CFileDialog save(FALSE, "nvf", "untitle.nvf", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Nuvolex Parameter Files (*.nvf)|*.nvf|All Files (*.*)|*.*||");
    ASSERT_EQ(save.DoModal(), IDOK);
    // "study" gains the default extension and becomes "study.nvf".
    EXPECT_EQ(save.GetPathName().str(), dir.filePath(QStringLiteral("study.nvf")).toStdString());
    EXPECT_FALSE(seen.open);
    // The shown filter name changes "(*.*)" to "(*)".
    EXPECT_EQ(seen.filters, (std::vector<std::string>{"Nuvolex Parameter Files (*.nvf)", "All Files (*)"}));
    EXPECT_EQ(seen.defaultSuffix, "nvf");
    EXPECT_EQ(seen.initialName, "untitle.nvf");
    EXPECT_TRUE(seen.overwritePrompt);

    // One pair with spaces round the bar: the name keeps them, the pattern does not.
    const auto filters = CFileDialog::ParseFilter("Nuvolex Parameter Files | *.nvf");
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].name, "Nuvolex Parameter Files ");
    EXPECT_EQ(filters[0].patterns, std::vector<CString>{CString("*.nvf")});

    // No answer means the dialog is cancelled.
    pf::test::ExpectFileDialog(std::nullopt, &seen);
    CFileDialog open(TRUE, "nvf", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Nuvolex Parameter Files (*.nvf)|*.nvf|All Files (*.*)|*.*||");
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    // The first constructor argument TRUE makes this an open dialog.
    EXPECT_TRUE(seen.open);
}

TEST_F(AppTest, ShellOpenCommandsOpenTheirFile)
{
    ASSERT_TRUE(app.InitInstance());
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("shell.nvf")).toStdString();
    std::ofstream(path) << "x";
    EXPECT_TRUE(app.OnDDECommand(CString("[open(\"" + path + "\")]")));
    EXPECT_EQ(View()->GetDocument()->GetPathName().str(), path);
    // A command other than open is refused with FALSE.
    EXPECT_FALSE(app.OnDDECommand("[frobnicate(\"x\")]"));
}

TEST_F(AppTest, TheFrameworksPrintCommandPrintsOnePageOfWhatTheViewDraws)
{
    ASSERT_TRUE(app.InitInstance());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("view.pdf"));
    g_log.clear();
    // The print dialog is answered with a PDF file as the output.
    pf::test::ExpectPrintDialog(pdf.toStdString());
    View()->OnFilePrint();
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin-printing", "print-draw", "end-printing"}));
    EXPECT_GT(QFile(pdf).size(), 0);

    // Cancelled: nothing is printed.
    g_log.clear();
    // Cancelling the print dialog skips begin and end printing as well as the drawing.
    pf::test::ExpectPrintDialog(std::nullopt);
    View()->OnFilePrint();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(AppTest, TheWaitCursorAlwaysReturnsToZero)
{
    {
        CWaitCursor outer;
        app.BeginWaitCursor();
        // 1 from the CWaitCursor plus 1 from BeginWaitCursor.
        EXPECT_EQ(pf::WaitCursorDepth(), 2);
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        app.EndWaitCursor();
        app.EndWaitCursor(); // one too many: the depth stays at zero
        EXPECT_EQ(pf::WaitCursorDepth(), 0);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // The depth goes 2 → 1 → 0 (held at zero) → 1. The CWaitCursor's destructor then brings it
        // back to 0.
        app.BeginWaitCursor();
    }
    EXPECT_EQ(pf::WaitCursorDepth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(SingleInstanceTest, ASecondStartEndsSilentlyWhileTheFirstHoldsTheLock)
{
    QProcess first;
    // The probe program named by the build macro takes the lock's name as its argument.
    first.start(QStringLiteral(NUVOLEX_INSTANCE_PROBE), {QStringLiteral("nuvolexa-test")});
    // The first probe prints "held" once it owns the lock.
    ASSERT_TRUE(first.waitForReadyRead(10000));
    EXPECT_EQ(first.readAllStandardOutput(), QByteArray("held\n"));

    QProcess second;
    second.start(QStringLiteral(NUVOLEX_INSTANCE_PROBE), {QStringLiteral("nuvolexa-test")});
    ASSERT_TRUE(second.waitForFinished(5000));
    // Exit code 3 with no output on either stream.
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second.readAllStandardError().isEmpty());

    // Closing the first probe's input is what lets it finish in this test.
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(5000));
    // The lock goes with its process.
    pf::InstanceLock after("nuvolexa-test");
    // The lock can be taken again once the first probe's process has ended.
    EXPECT_TRUE(after.IsHeld());
}
