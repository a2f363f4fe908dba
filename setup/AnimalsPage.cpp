// The "Animals" page (page 3): the animals of the current group in a grid of
// up to 50 shown 12 rows at a time. While the group is being set up each row
// takes the animal's ID, weight and sex, opens its infusion-mode set-up
// ("Set") and its pump recognition ("Detect") and shows how far its set-up
// has come; once every animal of the group is downloaded the same page shows
// the group's refill view instead. The group selector on this page and on
// the pump-schedule and Status Manager pages switches the current group.
//
// IDs are unique in the study: a typed ID is compared with the other rows on
// the screen and with the stored IDs of every other animal in use.
#include <algorithm>
#include <memory>
#include <span>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "modes/InstantModeDlg.h"
#include "modes/PostRecoveryDlg.h"
#include "operations/PumpRecognitionDlg.h"
#include "pump/InfusionFormulas.h"
#include "resources/MessageIds.h"
#include "setup/AnimalRules.h"
#include "setup/GridScroll.h"
#include "setup/GroupDoseLimits.h"
#include "setup/PageControls.h"

namespace {

using Record = SystemRecord;

constexpr COLORREF kAlarmRed = 0x0000FF;
constexpr COLORREF kWhite = 0xFFFFFF;

// The counts, the current group and the first grid row as read from a
// protocol file, held in the ranges the records allow, so that a damaged
// file cannot lead outside them.

int FirstAnimalRow(const CSystemData& data)
{
    const CProtocolHeader& header = data.m_header;
    return FirstGridRow(data.m_groups[header.HeldCurrentGroup()].m_nAnimalTopRow, header.HeldAnimalCount());
}

int VisibleAnimalRows(const CProtocolHeader& header)
{
    return std::min(header.HeldAnimalCount(), kGridRows);
}

bool InSelectorRange(int index)
{
    return index >= 0 && index < CSystemData::kAnimalsPerGroup;
}

// Every animal of the group in use has the state.
bool AllAnimalsInState(const CSystemData& data, int group, std::int32_t state)
{
    for (int a = 0; a < data.m_header.HeldAnimalCount(); ++a) {
        if (data.m_animals[CSystemData::AnimalIndex(group, a)].m_nSetupState != state) return false;
    }
    return true;
}

int FirstAnimalInState(const CSystemData& data, int group, std::int32_t state)
{
    for (int a = 0; a < data.m_header.HeldAnimalCount(); ++a) {
        if (data.m_animals[CSystemData::AnimalIndex(group, a)].m_nSetupState == state) return a;
    }
    return 0;
}

bool AnimalAlarmed(const CSystemData& data, int k)
{
    return animals::ReservoirAlarmed(data.m_animals[k].m_nAlarmSetting, data.m_pumpSettings[k].m_nCurrentVolume);
}

using namespace pagecontrols;

const Label kSetupCaptions[] = {
    {2622, "Edit", CRect(30, 250, 70, 264)},
    {2623, "Copy", CRect(50, 235, 90, 249)},
    {2612, "Weight(g)", CRect(220, 250, 290, 264)},
    {2613, "Sex", CRect(295, 250, 325, 264)},
    {2614, "Mode", CRect(350, 250, 400, 264)},
    {2621, "Administration", CRect(460, 235, 560, 249)},
    {2615, "Start Date / Time", CRect(400, 250, 500, 264)},
    {2616, "End Date / Time", CRect(500, 250, 600, 264)},
    {2617, "Pump Detection", CRect(600, 250, 680, 264)},
    {2618, "Pump ID", CRect(695, 250, 765, 264)},
    {2619, "Cal. Factor", CRect(780, 250, 850, 264)},
    {2801, "Status", CRect(850, 250, 900, 264)},
};

const Label kRefillCaptions[] = {
    {2622, "Edit", CRect(30, 250, 70, 264)},
    {2623, "Copy", CRect(50, 270, 90, 284)},
    {2612, "RCV Solution Refill", CRect(260, 250, 360, 264)},
    {2613, "Date / Time", CRect(230, 270, 330, 284)},
    {2614, "Volume", CRect(330, 270, 390, 284)},
    {2615, "Exchange", CRect(395, 250, 495, 264)},
    {2616, "Start Date / Time", CRect(395, 270, 485, 284)},
    {2617, "Start Date / Time", CRect(490, 270, 590, 284)},
    {2618, "Administration", CRect(660, 250, 760, 264)},
    {2619, "Flow Rate(ul/hr)", CRect(595, 270, 685, 284)},
    {2620, "Refill Date / Time", CRect(695, 270, 790, 284)},
    {2621, "Refilling Volume", CRect(790, 270, 870, 284)},
    {2801, "ALM", CRect(872, 270, 902, 284)},
};

// The protocol the page's builder loaded, while it fills the page.
const CSystemData* g_builtProtocol = nullptr;

// The top of grid row r in the set-up and the refill layout.
int RowTop(bool refill, int r)
{
    return refill ? 300 + 22 * r : 270 + 24 * r;
}

} // namespace

// ---- building, filling, saving -------------------------------------------------------------

void CNUVOLEXView::BuildAnimalsPage()
{
    BeginPageBuild(*this, 3);
    Record data = dialogsupport::LoadProtocol();
    const CProtocolHeader& header = data->m_header;
    const int group = header.HeldCurrentGroup();
    const CGroupRecord& groupRecord = data->m_groups[group];
    const int animals = header.HeldAnimalCount();
    const int rows = VisibleAnimalRows(header);
    const int top = FirstAnimalRow(*data);
    const bool rcv = groupRecord.m_nInfusionMode == 1;
    // Once every animal is downloaded the page shows the group's refills.
    m_bAllDownloaded = AllAnimalsInState(*data, group, 7) ? 1 : 0;
    const bool refill = m_bAllDownloaded != 0;

    ShowControls({m_pStatic3000});
    CreateLabel(*this, 2600, "Infusion Protocol Setup", CRect(5, 5, 305, 37), &m_fontArial20);
    const Label labels[] = {
        {2642,
         "All pump settings made in the \"Animal\" screen will not be resident in the pump until downloaded from "
         "the \"Pump\" screen.",
         CRect(700, 30, 900, 72)},
        {2601, "Study Name", CRect(60, 60, 160, 74)},
        {2602, "Study Number / ID", CRect(530, 60, 630, 74)},
        {2603, "Compound Name or ID", CRect(60, 115, 180, 129)},
        {2604, "Concentration", CRect(650, 115, 750, 129)},
        {2800, "Calculated Max Dose", CRect(800, 115, 920, 129)},
        {2605, "Group Number / ID", CRect(60, 170, 180, 184)},
        {2606, "Number of Animal in the Group", CRect(220, 170, 370, 184)},
        {2608, "Infusion Mode", CRect(470, 170, 570, 184)},
        {2607, "Flow Rate Mode", CRect(650, 170, 750, 184)},
        {2802, "Calculated Min Dose", CRect(800, 170, 920, 184)},
        {2611, "Animal ID", CRect(75, 250, 155, 264)},
    };
    for (const Label& label : labels)
        CreateLabel(*this, label.id, label.text, label.rect, &m_fontSmall);
    for (const Label& caption :
         refill ? std::span<const Label>(kRefillCaptions) : std::span<const Label>(kSetupCaptions))
        CreateLabel(*this, caption.id, caption.text, caption.rect, &m_fontSmall);

    // The study's dose range as the Groups page shows it.
    const GroupDoseLimits limits = CalculateGroupDoseLimits(
        10u * static_cast<std::uint32_t>(infusion::MaxFlowRate(*data)),
        CSystemData::LookupStep2To50(data->m_fundamentals.m_nMinFlowRateIndex), header.m_nConcentration,
        header.m_nGroupDoseUnit, header.m_nGroupDoseUnit, header.m_nMaxAnimalWeight, header.m_nMinAnimalWeight);
    CreateStudyValues(*this, header);
    const struct {
        UINT id;
        CString text;
        CRect rect;
    } values[] = {
        {2710, limits.maxDoseText, CRect(800, 130, 950, 150)},
        {2706, Number(header.m_nAnimalsPerGroup), CRect(240, 185, 340, 205)},
        {2709, rcv ? "RCV" : "Instant", CRect(470, 185, 520, 205)},
        {2708, groupRecord.m_nFlowRateMode == 1 ? "Variable" : "Constant", CRect(650, 185, 750, 205)},
        {2711, limits.minDoseText, CRect(800, 185, 950, 205)},
    };
    for (const auto& value : values)
        CreateLabel(*this, value.id, value.text, value.rect, &m_fontArial11);
    for (int r = 0; r < rows; ++r) {
        const int y = RowTop(refill, r) + 3;
        CreateLabel(*this, 2630 + r, Number(top + r + 1), CRect(10, y, 30, y + 14), &m_fontSmall);
    }
    Show(m_pCombo2163, &m_fontTimes10);

    for (int r = 0; r < rows; ++r) {
        const int y = RowTop(refill, r);
        if (m_pEdit2167[r]) m_pEdit2167[r]->MoveWindow(75, y, 130, 22);
        Show(m_pEdit2167[r], &m_fontTimes10);
        if (refill) {
            for (CWnd* input :
                 std::initializer_list<CWnd*>{m_pEdit2440[r], m_pEdit2452[r], m_pEdit2464[r], m_pEdit2476[r],
                                              m_pEdit2488[r], m_pEdit2500[r], m_pEdit2512[r], m_pStatic2275[r]})
                Show(input, &m_fontTimes10);
        } else {
            for (CWnd* input :
                 std::initializer_list<CWnd*>{m_pEdit2179[r], m_pCombo2191[r], m_pEdit2215[r], m_pEdit2227[r],
                                              m_pEdit2251[r], m_pEdit2263[r], m_pStatic2287[r]})
                Show(input, &m_fontTimes10);
        }
        CreatePageButton(m_pButton3140[r], "E", 3140 + r, CRect(25, y, 45, y + 22));
        CreatePageButton(m_pButton3160[r], "C", 3160 + r, CRect(50, y, 70, y + 22));
        if (!refill) {
            CreatePageButton(m_pButton2203[r], "Set", 2203 + r, CRect(340, y, 390, y + 22));
            CreatePageButton(m_pButton2239[r], "Detect", 2239 + r, CRect(600, y, 680, y + 22));
        }
    }
    CreatePageButton(m_pBackButton, "<< Back", 2160, CRect(350, 580, 420, 602));
    CreatePageButton(m_pNextButton, "Next >>", 2161, CRect(450, 580, 520, 602));
    CreatePageButton(m_pCancelButton, "Cancel", 2162, CRect(550, 580, 620, 602));

    if (animals > kGridRows && !m_pScrollBar3181) {
        m_pScrollBar3181 = new CScrollBar;
        const CRect bar = refill ? CRect(910, 300, 930, 564) : CRect(910, 270, 930, 556);
        m_pScrollBar3181->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, bar, this, 3181);
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = animals - 1;
        info.nPage = kGridRows;
        info.nPos = top;
        m_pScrollBar3181->SetScrollInfo(&info);
    }

    // The RCV columns hold values only for a group with a post-recovery phase.
    for (int r = 0; r < rows; ++r)
        SetEnabled({m_pEdit2440[r], m_pEdit2452[r], m_pEdit2464[r]}, rcv || !refill);
    if (refill && !rcv) {
        for (UINT id = 2612; id <= 2616; ++id)
            SetEnabled({LabelSlot(*this, id)}, false);
    }

    // The filler reads the protocol just loaded instead of loading it again.
    g_builtProtocol = data.get();
    FillAnimalsPage();
    g_builtProtocol = nullptr;
    m_bBuildingPage = 0;
}

void CNUVOLEXView::FillAnimalsPage()
{
    CWaitCursor wait;
    Record loaded;
    const CSystemData* data = g_builtProtocol;
    if (!data) {
        loaded = dialogsupport::LoadProtocol();
        data = loaded.get();
    }
    const CProtocolHeader& header = data->m_header;
    const int group = header.HeldCurrentGroup();
    const CGroupRecord& groupRecord = data->m_groups[group];
    const int animals = header.HeldAnimalCount();
    const int rows = VisibleAnimalRows(header);
    const int top = FirstAnimalRow(*data);
    const bool rcv = groupRecord.m_nInfusionMode == 1;
    const bool variable = groupRecord.m_nFlowRateMode == 1;
    const bool refill = AllAnimalsInState(*data, group, 7);

    m_nSel2163 = group;
    for (int r = 0; r < kGridRows; ++r) {
        // top + r stays below 50: top is at most animals - 12 once there are more than 12.
        const int k = CSystemData::AnimalIndex(group, top + r);
        const CAnimalRecord& animal = data->m_animals[k];
        const CPumpSettingRecord& pump = data->m_pumpSettings[k];
        m_strText2167[r] = animal.m_strAnimalId;
        m_strText2179[r] = Number(animal.m_nWeight[0]);
        m_nSel2191[r] = animal.m_nSex;
        m_strText2215[r] = CSystemData::FormatPackedDateTime(pump.m_nStartDateTime);
        m_strText2227[r] = CSystemData::FormatPackedDateTime(animal.m_nEndDateTime);
        m_strText2251[r] = CSystemData::FormatPumpSerial(pump.m_nPumpId);
        m_strText2263[r] = Number(pump.m_nCalibrationFactor);
        m_nAnimalRowState[r] = animal.m_nSetupState;
        m_strText2287[r] = animals::SetupStateText(animal.m_nSetupState);
        m_nStateColour[r] = animals::SetupStateColour(animal.m_nSetupState);

        // The refill view of the animal in this row.
        CString* refillColumn[7];
        for (int j = 0; j < 7; ++j)
            refillColumn[j] = &m_strText2440[r + 12 * j];
        if (rcv) {
            *refillColumn[0] = CSystemData::FormatPackedDateTime(animal.m_nRefillDateTime);
            refillColumn[1]->Format("%d(ul)", animal.m_nRefillExtraVolume);
            *refillColumn[2] = CSystemData::FormatPackedDateTime(animal.m_nExchangeFromDateTime);
        } else {
            for (int j = 0; j < 3; ++j)
                *refillColumn[j] = "No Data";
        }
        *refillColumn[3] = CSystemData::FormatPackedDateTime(pump.m_nStartDateTime);
        const std::int32_t rate = variable ? pump.m_nStepFlowRate[0] : pump.m_nConstFlowRate;
        refillColumn[4]->Format("%.1f", rate / 10.0);
        // The moment the reservoir runs empty ("" when it lasts the protocol).
        *refillColumn[5] =
            infusion::FormatReservoirEndTime(*data, group, k, static_cast<std::uint32_t>(pump.m_nInitialVolume));
        refillColumn[6]->Format("%.2f(ul)", animals::RefillingVolume(pump.m_nCurrentVolume) / 100.0);
        m_bAnimalRowAlarm[r] = r < rows && AnimalAlarmed(*data, k) ? 1 : 0;
        if (r < rows && refill) FillControlBackground(m_pStatic2275[r], m_bAnimalRowAlarm[r] ? kAlarmRed : kWhite);
    }

    // The lists, then the members with their selections.
    if (m_pCombo2163) {
        m_pCombo2163->ResetContent();
        for (int g = 0; g < header.HeldGroupCount(); ++g)
            m_pCombo2163->AddString(data->m_groups[g].m_strGroupId);
    }
    for (CComboBox* sex : m_pCombo2191)
        FillChoices(sex, {"-", "F", "M"});
    UpdateData(FALSE);

    // A downloaded animal is locked until "E" reopens it; the group's first
    // animal has nothing to be copied from.
    for (int r = 0; r < rows; ++r) {
        const bool locked = animals::SetupStateLocked(m_nAnimalRowState[r]);
        SetEnabled({m_pEdit2167[r], m_pEdit2179[r], m_pCombo2191[r], m_pButton2203[r], m_pButton2239[r]}, !locked);
        SetEnabled({m_pButton3140[r]}, locked);
        SetEnabled({m_pButton3160[r]}, !locked && top + r != 0);
    }
    if (animals > kGridRows && m_pScrollBar3181) m_pScrollBar3181->SetScrollPos(top);
}

void CNUVOLEXView::SaveAnimalsPage()
{
    Record data = dialogsupport::LoadProtocol();
    const CProtocolHeader& header = data->m_header;
    const int group = header.HeldCurrentGroup();
    const CGroupRecord& groupRecord = data->m_groups[group];
    const int top = FirstAnimalRow(*data);
    const std::uint32_t concentration = header.m_nConcentration;
    UpdateData(TRUE);
    for (int r = 0; r < VisibleAnimalRows(header); ++r) {
        const int k = CSystemData::AnimalIndex(group, top + r);
        CAnimalRecord& animal = data->m_animals[k];
        CPumpSettingRecord& pump = data->m_pumpSettings[k];
        animal.m_strAnimalId = m_strText2167[r];
        const std::uint32_t weight = animals::ClampedWeight(CSystemData::ParseScaledDecimal(m_strText2179[r], 0),
                                                            header.m_nMaxAnimalWeight, header.m_nMinAnimalWeight);
        for (std::int32_t& w : animal.m_nWeight)
            w = static_cast<std::int32_t>(weight);
        if (m_nSel2191[r] >= 0) animal.m_nSex = m_nSel2191[r];

        // The group's dose or flow rate at this animal's weight; a first step
        // already planned keeps its own.
        const bool firstStepFree = pump.m_nStepDuration[0] == 0;
        if (header.m_nGroupEntryMode == 0) {
            animal.m_nDose = groupRecord.m_nGroupDose;
            pump.m_nConstFlowRate = CSystemData::DoseToFlow(groupRecord.m_nGroupDose, 0, concentration, weight);
            if (firstStepFree) {
                animal.m_nStepDose[0] = groupRecord.m_nGroupDose;
                pump.m_nStepFlowRate[0] = pump.m_nConstFlowRate;
            }
        } else {
            pump.m_nConstFlowRate = groupRecord.m_nGroupFlowRate;
            animal.m_nDose = CSystemData::FlowToDose(groupRecord.m_nGroupFlowRate, 0, concentration, weight);
            if (firstStepFree) {
                pump.m_nStepFlowRate[0] = groupRecord.m_nGroupFlowRate;
                animal.m_nStepDose[0] = animal.m_nDose;
            }
        }
    }
    dialogsupport::StoreProtocol(*data);
}

// ---- checks ---------------------------------------------------------------------------------

int CNUVOLEXView::CheckAnimalsPage()
{
    UpdateData(TRUE);
    Record data = dialogsupport::LoadProtocol();
    const int group = data->m_header.HeldCurrentGroup();
    const int top = FirstAnimalRow(*data);
    bool someReady = false;
    bool allDownloaded = true;
    for (int i = 0; i < data->m_header.HeldAnimalCount(); ++i) {
        const CAnimalRecord& animal = data->m_animals[CSystemData::AnimalIndex(group, i)];
        const bool onScreen = i - top >= 0 && i - top < kGridRows;
        CString id = animal.m_strAnimalId;
        if (!CheckTextLength(id, 1, 16)) {
            UpdateData(FALSE);
            if (onScreen && m_pEdit2167[i - top]) m_pEdit2167[i - top]->SetFocus();
            return 2;
        }
        if (animal.m_nWeight[0] == 0) {
            if (onScreen && m_pEdit2179[i - top]) m_pEdit2179[i - top]->SetFocus();
            return 1;
        }
        someReady = someReady || animal.m_nSetupState == 3;
        allDownloaded = allDownloaded && animal.m_nSetupState == 7;
    }
    // Every field filled, yet no animal ready for its download: the caller
    // asks for the required fields all the same.
    return someReady || allDownloaded ? 0 : 1;
}

void CNUVOLEXView::OnKillfocusAnimalId(UINT id)
{
    const int row = static_cast<int>(id) - 2167;
    if (m_nCurrentPage != 3 || m_bBuildingPage || row < 0 || row >= kGridRows) return;
    ValidateAnimalIdField(row);
    CheckDuplicateAnimalId(row);
}

void CNUVOLEXView::OnKillfocusAnimalWeight(UINT id)
{
    const int row = static_cast<int>(id) - 2179;
    if (m_nCurrentPage != 3 || m_bBuildingPage || row < 0 || row >= kGridRows) return;
    ValidateAnimalWeightField(row);
}

void CNUVOLEXView::ValidateAnimalIdField(int row)
{
    ValidateIdField(*this, m_strText2167[row], m_pEdit2167[row], m_pButton3160[row]);
}

void CNUVOLEXView::CheckDuplicateAnimalId(int row)
{
    CWnd* receiving = GetFocus();
    if (receiving && (receiving == m_pCancelButton || receiving == m_pButton3160[row])) return;
    if (m_bInDuplicateCheck) return;
    Record data = dialogsupport::LoadProtocol();
    const CProtocolHeader& header = data->m_header;
    const int group = header.HeldCurrentGroup();
    const int animals = header.HeldAnimalCount();
    const int rows = VisibleAnimalRows(header);
    const int top = FirstAnimalRow(*data);
    UpdateData(TRUE);
    const CString& id = m_strText2167[row];
    if (id.IsEmpty()) return;
    m_bInDuplicateCheck = 1;
    // Rows on the screen compare as typed; every other animal in use of the
    // study, of this group too, as stored.
    bool same = false;
    for (int g = 0; g < CSystemData::kGroups && !same; ++g) {
        if (g >= header.HeldGroupCount() && g != group) continue;
        for (int a = 0; a < animals && !same; ++a) {
            if (g == group && a == top + row) continue;
            const bool onScreen = g == group && a >= top && a < top + rows;
            const CString& other =
                onScreen ? m_strText2167[a - top] : data->m_animals[CSystemData::AnimalIndex(g, a)].m_strAnimalId;
            same = other == id;
        }
    }
    if (same) {
        // No other field checks itself while the message is up.
        const BOOL inFieldCheck = m_bInFieldCheck;
        m_bInFieldCheck = 1;
        AfxMessageBox(msg::kSameAnimalId);
        if (m_pEdit2167[row]) m_pEdit2167[row]->SetFocus();
        m_bInFieldCheck = inFieldCheck;
    }
    m_bInDuplicateCheck = 0;
}

void CNUVOLEXView::ValidateAnimalWeightField(int row)
{
    UpdateData(TRUE);
    const Record data = dialogsupport::LoadProtocol();
    const CProtocolHeader& header = data->m_header;
    m_strText2179[row] = Number(static_cast<int>(animals::ClampedWeight(
        CSystemData::ParseScaledDecimal(m_strText2179[row], 0), header.m_nMaxAnimalWeight, header.m_nMinAnimalWeight)));
    UpdateData(FALSE);
}

int CNUVOLEXView::IsAnimalRowAlarmed(int animal)
{
    if (animal < 0 || animal >= CSystemData::kAnimalsPerGroup) return 0;
    const Record data = dialogsupport::LoadProtocol();
    return AnimalAlarmed(*data, CSystemData::AnimalIndex(data->m_header.HeldCurrentGroup(), animal)) ? 1 : 0;
}

// ---- "Set" and "Detect" ---------------------------------------------------------------------

void CNUVOLEXView::OnAnimalRowSet(UINT id)
{
    SetAnimalMode(static_cast<int>(id) - 2203);
}

void CNUVOLEXView::OnAnimalRowDetect(UINT id)
{
    DetectAnimalPump(static_cast<int>(id) - 2239);
}

namespace {

// The steps "Set" and "Detect" share: the page saved, the row's animal made
// the current one and its set-up marked open. False (after its message) when
// another set-up is open or the row lacks its ID or weight. `rcv` tells
// whether the animal's group has a post-recovery phase.
bool BeginAnimalSetup(CNUVOLEXView& view, int row, bool& rcv)
{
    if (row < 0 || row >= kGridRows) return false;
    view.SaveAnimalsPage();
    view.m_bModified = 1;
    view.UpdateData(TRUE);
    Record data = dialogsupport::LoadProtocol();
    if (view.m_bAnimalSetupActive) {
        AfxMessageBox(msg::kOtherAnimalUnderSetup);
        return false;
    }
    if (view.m_strText2167[row].IsEmpty()) {
        AfxMessageBox(msg::kSetUpAnimalIdFirst);
        return false;
    }
    if (CSystemData::ParseScaledDecimal(view.m_strText2179[row], 0) == 0) {
        AfxMessageBox(msg::kSetUpWeightFirst);
        return false;
    }
    CProtocolHeader& header = data->m_header;
    const int top = FirstAnimalRow(*data);
    if (view.m_nSel2163 >= 0 && view.m_nSel2163 < CSystemData::kGroups) header.m_nCurrentGroup = view.m_nSel2163;
    CGroupRecord& group = data->m_groups[header.HeldCurrentGroup()];
    if (top + row < CSystemData::kAnimalsPerGroup) group.m_nCurrentAnimal = top + row;
    rcv = group.m_nInfusionMode == 1;
    dialogsupport::StoreProtocol(*data);
    view.m_bAnimalSetupActive = 1;
    return true;
}

} // namespace

void CNUVOLEXView::SetAnimalMode(int row)
{
    bool rcv = false;
    if (!BeginAnimalSetup(*this, row, rcv)) return;
    // The first dialog of the animal's set-up chain; the view's dialog-result
    // handler leads on from it.
    CDialog* first = rcv ? static_cast<CDialog*>(m_pPostRecoveryDlg) : static_cast<CDialog*>(m_pInstantModeDlg);
    if (first && !first->GetSafeHwnd()) first->Create(this);
}

void CNUVOLEXView::DetectAnimalPump(int row)
{
    bool rcv = false;
    if (!BeginAnimalSetup(*this, row, rcv)) return;
    if (!m_pPumpRecognitionDlg || m_pPumpRecognitionDlg->GetSafeHwnd()) return;
    m_pPumpRecognitionDlg->m_bFactorInPump = 1;
    m_pPumpRecognitionDlg->m_pLinkOwner = this;
    m_pPumpRecognitionDlg->Create(this);
    // The page stays until the recognition ends.
    SetEnabled({m_pBackButton, m_pNextButton, m_pCancelButton}, false);
    if (CWnd* main = AfxGetMainWnd()) {
        if (CMenu* system = main->GetSystemMenu(FALSE)) system->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        main->DrawMenuBar();
    }
}

// ---- the group selector ---------------------------------------------------------------------

void CNUVOLEXView::OnSelchangeGroupSelector()
{
    const int page = m_nCurrentPage;
    if (page < 3 || page > 6) return;
    m_bModified = 1;
    UpdateData(TRUE);
    const int chosen = m_nSel2163;
    SaveCurrentPage();

    // The group being left must still have battery for every changed animal.
    const int failing = CheckBatteryForGroup();
    {
        Record data = dialogsupport::LoadProtocol();
        const int current = data->m_header.HeldCurrentGroup();
        if (failing < data->m_header.HeldAnimalCount()) {
            data.reset();
            m_nSel2163 = current;
            if (m_pCombo2163) m_pCombo2163->SetCurSel(current);
            if (page == 3) ShowAnimalWeight(failing);
            return;
        }
    }

    Record data = dialogsupport::LoadProtocol();
    CProtocolHeader& header = data->m_header;
    if (chosen >= 0 && chosen < CSystemData::kGroups) header.m_nCurrentGroup = chosen;
    const int group = header.HeldCurrentGroup();
    CGroupRecord& groupRecord = data->m_groups[group];
    if (InSelectorRange(m_nSel2324)) groupRecord.m_nCurrentAnimal = m_nSel2324;
    m_bGraphRedraw = 1;
    dialogsupport::StoreProtocol(*data);

    const int animals = header.HeldAnimalCount();
    auto chooseAnimal = [&](int a) {
        groupRecord.m_nCurrentAnimal = a;
        dialogsupport::StoreProtocol(*data);
    };
    if (m_pCombo2324) {
        m_pCombo2324->ResetContent();
        for (int a = 0; a < animals; ++a)
            m_pCombo2324->AddString(data->m_animals[CSystemData::AnimalIndex(group, a)].m_strAnimalId);
    }

    // The page that fits how far the new group has come.
    const bool allDownloaded = AllAnimalsInState(*data, group, 7);
    const bool allReady = AllAnimalsInState(*data, group, 3);
    int newPage = page;
    if (page == 5 || page == 6) {
        if (!allDownloaded) {
            if (allReady) {
                newPage = 4;
                chooseAnimal(FirstAnimalInState(*data, group, 3));
            } else {
                newPage = 3;
            }
        }
    } else if (page == 4) {
        if (allDownloaded) {
            newPage = 5;
        } else if (allReady) {
            chooseAnimal(FirstAnimalInState(*data, group, 3));
        } else {
            newPage = 3;
        }
    }
    m_nSel2324 = std::clamp<int>(groupRecord.m_nCurrentAnimal, 0, CSystemData::kAnimalsPerGroup - 1);
    if (m_pCombo2324) m_pCombo2324->SetCurSel(m_nSel2324);
    data.reset();

    pagecontrols::LeaveSelectorPage(*this, page);
    pagecontrols::BuildSelectorPage(*this, newPage);
    SnapshotGroupValues();
}
