#include "data/ProtocolFile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/FieldSequence.h"
#include "data/SystemData.h"

namespace protocolfile {

const char kCurrentVersion[] = "File Version 0.52A";

namespace {

struct Version {
    const char* text;
    int groups;         // groups in the file, and animals per group
    bool minWeight;     // header m_nMinAnimalWeight
    bool topRows;       // header m_nGroupTopRow and group m_nAnimalTopRow
    bool repeats;       // pump m_nRepeatEnabled and m_nStepRepeatCode
    bool wholeUlVolume; // pump m_nCurrentVolume in whole ul (x100 on reading)
    bool rateIndexes;   // pump RCV and dead-volume rates as indexes ((v + 1) x 10 on reading)
};

const Version kVersions[] = {
    {"File Version 0.52A", 50, true, true, true, false, false},
    {"File Version 0.52", 20, true, true, true, false, false},
    {"File Version 0.51", 50, true, true, true, true, false},
    {"File Version 0.51A", 50, true, true, true, true, false},
    {"File Version 0.50", 50, true, true, true, true, true},
    {"File Version 0.50A", 50, true, true, true, true, true},
    {"File Version 0.35", 20, true, true, false, true, true},
    {"File Version 0.35A", 50, true, true, false, true, true},
    {"File Version 0.34", 20, false, true, false, true, true},
    {"File Version 0.34A", 50, false, true, false, true, true},
    {"File Version 0.33", 50, false, true, false, true, true},
    {"File Version 0.32", 40, false, true, false, true, true},
    {"File Version 0.22", 12, false, false, false, true, true},
};
constexpr int kVersionCount = sizeof kVersions / sizeof kVersions[0];

// The fields of each record that a file of one version holds, in file order.
struct Layout {
    explicit Layout(const Version& v);

    const Version& version;
    FieldSequence<CProtocolHeader> header; // after the version text
    FieldSequence<CGroupRecord> group;
    FieldSequence<CAnimalRecord> animal;
    FieldSequence<CPumpSettingRecord> pump;
    size_t fixedBytes = 0; // bytes of a current file without the texts' own bytes
};

// A record of each kind, to locate the fields inside the records.
template <class R> const R* Prototype()
{
    static const R record{};
    return &record;
}

Layout::Layout(const Version& v)
    : version(v), header(CProtocolHeader::Fields(), Prototype<CProtocolHeader>()),
      group(CGroupRecord::Fields(), Prototype<CGroupRecord>()),
      animal(CAnimalRecord::Fields(), Prototype<CAnimalRecord>()),
      pump(CPumpSettingRecord::Fields(), Prototype<CPumpSettingRecord>())
{
    using H = CProtocolHeader;
    header.Members(&H::m_strStudyName, &H::m_nMaxAnimalWeight);
    if (v.minWeight) header.Member(&H::m_nMinAnimalWeight);
    header.Members(&H::m_nGroupEntryMode, &H::m_nCurrentGroup);
    if (v.topRows) header.Member(&H::m_nGroupTopRow);

    using G = CGroupRecord;
    group.Members(&G::m_strGroupId, &G::m_nCurrentAnimal);
    if (v.topRows) group.Member(&G::m_nAnimalTopRow);

    // The refill log goes entry by entry: date, volume, remark.
    using A = CAnimalRecord;
    animal.Members(&A::m_strAnimalId, &A::m_nRefillCount);
    for (int i = 0; i < A::kRefillLogSize; ++i)
        animal.Element(&A::m_nRefillLogDateTime, i)
            .Element(&A::m_nRefillLogVolume, i)
            .Element(&A::m_strRefillLogRemark, i);
    animal.Members(&A::m_nDose, &A::m_strUploadRemark);

    using P = CPumpSettingRecord;
    pump.Members(&P::m_nFundamentalsRef, &P::m_nStepVolume);
    if (v.repeats) pump.Members(&P::m_nRepeatEnabled, &P::m_nStepRepeatCode);
    pump.Members(&P::m_nStopReason, &P::m_nCalibrationFactor);

    auto bytesOf = [](const auto& seq) {
        size_t n = 0;
        seq.VisitKindRuns([&](fieldtable::Kind k, int count) { n += (k == fieldtable::Kind::Text ? 1 : 4) * count; });
        return n;
    };
    fixedBytes = 1 + bytesOf(header) + CSystemData::kGroups * bytesOf(group) +
                 CSystemData::kAnimals * (bytesOf(animal) + bytesOf(pump)) + bytesOf(pump);
}

const Layout& LayoutOf(int index)
{
    static const Layout layouts[kVersionCount] = {
        Layout(kVersions[0]),  Layout(kVersions[1]),  Layout(kVersions[2]),  Layout(kVersions[3]), Layout(kVersions[4]),
        Layout(kVersions[5]),  Layout(kVersions[6]),  Layout(kVersions[7]),  Layout(kVersions[8]), Layout(kVersions[9]),
        Layout(kVersions[10]), Layout(kVersions[11]), Layout(kVersions[12]),
    };
    return layouts[index];
}

int VersionIndex(const std::string& text)
{
    for (int i = 0; i < kVersionCount; ++i)
        if (text == kVersions[i].text) return i;
    return -1;
}

// Calls fields(sequence, part) for each record part a file of layout `l`
// holds after its version text, in file order: the header, groups 0..G-1,
// the animals of those groups (group-major, animals 0..G-1), the working
// record, then the per-animal pump-setting records in the animals' order.
// `part` points into `record`, or is null when `record` is. The pass stops
// at the first part for which fields() returns false.
template <class Record, class Fields> void ForEachPart(const Layout& l, Record* record, Fields&& fields)
{
    const int G = l.version.groups;
    if (!fields(l.header, record ? &record->m_header : nullptr)) return;
    for (int g = 0; g < G; ++g)
        if (!fields(l.group, record ? &record->m_groups[g] : nullptr)) return;
    for (int g = 0; g < G; ++g)
        for (int a = 0; a < G; ++a)
            if (!fields(l.animal, record ? &record->m_animals[CSystemData::AnimalIndex(g, a)] : nullptr)) return;
    if (!fields(l.pump, record ? &record->m_working : nullptr)) return;
    for (int g = 0; g < G; ++g)
        for (int a = 0; a < G; ++a)
            if (!fields(l.pump, record ? &record->m_pumpSettings[CSystemData::AnimalIndex(g, a)] : nullptr)) return;
}

// What the fields of a record held before a read, in read order; kept from
// read to read so that it allocates only once.
struct Journal {
    std::vector<std::string> texts;
    std::vector<int32_t> ints;
};

uint32_t ClampUnsigned(int32_t value, uint32_t limit)
{
    uint32_t v = static_cast<uint32_t>(value);
    return v > limit ? limit : v;
}

void ClampCounts(CProtocolHeader& h)
{
    constexpr uint32_t kMax = 50;
    h.m_nGroupCount = static_cast<int32_t>(ClampUnsigned(h.m_nGroupCount, kMax));
    h.m_nAnimalsPerGroup = static_cast<int32_t>(ClampUnsigned(h.m_nAnimalsPerGroup, kMax));
    h.m_nTotalAnimals = static_cast<int32_t>(ClampUnsigned(
        h.m_nTotalAnimals, static_cast<uint32_t>(h.m_nGroupCount) * static_cast<uint32_t>(h.m_nAnimalsPerGroup)));
}

// A refill log holds at most 30 entries; a count outside 0..30 read from a
// damaged file would index past the log.
void ClampRefillCount(CAnimalRecord& animal)
{
    animal.m_nRefillCount = std::clamp<int32_t>(animal.m_nRefillCount, 0, CAnimalRecord::kRefillLogSize);
}

// Values an older version stores in other units.
void ConvertUnits(const Version& v, CPumpSettingRecord& p)
{
    if (v.wholeUlVolume) p.m_nCurrentVolume = static_cast<int32_t>(static_cast<uint32_t>(p.m_nCurrentVolume) * 100u);
    if (v.rateIndexes) {
        auto rate = [](int32_t index) { return static_cast<int32_t>((static_cast<uint32_t>(index) + 1u) * 10u); };
        p.m_nRcvFlowRate = rate(p.m_nRcvFlowRate);
        p.m_nDeadVolumeFlowRate = rate(p.m_nDeadVolumeFlowRate);
    }
}

} // namespace

bool IsAcceptedVersion(const CString& version)
{
    return VersionIndex(version.str()) >= 0;
}

Outcome Read(const std::vector<uint8_t>& bytes, CSystemData& record)
{
    archive::Reader in(bytes);
    std::string version = in.String();
    int index = VersionIndex(version);
    if (index < 0) {
        record.m_header.m_strFileVersion = CString(std::move(version));
        return Outcome::VersionRefused;
    }
    const Layout& l = LayoutOf(index);

    // One pass: each field is read straight into the record, and what it
    // held is kept aside, so a file that ends early or holds an impossible
    // length puts every field back and leaves the record as it was.
    thread_local Journal journal;
    size_t texts = 0;
    size_t ints = 0;
    try {
        ForEachPart(l, &record, [&](const auto& seq, auto* part) {
            seq.Visit(*part, [&](int, fieldtable::FieldRef f) {
                if (f.IsText()) {
                    if (texts == journal.texts.size()) journal.texts.emplace_back();
                    std::string& field = f.Text().str();
                    field.swap(journal.texts[texts++]);
                    in.String(field);
                } else {
                    if (ints == journal.ints.size()) journal.ints.push_back(0);
                    journal.ints[ints++] = f.Int();
                    f.Int() = in.Int32();
                }
            });
            return true;
        });
    } catch (const archive::ReadError&) {
        // The fields read so far are put back, and the pass ends with the
        // part that failed: a file cut short early costs no pass over the
        // whole record.
        size_t t = 0;
        size_t i = 0;
        ForEachPart(l, &record, [&](const auto& seq, auto* part) {
            seq.Visit(*part, [&](int, fieldtable::FieldRef f) {
                if (f.IsText()) {
                    if (t < texts) f.Text().str().swap(journal.texts[t++]);
                } else if (i < ints) {
                    f.Int() = journal.ints[i++];
                }
            });
            return t < texts || i < ints;
        });
        throw;
    }

    ClampCounts(record.m_header);
    const int G = l.version.groups;
    ConvertUnits(l.version, record.m_working);
    for (int g = 0; g < G; ++g)
        for (int a = 0; a < G; ++a) {
            ConvertUnits(l.version, record.m_pumpSettings[CSystemData::AnimalIndex(g, a)]);
            ClampRefillCount(record.m_animals[CSystemData::AnimalIndex(g, a)]);
        }
    record.m_header.m_strFileVersion = kCurrentVersion;
    return Outcome::Read;
}

void Write(const CSystemData& record, archive::Writer& out)
{
    const Layout& l = LayoutOf(0);
    out.Reserve(out.Bytes().size() + l.fixedBytes + 64 * 1024);
    out.String(std::string(kCurrentVersion));
    ForEachPart(l, &record, [&](const auto& seq, const auto* part) {
        seq.Visit(*part, [&](int, fieldtable::FieldRef f) {
            if (f.IsText())
                out.String(f.Text());
            else
                out.Int32(f.Int());
        });
        return true;
    });
}

} // namespace protocolfile
