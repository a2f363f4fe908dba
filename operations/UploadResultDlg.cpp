/*
 * Runs the "Result of Upload" dialog over the current animal's entry in the system record.
 * OnInitDialog loads the record and reads the pump ID and stop-reason texts from the pump settings
 * at the current animal index and the remark from that animal, then shows them. Every way out goes
 * through StoreRemark, which writes the remark back and saves the protocol file. "Print" then
 * loads the record again and prints the upload page from it.
 */
#include "operations/UploadResultDlg.h"

#include <algorithm>

#include "app/DialogSupport.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "monitor/ReportPrinter.h"
#include "platform/gui/Controls.h"

namespace {

constexpr UINT kRemarkEdit = 1258;
constexpr UINT kPumpIdText = 1259;
constexpr UINT kStopReasonText = 1260;

constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;

// The IDOK button is labelled "Print" and IDCANCEL is labelled "OK", so OnOK and OnCancel follow
// the ids, not the labels.
const DialogTemplate kDialog187 = {
    CUploadResultDlg::kTemplateId,
    "Result of Upload",
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    200,
    96,
    {
        {ControlClass::Static, 0xFFFF, "Pump ID", kLabel, 12, 12, 60, 10},
        {ControlClass::Static, kPumpIdText, "", kLabel, 80, 12, 100, 10},
        {ControlClass::Static, 0xFFFF, "Reason of stop", kLabel, 12, 28, 60, 10},
        {ControlClass::Static, kStopReasonText, "", kLabel, 80, 28, 100, 10},
        {ControlClass::Static, 0xFFFF, "Remark", kLabel, 12, 46, 60, 10},
        {ControlClass::Edit, kRemarkEdit, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 80, 44, 108, 12},
        {ControlClass::Button, IDOK, "Print", kButton | BS_DEFPUSHBUTTON, 40, 70, 50, 14},
        {ControlClass::Button, IDCANCEL, "OK", kButton, 110, 70, 50, 14},
    }};

// The flag is never read; it exists so the template is passed to pf::ListTemplate during static
// initialisation.
[[maybe_unused]] const bool kListed187 = pf::ListTemplate(kDialog187);

int CurrentAnimalIndex(const CSystemData& data)
{
    return data.HeldCurrentAnimalIndex();
}

} // namespace

CUploadResultDlg::CUploadResultDlg(CWnd* parent) : CColouredDialog(kDialog187, parent) {}

void CUploadResultDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    DDX_Text(dx, kRemarkEdit, m_strRemark);
    DDX_Text(dx, kPumpIdText, m_strPumpIdText);
    DDX_Text(dx, kStopReasonText, m_strStopReasonText);
}

BOOL CUploadResultDlg::OnInitDialog()
{
    CColouredDialog::OnInitDialog();
    // The edit accepts at most kRemarkLimit (20) characters, and StoreRemark cuts the text to the
    // same limit again.
    static_cast<CEdit*>(GetDlgItem(kRemarkEdit))->LimitText(kRemarkLimit);
    const SystemRecord data = dialogsupport::LoadSystemRecord(true);
    // The same index selects both the m_pumpSettings entry and the m_animals entry.
    const int k = CurrentAnimalIndex(*data);
    m_strPumpIdText = CSystemData::FormatPumpSerialText(data->m_pumpSettings[k].m_nPumpId);
    m_strStopReasonText = CSystemData::StopReasonText(static_cast<unsigned>(data->m_pumpSettings[k].m_nStopReason));
    m_strRemark = data->m_animals[k].m_strUploadRemark;
    UpdateData(FALSE);
    return TRUE;
}

BOOL CUploadResultDlg::PreTranslateMessage(MSG* msg)
{
    dialogsupport::EnterMovesLikeTab(msg);
    return CColouredDialog::PreTranslateMessage(msg);
}

void CUploadResultDlg::StoreRemark()
{
    // This reads the field before the record is loaded fresh, so only the current animal's remark
    // changes in what is saved.
    UpdateData(TRUE);
    SystemRecord data = dialogsupport::LoadSystemRecord(true);
    data->m_animals[CurrentAnimalIndex(*data)].m_strUploadRemark = m_strRemark.Left(kRemarkLimit);
    CNUVOLEXDoc().SaveProtocolFile(*data);
}

void CUploadResultDlg::OnOK()
{
    StoreRemark();
    const SystemRecord data = dialogsupport::LoadSystemRecord(true);
    CReportPrinter().PrintUploadInfo(*data);
    EndDialog(IDOK);
}

void CUploadResultDlg::OnCancel()
{
    StoreRemark();
    EndDialog(IDCANCEL);
}
