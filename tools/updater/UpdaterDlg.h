// The updater's window: it finds the installed main program through its
// Uninstall entry, tells its revision by the size of its program file,
// shows what it found and, when an update is due and the user presses OK,
// copies the newer program file and Fundamental Parameters File that lie
// beside the updater over the installed ones.
#pragma once

#include <cstdint>

#include "platform/gui/Dialog.h"
#include "platform/gui/Gdi.h"
#include "tools/common/Registry.h"

// The revision index n (revision 500 + n, 0..32) of an installed program
// file of `size` bytes whose Uninstall entry gives `displayVersion`; -1
// when no revision has that size.
int RevisionOfProgramFile(int64_t size, const CString& displayVersion);

// The About box (no code of its own).
class CUpdaterAboutDlg : public CDialog {
public:
    explicit CUpdaterAboutDlg(CWnd* parent = nullptr);
};

class CUpdaterDlg : public CDialog {
public:
    // The edition setting of the delivered build: it copies nothing.
    static constexpr BOOL kDeliveredEdition = TRUE;

    // `edition` is the setting the dialog takes when it opens.
    explicit CUpdaterDlg(CWnd* parent = nullptr, BOOL edition = kDeliveredEdition);
    ~CUpdaterDlg() override;

    const MessageMapBase* GetMessageMap() const override;

    // The Uninstall entry of the main program: 1 when one was found, with
    // m_strInstallLocation and m_strDisplayVersion taken from it. An empty or
    // relative install location counts as unreadable: it decides where files
    // are written.
    BOOL FindInstalledProgram();
    // 1 when the installed program file is of a known revision, with
    // m_nRevision and m_strIdentifiedVersion set.
    BOOL IdentifyRevision();
    // The five texts and "Cancel" for what was found.
    void ShowStatus();
    // The update itself (with edition 0 and a revision below 532 only). Every
    // precondition of both copies is checked before anything is replaced:
    // both new files beside the updater, ALLUSERSPROFILE set and the folder
    // of the Fundamental Parameters File there; otherwise 105 and nothing
    // changes.
    void CopyUpdateFiles();

    CString m_strMessage;
    CString m_strCurrentLabel;
    CString m_strCurrentVersion;
    CString m_strNewLabel;
    CString m_strNewVersion;
    HICON m_hIcon;
    BOOL m_bFound = 0;
    BOOL m_bAdvancedEdition = 1;
    int m_nRevision = 32;
    CString m_strInstallLocation;
    CString m_strDisplayVersion;
    CString m_strIdentifiedVersion;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSysCommand(UINT id, LPARAM lParam);

private:
    // A string value of an open key, read into a buffer of 1000 bytes;
    // false when it is missing or does not fit.
    static bool ReadValue(HKEY key, const char* name, CString& value);
    // Copies `source` over the installed `target`; false, after message
    // 105, when that failed.
    static bool ReplaceInstalledFile(const CString& source, const CString& target);

    BOOL m_bEditionOfBuild;
};
