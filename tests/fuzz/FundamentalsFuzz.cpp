// The Fundamental Parameters File (micropump.fdf) as the program meets it in
// its data folder: the reset's version check and the load. They must agree
// on every file; a file that ends the program must leave the record as it
// was; a file that was read must write back and read again to the same
// bytes; and nothing on disk may change.
#include <memory>

#include "data/FundamentalsFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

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
    static archive::Writer untouched, first, second;
    if (untouched.Bytes().empty()) Encode(fuzzsupport::ClearedRecord(*record), untouched);

    const testsupport::TempDataFolder& folder = fuzzsupport::Folder();
    folder.Put("micropump.fdf", std::vector<uint8_t>(data, data + size));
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

    testsupport::RecordedMessages loadMessages;
    bool loadEnded = false;
    try {
        doc.LoadSystemFiles(fuzzsupport::ClearedRecord(*record));
    } catch (const testsupport::FatalExitCalled&) {
        loadEnded = true;
    }

    FUZZ_CHECK(checkEnded == loadEnded);
    FUZZ_CHECK(checkMessages.ids == loadMessages.ids);
    const CString& version = record->m_fundamentals.m_strFileVersion;
    const bool accepted = fundamentalsfile::IsAcceptedVersion(version);
    if (loadEnded) {
        FUZZ_CHECK(loadMessages.ids == std::vector<unsigned>{msg::kFileCannotBeOpened});
        FUZZ_CHECK(Encode(*record, first) == untouched.Bytes());
    } else {
        FUZZ_CHECK(versions.fundamentals == version);
        FUZZ_CHECK(version.Find('\n') < 0);
        FUZZ_CHECK(loadMessages.ids ==
                   (accepted ? std::vector<unsigned>{} : std::vector<unsigned>{msg::kFundamentalsVersionOld}));
    }

    if (!loadEnded && accepted) {
        Encode(*record, first);
        FUZZ_CHECK(fundamentalsfile::Read(first.Bytes(), fuzzsupport::ClearedRecord(*again)) ==
                   fundamentalsfile::Outcome::Read);
        FUZZ_CHECK(Encode(*again, second) == first.Bytes());
    }

    FUZZ_CHECK(testsupport::SnapshotFolder(folder.Root()) == before);
    return 0;
}
