/*
 * Shows a modeless progress dialog built from the in-memory template below while a pump transfer
 * runs. Start picks the download or upload caption and text from m_nMode and sets the bar's range
 * to m_nUnits. The dialog's own timer then advances the bar one unit per tick until it is full,
 * and Finish fills the bar at once. OK and Cancel stay disabled until EnableButtons, and OK
 * reports the result to the owning view.
 */
#include "operations/TransferProgressDlg.h"

#include "app/NuvolexView.h"

namespace {

constexpr UINT kText = 1168;
constexpr UINT kBar = 1968;

const char kDownloadCaption[] = "Downloading Infusion Protocol";
const char kDownloadText[] = "Downloading Infusion Protocol to the Pump";
const char kUploadCaption[] = "Uploading Pump ID and Cal. Factor";
const char kUploadText[] = "Uploading Pump ID and Cal. Factor from the Pump";

constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;

// Coordinates are in dialog units on a 220 × 100 frame. The two fixed warning labels share 0xFFFF
// because no code looks them up.
const DialogTemplate kDialog139 = {
    CTransferProgressDlg::kTemplateId,
    kDownloadCaption,
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE,
    "MS Sans Serif",
    8,
    220,
    100,
    {
        {ControlClass::Static, kText, kDownloadText, kLabel, 10, 8, 200, 10},
        {ControlClass::Static, 0xFFFF, "A pump is in the Communication Device.", kLabel, 10, 24, 200, 8},
        {ControlClass::Static, 0xFFFF, "Do not remove pump until window closes automatically.", kLabel, 10, 36, 200, 8},
        {ControlClass::Progress, kBar, "", WS_BORDER, 10, 52, 200, 12},
        {ControlClass::Button, IDOK, "OK", kButton | BS_DEFPUSHBUTTON, 60, 76, 46, 14},
        {ControlClass::Button, IDCANCEL, "Cancel", kButton, 114, 76, 46, 14, true},
    }};

// Runs during static initialization, before any dialog is created. The flag only holds the call's
// result.
[[maybe_unused]] const bool kListed139 = pf::ListTemplate(kDialog139);

} // namespace

CTransferProgressDlg::CTransferProgressDlg(CWnd* parent) : CColouredDialog(kDialog139, parent) {}

CTransferProgressDlg::CTransferProgressDlg(CNUVOLEXView* view) : CColouredDialog(kDialog139, view), m_pOwner(view) {}

const MessageMapBase* CTransferProgressDlg::GetMessageMap() const
{
    static const auto map =
        MessageMap<CTransferProgressDlg>(CColouredDialog::GetMessageMap()).Timer(&CTransferProgressDlg::OnTimer);
    return &map;
}

BOOL CTransferProgressDlg::Create()
{
    return CColouredDialog::Create(nullptr);
}

void CTransferProgressDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    DDX_Text(dx, kText, m_strText);
}

BOOL CTransferProgressDlg::OnInitDialog()
{
    CColouredDialog::OnInitDialog();
    m_pProgress = dynamic_cast<CProgressCtrl*>(GetDlgItem(kBar));
    m_nMode = 0;
    m_nUnits = 0;
    m_nPosition = 0;
    // These assume both buttons exist in the template; the bar pointer, by contrast, is checked
    // for null everywhere.
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    if (m_pProgress) m_pProgress->SetPos(0);
    m_nTimer = 0;
    return TRUE;
}

void CTransferProgressDlg::Start()
{
    const bool upload = m_nMode == 1;
    SetWindowText(upload ? kUploadCaption : kDownloadCaption);
    m_strText = upload ? kUploadText : kDownloadText;
    // Pushes m_strText into the kText label through DoDataExchange.
    UpdateData(FALSE);
    m_nPosition = 0;
    if (m_pProgress) {
        // With 5 units the bar fills after five timer ticks. With 0 units the first tick stops the
        // timer at once.
        m_pProgress->SetRange32(0, m_nUnits);
        m_pProgress->SetPos(0);
    }
    // A window started again keeps its one timer.
    if (!m_nTimer) m_nTimer = SetTimer(kTimerId, kStepMs);
}

void CTransferProgressDlg::EnableButtons()
{
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
}

void CTransferProgressDlg::Finish()
{
    m_nPosition = m_nUnits;
    if (m_pProgress) m_pProgress->SetPos(m_nUnits);
    StopTimer();
}

void CTransferProgressDlg::StopTimer()
{
    if (m_nTimer) KillTimer(m_nTimer);
    m_nTimer = 0;
}

void CTransferProgressDlg::OnTimer(UINT_PTR id)
{
    // Ticks of any other timer go to the base dialog.
    if (id != kTimerId) {
        CColouredDialog::OnTimer(id);
        return;
    }
    if (m_nPosition < m_nUnits) {
        ++m_nPosition;
        if (m_pProgress) m_pProgress->SetPos(m_nPosition);
    }
    // Also stops the timer when the bar was already full, so it never runs on past m_nUnits.
    if (m_nPosition >= m_nUnits) StopTimer();
}

void CTransferProgressDlg::OnOK()
{
    StopTimer();
    CColouredDialog::OnOK();
    // Only a dialog built with a view reports. It sends the template id and 1 as the result.
    if (m_pOwner) m_pOwner->SendMessage(WM_DIALOG_RESULT, kTemplateId, 1);
}

void CTransferProgressDlg::OnCancel()
{
    // Cancel closes without telling the owner.
    StopTimer();
    CColouredDialog::OnCancel();
}
