// The User Registration File (micropump.sys) as the program meets it in its
// data folder: the reset's version check, the clean-read check and the load.
// They must agree on every file; a file that ends the program must leave the
// record as it was; a file that was read must write back and read again to
// the same bytes; and nothing on disk may change.
#include <memory>

#include "tests/fuzz/FuzzSupport.h"
#include "data/NuvolexDoc.h"
#include "data/RegistrationFile.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::unique_ptr<CSystemData> record = std::make_unique<CSystemData>();
    static const std::unique_ptr<CSystemData> again = std::make_unique<CSystemData>();
    static archive::Writer untouched, first, second;
    if (untouched.Bytes().empty()) Encode(fuzzsupport::ClearedRecord(*record), untouched);

    const testsupport::TempDataFolder& folder = fuzzsupport::Folder();
    folder.Put("micropump.sys", std::vector<uint8_t>(data, data + size));
    const testsupport::FolderSnapshot before = testsupport::SnapshotFolder(folder.Root());
    CNUVOLEXDoc doc;

    testsupport::RecordedMessages checkMessages;
    CNUVOLEXDoc::SystemFileVersions versions;
    bool checkEnded = false;
    try {
        versions = doc.ReadSystemFileVersions();
    } catch (const testsupport::FatalExitCalled&) {
        checkEnded = true;
    }
    const bool clean = doc.RegistrationFileReadsCleanly();

    testsupport::RecordedMessages loadMessages;
    bool loadEnded = false;
    try {
        doc.LoadSystemFiles(fuzzsupport::ClearedRecord(*record));
    } catch (const testsupport::FatalExitCalled&) {
        loadEnded = true;
    }

    FUZZ_CHECK(checkEnded == loadEnded);
    FUZZ_CHECK(checkMessages.ids == loadMessages.ids);
    const CString& version = record->m_registration.m_strFileVersion;
    if (loadEnded) {
        FUZZ_CHECK(loadMessages.ids == std::vector<unsigned>{msg::kFileCannotBeOpened});
        FUZZ_CHECK(!clean);
        FUZZ_CHECK(Encode(*record, first) == untouched.Bytes());
    } else {
        FUZZ_CHECK(versions.registration == version);
        FUZZ_CHECK(clean == (version == registrationfile::kCurrentVersion));
        FUZZ_CHECK(loadMessages.ids ==
                   (clean ? std::vector<unsigned>{} : std::vector<unsigned>{msg::kRegistrationVersionOld}));
    }

    if (clean) {
        ClearPasswords(record->m_registration);
        Encode(*record, first);
        FUZZ_CHECK(registrationfile::Read(first.Bytes(), fuzzsupport::ClearedRecord(*again)) ==
                   registrationfile::Outcome::Read);
        FUZZ_CHECK(Encode(*again, second) == first.Bytes());
    }

    FUZZ_CHECK(testsupport::SnapshotFolder(folder.Root()) == before);
    return 0;
}
