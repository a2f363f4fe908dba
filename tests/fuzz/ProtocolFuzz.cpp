// Parameter files (*.nvf) of every accepted version. Each input is read
// twice: as a file the user opens, and, followed by zeros up to the size of
// a whole file of the largest layout, by the reader the document calls, so
// that the first few kilobytes of a file of any version make a whole file
// and the reading reaches the end of the layout (a zero is an empty text or
// a 0 integer).
//
// A read either takes the file, or refuses its version and takes only the
// version text, or fails and leaves the record as it was. A file that was
// read writes back and reads again to the same bytes. Nothing on disk
// changes.
#include <memory>

#include "tests/fuzz/FuzzSupport.h"
#include "data/NuvolexDoc.h"
#include "data/ProtocolFile.h"
#include "data/SystemData.h"
#include "resources/MessageIds.h"

namespace {

enum class Result { Read, Refused, Failed };

const std::vector<uint8_t>& Encode(const CSystemData& record, archive::Writer& out)
{
    out.Bytes().clear();
    protocolfile::Write(record, out);
    return out.Bytes();
}

CSystemData& Record()
{
    static const std::unique_ptr<CSystemData> record = std::make_unique<CSystemData>();
    return *record;
}

// The encoding of a record that no read has touched; its length is that of
// the largest layout with every text empty.
const std::vector<uint8_t>& Untouched()
{
    static archive::Writer out;
    if (out.Bytes().empty()) Encode(fuzzsupport::ClearedRecord(Record()), out);
    return out.Bytes();
}

void CheckOutcome(Result result)
{
    static const std::unique_ptr<CSystemData> again = std::make_unique<CSystemData>();
    static archive::Writer first, second;
    const CSystemData& record = Record();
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
        FUZZ_CHECK(Encode(record, first) == Untouched());
        break;
    case Result::Failed:
        FUZZ_CHECK(h.m_strFileVersion.IsEmpty());
        FUZZ_CHECK(Encode(record, first) == Untouched());
        break;
    }
}

// The input as a file the user opens.
void OpenAsFile(const uint8_t* data, size_t size)
{
    const testsupport::TempDataFolder& folder = fuzzsupport::Folder();
    const std::string path = folder.Root() + "/study.nvf";
    testsupport::WriteFile(path, std::vector<uint8_t>(data, data + size));
    const testsupport::FolderSnapshot before = testsupport::SnapshotFolder(folder.Root());

    testsupport::RecordedMessages messages;
    CNUVOLEXDoc doc;
    const bool read = doc.LoadRecordFromFile(CString(path), fuzzsupport::ClearedRecord(Record()));
    Result result = Result::Read;
    if (!read) {
        result = messages.ids == std::vector<unsigned>{msg::kProtocolVersionOld} ? Result::Refused : Result::Failed;
        FUZZ_CHECK(result == Result::Refused || messages.ids == std::vector<unsigned>{msg::kFileCannotBeOpened});
    } else {
        FUZZ_CHECK(messages.ids.empty());
    }
    CheckOutcome(result);
    FUZZ_CHECK(testsupport::SnapshotFolder(folder.Root()) == before);
}

// The input padded out to a whole file.
void ReadPadded(const uint8_t* data, size_t size)
{
    static std::vector<uint8_t> bytes;
    bytes.assign(data, data + size);
    bytes.resize(size + Untouched().size(), 0);
    Result result = Result::Failed;
    try {
        result = protocolfile::Read(bytes, fuzzsupport::ClearedRecord(Record())) == protocolfile::Outcome::Read
                     ? Result::Read
                     : Result::Refused;
    } catch (const archive::ReadError&) {
    }
    CheckOutcome(result);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OpenAsFile(data, size);
    ReadPadded(data, size);
    return 0;
}
