// The data files at rest: a save keeps who may read a file (and its
// temporary file is never open wider), leftovers of killed saves are
// cleared, no plain password outlives a migration in the backup, files that
// cannot be data files are refused unread, and a study reached through a
// link is saved where the link leads.
#include <gtest/gtest.h>

#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "resources/MessageIds.h"
#include "data/NuvolexDoc.h"
#include "data/PasswordHash.h"
#include "data/RegistrationFile.h"
#include "data/SystemData.h"
#include "platform/core/FileIo.h"
#include "tests/support/DataFileFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

std::unique_ptr<CSystemData> SavableRecord()
{
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    d->m_registration.m_strFileVersion = registrationfile::kCurrentVersion;
    d->m_header.m_strStudyName = "Study";
    return d;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

// Watches a folder from a second thread while saves run and records the
// mode of every temporary file (".<name>.tmpXXXXXX") it sees.
class TempModeSampler {
public:
    explicit TempModeSampler(std::string folder) : m_folder(std::move(folder)), m_thread([this] { Run(); }) {}
    ~TempModeSampler()
    {
        m_stop = true;
        m_thread.join();
    }
    std::vector<mode_t> Modes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_modes;
    }

private:
    void Run()
    {
        while (!m_stop) {
            DIR* dir = ::opendir(m_folder.c_str());
            if (!dir) continue;
            while (const struct dirent* e = ::readdir(dir)) {
                const std::string name = e->d_name;
                struct stat st;
                if (name[0] != '.' || name.find(".tmp") == std::string::npos ||
                    ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                std::lock_guard<std::mutex> lock(m_mutex);
                m_modes.push_back(st.st_mode & 0777);
            }
            ::closedir(dir);
        }
    }

    std::string m_folder;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<mode_t> m_modes;
    std::thread m_thread;
};

// Sets a file's times (not following a link) to a minute before this
// program started: a leftover of an earlier run.
void AgeBeforeStart(const std::string& path)
{
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = fileio::ProgramStartTime() / 1000000000 - 60;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// ---- permissions ----------------------------------------------------------------------

struct PermissionCase {
    int existing; // the mode of the file saved over; -1: there is none
    mode_t umask;
    mode_t expected;
};

const PermissionCase kPermissionCases[] = {
    {0600, 022, 0600}, {0640, 022, 0640}, {0644, 022, 0644}, {0600, 077, 0600},
    {0644, 077, 0644}, {-1, 022, 0644},   {-1, 077, 0600},
};

class SavePermissions : public ::testing::TestWithParam<PermissionCase> {
protected:
    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    CNUVOLEXDoc doc;
    std::unique_ptr<CSystemData> record = SavableRecord();
};

// A save into `path` (in `watched`), repeated until the sampler has seen its
// temporary file; every temporary mode seen stays within the final mode.
void CheckSave(const std::string& watched, const std::string& path, const std::function<void()>& save, mode_t expected,
               const char* what)
{
    std::vector<mode_t> seen;
    {
        TempModeSampler sampler(watched);
        for (int i = 0; i < 200 && sampler.Modes().empty(); ++i)
            save();
        seen = sampler.Modes();
    }
    EXPECT_EQ(ModeOf(path), expected) << what << " " << std::oct << expected;
    EXPECT_FALSE(seen.empty()) << what << ": no temporary file was seen";
    for (mode_t m : seen)
        EXPECT_EQ(m & ~expected, 0u) << what << ": temporary file " << std::oct << m << " wider than " << expected;
}

} // namespace

TEST_P(SavePermissions, EverySaveKeepsTheModeAndItsTemporaryFileIsNeverWider)
{
    const PermissionCase& c = GetParam();
    ScopedUmask mask(c.umask);
    const std::string data = folder.DataFile("");
    const std::string study = folder.Root() + "/study.nvf";
    fs::create_directories(data);
    int round = 0;
    struct Save {
        const char* what;
        std::string path;
        std::function<void()> save;
    };
    const Save saves[] = {
        // Each repeat saves other bytes: a save of the bytes a data file
        // holds already writes nothing, so no temporary file would show.
        {"registration save", folder.DataFile("micropump.sys"),
         [&] {
             record->m_registration.m_strDepartment = CString(std::to_string(++round).c_str());
             doc.SaveRegistrationFile(*record);
         }},
        {"protocol save", folder.DataFile("protocol.nvf"),
         [&] {
             record->m_header.m_strStudyName = CString(std::to_string(++round).c_str());
             doc.SaveProtocolFile(*record);
         }},
        {"study save", study, [&] { ASSERT_TRUE(doc.SaveRecordToFile(CString(study), *record)); }},
    };
    for (const Save& s : saves) {
        if (c.existing >= 0) {
            testsupport::WriteFile(s.path, Bytes{1, 2, 3});
            ASSERT_EQ(::chmod(s.path.c_str(), static_cast<mode_t>(c.existing)), 0);
        } else {
            fs::remove(s.path);
        }
        CheckSave(fs::path(s.path).parent_path().string(), s.path, s.save, c.expected, s.what);
    }
    if (c.existing < 0) return;

    // A backup and a restored copy keep the mode of the file they copy
    // (as every copy does, within the umask).
    const mode_t copied = static_cast<mode_t>(c.existing) & ~c.umask;
    ASSERT_EQ(::chmod(folder.DataFile("micropump.sys").c_str(), static_cast<mode_t>(c.existing)), 0);
    fs::remove(folder.DataFile("micropump.$ys"));
    CheckSave(
        data, folder.DataFile("micropump.$ys"), [&] { doc.BackupRegistrationFile(); }, copied, "backup");
    ASSERT_EQ(::chmod(folder.DataFile("micropump.sys").c_str(), 0600), 0);
    CheckSave(
        data, folder.DataFile("micropump.sys"), [&] { doc.RestoreRegistrationFileCopy(); }, copied, "restored copy");
    EXPECT_TRUE(messages.ids.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, SavePermissions, ::testing::ValuesIn(kPermissionCases),
                         [](const ::testing::TestParamInfo<PermissionCase>& info) {
                             const PermissionCase& c = info.param;
                             return (c.existing < 0 ? std::string("New") : "Existing" + std::to_string(c.existing)) +
                                    "Umask" + std::to_string(c.umask);
                         });

// ---- leftovers of killed saves --------------------------------------------------------

TEST(StaleCopies, SavesAndStartUpRemoveOnlyOldLeftoversOfTheirOwnFiles)
{
    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    CNUVOLEXDoc doc;
    auto record = SavableRecord();
    const std::string data = folder.DataFile("");
    fs::create_directories(data);
    testsupport::WriteFile(folder.Root() + "/elsewhere.bin", Bytes{7});
    struct Leftover {
        std::string path;
        bool old;
        bool link;
        bool goes; // removed by the save
    };
    const std::string root = folder.Root() + "/";
    const Leftover leftovers[] = {
        {data + ".micropump.sys.tmpAb3dE9", true, false, true},
        {data + ".protocol.$pf.tmpQ1w2E3", true, false, true},
        {data + ".micropump.fdf.tmpzzzzzz", true, false, true},
        {data + ".micropump.sys.tmpNew123", false, false, false}, // another instance's save in progress
        {data + ".micropump.sys.tmpLink12", true, true, false},   // a link is never a leftover
        {data + ".notes.txt.tmpAb3dE9", true, false, false},      // no data file's
        {data + ".micropump.sys.tmpTooLong", true, false, false}, // not the shape a save leaves
        {root + ".study.nvf.tmpAb3dE9", true, false, true},
        {root + ".other.nvf.tmpAb3dE9", true, false, false}, // another study's
        {root + ".study.nvf.tmpNew123", false, false, false},
    };
    for (const Leftover& l : leftovers) {
        if (l.link)
            fs::create_symlink(folder.Root() + "/elsewhere.bin", l.path);
        else
            testsupport::WriteFile(l.path, Bytes(1000, 0x55));
        if (l.old) AgeBeforeStart(l.path);
    }

    // Loading changes nothing on disk.
    const testsupport::FolderSnapshot before = testsupport::SnapshotFolder(folder.Root());
    auto loaded = SavableRecord();
    doc.LoadSystemFiles(*loaded);
    doc.LoadProtocolFile(*loaded);
    EXPECT_TRUE(testsupport::SnapshotFolder(folder.Root()) == before);

    doc.SaveProtocolFile(*record);
    ASSERT_TRUE(doc.SaveRecordToFile(CString(root + "study.nvf"), *record));
    for (const Leftover& l : leftovers)
        EXPECT_EQ(fs::exists(fs::symlink_status(l.path)), !l.goes) << l.path;
    EXPECT_TRUE(fs::exists(folder.Root() + "/elsewhere.bin"));

    // Start-up clears what is old by then, in the data folder only.
    AgeBeforeStart(data + ".micropump.sys.tmpNew123");
    doc.RemoveStaleTemporaryFiles();
    EXPECT_FALSE(fs::exists(data + ".micropump.sys.tmpNew123"));
    EXPECT_TRUE(fs::exists(fs::symlink_status(data + ".micropump.sys.tmpLink12")));
    EXPECT_TRUE(fs::exists(root + ".other.nvf.tmpAb3dE9"));
    EXPECT_TRUE(messages.ids.empty());
}

// ---- the backup after a password migration ------------------------------------------

TEST(PasswordMigration, NoPlainPasswordStaysInTheFileOrItsBackup)
{
    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    CNUVOLEXDoc doc;
    testsupport::SysFixture f("File Version 0.34");
    f.at(7) = "director-plain"; // kept the old way
    f.slot(2).password = "operator-plain";
    folder.Put("micropump.sys", f.bytes());
    ASSERT_EQ(::chmod(folder.DataFile("micropump.sys").c_str(), 0640), 0);

    // Start-up's order: load, renew the backup, save.
    auto data = std::make_unique<CSystemData>();
    data->ResetToDefaults();
    doc.LoadSystemFiles(*data);
    doc.BackupRegistrationFile();
    doc.SaveRegistrationFile(*data);

    for (const char* name : {"micropump.sys", "micropump.$ys"}) {
        testsupport::ArchiveDecoder in(folder.Get(name));
        std::string stored[17];
        for (std::string& s : stored)
            s = in.readScr();
        EXPECT_TRUE(password::IsHash(stored[7])) << name;
        EXPECT_TRUE(password::IsHash(stored[16])) << name;
        EXPECT_TRUE(password::Verify(stored[7], "director-plain")) << name;
        EXPECT_TRUE(password::Verify(stored[16], "operator-plain")) << name;
        EXPECT_EQ(ModeOf(folder.DataFile(name)), 0640u) << name;
    }
    EXPECT_EQ(folder.Get("micropump.$ys"), folder.Get("micropump.sys"));

    // A restore brings back no plain password either.
    doc.RestoreRegistrationFile();
    auto restored = std::make_unique<CSystemData>();
    restored->ResetToDefaults();
    doc.LoadSystemFiles(*restored);
    EXPECT_TRUE(password::IsHash(restored->m_registration.m_strDirectorPassword.str()));

    // With the passwords hashed, a save leaves the backup alone.
    doc.BackupRegistrationFile();
    const Bytes backup = folder.Get("micropump.$ys");
    restored->m_registration.m_strInstitution = "Changed";
    doc.SaveRegistrationFile(*restored);
    EXPECT_EQ(folder.Get("micropump.$ys"), backup);
    EXPECT_TRUE(messages.ids.empty());
}

// ---- files that cannot be data files -------------------------------------------------

namespace {

struct Unreadable {
    const char* what;
    std::function<void(const std::string& path)> make;
};

const Unreadable kUnreadable[] = {
    {"a folder", [](const std::string& p) { fs::create_directory(p); }},
    {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    {"a device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
    {"a dangling link", [](const std::string& p) { fs::create_symlink(p + ".nowhere", p); }},
    {"a file too large for a data file",
     [](const std::string& p) {
         testsupport::WriteFile(p, Bytes{0x12, 'F', 'i', 'l', 'e'});
         fs::resize_file(p, static_cast<uintmax_t>(fileio::kMaxFileSize) + 1);
     }},
};

} // namespace

TEST(UnreadableFiles, APresentFileThatCannotBeReadIsRefusedNotMissing)
{
    for (const Unreadable& u : kUnreadable) {
        for (const char* name : {"micropump.sys", "micropump.fdf", "protocol.nvf", "study.nvf"}) {
            testsupport::TempDataFolder folder;
            testsupport::RecordedMessages messages;
            CNUVOLEXDoc doc;
            fs::create_directories(folder.DataFile(""));
            const bool study = name == std::string("study.nvf");
            const std::string path = study ? folder.Root() + "/study.nvf" : folder.DataFile(name);
            // The reset reads the data folder too: the record is made first.
            auto record = SavableRecord();
            u.make(path);
            const testsupport::FolderSnapshot before = testsupport::SnapshotFolder(folder.Root());
            const std::string context = std::string(u.what) + " as " + name;

            const Bytes untouched = [&] {
                archive::Writer out;
                doc.SerializeRecord(CString("x.nvf"), out, *record);
                return out.Bytes();
            }();
            auto ends = [](const std::function<void()>& load) {
                try {
                    load();
                } catch (const testsupport::FatalExitCalled&) {
                    return true;
                }
                return false;
            };
            if (study) {
                EXPECT_FALSE(doc.LoadRecordFromFile(CString(path), *record)) << context;
                EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kFileCannotBeOpened}) << context;
            } else if (name == std::string("protocol.nvf")) {
                EXPECT_TRUE(ends([&] { doc.LoadProtocolFile(*record); })) << context;
                EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kFileCannotBeOpened}) << context;
            } else {
                EXPECT_TRUE(ends([&] { doc.LoadSystemFiles(*record); })) << context;
                EXPECT_TRUE(ends([&] { doc.ReadSystemFileVersions(); })) << context;
                EXPECT_EQ(messages.ids, (std::vector<unsigned>{msg::kFileCannotBeOpened, msg::kFileCannotBeOpened}))
                    << context;
                if (name == std::string("micropump.sys")) {
                    EXPECT_FALSE(doc.RegistrationFileReadsCleanly());
                }
            }
            archive::Writer out;
            doc.SerializeRecord(CString("x.nvf"), out, *record);
            EXPECT_EQ(out.Bytes(), untouched) << context << ": the record changed";
            EXPECT_TRUE(testsupport::SnapshotFolder(folder.Root()) == before) << context;
        }
    }
}

// The end of the program on a file error also says on standard error which
// file of which data folder stopped it.
TEST(UnreadableFiles, TheEndOnAFileErrorNamesTheFileAndTheDataFolderOnStandardError)
{
    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    fs::create_directories(folder.DataFile("protocol.nvf")); // a folder where the file belongs
    auto record = SavableRecord();
    testing::internal::CaptureStderr();
    EXPECT_THROW(CNUVOLEXDoc().LoadProtocolFile(*record), testsupport::FatalExitCalled);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string(program_invocation_short_name) + ": ended: " + folder.DataFile("protocol.nvf") +
                       " cannot be opened (data folder " + folder.DataFile("") + ")\n");
}

TEST(UnreadableFiles, ARefusedVersionInALargeFileGetsItsUsualMessage)
{
    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    CNUVOLEXDoc doc;
    // A parameter file of an unknown version, megabytes long.
    archive::Writer out;
    out.String(std::string("File Version 9.99"));
    Bytes bytes = out.Bytes();
    bytes.resize(3 * 1024 * 1024, 0x41);
    const std::string path = folder.Root() + "/study.nvf";
    testsupport::WriteFile(path, bytes);
    auto record = SavableRecord();
    EXPECT_FALSE(doc.LoadRecordFromFile(CString(path), *record));
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kProtocolVersionOld});
    EXPECT_EQ(record->m_header.m_strFileVersion, "File Version 9.99");
}

// ---- a study behind a link ------------------------------------------------------------

TEST(LinkedStudy, IsSavedWhereTheLinkLeads)
{
    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    CNUVOLEXDoc doc;
    auto record = SavableRecord();
    const std::string root = folder.Root();
    fs::create_directories(root + "/real");
    testsupport::WriteFile(root + "/real/study.nvf", Bytes{1});
    ASSERT_EQ(::chmod((root + "/real/study.nvf").c_str(), 0640), 0);
    fs::create_symlink("real/study.nvf", root + "/link.nvf");     // relative
    fs::create_symlink(root + "/link.nvf", root + "/second.nvf"); // a link to the link
    fs::create_symlink("real/new.nvf", root + "/dangling.nvf");   // leads to no file yet

    for (const char* name : {"link.nvf", "second.nvf", "dangling.nvf"}) {
        record->m_header.m_strStudyName = CString(name);
        ASSERT_TRUE(doc.SaveRecordToFile(CString(root + "/" + name), *record)) << name;
        EXPECT_TRUE(fs::is_symlink(root + "/" + name)) << name;
        auto loaded = SavableRecord();
        ASSERT_TRUE(doc.LoadRecordFromFile(CString(root + "/" + name), *loaded)) << name;
        EXPECT_EQ(loaded->m_header.m_strStudyName, name);
    }
    EXPECT_EQ(ModeOf(root + "/real/study.nvf"), 0640u);
    EXPECT_TRUE(fs::is_regular_file(root + "/real/new.nvf"));
    EXPECT_TRUE(messages.ids.empty());
}
