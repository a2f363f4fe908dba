#include "app/MainFrame.h"

#include <iterator>

#include "app/DialogSupport.h"
#include "data/NuvolexDoc.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

namespace {

// The indicators of the status bar: the message pane, the USB pane, CAP, NUM, SCRL.
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// Menu positions and the commands the graying rules touch.
constexpr int kFilePopup = 0;
constexpr int kRegistrationPopup = 1;
constexpr int kHelpPopup = 5;
constexpr UINT kCommandsOfAnOpenFile[] = {57602 /* Close */, 57603 /* Save */, 57604 /* Save As */, 57607 /* Print */,
                                          32784 /* Export */};
constexpr UINT kDirectorCommands[] = {32771 /* User Info */, 32772 /* Operator */};
constexpr UINT kHelpCommand = 32778;

void Gray(CMenu* menu, int position, UINT id)
{
    if (CMenu* popup = menu ? menu->GetSubMenu(position) : nullptr) popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
}

} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    if (m_hIconUsbProblem) DestroyIcon(m_hIconUsbProblem);
}

const MessageMapBase* CMainFrame::GetMessageMap() const
{
    static const auto map = MessageMap<CMainFrame>(CFrameWnd::GetMessageMap())
                                .Create(&CMainFrame::OnCreate)
                                .InitMenuPopup(&CMainFrame::OnInitMenuPopup)
                                .DropFiles(&CMainFrame::OnDropFiles);
    return &map;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    // Centred; on a screen smaller than the frame the position goes negative
    // (integer division truncates toward zero).
    cs.x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    cs.y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    cs.cx = kWidth;
    cs.cy = kHeight;
    // No sizing border and no maximise box; the caption keeps the fixed title.
    cs.style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    cs.lpszName = LoadStringResource(AFX_IDS_APP_TITLE);
    return TRUE;
}

int CMainFrame::OnCreate(CREATESTRUCT* cs)
{
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    // The USB pane starts in the problem state; the view's probe changes it.
    m_hIconUsbProblem = LoadIconImage(kUsbProblemIcon, 32, 32);
    m_wndStatusBar.SetPaneText(kUsbPane, LoadStringResource(msg::kUsbProblem), TRUE);
    m_wndStatusBar.SendMessage(SB_SETICON, kUsbPane, reinterpret_cast<LPARAM>(m_hIconUsbProblem));
    return 0;
}

CNUVOLEXView* CMainFrame::MainView() const
{
    return dynamic_cast<CNUVOLEXView*>(GetActiveView());
}

void CMainFrame::SizeToClientArea()
{
    CRect client, window;
    GetClientRect(&client);
    GetWindowRect(&window);
    const int dx = window.Width() - client.Width();
    const int dy = window.Height() - client.Height();
    SetWindowPos(nullptr, 0, 0, kClientWidth + dx,
                 kClientHeight + dy + GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION),
                 SWP_NOMOVE | SWP_SHOWWINDOW);
}

void CMainFrame::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    // The update pass first; the rules below only ever gray, in the frame's
    // own menu, whichever popup opened.
    CFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
    const auto record = dialogsupport::LoadSystemRecord();
    const CUserRegistration& users = record->m_registration;
    CMenu* menu = GetMenu();
    if (users.m_strCurrentFile.IsEmpty()) {
        for (UINT id : kCommandsOfAnOpenFile)
            Gray(menu, kFilePopup, id);
    }
    if (!users.m_strDirectorId.IsEmpty() && !users.m_strDirectorPassword.IsEmpty() &&
        users.m_strLoginId != users.m_strDirectorId) {
        for (UINT id : kDirectorCommands)
            Gray(menu, kRegistrationPopup, id);
    }
    Gray(menu, kHelpPopup, kHelpCommand);
}

void CMainFrame::OnDropFiles(HDROP drop)
{
    // The first name ending in exactly ".nvf" is opened; the others are
    // ignored. Names are read whole, however long.
    CString path;
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        path = DragQueryFileName(drop, i);
        if (CNUVOLEXDoc::FormatOf(path) == CNUVOLEXDoc::FileFormat::Protocol) break;
    }
    DragFinish(drop);
    if (CNUVOLEXDoc::FormatOf(path) != CNUVOLEXDoc::FileFormat::Protocol) return;
    if (CNUVOLEXView* view = MainView()) view->OpenProtocolPath(path);
}
