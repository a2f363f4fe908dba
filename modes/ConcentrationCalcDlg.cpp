/*
 * Builds the Concentration Calculator from an in-memory template and runs it over the current
 * animal's data. OnInitDialog reads the system record and the infusion calculator once to fill the
 * status labels and show the caller's m_nWeight and m_nConcentration. Calculate reloads the
 * record, clamps the typed weight and fills the concentration through Recommend. Remark parses
 * both edits back into those members and reports 1, and Close reports 2; text moves through
 * DoDataExchange, so handlers call UpdateData(TRUE) before reading and UpdateData(FALSE) after
 * writing.
 */
#include "modes/ConcentrationCalcDlg.h"

#include <algorithm>
#include <memory>

#include "platform/gui/Controls.h"
#include "app/DialogSupport.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"
#include "setup/GroupDoseLimits.h"

namespace {

constexpr UINT kHeading = 1288;
constexpr UINT kQuestion = 1303;
constexpr UINT kWeightEdit = 1286;
constexpr UINT kConcentrationEdit = 1287;
constexpr UINT kUnitCombo = 1306;
constexpr UINT kCalculateButton = 1284;
constexpr UINT kRemarkButton = 1285;

constexpr COLORREF kBand = RGB(204, 255, 255);

// Each helper fills a DialogItem in the order class, ID, text, style, then x, y, width and height.
DialogItem Label(UINT id, const char* text, int x, int y, int cx, int cy)
{
    return {ControlClass::Static, id, text, SS_LEFT, x, y, cx, cy};
}

DialogItem Button(UINT id, const char* text, int x, int y)
{
    return {ControlClass::Button, id, text, BS_PUSHBUTTON | WS_TABSTOP, x, y, 50, 14};
}

DialogItem Edit(UINT id, int x, int y)
{
    return {ControlClass::Edit, id, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, x, y, 40, 14};
}

// The labels with empty text are the value fields that DoDataExchange fills; the drop-down list's
// height of 30 also covers its opened list.
const DialogTemplate kDialog195 = {
    195,
    "Concentration Calculator",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
    "Arial",
    8,
    335,
    188,
    {
        Label(kHeading, "Status", 7, 13, 321, 17),
        Label(1289, "Animal ID", 7, 35, 56, 8),
        Label(1290, "", 70, 35, 37, 8),
        Label(1291, "Initial Weight", 115, 35, 51, 8),
        Label(1292, "", 171, 35, 32, 8),
        Label(1293, "Initial Concentration", 210, 35, 70, 8),
        Label(1294, "", 287, 35, 33, 8),
        Label(1295, "Program number", 7, 55, 56, 8),
        Label(1296, "", 70, 55, 37, 8),
        Label(1297, "(Step Number", 7, 65, 56, 8),
        Label(1298, "", 70, 65, 37, 8),
        Label(1299, "Setting Dose", 115, 55, 51, 8),
        Label(1300, "", 171, 55, 53, 8),
        Label(1301, "(Flow Rate", 229, 55, 42, 8),
        Label(1302, "", 287, 55, 33, 8),
        Label(kQuestion, "Calculate the drug concentration to maintain current dosage.", 24, 84, 304, 17),
        Label(1304, "Please input the weight of the animal", 24, 112, 144, 8),
        Edit(kWeightEdit, 169, 109),
        Label(1305, "New Recommended Concentration", 24, 134, 144, 8),
        Edit(kConcentrationEdit, 169, 131),
        {ControlClass::ComboBox, kUnitCombo, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 209, 131, 48, 30},
        Button(kCalculateButton, "Calculate", 269, 120),
        Button(IDCANCEL, "Close", 57, 167),
        Button(kRemarkButton, "Remark", 218, 167),
    }};

// The call runs during static initialisation; the flag only holds its result.
[[maybe_unused]] const bool kListed195 = pf::ListTemplate(kDialog195);

// The running step's dose (0.01 ug/kg/hr) and flow rate (0.1 ul/hr) of the
// current animal: of step `step` in a variable-flow group, of the constant
// protocol otherwise; both 0 when the protocol names no animal.
struct DoseAndFlow {
    std::uint32_t dose = 0;
    std::uint32_t flow = 0;
};

DoseAndFlow RunningDoseAndFlow(const CSystemData& data, int step)
{
    const int k = infusion::CurrentAnimalIndex(data);
    if (k < 0) return {};
    const CAnimalRecord& animal = data.m_animals[k];
    const CPumpSettingRecord& pump = data.m_pumpSettings[k];
    // Step values apply only when the current group's flow-rate mode is 1 and the step is 0..9;
    // any other case falls back to the constant dose and flow.
    const bool variable = data.m_groups[data.m_header.m_nCurrentGroup].m_nFlowRateMode == 1;
    if (variable && step >= 0 && step < 10)
        return {static_cast<std::uint32_t>(animal.m_nStepDose[step]),
                static_cast<std::uint32_t>(pump.m_nStepFlowRate[step])};
    return {static_cast<std::uint32_t>(animal.m_nDose), static_cast<std::uint32_t>(pump.m_nConstFlowRate)};
}

std::uint32_t ConcentrationUnit(const CSystemData& data)
{
    return static_cast<std::uint32_t>(data.m_header.m_nConcentrationUnit);
}

} // namespace

CConcentrationCalcDlg::CConcentrationCalcDlg(CNUVOLEXView* view) : CColouredDialog(kDialog195, view), m_pView(view)
{
    AddBand(1, 80, 188, kBand);
    SetLabelColour(kHeading, 1302, kBand);
}

CConcentrationCalcDlg::Recommendation CConcentrationCalcDlg::Recommend(std::uint32_t weight, std::uint32_t minWeight,
                                                                       std::uint32_t maxWeight, std::uint32_t dose,
                                                                       std::uint32_t flow)
{
    // The maximum is applied first, so when the minimum exceeds the maximum the minimum wins;
    // weight 450 with a minimum of 200 and a maximum of 400 gives 400.
    weight = std::max(std::min(weight, maxWeight), minWeight);
    // A zero weight can only remain here when the minimum is 0.
    if (dose == 0 || flow == 0 || weight == 0) return {weight, std::nullopt};
    // Computed in 0.1 ug/ml and shown in the study's unit afterwards, so the
    // unit is applied once.
    return {weight, CSystemData::DoseFlowToConcentration(flow, 0, dose, weight)};
}

const MessageMapBase* CConcentrationCalcDlg::GetMessageMap() const
{
    using D = CConcentrationCalcDlg;
    static const auto map = MessageMap<D>(CColouredDialog::GetMessageMap())
                                .Command(kCalculateButton, &D::OnCalculate)
                                .Command(kRemarkButton, &D::OnRemark)
                                .Destroy(&D::OnDestroy);
    return &map;
}

void CConcentrationCalcDlg::DoDataExchange(CDataExchange* dx)
{
    CColouredDialog::DoDataExchange(dx);
    DDX_Text(dx, 1290, m_strAnimalId);
    DDX_Text(dx, 1292, m_strInitialWeight);
    DDX_Text(dx, 1294, m_strInitialConcentration);
    DDX_Text(dx, 1296, m_strProgramNumber);
    DDX_Text(dx, 1298, m_strStepNumber);
    DDX_Text(dx, 1300, m_strDose);
    DDX_Text(dx, 1302, m_strFlowRate);
    DDX_Text(dx, kWeightEdit, m_strWeight);
    DDX_Text(dx, kConcentrationEdit, m_strNewConcentration);
    DDX_CBIndex(dx, kUnitCombo, m_nUnitSel);
}

BOOL CConcentrationCalcDlg::OnInitDialog()
{
    CColouredDialog::OnInitDialog();
    // Created here rather than through SetTitleFont, so this class deletes it in its own
    // OnDestroy.
    m_fontTitle.CreatePointFont(110, "Arial");
    GetDlgItem(kHeading)->SetFont(&m_fontTitle);
    GetDlgItem(kQuestion)->SetFont(&m_fontTitle);
    const auto data = dialogsupport::LoadSystemRecord(true);
    const std::uint32_t unit = ConcentrationUnit(*data);

    CInfusionCalc calc;
    int run = 0;
    m_nStep = calc.CurrentStepNow(&run);
    m_nProgram = calc.ProgramNumberOfStep(m_nStep);

    const int k = infusion::CurrentAnimalIndex(*data);
    m_strAnimalId = k >= 0 ? data->m_animals[k].m_strAnimalId : CString();
    // No animal gives "0(g)"; a first weight of 250 gives "250(g)".
    m_strInitialWeight = CString::Formatted("%d%s", k >= 0 ? data->m_animals[k].m_nWeight[0] : 0, "(g)");
    m_strInitialConcentration =
        CSystemData::FormatConcentration(static_cast<std::uint32_t>(data->m_header.m_nConcentration), unit);
    // Each number stands beside its own label: the program number on the
    // "Program number" row, the step on the "(Step Number" row, closed by ")".
    m_strProgramNumber = CString::Formatted("%d", m_nProgram);
    // m_nStep is 0-based, so step 0 shows as "1)".
    m_strStepNumber = CString::Formatted("%d%s", m_nStep + 1, ")");
    const DoseAndFlow running = RunningDoseAndFlow(*data, m_nStep);
    // With no current animal both values are 0, so the labels show formatted zeros.
    m_strDose = CSystemData::FormatDose(running.dose, 0) + "(ug/kg/hr)";
    m_strFlowRate = CSystemData::FormatFlowByUnit(running.flow, 0) + "(ul/hr)";
    m_strWeight = CString::Formatted("%d", m_nWeight);
    m_strNewConcentration = CSystemData::FormatConcentration(static_cast<std::uint32_t>(m_nConcentration), unit);

    // The unit is the study's: shown, not chosen here.
    auto* units = static_cast<CComboBox*>(GetDlgItem(kUnitCombo));
    units->ResetContent();
    // The list order follows the unit numbers 0..2, so index m_nUnitSel = unit shows the study's
    // unit; the combo is disabled so the choice cannot change.
    for (std::uint32_t u = 0; u < 3; ++u)
        units->AddString(CSystemData::ConcentrationUnitText(u));
    m_nUnitSel = static_cast<int>(unit);
    units->EnableWindow(FALSE);
    // Comes after the list is filled, since the combo index selects among existing entries.
    UpdateData(FALSE);
    return TRUE;
}

BOOL CConcentrationCalcDlg::PreTranslateMessage(MSG* msg)
{
    dialogsupport::EnterMovesLikeTab(msg);
    return CColouredDialog::PreTranslateMessage(msg);
}

void CConcentrationCalcDlg::OnCalculate()
{
    // The record is reloaded at each click, but the step is still the one found when the dialog
    // opened.
    const auto data = dialogsupport::LoadSystemRecord(true);
    UpdateData(TRUE);
    const std::uint32_t typed = CSystemData::ParseScaledDecimal(m_strWeight, 0);
    // A weight read as 0 stops here with a message and leaves both edits unchanged.
    if (typed == 0) {
        AfxMessageBox(msg::kSetUpWeightFirst);
        return;
    }
    const CProtocolHeader& header = data->m_header;
    const DoseAndFlow running = RunningDoseAndFlow(*data, m_nStep);
    const Recommendation advice =
        Recommend(typed, static_cast<std::uint32_t>(header.m_nMinAnimalWeight),
                  static_cast<std::uint32_t>(header.m_nMaxAnimalWeight), running.dose, running.flow);
    // The clamped weight goes back into the edit so the user sees the value actually used.
    m_strWeight = CString::Formatted("%d", static_cast<int>(advice.weight));
    // Without a dose and a flow rate there is nothing to recommend: the field keeps its text.
    if (advice.concentration)
        m_strNewConcentration = CSystemData::FormatConcentration(*advice.concentration, ConcentrationUnit(*data));
    UpdateData(FALSE);
}

void CConcentrationCalcDlg::OnRemark()
{
    const auto data = dialogsupport::LoadSystemRecord(true);
    UpdateData(TRUE);
    // Both edits are read whether or not Calculate was pressed, so typed values are taken as they
    // stand.
    m_nWeight = static_cast<int>(CSystemData::ParseScaledDecimal(m_strWeight, 0));
    // Read in 64 bits and held at the highest concentration, so that a large
    // number in g/ml cannot wrap round.
    m_nConcentration = static_cast<int>(ConcentrationOfText(m_strNewConcentration, ConcentrationUnit(*data)));
    // The result is sent only after OnOK has closed the window.
    CColouredDialog::OnOK();
    ReportResult(1);
}

void CConcentrationCalcDlg::OnCancel()
{
    // The Close button has the ID IDCANCEL, so it ends here.
    CColouredDialog::OnCancel();
    ReportResult(2);
}

void CConcentrationCalcDlg::ReportResult(int result)
{
    // SendMessage waits for the view to handle the message, and without a view nothing is
    // reported. The template ID 195 names the dialog, and the result travels in the second
    // parameter.
    if (m_pView) m_pView->SendMessage(WM_DIALOG_RESULT, 195, result);
}

void CConcentrationCalcDlg::OnDestroy()
{
    CColouredDialog::OnDestroy();
    m_fontTitle.DeleteObject();
}
