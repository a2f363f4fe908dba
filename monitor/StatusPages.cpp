// The Status Manager pages: page 5 (the list page) and page 6 (the graph
// page), where a running study is watched one animal at a time. Both show
// the study header, the chosen group and animal with its pump, the
// post-recovery block, the newest ten entries of the animal's refill log and
// the "Action Vevevezava" band (remaining volume, alarm setting, scheduled
// refill, the entry of an actual refill and the concentration calculator).
// Page 5 adds the animal's administration table; page 6 shows the protocol
// graph in its place.
//
// Also here: the refill log itself, the remaining volumes that timer 9
// brings up to date every minute, the alarm blink of timer 6 on the Groups,
// Animals and Status Manager pages, and "Print Report", the printed copy of
// the screen.
//
// Units: log volumes, the alarm setting and the loaded volume in whole ul;
// the remaining volume and the infused volume in 0.01 ul.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "modes/ConcentrationCalcDlg.h"
#include "platform/gui/Print.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "resources/MessageIds.h"
#include "setup/AnimalRules.h"
#include "setup/GridScroll.h"
#include "setup/GroupDoseLimits.h"
#include "setup/PageControls.h"

namespace {

using Record = SystemRecord;
using V = CNUVOLEXView;

// The text shown for an administration start or end that has no date of its own in a variable
// schedule.
constexpr const char* kNoDate = "--/--/-- --:--";
constexpr const char* kNoData = "No Data";
// COLORREF holds 0x00BBGGRR, so this value is pure red.
constexpr COLORREF kAlarmRed = 0x0000FF;
constexpr COLORREF kWhite = 0xFFFFFF;
// Timer 6 toggles the alarm blink once a second; timer 9 refreshes the remaining volumes every
// 60000 ms, one minute.
constexpr UINT_PTR kBlinkTimerId = 6;
constexpr UINT kBlinkMs = 1000;
constexpr UINT_PTR kRefreshTimerId = 9;
constexpr UINT kRefreshMs = 60000;
// The pages show the newest ten log entries, newest first, in rows 0 to 9.
constexpr int kLogRows = 10;

using dialogsupport::LoadProtocol;
using dialogsupport::StoreProtocol;

int GroupCount(const CSystemData& data)
{
    return data.m_header.HeldGroupCount();
}

int AnimalCount(const CSystemData& data)
{
    return data.m_header.HeldAnimalCount();
}

int CurrentGroup(const CSystemData& data)
{
    return data.m_header.HeldCurrentGroup();
}

int CurrentIndex(const CSystemData& data)
{
    return data.HeldCurrentAnimalIndex();
}

// The stored count is clamped to 0 .. kRefillLogSize, so a damaged count never indexes past the
// log arrays.
int RefillCount(const CAnimalRecord& animal)
{
    return std::clamp<int>(animal.m_nRefillCount, 0, CAnimalRecord::kRefillLogSize);
}

// The remaining volume of animal k (flat index), 0.01 ul: what was loaded
// less what was infused until the pump stopped (an uploaded animal) or until
// now; never below 0.
std::int32_t RemainingVolumeOf(const CSystemData& data, int k)
{
    // An animal with upload state 2 counts infusion only up to its pump's drive time; any other
    // animal counts up to now.
    const CPumpSettingRecord& pump = data.m_pumpSettings[k];
    CInfusionCalc calc;
    const double infused = data.m_animals[k].m_nUploadState == 2
                               ? calc.InfusedVolumeUntil(data, k, static_cast<unsigned>(pump.m_nDriveTime))
                               : calc.InfusedVolumeNow(data, k);
    // The loaded volume in whole ul is scaled by 100 to 0.01 ul. Example: 200 ul loaded and 1234.5
    // infused gives trunc(20000 - 1234.5) = 18765, shown as "187.65"; a result above the int32
    // range is capped.
    const double remaining = std::trunc(100.0 * pump.m_nInitialVolume - infused);
    if (remaining <= 0) return 0;
    return static_cast<std::int32_t>(std::min<double>(remaining, std::numeric_limits<std::int32_t>::max()));
}

// 0.01 ul integer shown with two decimals: 18765 becomes "187.65", 0 becomes "0.00".
CString RemainingVolumeText(const CSystemData& data, int k)
{
    CString text;
    text.Format("%.2f", RemainingVolumeOf(data, k) / 100.0);
    return text;
}

// The group is taken as the flat index divided by kAnimalsPerGroup.
CString ScheduledRefillText(const CSystemData& data, int k)
{
    return CInfusionCalc().FormatReservoirEndTime(data, k / CSystemData::kAnimalsPerGroup, k);
}

// The alarm rule: the stored remaining volume is below the alarm setting.
bool Alarmed(const CSystemData& data, int k)
{
    // Compares against the stored current volume, which the one-minute refresh and the refill log
    // rewrite, not against a volume computed now.
    return animals::ReservoirAlarmed(data.m_animals[k].m_nAlarmSetting, data.m_pumpSettings[k].m_nCurrentVolume);
}

// True as soon as any of the group's first AnimalCount animals alarms; the count comes from the
// header and is the same for every group.
bool GroupAlarmed(const CSystemData& data, int group)
{
    for (int a = 0; a < AnimalCount(data); ++a) {
        if (Alarmed(data, CSystemData::AnimalIndex(group, a))) return true;
    }
    return false;
}

// A missing combo counts as closed. Callers skip their refresh while a list is open so that the
// data exchange does not rewrite the combo during a choice.
bool Dropped(CComboBox* combo)
{
    return combo && combo->GetDroppedState();
}

// Sets a flag for the life of the object and restores what it was.
class FlagGuard {
public:
    // Sets the flag to 1 and puts back the earlier value on every exit, early returns included;
    // handlers test the flag first to avoid running inside themselves.
    explicit FlagGuard(BOOL& flag) : m_flag(flag), m_previous(flag) { m_flag = 1; }
    ~FlagGuard() { m_flag = m_previous; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    BOOL& m_flag;
    BOOL m_previous;
};

// ---- labels and inputs ------------------------------------------------------------------------

using namespace pagecontrols;

// FontOf maps Title to m_fontArial20, Info to m_fontArial11 and Label to m_fontSmall.
enum class Font { Title, Info, Label };

struct Label {
    UINT id;
    const char* text;
    CRect rect;
    Font font = Font::Label;
};

// The labels of both pages, in creation order (2607 follows per page).
const Label kHeaderLabels[] = {
    {2600, "Status Manager of Pump", CRect(340, 5, 640, 37), Font::Title},
    {2601, "Study Name", CRect(60, 60, 160, 74)},
    {2602, "Study Number / ID", CRect(530, 60, 630, 74)},
    {2603, "Compound Name or ID", CRect(60, 115, 180, 129)},
    {2604, "Concentration", CRect(650, 115, 750, 129)},
    {2605, "Group Number / ID", CRect(60, 170, 180, 184)},
};
// Ids 2610 and 2612 to 2620 form the post-recovery block that EnablePostRecovery enables or
// disables by id, so a new label in that block must be added there too.
const Label kPumpLabels[] = {
    {2608, "Pump ID", CRect(470, 170, 570, 184)},
    {2609, "Cal. Factor", CRect(650, 170, 750, 184)},
    {2610, "Post Recovery", CRect(20, 230, 140, 250), Font::Info},
    {2612, "Start Date / Time", CRect(150, 240, 250, 254)},
    {2613, "Duration", CRect(260, 240, 360, 254)},
    {2615, "Flow Rate", CRect(370, 240, 460, 254)},
    {2620, "Initial volume", CRect(475, 240, 555, 254)},
    {2618, "Refill", CRect(565, 225, 665, 239)},
    {2619, "Date / Time", CRect(565, 240, 665, 254)},
    {2614, "Exchange Date / Time", CRect(735, 225, 855, 239)},
    {2616, "From", CRect(720, 240, 780, 254)},
    {2617, "To", CRect(850, 240, 910, 254)},
};
// Created only on page 5; page 6 shows the graph in this area.
const Label kAdministrationLabels[] = {
    {2621, "Administration", CRect(20, 300, 120, 320), Font::Info},
    {2622, "Dose(ug/kg/hr)", CRect(35, 320, 125, 334)},
    {2623, "Duration", CRect(130, 320, 210, 334)},
    {2624, "Start Date / Time", CRect(215, 320, 315, 334)},
    {2625, "End Date / Time", CRect(320, 320, 420, 334)},
    {2626, "Flow Rate(ul/hr)", CRect(480, 320, 570, 334)},
    {2658, "Program(P)/Times(n)", CRect(400, 308, 500, 322)},
};
// The two headings of the band in the info font are 17 pixels high, so
// that the font's line fits.
const Label kRefillLabels[] = {
    {2627, "Progress of Refill (Log)", CRect(690, 305, 810, 319)},
    {2628, "Refill Date / Time", CRect(580, 320, 680, 334)},
    {2629, "Refill Volume", CRect(700, 320, 780, 334)},
    {2653, "Remark", CRect(800, 320, 900, 334)},
    {2640, "Action Vevevezava", CRect(20, 562, 220, 582), Font::Info},
    {2642, "Calculated", CRect(35, 580, 135, 594)},
    {2643, "Remaining Volume", CRect(30, 595, 130, 609)},
    {2650, "ul", CRect(110, 613, 120, 627)},
    {2644, "Alarm setting", CRect(140, 595, 220, 609)},
    {2651, "ul", CRect(210, 613, 220, 627)},
    {2645, "Scheduled", CRect(225, 580, 325, 594)},
    {2646, "Refill Date / Time", CRect(225, 595, 325, 609)},
    {2647, "Actual Refill", CRect(360, 562, 510, 579), Font::Info},
    {2648, "Date / Time", CRect(360, 584, 430, 598)},
    {2649, "Volume", CRect(360, 613, 410, 627)},
    {2652, "ul", CRect(515, 613, 525, 627)},
    {2654, "Remark", CRect(555, 562, 655, 576)},
    {2655, "Concentration Calculator", CRect(580, 539, 750, 556), Font::Info},
    {2656, "Weight(g)", CRect(755, 542, 805, 556)},
    {2657, "Concentration", CRect(820, 542, 900, 556)},
};

// Any value other than Title or Info gets the small font.
CFont* FontOf(V& view, Font font)
{
    switch (font) {
    case Font::Title:
        return &view.m_fontArial20;
    case Font::Info:
        return &view.m_fontArial11;
    default:
        return &view.m_fontSmall;
    }
}

// The array size is a template parameter, so one function serves every fixed table; labels are
// created in table order.
template <size_t N> void CreateLabels(V& view, const Label (&labels)[N])
{
    for (const Label& label : labels)
        CreateLabel(view, label.id, label.text, label.rect, FontOf(view, label.font));
}

// Flow rate mode 1 makes the schedule per step, driven by the step active flags; any other mode
// uses the constant dose, duration and flow.
bool VariableGroup(const CSystemData& data)
{
    return data.m_groups[CurrentGroup(data)].m_nFlowRateMode == 1;
}

// Infusion mode 1 is the only case in which the post-recovery block is filled and enabled.
bool RcvGroup(const CSystemData& data)
{
    return data.m_groups[CurrentGroup(data)].m_nInfusionMode == 1;
}

// A constant group shows step 0 only; a variable group shows step 0 always plus each step whose
// active flag is 1.
bool StepShown(const CSystemData& data, int step)
{
    if (!VariableGroup(data)) return step == 0;
    return step == 0 || data.m_pumpSettings[CurrentIndex(data)].m_nStepActive[step] == 1;
}

// Steps 1 to 3 of both builders: the labels, the value texts and the inputs.
void CreatePageFrame(V& view, const CSystemData& data, int page)
{
    const CProtocolHeader& header = data.m_header;
    const CPumpSettingRecord& pump = data.m_pumpSettings[CurrentIndex(data)];

    CreateLabels(view, kHeaderLabels);
    // The same label id carries a different text on each page, so it is created here and not in a
    // table.
    CreateLabel(view, 2607, page == 5 ? "Animal Number & ID" : "Animal Number / ID", CRect(220, 170, 340, 184),
                &view.m_fontSmall);
    CreateLabels(view, kPumpLabels);
    if (page == 5) {
        CreateLabels(view, kAdministrationLabels);
        for (int s = 0; s < CPumpSettingRecord::kSteps; ++s) {
            if (!StepShown(data, s)) continue;
            // Step rows are 22 pixels apart from y 340: Step3 (s = 2) lies at y 384, matching the
            // edits of ShowAdministrationRows.
            const int y = 340 + 22 * s;
            CString step;
            step.Format("Step%d", s + 1);
            CreateLabel(view, 2630 + s, step, CRect(2, y, 37, y + 14), &view.m_fontSmall);
        }
    }
    CreateLabels(view, kRefillLabels);

    CString calFactor;
    calFactor.Format("%d", pump.m_nCalibrationFactor);
    CreateStudyValues(view, header);
    const struct {
        UINT id;
        CString text;
        CRect rect;
    } values[] = {
        {2711, CSystemData::FormatPumpSerialText(pump.m_nPumpId), CRect(470, 185, 570, 205)},
        {2704, calFactor, CRect(650, 185, 750, 205)},
    };
    for (const auto& value : values)
        CreateLabel(view, value.id, value.text, value.rect, &view.m_fontArial11);

    CFont* input = &view.m_fontTimes10;
    for (CWnd* edit : {static_cast<CWnd*>(view.m_pEdit2327), static_cast<CWnd*>(view.m_pEdit2328),
                       static_cast<CWnd*>(view.m_pEdit2329), static_cast<CWnd*>(view.m_pEdit2332),
                       static_cast<CWnd*>(view.m_pEdit2331), static_cast<CWnd*>(view.m_pEdit2330),
                       static_cast<CWnd*>(view.m_pEdit2405), static_cast<CWnd*>(view.m_pEdit2426),
                       static_cast<CWnd*>(view.m_pEdit2428), static_cast<CWnd*>(view.m_pEdit2429),
                       static_cast<CWnd*>(view.m_pEdit2430), static_cast<CWnd*>(view.m_pEdit2540),
                       static_cast<CWnd*>(view.m_pCombo2163), static_cast<CWnd*>(view.m_pCombo2324)})
        Show(edit, input);
    // The alarm-setting edit sits 10 pixels further right on page 6 than on page 5.
    if (page == 5)
        ShowAt(view.m_pEdit2427, input, 140, 612, 70, 22);
    else
        ShowAt(view.m_pEdit2427, input, 150, 612, 70, 22);
    // Page 5 limits the weight edit to 5 characters and the concentration edit to 10; page 6
    // allows 15 for both.
    if (view.m_pEdit3333) view.m_pEdit3333->LimitText(page == 5 ? 5 : 15);
    if (view.m_pEdit3334) view.m_pEdit3334->LimitText(page == 5 ? 10 : 15);
    Show(view.m_pEdit3333, input);
    Show(view.m_pEdit3334, input);
    Show(view.m_pCombo3335, input);
    // The unit combo is shown disabled, so the unit is fixed while the calculator is used on these
    // pages.
    if (view.m_pCombo3335) view.m_pCombo3335->EnableWindow(FALSE);
}

// Step 5 of page 5: the administration rows of the steps in use.
void ShowAdministrationRows(V& view, const CSystemData& data)
{
    // Five edits per step (dose, duration, start, end, flow) at x 38, 122, 216, 320 and 480, under
    // the matching labels, plus the program static.
    const CPumpSettingRecord& pump = data.m_pumpSettings[CurrentIndex(data)];
    const bool variable = VariableGroup(data);
    int programs[CPumpSettingRecord::kSteps] = {};
    int counts[CPumpSettingRecord::kSteps] = {};
    infusion::ProgramNumbers(pump, programs);
    infusion::RepeatCounts(pump, counts);
    CFont* input = &view.m_fontTimes10;
    for (int s = 0; s < CPumpSettingRecord::kSteps; ++s) {
        // Variable groups show the active steps only; constant groups show step 0 only.
        if (variable ? pump.m_nStepActive[s] != 1 : s != 0) continue;
        const int y = 340 + 22 * s;
        ShowAt(view.m_pEdit2333[s], input, 38, y, 80, 22);
        ShowAt(view.m_pEdit2343[s], input, 122, y, 90, 22);
        ShowAt(view.m_pEdit2353[s], input, 216, y, 100, 22);
        if (view.m_pEdit2353[s]) view.m_pEdit2353[s]->LimitText(15);
        ShowAt(view.m_pEdit2363[s], input, 320, y, 100, 22);
        ShowAt(view.m_pEdit2373[s], input, 480, y, 80, 22);
        if (CStatic* program = view.m_pStatic3300[s]) {
            CString text;
            // Example: program 2 repeated 3 times gives "P2T(3)".
            text.Format("%s%d%s(%d)", "P", programs[s], "T", counts[s]);
            program->SetWindowText(text);
            ShowAt(program, &view.m_fontSmall, 425, y, 60, 14);
        }
    }
}

// Step 6: the ten refill-log rows.
void ShowRefillRows(V& view)
{
    // Log rows are 20 pixels apart from y 340, so row 9 spans y 520 to 540, just above the
    // calculator band; the volume edit takes 6 characters at most.
    CFont* input = &view.m_fontTimes10;
    for (int i = 0; i < kLogRows; ++i) {
        const int y = 340 + 20 * i;
        ShowAt(view.m_pEdit2385[i], input, 580, y, 100, 20);
        ShowAt(view.m_pEdit2395[i], input, 700, y, 80, 20);
        if (view.m_pEdit2395[i]) view.m_pEdit2395[i]->LimitText(6);
        ShowAt(view.m_pEdit2530[i], input, 800, y, 140, 20);
    }
}

// Step 7: the buttons.
void CreateButtons(V& view, int page)
{
    // The two pages differ only in the Graph/List button and in the Back button's id (2420 on page
    // 5, 2432 on page 6), which leads to a different back handler.
    view.CreatePageButton(view.m_pButton2424, "Auto Date", 2424, CRect(545, 610, 615, 632));
    view.CreatePageButton(view.m_pButton2425, "Delete", 2425, CRect(630, 610, 700, 632));
    view.CreatePageButton(view.m_pButton2421, "Enter", 2421, CRect(715, 582, 785, 604));
    if (page == 5)
        view.CreatePageButton(view.m_pButton2422, "Graph Screen", 2422, CRect(795, 582, 875, 604));
    else
        view.CreatePageButton(view.m_pButton2434, "List Screen", 2434, CRect(800, 582, 870, 604));
    view.CreatePageButton(view.m_pButton2423, "Other Study", 2423, CRect(715, 610, 785, 632));
    if (page == 5)
        view.CreatePageButton(view.m_pBackButton, "<< Back", 2420, CRect(795, 610, 875, 632));
    else
        view.CreatePageButton(view.m_pBackButton, "<< Back", 2432, CRect(800, 610, 870, 632));
    // Activate and Upload are owner-drawn, so their look comes from the view's drawing code and
    // not from the button style.
    view.CreatePageButton(view.m_pButton2541, "Activate", 2541, CRect(882, 582, 942, 604), BS_OWNERDRAW);
    view.CreatePageButton(view.m_pButton2431, "Upload", 2431, CRect(882, 610, 942, 632), BS_OWNERDRAW);
    view.CreatePageButton(view.m_pButton3332, "Calculate", 3332, CRect(630, 556, 700, 578));
}

// Step 8: the post-recovery block means something only for an RCV group.
void EnablePostRecovery(V& view, bool rcv)
{
    // Labels are looked up by id through LabelSlot; a missing one is skipped. Outside RCV groups
    // the same edits also show "No Data" from FillStatusPage.
    for (UINT id : {2610u, 2612u, 2613u, 2614u, 2615u, 2616u, 2617u, 2618u, 2619u, 2620u}) {
        if (CStatic* label = LabelSlot(view, id)) label->EnableWindow(rcv);
    }
    for (CEdit* edit : {view.m_pEdit2327, view.m_pEdit2328, view.m_pEdit2329, view.m_pEdit2332, view.m_pEdit2331,
                        view.m_pEdit2330, view.m_pEdit2405}) {
        if (edit) edit->EnableWindow(rcv);
    }
}

// The start and end texts of the administration rows of a variable
// schedule: a program opening at a step shows its start; a repeated block
// shows its end, after all its runs, at its closing step (or at step 10).
void FillVariableRows(V& view, const CSystemData& data)
{
    // m_strText2333 holds the rows column by column: s the dose, s + 10 the duration, s + 20 the
    // start, s + 30 the end and s + 40 the flow of step s.
    const int k = CurrentIndex(data);
    const CPumpSettingRecord& pump = data.m_pumpSettings[k];
    const PackedDateTime start = pump.m_nStartDateTime;
    int programs[CPumpSettingRecord::kSteps] = {};
    int marks[CPumpSettingRecord::kSteps] = {};
    infusion::ProgramNumbers(pump, programs);
    infusion::RepeatMarks(pump, marks);
    // The offset is capped at the uint32 maximum before it is added to the start date.
    auto at = [start](std::uint64_t t) {
        return CSystemData::FormatDateTimePlusDuration(
            start, static_cast<std::uint32_t>(std::min<std::uint64_t>(t, std::numeric_limits<std::uint32_t>::max())));
    };
    std::uint64_t t = 0;
    std::uint64_t runs = 0;
    int previousProgram = 0;
    for (int s = 0; s < CPumpSettingRecord::kSteps; ++s) {
        if (pump.m_nStepActive[s] != 1) continue;
        // The duration is widened to 64 bits so that duration times a repeat count of at most 250
        // cannot overflow.
        const std::uint64_t duration = static_cast<std::uint32_t>(pump.m_nStepDuration[s]);
        CString& startText = view.m_strText2333[s + 20];
        CString& endText = view.m_strText2333[s + 30];
        // Example: step 0 of program 1 lasting 24 gives start at(0), end at(24); step 1 opens
        // program 2 with mark 3 and lasts 10, so t becomes 24 + 30 = 54 and its end is "--"; step
        // 2 of program 2 lasting 5 with mark 255 adds 15, t = 69, and its end is at(69).
        if (programs[s] > previousProgram) {
            startText = at(t);
            if (marks[s] >= 2 && marks[s] <= 250) {
                runs = static_cast<std::uint64_t>(marks[s]);
                t += duration * runs;
                endText = kNoDate;
            } else {
                t += duration;
                endText = at(t);
            }
        } else {
            startText = kNoDate;
            t += duration * runs;
            endText = (s == CPumpSettingRecord::kSteps - 1 || marks[s] == 255) ? at(t) : CString(kNoDate);
        }
        previousProgram = programs[s];
    }
}

void FillAdministrationRows(V& view, const CSystemData& data)
{
    const int k = CurrentIndex(data);
    const CAnimalRecord& animal = data.m_animals[k];
    const CPumpSettingRecord& pump = data.m_pumpSettings[k];
    if (VariableGroup(data)) {
        for (int s = 0; s < CPumpSettingRecord::kSteps; ++s) {
            if (pump.m_nStepActive[s] != 1) continue;
            view.m_strText2333[s] = CSystemData::FormatDose(animal.m_nStepDose[s], 0);
            view.m_strText2333[s + 10] = CSystemData::FormatDurationDays(pump.m_nStepDuration[s]);
            view.m_strText2333[s + 40] = CSystemData::FormatFlowByUnit(pump.m_nStepFlowRate[s], 0);
        }
        FillVariableRows(view, data);
    } else {
        view.m_strText2333[0] = CSystemData::FormatDose(animal.m_nDose, 0);
        view.m_strText2333[10] = CSystemData::FormatDurationDays(pump.m_nConstDuration);
        view.m_strText2333[20] = CSystemData::FormatPackedDateTime(pump.m_nStartDateTime);
        view.m_strText2333[30] = CSystemData::FormatPackedDateTime(animal.m_nEndDateTime);
        view.m_strText2333[40] = CSystemData::FormatFlowByUnit(pump.m_nConstFlowRate, 0);
    }
    // A start text that comes out empty is replaced by a zero date, so the start edit is never
    // blank.
    if (view.m_strText2333[20].IsEmpty()) view.m_strText2333[20] = "00/0/0 0:00";
}

// The filling of page 5 or 6 from a loaded protocol.
void FillStatusPage(V& view, const CSystemData& data, int page)
{
    // Both combos are emptied first and refilled later, before UpdateData(FALSE), so the selection
    // indices set here exist when the data exchange selects them.
    const int group = CurrentGroup(data);
    const int k = CurrentIndex(data);
    const CProtocolHeader& header = data.m_header;
    const CAnimalRecord& animal = data.m_animals[k];
    const CPumpSettingRecord& pump = data.m_pumpSettings[k];

    if (view.m_pCombo2163) view.m_pCombo2163->ResetContent();
    if (view.m_pCombo2324) view.m_pCombo2324->ResetContent();
    view.m_nSel2163 = group;
    view.m_nSel2324 = data.m_groups[CurrentGroup(data)].HeldCurrentAnimal();

    if (RcvGroup(data)) {
        view.m_strText2327 = CSystemData::FormatPackedDateTime(pump.m_nRcvStartDateTime);
        view.m_strText2330 = CSystemData::FormatPackedDateTime(animal.m_nExchangeFromDateTime);
        // The latest exchange is computed from the pump's start and the animal's flat index.
        view.m_strText2405 =
            CSystemData::FormatPackedDateTime(infusion::LatestExchangeOfRecord(data, pump.m_nStartDateTime, k));
        // The duration is computed from the two texts just formatted, so 2327 and 2330 must be set
        // before this line.
        view.m_strText2328 = CInfusionCalc().FormatDuration(view.m_strText2327, view.m_strText2330);
        view.m_strText2329 = CSystemData::FormatFlowRate(pump.m_nRcvFlowRate);
        view.m_strText2331 = CSystemData::FormatPackedDateTime(animal.m_nRefillDateTime);
        view.m_strText2332 = Volume(animal.m_nRefillBufferVolume);
    } else {
        for (CString* text : {&view.m_strText2327, &view.m_strText2328, &view.m_strText2329, &view.m_strText2330,
                              &view.m_strText2331, &view.m_strText2332, &view.m_strText2405})
            *text = kNoData;
    }

    if (page == 5) FillAdministrationRows(view, data);

    // Rows take entries newest first, e = count - 1 - i. Example: count 3 puts entries 2, 1 and 0
    // in rows 0 to 2, and rows 3 to 9 show "No Data" with an empty remark.
    const int count = RefillCount(animal);
    for (int i = 0; i < kLogRows; ++i) {
        const int e = count - 1 - i;
        if (e >= 0) {
            view.m_strText2385[i] = CSystemData::FormatPackedDateTime(animal.m_nRefillLogDateTime[e]);
            view.m_strText2395[i] = Volume(animal.m_nRefillLogVolume[e]);
            view.m_strText2530[i] = animal.m_strRefillLogRemark[e];
        } else {
            view.m_strText2385[i] = kNoData;
            view.m_strText2395[i] = kNoData;
            view.m_strText2530[i] = "";
        }
    }

    // The band: [0] remaining volume, [1] alarm setting, [2] scheduled refill, [3] and [4] the
    // actual-refill date and volume, cleared on each fill like the remark 2540.
    view.m_strText2426[0] = RemainingVolumeText(data, k);
    view.m_strText2426[1].Format("%d", animal.m_nAlarmSetting);
    view.m_strText2426[2] = ScheduledRefillText(data, k);
    view.m_strText2426[3] = "";
    view.m_strText2426[4] = "";
    view.m_strText2540 = "";
    // Page 5 leaves the weight empty; page 6 starts it at the animal's first weight.
    if (page == 5)
        view.m_strText3333 = "";
    else
        view.m_strText3333.Format("%d", animal.m_nWeight[0]);
    view.m_strText3334 = CSystemData::FormatConcentration(header.m_nConcentration, header.m_nConcentrationUnit);
    // Clamped to 0 .. 2, the three unit strings added below.
    view.m_nSel3335 = std::clamp<int>(header.m_nConcentrationUnit, 0, 2);

    if (view.m_pCombo2163) {
        for (int g = 0; g < GroupCount(data); ++g)
            view.m_pCombo2163->AddString(data.m_groups[g].m_strGroupId);
    }
    if (view.m_pCombo2324) {
        for (int a = 0; a < AnimalCount(data); ++a)
            view.m_pCombo2324->AddString(data.m_animals[CSystemData::AnimalIndex(group, a)].m_strAnimalId);
    }
    if (view.m_pCombo3335) {
        view.m_pCombo3335->ResetContent();
        for (const char* unit : {"(ug/ml)", "(mg/ml)", "(g/ml)"})
            view.m_pCombo3335->AddString(unit);
    }
    view.UpdateData(FALSE);

    // The start edit becomes read-only once the pump has a start date, which also stops
    // OnKillfocusRefillLogTime from changing it.
    if (page == 5 && view.m_pEdit2353[0]) view.m_pEdit2353[0]->SetReadOnly(pump.m_nStartDateTime != 0);
}

// The graph panes' drawing surfaces made anew, so that the next paint draws
// the graph; the panes and the first `programs` program buttons shown.
void RemakeGraph(V& view, int programs)
{
    // The panes are hidden, their drawing DCs deleted and, only if all three panes exist, made
    // again; then panes and the first `programs` program buttons are shown.
    CStatic* panes[3] = {view.m_pStatic3001, view.m_pStatic3002, view.m_pStatic3005};
    for (CStatic* pane : panes) {
        if (pane) pane->ShowWindow(SW_HIDE);
    }
    for (CButton* button : view.m_pButton3310) {
        if (button) button->ShowWindow(SW_HIDE);
    }
    view.DeleteGraphPaneDCs();
    if (panes[0] && panes[1] && panes[2]) view.CreateGraphPaneDCs();
    for (CStatic* pane : panes) {
        if (pane) pane->ShowWindow(SW_SHOW);
    }
    for (int i = 0; i < 10; ++i) {
        if (CButton* button = view.m_pButton3310[i]) button->ShowWindow(i < programs ? SW_SHOW : SW_HIDE);
    }
    // Hiding and showing the panes asks no repaint of the view here: ask it,
    // so that the new surfaces get their graph.
    view.Invalidate(FALSE);
}

// A nonzero stored id means the timer already runs, so rebuilding a page never starts a second
// one.
void StartTimers(V& view)
{
    if (!view.m_nBlinkTimer) view.m_nBlinkTimer = static_cast<UINT>(view.SetTimer(kBlinkTimerId, kBlinkMs));
    if (!view.m_nRefreshTimer) view.m_nRefreshTimer = static_cast<UINT>(view.SetTimer(kRefreshTimerId, kRefreshMs));
}

// The protocol the builder loaded, while it fills the page.
const CSystemData* g_builtProtocol = nullptr;

// Declared ahead because BuildStatusGraphPage uses it before its definition.
void RefreshVolumesOf(V& view, CSystemData& data, bool remakeGraph);

} // namespace

// ---- building and filling ----------------------------------------------------------------------

void CNUVOLEXView::BuildStatusListPage()
{
    // The protocol is loaded once; g_builtProtocol lends it to FillStatusListPage for the fill and
    // is cleared before the record is released at the end of the function.
    BeginPageBuild(*this, 5);
    Record data = LoadProtocol();
    CreatePageFrame(*this, *data, 5);
    ShowAdministrationRows(*this, *data);
    ShowRefillRows(*this);
    CreateButtons(*this, 5);
    EnablePostRecovery(*this, RcvGroup(*data));
    g_builtProtocol = data.get();
    FillStatusListPage();
    g_builtProtocol = nullptr;
    m_bBuildingPage = 0;
}

void CNUVOLEXView::BuildStatusGraphPage()
{
    // Program buttons are 39 pixels apart from x 74: button 3 (i = 2) lies at x 152. The count is
    // clamped to 0 .. 10 because there are ten buttons.
    CWaitCursor wait;
    BeginPageBuild(*this, 6);
    Record data = LoadProtocol();
    CreatePageFrame(*this, *data, 6);
    ShowRefillRows(*this);
    CreateButtons(*this, 6);
    const int programs = std::clamp(CountUsedPrograms(*data), 0, 10);
    ShowControls({m_pStatic3001, m_pStatic3002, m_pStatic3005});
    for (int i = 0; i < 10; ++i) {
        if (!m_pButton3310[i]) continue;
        if (i < programs) {
            m_pButton3310[i]->MoveWindow(74 + 39 * i, 300, 20, 14);
            m_pButton3310[i]->ShowWindow(SW_SHOW);
        } else {
            m_pButton3310[i]->ShowWindow(SW_HIDE);
        }
    }
    EnablePostRecovery(*this, RcvGroup(*data));
    g_builtProtocol = data.get();
    FillStatusGraphPage();
    g_builtProtocol = nullptr;
    RemakeGraph(*this, programs);
    m_bBuildingPage = 0;
    // The remaining volumes brought up to date on the protocol in hand; the
    // graph was made anew just now.
    RefreshVolumesOf(*this, *data, false);
    // The record is released and the wait cursor restored before the timers start, so the first
    // tick loads a fresh protocol.
    data.reset();
    wait.Restore();
    StartTimers(*this);
}

void CNUVOLEXView::FillStatusListPage()
{
    // During a build the shared protocol is used; a fill at any other time loads its own copy.
    if (g_builtProtocol) {
        FillStatusPage(*this, *g_builtProtocol, 5);
        return;
    }
    const Record data = LoadProtocol();
    FillStatusPage(*this, *data, 5);
}

void CNUVOLEXView::FillStatusGraphPage()
{
    if (g_builtProtocol) {
        FillStatusPage(*this, *g_builtProtocol, 6);
        return;
    }
    const Record data = LoadProtocol();
    FillStatusPage(*this, *data, 6);
}

// The alarm setting, as whole ul, is the only value written back from these pages.
void CNUVOLEXView::SaveStatusListValue()
{
    UpdateData(TRUE);
    Record data = LoadProtocol();
    data->m_animals[CurrentIndex(*data)].m_nAlarmSetting =
        static_cast<std::int32_t>(CSystemData::ParseScaledDecimal(m_strText2426[1], 0));
    StoreProtocol(*data);
}

void CNUVOLEXView::SaveStatusGraphValue()
{
    SaveStatusListValue();
}

// ---- page switches -------------------------------------------------------------------------------

void CNUVOLEXView::OnGraphScreen()
{
    // Page 4 uses the same command to switch its pump graph; on page 5 the value is saved before
    // the page is torn down and page 6 is built. Other pages ignore it.
    if (m_nCurrentPage == 4) {
        SwitchPumpGraph();
        return;
    }
    if (m_nCurrentPage != 5) return;
    m_bModified = 1;
    SaveStatusListValue();
    LeaveStatusListPage();
    BuildStatusGraphPage();
}

// "Other Study" of both pages: Study Selection, as the Monitor command.
void CNUVOLEXView::OnMonitorButton()
{
    OnMonitor();
}

void CNUVOLEXView::OnListScreen()
{
    if (m_nCurrentPage != 6) return;
    m_bModified = 1;
    SaveStatusGraphValue();
    LeaveStatusGraphPage();
    BuildStatusListPage();
}

void CNUVOLEXView::OnStatusListBack()
{
    if (m_nCurrentPage != 5) return;
    m_bModified = 1;
    SaveStatusListValue();
    LeaveStatusListPage();
    BuildAnimalsPage();
    SnapshotGroupValues();
}

void CNUVOLEXView::OnStatusGraphBack()
{
    if (m_nCurrentPage != 6) return;
    m_bModified = 1;
    SaveStatusGraphValue();
    LeaveStatusGraphPage();
    BuildAnimalsPage();
    SnapshotGroupValues();
}

// ---- fields of the pages ---------------------------------------------------------------------------

void CNUVOLEXView::OnKillfocusRefillLogTime()
{
    // Only page 5 shows the start edit; a box of this check moving the
    // focus does not start a second one.
    if (m_nCurrentPage != 5 || m_bInFieldCheck) return;
    // The guard is released on every return path below, including the refusals.
    FlagGuard guard(m_bInFieldCheck);
    m_bModified = 1;
    Record data = LoadProtocol();
    UpdateData(TRUE);
    CEdit* edit = m_pEdit2353[0];
    // A read-only start edit means the start is already set, and then nothing changes.
    if (!edit || (edit->GetStyle() & ES_READONLY)) return;

    const PackedDateTime t = CSystemData::ParseDateTime(m_strText2333[20]);
    if (t == 0) {
        AfxMessageBox(msg::kWrongDateTime);
        return;
    }
    if (AfxMessageBox(msg::kAskSure, MB_YESNO) != IDYES) return;

    const int k = CurrentIndex(*data);
    CAnimalRecord& animal = data->m_animals[k];
    CPumpSettingRecord& pump = data->m_pumpSettings[k];
    pump.m_nStartDateTime = t;
    CString deadVolume;
    // The dead volume is kept in thousandths of a ul: 1500 is passed as "1.500(ul)".
    deadVolume.Format("%.3f(ul)", pump.m_nDeadVolume / 1000.0);
    animal.m_nExchangeFromDateTime =
        infusion::ExchangeWindowOpen(*data, CSystemData::FormatPackedDateTime(t), deadVolume,
                                     CSystemData::FormatFlowRate(pump.m_nDeadVolumeFlowRate));
    // A variable group runs for its total duration, a constant group for its constant duration;
    // the end date is computed as text and parsed back.
    const std::uint32_t duration =
        static_cast<std::uint32_t>(VariableGroup(*data) ? pump.m_nTotalDuration : pump.m_nConstDuration);
    animal.m_nEndDateTime = CSystemData::ParseDateTime(CSystemData::FormatDateTimePlusDuration(t, duration));
    // The first log entry is dated at the exchange opening for an RCV group, otherwise at the
    // start.
    animal.m_nRefillLogDateTime[0] = RcvGroup(*data) ? animal.m_nExchangeFromDateTime : t;
    StoreProtocol(*data);
    // The copy is stored and released before SaveStatusListValue loads its own, so the save works
    // on the new start; the rebuild then shows the start edit read-only.
    data.reset();

    SaveStatusListValue();
    LeaveStatusListPage();
    BuildStatusListPage();
}

void CNUVOLEXView::OnKillfocusAlarmSetting()
{
    if (m_nCurrentPage != 5 && m_nCurrentPage != 6) return;
    m_bModified = 1;
    Record data = LoadProtocol();
    UpdateData(TRUE);
    const int k = CurrentIndex(*data);
    data->m_animals[k].m_nAlarmSetting =
        static_cast<std::int32_t>(CSystemData::ParseScaledDecimal(m_strText2426[1], 0));
    StoreProtocol(*data);
    // An alarmed animal's texts are left to the blink.
    if (Alarmed(*data, k)) return;
    m_strText2426[0] = RemainingVolumeText(*data, k);
    m_strText2426[2] = ScheduledRefillText(*data, k);
    UpdateData(FALSE);
}

void CNUVOLEXView::OnKillfocusCalcWeight()
{
    if ((m_nCurrentPage != 5 && m_nCurrentPage != 6) || m_bInFieldCheck) return;
    FlagGuard guard(m_bInFieldCheck);
    const Record data = LoadProtocol();
    UpdateData(TRUE);
    // Example: with limits 100 and 500, a typed 650 becomes 500 and 40 becomes 100; if the minimum
    // exceeds the maximum, the minimum wins because it is applied last.
    std::uint32_t weight = CSystemData::ParseScaledDecimal(m_strText3333, 0);
    const auto maxWeight = static_cast<std::uint32_t>(data->m_header.m_nMaxAnimalWeight);
    const auto minWeight = static_cast<std::uint32_t>(data->m_header.m_nMinAnimalWeight);
    if (weight > maxWeight) weight = maxWeight;
    if (weight < minWeight) weight = minWeight;
    m_strText3333 = Number(weight);
    UpdateData(FALSE);
}

void CNUVOLEXView::OnKillfocusCalcConcentration()
{
    if ((m_nCurrentPage != 5 && m_nCurrentPage != 6) || m_bInFieldCheck) return;
    FlagGuard guard(m_bInFieldCheck);
    CWaitCursor wait;
    CInfusionCalc().RecalcWorkingSteps();
    UpdateData(TRUE);
    // A negative selection, no unit chosen, is taken as unit 0.
    const auto unit = static_cast<std::uint32_t>(std::max(m_nSel3335, 0));
    // A typed concentration above kMaxConcentration is replaced by that maximum, written in the
    // chosen unit.
    if (TypedConcentrationOf(m_strText3334, unit) > kMaxConcentration) {
        m_strText3334 = CSystemData::FormatConcentration(kMaxConcentration, unit);
        UpdateData(FALSE);
    }
}

void CNUVOLEXView::OnCalculate()
{
    UpdateData(TRUE);
    // Nothing happens without a dialog object or while its window already exists, so only one
    // calculator is open at a time.
    if (!m_pConcentrationCalcDlg || m_pConcentrationCalcDlg->GetSafeHwnd()) return;
    const auto unit = static_cast<std::uint32_t>(std::max(m_nSel3335, 0));
    m_pConcentrationCalcDlg->m_nWeight = static_cast<int>(CSystemData::ParseScaledDecimal(m_strText3333, 0));
    m_pConcentrationCalcDlg->m_nConcentration = static_cast<int>(ConcentrationOfText(m_strText3334, unit));
    m_pConcentrationCalcDlg->Create(this);
}

void CNUVOLEXView::FormatCalcWeightText()
{
    // Example: weight "250" and concentration "1.5" give "250(g), 1.5" followed by the unit text;
    // this text becomes the remark of the next refill entry.
    m_strText2540.Format(
        "%u(g), %s%s", CSystemData::ParseScaledDecimal(m_strText3333, 0), m_strText3334.GetString(),
        CSystemData::ConcentrationUnitText(static_cast<std::uint32_t>(std::max(m_nSel3335, 0))).GetString());
}

// ---- the refill log ----------------------------------------------------------------------------------

namespace {

// The checks the refill buttons share on the volume typed into 2430: 0 when
// it may be logged, else the message that refuses it.
unsigned RefusedVolume(const CSystemData& data, std::int32_t v)
{
    // The remaining volume is in 0.01 ul, so the typed ul are scaled by 100 and all sums run in 64
    // bits.
    const std::int64_t remaining = data.m_pumpSettings[CurrentIndex(data)].m_nCurrentVolume;
    const std::int64_t r = remaining + 100 * std::int64_t{v};
    const std::int64_t capacity = data.m_fundamentals.m_nReservoirVolume;
    // The limit is the reservoir capacity plus 50 ul. Example: capacity 2000 ul gives 205000;
    // remaining 150000 plus 600 ul (60000) makes 210000 and is refused.
    if (r > (capacity + 50) * 100) return msg::kRefillOverCapacity;
    // A negative volume, a withdrawal, passes while the result stays at or above 0: remaining 5000
    // with -60 ul gives -1000 and is refused.
    if (v <= 0 && r < 0) return msg::kVolumeInvalid;
    return 0;
}

// After a change of the log: the page filled again and the volumes brought up to date.
void AfterLogChange(V& view)
{
    // The page is filled again, then the volumes are refreshed, which recomputes the remaining
    // volume from the raised or lowered loaded volume.
    if (view.m_nCurrentPage == 6)
        view.FillStatusGraphPage();
    else
        view.FillStatusListPage();
    view.RefreshRemainingVolumes();
}

} // namespace

void CNUVOLEXView::OnRefillNow()
{
    // The page is saved first, so values typed on it are kept before the log is changed.
    SaveCurrentPage();
    m_bModified = 1;
    // This copy serves only for the checks; AddRefillLogEntry loads and stores its own.
    const Record data = LoadProtocol();
    UpdateData(TRUE);
    const std::int32_t v = CSystemData::ParseSignedScaledDecimal(m_strText2426[4], 0);
    if (v == 0) {
        AfxMessageBox(msg::kSetUpVolumeFirst);
        return;
    }
    if (const unsigned refused = RefusedVolume(*data, v)) {
        AfxMessageBox(refused);
        return;
    }
    if (AfxMessageBox(msg::kAskSure, MB_YESNO) != IDYES) return;
    AddRefillLogEntry(CSystemData::PackedNow(), v, m_strText2540);
    AfterLogChange(*this);
}

void CNUVOLEXView::OnRefillAt()
{
    SaveCurrentPage();
    m_bModified = 1;
    const Record data = LoadProtocol();
    UpdateData(TRUE);
    const std::int32_t v = CSystemData::ParseSignedScaledDecimal(m_strText2426[4], 0);
    // Both a date and a nonzero volume are needed; the volume is checked before the date is
    // parsed.
    if (m_strText2426[3].IsEmpty() || v == 0) {
        AfxMessageBox(msg::kSetUpDateOrVolumeFirst);
        return;
    }
    if (const unsigned refused = RefusedVolume(*data, v)) {
        AfxMessageBox(refused);
        return;
    }
    const PackedDateTime t = CSystemData::ParseDateTime(m_strText2426[3]);
    if (t == 0) {
        AfxMessageBox(msg::kWrongDateTime);
        return;
    }
    if (AfxMessageBox(msg::kAskSure, MB_YESNO) != IDYES) return;
    AddRefillLogEntry(t, v, m_strText2540);
    AfterLogChange(*this);
}

void CNUVOLEXView::OnDeleteLastRefill()
{
    SaveCurrentPage();
    m_bModified = 1;
    const Record data = LoadProtocol();
    UpdateData(TRUE);
    // An empty log is refused before any question is asked.
    if (RefillCount(data->m_animals[CurrentIndex(*data)]) == 0) {
        AfxMessageBox(msg::kNoRefillLog);
        return;
    }
    if (AfxMessageBox(msg::kAskDeleteLastRefill, MB_YESNO) != IDYES) return;
    DeleteLastRefillLogEntry();
    AfterLogChange(*this);
}

void CNUVOLEXView::AddRefillLogEntry(PackedDateTime when, int volume, const CString& remark)
{
    Record data = LoadProtocol();
    const int k = CurrentIndex(*data);
    CAnimalRecord& animal = data->m_animals[k];
    CPumpSettingRecord& pump = data->m_pumpSettings[k];
    constexpr int kSize = CAnimalRecord::kRefillLogSize;
    int n = RefillCount(animal);
    // A full log drops entry 0 and moves the rest down by one, so the new entry always lands at
    // index kSize - 1.
    if (n == kSize) {
        // The oldest entry goes; the others move down together.
        for (int e = 1; e < kSize; ++e) {
            animal.m_nRefillLogDateTime[e - 1] = animal.m_nRefillLogDateTime[e];
            animal.m_nRefillLogVolume[e - 1] = animal.m_nRefillLogVolume[e];
            animal.m_strRefillLogRemark[e - 1] = animal.m_strRefillLogRemark[e];
        }
        n = kSize - 1;
    }
    animal.m_nRefillLogDateTime[n] = when;
    animal.m_nRefillLogVolume[n] = volume;
    animal.m_strRefillLogRemark[n] = remark;
    animal.m_nRefillCount = n + 1;
    // Each sum is clamped to the int32 range instead of wrapping.
    auto add = [](std::int32_t& field, std::int64_t amount) {
        field = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            field + amount, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    };
    // The current volume is in 0.01 ul and the loaded volume in whole ul, so both move by the same
    // amount; the next recomputation of the remaining volume includes the refill.
    add(pump.m_nCurrentVolume, 100 * std::int64_t{volume});
    add(pump.m_nInitialVolume, volume);
    StoreProtocol(*data);
}

void CNUVOLEXView::DeleteLastRefillLogEntry()
{
    Record data = LoadProtocol();
    const int k = CurrentIndex(*data);
    CAnimalRecord& animal = data->m_animals[k];
    CPumpSettingRecord& pump = data->m_pumpSettings[k];
    const int n = RefillCount(animal);
    // An empty log changes nothing.
    if (n == 0) return;
    const std::int64_t w = animal.m_nRefillLogVolume[n - 1];
    animal.m_nRefillLogDateTime[n - 1] = 0;
    animal.m_nRefillLogVolume[n - 1] = 0;
    animal.m_strRefillLogRemark[n - 1] = "";
    animal.m_nRefillCount = n - 1;
    // Both volumes go down by the entry and floor at 0. Example: current 5000 with an entry of 80
    // ul (8000) gives 0; a negative entry raises both volumes back.
    pump.m_nCurrentVolume =
        100 * w < pump.m_nCurrentVolume ? static_cast<std::int32_t>(pump.m_nCurrentVolume - 100 * w) : 0;
    pump.m_nInitialVolume = w < pump.m_nInitialVolume ? static_cast<std::int32_t>(pump.m_nInitialVolume - w) : 0;
    StoreProtocol(*data);
}

// ---- remaining volumes and alarms ----------------------------------------------------------------

CString CNUVOLEXView::FormatRemainingVolume(int animal)
{
    const Record data = LoadProtocol();
    // The animal number within the current group is clamped to 0 .. kAnimalsPerGroup - 1.
    const int a = std::clamp(animal, 0, CSystemData::kAnimalsPerGroup - 1);
    return RemainingVolumeText(*data, CSystemData::AnimalIndex(CurrentGroup(*data), a));
}

CString CNUVOLEXView::FormatScheduledRefillTime(int animal)
{
    const Record data = LoadProtocol();
    const int a = std::clamp(animal, 0, CSystemData::kAnimalsPerGroup - 1);
    return ScheduledRefillText(*data, CSystemData::AnimalIndex(CurrentGroup(*data), a));
}

namespace {

// The refresh on a protocol loaded just before: the downloaded animals'
// remaining volumes recomputed and saved, then the shown one rewritten;
// `remakeGraph`: page 6's graph made anew as well.
void RefreshVolumesOf(V& view, CSystemData& data, bool remakeGraph)
{
    // Only animals with setup state 7 are recomputed, and the protocol is stored whatever page is
    // shown.
    for (int g = 0; g < GroupCount(data); ++g) {
        for (int a = 0; a < AnimalCount(data); ++a) {
            const int k = CSystemData::AnimalIndex(g, a);
            if (data.m_animals[k].m_nSetupState != 7) continue;
            data.m_pumpSettings[k].m_nCurrentVolume = RemainingVolumeOf(data, k);
        }
    }
    StoreProtocol(data);

    const int page = view.m_nCurrentPage;
    // The shown text is rewritten only on pages 5 and 6 with no list open.
    if (page != 5 && page != 6) return;
    if (Dropped(view.m_pCombo2163) || Dropped(view.m_pCombo2324)) return;
    // Screen values are read in first so that typed but unsaved fields survive the
    // UpdateData(FALSE) below.
    view.UpdateData(TRUE);
    view.m_strText2426[0] = RemainingVolumeText(data, CurrentIndex(data));
    if (page == 6 && remakeGraph) RemakeGraph(view, std::clamp(CNUVOLEXView::CountUsedPrograms(data), 0, 10));
    view.UpdateData(FALSE);
}

} // namespace

void CNUVOLEXView::RefreshRemainingVolumes()
{
    const int page = m_nCurrentPage;
    // Pages 0, 1 and 4 get no refresh.
    if (page == 0 || page == 1 || page == 4) return;
    Record data = LoadProtocol();
    RefreshVolumesOf(*this, *data, true);
}

void CNUVOLEXView::BlinkAlarmFields()
{
    const int page = m_nCurrentPage;
    // The guard makes a tick that arrives during a blink do nothing.
    if (page == 0 || page == 1 || page == 4 || m_bInBlink) return;
    FlagGuard guard(m_bInBlink);
    const Record data = LoadProtocol();
    // m_bBlinkOn alternates between the two colours on the grid pages and between values and blank
    // on pages 5 and 6.
    const COLORREF colour = m_bBlinkOn ? kAlarmRed : kWhite;

    // The Groups page blinks only when every group has state 7; then the visible rows of alarmed
    // groups are filled red and white in turn.
    if (page == 2) {
        m_bAllDownloaded = 1;
        for (int g = 0; g < GroupCount(*data); ++g) {
            if (data->m_groups[g].m_nGroupState != 7) m_bAllDownloaded = 0;
        }
        if (!m_bAllDownloaded) return;
        const int first = FirstGridRow(data->m_header.m_nGroupTopRow, GroupCount(*data));
        // Rows run from the grid's first visible group, bounded by both the grid size and the
        // group count.
        for (int r = 0; r < kGridRows && first + r < GroupCount(*data); ++r) {
            if (GroupAlarmed(*data, first + r)) FillControlBackground(m_pStatic2133[r], colour);
        }
        m_bBlinkOn = !m_bBlinkOn;
        return;
    }
    // The Animals page blinks only when every animal of the current group has setup state 7, and
    // only rows of alarmed animals.
    if (page == 3) {
        if (Dropped(m_pCombo2163)) return;
        const int group = CurrentGroup(*data);
        m_bAllDownloaded = 1;
        for (int a = 0; a < AnimalCount(*data); ++a) {
            if (data->m_animals[CSystemData::AnimalIndex(group, a)].m_nSetupState != 7) m_bAllDownloaded = 0;
        }
        if (!m_bAllDownloaded) return;
        const int first = FirstGridRow(data->m_groups[group].m_nAnimalTopRow, AnimalCount(*data));
        for (int r = 0; r < kGridRows && first + r < AnimalCount(*data); ++r) {
            const int k = CSystemData::AnimalIndex(group, first + r);
            if (data->m_animals[k].m_nSetupState == 7 && Alarmed(*data, k))
                FillControlBackground(m_pStatic2275[r], colour);
        }
        m_bBlinkOn = !m_bBlinkOn;
        return;
    }
    if (page != 5 && page != 6) return;
    if (Dropped(m_pCombo2163) || Dropped(m_pCombo2324)) return;
    UpdateData(TRUE);
    const int k = CurrentIndex(*data);
    // For an alarmed animal the remaining volume and scheduled refill alternate with blank texts;
    // the state toggles only while the alarm lasts.
    if (Alarmed(*data, k)) {
        if (m_bBlinkOn) {
            m_bBlinkOn = 0;
            m_strText2426[0] = RemainingVolumeText(*data, k);
            m_strText2426[2] = ScheduledRefillText(*data, k);
        } else {
            m_bBlinkOn = 1;
            m_strText2426[0] = "";
            m_strText2426[2] = "";
        }
    }
    UpdateData(FALSE);
}

// ---- "Print Report" ----------------------------------------------------------------------------------

void CNUVOLEXView::OnPrintGraph()
{
    m_bModified = 1;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    if (w <= 0 || h <= 0) return;

    // The screen as it is now, before the dialog covers any of it.
    CDC screen;
    CBitmap shot;
    {
        CDC* window = GetDC();
        if (!window) return;
        screen.CreateCompatibleDC(window);
        shot.CreateCompatibleBitmap(window, w, h);
        screen.SelectObject(&shot);
        screen.BitBlt(0, 0, w, h, window, 0, 0, SRCCOPY);
        ReleaseDC(window);
    }

    // The dialog returns a printer DC and offers no print to file, page range or selection.
    CPrintDialog dialog(FALSE, PD_RETURNDC | PD_HIDEPRINTTOFILE | PD_NOPAGENUMS | PD_NOSELECTION, this);
    if (dialog.DoModal() != IDOK) return;
    HDC handle = dialog.GetPrinterDC();
    CDC printer;
    // No DC, or one that cannot be attached, ends with the no-printer message and prints nothing.
    if (!handle || !printer.Attach(handle)) {
        AfxMessageBox(msg::kNoPrinter);
        return;
    }
    CWaitCursor wait;
    const int horz = printer.GetDeviceCaps(HORZRES);
    const int vert = printer.GetDeviceCaps(VERTRES);
    printer.StartDoc("Infusion Protocol Setup");
    printer.StartPage();

    // Whole multiples of the screen up to 80 % of the page, at most 6; a page
    // too small for even one gets the largest fraction that fits as much.
    const int k = std::min({horz * 8 / (w * 10), vert * 8 / (h * 10), 6});
    int width = w * k;
    int height = h * k;
    // On a page narrower than the view, e.g. 600 pixels for a 960-wide view, k is 0 and the scale
    // is 0.8 * 600 / 960 = 0.5 or the smaller height ratio; each side is kept at least 1 pixel.
    if (k == 0) {
        const double scale = std::min(0.8 * horz / w, 0.8 * vert / h);
        width = std::max(1, static_cast<int>(w * scale));
        height = std::max(1, static_cast<int>(h * scale));
    }
    // The copy is stretched to its final size in a memory bitmap and then copied 1:1 to the
    // printer, centred on the printable area.
    printer.SetStretchBltMode(BLACKONWHITE);
    CDC stretched;
    CBitmap large;
    stretched.CreateCompatibleDC(&screen);
    large.CreateCompatibleBitmap(&screen, width, height);
    stretched.SelectObject(&large);
    stretched.SetStretchBltMode(BLACKONWHITE);
    stretched.StretchBlt(0, 0, width, height, &screen, 0, 0, w, h, SRCCOPY);
    printer.BitBlt((horz - width) / 2, (vert - height) / 2, width, height, &stretched, 0, 0, SRCCOPY);

    printer.EndPage();
    printer.EndDoc();
}
