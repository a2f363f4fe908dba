// The "Groups" page (page 2): the study's concentration, the estimated
// heaviest and lightest animal with the dose range they allow, the choice of
// entering doses or flow rates and their unit, and the grid of up to 50
// groups shown 12 rows at a time (ID, infusion mode, flow-rate mode, dose or
// flow rate, remark, alarm indicator, row buttons "E" and "C").
//
// A group's dose or flow rate reaches the protocol file when its field is
// left and, with the rest of the visible rows, when the page is saved; the
// save also hands it down to every animal of the group as the animal's
// starting protocol. A group with a downloaded animal is locked on the page.
#include <algorithm>
#include <memory>
#include <utility>

#include "app/DialogSupport.h"
#include "setup/AnimalRules.h"
#include "setup/GridScroll.h"
#include "setup/GroupDoseLimits.h"
#include "setup/PageControls.h"
#include "pump/InfusionCalc.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

namespace {

using Record = SystemRecord;

// A COLORREF holds red in its low byte, so 0x0000FF is pure red; a row's alarm column is filled
// with it while that row's group is alarmed.
constexpr COLORREF kAlarmRed = 0x0000FF;
constexpr COLORREF kWhite = 0xFFFFFF;
// Timers the page starts for the alarm blinking and the remaining volumes.
constexpr UINT kBlinkTimer = 6;
// BuildGroupsPage starts the blink timer at 1000 ms and the refresh timer at 60000 ms, each only
// while its stored timer ID is 0.
constexpr UINT kRefreshTimer = 9;

// The counts and the first grid row as read from a protocol file, held in
// the ranges the records allow, so that a damaged file cannot lead outside them.

int FirstGroupRow(const CProtocolHeader& header)
{
    // Example: with 20 held groups, a stored top row of 15 gives 8, so rows 8 to 19 fill the 12
    // lines.
    return FirstGridRow(header.m_nGroupTopRow, header.HeldGroupCount());
}

int VisibleGroupRows(const CProtocolHeader& header)
{
    // Five held groups give 5 visible rows; 50 give 12.
    return std::min(header.HeldGroupCount(), kGridRows);
}

bool AllGroupsDownloaded(const CSystemData& data)
{
    // Every held group must have state 7; with no held groups the result is true.
    for (int g = 0; g < data.m_header.HeldGroupCount(); ++g) {
        if (data.m_groups[g].m_nGroupState != 7) return false;
    }
    return true;
}

// Some animal of the group is downloaded (its setup state above 3).
bool GroupLocked(const CSystemData& data, int group)
{
    for (int a = 0; a < data.m_header.HeldAnimalCount(); ++a) {
        // The unsigned cast counts any negative setup state as above 3.
        if (static_cast<std::uint32_t>(data.m_animals[CSystemData::AnimalIndex(group, a)].m_nSetupState) > 3)
            return true;
    }
    return false;
}

// Some animal of the group has less in its reservoir than its alarm setting.
bool GroupAlarmed(const CSystemData& data, int group)
{
    for (int a = 0; a < data.m_header.HeldAnimalCount(); ++a) {
        const int k = CSystemData::AnimalIndex(group, a);
        // AnimalIndex flattens a group and an animal into the index shared by m_animals and
        // m_pumpSettings.
        if (animals::ReservoirAlarmed(data.m_animals[k].m_nAlarmSetting, data.m_pumpSettings[k].m_nCurrentVolume))
            return true;
    }
    return false;
}

// A value of the page's stored units: a combo without a selection keeps the stored one.
void StoreSelection(std::int32_t& field, int selection)
{
    // A combo with no selection reports a negative index, which must not overwrite a stored unit.
    if (selection >= 0) field = selection;
}

CString FlowText(std::uint32_t flow, std::uint32_t unit)
{
    // A rate of 0 is shown as "-", the same marker GroupValueText uses for an empty value.
    return flow == 0 ? CString("-") : CSystemData::FormatFlowByUnit(flow, unit);
}

// The dose column's text of a stored group in the page's entry mode.
CString StoredValueText(const CProtocolHeader& header, const CGroupRecord& group)
{
    if (header.m_nGroupEntryMode == 1) return FlowText(group.m_nGroupFlowRate, header.m_nGroupFlowUnit);
    if (group.m_nGroupDose == 0) return "-";
    return CSystemData::FormatDose(group.m_nGroupDose, header.m_nGroupDoseUnit);
}

void FillUnits(CComboBox* combo, int entryMode)
{
    if (!combo) return;
    combo->ResetContent();
    // Flow mode lists 2 units and dose mode lists 4; a list index is the stored unit number that
    // the unit combo's selection holds.
    const int units = entryMode == 1 ? 2 : 4;
    for (int u = 0; u < units; ++u)
        combo->AddString(entryMode == 1 ? CSystemData::FlowUnitText(u) : CSystemData::DoseUnitText(u));
}

void FillChoices(CComboBox* combo, std::initializer_list<const char*> items, int selection)
{
    pagecontrols::FillChoices(combo, items);
    // The selection is applied only after the entries exist.
    if (combo) combo->SetCurSel(selection);
}

using namespace pagecontrols;

} // namespace

// ---- building, filling, saving -------------------------------------------------------------

void CNUVOLEXView::BuildGroupsPage()
{
    BeginPageBuild(*this, 2);
    Record data = dialogsupport::LoadProtocol();
    const CProtocolHeader& header = data->m_header;
    // This is read before the labels are built, since it decides whether the Dose and ALM
    // headings, the alarm column and the entry-mode radios appear.
    m_bAllDownloaded = AllGroupsDownloaded(*data);
    const int rows = VisibleGroupRows(header);
    const int first = FirstGroupRow(header);

    ShowControls({m_pStatic3000});
    CreateLabel(*this, 2600, "Infusion Protocol Setup", CRect(5, 5, 305, 37), &m_fontArial20);
    struct Label {
        UINT id;
        CString text;
        CRect rect;
    };
    const Label labels[] = {
        {2601, "Study Name", CRect(60, 60, 160, 74)},
        {2602, "Study Number / ID", CRect(530, 60, 630, 74)},
        {2642, "You cannot set Max/Min Dose exceeding a range estimated by an automatically calculated Max/Min dose.",
         CRect(700, 30, 900, 72)},
        {2603, "Compound Name or ID", CRect(60, 115, 180, 129)},
        {2604, "Concentration", CRect(480, 115, 580, 129)},
        {2615, "Estimated Max Animal Weight(g)", CRect(655, 115, 825, 129)},
        {2800, "Calculated Max Dose", CRect(825, 115, 935, 129)},
        {2605, "Number of Groups", CRect(60, 170, 160, 184)},
        {2606, "Number of Animal in the Group", CRect(200, 170, 350, 184)},
        {2607, "Total Number of Animals", CRect(400, 170, 550, 184)},
        {2608, "Estimated Min Animal Weight(g)", CRect(655, 170, 825, 184)},
        {2802, "Calculated Min Dose", CRect(825, 170, 935, 184)},
        {2623, "Copy", CRect(50, 235, 90, 249)},
        {2622, "Edit", CRect(30, 250, 70, 264)},
        {2609, "Group Number / ID", CRect(75, 250, 195, 264)},
        {2611, "Infusion Mode", CRect(215, 250, 285, 264)},
        {2610, "Flow Rate Mode", CRect(295, 250, 375, 264)},
        {2614, "Remark(G)", CRect(555, 250, 655, 264)},
    };
    for (const Label& label : labels)
        CreateLabel(*this, label.id, label.text, label.rect, &m_fontSmall);
    if (m_bAllDownloaded) {
        CreateLabel(*this, 2612, "Dose", CRect(395, 250, 455, 264), &m_fontSmall);
        CreateLabel(*this, 2801, "ALM", CRect(880, 250, 910, 264), &m_fontSmall);
    }
    const Label values[] = {
        {2700, header.m_strStudyName, CRect(60, 75, 460, 95)},
        {2701, header.m_strStudyNumber, CRect(530, 75, 930, 95)},
        {2702, header.m_strCompound, CRect(60, 130, 460, 150)},
    };
    for (const Label& value : values)
        CreateLabel(*this, value.id, value.text, value.rect, &m_fontArial11);
    CreateLabel(*this, 2705, Number(header.m_nGroupCount), CRect(60, 185, 160, 205), &m_fontArial11);
    CreateLabel(*this, 2706, Number(header.m_nAnimalsPerGroup), CRect(240, 185, 340, 205), &m_fontArial11);
    CreateLabel(*this, 2707, Number(header.m_nTotalAnimals), CRect(420, 185, 520, 205), &m_fontArial11);
    // The number of row 0 always, of the other rows where they exist.
    for (int r = 0; r < std::max(rows, 1); ++r) {
        // Row labels number groups from 1, so with a first row of 8 they read 9 to 20.
        CreateLabel(*this, 2630 + r, Number(first + r + 1), CRect(10, 273 + 24 * r, 30, 287 + 24 * r), &m_fontSmall);
    }

    if (m_pEdit1051) m_pEdit1051->MoveWindow(480, 130, 80, 22);
    if (m_pCombo1052) m_pCombo1052->MoveWindow(560, 130, 80, 120);
    for (CWnd* input : std::initializer_list<CWnd*>{m_pEdit1051, m_pCombo1052, m_pEdit2146, m_pEdit3004, m_pEdit2147,
                                                    m_pEdit2148, m_pCombo2145}) {
        if (!input) continue;
        input->SetFont(&m_fontTimes10);
        input->ShowWindow(SW_SHOW);
    }
    // Only rows that hold a group get fonts and are shown.
    for (int r = 0; r < rows; ++r) {
        for (CWnd* input : std::initializer_list<CWnd*>{m_pEdit2073[r], m_pEdit2109[r], m_pCombo2085[r],
                                                        m_pCombo2097[r], m_pEdit2121[r]}) {
            if (input) input->SetFont(&m_fontTimes10);
        }
        ShowControls({m_pEdit2073[r], m_pEdit2109[r], m_pCombo2085[r], m_pCombo2097[r]});
        // The alarm column takes the remark's last 30 pixels once the study is downloaded.
        if (m_pEdit2121[r]) m_pEdit2121[r]->MoveWindow(465, 270 + 24 * r, m_bAllDownloaded ? 410 : 440, 22);
        if (m_bAllDownloaded) ShowControls({m_pStatic2133[r]});
        ShowControls({m_pEdit2121[r]});
    }
    if (!m_bAllDownloaded) {
        // The choice between entering doses and flow rates is offered only while some group is not
        // downloaded.
        for (CButton* radio : {m_pButton2149, m_pButton2150}) {
            if (!radio) continue;
            radio->SetFont(&m_fontSmall);
            radio->ShowWindow(SW_SHOW);
        }
    }

    for (int r = 0; r < rows; ++r) {
        const int top = 270 + 24 * r;
        // Button IDs run from 3100 + row for E and from 3120 + row for C.
        CreatePageButton(m_pButton3100[r], "E", 3100 + r, CRect(25, top, 45, top + 22));
        CreatePageButton(m_pButton3120[r], "C", 3120 + r, CRect(50, top, 70, top + 22));
    }
    CreatePageButton(m_pBackButton, "<< Back", 2070, CRect(350, 580, 420, 602));
    CreatePageButton(m_pNextButton, "Next >>", 2071, CRect(450, 580, 520, 602));
    CreatePageButton(m_pCancelButton, "Cancel", 2072, CRect(550, 580, 620, 602));

    // The scroll bar is made only for more than 12 groups, and only once. Its range of 0 to count
    // - 1 with a page of 12 lets the position reach every row, and FirstGridRow turns any position
    // into a full window.
    if (header.HeldGroupCount() > kGridRows && !m_pScrollBar3180) {
        m_pScrollBar3180 = new CScrollBar;
        m_pScrollBar3180->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(910, 270, 930, 556), this, 3180);
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = header.HeldGroupCount() - 1;
        info.nPage = kGridRows;
        info.nPos = first;
        m_pScrollBar3180->SetScrollInfo(&info);
    }
    // The loaded record is handed on, so the fill does not load the protocol again.
    FillGroupsPage(std::move(data));
    if (!m_nBlinkTimer) m_nBlinkTimer = static_cast<UINT>(SetTimer(kBlinkTimer, 1000));
    if (!m_nRefreshTimer) m_nRefreshTimer = static_cast<UINT>(SetTimer(kRefreshTimer, 60000));
    // The building flag is cleared only after the fill and the timers.
    m_bBuildingPage = 0;
}

void CNUVOLEXView::FillGroupsPage()
{
    FillGroupsPage(dialogsupport::LoadProtocol());
}

void CNUVOLEXView::FillGroupsPage(Record data)
{
    CWaitCursor wait;
    const CProtocolHeader& header = data->m_header;
    const int rows = VisibleGroupRows(header);
    const int first = FirstGroupRow(header);

    // The study fields come from the stored header, so anything typed on the page but not saved is
    // replaced.
    m_strText1051 = CSystemData::FormatConcentration(header.m_nConcentration, header.m_nConcentrationUnit);
    m_nSel1052 = header.m_nConcentrationUnit;
    m_strText2146 = Number(header.m_nMaxAnimalWeight);
    m_strText3004 = Number(header.m_nMinAnimalWeight);
    m_nRadio2149 = header.m_nGroupEntryMode;
    // The unit combo holds the flow unit in flow mode and the dose unit otherwise, matching the
    // list FillUnits builds below.
    m_nSel2145 = header.m_nGroupEntryMode == 1 ? header.m_nGroupFlowUnit : header.m_nGroupDoseUnit;
    // All 12 slots are filled from the groups starting at the first row; alarm flags are set, and
    // backgrounds painted, only for rows that hold a group.
    for (int r = 0; r < kGridRows; ++r) {
        const CGroupRecord& group = data->m_groups[first + r];
        m_strText2073[r] = group.m_strGroupId;
        m_strText2109[r] = StoredValueText(header, group);
        m_strText2121[r] = group.m_strGroupRemark;
        m_nSel2085[r] = group.m_nFlowRateMode;
        m_nSel2097[r] = group.m_nInfusionMode;
        m_bGroupRowAlarm[r] = r < rows && GroupAlarmed(*data, first + r);
        if (r < rows) FillControlBackground(m_pStatic2133[r], m_bGroupRowAlarm[r] ? kAlarmRed : kWhite);
    }

    // The lists, then the members with their selections.
    FillChoices(m_pCombo1052, {"(ug/ml)", "(mg/ml)", "(g/ml)"}, m_nSel1052);
    FillUnits(m_pCombo2145, header.m_nGroupEntryMode);
    for (int r = 0; r < kGridRows; ++r) {
        FillChoices(m_pCombo2085[r], {"Constant", "Variable"}, m_nSel2085[r]);
        FillChoices(m_pCombo2097[r], {"Instant", "RCV"}, m_nSel2097[r]);
    }
    UpdateData(FALSE);

    // The dose range from the current pump limits, and the column within it.
    CInfusionCalc().RecalcWorkingSteps(*data);
    // The controls are read back after the working steps are recalculated, so PageDoseLimits,
    // which reads the concentration and weight texts, works from what is shown.
    UpdateData(TRUE);
    // This also brings every visible dose-column text within the new range.
    RefreshGroupDoseLimits(*data);

    // A group with a downloaded animal is locked until "E" reopens it; the
    // first group of the study has nothing to be copied from.
    bool anyLocked = false;
    for (int r = 0; r < rows; ++r) {
        const bool locked = GroupLocked(*data, first + r);
        anyLocked = anyLocked || locked;
        SetEnabled({m_pEdit2073[r], m_pCombo2085[r], m_pCombo2097[r], m_pEdit2109[r]}, !locked);
        // E is enabled only on a locked row, where every other input is disabled; C also requires
        // the row not to be the study's first group.
        SetEnabled({m_pButton3100[r]}, locked);
        SetEnabled({m_pButton3120[r]}, !locked && first + r != 0);
    }
    // The study-wide inputs are disabled when any row on screen is locked.
    SetEnabled({m_pEdit1051, m_pCombo1052, m_pEdit2146, m_pEdit3004, m_pButton2149, m_pButton2150, m_pCombo2145},
               !anyLocked);

    m_bAllDownloaded = AllGroupsDownloaded(*data);
    // The scroll thumb follows the stored first row.
    if (header.HeldGroupCount() > kGridRows && m_pScrollBar3180) m_pScrollBar3180->SetScrollPos(first);
}

void CNUVOLEXView::FillGroupsPageOnOpen()
{
    FillGroupsPage();
}

void CNUVOLEXView::SaveGroupsPage()
{
    Record data = dialogsupport::LoadProtocol();
    CProtocolHeader& header = data->m_header;
    const int rows = VisibleGroupRows(header);
    const int first = FirstGroupRow(header);
    // Member texts are refreshed from the controls before any of them is stored.
    UpdateData(TRUE);

    // An over-range concentration is stored as the maximum.
    header.m_nConcentration = ConcentrationOfText(m_strText1051, m_nSel1052);
    StoreSelection(header.m_nConcentrationUnit, m_nSel1052);
    header.m_nMaxAnimalWeight = CSystemData::ParseScaledDecimal(m_strText2146, 0);
    header.m_nMinAnimalWeight = CSystemData::ParseScaledDecimal(m_strText3004, 0);
    // A radio value other than 0 or 1 keeps the stored entry mode.
    if (m_nRadio2149 == 0 || m_nRadio2149 == 1) header.m_nGroupEntryMode = m_nRadio2149;
    const bool flowMode = header.m_nGroupEntryMode == 1;
    // The unit goes to the field of the current entry mode, leaving the other mode's unit as it
    // was.
    StoreSelection(flowMode ? header.m_nGroupFlowUnit : header.m_nGroupDoseUnit, m_nSel2145);

    // A value typed and not yet checked is brought into the page's range
    // first, as leaving its field would have done.
    const GroupDoseLimits limits = PageDoseLimits(*data);
    const std::uint32_t concentration = header.m_nConcentration;
    for (int r = 0; r < rows; ++r) {
        CGroupRecord& group = data->m_groups[first + r];
        // Bounding, formatting and parsing again makes the stored number the one the column shows,
        // rounded to its decimals and in the stored unit of the mode.
        const CString value = GroupValueText(BoundGroupValue(m_strText2109[r], flowMode, limits), flowMode);
        group.m_strGroupId = m_strText2073[r];
        if (!flowMode && group.m_nGroupDose != 0)
            group.m_nGroupDose = CSystemData::ParseDose(value, header.m_nGroupDoseUnit);
        if (flowMode && group.m_nGroupFlowRate != 0)
            group.m_nGroupFlowRate = CSystemData::ParseFlow(value, header.m_nGroupFlowUnit);
        group.m_strGroupRemark = m_strText2121[r];
        group.m_nFlowRateMode = m_nSel2085[r];
        group.m_nInfusionMode = m_nSel2097[r];

        // The group's value becomes every animal's starting protocol.
        for (int a = 0; a < header.HeldAnimalCount(); ++a) {
            const int k = CSystemData::AnimalIndex(first + r, a);
            CAnimalRecord& animal = data->m_animals[k];
            CPumpSettingRecord& pump = data->m_pumpSettings[k];
            // Every dose or flow derived for an animal uses its first weight and the study
            // concentration.
            const std::uint32_t weight = animal.m_nWeight[0];
            // A first step that has a duration keeps its own dose and rate; only a step with
            // duration 0 takes the group's value.
            const bool firstStepFree = pump.m_nStepDuration[0] == 0;
            if (flowMode) {
                pump.m_nConstFlowRate = group.m_nGroupFlowRate;
                // Doses derived here use dose unit 0, the same unit the dose branch passes to
                // DoseToFlow.
                animal.m_nDose = CSystemData::FlowToDose(pump.m_nConstFlowRate, 0, concentration, weight);
                if (firstStepFree) {
                    pump.m_nStepFlowRate[0] = group.m_nGroupFlowRate;
                    animal.m_nStepDose[0] = CSystemData::FlowToDose(pump.m_nStepFlowRate[0], 0, concentration, weight);
                }
            } else {
                animal.m_nDose = group.m_nGroupDose;
                pump.m_nConstFlowRate = CSystemData::DoseToFlow(group.m_nGroupDose, 0, concentration, weight);
                if (firstStepFree) {
                    animal.m_nStepDose[0] = group.m_nGroupDose;
                    pump.m_nStepFlowRate[0] = pump.m_nConstFlowRate;
                }
            }
            pump.m_nVariableFlow = group.m_nFlowRateMode;
            pump.m_nRecoveryMode = group.m_nInfusionMode;
            animal.m_nDoseUnit = header.m_nGroupDoseUnit;
            animal.m_nFlowUnit = header.m_nGroupFlowUnit;
        }
    }
    // Groups past the held count lose their dose and flow rate, so only held groups keep a value.
    for (int g = header.HeldGroupCount(); g < CSystemData::kGroups; ++g) {
        data->m_groups[g].m_nGroupDose = 0;
        data->m_groups[g].m_nGroupFlowRate = 0;
    }
    dialogsupport::StoreProtocol(*data);
}

// ---- checks ---------------------------------------------------------------------------------

int CNUVOLEXView::CheckGroupsPage()
{
    // Returns 0 when the page passes, 1 for a value read as 0 (with its field focused), and 2 for
    // a group ID whose length is outside 1 to 16.
    Record data = dialogsupport::LoadProtocol();
    const CProtocolHeader& header = data->m_header;
    const int rows = VisibleGroupRows(header);
    const int first = FirstGroupRow(header);
    UpdateData(TRUE);

    // The guard stays set while the caller shows its message, so that the
    // focus moves cause no field check of their own.
    auto missing = [this](CWnd* field) {
        m_bInFieldCheck = 1;
        if (field) field->SetFocus();
        return 1;
    };
    // Concentration, maximum weight and minimum weight are checked in that order, and the first
    // one that reads as 0 fails.
    if (ConcentrationOfText(m_strText1051, m_nSel1052) == 0) return missing(m_pEdit1051);
    if (CSystemData::ParseScaledDecimal(m_strText2146, 0) == 0) return missing(m_pEdit2146);
    if (CSystemData::ParseScaledDecimal(m_strText3004, 0) == 0) return missing(m_pEdit3004);

    // Every held group is checked from its stored values, including off-screen ones, but only a
    // row on screen can take the focus.
    for (int g = 0; g < header.HeldGroupCount(); ++g) {
        const CGroupRecord& group = data->m_groups[g];
        const bool onScreen = g >= first && g < first + rows;
        CString id = group.m_strGroupId;
        if (!CheckTextLength(id, 1, 16)) {
            UpdateData(FALSE);
            if (onScreen && m_pEdit2073[g - first]) m_pEdit2073[g - first]->SetFocus();
            return 2;
        }
        // A variable-flow group takes its values from its steps.
        const std::int32_t value = header.m_nGroupEntryMode == 1 ? group.m_nGroupFlowRate : group.m_nGroupDose;
        // Example: in dose mode, a constant-flow group with a stored dose of 0 fails, while a
        // variable-flow group with 0 passes.
        if (group.m_nFlowRateMode != 1 && value == 0) return missing(onScreen ? m_pEdit2109[g - first] : nullptr);
    }
    return 0;
}

int CNUVOLEXView::CheckTextLength(CString& text, int minimum, int maximum)
{
    return dialogsupport::CheckLength(text, minimum, maximum) ? 1 : 0;
}

void CNUVOLEXView::OnKillfocusGroupId(UINT id)
{
    // The row is the control ID less 2073, the ID of row 0's edit; the ID check runs before the
    // duplicate check.
    const int row = static_cast<int>(id) - 2073;
    ValidateGroupIdField(row);
    CheckDuplicateGroupNumber(row);
}

void CNUVOLEXView::OnKillfocusGroupDose(UINT id)
{
    ValidateGroupDoseField(static_cast<int>(id) - 2109);
}

void CNUVOLEXView::ValidateGroupIdField(int row)
{
    ValidateIdField(*this, m_strText2073[row], m_pEdit2073[row], m_pButton3120[row]);
}

void CNUVOLEXView::CheckDuplicateGroupNumber(int row)
{
    // Nothing while another check shows its message or moves the focus.
    if (m_bInFieldCheck) return;
    CWnd* receiving = GetFocus();
    // Leaving the field for Cancel or for this row's C button skips the check, so those clicks are
    // not interrupted by a message.
    if (receiving && (receiving == m_pCancelButton || receiving == m_pButton3120[row])) return;
    Record data = dialogsupport::LoadProtocol();
    const CProtocolHeader& header = data->m_header;
    const int rows = VisibleGroupRows(header);
    const int first = FirstGroupRow(header);
    UpdateData(TRUE);
    const CString& id = m_strText2073[row];
    // An empty ID is not compared.
    if (id.IsEmpty()) return;
    // Rows on the screen compare as typed, the other groups as stored.
    for (int g = 0; g < header.HeldGroupCount(); ++g) {
        if (g == first + row) continue;
        const bool onScreen = g >= first && g < first + rows;
        const CString& other = onScreen ? m_strText2073[g - first] : data->m_groups[g].m_strGroupId;
        if (other != id) continue;
        // The guard stays set while the message box and the refocus move the focus, so the field
        // checks these trigger return at once; only the first duplicate found is reported.
        m_bInFieldCheck = 1;
        AfxMessageBox(msg::kSameGroupNumber);
        if (m_pEdit2073[row]) m_pEdit2073[row]->SetFocus();
        m_bInFieldCheck = 0;
        return;
    }
}

void CNUVOLEXView::ValidateGroupDoseField(int row)
{
    Record data = dialogsupport::LoadProtocol();
    const int first = FirstGroupRow(data->m_header);
    UpdateData(TRUE);
    CGroupRecord& group = data->m_groups[first + row];
    const GroupDoseLimits limits = PageDoseLimits(*data);
    // Any radio value other than 1 counts as dose entry, as in BoundGroupValue.
    const int mode = m_nRadio2149 == 1 ? 1 : 0;
    const std::uint32_t v = BoundGroupValue(m_strText2109[row], mode, limits);
    // The field shows the bounded value ("-" for 0) before it is parsed for storage.
    m_strText2109[row] = GroupValueText(v, mode);
    const std::uint32_t concentration = ConcentrationOfText(m_strText1051, m_nSel1052);
    const std::uint32_t maxWeight = CSystemData::ParseScaledDecimal(m_strText2146, 0);
    if (mode == 0) {
        // The dose is read from the bounded text in the unit combo's unit.
        group.m_nGroupDose = CSystemData::ParseDose(m_strText2109[row], m_nSel2145);
        // The flow that gives this dose to the heaviest animal.
        group.m_nGroupFlowRate = CSystemData::DoseTextToFlow(m_strText2109[row], m_nSel2145, concentration, maxWeight);
    } else {
        // In flow mode, v is the bounded number in tenths of the combo's unit; the rate is
        // converted using that unit, and the dose for the heaviest animal is then derived in dose
        // unit 0.
        group.m_nGroupFlowRate = CSystemData::FlowPerDayToPerHour(v, m_nSel2145);
        group.m_nGroupDose = CSystemData::FlowToDose(group.m_nGroupFlowRate, 0, concentration, maxWeight);
    }
    UpdateData(FALSE);
    dialogsupport::StoreProtocol(*data);
}

// ---- the dose range -------------------------------------------------------------------------

GroupDoseLimits CNUVOLEXView::PageDoseLimits(const CSystemData& data)
{
    // The calculator's maximum is scaled by 10 into the 0.1 ul/hr units that
    // CalculateGroupDoseLimits takes; the minimum comes from the stored minimum-flow index.
    const std::uint32_t pumpMaxFlow = 10u * static_cast<std::uint32_t>(CInfusionCalc().MaxFlowRate(data));
    const std::uint32_t pumpMinFlow = CSystemData::LookupStep2To50(data.m_fundamentals.m_nMinFlowRateIndex);
    // The texts follow the unit combo while doses are entered, else the stored dose unit.
    const std::uint32_t textUnit = m_nRadio2149 == 0 ? m_nSel2145 : data.m_header.m_nGroupDoseUnit;
    // Concentration and weights are taken from the page's texts, so the range follows typing that
    // has not yet been saved.
    return CalculateGroupDoseLimits(pumpMaxFlow, pumpMinFlow, ConcentrationOfText(m_strText1051, m_nSel1052), textUnit,
                                    m_nSel2145, CSystemData::ParseScaledDecimal(m_strText2146, 0),
                                    CSystemData::ParseScaledDecimal(m_strText3004, 0));
}

void CNUVOLEXView::RefreshGroupDoseLimits(const CSystemData& data)
{
    const GroupDoseLimits limits = PageDoseLimits(data);
    m_strText2147 = limits.maxDoseText;
    m_strText2148 = limits.minDoseText;
    UpdateData(FALSE);
    const int mode = m_nRadio2149 == 1 ? 1 : 0;
    for (int r = 0; r < VisibleGroupRows(data.m_header); ++r)
        m_strText2109[r] = GroupValueText(BoundGroupValue(m_strText2109[r], mode, limits), mode);
    UpdateData(FALSE);
}

// ---- weights, unit and entry mode ----------------------------------------------------------

void CNUVOLEXView::OnKillfocusMaxWeight()
{
    CheckWeightField(true);
}

void CNUVOLEXView::OnKillfocusMinWeight()
{
    CheckWeightField(false);
}

void CNUVOLEXView::CheckWeightField(bool maximum)
{
    // No check runs while another check's message or focus move is under way.
    if (m_bInFieldCheck) return;
    OnKillfocusConcentration();
    // No check while the focus goes to Cancel or to the other weight.
    CWnd* receiving = GetFocus();
    CEdit* otherWeight = maximum ? m_pEdit3004 : m_pEdit2146;
    if (!receiving || receiving == m_pCancelButton || receiving->GetDlgCtrlID() == IDCANCEL || receiving == otherWeight)
        return;
    UpdateData(TRUE);
    const std::uint32_t maxWeight = CSystemData::ParseScaledDecimal(m_strText2146, 0);
    const std::uint32_t minWeight = CSystemData::ParseScaledDecimal(m_strText3004, 0);
    // The calculated range is read back from the Max and Min Dose texts with two decimals.
    const std::uint32_t calcMax = CSystemData::ParseScaledDecimalToParen(m_strText2147, 2);
    const std::uint32_t calcMin = CSystemData::ParseScaledDecimalToParen(m_strText2148, 2);
    const std::uint32_t leftWeight = maximum ? maxWeight : minWeight;
    // The check passes when the weight just left is not 0, the maximum weight is at least the
    // minimum, and the calculated maximum dose is at least the minimum; for example, 300 g and 350
    // g fail.
    if (leftWeight != 0 && maxWeight >= minWeight && calcMax >= calcMin) return;
    // The maximum weight's field answers for a missing maximum, the minimum's for the rest.
    const bool blameMaximum = maximum || maxWeight == 0;
    m_bInFieldCheck = 1;
    // Leaving the maximum gives the wrong-maximum message; leaving the minimum while the maximum
    // is 0 asks for the maximum first; otherwise the wrong-minimum message is shown.
    AfxMessageBox(maximum ? msg::kWrongMaxWeight : (maxWeight == 0 ? msg::kMaxWeightFirst : msg::kWrongMinWeight));
    if (CEdit* field = blameMaximum ? m_pEdit2146 : m_pEdit3004) field->SetFocus();
    m_bInFieldCheck = 0;
}

void CNUVOLEXView::OnSelchangeDoseUnit()
{
    UpdateData(TRUE);
    // Setting the mode equal to the radio makes RecalcDoseColumns convert within the mode whenever
    // the radio matches the stored mode.
    m_nDoseMode = m_nRadio2149;
    RecalcDoseColumns();
    OnKillfocusConcentration();
    UpdateData(TRUE);
    Record data = dialogsupport::LoadProtocol();
    CProtocolHeader& header = data->m_header;
    // The new unit is stored only after RecalcDoseColumns has read the old one from the file.
    StoreSelection(header.m_nGroupEntryMode == 1 ? header.m_nGroupFlowUnit : header.m_nGroupDoseUnit, m_nSel2145);
    dialogsupport::StoreProtocol(*data);
}

void CNUVOLEXView::OnDoseMode()
{
    ChooseEntryMode(0);
}

void CNUVOLEXView::OnFlowRateMode()
{
    ChooseEntryMode(1);
}

void CNUVOLEXView::ChooseEntryMode(int mode)
{
    m_bModified = 1;
    UpdateData(TRUE);
    // The new mode is set before RecalcDoseColumns, which compares it with the stored mode to
    // convert the column between doses and flow rates.
    m_nDoseMode = mode;
    RecalcDoseColumns();
    UpdateData(TRUE);
    Record data = dialogsupport::LoadProtocol();
    CProtocolHeader& header = data->m_header;
    header.m_nGroupEntryMode = mode;
    // The unit chosen for the mode being left is kept for it.
    if (m_nRadio2149 != mode) StoreSelection(mode == 0 ? header.m_nGroupFlowUnit : header.m_nGroupDoseUnit, m_nSel2145);
    dialogsupport::StoreProtocol(*data);
    m_nRadio2149 = mode;
    FillUnits(m_pCombo2145, mode);
    // The combo is refilled for the new mode and selects that mode's stored unit.
    m_nSel2145 = mode == 0 ? header.m_nGroupDoseUnit : header.m_nGroupFlowUnit;
    data.reset();
    UpdateData(FALSE);
    OnKillfocusConcentration();
}

void CNUVOLEXView::RecalcDoseColumns()
{
    Record data = dialogsupport::LoadProtocol();
    const CProtocolHeader& header = data->m_header;
    const int first = FirstGroupRow(header);
    UpdateData(TRUE);
    const int storedMode = header.m_nGroupEntryMode;
    const std::uint32_t doseUnit = header.m_nGroupDoseUnit;
    const std::uint32_t flowUnit = header.m_nGroupFlowUnit;
    const std::uint32_t newUnit = m_nSel2145;
    const std::uint32_t concentration = ConcentrationOfText(m_strText1051, m_nSel1052);
    const std::uint32_t maxWeight = CSystemData::ParseScaledDecimal(m_strText2146, 0);
    // A stored group value takes precedence; only a group with 0 stored has its typed text
    // converted.
    for (int r = 0; r < VisibleGroupRows(header); ++r) {
        const CGroupRecord& group = data->m_groups[first + r];
        CString& text = m_strText2109[r];
        if (storedMode == m_nDoseMode) {
            // A unit change within the mode.
            if (m_nDoseMode == 0) {
                if (doseUnit == newUnit) continue;
                // Example: with a stored dose of 0, a text such as "1.50" is parsed in the old
                // unit, converted to the new unit and shown with two decimals.
                text = group.m_nGroupDose != 0
                           ? CSystemData::FormatDose(group.m_nGroupDose, newUnit)
                           : GroupValueText(
                                 CSystemData::ConvertDoseUnit(CSystemData::ParseDose(text, doseUnit), newUnit), 0);
            } else {
                if (flowUnit == newUnit) continue;
                text = FlowText(group.m_nGroupFlowRate != 0 ? group.m_nGroupFlowRate
                                                            : CSystemData::ParseFlow(text, flowUnit),
                                newUnit);
            }
        } else if (m_nDoseMode == 0) {
            // Switching to doses shows the stored dose in the stored dose unit, or turns the flow
            // text into the dose for the heaviest animal.
            text = group.m_nGroupDose != 0
                       ? CSystemData::FormatDose(group.m_nGroupDose, doseUnit)
                       : GroupValueText(CSystemData::FlowToDose(CSystemData::ParseFlow(text, flowUnit), doseUnit,
                                                                concentration, maxWeight),
                                        0);
        } else {
            // Switching to flow rates shows the stored rate, or the rate that gives the typed dose
            // to the heaviest animal, in the stored flow unit.
            text = FlowText(group.m_nGroupFlowRate != 0
                                ? group.m_nGroupFlowRate
                                : CSystemData::DoseTextToFlow(text, doseUnit, concentration, maxWeight),
                            flowUnit);
        }
    }
    UpdateData(FALSE);
}

int CNUVOLEXView::IsGroupRowAlarmed(int row)
{
    Record data = dialogsupport::LoadProtocol();
    // The visible row is offset by the stored first row to find its group.
    return GroupAlarmed(*data, FirstGroupRow(data->m_header) + row) ? 1 : 0;
}

// ---- grid scrolling -------------------------------------------------------------------------

void CNUVOLEXView::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    // A scroll arriving while another is being handled is dropped; Guard clears the flag on every
    // return.
    if (m_bInScroll) return;
    struct Guard {
        BOOL& flag;
        explicit Guard(BOOL& f) : flag(f) { flag = 1; }
        ~Guard() { flag = 0; }
    } guard(m_bInScroll);

    // Whatever was typed into the visible rows is kept before they change.
    const int page = m_nCurrentPage;
    // Saving first keeps what was typed in the rows that are about to change; pages other than 2
    // and 3 do nothing.
    if (page == 2)
        SaveGroupsPage();
    else if (page == 3)
        SaveAnimalsPage();
    else
        return;
    m_bModified = 1;

    Record data = dialogsupport::LoadProtocol();
    // Nothing moves unless the stored file version text matches exactly, although the save above
    // has already happened.
    if (data->m_header.m_strFileVersion != "File Version 0.52A") return;
    CProtocolHeader& header = data->m_header;
    // The animals grid counts the animals of one group.
    const int count = page == 2 ? header.HeldGroupCount() : header.HeldAnimalCount();
    CScrollBar* bar = page == 2 ? m_pScrollBar3180 : m_pScrollBar3181;
    if (!bar) return;
    const std::optional<int> position = ScrolledGridPosition(code, bar->GetScrollPos(), static_cast<int>(pos), count);
    // When there is no move, the position, the stored top row and the grid are left untouched.
    if (!position) return;
    bar->SetScrollPos(*position);

    // Example: 30 rows at position 25 store a top row of 18.
    const int first = FirstGridRow(*position, count);
    if (page == 2) {
        header.m_nGroupTopRow = first;
    } else {
        // The animals page stores its top row per group, for the current group clamped to the
        // group array.
        const int group = std::clamp<int>(header.m_nCurrentGroup, 0, CSystemData::kGroups - 1);
        data->m_groups[group].m_nAnimalTopRow = first;
    }
    // The top row is stored before refilling, since FillGroupsPage reloads the protocol to find
    // its first row.
    dialogsupport::StoreProtocol(*data);
    data.reset();
    for (int r = 0; r < kGridRows; ++r) {
        // Row labels are renumbered from the new first row, counting from 1.
        if (m_pLabel2600[30 + r]) m_pLabel2600[30 + r]->SetWindowText(Number(first + r + 1));
    }
    CWaitCursor wait;
    if (page == 2) {
        FillGroupsPage();
    } else {
        // The animals page is left and rebuilt rather than refilled.
        LeaveAnimalsPage();
        BuildAnimalsPage();
    }
}
