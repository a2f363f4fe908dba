// The pump schedule page (page 4): the schedule of the current animal of the
// current group before its protocol goes into the pump. It shows the
// post-recovery block of an RCV group, the administration steps with their
// start and end times, and the reservoir plan: the initial volume and up to
// nine refills, each with the moment the volume so far is used up. Only the
// initial and the refill volumes are edited here; they are checked against
// the reservoir capacity, and a volume the reservoir cannot hold is never
// stored.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "resources/MessageIds.h"
#include "setup/PageControls.h"

namespace {

using Record = SystemRecord;

// Shown in a step's start or end column where a repeated program hides that moment.
constexpr const char* kNoDate = "--/--/-- --:--";
// The refill controls come in arrays of ten; only the first nine rows are used, and the tenth is
// always kept empty and read-only.
constexpr int kRefillRows = 9;

int CurrentGroup(const CSystemData& data)
{
    return data.m_header.HeldCurrentGroup();
}

int CurrentAnimal(const CSystemData& data)
{
    return data.m_groups[CurrentGroup(data)].HeldCurrentAnimal();
}

int CurrentIndex(const CSystemData& data)
{
    // The one slot in m_animals and m_pumpSettings that holds the current animal of the current
    // group.
    return CSystemData::AnimalIndex(CurrentGroup(data), CurrentAnimal(data));
}

std::uint32_t Capacity(const CSystemData& data)
{
    // The reservoir volume from the fundamentals, compared directly with the whole-ul volumes
    // typed on this page.
    return static_cast<std::uint32_t>(data.m_fundamentals.m_nReservoirVolume);
}

// A volume as typed: whole ul up to the first "(".
std::uint32_t VolumeOfText(const CString& text)
{
    return CSystemData::ParseScaledDecimalToParen(text, 0);
}

CString Fixed(const char* format, double value)
{
    // Formats one double with a printf-style format, e.g. "%.1f" on 12.5 gives "12.5".
    CString text;
    text.Format(format, value);
    return text;
}

using namespace pagecontrols;

// The column heads, all in the small font. Labels 2600, 2610 and 2621 have their own fonts or
// sizes and are created separately.
const Label kLabels[] = {
    {2601, "Study Name", CRect(60, 60, 160, 74)},
    {2602, "Study Number / ID", CRect(530, 60, 630, 74)},
    {2603, "Compound Name or ID", CRect(60, 115, 180, 129)},
    {2604, "Concentration", CRect(650, 115, 750, 129)},
    {2605, "Group Number / ID", CRect(60, 170, 180, 184)},
    {2607, "Animal Number / ID", CRect(220, 170, 340, 184)},
    {2608, "Pump ID", CRect(470, 170, 570, 184)},
    {2609, "Cal. Factor", CRect(650, 170, 750, 184)},
    {2612, "Start Date / Time", CRect(150, 240, 250, 254)},
    {2613, "Duration", CRect(260, 240, 340, 254)},
    {2615, "Flow Rate", CRect(370, 240, 460, 254)},
    {2620, "Initial volume", CRect(475, 240, 555, 254)},
    {2618, "Refill", CRect(565, 225, 665, 239)},
    {2619, "Date / Time", CRect(565, 240, 665, 254)},
    {2614, "Exchange Date / Time", CRect(735, 225, 855, 239)},
    {2616, "From", CRect(720, 240, 750, 254)},
    {2617, "To", CRect(850, 240, 880, 254)},
    {2622, "Dose(ug/kg/hr)", CRect(40, 320, 140, 334)},
    {2623, "Duration", CRect(160, 320, 260, 334)},
    {2624, "Start Date / Time", CRect(260, 320, 360, 334)},
    {2625, "End Date / Time", CRect(395, 320, 495, 334)},
    {2641, "Program(P)/Times(n)", CRect(500, 308, 600, 322)},
    {2626, "Flow Rate(ul/hr)", CRect(580, 320, 670, 334)},
    {2627, "Initial Volume", CRect(690, 290, 770, 304)},
    {2628, "(Administration)", CRect(690, 308, 770, 322)},
    {2629, "Next Refill", CRect(810, 290, 910, 304)},
    {2640, "Date / Time", CRect(810, 308, 910, 322)},
};

// The protocol the builder loaded, while it fills the page.
const CSystemData* g_builtProtocol = nullptr;

std::uint32_t AddClamped(std::uint32_t t, std::uint64_t more)
{
    // Adds in 64 bits and saturates, so a long repeated program cannot wrap the elapsed time:
    // 4,000,000,000 plus 500,000,000 gives 4,294,967,295.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(t + more, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

// ---- building and filling ------------------------------------------------------------------

void CNUVOLEXView::BuildPumpPage()
{
    m_bPumpGraphShown = 0;
    BeginPageBuild(*this, 4);
    // Held for the whole build and lent to FillPumpPage through g_builtProtocol, so the page is
    // filled from one load.
    Record data = dialogsupport::LoadProtocol();
    const int group = CurrentGroup(*data);
    const CGroupRecord& groupRecord = data->m_groups[group];
    const int k = CurrentIndex(*data);
    const CPumpSettingRecord& pump = data->m_pumpSettings[k];
    const bool variable = groupRecord.m_nFlowRateMode == 1;
    const bool rcv = groupRecord.m_nInfusionMode == 1;
    const CProtocolHeader& header = data->m_header;

    Show(m_pStatic3000, &m_fontSmall);
    CreateLabel(*this, 2600, "Infusion Protocol Setup", CRect(5, 5, 305, 37), &m_fontArial20);
    for (const Label& label : kLabels)
        CreateLabel(*this, label.id, label.text, label.rect, &m_fontSmall);
    CreateLabel(*this, 2610, "Post Recovery", CRect(20, 230, 140, 250), &m_fontSmall);
    CreateLabel(*this, 2621, "Administration", CRect(20, 300, 120, 320), &m_fontSmall);
    CString calFactor;
    calFactor.Format("%d", pump.m_nCalibrationFactor);
    CreateStudyValues(*this, header);
    // The pump serial and the calibration factor sit just under their heads 2608 and 2609, at the
    // same x ranges.
    const struct {
        UINT id;
        CString text;
        CRect rect;
    } values[] = {
        {2711, CSystemData::FormatPumpSerial(pump.m_nPumpId), CRect(470, 185, 570, 205)},
        {2704, calFactor, CRect(650, 185, 750, 205)},
    };
    for (const auto& value : values)
        CreateLabel(*this, value.id, value.text, value.rect, &m_fontArial11);

    for (CWnd* input :
         {static_cast<CWnd*>(m_pEdit2327), static_cast<CWnd*>(m_pEdit2328), static_cast<CWnd*>(m_pEdit2329),
          static_cast<CWnd*>(m_pEdit2332), static_cast<CWnd*>(m_pEdit2331), static_cast<CWnd*>(m_pEdit2330),
          static_cast<CWnd*>(m_pEdit2405), static_cast<CWnd*>(m_pCombo2163), static_cast<CWnd*>(m_pCombo2324),
          static_cast<CWnd*>(m_pEdit2384), static_cast<CWnd*>(m_pEdit2383)})
        Show(input, &m_fontTimes10);

    // Step rows: every step in use of a variable protocol, the first row
    // alone for a constant one.
    int programs[10] = {};
    int counts[10] = {};
    if (variable) {
        infusion::ProgramNumbers(pump, programs);
        infusion::RepeatCounts(pump, counts);
    }
    for (int s = 0; s < CPumpSettingRecord::kSteps; ++s) {
        // A variable protocol skips its inactive steps. A constant one skips every step but the
        // first.
        if (variable ? pump.m_nStepActive[s] == 0 : s != 0) continue;
        // The rows are 22 px apart from y = 340, so Step3 (s = 2) is at y = 384.
        const int y = 340 + 22 * s;
        CString step;
        step.Format("Step%d", s + 1);
        CreateLabel(*this, 2630 + s, step, CRect(2, y, 37, y + 14), &m_fontSmall);
        ShowAt(m_pEdit2333[s], &m_fontTimes10, 40, y, 100, 22);
        ShowAt(m_pEdit2343[s], &m_fontTimes10, 155, y, 90, 22);
        ShowAt(m_pEdit2353[s], &m_fontTimes10, 260, y, 120, 22);
        ShowAt(m_pEdit2363[s], &m_fontTimes10, 395, y, 120, 22);
        ShowAt(m_pEdit2373[s], &m_fontTimes10, 580, y, 100, 22);
        if (variable && m_pStatic3300[s]) {
            CString program;
            // For example, program 2 run 3 times reads "P2T(3)".
            program.Format("%s%d%s(%d)", "P", programs[s], "T", counts[s]);
            m_pStatic3300[s]->SetWindowText(program);
            ShowAt(m_pStatic3300[s], &m_fontSmall, 525, y, 60, 14);
        }
    }
    // Nine refill rows; the tenth row of controls is never shown.
    for (int i = 0; i < kRefillRows; ++i) {
        // The refill rows start one row below the first step row, in their own columns at x = 690
        // and 790.
        const int y = 362 + 22 * i;
        ShowAt(m_pEdit2395[i], &m_fontTimes10, 690, y, 80, 22);
        ShowAt(m_pEdit2385[i], &m_fontTimes10, 790, y, 140, 22);
    }
    CreatePageButton(m_pBackButton, "<< Back", 2320, CRect(300, 580, 370, 602));
    CreatePageButton(m_pButton2321, "Program Pump", 2321, CRect(390, 580, 480, 602));
    CreatePageButton(m_pButton2322, "Print Report", 2322, CRect(500, 580, 580, 602));
    CreatePageButton(m_pButton2422, "Graph Screen", 2422, CRect(600, 580, 680, 602));
    CreatePageButton(m_pCancelButton, "Cancel", 2323, CRect(700, 580, 770, 602));

    // The post-recovery block means something only for an RCV group.
    for (UINT id : {2610u, 2612u, 2613u, 2614u, 2615u, 2616u, 2617u, 2618u, 2619u, 2620u}) {
        // Outside an RCV group these labels and the edits below stay visible but greyed out.
        if (CStatic* label = LabelSlot(*this, id)) label->EnableWindow(rcv);
    }
    for (CEdit* edit : {m_pEdit2327, m_pEdit2328, m_pEdit2329, m_pEdit2330, m_pEdit2331, m_pEdit2332, m_pEdit2405}) {
        if (edit) edit->EnableWindow(rcv);
    }

    // The pointer is valid only while `data` lives, so it is cleared again before `data` goes out
    // of scope.
    g_builtProtocol = data.get();
    FillPumpPage();
    g_builtProtocol = nullptr;
    m_bBuildingPage = 0;
}

void CNUVOLEXView::FillPumpPage()
{
    CWaitCursor wait;
    Record loaded;
    const CSystemData* data = g_builtProtocol;
    // Called outside a build, the fill loads its own protocol; `loaded` keeps it alive until the
    // fill returns.
    if (!data) {
        loaded = dialogsupport::LoadProtocol();
        data = loaded.get();
    }
    const int group = CurrentGroup(*data);
    const int animal = CurrentAnimal(*data);
    const int k = CurrentIndex(*data);
    const CGroupRecord& groupRecord = data->m_groups[group];
    const CAnimalRecord& record = data->m_animals[k];
    const CPumpSettingRecord& pump = data->m_pumpSettings[k];
    const PackedDateTime start = pump.m_nStartDateTime;
    CInfusionCalc calc;

    if (m_pCombo2163) m_pCombo2163->ResetContent();
    if (m_pCombo2324) m_pCombo2324->ResetContent();
    m_nSel2163 = group;
    m_nSel2324 = animal;

    if (groupRecord.m_nInfusionMode == 1) {
        m_strText2327 = CSystemData::FormatPackedDateTime(pump.m_nRcvStartDateTime);
        m_strText2330 = CSystemData::FormatPackedDateTime(record.m_nExchangeFromDateTime);
        m_strText2405 = CSystemData::FormatPackedDateTime(infusion::LatestExchangeOfRecord(*data, start, k));
        // The post-recovery duration runs from the RCV start to the exchange-from moment. The flow
        // is stored in tenths, so 125 reads "12.5(ul/hr)".
        m_strText2328 = calc.FormatDuration(m_strText2327, m_strText2330);
        m_strText2329 = Fixed("%.1f(ul/hr)", pump.m_nRcvFlowRate / 10.0);
        m_strText2331 = CSystemData::FormatPackedDateTime(record.m_nRefillDateTime);
        m_strText2332 = Volume(record.m_nRefillBufferVolume);
    } else {
        for (CString* text : {&m_strText2327, &m_strText2328, &m_strText2329, &m_strText2330, &m_strText2331,
                              &m_strText2332, &m_strText2405})
            *text = "No Data";
    }

    m_strText2384 = Volume(record.m_nInitialVolumeSetting);
    // The moment the initial volume alone is used up.
    m_strText2383 = calc.FormatReservoirEndTimeFor(*data, group, k, record.m_nInitialVolumeSetting);

    // Step table. In a repeated program only its first step shows a start
    // and only its last step (or the tenth) an end, after all its passes.
    for (int i = 0; i < 50; ++i)
        m_strText2333[i] = "";
    // There are 10 steps by 5 columns: dose, duration, start, end and flow. row(s, c) is index s +
    // 10c, so the end of Step3 is index 32.
    auto row = [this](int s, int column) -> CString& { return m_strText2333[s + 10 * column]; };
    if (groupRecord.m_nFlowRateMode == 1) {
        int programs[10] = {};
        int marks[10] = {};
        infusion::ProgramNumbers(pump, programs);
        infusion::RepeatMarks(pump, marks);
        // `t` is the time elapsed since the start, in the units of m_nStepDuration. `n` is the
        // pass count of the program being walked.
        std::uint32_t t = 0;
        int lastProgram = 0;
        std::uint32_t n = 0;
        for (int s = 0; s < CPumpSettingRecord::kSteps; ++s) {
            if (pump.m_nStepActive[s] == 0) continue;
            const int p = programs[s];
            const int m = marks[s];
            const auto duration = static_cast<std::uint32_t>(pump.m_nStepDuration[s]);
            // The dose is stored in hundredths (1250 reads "12.50"); the flow rate below is stored
            // in tenths.
            row(s, 0) = Fixed("%.2f", record.m_nStepDose[s] / 100.0);
            row(s, 1) = CSystemData::FormatDurationDays(duration);
            // A program number above the last one starts a new program. A mark from 2 to 250 is
            // its pass count, and each of its steps adds duration times passes to `t`.
            if (p > lastProgram) {
                row(s, 2) = CSystemData::FormatDateTimePlusDuration(start, t);
                // Example: Steps 1 and 2 form one program with marks 3 and 255 and durations 10
                // and 20. Step 1 starts at t = 0 and moves t to 30 with no end shown. Step 2 shows
                // no start, moves t to 90 and shows its end at start + 90.
                if (m >= 2 && m <= 250) {
                    n = static_cast<std::uint32_t>(m);
                    t = AddClamped(t, std::uint64_t{duration} * n);
                    row(s, 3) = kNoDate;
                } else {
                    // A program run once shows the start and the end of each of its steps.
                    t = AddClamped(t, duration);
                    row(s, 3) = CSystemData::FormatDateTimePlusDuration(start, t);
                }
            } else {
                row(s, 2) = kNoDate;
                t = AddClamped(t, std::uint64_t{duration} * n);
                // Inside a repeated program the end shows only at a mark of 255 or at the tenth
                // step.
                row(s, 3) = (s == 9 || m == 255) ? CSystemData::FormatDateTimePlusDuration(start, t) : CString(kNoDate);
            }
            lastProgram = p;
            row(s, 4) = Fixed("%.1f", pump.m_nStepFlowRate[s] / 10.0);
        }
    } else {
        row(0, 0) = Fixed("%.2f", record.m_nDose / 100.0);
        row(0, 1) = CSystemData::FormatDurationDays(static_cast<std::uint32_t>(pump.m_nConstDuration));
        row(0, 2) = CSystemData::FormatPackedDateTime(start);
        row(0, 3) = CSystemData::FormatPackedDateTime(record.m_nEndDateTime);
        row(0, 4) = Fixed("%.1f", pump.m_nConstFlowRate / 10.0);
    }

    for (int i = 0; i < 10; ++i) {
        // The planned refill dates are cleared here; CheckRefillVolumes below computes them again
        // from the volumes.
        m_strText2395[i] = i < kRefillRows && record.m_nPlannedRefill[i] != 0 ? Volume(record.m_nPlannedRefill[i]) : "";
        m_strText2385[i] = "";
    }

    if (m_pCombo2163) {
        for (int g = 0; g < data->m_header.HeldGroupCount(); ++g)
            m_pCombo2163->AddString(data->m_groups[g].m_strGroupId);
    }
    if (m_pCombo2324) {
        for (int a = 0; a < data->m_header.HeldAnimalCount(); ++a)
            m_pCombo2324->AddString(data->m_animals[CSystemData::AnimalIndex(group, a)].m_strAnimalId);
    }
    // The texts must reach the controls first, because the check starts with UpdateData(TRUE) and
    // would otherwise read back the old control contents.
    UpdateData(FALSE);
    // The check reads the protocol loaded here rather than loading it again.
    const CSystemData* built = g_builtProtocol;
    // The check borrows this protocol. Afterwards the previous value comes back: the build's
    // pointer, or nullptr when the fill loaded its own.
    g_builtProtocol = data;
    CheckRefillVolumes();
    g_builtProtocol = built;
    // Needed when the check returned without pushing its texts, e.g. because another field check
    // was running.
    UpdateData(FALSE);
}

CString CNUVOLEXView::FormatRefillTimeForVolume(int animal, int volume)
{
    const Record data = dialogsupport::LoadProtocol();
    const int group = CurrentGroup(*data);
    // An out-of-range animal is clamped into the current group, e.g. -1 becomes 0.
    const int a = std::clamp(animal, 0, CSystemData::kAnimalsPerGroup - 1);
    return CInfusionCalc().FormatReservoirEndTimeFor(*data, group, CSystemData::AnimalIndex(group, a),
                                                     static_cast<unsigned>(volume));
}

// ---- the reservoir check --------------------------------------------------------------------

void CNUVOLEXView::OnKillfocusRefillVolume()
{
    CheckRefillVolumes();
}

void CNUVOLEXView::CheckRefillVolumes()
{
    // Works only on the pump page. The flag keeps the check from running again while it is busy,
    // e.g. when its message box takes the focus. Every return after this line clears the flag
    // again.
    if (m_nCurrentPage != 4 || m_bInFieldCheck) return;
    m_bInFieldCheck = 1;
    UpdateData(TRUE);
    Record loaded;
    const CSystemData* data = g_builtProtocol;
    if (!data) {
        loaded = dialogsupport::LoadProtocol();
        data = loaded.get();
    }
    const int group = CurrentGroup(*data);
    const int k = CurrentIndex(*data);
    const std::uint32_t capacity = Capacity(*data);
    CInfusionCalc calc;
    // The volume is capped at 32 bits before the calculation. An empty result means the volume
    // gives no end moment.
    auto dateOf = [&](std::uint64_t volume) {
        return calc.FormatReservoirEndTimeFor(*data, group, k,
                                              static_cast<unsigned>(std::min<std::uint64_t>(volume, 0xFFFFFFFFu)));
    };
    // Shows the message, puts the focus back on the edit with `id` and ends the check. The volume
    // already stored is not touched.
    auto refuse = [&](UINT id) {
        AfxMessageBox(msg::kRefillOverCapacity);
        if (CWnd* edit = GetDlgItem(id)) edit->SetFocus();
        m_bInFieldCheck = 0;
    };

    const std::uint32_t v = VolumeOfText(m_strText2384);
    // An initial volume the reservoir cannot hold is refused before any date is computed.
    if (v > capacity) {
        refuse(2384);
        return;
    }
    m_strText2383 = dateOf(v);
    bool dated[kRefillRows] = {};
    // With no end moment for the initial volume there is nothing to refill, so all ten rows are
    // emptied and locked.
    if (m_strText2383.IsEmpty()) {
        for (int i = 0; i < 10; ++i) {
            m_strText2395[i] = "";
            m_strText2385[i] = "";
            if (m_pEdit2395[i]) m_pEdit2395[i]->SetReadOnly(TRUE);
        }
        UpdateData(FALSE);
        m_bInFieldCheck = 0;
        return;
    }
    // Each refill date is for the initial volume plus all refills so far. Initial 500 with refills
    // 300 and 200 gives dates for 800 and 1000.
    std::uint64_t sum = v;
    bool open = true;
    for (int i = 0; i < kRefillRows; ++i) {
        if (!open) {
            m_strText2395[i] = "";
            m_strText2385[i] = "";
            continue;
        }
        const std::uint32_t e = VolumeOfText(m_strText2395[i]);
        // A zero refill ends the plan, and the rows after it are cleared.
        if (e == 0) {
            open = false;
            m_strText2385[i] = "";
            continue;
        }
        // Each refill is compared alone with the capacity, not the running sum. The texts are
        // pushed first so the rows checked so far keep their dates.
        if (e > capacity) {
            UpdateData(FALSE);
            refuse(2395 + i);
            return;
        }
        sum += e;
        m_strText2385[i] = dateOf(sum);
        dated[i] = !m_strText2385[i].IsEmpty();
        // A refill that gives no date closes the plan after it.
        if (!dated[i]) open = false;
    }
    // A refill row opens once the row before it has a date.
    for (int i = 0; i < kRefillRows; ++i) {
        // The row after the last dated refill stays open and shows "0(ul)" as its start. Rows
        // beyond it are emptied and locked.
        const bool editable = i == 0 || dated[i - 1];
        if (m_pEdit2395[i]) m_pEdit2395[i]->SetReadOnly(!editable);
        if (editable) {
            if (m_strText2395[i].IsEmpty()) m_strText2395[i] = "0(ul)";
        } else {
            m_strText2395[i] = "";
            m_strText2385[i] = "";
        }
    }
    m_strText2395[9] = "";
    m_strText2385[9] = "";
    if (m_pEdit2395[9]) m_pEdit2395[9]->SetReadOnly(TRUE);
    UpdateData(FALSE);
    m_bInFieldCheck = 0;
}

// ---- saving ---------------------------------------------------------------------------------

void CNUVOLEXView::SavePumpPage()
{
    UpdateData(TRUE);
    Record data = dialogsupport::LoadProtocol();
    const int group = CurrentGroup(*data);
    const int k = CurrentIndex(*data);
    CAnimalRecord& record = data->m_animals[k];
    CPumpSettingRecord& pump = data->m_pumpSettings[k];
    const std::uint32_t capacity = Capacity(*data);

    // A volume the reservoir cannot hold keeps the stored one.
    std::uint32_t v = VolumeOfText(m_strText2384);
    if (v > capacity) v = static_cast<std::uint32_t>(std::max<std::int32_t>(record.m_nInitialVolumeSetting, 0));
    const auto volume = static_cast<std::int32_t>(std::min<std::uint32_t>(v, 0x7FFFFFFF));
    record.m_nInitialVolumeSetting = volume;
    // The current volume is kept in hundredths and saturates: 500 ul becomes 50000.
    pump.m_nCurrentVolume = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{volume} * 100, std::numeric_limits<std::int32_t>::max()));
    pump.m_nInitialVolume = volume;
    for (int i = 0; i < kRefillRows; ++i) {
        const std::uint32_t e = VolumeOfText(m_strText2395[i]);
        // A refill over capacity leaves its planned volume as it was stored.
        if (e <= capacity) record.m_nPlannedRefill[i] = static_cast<std::int32_t>(e);
    }
    // The refill log starts again with one entry: the initial volume. It is dated at the
    // exchange-from moment for an RCV group and at the pump start otherwise.
    record.m_nRefillCount = 1;
    record.m_nRefillLogDateTime[0] =
        data->m_groups[group].m_nInfusionMode == 1 ? record.m_nExchangeFromDateTime : pump.m_nStartDateTime;
    record.m_nRefillLogVolume[0] = volume;
    record.m_strRefillLogRemark[0] = "Initial Volume";
    // Written through SaveProtocolFile, not through StoreProtocol as on the other pages.
    CNUVOLEXDoc().SaveProtocolFile(*data);
}

// ---- the animal selector --------------------------------------------------------------------

void CNUVOLEXView::OnSelchangeAnimalSelector()
{
    const int page = m_nCurrentPage;
    // The selectors act only on pages 4 to 6.
    if (page < 4 || page > 6) return;
    m_bModified = 1;
    UpdateData(TRUE);
    // The choices are read from the combos before the page being left is saved into the protocol.
    const int chosenGroup = m_nSel2163;
    const int chosenAnimal = m_nSel2324;
    SaveCurrentPage();

    Record data = dialogsupport::LoadProtocol();
    if (chosenGroup >= 0 && chosenGroup < CSystemData::kGroups) data->m_header.m_nCurrentGroup = chosenGroup;
    // The group is read after the change, so the animal choice lands in the newly chosen group.
    const int group = CurrentGroup(*data);
    if (chosenAnimal >= 0 && chosenAnimal < CSystemData::kAnimalsPerGroup)
        data->m_groups[group].m_nCurrentAnimal = chosenAnimal;
    m_bGraphRedraw = 1;
    CNUVOLEXDoc().SaveProtocolFile(*data);
    int newPage = page;
    // From the pump page, an animal whose setup state is not 3 opens selector page 3 instead.
    if (page == 4 && data->m_animals[CurrentIndex(*data)].m_nSetupState != 3) newPage = 3;
    data.reset();

    // The old page is left before the new one is built, and both go through the shared selector
    // change.
    pagecontrols::LeaveSelectorPage(*this, page);
    pagecontrols::BuildSelectorPage(*this, newPage);
}
