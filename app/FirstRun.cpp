// The view's first update: its drawing resources and page inputs, the start
// page, the first-run sequence that walks a fresh installation through user
// registration, operator registration and USB interface configuration (its
// progress is the setup status of the User Registration File), the USB
// status probe, the offer to reopen a protocol whose editing was
// interrupted, and the start-up file. Also the start page's two buttons and
// the "I/O(USB) Setup" command.
#include <ctime>
#include <memory>

#include "platform/core/Clock.h"
#include "app/DialogSupport.h"
#include "platform/core/Messages.h"
#include "data/NuvolexDoc.h"
#include "app/NuvolexView.h"
#include "app/OperatorRegistrationDlg.h"
#include "platform/core/Process.h"
#include "operations/PumpCalibrationDlg.h"
#include "operations/PumpRecognitionDlg.h"
#include "app/StartHintDlg.h"
#include "platform/gui/StatusBar.h"
#include "data/SystemData.h"
#include "pump/gui/UsbCautionDlg.h"
#include "operations/UsbConfigDlg.h"
#include "app/UserRegistrationDlg.h"
#include "resources/MessageIds.h"

namespace {

const char kUserRegistered[] = "1stStepOK";
const char kOperatorRegistered[] = "OperatorOK";
const char kUsbSetupCancelled[] = "USBSetupNG";
const char kMarkerOpen[] = "ValidNVF";
const char kMarkerCalibration[] = "Validation";
const char kProtocolVersion[] = "File Version 0.52A";

constexpr UINT kProbeTimer = 10;
constexpr UINT kProbeMs = 3000;

// Any setup status other than the four fixed ones is the date stamp of a
// completed set-up.
bool IsDateStamp(const CString& status)
{
    return status != "" && status != kUserRegistered && status != kOperatorRegistered && status != kUsbSetupCancelled;
}

// The local time now as "year/month/day hour:minute'second", without leading zeros.
CString DateStampNow()
{
    const time_t now = static_cast<time_t>(clock_seam::Now());
    tm t{};
    localtime_r(&now, &t);
    CString stamp;
    stamp.Format("%d/%d/%d %d:%d'%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return stamp;
}

SystemRecord Load(bool withProtocol = false)
{
    return dialogsupport::LoadSystemRecord(withProtocol);
}

// Puts status pane 1 of the main window into the problem state.
void ShowUsbProblem(HICON problemIcon)
{
    CWnd* main = AfxGetMainWnd();
    auto* bar = main ? dynamic_cast<CStatusBar*>(main->GetDescendantWindow(AFX_IDW_STATUS_BAR)) : nullptr;
    if (!bar) return;
    bar->SetPaneText(1, LoadStringResource(msg::kUsbProblem));
    bar->SendMessage(SB_SETICON, 1, reinterpret_cast<LPARAM>(problemIcon));
}

} // namespace

void CNUVOLEXView::OnInitialUpdate()
{
    CView::OnInitialUpdate();

    if (!m_brushClassBackground.GetSafeHandle()) {
        m_brushClassBackground.CreateSolidBrush(RGB(215, 215, 200));
        m_hbrPrevClassBackground = SetClassBackground(m_brushClassBackground);
    }
    for (int i = 0; i < 4; ++i) {
        if (m_hbrPagePattern[i].GetSafeHandle()) continue;
        m_hbmPagePattern[i].LoadBitmap(173 + i);
        m_hbrPagePattern[i].CreatePatternBrush(&m_hbmPagePattern[i]);
    }
    DragAcceptFiles(TRUE);
    // The start-up file is opened last, once the page controls exist and the
    // recovery offer has been answered (see the end).

    m_hIconUsbOk = LoadIconImage(189);
    m_hIconUsbProblem = LoadIconImage(191);
    ShowUsbProblem(m_hIconUsbProblem);

    CreateHeaderInputs();
    CreateGroupsInputs();
    CreateAnimalsInputs();
    CreatePumpInputs();
    CreateStatusListInputs();
    CreateStatusGraphInputs();
    ShowStartPage();

    SystemRecord data = Load();

    // First-run step 1: user registration. Cancelling ends the program at
    // once, writing nothing.
    if (data->m_registration.m_strSetupStatus == "") {
        CUserRegistrationDlg registration(this);
        if (registration.DoModal() != IDOK) pf::ExitProcess(0);
        data = Load();
        data->m_registration.m_strLoginId = data->m_registration.m_strDirectorId;
        data->m_registration.m_strSetupStatus = kUserRegistered;
        dialogsupport::SaveRegistration(*data);
    }

    // Step 2: operator registration; operator slot 1 must be complete.
    if (data->m_registration.m_strSetupStatus == kUserRegistered) {
        COperatorRegistrationDlg operators(this);
        operators.DoModal();
        data = Load();
        const CUserRegistration& r = data->m_registration;
        if (r.m_strOperatorName[0] == "" || r.m_strOperatorId[0] == "" || r.m_strOperatorPassword[0] == "")
            pf::ExitProcess(0);
        data->m_registration.m_strSetupStatus = kOperatorRegistered;
        dialogsupport::SaveRegistration(*data);
        if (m_pButton3200) m_bCheck3200 = 1;
        if (m_pButton3201) {
            m_pButton3201->EnableWindow(TRUE);
            m_bCheck3201 = 0;
        }
        UpdateData(FALSE);
    }

    CUsbCautionDlg caution(this);
    caution.DoModal();

    // Step 3: the USB interface configuration, with automatic detection.
    if (data->m_registration.m_strSetupStatus == kOperatorRegistered) {
        CStartHintDlg hint(this);
        hint.DoModal();
        CWaitCursor wait;
        CUsbConfigDlg configuration(this);
        configuration.m_bAutoStart = 1;
        if (configuration.DoModal() == IDOK) {
            data = Load();
            data->m_registration.m_strSetupStatus = DateStampNow();
            data->m_registration.m_strCurrentFile = "";
            data->m_registration.m_strRecoveryMarker = "";
            dialogsupport::SaveRegistration(*data);
            if (m_pButton3201) m_bCheck3201 = 1;
            UpdateData(FALSE);
        } else {
            data = Load();
            data->m_registration.m_strSetupStatus = kUsbSetupCancelled;
            dialogsupport::SaveRegistration(*data);
        }
        data = Load();
    }

    CStartHintDlg hint(this);
    hint.DoModal();

    m_bCommInProgress = 0;
    if (IsDateStamp(data->m_registration.m_strSetupStatus) && m_nProbeTimer == 0)
        m_nProbeTimer = static_cast<UINT>(SetTimer(kProbeTimer, kProbeMs));

    // The recovery offer: a marker left by the last run means an edit was in progress.
    bool calibrationResumed = false;
    data = Load();
    const CString oldMarker = data->m_registration.m_strRecoveryMarker;
    if (oldMarker == "") {
        // The User Registration File is rewritten at every start.
        data->m_registration.m_strRecoveryMarker = "";
        dialogsupport::SaveRegistration(*data);
    } else if (AfxMessageBox(msg::kAskOpenRecovered, MB_YESNO) != IDYES) {
        data->m_registration.m_strRecoveryMarker = "";
        dialogsupport::SaveRegistration(*data);
    } else {
        CWaitCursor wait;
        data = Load(true);
        if (data->m_header.m_strFileVersion == kProtocolVersion) {
            HideStartPage();
            data->m_registration.m_strRecoveryMarker = kMarkerOpen;
            dialogsupport::SaveRegistration(*data);
            data->m_header.m_strStudyDate = CSystemData::FormatPackedDateLong(CSystemData::PackedNow());
            CNUVOLEXDoc().SaveProtocolFile(*data);
            if (oldMarker == kMarkerCalibration) {
                BuildAnimalsPage();
                m_bAnimalSetupActive = 1;
                ResumeCalibration();
                calibrationResumed = true;
            } else {
                BuildHeaderPage();
            }
            m_bModified = 1;
            UpdateFileMenu();
        }
        // A working protocol of another version opens nothing; the marker
        // stays, so the offer comes again at the next start.
    }
    data.reset();

    // The start-up file. A resumed calibration keeps its page: the entry is
    // used up without opening the file.
    if (calibrationResumed) {
        data = Load();
        data->m_strStartupFile = "";
        dialogsupport::SaveRegistration(*data);
    } else {
        SendMessage(WM_DIALOG_RESULT, 3003, 0);
    }
}

void CNUVOLEXView::ResumeCalibration()
{
    if (m_pPumpRecognitionDlg->GetSafeHwnd()) return;
    // The recognition window shows the animal's stored pump ID and factor:
    // they are what the calibration goes on with.
    m_pPumpRecognitionDlg->m_strPresetCalFactor = "";
    m_pPumpRecognitionDlg->m_bFactorInPump = 1;
    m_pPumpRecognitionDlg->m_pOwner = this;
    m_pPumpRecognitionDlg->m_pLinkOwner = this;
    m_pPumpRecognitionDlg->Create(this);
    for (CButton* button : {m_pBackButton, m_pNextButton, m_pCancelButton}) {
        if (button) button->EnableWindow(FALSE);
    }
    if (CWnd* main = AfxGetMainWnd()) {
        if (CMenu* system = main->GetSystemMenu(FALSE)) system->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
    m_strRecoveryPumpId = m_pPumpRecognitionDlg->m_strPumpIdText;
    m_strRecoveryCalFactor = m_pPumpRecognitionDlg->m_strCalFactorText;
    m_pPumpRecognitionDlg->DestroyWindow();
    m_bAnimalSetupActive = 1;
    if (!m_pPumpCalibrationDlg->GetSafeHwnd()) {
        m_pPumpCalibrationDlg->m_nActualVolume = 0;
        m_pPumpCalibrationDlg->m_strPresetPumpId = m_strRecoveryPumpId;
        m_pPumpCalibrationDlg->m_pOwner = this;
        m_pPumpCalibrationDlg->Create(this);
    }
}

void CNUVOLEXView::ShowStartPage()
{
    SystemRecord data = Load();
    const CString& status = data->m_registration.m_strSetupStatus;
    if (m_pButton3200) {
        m_pButton3200->ShowWindow(SW_SHOW);
    } else {
        m_pButton3200 = new CButton;
        m_pButton3200->Create("User Registration", WS_CHILD | WS_VISIBLE | WS_DLGFRAME | WS_GROUP | BS_CHECKBOX,
                              CRect(110, 70, 360, 100), this, 3200);
        m_pButton3200->SetFont(&m_fontArial15);
    }
    if (m_pButton3201) {
        m_pButton3201->ShowWindow(SW_SHOW);
    } else {
        m_pButton3201 = new CButton;
        m_pButton3201->Create("USB Interface Configuration",
                              WS_CHILD | WS_VISIBLE | WS_DLGFRAME | WS_GROUP | BS_CHECKBOX, CRect(110, 110, 360, 140),
                              this, 3201);
        m_pButton3201->SetFont(&m_fontArial14);
        if (status == "" || status == kUserRegistered) m_pButton3201->EnableWindow(FALSE);
    }
    m_bCheck3200 = !(status == "" || status == kUserRegistered);
    m_bCheck3201 = IsDateStamp(status);
    UpdateData(FALSE);
}

void CNUVOLEXView::HideStartPage()
{
    for (CButton* button : {m_pButton3200, m_pButton3201}) {
        if (button) button->ShowWindow(SW_HIDE);
    }
}

void CNUVOLEXView::DestroyStartPageButtons()
{
    DisposeControl(m_pButton3200);
    DisposeControl(m_pButton3201);
}

void CNUVOLEXView::OnStartUserRegistration()
{
    SystemRecord data = Load();
    const CUserRegistration& r = data->m_registration;
    // An operator logged in under access control cannot open it.
    if (r.m_strDirectorId == "" || r.m_strDirectorPassword == "" || r.m_strLoginId == r.m_strDirectorId) OnUserInfo();
}

void CNUVOLEXView::OnStartUsbConfiguration()
{
    OnIoUsbSetup();
}

void CNUVOLEXView::OnIoUsbSetup()
{
    // The USB status probe leaves the port alone meanwhile. A probe still
    // waiting for its reply is ended first: it holds the port open, and the
    // dialog's search would find the port taken.
    EndWaitingProbe();
    m_bCommInProgress = 1;
    CUsbConfigDlg configuration(this);
    configuration.m_bAutoStart = 0;
    if (configuration.DoModal() == IDOK) {
        SystemRecord data = Load();
        data->m_registration.m_strSetupStatus = DateStampNow();
        if (m_nCurrentPage == 0) {
            if (m_pButton3201) m_bCheck3201 = 1;
            UpdateData(FALSE);
            data->m_registration.m_strCurrentFile = "";
        }
        dialogsupport::SaveRegistration(*data);
    }
    m_bCommInProgress = 0;

    SystemRecord data = Load();
    if (IsDateStamp(data->m_registration.m_strSetupStatus) && m_nProbeTimer == 0)
        m_nProbeTimer = static_cast<UINT>(SetTimer(kProbeTimer, kProbeMs));
}
