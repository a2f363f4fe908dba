/*
 * Runs the launcher window, which is sized to and drawn with a background bitmap; its buttons
 * start programs found beside the launcher's own file. Each start first makes the launcher's
 * folder the current directory, so the relative paths resolve against it. The driver button picks
 * a batch file by system version and architecture, requires the Administrators group and blocks
 * until the batch ends. Drawing objects are created in OnCreate and OnInitDialog and released on
 * cancel, on a new creation and in the destructor.
 */
#include "tools/launcher/SetupLauncherDlg.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/ProgramWindow.h"
#include "platform/gui/App.h"
#include "tools/common/Kernel.h"
#include "tools/launcher/resources/LauncherMessageIds.h"
#include "tools/launcher/resources/LauncherResources.h"
#include "tools/common/Process.h"
#include "tools/common/Security.h"

namespace {

namespace msg = ondarix::msg;

constexpr UINT kIcon = 128;
constexpr UINT kBackgroundBitmap = 131;
constexpr int kPictureSize = 500;

constexpr UINT kInstallButton = 1000;
constexpr UINT kInstallAdvancedButton = 1001;
constexpr UINT kDriverInstallButton = 1002;
constexpr UINT kUpdateButton = 1003;
constexpr UINT kUpdateAdvancedButton = 1004;
constexpr UINT kVersionLabel = 1005;

// The medium beside the launcher. The updater is our own program, built
// without a file-name suffix; the installers keep the names they come with.
constexpr const char* kInstaller = "disk1/setup.exe";
constexpr const char* kAdvancedInstaller = "disk2/setup.exe";
constexpr const char* kUpdater = "disk3/Cavorel";
constexpr const char* kAdvancedUpdater = "disk4/Cavorel";

struct Placement {
    UINT id;
    int x;
    int y;
    int cx;
    int cy;
    CFont CSetupLauncherDlg::*font;
};

} // namespace

// Example: version 6.1 or any later version on AMD64 gives driver/SetupWin7amd64.bat, and 6.0 on
// IA64 gives that row's IA64 entry. Versions below 6 and unlisted architectures all get
// driver/SetupWinXPi386.bat.
const char* DriverBatchFile(DWORD majorVersion, DWORD minorVersion, WORD architecture)
{
    struct Row {
        const char* x86;
        const char* amd64;
        const char* ia64;
    };
    static constexpr Row kVista = {"driver/SetupVistai386.bat", "driver/SetupVistaamd64.bat",
                                   "driver/SetupVistaia64.bat"};
    static constexpr Row kWindows7 = {"driver/SetupWin7i386.bat", "driver/SetupWin7amd64.bat",
                                      "driver/SetupWin7ia64.bat"};
    static constexpr const char* kWindowsXP = "driver/SetupWinXPi386.bat";

    const Row* row = nullptr;
    if (majorVersion == 6 && minorVersion == 0)
        row = &kVista;
    else if ((majorVersion == 6 && minorVersion >= 1) || majorVersion > 6)
        row = &kWindows7;
    if (!row) return kWindowsXP;
    switch (architecture) {
    case PROCESSOR_ARCHITECTURE_INTEL:
        return row->x86;
    case PROCESSOR_ARCHITECTURE_AMD64:
        return row->amd64;
    case PROCESSOR_ARCHITECTURE_IA64:
        return row->ia64;
    default:
        return kWindowsXP;
    }
}

CLauncherAboutDlg::CLauncherAboutDlg(CWnd* parent) : CDialog(ondarix::kDialog100, parent) {}

// The icon is loaded once here and destroyed in the destructor; the window only borrows it.
CSetupLauncherDlg::CSetupLauncherDlg(CWnd* parent) : CDialog(ondarix::kDialog102, parent), m_hIcon(LoadIconImage(kIcon))
{
}

CSetupLauncherDlg::~CSetupLauncherDlg()
{
    ReleaseDrawingObjects();
    DestroyIcon(m_hIcon);
}

const MessageMapBase* CSetupLauncherDlg::GetMessageMap() const
{
    using D = CSetupLauncherDlg;
    // The map is built once on the first call and shared by every instance. Each button's command
    // id maps to its handler, and other messages go to CDialog's map.
    static const auto map = MessageMap<D>(CDialog::GetMessageMap())
                                .SysCommand(&D::OnSysCommand)
                                .Paint(&D::OnPaint)
                                .CtlColor(&D::OnCtlColor)
                                .EraseBkgnd(&D::OnEraseBkgnd)
                                .Create(&D::OnCreate)
                                .Command(kInstallButton, &D::OnInstall)
                                .Command(kInstallAdvancedButton, &D::OnInstallAdvanced)
                                .Command(kDriverInstallButton, &D::OnDriverInstall)
                                .Command(kUpdateButton, &D::OnUpdate)
                                .Command(kUpdateAdvancedButton, &D::OnUpdateAdvanced);
    return &map;
}

int CSetupLauncherDlg::OnCreate(CREATESTRUCT* cs)
{
    if (CDialog::OnCreate(cs) == -1) return -1;
    // Centred on the screen with a client area the size of the picture (the
    // window manager draws the caption outside it). The modal loop shows it.
    SetWindowPos(nullptr, (GetSystemMetrics(SM_CXSCREEN) - kPictureSize) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - kPictureSize) / 2, kPictureSize, kPictureSize, 0);
    // This also releases the fonts, but it runs before OnInitDialog creates them, so it frees only
    // objects left by an earlier opening.
    ReleaseDrawingObjects(); // whatever an earlier opening left
    m_hBackground.LoadBitmap(kBackgroundBitmap);
    // The brush tiles the bitmap and is what OnCtlColor hands to every control.
    m_brushPattern.CreatePatternBrush(&m_hBackground);
    return 0;
}

BOOL CSetupLauncherDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    programwindow::AddAboutEntryAndIcon(*this, LoadStringResource(msg::kAboutMenuItem), m_hIcon);

    m_fontVersion.CreatePointFont(100, "Arial");
    m_fontLarge.CreatePointFont(150, "Arial");
    m_fontSmall.CreatePointFont(100, "Arial");
    // Each entry names a control, its place inside the 500-pixel picture and a pointer to the
    // member font it takes; the fonts must exist before the loop reads them.
    static const Placement kPlacements[] = {
        {kDriverInstallButton, 360, 5, 120, 30, &CSetupLauncherDlg::m_fontLarge},
        {kInstallButton, 360, 44, 120, 30, &CSetupLauncherDlg::m_fontLarge},
        {kUpdateButton, 360, 83, 120, 30, &CSetupLauncherDlg::m_fontLarge},
        {kInstallAdvancedButton, 360, 122, 120, 20, &CSetupLauncherDlg::m_fontSmall},
        {kUpdateAdvancedButton, 360, 151, 120, 40, &CSetupLauncherDlg::m_fontSmall},
        {IDCANCEL, 360, 200, 120, 30, &CSetupLauncherDlg::m_fontLarge},
        {kVersionLabel, 400, 230, 80, 15, &CSetupLauncherDlg::m_fontVersion},
    };
    for (const Placement& p : kPlacements) {
        CWnd* control = GetDlgItem(p.id);
        control->MoveWindow(p.x, p.y, p.cx, p.cy);
        control->SetFont(&(this->*p.font));
    }
    GetDlgItem(kDriverInstallButton)->SetFocus();

    // The updaters are not offered.
    for (UINT id : {kInstallButton, kInstallAdvancedButton, kDriverInstallButton, UINT(IDCANCEL)})
        GetDlgItem(id)->EnableWindow(TRUE);
    // Only the two update buttons start disabled; the other four are enabled explicitly.
    GetDlgItem(kUpdateButton)->EnableWindow(FALSE);
    GetDlgItem(kUpdateAdvancedButton)->EnableWindow(FALSE);
    return TRUE;
}

void CSetupLauncherDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    if (programwindow::IsAboutCommand(id)) {
        CLauncherAboutDlg about(this);
        about.DoModal();
    } else {
        CDialog::OnSysCommand(id, lParam);
    }
}

void CSetupLauncherDlg::DrawBackground(CDC* dc)
{
    // Until the bitmap is loaded nothing is drawn, yet OnEraseBkgnd still reports the background
    // as erased.
    if (!m_hBackground.GetSafeHandle()) return;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* previous = memory.SelectObject(&m_hBackground);
    dc->BitBlt(0, 0, kPictureSize, kPictureSize, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
}

BOOL CSetupLauncherDlg::OnEraseBkgnd(CDC* dc)
{
    DrawBackground(dc);
    return TRUE;
}

void CSetupLauncherDlg::OnPaint()
{
    CPaintDC dc(this);
    DrawBackground(&dc);
}

HBRUSH CSetupLauncherDlg::OnCtlColor(CDC* dc, CWnd*, UINT)
{
    // The texts stand on the picture.
    dc->SetBkMode(TRANSPARENT);
    // The same pattern brush serves every control, so each control's background is painted from
    // the picture.
    return m_brushPattern;
}

bool CSetupLauncherDlg::EnterOwnFolder(CString& folder)
{
    char path[1000];
    const DWORD length = GetModuleFileNameA(path, sizeof path);
    // A failed call or a length of 999 or more is refused, and the path is then never used.
    if (length == 0 || length >= 999) {
        AfxMessageBox(msg::kCannotOpen);
        return false;
    }
    const CString file(path);
    // The folder keeps its trailing "/": "/media/disc/launcher" gives "/media/disc/", so names can
    // be appended directly.
    folder = file.Left(file.ReverseFind('/') + 1);
    if (!SetCurrentDirectoryA(folder)) {
        AfxMessageBox(msg::kCannotOpen);
        return false;
    }
    return true;
}

void CSetupLauncherDlg::StartProgram(const char* relativePath)
{
    CString folder;
    if (!EnterOwnFolder(folder)) return;
    // A result of 32 or less counts as a failure to start.
    if (ShellExecuteA(nullptr, relativePath) <= 32) AfxMessageBox(msg::kCannotExecute);
}

void CSetupLauncherDlg::OnInstall()
{
    StartProgram(kInstaller);
}

void CSetupLauncherDlg::OnInstallAdvanced()
{
    StartProgram(kAdvancedInstaller);
}

void CSetupLauncherDlg::OnUpdate()
{
    StartProgram(kUpdater);
}

void CSetupLauncherDlg::OnUpdateAdvanced()
{
    StartProgram(kAdvancedUpdater);
}

BOOL CSetupLauncherDlg::IsAdministrator() const
{
    std::vector<std::string> groups;
    if (!pf::ProcessTokenGroups(groups)) return FALSE;
    // Unreadable groups count as not administrator; otherwise the answer is whether
    // kAdministratorsSid is in the list.
    return std::find(groups.begin(), groups.end(), kAdministratorsSid) != groups.end();
}

void CSetupLauncherDlg::OnDriverInstall()
{
    OSVERSIONINFOA version;
    GetVersionExA(&version);
    SYSTEM_INFO system;
    GetNativeSystemInfo(&system);
    // The batch file is chosen before the check, but nothing runs unless the process is in
    // Administrators.
    const char* batchFile =
        DriverBatchFile(version.dwMajorVersion, version.dwMinorVersion, system.wProcessorArchitecture);

    if (!IsAdministrator()) {
        AfxMessageBox(msg::kAdministratorNeeded);
        return;
    }
    CString folder;
    if (!EnterOwnFolder(folder)) return;
    // The batch runs with driver/ beside the launcher as its current directory. Its path is
    // quoted, so spaces in the folder do not split it.
    const CString workingFolder = folder + "driver";
    const CString command = folder + batchFile;
    if (!SetCurrentDirectoryA(workingFolder)) {
        AfxMessageBox(msg::kCannotOpen);
        return;
    }
    PROCESS_INFORMATION process;
    if (!CreateProcessA("\"" + command + "\"", nullptr, &process)) {
        AfxMessageBox(msg::kCannotExecute);
        return;
    }
    // The window does not answer until the batch file has ended.
    WaitForInputIdle(process.hProcess, INFINITE);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    // This is reported once the batch has ended, whatever its exit status.
    AfxMessageBox(msg::kDriverInstalled);
}

void CSetupLauncherDlg::ReleaseDrawingObjects()
{
    m_fontVersion.DeleteObject();
    m_fontLarge.DeleteObject();
    m_fontSmall.DeleteObject();
    m_brushPattern.DeleteObject();
    m_hBackground.DeleteObject();
}

void CSetupLauncherDlg::OnCancel()
{
    // Releases the drawing objects before the window closes; the destructor releases them again.
    ReleaseDrawingObjects();
    CDialog::OnCancel();
}
