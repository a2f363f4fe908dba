// "USB Interface Configuration": finds the COM port behind which the USB
// pump communication device answers, or lets the user choose one, and
// stores its index in the User Registration File, where every later pump
// exchange takes it from. Modal; IDOK means a port was stored.
//
// The automatic search probes the present ports one after the other with
// the status request of the pump link and takes the first that answers.
// The link reads the port from the file, so each probed port is stored
// while it is tried; a search that finds nothing, or is cancelled, puts
// the port that was stored before back.
#pragma once

#include <array>
#include <memory>

#include "dialogs/ColouredDialog.h"
#include "pump/PumpComm.h"

class CWaitCursor;

class CUsbConfigDlg : public CColouredDialog, private IPumpLinkOwner {
public:
    // The ports are listed and probed through `ports`.
    explicit CUsbConfigDlg(CWnd* parent = nullptr, serial::PortOpener& ports = serial::SystemPorts());
    ~CUsbConfigDlg() override;

    static constexpr int kPortCount = 8;

    // Results of PollReply.
    enum ProbeResult : int { kProbeAnswered = 0, kProbeFailed = 1, kProbeWaiting = 4 };

    int m_nMethod = -1; // 0 "Auto", 1 "Manual"
    int m_nPort = -1;   // 0..7: "COM1".."COM8"
    // 1: the search starts as soon as the dialog opens (first run); 0: the user starts it.
    int m_bAutoStart = 0;
    CFont m_fontTitle;
    // The probe link: quiet, it never shows a message of its own.
    CPumpComm m_link;
    std::array<int, kPortCount> m_bPortPresent{}; // ports that opened at the last scan
    int m_nCandidate = -1;                        // the port being probed
    UINT_PTR m_nPollTimer = 0;                    // timer 1: reply poll
    UINT_PTR m_nTimeoutTimer = 0;                 // timer 2: per-port time-out

    const MessageMapBase* GetMessageMap() const override;
    // Enter moves the focus to the next control; it never ends the dialog.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The probe link.
    int OpenPort();
    int BuildStatusRequest();
    int WriteFrame();
    // One poll of the probe's reply: kProbeWaiting, kProbeAnswered (the
    // port is closed, the device answered), kProbeFailed (the port is
    // closed: no port, a wrong reply or none within the poll limit).
    int PollReply();
    void ResetLink();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Nothing: the dialog ends with OK only once a port is stored.
    void OnOK() override;
    void OnCancel() override;
    void OnDetect();
    void OnApply();
    void OnMethodChange();
    void OnDropdownMethod();
    void OnDropdownPort();
    void OnTimer(UINT_PTR id);

private:
    // IPumpLinkOwner: the probe holds no pump sequence and stays quiet.
    serial::PortOpener& Ports() override { return m_ports; }
    void SetCommInProgress(int) override {}
    int IsQuietComm() const override { return 1; }
    void ShowCommError(int) override {}

    void ScanPresentPorts();
    // Probes the first present port after `after` (-1: from the first).
    void ProbeFrom(int after);
    void StopTimers();
    // The search ended without a port: the stored port back, the message,
    // the buttons usable again.
    void SearchFailed();
    void EnableButtons(BOOL enable);
    void StorePort(int index);

    serial::PortOpener& m_ports;
    int m_nPortBeforeSearch = -1; // stored port to put back; -1 when the search stored nothing
    std::unique_ptr<CWaitCursor> m_pWaitCursor;
};
