// CNUVOLEXApp: the main program's application object. Its start-up makes the
// program single-instance, shows the splash screen, repairs the User
// Registration File from its backup or renews the backup, refuses data files
// of another version, asks for a login when access control is set up,
// registers the profile, the document template and the shell entries, hands
// a parameter file named on the command line to the main view, and sizes and
// shows the main window. It also answers About and the shell's commands.
#pragma once

#include <memory>

#include "platform/gui/App.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/Process.h"

class CSystemData;
class CMainFrame;

class CNUVOLEXApp : public CWinApp {
public:
    // micropump.sys shorter than this is replaced by its backup.
    static constexpr int64_t kMinRegistrationFileLength = 2048;

    CNUVOLEXApp();
    ~CNUVOLEXApp() override;

    const MessageMapBase* GetMessageMap() const override;
    BOOL InitInstance() override;
    // A command text ending in exactly ".nvf" is opened by the main view as
    // a parameter file; the framework's handling of the text follows in any case.
    BOOL OnDDECommand(const CString& command) override;
    // The file of the shell's open command: the main view opens it as it
    // opens a dropped file (only a name ending in exactly ".nvf").
    CDocument* OpenDocumentFile(const char* path) override;

    void OnAppAbout();

    // The process's exit code when InitInstance returned FALSE: 1 when
    // start-up failed (data files of another version or missing, a file on
    // the command line that cannot be opened, no main window), 0 when the
    // user chose to end it (a cancelled login) or the program already runs.
    int StartupExitCode() const { return m_nStartupExitCode; }

    CMainFrame* MainFrame() const;

private:
    // Whether the record's two version texts are the ones this program reads.
    static bool VersionsAccepted(const CSystemData& record);
    // Ends start-up with FALSE and the exit code of a failure, after one
    // line on standard error naming the data folder and `file` with `what`
    // happened to it.
    BOOL StartupFailed(const CString& file, const char* what);
    // The same for a record whose version texts were refused.
    BOOL VersionRefused(const CSystemData& record);

    // Held for the life of the process once start-up has taken it.
    std::unique_ptr<pf::InstanceLock> m_instanceLock;
    int m_nStartupExitCode = 0;
};
