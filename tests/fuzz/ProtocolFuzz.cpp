// Parameter files (*.nvf) of every accepted version, from memory, as the
// document decodes a file the user opens. A read either takes the file, or
// refuses its version and takes only the version text, or fails and leaves
// the record as it was. A file that was read writes back and reads again to
// the same bytes.
//
// A whole file of any version is megabytes of records: reading the inputs
// padded out to whole files, and reading them from disk (messages, nothing
// on disk changed), is the slower files target's.
#include <memory>

#include "resources/MessageIds.h"
#include "data/NuvolexDoc.h"
#include "data/ProtocolFile.h"
#include "data/SystemData.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

enum class Result { Read, Refused, Failed };

const std::vector<uint8_t>& Encode(const CSystemData& record, archive::Writer& out)
{
    out.Bytes().clear();
    protocolfile::Write(record, out);
    return out.Bytes();
}

// The parts a read fills first, as a fresh record holds them (all but the
// version text): a read that changed anything before it failed changed them.
bool FirstPartsFresh(const CSystemData& record)
{
    const CSystemData& fresh = fuzzsupport::Fresh();
    CProtocolHeader header = record.m_header;
    header.m_strFileVersion = fresh.m_header.m_strFileVersion;
    return fuzzsupport::SameFields(CProtocolHeader::Fields(), header, fresh.m_header) &&
           fuzzsupport::SameFields(CGroupRecord::Fields(), record.m_groups[0], fresh.m_groups[0]) &&
           fuzzsupport::SameFields(CAnimalRecord::Fields(), record.m_animals[0], fresh.m_animals[0]) &&
           fuzzsupport::SameFields(CPumpSettingRecord::Fields(), record.m_working, fresh.m_working) &&
           fuzzsupport::SameFields(CPumpSettingRecord::Fields(), record.m_pumpSettings[0], fresh.m_pumpSettings[0]);
}

void CheckOutcome(Result result, const CSystemData& record)
{
    static const std::unique_ptr<CSystemData> again = std::make_unique<CSystemData>();
    static archive::Writer first, second;
    const CProtocolHeader& h = record.m_header;
    switch (result) {
    case Result::Read:
        FUZZ_CHECK(h.m_strFileVersion == protocolfile::kCurrentVersion);
        FUZZ_CHECK(h.m_nGroupCount >= 0 && h.m_nGroupCount <= CSystemData::kGroups);
        FUZZ_CHECK(h.m_nAnimalsPerGroup >= 0 && h.m_nAnimalsPerGroup <= CSystemData::kAnimalsPerGroup);
        FUZZ_CHECK(h.m_nTotalAnimals >= 0 && h.m_nTotalAnimals <= h.m_nGroupCount * h.m_nAnimalsPerGroup);
        Encode(record, first);
        FUZZ_CHECK(protocolfile::Read(first.Bytes(), fuzzsupport::ClearedRecord(*again)) ==
                   protocolfile::Outcome::Read);
        FUZZ_CHECK(Encode(*again, second) == first.Bytes());
        break;
    case Result::Refused:
        FUZZ_CHECK(!protocolfile::IsAcceptedVersion(h.m_strFileVersion));
        FUZZ_CHECK(FirstPartsFresh(record));
        break;
    case Result::Failed:
        FUZZ_CHECK(h.m_strFileVersion == fuzzsupport::Fresh().m_header.m_strFileVersion);
        FUZZ_CHECK(FirstPartsFresh(record));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const testsupport::TempDataFolder& environment = fuzzsupport::Folder();
    (void)environment;
    static const std::unique_ptr<CSystemData> record = std::make_unique<CSystemData>();
    static std::vector<uint8_t> bytes;
    // The record stands fresh unless the last input was read into it (a
    // refused version changes only the version text).
    static bool readInto = true;
    if (readInto) fuzzsupport::ClearedRecord(*record);
    readInto = false;
    record->m_header.m_strFileVersion = fuzzsupport::Fresh().m_header.m_strFileVersion;
    bytes.assign(data, data + size);

    testsupport::RecordedMessages messages;
    CNUVOLEXDoc doc;
    Result result = Result::Failed;
    try {
        result = doc.SerializeRecord(CString("study.nvf"), bytes, *record) ? Result::Read : Result::Refused;
    } catch (const archive::ReadError&) {
    }
    FUZZ_CHECK(messages.ids ==
               (result == Result::Refused ? std::vector<unsigned>{msg::kProtocolVersionOld} : std::vector<unsigned>{}));
    readInto = result == Result::Read;
    CheckOutcome(result, *record);
    return 0;
}
