// The document class: the version check of a reset, saves and their
// failures, the backups, the title.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

#include "tests/support/DataFileFixtures.h"
#include "data/NuvolexDoc.h"
#include "data/ScratchRecord.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "resources/MessageIds.h"

using testsupport::FdfFixture;
using testsupport::SysFixture;

namespace {

class Document : public ::testing::Test {
protected:
    void PutSystemFiles(const std::string& sysVersion, const std::string& fdfVersionRecord = "File Version 0.35\n")
    {
        folder.Put("micropump.sys", SysFixture(sysVersion).bytes());
        folder.Put("micropump.fdf", FdfFixture(fdfVersionRecord, FdfFixture::DistinctValues()).bytes());
    }
    std::unique_ptr<CSystemData> Reset()
    {
        auto d = std::make_unique<CSystemData>();
        d->ResetToDefaults();
        return d;
    }

    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    CNUVOLEXDoc doc;
};

} // namespace

TEST_F(Document, ResetChecksTheVersionsOnDisk)
{
    // An empty folder: no registration file, so no version.
    auto d = Reset();
    EXPECT_EQ(d->m_registration.m_strFileVersion, "");
    EXPECT_EQ(d->CheckFileVersions(), 0);

    // An accepted older file passes: reading it raises its version.
    PutSystemFiles("File Version 0.34");
    d = Reset();
    EXPECT_EQ(d->m_registration.m_strFileVersion, "File Version 0.35A");
    EXPECT_EQ(d->m_fundamentals.m_strFileVersion, "File Version 0.35");
    EXPECT_EQ(d->CheckFileVersions(), 1);
    EXPECT_TRUE(messages.ids.empty());

    // A version that is not accepted stays in the record.
    PutSystemFiles("File Version 0.21");
    d = Reset();
    EXPECT_EQ(d->m_registration.m_strFileVersion, "File Version 0.21");
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kRegistrationVersionOld});

    // The fundamentals' version is judged on its first 17 characters: a
    // longer text passes and leaves the record's own version in place.
    PutSystemFiles("File Version 0.35A", "File Version 0.35B-extra\n");
    messages.ids.clear();
    d = Reset();
    EXPECT_EQ(d->CheckFileVersions(), 1);
    EXPECT_EQ(d->m_fundamentals.m_strFileVersion, "File Version 0.35");
    EXPECT_TRUE(messages.ids.empty());

    // The check does not change the record beyond the version texts.
    PutSystemFiles("File Version 0.35A");
    d = Reset();
    EXPECT_EQ(d->m_registration.m_strFileVersion, "File Version 0.35A");
    EXPECT_EQ(d->m_registration.m_strDirectorId, "Admin"); // the file holds ""
    EXPECT_EQ(d->m_fundamentals.m_nDefaultCalibration, 1000);
}

TEST_F(Document, TheWholeDataFolderRuleAppliesToEveryEntryPoint)
{
    auto d = Reset();
    setenv("ALLUSERSPROFILE", std::string(484, 'p').c_str(), 1); // the folder path is 511 characters
    EXPECT_THROW(doc.LoadSystemFiles(*d), testsupport::FatalExitCalled);
    EXPECT_THROW(doc.SaveProtocolFile(*d), testsupport::FatalExitCalled);
    EXPECT_THROW(doc.BackupProtocolFile(), testsupport::FatalExitCalled);
    EXPECT_EQ(messages.ids,
              (std::vector<unsigned>{msg::kFileCannotBeOpened, msg::kFileCannotBeOpened, msg::kFileCannotBeOpened}));
}

TEST_F(Document, SavesCreateTheFolderAndFailLoudly)
{
    auto d = Reset();
    d->m_registration.m_strFileVersion = "File Version 0.35A";
    doc.SaveProtocolFile(*d); // creates the folders on demand
    EXPECT_TRUE(folder.Has("protocol.nvf"));

    // A name without an exact known ending neither creates nor replaces a file.
    const std::string existing = folder.Root() + "/study.NVF";
    folder.Put("x", {1, 2, 3});
    std::filesystem::copy_file(folder.DataFile("x"), existing);
    const std::string unknown[] = {existing, folder.Root() + "/study.nv", folder.Root() + "/study"};
    for (const std::string& path : unknown) {
        messages.ids.clear();
        EXPECT_FALSE(doc.SaveRecordToFile(CString(path), *d)) << path;
        EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kFileCannotBeOpened});
    }
    EXPECT_EQ(std::filesystem::file_size(existing), 3u);
    EXPECT_FALSE(std::filesystem::exists(folder.Root() + "/study.nv"));

    // A user path that cannot be written: failure, not a silent success.
    messages.ids.clear();
    EXPECT_FALSE(doc.SaveRecordToFile(CString(folder.Root() + "/no/such/folder/s.nvf"), *d));
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kFileCannotBeOpened});
    EXPECT_FALSE(doc.SaveRecordToFile(CString(""), *d));

    // A data-folder save that cannot be written ends the program, non-zero.
    std::filesystem::remove_all(folder.Root() + "/Application Data/Nuvolexa/Data");
    std::ofstream(folder.Root() + "/Application Data/Nuvolexa/Data") << "a file where the folder belongs";
    messages.ids.clear();
    try {
        doc.SaveRegistrationFile(*d);
        ADD_FAILURE() << "the save reported nothing";
    } catch (const testsupport::FatalExitCalled& e) {
        EXPECT_EQ(e.exitCode, 1);
    }
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kFileCannotBeOpened});
}

TEST_F(Document, RestoresNeverLoseTheLiveFile)
{
    auto put = [&](const char* name, uint8_t byte) { folder.Put(name, std::vector<uint8_t>(3000, byte)); };
    auto content = [&](const char* name) { return folder.Has(name) ? folder.Get(name).at(0) : 0; };
    struct Case {
        const char* what;
        bool live, backup;
        void (CNUVOLEXDoc::*restore)();
        const char* liveName;
        const char* backupName;
        uint8_t liveAfter; // 0: missing
        bool backupAfter;
    };
    const Case cases[] = {
        {"rename, both", true, true, &CNUVOLEXDoc::RestoreRegistrationFile, "micropump.sys", "micropump.$ys", 'B',
         false},
        {"rename, no backup", true, false, &CNUVOLEXDoc::RestoreRegistrationFile, "micropump.sys", "micropump.$ys", 'L',
         false},
        {"rename, no live file", false, true, &CNUVOLEXDoc::RestoreRegistrationFile, "micropump.sys", "micropump.$ys",
         0, true},
        {"copy, both", true, true, &CNUVOLEXDoc::RestoreRegistrationFileCopy, "micropump.sys", "micropump.$ys", 'B',
         true},
        {"copy, no backup", true, false, &CNUVOLEXDoc::RestoreRegistrationFileCopy, "micropump.sys", "micropump.$ys",
         'L', false},
        {"copy, no live file", false, true, &CNUVOLEXDoc::RestoreRegistrationFileCopy, "micropump.sys", "micropump.$ys",
         'B', true},
        {"protocol, both", true, true, &CNUVOLEXDoc::RestoreProtocolFile, "protocol.nvf", "protocol.$pf", 'B', false},
        {"protocol, no backup", true, false, &CNUVOLEXDoc::RestoreProtocolFile, "protocol.nvf", "protocol.$pf", 'L',
         false},
        {"protocol, no live file", false, true, &CNUVOLEXDoc::RestoreProtocolFile, "protocol.nvf", "protocol.$pf", 0,
         true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder.Root() + "/Application Data");
        folder.Put("keep-folder", {});
        if (c.live) put(c.liveName, 'L');
        if (c.backup) put(c.backupName, 'B');
        (doc.*c.restore)();
        EXPECT_EQ(content(c.liveName), c.liveAfter) << c.what;
        EXPECT_EQ(folder.Has(c.backupName), c.backupAfter) << c.what;
    }
}

TEST_F(Document, BackupsCopyRemoveAndKeepAnOlderBackupWhenThereIsNothingToCopy)
{
    folder.Put("micropump.$ys", {'o', 'l', 'd'});
    doc.BackupRegistrationFile(); // no micropump.sys: the old backup stays
    EXPECT_EQ(folder.Get("micropump.$ys"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    folder.Put("micropump.sys", {'n', 'e', 'w'});
    doc.BackupRegistrationFile();
    EXPECT_EQ(folder.Get("micropump.$ys"), (std::vector<uint8_t>{'n', 'e', 'w'}));
    doc.RemoveRegistrationBackup();
    EXPECT_FALSE(folder.Has("micropump.$ys"));

    folder.Put("protocol.nvf", {'p'});
    doc.BackupProtocolFile();
    EXPECT_EQ(folder.Get("protocol.$pf"), std::vector<uint8_t>{'p'});
    doc.RemoveProtocolBackup();
    EXPECT_FALSE(folder.Has("protocol.$pf"));
    EXPECT_TRUE(folder.Has("protocol.nvf"));
}

TEST_F(Document, RegistrationFileLengthAndCleanRead)
{
    EXPECT_EQ(doc.GetRegistrationFileLength(), 0);
    EXPECT_FALSE(doc.RegistrationFileReadsCleanly());
    std::vector<uint8_t> old = SysFixture("File Version 0.22").bytes(); // a whole file under 2048 bytes
    folder.Put("micropump.sys", old);
    EXPECT_EQ(doc.GetRegistrationFileLength(), static_cast<int64_t>(old.size()));
    EXPECT_LT(old.size(), 2048u);
    EXPECT_TRUE(doc.RegistrationFileReadsCleanly());
    folder.Put("micropump.sys", SysFixture("File Version 0.40").bytes());
    EXPECT_FALSE(doc.RegistrationFileReadsCleanly());
    old.pop_back();
    folder.Put("micropump.sys", old);
    EXPECT_FALSE(doc.RegistrationFileReadsCleanly());
    EXPECT_TRUE(messages.ids.empty()); // the check shows nothing
}

TEST_F(Document, TitleIsTheCurrentFileOrUntitle)
{
    PutSystemFiles("File Version 0.35A");
    doc.SetTitle("ignored");
    EXPECT_EQ(doc.GetTitle(), "untitle");
    SysFixture f("File Version 0.35A");
    f.at(39) = "untitle.nvf";
    folder.Put("micropump.sys", f.bytes());
    doc.SetTitle("ignored");
    EXPECT_EQ(doc.GetTitle(), "untitle.nvf");
}

namespace {

ino_t InodeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// A save is a new file put in place by a rename (a new inode); a save of the
// bytes the file holds already writes nothing at all.
TEST_F(Document, ASaveOfTheBytesOnDiskWritesNothing)
{
    auto d = Reset();
    d->m_registration.m_strFileVersion = "File Version 0.35A";
    d->m_header.m_strStudyName = "Study";
    doc.SaveProtocolFile(*d);
    doc.SaveRegistrationFile(*d);
    const std::string protocol = folder.DataFile("protocol.nvf");
    const std::string registration = folder.DataFile("micropump.sys");
    const ino_t protocolInode = InodeOf(protocol);
    const ino_t registrationInode = InodeOf(registration);
    const auto before = testsupport::SnapshotFolder(folder.Root());

    doc.SaveProtocolFile(*d);
    doc.SaveRegistrationFile(*d);
    EXPECT_EQ(InodeOf(protocol), protocolInode);
    EXPECT_EQ(InodeOf(registration), registrationInode);
    EXPECT_EQ(testsupport::SnapshotFolder(folder.Root()), before); // no temporary file left either

    // One byte more or different: written as ever.
    d->m_header.m_strStudyName = "Studz";
    doc.SaveProtocolFile(*d);
    EXPECT_NE(InodeOf(protocol), protocolInode);
    auto read = Reset();
    doc.LoadProtocolFile(*read);
    EXPECT_EQ(read->m_header.m_strStudyName, "Studz");
    const ino_t changed = InodeOf(protocol);
    d->m_header.m_strStudyName = "Studzz";
    doc.SaveProtocolFile(*d);
    EXPECT_NE(InodeOf(protocol), changed);
}

// The records of the operations are kept per thread: a record given back is
// the next one taken, reset to its defaults; one taken while another is held
// is a record of its own.
TEST_F(Document, OperationRecordsAreReusedResetAndNeverShared)
{
    scratchrecord::DropKept();
    const int built = scratchrecord::BuiltCount();
    CSystemData* first = nullptr;
    {
        SystemRecord a = scratchrecord::Take();
        first = a.get();
        a->m_header.m_strStudyName = "left behind";
        a->m_pumpSettings[2499].m_nStepFlowRate[9] = 77;
        SystemRecord nested = scratchrecord::Take();
        EXPECT_NE(nested.get(), a.get());
    }
    EXPECT_EQ(scratchrecord::KeptCount(), 2);
    for (int i = 0; i < 5; ++i) {
        SystemRecord again = scratchrecord::Take();
        auto fresh = Reset();
        EXPECT_EQ(again->m_header.m_strStudyName, fresh->m_header.m_strStudyName);
        EXPECT_EQ(again->m_pumpSettings[2499].m_nStepFlowRate[9], fresh->m_pumpSettings[2499].m_nStepFlowRate[9]);
    }
    EXPECT_EQ(scratchrecord::BuiltCount() - built, 2);
    {
        SystemRecord again = scratchrecord::Take();
        SystemRecord other = scratchrecord::Take();
        EXPECT_TRUE(again.get() == first || other.get() == first);
    }
    scratchrecord::DropKept();
    EXPECT_EQ(scratchrecord::KeptCount(), 0);
}

TEST(DocumentBase, PathTitleAndModifiedFlag)
{
    CDocument d;
    d.SetPathName("/lab/a.nvf");
    d.SetModifiedFlag();
    EXPECT_TRUE(d.IsModified());
    EXPECT_TRUE(d.OnNewDocument());
    EXPECT_FALSE(d.IsModified());
    EXPECT_EQ(d.GetPathName(), "");
}
