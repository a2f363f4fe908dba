// CMainFrame: the main window. A fixed-size frame centred on the screen with
// the fixed title, the menu and accelerators of resource 128, the status bar
// whose second pane shows the USB communication state, and the main view as
// its only client. Each time a menu opens it grays what the stored
// registration state forbids, and it opens a parameter file dropped on it.
#pragma once

#include "platform/gui/App.h"
#include "platform/gui/StatusBar.h"

class CNUVOLEXView;

class CMainFrame : public CFrameWnd {
public:
    // The frame's size before SizeToClientArea, and the client area it is sized to.
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 707;
    static constexpr int kClientWidth = 950;
    static constexpr int kClientHeight = 640;
    // Pane 1 of the status bar: the USB state.
    static constexpr int kUsbPane = 1;
    static constexpr UINT kUsbProblemIcon = 191;

    CMainFrame();
    ~CMainFrame() override;

    const MessageMapBase* GetMessageMap() const override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Sizes the frame so that its client area is 950 wide and 640 plus the
    // dialog-frame and caption heights high; keeps the position and shows it.
    void SizeToClientArea();

    // The main view on screen; nullptr before it exists.
    CNUVOLEXView* MainView() const;

    int OnCreate(CREATESTRUCT* cs);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnDropFiles(HDROP drop);

    CStatusBar m_wndStatusBar;

private:
    HICON m_hIconUsbProblem = nullptr;
};
