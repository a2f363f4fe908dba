/*
 * Runs the Variable Flow Mode editor for the current animal's ten infusion steps as a modeless
 * dialog. It loads the protocol and backs it up. After each edit, RecalcSteps limits every step's
 * rate to the pump's range and its duration to what the battery leaves, saves the protocol, and
 * refills the fields and date columns. Enter and a confirmed Back store the fields through
 * StoreProtocol; Cancel and an unconfirmed Back restore the backup. Finish reports the outcome to
 * the view with WM_DIALOG_RESULT, after which the editing handlers return at once. Warnings found
 * before the window first shows wait for a posted click of a hidden Start button.
 */
#include "modes/VariableFlowModeDlg.h"

#include "platform/gui/App.h"
#include "platform/gui/Controls.h"
#include "app/DialogSupport.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

using varflow::kSteps;

namespace {

// ---- controls ------------------------------------------------------------------

constexpr UINT kBack = 3;
constexpr UINT kStart = 1169;
constexpr UINT kTitle = 1214;
constexpr UINT kTimeUnitCombo = 1939;
constexpr UINT kRepeatBox = 1283;
constexpr UINT kMinLabel = 1157;
constexpr UINT kMaxLabel = 1155;
constexpr UINT kMaxDurationLabel = 1156;
constexpr UINT kTimeUnitLabel = 1282;
constexpr UINT kBatteryCaption = 1278;
constexpr UINT kUnitLabel = 1935;
constexpr UINT kAnimalIdLabel = 1959;
constexpr UINT kWeightLabel = 1962;
constexpr UINT kUnnamed = 0xFFFF;

// One control ID per step row in each array, where index i is step i+1. StepOf maps an ID back to
// that index.
constexpr UINT kRateIds[kSteps] = {1148, 1907, 1917, 1929, 1941, 1944, 1947, 1950, 1953, 1956};
constexpr UINT kDurationIds[kSteps] = {1902, 1909, 1921, 1931, 1942, 1945, 1948, 1951, 1954, 1957};
constexpr UINT kProgramIds[kSteps] = {1906, 1913, 1927, 1961, 1963, 1964, 1965, 1966, 1967, 1968};
constexpr UINT kTimesIds[kSteps] = {1908, 1914, 1928, 1969, 1970, 1971, 1972, 1973, 1974, 1975};
constexpr UINT kStartIds[kSteps] = {1910, 1915, 1930, 1976, 1977, 1978, 1979, 1980, 1981, 1982};
constexpr UINT kEndIds[kSteps] = {1911, 1916, 1932, 1983, 1984, 1985, 1986, 1987, 1988, 1989};

// These are character limits: rate and duration cells take up to 10 characters, and the times
// cells take up to 3.
constexpr int kValueLimit = 10;
constexpr int kTimesLimit = 3;

// Also sent as the wParam of WM_DIALOG_RESULT, so the view can tell which dialog ended.
constexpr UINT kTemplateId = 146;
constexpr COLORREF kRed = RGB(255, 0, 0);
// OnCtlColor uses these to grey out read-only edit cells.
constexpr COLORREF kReadOnlyBack = RGB(240, 240, 240);
constexpr COLORREF kReadOnlyText = RGB(128, 128, 128);

// The client rectangle (pixels, edges included) in which the help pop-up shows.
const CRect kHelpArea(230, 110, 281, 141);

// ---- templates -------------------------------------------------------------------

constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// All program, times, start and end cells begin read-only. UpdateRepeatFields later lifts
// read-only only from program and times cells.
constexpr DWORD kShownEdit = kEdit | ES_READONLY;

DialogItem Label(UINT id, const char* text, int x, int y, int cx, int cy, DWORD style = SS_LEFT)
{
    return {ControlClass::Static, id, text, style, x, y, cx, cy};
}

DialogItem Edit(UINT id, DWORD style, int x, int y, int cx)
{
    return {ControlClass::Edit, id, "", style, x, y, cx, 14};
}

DialogItem Button(UINT id, const char* text, DWORD style, int x, int y, int cx, int cy)
{
    return {ControlClass::Button, id, text, style | WS_TABSTOP, x, y, cx, cy};
}

std::vector<DialogItem> VariableFlowItems()
{
    std::vector<DialogItem> items = {
        Button(kBack, "<< Back", BS_DEFPUSHBUTTON, 7, 269, 50, 14),
        Button(IDOK, "Enter", BS_DEFPUSHBUTTON, 129, 269, 50, 14),
        Button(IDCANCEL, "Cancel", BS_PUSHBUTTON, 251, 269, 50, 14),
        Label(kTitle, "Variable Flow Mode", 7, 7, 265, 19, SS_CENTER),
        Label(kUnnamed, "Animal ID", 7, 35, 31, 8),
        Label(kAnimalIdLabel, "", 44, 34, 77, 8),
        Label(kUnnamed, "Weight", 138, 34, 25, 8),
        Label(kWeightLabel, "", 174, 34, 62, 8),
        Label(kUnnamed, "Unit", 7, 52, 19, 8),
        Label(kUnitLabel, "", 44, 52, 77, 8),
        Label(kUnnamed, "Time Unit", 138, 52, 34, 8),
        {ControlClass::ComboBox, kTimeUnitCombo, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 174, 50, 48, 58},
        Label(kUnnamed, "Infusion Range", 39, 66, 53, 8),
        Label(kMinLabel, "min 1ul/hr", 27, 76, 62, 8),
        Label(kMaxLabel, "max 30ul/hr", 27, 86, 62, 8),
        Label(kUnnamed, "Duration", 91, 76, 32, 8),
        Label(kTimeUnitLabel, "(hr)", 92, 85, 27, 8),
        Button(kRepeatBox, "Repeat ON", BS_AUTOCHECKBOX | BS_LEFTTEXT, 134, 66, 50, 10),
        Label(1279, "Program", 134, 76, 27, 8),
        Label(1273, "No.", 134, 85, 11, 8),
        Label(1274, "Times(n)", 157, 85, 31, 8),
        Label(1275, "Date/Time", 223, 76, 34, 8),
        Label(1276, "Start", 206, 86, 22, 8),
        Label(1277, "End", 263, 86, 18, 8),
    };
    static const char* const kRowNames[kSteps] = {"Step1", "Step2", "Step3", "Step4", "Step5",
                                                  "Step6", "Step7", "Step8", "Step9", "Step10"};
    for (int i = 0; i < kSteps; ++i) {
        // Row i sits 16 dialog units below the row above it, starting at 95. Step 10 is at 95 + 16
        // × 9 = 239, above the battery line at 256.
        const int y = 95 + 16 * i;
        items.push_back(Label(kUnnamed, kRowNames[i], 7, y + 3, 28, 8));
        items.push_back(Edit(kRateIds[i], kEdit, 41, y, 40));
        items.push_back(Edit(kDurationIds[i], kEdit, 87, y, 40));
        items.push_back(Edit(kProgramIds[i], kShownEdit | ES_CENTER, 134, y, 14));
        items.push_back(Edit(kTimesIds[i], kShownEdit | ES_RIGHT, 154, y, 23));
        items.push_back(Edit(kStartIds[i], kShownEdit, 186, y, 57));
        items.push_back(Edit(kEndIds[i], kShownEdit, 246, y, 57));
    }
    items.push_back(Label(kBatteryCaption, "Remaining Battery life", 7, 256, 163, 8, SS_RIGHT));
    items.push_back(Label(kMaxDurationLabel, "max 123hr", 189, 256, 45, 8));
    // The hidden Start button is never pressed by the user. OnShowWindow posts a click of it so
    // that OnStart can show a deferred warning.
    DialogItem start = Button(kStart, "Start", BS_DEFPUSHBUTTON, 69, 268, 50, 14);
    start.hidden = true;
    items.push_back(start);
    return items;
}

const DialogTemplate kDialog146 = {kTemplateId,
                                   "Variable Flow Mode",
                                   WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                   "MS Sans Serif",
                                   8,
                                   310,
                                   289,
                                   VariableFlowItems()};

// A captionless, bordered pop-up that OnMouseMove shows beside the main dialog.
const DialogTemplate kDialog196 = {
    196,
    "",
    WS_POPUP | WS_VISIBLE | WS_BORDER,
    "MS Sans Serif",
    8,
    165,
    156,
    {
        Label(kUnnamed, "Repeat Mode Function", 7, 7, 151, 8),
        Label(kUnnamed,
              "If you plan to use repeat mode, it is recommended to fill out Flow Rate and Duration for the all the "
              "required steps first before checking Repeat ON. This would allow you to verify the various date/time "
              "points easily.",
              7, 26, 151, 50),
        Label(kUnnamed,
              "When 'Repeat On' checkbox is selected, all the steps which have the same number (in column 3 with "
              "title 'Program No.') will be on the same repeat cycle loop.",
              7, 81, 151, 39),
        Label(kUnnamed, "See <Repeat Function> in user manual  for more detailed help/instructions.", 7, 130, 151, 19),
    }};

// Both templates are registered at static initialisation; the values are kept only so that the
// calls run.
[[maybe_unused]] const bool kListed146 = pf::ListTemplate(kDialog146);
[[maybe_unused]] const bool kListed196 = pf::ListTemplate(kDialog196);

// ---- data -------------------------------------------------------------------------

std::uint32_t U(std::int32_t value)
{
    // Stored fields are signed, and a negative one becomes a very large unsigned value. For
    // example, -1 becomes 4294967295, so the check "<= 2" on the time unit rejects negative units
    // too.
    return static_cast<std::uint32_t>(value);
}

SystemRecord LoadProtocol()
{
    return dialogsupport::LoadSystemRecord(true);
}

void SaveProtocol(const CSystemData& data)
{
    // Each call uses a temporary document object. Every save here rewrites the protocol file that
    // the backup from OnInitDialog protects.
    CNUVOLEXDoc().SaveProtocolFile(data);
}

bool DoseEntry(const CSystemData& data)
{
    // Group entry mode 0 means the step column is typed as doses; any other mode means it is typed
    // as flow rates.
    return data.m_header.m_nGroupEntryMode == 0;
}

// The pump's continuous range: the lowest continuous rate and the highest rate.
varflow::PumpRange RangeOf(const CSystemData& data, std::uint32_t shownMax = 0)
{
    // The third field stays 0 unless a caller passes a maximum. RecalcSteps passes the one parsed
    // from the max label.
    return {data.StepByIndex(), U(infusion::MaxFlowRate(data)) * 10, shownMax};
}

CString BatteryCaption(bool repeatOn)
{
    return repeatOn ? "Maximum duration for final step in infusion protocol" : "Remaining Battery life";
}

// An ID not found gives 0, so it is treated as step 1.
int StepOf(const UINT (&ids)[kSteps], UINT id)
{
    for (int i = 0; i < kSteps; ++i)
        if (ids[i] == id) return i;
    return 0;
}

CEdit* EditAt(const CWnd* dialog, UINT id)
{
    return static_cast<CEdit*>(dialog->GetDlgItem(id));
}

} // namespace

// ---- the help pop-up ---------------------------------------------------------------

CRepeatHelpDlg::CRepeatHelpDlg(CWnd* parent) : CColouredDialog(kDialog196, parent) {}

// Opened and closed by OnMouseMove as the pointer enters and leaves the help area.
BOOL CRepeatHelpDlg::Create()
{
    return CDialog::Create(nullptr);
}

// ---- construction and messages -------------------------------------------------------

CVariableFlowModeDlg::CVariableFlowModeDlg(CWnd* view)
    : CColouredDialog(kDialog146, nullptr), m_pView(view), m_pRepeatHelp(std::make_unique<CRepeatHelpDlg>(this))
{
    // Label colours are set before the window exists, so they apply from the first paint.
    for (UINT id : {kMinLabel, kMaxLabel, kMaxDurationLabel, kTimeUnitLabel})
        SetLabelTextColour(id, kRed);
}

CVariableFlowModeDlg::~CVariableFlowModeDlg()
{
    // Closes a still-open window so that it does not outlive this object.
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CVariableFlowModeDlg::Create()
{
    // Resets the flags so that each Create starts afresh. A warning again waits for the first
    // show, and the handlers stop skipping work because of an earlier Finish.
    m_bShown = 0;
    m_bWarningPending = 0;
    m_bEnded = false;
    return CDialog::Create(nullptr);
}

const MessageMapBase* CVariableFlowModeDlg::GetMessageMap() const
{
    using D = CVariableFlowModeDlg;
    // Built once, on the first call, on top of the base class map.
    static const auto map = [base = CColouredDialog::GetMessageMap()] {
        MessageMap<D> m(base);
        m.Command(kBack, &D::OnBack)
            .Command(kStart, &D::OnStart)
            .Command(kRepeatBox, &D::OnRepeatOn)
            .Notify(CBN_DROPDOWN, kTimeUnitCombo, &D::OnDropdownTimeUnit)
            .Notify(CBN_SELCHANGE, kTimeUnitCombo, &D::OnSelchangeTimeUnit);
        // Each step's rate, duration, program and times cells send EN_KILLFOCUS to one handler per
        // column, which receives the cell's ID. Start and end cells have no handler.
        for (int i = 0; i < kSteps; ++i) {
            m.NotifyRange(EN_KILLFOCUS, kRateIds[i], kRateIds[i], &D::OnKillfocusRate)
                .NotifyRange(EN_KILLFOCUS, kDurationIds[i], kDurationIds[i], &D::OnKillfocusDuration)
                .NotifyRange(EN_KILLFOCUS, kProgramIds[i], kProgramIds[i], &D::OnKillfocusProgramNo)
                .NotifyRange(EN_KILLFOCUS, kTimesIds[i], kTimesIds[i], &D::OnKillfocusTimes);
        }
        m.MouseMove(&D::OnMouseMove)
            .Message(WM_SHOWWINDOW, &D::OnShowWindow)
            .CtlColor(&D::OnCtlColor)
            .Destroy(&D::OnDestroy);
        return m;
    }();
    return &map;
}

// Every field and label is exchanged. UpdateData(FALSE) therefore rewrites everything from the
// members, which is why the methods below call UpdateData(TRUE) before changing members, so that
// typed text is not lost.
void CVariableFlowModeDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    DDX_CBIndex(dx, kTimeUnitCombo, m_nTimeUnitSel);
    for (int i = 0; i < kSteps; ++i) {
        DDX_Text(dx, kRateIds[i], m_strStepRate[i]);
        DDX_Text(dx, kDurationIds[i], m_strStepDuration[i]);
        DDX_Text(dx, kProgramIds[i], m_strProgramNo[i]);
        DDX_Text(dx, kTimesIds[i], m_strTimes[i]);
        DDX_Text(dx, kStartIds[i], m_strStepStart[i]);
        DDX_Text(dx, kEndIds[i], m_strStepEnd[i]);
    }
    DDX_Text(dx, kUnitLabel, m_strUnit);
    DDX_Text(dx, kTimeUnitLabel, m_strTimeUnitText);
    DDX_Text(dx, kAnimalIdLabel, m_strAnimalIdText);
    DDX_Text(dx, kWeightLabel, m_strWeightText);
    DDX_Text(dx, kMaxDurationLabel, m_strMaxDuration);
    DDX_Text(dx, kMinLabel, m_strMinLabel);
    DDX_Text(dx, kMaxLabel, m_strMaxLabel);
    DDX_Text(dx, kBatteryCaption, m_strBatteryCaption);
    DDX_Check(dx, kRepeatBox, m_bRepeatOn);
}

BOOL CVariableFlowModeDlg::PreTranslateMessage(MSG* msg)
{
    dialogsupport::EnterMovesLikeTab(msg);
    return CColouredDialog::PreTranslateMessage(msg);
}

// ---- opening and ending ----------------------------------------------------------------

BOOL CVariableFlowModeDlg::OnInitDialog()
{
    CColouredDialog::OnInitDialog();
    CWaitCursor wait;
    SetTitleFont(m_fontTitle, kTitle);
    for (int i = 0; i < kSteps; ++i) {
        EditAt(this, kRateIds[i])->LimitText(kValueLimit);
        EditAt(this, kDurationIds[i])->LimitText(kValueLimit);
        // Program numbers run from 1 up to the step number, so only step 10 needs two characters,
        // to hold "10".
        EditAt(this, kProgramIds[i])->LimitText(i == kSteps - 1 ? 2 : 1);
        EditAt(this, kTimesIds[i])->LimitText(kTimesLimit);
    }

    // The stored steps within the pump's limits, then the copy to go back to.
    CInfusionCalc().RecalcWorkingSteps();
    const auto data = LoadProtocol();
    // The backup is taken once, on opening. RecalcSteps saves the protocol after every edit, so
    // this backup is what Cancel and an unconfirmed Back restore, and StoreProtocol removes it.
    CNUVOLEXDoc().BackupProtocolFile();
    FillFromRecord(*data);
    FillTimeUnits(m_nTimeUnitSel);
    // Runs after FillTimeUnits so that the combo shows the selection the computations read.
    ComputeAll();
    return TRUE;
}

void CVariableFlowModeDlg::FillFromRecord(const CSystemData& data)
{
    // With no current animal the fields keep what they held.
    const int k = infusion::CurrentAnimalIndex(data);
    if (k < 0) return;
    const CProtocolHeader& header = data.m_header;
    const CAnimalRecord& animal = data.m_animals[k];
    const CPumpSettingRecord& steps = data.m_pumpSettings[k];
    const bool doseEntry = DoseEntry(data);
    const std::uint32_t doseUnit = U(header.m_nGroupDoseUnit);
    const std::uint32_t flowUnit = U(header.m_nGroupFlowUnit);
    m_strUnit =
        doseEntry ? "Dose" + CSystemData::DoseUnitText(doseUnit) : "Flow Rate" + CSystemData::FlowUnitText(flowUnit);
    // A time unit outside the three known ones reads as hours.
    m_nTimeUnitSel = U(animal.m_nTimeUnit) <= 2 ? animal.m_nTimeUnit : 0;
    m_strAnimalIdText = animal.m_strAnimalId;
    // Shows the first of the per-step weights; the calculations use m_nWeight[i] for step i.
    m_strWeightText = CString::Formatted("%d(g)", animal.m_nWeight[0]);
    for (int i = 0; i < kSteps; ++i) {
        m_strStepRate[i] = doseEntry ? CSystemData::FormatDose(U(animal.m_nStepDose[i]), doseUnit)
                                     : CSystemData::FormatFlowByUnit(U(steps.m_nStepFlowRate[i]), flowUnit);
        m_strStepDuration[i] = CSystemData::FormatHoursByUnit(U(steps.m_nStepDuration[i]), U(m_nTimeUnitSel));
    }
    UpdateData(FALSE);
}

void CVariableFlowModeDlg::FillTimeUnits(int selection)
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kTimeUnitCombo));
    combo->ResetContent();
    // Units 0 to 2, the same range FillFromRecord accepts for a stored time unit.
    for (std::uint32_t unit = 0; unit < 3; ++unit)
        combo->AddString(CSystemData::HrDayWeekUnitText(unit));
    combo->SetCurSel(selection);
}

// Clearing m_bInWarning lets RecalcSteps warn. UpdateRangeLabels must run before RecalcSteps,
// which parses the pump maximum from the max label.
void CVariableFlowModeDlg::ComputeAll()
{
    m_bInWarning = 0;
    m_nLastMaxDuration = 0;
    UpdateDateColumns();
    UpdateRangeLabels();
    RecalcSteps();
}

void CVariableFlowModeDlg::OnOK()
{
    if (m_bEnded) return;
    UpdateData(TRUE);
    // RecalcSteps leaves in m_nLastMaxDuration the battery time for the last step it sized: the
    // first step without a duration, or step 10. Zero refuses Enter.
    if (m_nLastMaxDuration == 0) {
        AfxMessageBox(msg::kBatteryInsufficient);
        return;
    }
    StoreProtocol();
    Finish(IDOK, 1);
}

void CVariableFlowModeDlg::OnCancel()
{
    if (m_bEnded) return;
    // The restored protocol passes through ComputeAll, whose RecalcSteps limits it and saves it
    // again before the dialog ends with result 2.
    CNUVOLEXDoc().RestoreProtocolFile();
    // The restored protocol in the fields, and computed once more.
    const auto data = LoadProtocol();
    FillFromRecord(*data);
    static_cast<CComboBox*>(GetDlgItem(kTimeUnitCombo))->SetCurSel(m_nTimeUnitSel);
    ComputeAll();
    Finish(IDCANCEL, 2);
}

void CVariableFlowModeDlg::OnBack()
{
    if (m_bEnded) return;
    // Answering No drops the edits and still ends with result 3, the same result as a stored Back.
    if (AfxMessageBox(msg::kAskSaved, MB_YESNO) != IDYES) {
        CNUVOLEXDoc().RestoreProtocolFile();
        Finish(IDOK, 3);
        return;
    }
    UpdateData(TRUE);
    if (m_nLastMaxDuration == 0) {
        // Unlike Enter, this message depends on the repeat state.
        ShowBatteryWarning();
        return;
    }
    StoreProtocol();
    Finish(IDOK, 3);
}

// m_bEnded is set before EndDialog, so focus messages arriving while the dialog closes do nothing.
void CVariableFlowModeDlg::Finish(int endCode, int result)
{
    m_bEnded = true;
    EndDialog(endCode);
    // lParam is 1 for Enter, 2 for Cancel, and 3 for Back.
    if (m_pView) m_pView->SendMessage(WM_DIALOG_RESULT, kTemplateId, result);
}

// Writes the fields into the current animal's record and saves it. It then recomputes the working
// steps and drops the backup, so a later restore has no earlier copy to return to.
void CVariableFlowModeDlg::StoreProtocol()
{
    const auto data = LoadProtocol();
    UpdateData(TRUE);
    const int k = infusion::CurrentAnimalIndex(*data);
    if (k < 0) return;
    const CProtocolHeader& header = data->m_header;
    CAnimalRecord& animal = data->m_animals[k];
    CPumpSettingRecord& steps = data->m_pumpSettings[k];
    const bool doseEntry = DoseEntry(*data);
    const std::uint32_t doseUnit = U(header.m_nGroupDoseUnit);
    const std::uint32_t concentration = U(header.m_nConcentration);

    // The time unit is stored first because the durations below are parsed in it.
    animal.m_nTimeUnit = m_nTimeUnitSel;
    // The repeat codes first, so that the totals count the runs they give.
    const varflow::Values programs = varflow::ProgramNumbersOf(m_strProgramNo);
    for (int i = 0; i < kSteps; ++i)
        steps.m_nStepRepeatCode[i] =
            varflow::RepeatCodeOf(programs, CSystemData::ParseScaledDecimal(m_strTimes[i], 0), i);
    steps.m_nRepeatEnabled = m_bRepeatOn ? 1 : 0;

    varflow::Values doses{}, rates{};
    const varflow::Values durations = TypedDurations();
    for (int i = 0; i < kSteps; ++i) {
        const std::uint32_t weight = U(animal.m_nWeight[i]);
        if (doseEntry) {
            // In dose entry the rate is derived from the dose text; in flow entry the dose is
            // derived from the parsed rate.
            doses[i] = CSystemData::ParseDose(m_strStepRate[i], doseUnit);
            rates[i] = CSystemData::DoseTextToFlow(m_strStepRate[i], doseUnit, concentration, weight);
        } else {
            rates[i] = CSystemData::ParseFlow(m_strStepRate[i], U(header.m_nGroupFlowUnit));
            doses[i] = CSystemData::FlowToDose(rates[i], 0, concentration, weight);
        }
    }
    int counts[kSteps] = {};
    // Reads the repeat codes written above into steps.
    infusion::RepeatCounts(steps, counts);
    const varflow::StepTotals totals = varflow::TotalOfSteps(durations, rates, counts);
    for (int i = 0; i < kSteps; ++i) {
        // For example, with stepsInUse = 3, steps 1–3 are active and steps 4–10 are zeroed. Step 1
        // keeps its rate and dose even when stepsInUse is 0.
        const bool inUse = i < totals.stepsInUse;
        // Step 1 keeps its rate and dose without a duration.
        const bool keepsValues = inUse || i == 0;
        steps.m_nStepActive[i] = inUse ? 1 : 0;
        animal.m_nStepDose[i] = static_cast<std::int32_t>(keepsValues ? doses[i] : 0);
        steps.m_nStepFlowRate[i] = static_cast<std::int32_t>(keepsValues ? rates[i] : 0);
        steps.m_nStepDuration[i] = static_cast<std::int32_t>(inUse ? durations[i] : 0);
        // Volume is duration times rate, in the stored units, cast to the signed field.
        steps.m_nStepVolume[i] = static_cast<std::int32_t>(inUse ? durations[i] * rates[i] : 0);
    }
    // Bit 0 of the setup state tracks whether step 1 has a duration.
    if (steps.m_nStepDuration[0] != 0)
        animal.m_nSetupState |= 1;
    else
        animal.m_nSetupState &= ~1;
    steps.m_nTotalDuration = static_cast<std::int32_t>(totals.time);
    steps.m_nTotalVolume = static_cast<std::int32_t>(totals.volume);
    // m_strEndText is the end that the last column rebuild computed.
    animal.m_nEndDateTime = CSystemData::ParseDateTime(m_strEndText);
    SaveProtocol(*data);

    CInfusionCalc calc;
    calc.RecalcWorkingSteps();
    calc.StoreWorkingToAnimal();
    // Runs only after a successful path through the save. No backup is left once the protocol is
    // stored.
    CNUVOLEXDoc().RemoveProtocolBackup();
}

// ---- the step computations ---------------------------------------------------------------

varflow::Values CVariableFlowModeDlg::TypedDurations() const
{
    // Parses the current members in the selected time unit, so callers exchange the fields first.
    varflow::Values durations{};
    for (int i = 0; i < kSteps; ++i)
        durations[i] = CSystemData::ParseHoursByUnit(m_strStepDuration[i], U(m_nTimeUnitSel));
    return durations;
}

void CVariableFlowModeDlg::UpdateRangeLabels()
{
    const auto data = LoadProtocol();
    // Reads the fields first, so that the UpdateData(FALSE) below does not overwrite typed text
    // with old members.
    UpdateData(TRUE);
    const CProtocolHeader& header = data->m_header;
    const varflow::RangeLabels labels = varflow::MakeRangeLabels(
        DoseEntry(*data), U(header.m_nGroupDoseUnit), U(header.m_nGroupFlowUnit), RangeOf(*data),
        U(header.m_nConcentration), U(header.m_nMinAnimalWeight), U(header.m_nMaxAnimalWeight));
    m_strMinLabel = labels.minimum;
    m_strMaxLabel = labels.maximum;
    UpdateData(FALSE);
}

// Works through the steps in order. Each step's rate is limited, that step and every later one are
// cleared, and the step's rate, dose and repeat code are written. Its duration is then capped by
// the battery time left after the earlier steps, and the loop stops at the first step with no
// duration. Totals follow, the protocol is saved, and the fields and date columns are refilled
// with the limited values.
void CVariableFlowModeDlg::RecalcSteps()
{
    CWaitCursor wait;
    const auto data = LoadProtocol();
    UpdateData(TRUE);
    const int k = infusion::CurrentAnimalIndex(*data);
    if (k < 0) return;
    const CProtocolHeader& header = data->m_header;
    CAnimalRecord& animal = data->m_animals[k];
    CPumpSettingRecord& steps = data->m_pumpSettings[k];
    const bool doseEntry = DoseEntry(*data);
    const std::uint32_t doseUnit = U(header.m_nGroupDoseUnit);
    const std::uint32_t flowUnit = U(header.m_nGroupFlowUnit);
    const std::uint32_t concentration = U(header.m_nConcentration);
    const std::uint32_t timeUnit = U(m_nTimeUnitSel);
    // The maximum is the one the label shows.
    const varflow::PumpRange range = RangeOf(*data, doseEntry ? CSystemData::ParseDose(m_strMaxLabel, doseUnit)
                                                              : CSystemData::ParseFlow(m_strMaxLabel, flowUnit));
    const varflow::Values programs = varflow::ProgramNumbersOf(m_strProgramNo);
    // The working record is only borrowed to size each step.
    const CPumpSettingRecord working = data->m_working;
    // Set when any duration had to be cut to the battery cap.
    bool shortened = false;

    for (int i = 0; i < kSteps; ++i) {
        const std::uint32_t weight = U(animal.m_nWeight[i]);
        const varflow::DoseAndRate step =
            doseEntry ? varflow::LimitDoseEntry(CSystemData::ParseDose(m_strStepRate[i], doseUnit), range,
                                                concentration, weight, U(header.m_nMaxAnimalWeight))
                      : varflow::LimitFlowEntry(CSystemData::ParseFlow(m_strStepRate[i], flowUnit), range,
                                                concentration, weight);
        // This step without a duration, and nothing after it.
        for (int j = i; j < kSteps; ++j) {
            animal.m_nStepDose[j] = 0;
            steps.m_nStepFlowRate[j] = 0;
            steps.m_nStepDuration[j] = 0;
            steps.m_nStepRepeatCode[j] = 0;
        }
        // The limited values replace what was typed once the fields are refilled below.
        animal.m_nStepDose[i] = static_cast<std::int32_t>(step.dose);
        steps.m_nStepFlowRate[i] = static_cast<std::int32_t>(step.rate);
        steps.m_nStepRepeatCode[i] =
            varflow::RepeatCodeOf(programs, CSystemData::ParseScaledDecimal(m_strTimes[i], 0), i);

        // What the battery leaves for one run of this step after the steps
        // before it with their runs; a step without rate and duration is
        // sized at the lowest continuous rate.
        infusion::CopyPumpSettings(data->m_working, steps);
        std::uint32_t duration = CSystemData::ParseHoursByUnit(m_strStepDuration[i], timeUnit);
        // Example: a step with an empty rate and an empty duration is sized at range.minRate. A
        // zero rate with a duration is sized at zero.
        const std::uint32_t sizingRate = duration == 0 && step.rate == 0 ? range.minRate : step.rate;
        // Each pass overwrites this value, so after the loop it belongs to the last step sized.
        m_nLastMaxDuration = infusion::MaxDurationForStep(*data, sizingRate, i);
        m_strMaxDuration = varflow::MaxDurationText(U(m_nLastMaxDuration), timeUnit);
        const std::uint32_t cap = varflow::DurationCap(U(m_nLastMaxDuration), timeUnit);
        if (duration > cap) {
            duration = cap;
            shortened = true;
        }
        steps.m_nStepDuration[i] = static_cast<std::int32_t>(duration);
        steps.m_nStepActive[i] = duration != 0 ? 1 : 0;
        // Later steps stay as cleared in this pass. For example, with durations 2, empty, 5, the
        // loop stops at step 2 and step 3's values are dropped.
        if (duration == 0) break;
    }

    varflow::Values durations{}, rates{};
    for (int i = 0; i < kSteps; ++i) {
        // The totals use the stored, limited values rather than the typed text.
        durations[i] = U(steps.m_nStepDuration[i]);
        rates[i] = U(steps.m_nStepFlowRate[i]);
    }
    int counts[kSteps] = {};
    infusion::RepeatCounts(steps, counts);
    const varflow::StepTotals totals = varflow::TotalOfSteps(durations, rates, counts);
    steps.m_nTotalDuration = static_cast<std::int32_t>(totals.time);
    steps.m_nTotalVolume = static_cast<std::int32_t>(totals.volume);
    // The working record goes back to its state before the loop, which borrowed it only for
    // sizing.
    data->m_working = working;
    // Every recalculation rewrites the protocol file.
    SaveProtocol(*data);

    for (int i = 0; i < kSteps; ++i) {
        m_strStepRate[i] = doseEntry ? CSystemData::FormatDose(U(animal.m_nStepDose[i]), doseUnit)
                                     : CSystemData::FormatFlowByUnit(rates[i], flowUnit);
        // A cut duration appears here at its cap.
        m_strStepDuration[i] = CSystemData::FormatHoursByUnit(durations[i], timeUnit);
    }
    m_strTimeUnitText = CSystemData::HrDayWeekUnitText(timeUnit);
    // The date columns follow the limited durations at once, so that the
    // end stored with the protocol is the end of the durations stored.
    varflow::CloseProgramGaps(m_strProgramNo);
    // TypedDurations now parses the limited durations just formatted above.
    varflow::RebuildColumns(TypedDurations(), m_bRepeatOn, steps.m_nStartDateTime, m_strProgramNo, m_strTimes,
                            m_strStepStart, m_strStepEnd, m_strEndText);
    UpdateData(FALSE);

    // A shortening found before the window shows is reported once it shows.
    if (shortened && !m_bShown) {
        // Clearing the flag suppresses the immediate warning; OnStart shows it once the window is
        // up.
        shortened = false;
        m_bWarningPending = 1;
    }
    if (!m_bInWarning) {
        // Message boxes move the focus, which runs this again from the fields.
        m_bInWarning = 1;
        CWnd* focus = GetFocus();
        // Stays silent when no window has the focus or when focus moved to Cancel, so leaving a
        // field by clicking Cancel does not raise a warning.
        if ((m_nLastMaxDuration == 0 || shortened) && focus && focus != GetDlgItem(IDCANCEL)) ShowBatteryWarning();
        m_bInWarning = 0;
    }
}

// The same repeat code StoreProtocol computes for one step, taken from the fields as they are now.
int CVariableFlowModeDlg::GetRepeatCode(int step)
{
    UpdateData(TRUE);
    return varflow::RepeatCodeOf(varflow::ProgramNumbersOf(m_strProgramNo),
                                 CSystemData::ParseScaledDecimal(m_strTimes[step], 0), step);
}

void CVariableFlowModeDlg::UpdateDateColumns()
{
    const auto data = LoadProtocol();
    UpdateData(TRUE);
    const int k = infusion::CurrentAnimalIndex(*data);
    if (k < 0) return;
    // This dialog edits a variable-flow protocol, whatever the record's flag says.
    CPumpSettingRecord steps = data->m_pumpSettings[k];
    steps.m_nVariableFlow = 1;
    m_bRepeatOn = steps.m_nRepeatEnabled == 1 ? 1 : 0;
    m_strBatteryCaption = BatteryCaption(m_bRepeatOn);
    int programs[kSteps] = {};
    int marks[kSteps] = {};
    // Without repeat, programs and marks stay all zero.
    if (m_bRepeatOn) {
        infusion::ProgramNumbers(steps, programs);
        infusion::RepeatMarks(steps, marks);
    }
    varflow::ColumnsFromStoredSteps(TypedDurations(), m_bRepeatOn, steps.m_nStartDateTime, programs, marks,
                                    m_strProgramNo, m_strTimes, m_strStepStart, m_strStepEnd, m_strEndText);
    UpdateData(FALSE);
    UpdateRepeatFields();
}

void CVariableFlowModeDlg::RenumberPrograms()
{
    const auto data = LoadProtocol();
    UpdateData(TRUE);
    const int k = infusion::CurrentAnimalIndex(*data);
    if (k < 0) return;
    // Renumbers and redraws the columns without limiting or saving anything.
    varflow::CloseProgramGaps(m_strProgramNo);
    varflow::RebuildColumns(TypedDurations(), m_bRepeatOn, data->m_pumpSettings[k].m_nStartDateTime, m_strProgramNo,
                            m_strTimes, m_strStepStart, m_strStepEnd, m_strEndText);
    UpdateData(FALSE);
}

void CVariableFlowModeDlg::UpdateRepeatFields()
{
    UpdateData(TRUE);
    const varflow::EditableFields editable =
        varflow::EditableRepeatFields(TypedDurations(), varflow::ProgramNumbersOf(m_strProgramNo), m_bRepeatOn);
    for (int i = 0; i < kSteps; ++i) {
        // A non-zero wParam makes the cell read-only. OnCtlColor then greys it because of the
        // ES_READONLY style.
        EditAt(this, kProgramIds[i])->SendMessage(EM_SETREADONLY, !editable.program[i]);
        EditAt(this, kTimesIds[i])->SendMessage(EM_SETREADONLY, !editable.times[i]);
    }
    UpdateData(FALSE);
}

void CVariableFlowModeDlg::ShowBatteryWarning()
{
    // With repeat on, the shortened-protocol message is shown; otherwise the insufficient-battery
    // one.
    AfxMessageBox(m_bRepeatOn ? msg::kProtocolShortened : msg::kBatteryInsufficient);
}

// ---- handlers ---------------------------------------------------------------------------------

void CVariableFlowModeDlg::OnStart()
{
    // Reached through the click that OnShowWindow posts, and it shows at most one pending warning.
    if (!m_bWarningPending) return;
    m_bWarningPending = 0;
    ShowBatteryWarning();
}

void CVariableFlowModeDlg::OnRepeatOn()
{
    if (m_bEnded) return;
    const auto data = LoadProtocol();
    const int k = infusion::CurrentAnimalIndex(*data);
    if (k < 0) return;
    CPumpSettingRecord& steps = data->m_pumpSettings[k];
    // The stored flag is toggled and becomes the checkbox state written back by UpdateData(FALSE)
    // below.
    steps.m_nRepeatEnabled = steps.m_nRepeatEnabled == 1 ? 0 : 1;
    m_bRepeatOn = steps.m_nRepeatEnabled;
    m_strBatteryCaption = BatteryCaption(m_bRepeatOn);
    // Every step with a duration starts as a program of its own.
    for (int i = 0; i < kSteps; ++i) {
        steps.m_nStepRepeatCode[i] = 0;
        // Example: with durations in steps 1–3, the program cells read 1, 2, 3, and step 4 onward
        // are emptied.
        m_strProgramNo[i] = CSystemData::ParseHoursByUnit(m_strStepDuration[i], U(m_nTimeUnitSel)) > 0
                                ? CSystemData::NumberOrEmptyText(i + 1)
                                : CString();
    }
    SaveProtocol(*data);
    UpdateData(FALSE);
    // Order: renumber programs, set which cells are editable, then recalculate and save.
    RenumberPrograms();
    UpdateRepeatFields();
    RecalcSteps();
}

void CVariableFlowModeDlg::OnDropdownTimeUnit()
{
    // Refills the list but keeps the current selection.
    FillTimeUnits(static_cast<CComboBox*>(GetDlgItem(kTimeUnitCombo))->GetCurSel());
}

void CVariableFlowModeDlg::OnSelchangeTimeUnit()
{
    if (m_bEnded) return;
    // The duration texts are parsed in the newly chosen unit, so a "2" entered under hours is then
    // read as 2 of the new unit.
    RecalcSteps();
}

void CVariableFlowModeDlg::OnKillfocusRate(UINT)
{
    if (m_bEnded) return;
    RecalcSteps();
}

void CVariableFlowModeDlg::OnKillfocusDuration(UINT)
{
    if (m_bEnded) return;
    RenumberPrograms();
    UpdateRangeLabels();
    RecalcSteps();
    UpdateRepeatFields();
}

void CVariableFlowModeDlg::OnKillfocusProgramNo(UINT id)
{
    if (m_bEnded) return;
    const int step = StepOf(kProgramIds, id);
    if (step > 0) {
        // A number neither continues the program above nor starts the next one.
        UpdateData(TRUE);
        const std::uint32_t above = CSystemData::ParseScaledDecimal(m_strProgramNo[step - 1], 0);
        const std::uint32_t typed = CSystemData::ParseScaledDecimal(m_strProgramNo[step], 0);
        // Example: with "2" above, a typed "2" or "3" stays, and a "5" becomes "3". Step 1 is not
        // checked.
        if (typed != above && typed != above + 1)
            m_strProgramNo[step] = CSystemData::NumberOrEmptyText(static_cast<int>(above + 1));
        UpdateData(FALSE);
    }
    RenumberPrograms();
    UpdateRepeatFields();
    RecalcSteps();
}

void CVariableFlowModeDlg::OnKillfocusTimes(UINT id)
{
    if (m_bEnded) return;
    const int step = StepOf(kTimesIds, id);
    UpdateData(TRUE);
    const std::uint32_t times = CSystemData::ParseScaledDecimal(m_strTimes[step], 0);
    // Any count below 2 or above 250, such as 1 or 300, is replaced by the text for 2.
    if (times < 2 || times > 250) m_strTimes[step] = CSystemData::NumberOrDashesText(2);
    UpdateData(FALSE);
    RenumberPrograms();
    UpdateRepeatFields();
    RecalcSteps();
}

void CVariableFlowModeDlg::OnMouseMove(UINT, CPoint point)
{
    if (kHelpArea.PtInRect(point)) {
        // Created once on entering the area and placed at the dialog's top right edge. Leaving the
        // area destroys it.
        if (!m_pRepeatHelp->GetSafeHwnd() && m_pRepeatHelp->Create()) {
            // Beside the dialog, so that it hides nothing of it.
            CRect window;
            GetWindowRect(&window);
            // No activation, so the focus stays in the dialog and no kill-focus recalculation
            // runs.
            m_pRepeatHelp->SetWindowPos(nullptr, window.right, window.top, 0, 0,
                                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    } else if (m_pRepeatHelp->GetSafeHwnd()) {
        m_pRepeatHelp->DestroyWindow();
    }
    Default();
}

LRESULT CVariableFlowModeDlg::OnShowWindow(WPARAM show, LPARAM)
{
    // Default processing runs first. The posted click then arrives only after the first show has
    // been handled.
    Default();
    if (show && !m_bShown) {
        m_bShown = 1;
        // Posted only on the first show, since m_bShown stays set until the next Create.
        PostMessage(WM_COMMAND, MAKEWPARAM(kStart, BN_CLICKED), 0);
    }
    return 0;
}

HBRUSH CVariableFlowModeDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    // Read-only edit cells report as CTLCOLOR_STATIC, and the dynamic_cast keeps ordinary labels
    // out of this branch.
    if (kind == CTLCOLOR_STATIC && dynamic_cast<CEdit*>(control) && (control->GetStyle() & ES_READONLY)) {
        dc->SetBkColor(kReadOnlyBack);
        dc->SetTextColor(kReadOnlyText);
        return SolidBrush(kReadOnlyBack);
    }
    return CColouredDialog::OnCtlColor(dc, control, kind);
}

void CVariableFlowModeDlg::OnDestroy()
{
    if (m_pRepeatHelp->GetSafeHwnd()) m_pRepeatHelp->DestroyWindow();
    CColouredDialog::OnDestroy();
}
