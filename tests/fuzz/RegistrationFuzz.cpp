// The User Registration File (micropump.sys) reader, from memory: the
// version check and the read must agree on every file; a file that fails
// must leave the record as it was, a refused version takes only its text;
// and a file that was read must write back and read again to the same
// bytes. The same bytes met through the data folder (messages, nothing on
// disk changed) are the files target's.
#include <memory>

#include "data/RegistrationFile.h"
#include "data/SystemData.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

const std::vector<uint8_t>& Encode(const CSystemData& record, archive::Writer& out)
{
    out.Bytes().clear();
    registrationfile::Write(record, out);
    return out.Bytes();
}

// Stored passwords are written as hashes: clear them, so that a round trip
// does not spend its time hashing (the hash itself is tested elsewhere).
void ClearPasswords(CUserRegistration& r)
{
    r.m_strDirectorPassword.Empty();
    for (CString& p : r.m_strOperatorPassword)
        p.Empty();
}

// The first registration word a read fills (the setup status).
constexpr int kFirstWordRead = 1;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::unique_ptr<CSystemData> record = std::make_unique<CSystemData>();
    static const std::unique_ptr<CSystemData> again = std::make_unique<CSystemData>();
    static archive::Writer first, second;
    static std::vector<uint8_t> bytes;
    // The record stands fresh unless the last input was read into it (a
    // refused version changes only the version text).
    static bool readInto = true;
    if (readInto) fuzzsupport::ClearedRegistration(*record);
    readInto = false;
    record->m_registration.m_strFileVersion = fuzzsupport::Fresh().m_registration.m_strFileVersion;
    bytes.assign(data, data + size);

    CString checked;
    registrationfile::Outcome checkOutcome = registrationfile::Outcome::VersionRefused;
    bool checkFailed = false;
    try {
        checkOutcome = registrationfile::Check(bytes, checked);
    } catch (const archive::ReadError&) {
        checkFailed = true;
    }

    registrationfile::Outcome outcome = registrationfile::Outcome::VersionRefused;
    bool failed = false;
    try {
        outcome = registrationfile::Read(bytes, *record);
    } catch (const archive::ReadError&) {
        failed = true;
    }

    FUZZ_CHECK(checkFailed == failed);
    const CString& version = record->m_registration.m_strFileVersion;
    if (failed) {
        // The read fills the registration from its first word on, after
        // the whole file has passed its checks: a read that failed part-way
        // would have changed the first word (and the version text).
        const CSystemData& fresh = fuzzsupport::Fresh();
        const auto& fields = CUserRegistration::Fields();
        FUZZ_CHECK(version == fresh.m_registration.m_strFileVersion);
        FUZZ_CHECK(fields.At(record->m_registration, kFirstWordRead).Text() ==
                   fields.At(fresh.m_registration, kFirstWordRead).Text());
        return 0;
    }
    FUZZ_CHECK(checkOutcome == outcome);
    FUZZ_CHECK(checked == version);
    if (outcome == registrationfile::Outcome::VersionRefused) {
        FUZZ_CHECK(!registrationfile::IsAcceptedVersion(version));
        return 0;
    }
    FUZZ_CHECK(version == registrationfile::kCurrentVersion);
    readInto = true;
    ClearPasswords(record->m_registration);
    // A file of the current version fills every field it holds, so the
    // record read back needs no clearing.
    Encode(*record, first);
    FUZZ_CHECK(registrationfile::Read(first.Bytes(), *again) == registrationfile::Outcome::Read);
    FUZZ_CHECK(Encode(*again, second) == first.Bytes());
    return 0;
}
