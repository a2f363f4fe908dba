// The Fundamental Parameters File (micropump.fdf) reader, from memory: the
// version check and the read must agree on every file; a file that fails
// must leave the record as it was; a file that was read must write back and
// read again to the same bytes. The same bytes met through the data folder
// (messages, nothing on disk changed) are the files target's.
#include <memory>

#include "data/FundamentalsFile.h"
#include "data/SystemData.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

const std::vector<uint8_t>& Encode(const CSystemData& record, archive::Writer& out)
{
    out.Bytes().clear();
    fundamentalsfile::Write(record, out);
    return out.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::unique_ptr<CSystemData> record = std::make_unique<CSystemData>();
    static const std::unique_ptr<CSystemData> again = std::make_unique<CSystemData>();
    static archive::Writer first, second;
    static std::vector<uint8_t> bytes;
    bytes.assign(data, data + size);

    CString checked;
    fundamentalsfile::Outcome checkOutcome = fundamentalsfile::Outcome::VersionRefused;
    bool checkFailed = false;
    try {
        checkOutcome = fundamentalsfile::Check(bytes, checked);
    } catch (const archive::ReadError&) {
        checkFailed = true;
    }

    fundamentalsfile::Outcome outcome = fundamentalsfile::Outcome::VersionRefused;
    bool failed = false;
    try {
        outcome = fundamentalsfile::Read(bytes, fuzzsupport::ClearedFundamentals(*record));
    } catch (const archive::ReadError&) {
        failed = true;
    }

    FUZZ_CHECK(checkFailed == failed);
    const CString& version = record->m_fundamentals.m_strFileVersion;
    if (failed) {
        FUZZ_CHECK(fuzzsupport::SameFields(CFundamentalParams::Fields(), record->m_fundamentals,
                                           fuzzsupport::Fresh().m_fundamentals));
        return 0;
    }
    FUZZ_CHECK(checkOutcome == outcome);
    FUZZ_CHECK(checked == version);
    FUZZ_CHECK(version.Find('\n') < 0);
    const bool accepted = fundamentalsfile::IsAcceptedVersion(version);
    FUZZ_CHECK(accepted == (outcome == fundamentalsfile::Outcome::Read));
    if (!accepted) return 0;
    Encode(*record, first);
    FUZZ_CHECK(fundamentalsfile::Read(first.Bytes(), fuzzsupport::ClearedFundamentals(*again)) ==
               fundamentalsfile::Outcome::Read);
    FUZZ_CHECK(Encode(*again, second) == first.Bytes());
    return 0;
}
