/*
 * Runs the USB port search and the manual port choice. OnInitDialog fills both combos, shows the
 * stored port and scans which of the eight ports open. Detect, or m_bAutoStart, starts ProbeFrom,
 * which stores each present port in turn, writes the status request through m_link and arms a 100
 * ms poll timer and a 28 s time-out. OnTimer moves to the next port on a failed reply or a
 * time-out, and on an answer it ends through OnApply. SearchFailed and OnCancel put
 * m_nPortBeforeSearch back.
 */
#include "operations/UsbConfigDlg.h"

#include "platform/gui/App.h"
#include "platform/gui/Controls.h"
#include "app/DialogSupport.h"
#include "platform/core/Messages.h"
#include "platform/core/SerialPort.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

namespace {

constexpr UINT kTitle = 1212;
constexpr UINT kMethodCombo = 1104;
constexpr UINT kPortCombo = 1904;
constexpr UINT kDetectButton = 1906;
constexpr UINT kApplyButton = 1803;

constexpr UINT_PTR kPollTimerId = 1;
constexpr UINT kPollPeriodMs = 100;
constexpr UINT_PTR kTimeoutTimerId = 2;
constexpr UINT kPortTimeoutMs = 28000;

constexpr int kMethodCount = 2; // "Auto", "Manual"
// Index of "Manual" in the method combo: it enables the port list and Apply and disables Detect.
constexpr int kManual = 1;

constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;

const DialogTemplate kDialog134 = {
    134,
    "USB Interface Configuration",
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    198,
    112,
    {
        {ControlClass::Static, kTitle, "USB Interface Configuration", SS_CENTER, 7, 7, 184, 16},
        {ControlClass::Static, 0xFFFF, "Pump communication device is connected to a USB port", kLabel, 7, 28, 184, 8},
        {ControlClass::Static, 0xFFFF, "Setting method", kLabel, 15, 46, 70, 8},
        {ControlClass::ComboBox, kMethodCombo, "", kCombo, 95, 44, 70, 40},
        {ControlClass::Static, 0xFFFF, "USB port No.", kLabel, 15, 64, 70, 8},
        {ControlClass::ComboBox, kPortCombo, "", kCombo, 95, 62, 70, 80},
        {ControlClass::Button, kDetectButton, "Detect", kButton, 14, 90, 50, 14},
        {ControlClass::Button, kApplyButton, "Apply", kButton, 74, 90, 50, 14},
        {ControlClass::Button, IDCANCEL, "Cancel", kButton, 134, 90, 50, 14},
    }};

[[maybe_unused]] const bool kListed134 = pf::ListTemplate(kDialog134);

// Empties a combo box and fills it again with `count` texts, keeping the selection.
void FillCombo(CWnd* control, int count, CString (*text)(std::uint32_t))
{
    auto* combo = static_cast<CComboBox*>(control);
    // The old index is set again after the refill, so a chosen entry keeps its position and no
    // selection stays none.
    const int selection = combo->GetCurSel();
    combo->ResetContent();
    for (int i = 0; i < count; ++i)
        combo->AddString(text(static_cast<std::uint32_t>(i)));
    combo->SetCurSel(selection);
}

} // namespace

CUsbConfigDlg::CUsbConfigDlg(CWnd* parent, serial::PortOpener& ports)
    : CColouredDialog(kDialog134, parent), m_link(*this), m_ports(ports)
{
}

CUsbConfigDlg::~CUsbConfigDlg() = default;

const MessageMapBase* CUsbConfigDlg::GetMessageMap() const
{
    // The map is built once, on the first call, and chained to the base map. Each CBN_DROPDOWN
    // refills its list before it opens.
    static const auto map = MessageMap<CUsbConfigDlg>(CColouredDialog::GetMessageMap())
                                .Command(kDetectButton, &CUsbConfigDlg::OnDetect)
                                .Command(kApplyButton, &CUsbConfigDlg::OnApply)
                                .Notify(CBN_SELCHANGE, kMethodCombo, &CUsbConfigDlg::OnMethodChange)
                                .Notify(CBN_DROPDOWN, kMethodCombo, &CUsbConfigDlg::OnDropdownMethod)
                                .Notify(CBN_DROPDOWN, kPortCombo, &CUsbConfigDlg::OnDropdownPort)
                                .Timer(&CUsbConfigDlg::OnTimer);
    return &map;
}

void CUsbConfigDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    DDX_CBIndex(dx, kMethodCombo, m_nMethod);
    DDX_CBIndex(dx, kPortCombo, m_nPort);
}

BOOL CUsbConfigDlg::PreTranslateMessage(MSG* msg)
{
    dialogsupport::EnterMovesLikeTab(msg);
    return CColouredDialog::PreTranslateMessage(msg);
}

BOOL CUsbConfigDlg::OnInitDialog()
{
    CColouredDialog::OnInitDialog();
    SetTitleFont(m_fontTitle, kTitle);
    // The dialog starts in Auto, which is why the port list and Apply are disabled below, the same
    // pairing OnMethodChange keeps.
    m_nMethod = 0;
    m_nPort = dialogsupport::LoadSystemRecord()->m_nComPort;
    FillCombo(GetDlgItem(kMethodCombo), kMethodCount, &CSystemData::AutoManualText);
    FillCombo(GetDlgItem(kPortCombo), kPortCount, &CSystemData::ComPortText);
    UpdateData(FALSE);
    GetDlgItem(kPortCombo)->EnableWindow(FALSE);
    GetDlgItem(kApplyButton)->EnableWindow(FALSE);
    // The link starts with no port and no timer runs, so StopTimers and OnCancel have nothing to
    // stop until a probe arms them.
    ResetLink();
    m_nPollTimer = 0;
    m_nTimeoutTimer = 0;
    ScanPresentPorts();
    if (m_bAutoStart) OnDetect();
    return TRUE;
}

void CUsbConfigDlg::ScanPresentPorts()
{
    for (int i = 0; i < kPortCount; ++i) {
        // Each port is opened only to see whether it exists, and is closed again at once.
        const std::unique_ptr<serial::Port> port =
            m_ports.Open(CSystemData::ComPortText(static_cast<std::uint32_t>(i)).str());
        m_bPortPresent[i] = port != nullptr;
        if (port) port->Close();
    }
}

void CUsbConfigDlg::EnableButtons(BOOL enable)
{
    // Cancel is disabled along with Detect and Apply while a search runs, so that button cannot
    // end a probe midway.
    for (UINT id : {kDetectButton, kApplyButton, static_cast<UINT>(IDCANCEL)})
        GetDlgItem(id)->EnableWindow(enable);
}

void CUsbConfigDlg::StorePort(int index)
{
    auto data = dialogsupport::LoadSystemRecord();
    data->m_nComPort = index;
    dialogsupport::SaveRegistration(*data);
}

void CUsbConfigDlg::OnDetect()
{
    // Cancelling this question ends the whole dialog through OnCancel, not only the search.
    if (AfxMessageBox(msg::kAskSearchPort, MB_OKCANCEL) == IDCANCEL) {
        OnCancel();
        return;
    }
    // The wait cursor lasts until SearchFailed, success in OnTimer, or OnCancel resets it.
    m_pWaitCursor = std::make_unique<CWaitCursor>();
    EnableButtons(FALSE);
    ScanPresentPorts();
    // -1 makes ProbeFrom start at port 0.
    ProbeFrom(-1);
}

void CUsbConfigDlg::ProbeFrom(int after)
{
    // Ports absent at the last scan are skipped. A port that fails to open or to take the frame is
    // passed over at once, without waiting for a timer.
    for (int i = after + 1; i < kPortCount; ++i) {
        if (!m_bPortPresent[i]) continue;
        m_nPort = i;
        UpdateData(FALSE);
        // Only the first candidate records the earlier port. For example, with COM2 stored,
        // probing COM1 and then COM3 keeps 1 here, so a failed search restores COM2.
        if (m_nPortBeforeSearch < 0) m_nPortBeforeSearch = dialogsupport::LoadSystemRecord()->m_nComPort;
        // This must come before OpenPort, because the link opens whatever port is stored.
        StorePort(i);
        m_nCandidate = i;
        if (!OpenPort()) continue;
        BuildStatusRequest();
        if (!WriteFrame()) {
            ResetLink();
            continue;
        }
        m_nPollTimer = SetTimer(kPollTimerId, kPollPeriodMs);
        m_nTimeoutTimer = SetTimer(kTimeoutTimerId, kPortTimeoutMs);
        return;
    }
    // Reached when no present port after `after` answered, including when no port is present at
    // all.
    SearchFailed();
}

void CUsbConfigDlg::StopTimers()
{
    if (m_nPollTimer) KillTimer(m_nPollTimer);
    if (m_nTimeoutTimer) KillTimer(m_nTimeoutTimer);
    m_nPollTimer = 0;
    m_nTimeoutTimer = 0;
}

void CUsbConfigDlg::SearchFailed()
{
    StopTimers();
    // The port is restored only if the search stored one, and the -1 reset keeps OnCancel from
    // restoring it again.
    if (m_nPortBeforeSearch >= 0) {
        StorePort(m_nPortBeforeSearch);
        m_nPort = m_nPortBeforeSearch;
        UpdateData(FALSE);
        m_nPortBeforeSearch = -1;
    }
    m_pWaitCursor.reset();
    AfxMessageBox(msg::kNoPort);
    EnableButtons(TRUE);
    // The buttons follow the setting method again.
    OnMethodChange();
}

void CUsbConfigDlg::OnTimer(UINT_PTR id)
{
    if (id == kPollTimerId) {
        const int result = PollReply();
        // While the reply is still pending, the next tick polls again; the time-out timer still
        // bounds the wait.
        if (result == kProbeWaiting) return;
        if (result == kProbeFailed) {
            // A failed reply has already closed the port, so the search goes on from the port
            // after the failed one.
            ProbeFrom(m_nCandidate);
            return;
        }
        StopTimers();
        m_pWaitCursor.reset();
        // During the automatic first-run search, the found port is applied without a message.
        if (!m_bAutoStart) AfxMessageBox(msg::kPortFound);
        EnableButtons(TRUE);
        ResetLink();
        // OnApply reads m_nPort back from the combo, where ProbeFrom put the answering port, then
        // stores it and ends with IDOK.
        OnApply();
    } else if (id == kTimeoutTimerId) {
        // On a time-out the link is reset before the timers stop, and the search moves past the
        // silent port.
        ResetLink();
        StopTimers();
        ProbeFrom(m_nCandidate);
    }
}

void CUsbConfigDlg::OnApply()
{
    UpdateData(TRUE);
    // A port index the link cannot use is never stored as the configuration.
    if (m_nPort < 0 || m_nPort >= kPortCount) {
        AfxMessageBox(msg::kChooseFromList);
        return;
    }
    // Clearing m_nPortBeforeSearch makes the stored port final, so no later path restores the
    // earlier one.
    StorePort(m_nPort);
    m_nPortBeforeSearch = -1;
    EndDialog(IDOK);
}

void CUsbConfigDlg::OnMethodChange()
{
    UpdateData(TRUE);
    // Manual enables choosing and applying a port; Auto leaves only Detect usable.
    const BOOL manual = m_nMethod == kManual;
    GetDlgItem(kPortCombo)->EnableWindow(manual);
    GetDlgItem(kApplyButton)->EnableWindow(manual);
    GetDlgItem(kDetectButton)->EnableWindow(!manual);
}

void CUsbConfigDlg::OnDropdownMethod()
{
    FillCombo(GetDlgItem(kMethodCombo), kMethodCount, &CSystemData::AutoManualText);
}

void CUsbConfigDlg::OnDropdownPort()
{
    FillCombo(GetDlgItem(kPortCombo), kPortCount, &CSystemData::ComPortText);
}

void CUsbConfigDlg::OnOK() {}

void CUsbConfigDlg::OnCancel()
{
    // Stops any running probe and puts back the port stored before the search before the base
    // class closes the dialog.
    ResetLink();
    StopTimers();
    if (m_nPortBeforeSearch >= 0) StorePort(m_nPortBeforeSearch);
    m_nPortBeforeSearch = -1;
    m_pWaitCursor.reset();
    CColouredDialog::OnCancel();
}

// ---- the probe link ----------------------------------------------------------------

int CUsbConfigDlg::OpenPort()
{
    return m_link.OpenPort();
}

int CUsbConfigDlg::BuildStatusRequest()
{
    return m_link.BuildStatusRequest();
}

int CUsbConfigDlg::WriteFrame()
{
    return m_link.WriteFrame();
}

int CUsbConfigDlg::PollReply()
{
    // No reply yet means kProbeWaiting. A finished reply counts as an answer or a failure
    // according to m_link.m_bReplyError.
    if (!m_link.PollReply()) return kProbeWaiting;
    return m_link.m_bReplyError ? kProbeFailed : kProbeAnswered;
}

void CUsbConfigDlg::ResetLink()
{
    m_link.Reset();
}
