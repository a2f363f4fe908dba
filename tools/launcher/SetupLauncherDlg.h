// The setup launcher's window: a picture with the buttons that start the
// two installers, the driver installation and the two updaters from the
// distribution medium beside the launcher, and "Exit".
#pragma once

#include "platform/gui/Dialog.h"
#include "platform/gui/Gdi.h"

// The driver batch file for a system version (major.minor) and processor
// architecture, relative to the launcher's folder.
const char* DriverBatchFile(DWORD majorVersion, DWORD minorVersion, WORD architecture);

// The About box (no code of its own).
class CLauncherAboutDlg : public CDialog {
public:
    explicit CLauncherAboutDlg(CWnd* parent = nullptr);
};

class CSetupLauncherDlg : public CDialog {
public:
    explicit CSetupLauncherDlg(CWnd* parent = nullptr);
    ~CSetupLauncherDlg() override;

    const MessageMapBase* GetMessageMap() const override;

protected:
    BOOL OnInitDialog() override;
    // "Exit": lets go of the fonts, the brush and the picture, then closes.
    void OnCancel() override;

    int OnCreate(CREATESTRUCT* cs);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);

    void OnInstall();
    void OnInstallAdvanced();
    void OnDriverInstall();
    void OnUpdate();
    void OnUpdateAdvanced();

private:
    // The launcher's own folder (with its final "/") becomes the current
    // directory; false, after message 104, when that fails.
    bool EnterOwnFolder(CString& folder);
    // Opens a file of the medium with the shell's default verb (message 102 when that fails).
    void StartProgram(const char* relativePath);
    BOOL IsAdministrator() const;
    void DrawBackground(CDC* dc);
    // Lets go of the fonts, the pattern brush and the picture.
    void ReleaseDrawingObjects();

    HICON m_hIcon;
    CFont m_fontVersion;
    CFont m_fontLarge;
    CFont m_fontSmall;
    CBitmap m_hBackground; // the picture, bitmap 131
    CBrush m_brushPattern;
};
