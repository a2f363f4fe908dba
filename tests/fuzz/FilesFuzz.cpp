// The data files as the program meets them on disk, and parameter files
// read whole: the slower checks the in-memory reader targets leave out. The
// first input byte picks what the rest is:
//   0  micropump.sys in the data folder: the reset's version check, the
//      clean-read check and the load must agree (messages, outcome), a file
//      that ends the program leaves the record as it was;
//   1  micropump.fdf in the data folder: the version check and the load agree;
//   2  a parameter file the user opens, and protocol.nvf in the data folder;
//   3  a parameter file followed by zeros up to the size of a whole file of
//      the largest layout, so that its first few kilobytes make a whole file
//      of any version and the read reaches the end of the layout.
// Nothing on disk changes by reading.
#include <cstdio>
#include <memory>
#include <string>

#include "resources/MessageIds.h"
#include "data/FundamentalsFile.h"
#include "data/NuvolexDoc.h"
#include "data/ProtocolFile.h"
#include "data/RegistrationFile.h"
#include "data/SystemData.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

template <class Write> const std::vector<uint8_t>& Encode(const CSystemData& record, archive::Writer& out, Write write)
{
    out.Bytes().clear();
    write(record, out);
    return out.Bytes();
}

CSystemData& Record()
{
    static const std::unique_ptr<CSystemData> record = std::make_unique<CSystemData>();
    return *record;
}

// The system files: the reset's check and the load agree; a load that ends
// the program leaves the record as it was.
void SystemFile(const char* name, const std::vector<uint8_t>& bytes)
{
    static archive::Writer untouched, first;
    const bool registration = std::string(name) == "micropump.sys";
    auto write = [&](const CSystemData& r, archive::Writer& out) {
        if (registration)
            registrationfile::Write(r, out);
        else
            fundamentalsfile::Write(r, out);
    };
    Encode(fuzzsupport::ClearedRecord(Record()), untouched, write);

    const testsupport::TempDataFolder& folder = fuzzsupport::Folder();
    folder.Put(name, bytes);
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
    const bool clean = registration && doc.RegistrationFileReadsCleanly();

    testsupport::RecordedMessages loadMessages;
    bool loadEnded = false;
    try {
        doc.LoadSystemFiles(Record());
    } catch (const testsupport::FatalExitCalled&) {
        loadEnded = true;
    }

    FUZZ_CHECK(checkEnded == loadEnded);
    FUZZ_CHECK(checkMessages.ids == loadMessages.ids);
    const CString& version =
        registration ? Record().m_registration.m_strFileVersion : Record().m_fundamentals.m_strFileVersion;
    if (loadEnded) {
        FUZZ_CHECK(loadMessages.ids == std::vector<unsigned>{msg::kFileCannotBeOpened});
        FUZZ_CHECK(!clean);
        FUZZ_CHECK(Encode(Record(), first, write) == untouched.Bytes());
    } else if (registration) {
        FUZZ_CHECK(versions.registration == version);
        FUZZ_CHECK(clean == (version == registrationfile::kCurrentVersion));
        FUZZ_CHECK(loadMessages.ids ==
                   (clean ? std::vector<unsigned>{} : std::vector<unsigned>{msg::kRegistrationVersionOld}));
    } else {
        const bool accepted = fundamentalsfile::IsAcceptedVersion(version);
        FUZZ_CHECK(versions.fundamentals == version);
        FUZZ_CHECK(loadMessages.ids ==
                   (accepted ? std::vector<unsigned>{} : std::vector<unsigned>{msg::kFundamentalsVersionOld}));
    }
    FUZZ_CHECK(testsupport::SnapshotFolder(folder.Root()) == before);
    std::remove(folder.DataFile(name).c_str());
}

// A parameter file the user opens and the working protocol file: the same
// outcome and messages, the record untouched when it fails.
void ProtocolFiles(const std::vector<uint8_t>& bytes)
{
    static archive::Writer untouched, first, second;
    Encode(fuzzsupport::ClearedRecord(Record()), untouched, protocolfile::Write);
    const testsupport::TempDataFolder& folder = fuzzsupport::Folder();
    const std::string study = folder.Root() + "/study.nvf";
    testsupport::WriteFile(study, bytes);
    folder.Put("protocol.nvf", bytes);
    const testsupport::FolderSnapshot before = testsupport::SnapshotFolder(folder.Root());

    testsupport::RecordedMessages messages;
    CNUVOLEXDoc doc;
    const bool read = doc.LoadRecordFromFile(CString(study), Record());
    if (read) {
        FUZZ_CHECK(messages.ids.empty());
        FUZZ_CHECK(Record().m_header.m_strFileVersion == protocolfile::kCurrentVersion);
    } else if (messages.ids == std::vector<unsigned>{msg::kFileCannotBeOpened}) {
        FUZZ_CHECK(Encode(Record(), first, protocolfile::Write) == untouched.Bytes());
    } else {
        FUZZ_CHECK(messages.ids == std::vector<unsigned>{msg::kProtocolVersionOld});
        FUZZ_CHECK(!protocolfile::IsAcceptedVersion(Record().m_header.m_strFileVersion));
    }
    const std::vector<unsigned> studyMessages = messages.ids;

    testsupport::RecordedMessages loadMessages;
    bool loadEnded = false;
    try {
        doc.LoadProtocolFile(fuzzsupport::ClearedRecord(Record()));
    } catch (const testsupport::FatalExitCalled&) {
        loadEnded = true;
    }
    FUZZ_CHECK(loadMessages.ids == studyMessages);
    FUZZ_CHECK(loadEnded == (studyMessages == std::vector<unsigned>{msg::kFileCannotBeOpened}));
    FUZZ_CHECK(testsupport::SnapshotFolder(folder.Root()) == before);
    std::remove(study.c_str());
    std::remove(folder.DataFile("protocol.nvf").c_str());
}

// The input padded out to a whole file.
void ReadPadded(const uint8_t* data, size_t size)
{
    static archive::Writer untouched, first, second;
    static const std::unique_ptr<CSystemData> again = std::make_unique<CSystemData>();
    Encode(fuzzsupport::ClearedRecord(Record()), untouched, protocolfile::Write);
    static std::vector<uint8_t> bytes;
    bytes.assign(data, data + size);
    bytes.resize(size + untouched.Bytes().size(), 0);
    const CProtocolHeader& h = Record().m_header;
    try {
        if (protocolfile::Read(bytes, Record()) == protocolfile::Outcome::Read) {
            FUZZ_CHECK(h.m_strFileVersion == protocolfile::kCurrentVersion);
            FUZZ_CHECK(h.m_nGroupCount >= 0 && h.m_nGroupCount <= CSystemData::kGroups);
            FUZZ_CHECK(h.m_nAnimalsPerGroup >= 0 && h.m_nAnimalsPerGroup <= CSystemData::kAnimalsPerGroup);
            FUZZ_CHECK(h.m_nTotalAnimals >= 0 && h.m_nTotalAnimals <= h.m_nGroupCount * h.m_nAnimalsPerGroup);
            Encode(Record(), first, protocolfile::Write);
            FUZZ_CHECK(protocolfile::Read(first.Bytes(), fuzzsupport::ClearedRecord(*again)) ==
                       protocolfile::Outcome::Read);
            FUZZ_CHECK(Encode(*again, second, protocolfile::Write) == first.Bytes());
        } else {
            FUZZ_CHECK(!protocolfile::IsAcceptedVersion(h.m_strFileVersion));
        }
    } catch (const archive::ReadError&) {
        FUZZ_CHECK(Encode(Record(), first, protocolfile::Write) == untouched.Bytes());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::vector<uint8_t> rest(data + 1, data + size);
    switch (data[0] % 4) {
    case 0:
        SystemFile("micropump.sys", rest);
        break;
    case 1:
        SystemFile("micropump.fdf", rest);
        break;
    case 2:
        ProtocolFiles(rest);
        break;
    case 3:
        ReadPadded(data + 1, size - 1);
        break;
    }
    return 0;
}
