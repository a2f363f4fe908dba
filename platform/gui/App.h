// The application framework: application object, single-document template
// (document, frame, view), command routing, the frame's menu, accelerators
// and close handling, the profile and the recent-file list.
//
// Command routing: a command reaches the active view, then its document,
// then the frame, then the application; the first with a handler takes it.
// Before a popup opens, the update pass enables its items that have a
// handler along that route and grays the others, then the frame's
// OnInitMenuPopup runs. Keys go through PreTranslateMessage from the focused
// control up to the frame, whose accelerator table runs last: a matched key
// is eaten even when its item is grayed (no command then).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Dialog.h"
#include "platform/core/Document.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Menu.h"
#include "platform/gui/Print.h"
#include "platform/gui/Wnd.h"

class CFrameWnd;
class CView;
class CSingleDocTemplate;
class CPrintDialog;

namespace pf {
class InstanceLock;
class ShellChannelListener;
class ShellCommandServer;
} // namespace pf

// ---- screen metrics --------------------------------------------------------------

enum : int {
    SM_CXSCREEN = 0,
    SM_CYSCREEN = 1,
    SM_CYCAPTION = 4,
    SM_CXDLGFRAME = 7,
    SM_CYDLGFRAME = 8,
    SM_CXICON = 11,
    SM_CYICON = 12,
    SM_CYMENU = 15,
    SM_CXSMICON = 49,
    SM_CYSMICON = 50,
};
// The screen size comes from the screen; the caption and frame sizes are the
// platform's constants (the window manager draws its decorations outside).
int GetSystemMetrics(int index);

// ---- wait cursor ------------------------------------------------------------------

// The wait cursor shows while the depth is above zero; it never goes below zero.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};

namespace pf {
int WaitCursorDepth();
}

// ---- document and view ---------------------------------------------------------------
// The document base is CDocument (Document.h).

struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    std::unique_ptr<CPrintDialog> m_pPD; // the print dialog DoPreparePrinting shows
    BOOL m_bPreview = FALSE;
    UINT m_nCurPage = 1;
};

class CView : public CWnd {
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;

    virtual void OnInitialUpdate();
    virtual void OnDraw(CDC* dc);
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    // The print dialog; TRUE when it ended with OK.
    BOOL DoPreparePrinting(CPrintInfo* info);
    // The framework's print command: OnPreparePrinting, then one page of
    // what OnDraw draws, between OnBeginPrinting and OnEndPrinting.
    void OnFilePrint();

    BOOL OnCmdMsg(UINT id, UINT code, LPARAM lParam = 0) override;
    BOOL HasCommandHandler(UINT id) const override;

    // The view object goes with its window.
    void PostNcDestroy() override;

protected:
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CFrameWnd;
    CDocument* m_pDocument = nullptr;
    CFrameWnd* m_pFrame = nullptr;
};

// ---- frame -----------------------------------------------------------------------------

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame from the resources of `menu` and `accelerators`, with
    // its view when `view` is given; PreCreateWindow shapes it and WM_CREATE
    // (OnCreate) follows.
    BOOL LoadFrame(const MenuTemplate* menu, const AcceleratorTemplate* accelerators, const CString& title,
                   std::function<CView*()> view = {}, CDocument* document = nullptr);

    CView* GetActiveView() const { return m_pView; }
    CMenu* GetMenu() override { return m_menu.get(); }
    // The system menu: its SC_CLOSE item enables and grays every close request.
    CMenu* GetSystemMenu(BOOL revert) override;
    void DrawMenuBar() override;
    BOOL IsCloseEnabled() const { return m_bCloseEnabled; }

    // Places the menu bar, the status bar (child 59393) at the bottom and the view.
    void RecalcLayout();
    // Sends WM_INITIALUPDATE to the view (OnInitialUpdate) and shows the frame.
    void InitialUpdateFrame(CDocument* document, BOOL makeVisible);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, UINT code, LPARAM lParam = 0) override;
    BOOL HasCommandHandler(UINT id) const override;
    // The frame object goes with its window; the application's main window
    // going ends the message loop.
    void PostNcDestroy() override;

    // Runs the update pass and WM_INITMENUPOPUP for a popup of the menu bar.
    void InitMenuPopup(CMenu* popup, UINT index);
    // The popup of the menu bar that holds command `id`, with its position; nullptr when none.
    CMenu* PopupOf(UINT id, UINT* index);

protected:
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool HostEvent(QEvent* event) override;
    int NonClientTop() const override;

private:
    friend class CMenu;
    friend class CView;
    void SetCloseEnabled(bool enabled);
    BOOL TranslateAccelerator(MSG* msg);

    std::unique_ptr<CMenu> m_menu;
    std::unique_ptr<CMenu> m_systemMenu;
    const AcceleratorTemplate* m_pAccelerators = nullptr;
    CView* m_pView = nullptr;
    std::function<CView*()> m_viewFactory;
    CDocument* m_pDocument = nullptr;
    bool m_bCloseEnabled = true;
};

// ---- document template -----------------------------------------------------------------

class CSingleDocTemplate {
public:
    CSingleDocTemplate(UINT id, const MenuTemplate* menu, const AcceleratorTemplate* accelerators,
                       std::function<CDocument*()> document, std::function<CFrameWnd*()> frame,
                       std::function<CView*()> view);
    ~CSingleDocTemplate();

    // No path: a new document; with a path: that file, which must be readable
    // (else a message and nullptr). Creates the document, the frame and the
    // view on the first call, and runs the view's first update.
    CDocument* OpenDocumentFile(const char* path);
    CDocument* GetDocument() const { return m_pDocument; }
    // Line `index` of the document string (window title, ..., file type id, file type name).
    CString GetDocString(int index) const;
    // The template's resource number (its menu, accelerators, icon and document string).
    UINT GetResourceId() const { return m_nID; }

private:
    UINT m_nID;
    const MenuTemplate* m_pMenu;
    const AcceleratorTemplate* m_pAccelerators;
    std::function<CDocument*()> m_makeDocument;
    std::function<CFrameWnd*()> m_makeFrame;
    std::function<CView*()> m_makeView;
    CDocument* m_pDocument = nullptr;
};

// ---- command line ---------------------------------------------------------------------------

// The command line: the first argument that is no switch names the file to
// open; the shell's bracketed open command, [open("<path>")], names its path.
// "/dde" (or "-dde") is a start by the shell, which then hands over its commands.
class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FileDDE, FileNothing } m_nShellCommand = FileNew;
    CString m_strFileName;
};

// ---- application ----------------------------------------------------------------------------

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop; returns ExitInstance's result once the main window is gone.
    virtual int Run();
    // The shell's commands: [open("path")] and [print("path")].
    virtual BOOL OnDDECommand(const CString& command);
    // Opens a file for the shell's commands through the document template
    // (the view's first update runs again); nullptr when it was not opened.
    virtual CDocument* OpenDocumentFile(const char* path);
    const MessageMapBase* GetMessageMap() const override;

    // The profile: an INI file <config folder>/<key>/<program>.ini.
    void SetRegistryKey(const char* key);
    void LoadStdProfileSettings(UINT maxRecentFiles = 4);
    void SaveStdProfileSettings();
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = "") const;
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    // The profile file ("" before SetRegistryKey).
    std::string ProfilePath() const;
    void AddToRecentFileList(const CString& path);
    const std::vector<CString>& RecentFiles() const { return m_recentFiles; }

    void AddDocTemplate(CSingleDocTemplate* docTemplate);
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }
    // The program's arguments (the first is the program); set by AfxWinMain or a test.
    void SetCommandLine(std::vector<std::string> args) { m_args = std::move(args); }
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    // Shell open: the commands that later starts hand over on the channel
    // (OpenShellChannel) reach OnDDECommand from now on, on this thread, one
    // at a time and never inside a modal loop (they wait for it to end).
    void EnableShellOpen();
    // Registers the document type of the template (its type name, its icon
    // and the open command) the desktop way: the program's desktop entry in
    // the user's data home, whose command passes the file. No file
    // extension or content type is bound to it, and no default application set.
    void RegisterShellFileTypes(BOOL compatibility = FALSE);
    // Opens the shell's channel beside the single-instance lock this program
    // holds, at once, so that a start that comes while this one still starts
    // up can hand over its command; the command waits until EnableShellOpen.
    void OpenShellChannel(const pf::InstanceLock& lock);
    // For a start that finds the program running (the holder of `lock`):
    // hands the shell's open command for the file on the command line,
    // [open("<absolute path>")], to the running program. FALSE when the
    // command line names no file or the command could not be handed over.
    BOOL HandOverShellCommand(const pf::InstanceLock& lock);
    // The shell's open command for a file.
    static CString ShellOpenCommand(const CString& path);

    void DoWaitCursor(int code);
    void BeginWaitCursor() { DoWaitCursor(1); }
    void EndWaitCursor() { DoWaitCursor(-1); }
    HICON LoadIcon(UINT id) const;

    // The framework's commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();

    CWnd* m_pMainWnd = nullptr;
    CString m_pszExeName; // the program's file name without folder and extension
    CString m_pszAppName; // string AFX_IDS_APP_TITLE, or the file name when the program has none

private:
    CWinApp* m_pPreviousApp;
    std::vector<std::string> m_args;
    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
    std::string m_registryKey;
    std::vector<CString> m_recentFiles;
    UINT m_nMaxRecentFiles = 0;
    bool m_bShellOpen = false;

    // The shell's commands taken from the channel, run in order.
    void TakeShellCommand(const std::string& command);
    void RunShellCommands();
    std::unique_ptr<pf::ShellChannelListener> m_shellChannel;
    std::unique_ptr<pf::ShellCommandServer> m_shellServer;
    std::deque<CString> m_shellCommands;
    bool m_bRunningShellCommands = false;
};

// The application object of the running program (the one constructed last
// and not yet destroyed).
CWinApp* AfxGetApp();

// The program's main: one application object of Qt, the message boxes of the
// platform, InitInstance, then the message loop (or ExitInstance at once
// when InitInstance fails, after destroying a main window it left).
int AfxWinMain(CWinApp& app, int argc, char** argv);
