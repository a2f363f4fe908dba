// The CSV export of a study and the Study Selection operation that writes it.
#include "monitor/StudyCsvExport.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/FileIo.h"
#include "pump/InfusionCalc.h"
#include "pump/InfusionFormulas.h"
#include "platform/core/Messages.h"
#include "monitor/StudySelectionDlg.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

namespace {

// The age value that makes the Animal Age row show "-" in place of a number.
constexpr int kNoAgeGiven = 65365;
// Group state that selects the Scheduled Refill section over the Next Refill section.
constexpr int kDownloadedGroup = 7;
// Animal upload state that fills that animal's Upload Information cells and makes its Remaining
// Volume count only up to the recorded drive time.
constexpr int kUploaded = 2;
// Number of planned-refill slots per animal that WriteNextRefill scans.
constexpr int kPlannedRefills = 9;

CString Decimal(long long value)
{
    // Plain signed decimal with no padding or grouping; for example, -5 gives "-5".
    return CString::Formatted("%lld", value);
}

// A value cell: a comma and the value as stored. A value holding a comma, a
// double quote, a carriage return or a line feed is put in double quotes
// with each inner quote doubled, so it stays one cell in its column.
CString Cell(const CString& value)
{
    const std::string& bytes = value.str();
    // In the common case the value has none of the four special characters and gets only its
    // comma, so "abc" becomes ",abc".
    if (bytes.find_first_of(",\"\r\n") == std::string::npos) return "," + value;
    std::string quoted = ",\"";
    // The space reserved covers the comma and the enclosing quotes. Each doubled quote can still
    // grow the string, so a"b becomes ,"a""b".
    quoted.reserve(bytes.size() + 4);
    for (char c : bytes) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return CString(std::move(quoted));
}

// The export's lines, each ended by CR LF; the bytes of the values are
// written as stored.
class CsvLines {
public:
    // Room for the lines of `groups` groups is taken at once: a full study
    // is some megabytes, and growing the text step by step copies it over.
    CsvLines(int groups, int animalsPerGroup) : m_nAnimals(animalsPerGroup)
    {
        // The size is an estimate: 2048 bytes for the header, plus 1024 per group and 1536 per
        // animal. For example, 50 groups of 50 animals reserve 2048 + 50 × (1024 + 76800) =
        // 3,893,248 bytes. If the estimate is too low, the string only grows again.
        m_text.reserve(2048 + static_cast<size_t>(groups) * (1024 + static_cast<size_t>(animalsPerGroup) * 1536));
    }

    // Called with the default empty text, it writes a bare CR LF, which the blocks use as spacing
    // between sections.
    void Line(const CString& text = "")
    {
        m_text += text.str();
        m_text += "\r\n";
    }
    // A caption and one value cell.
    void Row(const CString& caption, const CString& value) { Line(caption + Cell(value)); }
    // A caption and one cell per animal a = 0 .. animals per group - 1;
    // `cell` gives each cell whole, its leading comma included.
    void AnimalRow(const CString& caption, const std::function<CString(int a)>& cell)
    {
        // The caption is the row's first cell. Each animal's cell brings its own comma, so with
        // zero animals the row is the caption alone.
        CString line = caption;
        for (int a = 0; a < m_nAnimals; ++a)
            line += cell(a);
        Line(line);
    }
    // This is callable only on an rvalue, and it leaves m_text moved from, so it must be the last
    // call on the object.
    std::string Bytes() && { return std::move(m_text); }

private:
    int m_nAnimals;
    std::string m_text;
};

// A lone comma is the separator with nothing after it, and it keeps later columns aligned where an
// animal has no value.
const CString kEmptyCell = ",";

// The value's cell where the animal has that value, else an empty cell.
CString CellIf(bool present, const std::function<CString()>& value)
{
    // value is called only when present is true, so fields of absent entries are never formatted.
    return present ? Cell(value()) : kEmptyCell;
}

// One group's block of the export.
class GroupBlock {
public:
    // The block keeps references to data and out, so both must outlive it. m_group binds
    // data.m_groups[group], so group must be a valid index.
    GroupBlock(const CSystemData& data, CsvLines& out, int group, int animals)
        : m_data(data), m_out(out), m_nGroup(group), m_nAnimals(animals), m_group(data.m_groups[group])
    {
    }

    void Write()
    {
        // Two blank lines separate each group's block from what comes before it.
        m_out.Line();
        m_out.Line();
        m_out.Row("Group Number / ID", m_group.m_strGroupId);
        m_out.Row("Flow Rate Mode", CSystemData::FlowRateModeText(m_group.m_nFlowRateMode));
        m_out.Row("Infusion Mode", CSystemData::InfusionModeText(m_group.m_nInfusionMode));
        m_out.Row("Remark(G)", m_group.m_strGroupRemark);
        WriteAnimals();
        m_out.Line("Administration");
        // Flow rate mode 1 writes rows for each step; any other value writes the single
        // constant-flow rows.
        if (m_group.m_nFlowRateMode == 1)
            WriteVariableFlow();
        else
            WriteConstantFlow();
        // The upload section appears only when at least one animal in the group is uploaded.
        // Inside it, the other animals get empty cells.
        if (Any([&](int a) { return Animal(a).m_nUploadState == kUploaded; })) WriteUpload();
        // Infusion mode 1 adds the Post Recovery section.
        if (m_group.m_nInfusionMode == 1) WritePostRecovery();
        if (m_group.m_nGroupState == kDownloadedGroup)
            WriteScheduledRefill();
        else
            WriteNextRefill();
        // The refill log is written last for every group; it writes nothing when no animal has a
        // logged refill.
        WriteRefillLog();
    }

private:
    // Maps an animal within this group to its index in the flat animal and pump-setting arrays.
    int Flat(int a) const { return CSystemData::AnimalIndex(m_nGroup, a); }
    const CAnimalRecord& Animal(int a) const { return m_data.m_animals[Flat(a)]; }
    const CPumpSettingRecord& Pump(int a) const { return m_data.m_pumpSettings[Flat(a)]; }
    // Stops at the first animal that passes; with zero animals it returns false.
    bool Any(const std::function<bool(int a)>& test) const
    {
        for (int a = 0; a < m_nAnimals; ++a)
            if (test(a)) return true;
        return false;
    }
    // The largest i + 1 (i < limit) for which some animal passes test(a, i); 0 when none does.
    int Extent(int limit, const std::function<bool(int a, int i)>& test) const
    {
        // Scans from the top index down, so the first hit is the extent. For example, with limit
        // 10 and animals whose highest passing indexes are 3 and 5, i = 6 is the first hit and 6
        // is returned.
        for (int i = limit; i > 0; --i)
            if (Any([&](int a) { return test(a, i - 1); })) return i;
        return 0;
    }
    static CString LongDate(PackedDateTime value) { return Cell(CSystemData::FormatPackedDateTimeLong(value)); }
    // A cell of a step-end date text, its two-digit year made four digits.
    static CString EndDateCell(const CString& text) { return CStudySelectionDlg::WidenYear(Cell(text)); }

    void WriteAnimals()
    {
        m_out.AnimalRow("Animal ID", [&](int a) { return Cell(Animal(a).m_strAnimalId); });
        // Weight index 0 serves as the animal's weight here and in constant flow; variable flow
        // reads the weight stored at each step index.
        m_out.AnimalRow("Weight(g)", [&](int a) { return Cell(Decimal(Animal(a).m_nWeight[0])); });
        m_out.AnimalRow("Sex", [&](int a) { return Cell(CSystemData::SexText(Animal(a).m_nSex)); });
        m_out.AnimalRow("Pump ID", [&](int a) { return Cell(CSystemData::FormatPumpSerialText(Pump(a).m_nPumpId)); });
        m_out.AnimalRow("Cal. Factor", [&](int a) { return Cell(Decimal(Pump(a).m_nCalibrationFactor)); });
        m_out.AnimalRow("Start Time", [&](int a) { return LongDate(Pump(a).m_nStartDateTime); });
        m_out.AnimalRow("End Time", [&](int a) { return LongDate(Animal(a).m_nEndDateTime); });
    }

    // Four rows per step up to the group's longest protocol; every animal
    // gets a cell in each, also where its own protocol is shorter.
    void WriteVariableFlow()
    {
        // The number of step rows comes from the highest active step of any animal. Inactive steps
        // below that step still get their rows.
        const int steps =
            Extent(CPumpSettingRecord::kSteps, [&](int a, int s) { return Pump(a).m_nStepActive[s] == 1; });
        // This is computed once for the group. An animal's Program cell shows program and repeat
        // counts only when this holds and the animal itself repeats.
        const bool repeats = Any([&](int a) { return Pump(a).m_nRepeatEnabled == 1; });
        const std::uint32_t concentration = static_cast<std::uint32_t>(m_data.m_header.m_nConcentration);
        for (int s = 0; s < steps; ++s) {
            m_out.AnimalRow("Program No. / Times(n)", [&](int a) {
                if (repeats && Pump(a).m_nRepeatEnabled == 1)
                    return CString::Formatted(",%d(%d)", m_calc.ProgramCountOfRecord(m_data, Flat(a), s),
                                              m_calc.RepeatCountOfRecordStep(m_data, Flat(a), s));
                // These cells skip Cell because the formatted text carries its own comma and holds
                // only digits and parentheses. Without repeats, step s is shown as program s+1 run
                // once, for example ",3(1)" for the third step.
                return CString::Formatted(",%d(%d)", s + 1, 1);
            });
            // %2d pads the step number to width two, giving "Step 3:" and "Step12:".
            m_out.AnimalRow(CString::Formatted("Step%2d:Flow Rate(ul/hr)", s + 1),
                            [&](int a) { return Cell(CSystemData::FormatFlowByUnit(Pump(a).m_nStepFlowRate[s], 0)); });
            m_out.AnimalRow("      :Duration",
                            [&](int a) { return Cell(CSystemData::FormatDurationDays(Pump(a).m_nStepDuration[s])); });
            m_out.AnimalRow("      :Doses(ug/kg/hr)", [&](int a) {
                // The dose uses the weight stored at the same step index s.
                return Cell(CSystemData::FormatDoseFromFlow(Pump(a).m_nStepFlowRate[s], 0, concentration,
                                                            Animal(a).m_nWeight[s]));
            });
        }
    }

    void WriteConstantFlow()
    {
        const std::uint32_t concentration = static_cast<std::uint32_t>(m_data.m_header.m_nConcentration);
        m_out.AnimalRow("Flow Rate(ul/hr)",
                        [&](int a) { return Cell(CSystemData::FormatFlowByUnit(Pump(a).m_nConstFlowRate, 0)); });
        m_out.AnimalRow("Duration",
                        [&](int a) { return Cell(CSystemData::FormatDurationDays(Pump(a).m_nConstDuration)); });
        m_out.AnimalRow("Doses(ug/kg/hr)", [&](int a) {
            return Cell(
                CSystemData::FormatDoseFromFlow(Pump(a).m_nConstFlowRate, 0, concentration, Animal(a).m_nWeight[0]));
        });
    }

    void WriteUpload()
    {
        m_out.Line("Upload Information");
        auto uploaded = [&](int a, const std::function<CString()>& value) {
            return CellIf(Animal(a).m_nUploadState == kUploaded, value);
        };
        m_out.AnimalRow("Reason of Stop", [&](int a) {
            return uploaded(a, [&] { return CSystemData::StopReasonText(Pump(a).m_nStopReason); });
        });
        m_out.AnimalRow("Total Time(hr)", [&](int a) {
            // Drive time is read as unsigned tenths of an hour, so a stored 1234 shows as "123.4".
            return uploaded(
                a, [&] { return CString::Formatted("%.1f", static_cast<std::uint32_t>(Pump(a).m_nDriveTime) / 10.0); });
        });
        m_out.AnimalRow("Remark", [&](int a) { return uploaded(a, [&] { return Animal(a).m_strUploadRemark; }); });
    }

    void WritePostRecovery()
    {
        m_out.Line();
        m_out.Line("Post Recovery");
        m_out.AnimalRow("RCV Start Date/Time", [&](int a) { return LongDate(Pump(a).m_nRcvStartDateTime); });
        m_out.AnimalRow("RCV Duration", [&](int a) {
            // The recovery duration runs from the recovery start to the exchange-from time, and it
            // is computed from the two formatted date texts.
            return Cell(m_calc.FormatDuration(CSystemData::FormatPackedDateTime(Pump(a).m_nRcvStartDateTime),
                                              CSystemData::FormatPackedDateTime(Animal(a).m_nExchangeFromDateTime)));
        });
        m_out.AnimalRow("RCV Rate(ul/hr)",
                        [&](int a) { return Cell(CSystemData::FormatTenths(Pump(a).m_nRcvFlowRate)); });
        m_out.AnimalRow("Refill Buffer Volume(ul)",
                        [&](int a) { return Cell(Decimal(Animal(a).m_nRefillBufferVolume)); });
        m_out.AnimalRow("Refill Date/Time", [&](int a) { return LongDate(Animal(a).m_nRefillDateTime); });
        m_out.AnimalRow("Exchange Data / Time (From)",
                        [&](int a) { return LongDate(Animal(a).m_nExchangeFromDateTime); });
        // The latest exchange for the column's own start, dead volume and
        // flushing rate, all of the study being exported.
        m_out.AnimalRow("Exchange Data / Time (To)", [&](int a) {
            return LongDate(infusion::LatestExchangeOfRecord(m_data, Pump(a).m_nStartDateTime, Flat(a)));
        });
        m_out.Line();
    }

    void WriteScheduledRefill()
    {
        m_out.Line();
        m_out.Line("Scheduled Refill");
        m_out.AnimalRow("Remaining Volume(ul)", [&](int a) {
            // Uploaded animals count infused volume only up to their recorded drive time; the
            // others count up to the present.
            const unsigned infused = Animal(a).m_nUploadState == kUploaded
                                         ? m_calc.InfusedVolumeUntil(m_data, Flat(a), Pump(a).m_nDriveTime)
                                         : m_calc.InfusedVolumeNow(m_data, Flat(a));
            const double loaded = static_cast<std::uint32_t>(Pump(a).m_nInitialVolume);
            // infused is taken against loaded × 100, that is, in hundredths. For example, loaded
            // 2000 and infused 150000 give (200000 − 150000) / 100 = 500.
            const double remaining = (loaded * 100 - infused) / 100;
            // A negative remainder, where more was infused than loaded, shows 0. The cast drops
            // the fraction, so 499.99 shows 499.
            return Cell(Decimal(remaining < 0 ? 0 : static_cast<long long>(remaining)));
        });
        m_out.AnimalRow("Refill Date/Time",
                        [&](int a) { return EndDateCell(m_calc.FormatReservoirEndTime(m_data, m_nGroup, Flat(a))); });
    }

    // The initial fill and then each planned refill, each with the moment
    // the reservoir runs dry on what was filled so far.
    void WriteNextRefill()
    {
        const int refills = Extent(kPlannedRefills, [&](int a, int k) { return Animal(a).m_nPlannedRefill[k] != 0; });
        // This is a running total per animal, starting from its initial volume setting. Each
        // planned refill is added to it before that refill's dry time is formatted.
        std::vector<long long> volume(m_nAnimals);
        for (int a = 0; a < m_nAnimals; ++a)
            volume[a] = Animal(a).m_nInitialVolumeSetting;
        auto dryAt = [&](int a) {
            return EndDateCell(
                m_calc.FormatReservoirEndTimeFor(m_data, m_nGroup, Flat(a), static_cast<unsigned>(volume[a])));
        };
        m_out.Line();
        m_out.Line("Next Refill");
        // The initial fill's volume and dry time come before any planned refill.
        m_out.AnimalRow("Refill Volume(ul)", [&](int a) { return Cell(Decimal(volume[a])); });
        m_out.AnimalRow("Refill Date/Time", dryAt);
        for (int k = 0; k < refills; ++k) {
            auto planned = [&](int a) { return Animal(a).m_nPlannedRefill[k]; };
            // Order matters here: this row's cells add the refill to volume[a] before the next
            // row's dryAt reads it. For example, an initial 1000 with refills of 500 and then 300
            // gives dry times for 1000, 1500 and 1800.
            m_out.AnimalRow("Refill Volume(ul)", [&](int a) {
                // An animal with a zero slot gets empty cells in both rows, and its running total
                // is unchanged. Slots are not compacted, so later refills keep their own rows.
                if (planned(a) == 0) return kEmptyCell;
                volume[a] += planned(a);
                return Cell(Decimal(planned(a)));
            });
            m_out.AnimalRow("Refill Date/Time", [&](int a) { return planned(a) == 0 ? kEmptyCell : dryAt(a); });
        }
    }

    void WriteRefillLog()
    {
        // A refill count outside 0 .. kRefillLogSize is clamped: a negative count reads as no
        // entries, and a larger one as a full log.
        auto logged = [&](int a) { return std::clamp(Animal(a).m_nRefillCount, 0, CAnimalRecord::kRefillLogSize); };
        // The number of entry rows is the largest clamped count in the group.
        const int entries = Extent(CAnimalRecord::kRefillLogSize, [&](int a, int k) { return logged(a) > k; });
        if (entries == 0) return;
        m_out.Line();
        m_out.Line("Refill");
        // Each entry k gets three rows. Animals with k or fewer logged refills get empty cells in
        // them.
        for (int k = 0; k < entries; ++k) {
            auto entry = [&](int a, const std::function<CString()>& value) { return CellIf(logged(a) > k, value); };
            m_out.AnimalRow("Refill Date/Time", [&](int a) {
                return entry(a,
                             [&] { return CSystemData::FormatPackedDateTimeLong(Animal(a).m_nRefillLogDateTime[k]); });
            });
            m_out.AnimalRow("Refill Volume(ul)",
                            [&](int a) { return entry(a, [&] { return Decimal(Animal(a).m_nRefillLogVolume[k]); }); });
            m_out.AnimalRow("Refill Remark",
                            [&](int a) { return entry(a, [&] { return Animal(a).m_strRefillLogRemark[k]; }); });
        }
    }

    const CSystemData& m_data;
    CsvLines& m_out;
    const int m_nGroup;
    const int m_nAnimals;
    const CGroupRecord& m_group;
    // The calculator used for program counts, infused volumes, durations and reservoir end times;
    // each group block has its own.
    CInfusionCalc m_calc;
};

} // namespace

// Builds the whole export in memory: the title and study header rows first, then one block per
// group within the clamped counts.
std::string StudyCsvText(const CSystemData& data)
{
    const CProtocolHeader& h = data.m_header;
    const CUserRegistration& r = data.m_registration;
    // Counts read from a file are held to the record's 50 groups and 50 animals.
    const int groups = std::clamp(h.m_nGroupCount, 0, CSystemData::kGroups);
    const int animals = std::clamp(h.m_nAnimalsPerGroup, 0, CSystemData::kAnimalsPerGroup);
    CsvLines out(groups, animals);
    // The export time follows four empty cells and is not passed through Cell.
    out.Line("Nuvolex Infusion Protocol Setup,,,," + CSystemData::FormatPackedDateTimeLong(CSystemData::PackedNow()));
    out.Line("File Version 0.52A");
    out.Line();
    out.Row("Institution Name", r.m_strInstitution);
    out.Row("Department Name", r.m_strDepartment);
    out.Row("Study Name", h.m_strStudyName);
    out.Row("Study Number (ID)", h.m_strStudyNumber);
    out.Row("Section Name", h.m_strSectionName);
    out.Row("Study Date", h.m_strStudyDate);
    out.Row("Study Manager", r.m_strDirectorName);
    out.Row("Operator", h.m_strOperator);
    out.Row("Animal Species", h.m_strAnimalSpecies);
    out.Row("Animal Strain", h.m_strAnimalStrain);
    // The unit text is appended to the caption, not put in its own cell.
    out.Row("Animal Age" + CSystemData::DayWeekMonthUnitText(h.m_nAnimalAgeUnit),
            h.m_nAnimalAge == kNoAgeGiven ? CString("-") : Decimal(h.m_nAnimalAge));
    out.Row("Administration Route", h.m_strAdministrationRoute);
    out.Row("Experiment duration" + CSystemData::DayWeekMonthUnitText(h.m_nExperimentDurationUnit),
            h.m_strExperimentDuration);
    out.Row("Compound Name or ID", h.m_strCompound);
    out.Row("Concentration" + CSystemData::ConcentrationUnitText(h.m_nConcentrationUnit),
            CSystemData::FormatConcentration(h.m_nConcentration, h.m_nConcentrationUnit));
    out.Row("Buffer to use", h.m_strBuffer);
    // These counts are printed as stored, not clamped, so they can differ from the number of
    // blocks and columns written.
    out.Row("Number of Groups", Decimal(h.m_nGroupCount));
    out.Row("Number of Animals", Decimal(h.m_nAnimalsPerGroup));
    // The total is taken from the header, not computed from the two counts above.
    out.Row("Total Number of Animals", Decimal(h.m_nTotalAnimals));
    out.Row("Remark", h.m_strRemark);
    for (int g = 0; g < groups; ++g)
        GroupBlock(data, out, g, animals).Write();
    return std::move(out).Bytes();
}

CString CStudySelectionDlg::WidenYear(const CString& cell)
{
    CString wide = cell;
    // Only a cell shaped like ",xx/…" (a comma, two characters, then a slash) gets "20" inserted
    // after the comma, giving ",20xx/…". Empty cells and all other cells are returned unchanged.
    if (cell.GetLength() >= 4 && cell[0] == ',' && cell[3] == '/') wide.str().insert(1, "20");
    return wide;
}

BOOL CStudySelectionDlg::ExportStudyCsv(const CString& path, const CSystemData& data)
{
    // The full text is built before any write is attempted.
    const std::string bytes = StudyCsvText(data);
    try {
        // Only CFileException is caught: the user sees the cannot-open message and FALSE is
        // returned. Any other exception passes to the caller.
        fileio::WriteAllAtomic(path.str(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    } catch (const CFileException&) {
        AfxMessageBox(msg::kFileCannotBeOpened);
        return FALSE;
    }
    return TRUE;
}
