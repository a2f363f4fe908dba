/*
 * Builds the Post Recovery Mode dialog from its in-code template and keeps its derived read-outs
 * in step with what is typed. Each kill-focus handler reads the controls, checks or clamps its own
 * field, then reruns UpdateDeadVolumes, UpdateExchangeWindow and UpdateRefillTime in that order,
 * since each step reads the text the previous one wrote. m_bInCheck, raised by Refuse, keeps the
 * focus moves of a refusal from starting further checks. The system record is loaded afresh for
 * every calculation; OnOK rechecks the fields, recalculates, loads the record once more, writes
 * the current animal's values into it and saves the protocol file.
 */
#include "modes/PostRecoveryDlg.h"

#include <algorithm>
#include <cstdint>

#include "app/DialogSupport.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "platform/core/Messages.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

namespace {

// Control identifiers of the template below; the message map, DoDataExchange and the checks reach
// the controls only through these.
constexpr UINT kTitle = 1180;
constexpr UINT kAnimalIdLabel = 1082;
constexpr UINT kRcvStartEdit = 1083;
constexpr UINT kRcvDurationEdit = 1084;
constexpr UINT kRcvRateEdit = 1086;
constexpr UINT kExchangeFromLabel = 1087;
constexpr UINT kDiameterEdit = 1088;
constexpr UINT kLengthEdit = 1089;
constexpr UINT kActualDeadVolumeEdit = 1090;
constexpr UINT kFlushRateEdit = 1091;
constexpr UINT kAdminStartEdit = 1092;
constexpr UINT kExchangeToLabel = 1093;
constexpr UINT kRemainTubeEdit = 1095;
constexpr UINT kFundDeadVolumeLabel = 1163;
constexpr UINT kCalculatedRadio = 1164;
constexpr UINT kMeasuredRadio = 1165;
constexpr UINT kTotalDeadVolumeLabel = 1167;
constexpr UINT kRefillTimeLabel = 1938;

// What an RCV duration of nothing reads as.
constexpr const char* kNoDuration = "0(days) 0:00";

// Background colours of the three bands set in the constructor; kRed is the text colour given
// there to the read-outs and their labels.
constexpr COLORREF kStartBand = RGB(204, 255, 255);
constexpr COLORREF kDeadVolumeBand = RGB(255, 255, 204);
constexpr COLORREF kRcvBand = RGB(204, 255, 204);
constexpr COLORREF kRed = RGB(255, 0, 0);

constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The Measurement value radio comes first and carries WS_GROUP, which makes it index 0 of
// m_nReference in DDX_Radio; the WS_GROUP on the label after Calculated value closes the group.
// The RCV Duration edit is read-only because it is derived.
const DialogTemplate kDialog145 = {
    145,
    "Post Recovery Mode",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    220,
    341,
    {
        {ControlClass::Static, kTitle, "Post Recovery Mode", SS_CENTER, 12, 7, 183, 15},
        {ControlClass::Static, 0xFFFF, "Animal ID", kLabel, 10, 27, 55, 8},
        {ControlClass::Static, kAnimalIdLabel, "", kLabel, 145, 29, 62, 8},
        {ControlClass::Static, 1181, "Start of Administration (yy/mm/dd hh:mm)", kLabel, 11, 44, 134, 8},
        {ControlClass::Edit, kAdminStartEdit, "", kEdit, 146, 41, 61, 14},
        {ControlClass::Button, 1182, "Dead Volume Setup", BS_GROUPBOX, 4, 62, 209, 142},
        {ControlClass::Static, 1183, "Remain Tube Length", kLabel, 12, 76, 71, 8},
        {ControlClass::Edit, kRemainTubeEdit, "", kEdit, 159, 73, 48, 14},
        {ControlClass::Static, 1162, "Fundamental Dead Volume", kLabel, 12, 89, 113, 8},
        {ControlClass::Static, kFundDeadVolumeLabel, "", kLabel, 160, 89, 47, 8},
        {ControlClass::Static, 1184, "Choose reference value ( Dead Volume )", kLabel, 12, 101, 183, 8},
        {ControlClass::Button, kMeasuredRadio, "Measurement value", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 15, 113,
         77, 10},
        {ControlClass::Button, kCalculatedRadio, "Calculated value", BS_AUTORADIOBUTTON, 115, 113, 66, 10},
        {ControlClass::Static, 1185, "Input the Catheter Size to use", kLabel | WS_GROUP, 12, 127, 175, 8},
        {ControlClass::Static, 1186, "Inside Diameter", kLabel, 12, 143, 49, 8},
        {ControlClass::Edit, kDiameterEdit, "", kEdit, 63, 140, 40, 14},
        {ControlClass::Static, 1187, "Length", kLabel, 123, 143, 29, 8},
        {ControlClass::Edit, kLengthEdit, "", kEdit, 159, 140, 48, 14},
        {ControlClass::Static, 1160, "Actual Dead Volume of additional catheter", kLabel, 12, 158, 138, 8},
        {ControlClass::Edit, kActualDeadVolumeEdit, "", kEdit, 159, 155, 48, 14},
        {ControlClass::Static, 1166, "Total Dead Volume", kLabel, 12, 173, 114, 8},
        {ControlClass::Static, kTotalDeadVolumeLabel, "", kLabel, 159, 174, 48, 8},
        {ControlClass::Static, 1161, "Flushing rate of Dead Volume", kLabel, 12, 188, 113, 8},
        {ControlClass::Edit, kFlushRateEdit, "", kEdit, 159, 185, 48, 14},
        {ControlClass::Button, 1188, "RCV Setup", BS_GROUPBOX, 4, 212, 209, 100},
        {ControlClass::Static, 1189, "RCV Start (yy/mm/dd hh:mm)", kLabel, 10, 228, 134, 8},
        {ControlClass::Edit, kRcvStartEdit, "", kEdit, 146, 222, 61, 14},
        {ControlClass::Static, 1190, "RCV Duration", kLabel, 10, 242, 113, 8},
        {ControlClass::Edit, kRcvDurationEdit, "", kEdit | ES_READONLY, 146, 236, 61, 14},
        {ControlClass::Static, 1191, "RCV Flow Rate", kLabel, 10, 257, 120, 8},
        {ControlClass::Edit, kRcvRateEdit, "", kEdit, 146, 251, 61, 14},
        {ControlClass::Static, 1157, "Refill Date / Time (if necessary)", kLabel, 10, 270, 124, 8},
        {ControlClass::Static, kRefillTimeLabel, "", kLabel, 152, 270, 54, 8},
        {ControlClass::Static, 1158, "Scheduled Exchange Date / Time  (from)", kLabel, 10, 284, 126, 8},
        {ControlClass::Static, kExchangeFromLabel, "", kLabel, 152, 284, 54, 8},
        {ControlClass::Static, 1159, "(to)", kLabel, 117, 298, 19, 8},
        {ControlClass::Static, kExchangeToLabel, "", kLabel, 152, 297, 54, 8},
        {ControlClass::Button, IDOK, "Next >>", BS_DEFPUSHBUTTON | WS_TABSTOP, 16, 320, 50, 14},
        {ControlClass::Button, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 153, 320, 50, 14},
    }};

[[maybe_unused]] const bool kListed145 = pf::ListTemplate(kDialog145);

// Formats a length held in tenths of a millimetre, e.g. 125 gives "12.5(mm)".
CString Millimetres(std::uint32_t tenths)
{
    return CString::Formatted("%.1f(mm)", tenths / 10.0);
}

// Three decimals match the thousandths of a ul in which dead volumes are kept, e.g. 7.85 gives
// "7.850(ul)".
CString Microlitres(double ul)
{
    return CString::Formatted("%.3f(ul)", ul);
}

// Reads a field's text as an integer scaled by `decimals` decimals, the form in which lengths (1)
// and dead volumes (3) are worked with and stored.
std::uint32_t Parsed(const CString& text, int decimals)
{
    return CSystemData::ParseScaledDecimalToParen(text, decimals);
}

} // namespace

// A typed number with an upper bound: the field, its decimals, its bound
// and how it is shown.
struct CPostRecoveryDlg::Bounded {
    UINT id;
    int decimals;
    std::uint32_t bound;
    // Member pointer to the dialog's string for the field, so one handler serves all four fields.
    CString CPostRecoveryDlg::*text;
    CString (*format)(std::uint32_t value);
};

// Bounds are in each field's scaled units: 1400 is 140.0 mm, 30 is 3.0 mm, 3000 is 300.0 mm,
// 2119500 is 2119.500 ul. The order is fixed: the four kill-focus handlers index this table and
// OnOK checks the fields in it from first to last.
const CPostRecoveryDlg::Bounded CPostRecoveryDlg::kBoundedFields[4] = {
    {kRemainTubeEdit, 1, 1400, &CPostRecoveryDlg::m_strRemainTube, Millimetres},
    {kDiameterEdit, 1, 30, &CPostRecoveryDlg::m_strDiameter, Millimetres},
    {kLengthEdit, 1, 3000, &CPostRecoveryDlg::m_strLength, Millimetres},
    {kActualDeadVolumeEdit, 3, 2119500, &CPostRecoveryDlg::m_strActualDeadVolume,
     [](std::uint32_t value) { return Microlitres(value / 1000.0); }},
};

// Colours three bands, the administration start, the dead-volume set-up and the RCV set-up, and
// gives the labels inside each the band's colour.
CPostRecoveryDlg::CPostRecoveryDlg(CNUVOLEXView* view) : CInfusionModeDialog(kDialog145, view)
{
    AddBand(40, 56, 337, kStartBand);
    AddBand(58, 206, 337, kDeadVolumeBand);
    AddBand(208, 315, 337, kRcvBand);
    SetLabelColour(1181, 1181, kStartBand);
    SetLabelColour(1182, 1187, kDeadVolumeBand);
    SetLabelColour(1160, 1167, kDeadVolumeBand);
    SetLabelColour(1188, 1191, kRcvBand);
    SetLabelColour(1157, 1159, kRcvBand);
    // The three RCV read-outs lie outside the id ranges above, so they are coloured one by one.
    for (UINT id : {kRefillTimeLabel, kExchangeFromLabel, kExchangeToLabel})
        SetLabelColour(id, id, kRcvBand);
    for (UINT id : {1157u, 1158u, 1159u, 1160u, 1161u, 1162u, 1163u, 1166u, 1167u, kRefillTimeLabel, kExchangeFromLabel,
                    kExchangeToLabel})
        SetLabelTextColour(id, kRed);
}

double CPostRecoveryDlg::CatheterDeadVolume(std::uint32_t diameter, std::uint32_t length)
{
    // The scaling turns tenths of a millimetre into ul; e.g. diameter 10 (1.0 mm) and length 100
    // (10.0 mm) give radius 5 and 314 x 25 x 100 / 100000 = 7.85 ul.
    const double radius = diameter / 2.0;
    return 314.0 * radius * radius * length / 100000.0;
}

std::uint32_t CPostRecoveryDlg::TotalDeadVolume(std::uint32_t fundamental, std::uint32_t tubeLength,
                                                std::uint32_t catheter)
{
    // Computed in double, so a long tube cannot overflow: 23.74625 thousandths of a ul per 0.1 mm,
    // e.g. 100 (10.0 mm) gives 2374.625, truncated to 2374.
    const auto tube = static_cast<std::uint64_t>(tubeLength * 237462.5 * 1000.0 / 10000000.0);
    // The sum is taken in 64 bits and capped at UINT32_MAX instead of wrapping.
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{fundamental} + tube + catheter, UINT32_MAX));
}

std::uint32_t CPostRecoveryDlg::ClampRate(const CString& text, std::uint32_t maxRate, std::uint32_t minRate)
{
    std::uint32_t rate = CSystemData::ParseClamped10To300(text);
    // maxRate is in whole ul/hr, hence the x10 into tenths, done in 64 bits; e.g. maxRate 20 and a
    // typed 25.0 (250) give 200.
    rate = static_cast<std::uint32_t>(std::min<std::uint64_t>(rate, std::uint64_t{maxRate} * 10));
    // Zero stays zero; only a nonzero rate below the pump's minimum step is raised to that step.
    if (rate != 0 && rate < minRate) rate = minRate;
    return rate;
}

std::uint32_t CPostRecoveryDlg::BoundedValue(const CString& text, int decimals, std::uint32_t bound, bool& cut)
{
    bool valid = false;
    const std::uint32_t value = CSystemData::ParseScaledDecimalChecked(valid, text, decimals);
    // An unreadable text counts as cut too and also yields the bound; e.g. a length of 400.0 (4000
    // > 3000) yields 3000.
    cut = !valid || value > bound;
    return cut ? bound : value;
}

// A negative maximum from MaxFlowRate is taken as 0, which then forces every rate to 0.
std::uint32_t CPostRecoveryDlg::PumpRate(const CString& text, const CSystemData& data)
{
    // The pump's maximum from its drive codes, not from the working record,
    // which holds it only after a recalculation.
    return ClampRate(text, static_cast<std::uint32_t>(std::max(infusion::MaxFlowRate(data), 0)), data.StepByIndex());
}

const MessageMapBase* CPostRecoveryDlg::GetMessageMap() const
{
    using D = CPostRecoveryDlg;
    // Built once, on first use, and chained to the base map so the base's handlers still run; each
    // editable field is checked as it loses the focus, and the radios switch the dead-volume
    // source.
    static const auto map = MessageMap<D>(CInfusionModeDialog::GetMessageMap())
                                .Notify(EN_KILLFOCUS, kRcvStartEdit, &D::OnKillfocusRcvStart)
                                .Notify(EN_KILLFOCUS, kRcvRateEdit, &D::OnKillfocusRcvRate)
                                .Notify(EN_KILLFOCUS, kDiameterEdit, &D::OnKillfocusDiameter)
                                .Notify(EN_KILLFOCUS, kLengthEdit, &D::OnKillfocusLength)
                                .Notify(EN_KILLFOCUS, kActualDeadVolumeEdit, &D::OnKillfocusActualDeadVolume)
                                .Notify(EN_KILLFOCUS, kRemainTubeEdit, &D::OnKillfocusRemainTube)
                                .Notify(EN_KILLFOCUS, kFlushRateEdit, &D::OnKillfocusFlushRate)
                                .Notify(EN_KILLFOCUS, kAdminStartEdit, &D::OnKillfocusAdminStart)
                                .Command(kMeasuredRadio, &D::OnMeasuredValue)
                                .Command(kCalculatedRadio, &D::OnCalculatedValue);
    return &map;
}

void CPostRecoveryDlg::DoDataExchange(CDataExchange* dx)
{
    // The base exchanges its controls first; the read-only duration and the static read-outs are
    // exchanged too, so UpdateData(FALSE) shows derived values and UpdateData(TRUE) reads them
    // back for the next step.
    CInfusionModeDialog::DoDataExchange(dx);
    DDX_Text(dx, kRcvStartEdit, m_strRcvStart);
    DDX_Text(dx, kRcvRateEdit, m_strRcvRate);
    DDX_Text(dx, kDiameterEdit, m_strDiameter);
    DDX_Text(dx, kLengthEdit, m_strLength);
    DDX_Text(dx, kActualDeadVolumeEdit, m_strActualDeadVolume);
    DDX_Text(dx, kFlushRateEdit, m_strFlushRate);
    DDX_Text(dx, kAdminStartEdit, m_strAdminStart);
    DDX_Text(dx, kRemainTubeEdit, m_strRemainTube);
    DDX_Text(dx, kRcvDurationEdit, m_strRcvDuration);
    DDX_Text(dx, kAnimalIdLabel, m_strAnimalId);
    DDX_Text(dx, kRefillTimeLabel, m_strRefillTime);
    DDX_Text(dx, kFundDeadVolumeLabel, m_strFundDeadVolume);
    DDX_Text(dx, kTotalDeadVolumeLabel, m_strTotalDeadVolume);
    DDX_Text(dx, kExchangeFromLabel, m_strExchangeFrom);
    DDX_Text(dx, kExchangeToLabel, m_strExchangeTo);
    DDX_Radio(dx, kMeasuredRadio, m_nReference);
}

BOOL CPostRecoveryDlg::OnInitDialog()
{
    SetTitleFont(m_fontTitle, kTitle);
    // Character limits per edit: 15 for date-times and rates, fewer for the lengths, the diameter
    // and the dead volume.
    const std::pair<UINT, int> limits[] = {{kRcvStartEdit, 15},   {kRcvRateEdit, 15},          {kDiameterEdit, 7},
                                           {kLengthEdit, 9},      {kActualDeadVolumeEdit, 12}, {kFlushRateEdit, 15},
                                           {kAdminStartEdit, 15}, {kRemainTubeEdit, 9}};
    for (const auto& [id, limit] : limits)
        LimitEdit(id, limit);

    // With no current animal (k < 0) the fields stay empty and the derived values are worked out
    // from empty texts.
    const auto data = dialogsupport::LoadSystemRecord(true);
    const int k = infusion::CurrentAnimalIndex(*data);
    if (k >= 0) {
        const CAnimalRecord& animal = data->m_animals[k];
        const CPumpSettingRecord& pump = data->m_pumpSettings[k];
        m_strAnimalId = animal.m_strAnimalId;
        m_strRcvStart = CSystemData::FormatPackedDateTime(pump.m_nRcvStartDateTime);
        m_strRcvRate = CSystemData::FormatFlowRate(static_cast<std::uint32_t>(pump.m_nRcvFlowRate));
        m_strRefillTime = CSystemData::FormatPackedDateTime(animal.m_nRefillDateTime);
        m_strExchangeFrom = CSystemData::FormatPackedDateTime(animal.m_nExchangeFromDateTime);
        // The latest exchange time is not stored; UpdateExchangeWindow below works it out.
        m_strExchangeTo = "";
        // Any nonzero stored choice reads as Calculated value.
        m_nReference = animal.m_nDeadVolumeChoice == 0 ? 0 : 1;
        m_strDiameter = Millimetres(static_cast<std::uint32_t>(animal.m_nCatheterDiameter));
        m_strLength = Millimetres(static_cast<std::uint32_t>(animal.m_nCatheterLength));
        m_strFundDeadVolume = Microlitres(data->m_fundamentals.m_nFundamentalDeadVolume / 1000.0);
        m_strRemainTube = Millimetres(static_cast<std::uint32_t>(animal.m_nRemainTubeLength));
        m_strActualDeadVolume = Microlitres(static_cast<std::uint32_t>(animal.m_nMeasuredDeadVolume) / 1000.0);
        m_strFlushRate = CSystemData::FormatFlowRate(static_cast<std::uint32_t>(pump.m_nDeadVolumeFlowRate));
        m_strAdminStart = CSystemData::FormatPackedDateTime(pump.m_nStartDateTime);
    }
    EnableCatheterFields(m_nReference == 1);
    CInfusionModeDialog::OnInitDialog();
    // After the base initialisation, in dependency order: the total dead volume feeds the exchange
    // window, whose opening time feeds the refill time.
    UpdateDeadVolumes();
    UpdateExchangeWindow();
    UpdateRefillTime();
    m_bInCheck = FALSE;
    return TRUE;
}

// Calculated value enables diameter and length and disables the actual dead volume, which then
// shows the computed figure; Measurement value does the reverse.
void CPostRecoveryDlg::EnableCatheterFields(bool calculated)
{
    GetDlgItem(kDiameterEdit)->EnableWindow(calculated);
    GetDlgItem(kLengthEdit)->EnableWindow(calculated);
    GetDlgItem(kActualDeadVolumeEdit)->EnableWindow(!calculated);
}

void CPostRecoveryDlg::UpdateDeadVolumes()
{
    const auto data = dialogsupport::LoadSystemRecord(true);
    UpdateData(TRUE);
    // With the calculated choice the actual dead volume is overwritten from diameter and length;
    // with the measured choice the typed value is used as it stands.
    if (m_nReference == 1)
        m_strActualDeadVolume = Microlitres(CatheterDeadVolume(Parsed(m_strDiameter, 1), Parsed(m_strLength, 1)));
    // All in thousandths of a ul, e.g. fundamental 3000, tube 2374 and catheter 7850 give 13224,
    // shown as "13.224(ul)".
    const std::uint32_t total =
        TotalDeadVolume(static_cast<std::uint32_t>(data->m_fundamentals.m_nFundamentalDeadVolume),
                        Parsed(m_strRemainTube, 1), Parsed(m_strActualDeadVolume, 3));
    m_strTotalDeadVolume = Microlitres(total / 1000.0);
    UpdateData(FALSE);
}

void CPostRecoveryDlg::UpdateExchangeWindow()
{
    const auto data = dialogsupport::LoadSystemRecord(true);
    UpdateData(TRUE);
    // The dead volume to flush beyond the pump's own.
    const std::int64_t extra =
        std::int64_t{Parsed(m_strTotalDeadVolume, 3)} - std::uint32_t(data->m_fundamentals.m_nFundamentalDeadVolume);
    // A total below the fundamental gives 0, not a negative volume; e.g. total 13224 and
    // fundamental 3000 give "10.224(ul)".
    const CString extraText = Microlitres(std::max<std::int64_t>(extra, 0) / 1000.0);
    CInfusionCalc calc;
    m_strExchangeFrom = calc.FormatExchangeWindowOpen(m_strAdminStart, extraText, m_strFlushRate);
    m_strExchangeTo = calc.FormatLatestExchangeFromTexts(m_strAdminStart, extraText, m_strFlushRate);
    // The RCV duration runs from the RCV start to the opening of the window, so it needs the
    // opening time set just above.
    m_strRcvDuration = calc.FormatDuration(m_strRcvStart, m_strExchangeFrom);
    UpdateData(FALSE);
}

void CPostRecoveryDlg::UpdateRefillTime()
{
    const auto data = dialogsupport::LoadSystemRecord(true);
    UpdateData(TRUE);
    const int k = infusion::CurrentAnimalIndex(*data);
    // Without a current animal the refill field keeps what it shows.
    if (k < 0) return;
    const CAnimalRecord& animal = data->m_animals[k];
    // The volume that can be delivered before a refill: the animal's buffer volume plus its extra
    // volume.
    const auto amount = static_cast<std::uint32_t>(animal.m_nRefillBufferVolume) +
                        static_cast<std::uint32_t>(animal.m_nRefillExtraVolume);
    // Delivering that amount from the RCV start at the typed RCV rate gives the time the solution
    // runs out.
    const CString refill = CSystemData::FormatEndDateTime(CSystemData::ParseDateTime(m_strRcvStart), amount,
                                                          CSystemData::ParseFlow(m_strRcvRate, 0));
    // A refill is needed only when the solution runs out before the exchange.
    m_strRefillTime = CSystemData::EarlierDateText(refill, m_strExchangeFrom);
    UpdateData(FALSE);
}

void CPostRecoveryDlg::Refuse(UINT message, UINT field)
{
    // The flag stays set across the message box and the focus move, so the kill-focus
    // notifications these cause return at once.
    m_bInCheck = TRUE;
    AfxMessageBox(message);
    FocusControl(field);
    m_bInCheck = FALSE;
}

bool CPostRecoveryDlg::CheckFutureDate(UINT field, const CString& text)
{
    if (CSystemData::IsFutureDateTime(text)) return true;
    Refuse(msg::kDateTimeRefused, field);
    return false;
}

void CPostRecoveryDlg::CheckRcvDuration()
{
    UpdateData(TRUE);
    // The formatted text is compared, so only exactly kNoDuration raises the message, with the
    // focus sent back to the RCV start.
    if (m_strRcvDuration == kNoDuration && !m_bInCheck) Refuse(msg::kRcvStartInvalid, kRcvStartEdit);
}

void CPostRecoveryDlg::OnKillfocusRcvStart()
{
    // Moving on to the administration start or the dead-volume set-up
    // leaves the RCV start to be checked later.
    if (m_bInCheck || !FocusStaysInDialog({IDCANCEL, kAdminStartEdit, kRemainTubeEdit, kMeasuredRadio, kCalculatedRadio,
                                           kDiameterEdit, kLengthEdit, kActualDeadVolumeEdit, kFlushRateEdit}))
        return;
    UpdateData(TRUE);
    // A refused start stops here, before any derived field is touched.
    if (!CheckFutureDate(kRcvStartEdit, m_strRcvStart)) return;
    UpdateExchangeWindow();
    UpdateRefillTime();
    CheckRcvDuration();
}

void CPostRecoveryDlg::OnKillfocusAdminStart()
{
    // Only a move to Cancel skips this check; moving to any other field checks the administration
    // start at once.
    if (m_bInCheck || !FocusStaysInDialog({IDCANCEL})) return;
    UpdateData(TRUE);
    // An empty field is refused here like a past date; only "Next >>" takes
    // it (as no start yet).
    if (!CheckFutureDate(kAdminStartEdit, m_strAdminStart)) return;
    UpdateExchangeWindow();
    UpdateRefillTime();
    CheckRcvDuration();
}

void CPostRecoveryDlg::OnKillfocusRate(UINT id)
{
    const auto data = dialogsupport::LoadSystemRecord(true);
    UpdateData(TRUE);
    // One handler for both rate fields; the reference picks the string that is rewritten.
    CString& text = id == kRcvRateEdit ? m_strRcvRate : m_strFlushRate;
    // A rate out of range is clamped and reformatted without any message.
    text = CSystemData::FormatFlowRate(PumpRate(text, *data));
    UpdateData(FALSE);
}

void CPostRecoveryDlg::OnKillfocusRcvRate()
{
    OnKillfocusRate(kRcvRateEdit);
    // The RCV rate affects only the refill time, so the exchange window is left as it is.
    UpdateRefillTime();
}

void CPostRecoveryDlg::OnKillfocusFlushRate()
{
    OnKillfocusRate(kFlushRateEdit);
    // The flush rate sets how long the extra dead volume takes, so the window, the refill time and
    // the duration follow.
    UpdateExchangeWindow();
    UpdateRefillTime();
    CheckRcvDuration();
}

bool CPostRecoveryDlg::CheckBounded(const Bounded& field)
{
    UpdateData(TRUE);
    bool cut = false;
    const std::uint32_t value = BoundedValue(this->*field.text, field.decimals, field.bound, cut);
    // The field is rewritten even when cut, so it shows the bound, e.g. "300.0(mm)" for a typed
    // 400, before the message appears.
    this->*field.text = field.format(value);
    UpdateData(FALSE);
    if (cut) Refuse(msg::kWrongParameter, field.id);
    return !cut;
}

void CPostRecoveryDlg::OnKillfocusBounded(const Bounded& field)
{
    if (m_bInCheck || !FocusStaysInDialog({IDCANCEL})) return;
    // A cut value stops here; the derived values are recomputed only after an accepted entry.
    if (!CheckBounded(field)) return;
    UpdateDeadVolumes();
    UpdateExchangeWindow();
    UpdateRefillTime();
    CheckRcvDuration();
}

void CPostRecoveryDlg::OnKillfocusRemainTube()
{
    OnKillfocusBounded(kBoundedFields[0]);
}

void CPostRecoveryDlg::OnKillfocusDiameter()
{
    OnKillfocusBounded(kBoundedFields[1]);
}

void CPostRecoveryDlg::OnKillfocusLength()
{
    OnKillfocusBounded(kBoundedFields[2]);
}

void CPostRecoveryDlg::OnKillfocusActualDeadVolume()
{
    OnKillfocusBounded(kBoundedFields[3]);
}

void CPostRecoveryDlg::OnMeasuredValue()
{
    // Nothing is recomputed: the actual dead volume keeps the last calculated figure until another
    // is typed.
    EnableCatheterFields(false);
}

void CPostRecoveryDlg::OnCalculatedValue()
{
    EnableCatheterFields(true);
    // The actual dead volume now comes from the catheter, so the whole chain reruns.
    UpdateDeadVolumes();
    UpdateExchangeWindow();
    UpdateRefillTime();
}

void CPostRecoveryDlg::OnOK()
{
    // Whatever reached "Next >>" without its field check (the focus went
    // straight to another control) is checked here, so that nothing
    // mistyped is stored.
    UpdateData(TRUE);
    // The RCV start must always lie ahead; an empty administration start is accepted as no start
    // yet.
    if (!CheckFutureDate(kRcvStartEdit, m_strRcvStart)) return;
    if (!m_strAdminStart.IsEmpty() && !CheckFutureDate(kAdminStartEdit, m_strAdminStart)) return;
    // Stops at the first field cut to its bound, which then shows the bound with the focus on it.
    for (const Bounded& field : kBoundedFields)
        if (!CheckBounded(field)) return;
    UpdateDeadVolumes();
    UpdateExchangeWindow();
    UpdateRefillTime();

    // A fresh copy of the record, into which only the current animal's entries are written.
    const auto data = dialogsupport::LoadSystemRecord(true);
    const int k = infusion::CurrentAnimalIndex(*data);
    if (k >= 0) {
        CAnimalRecord& animal = data->m_animals[k];
        CPumpSettingRecord& pump = data->m_pumpSettings[k];
        const auto fundamental = static_cast<std::uint32_t>(data->m_fundamentals.m_nFundamentalDeadVolume);
        const std::uint32_t total = Parsed(m_strTotalDeadVolume, 3);
        pump.m_nRcvStartDateTime = CSystemData::ParseDateTime(m_strRcvStart);
        // Rates are clamped again with the pump's limits instead of being taken from the text.
        pump.m_nRcvFlowRate = static_cast<std::int32_t>(PumpRate(m_strRcvRate, *data));
        animal.m_nRefillDateTime = CSystemData::ParseDateTime(m_strRefillTime);
        animal.m_nExchangeFromDateTime = CSystemData::ParseDateTime(m_strExchangeFrom);
        animal.m_nRemainTubeLength = static_cast<std::int32_t>(Parsed(m_strRemainTube, 1));
        animal.m_nDeadVolumeChoice = m_nReference;
        animal.m_nCatheterDiameter = static_cast<std::int32_t>(Parsed(m_strDiameter, 1));
        animal.m_nCatheterLength = static_cast<std::int32_t>(Parsed(m_strLength, 1));
        animal.m_nMeasuredDeadVolume = static_cast<std::int32_t>(Parsed(m_strActualDeadVolume, 3));
        // Only the dead volume beyond the pump's own is stored, never below 0; e.g. total 13224
        // with fundamental 3000 stores 10224.
        pump.m_nDeadVolume = static_cast<std::int32_t>(total > fundamental ? total - fundamental : 0);
        pump.m_nDeadVolumeFlowRate = static_cast<std::int32_t>(PumpRate(m_strFlushRate, *data));
        pump.m_nStartDateTime = m_strAdminStart.IsEmpty() ? 0 : CSystemData::ParseDateTime(m_strAdminStart);
        CNUVOLEXDoc().SaveProtocolFile(*data);
    }
    // Without a current animal nothing is saved, yet the dialog still ends and reports 1.
    EndDialog(IDOK);
    ReportResult(1);
}

void CPostRecoveryDlg::OnCancel()
{
    // The base closes the dialog before the view is given the result.
    CInfusionModeDialog::OnCancel();
    ReportResult(2);
}
