// The data files against crashes and damage: a save killed at any moment
// leaves every data file and backup whole (the old or the new one) and no
// leftover past the next start, and loading a damaged file changes nothing
// on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "data/Archive.h"
#include "data/NuvolexDoc.h"
#include "data/RegistrationFile.h"
#include "data/SystemData.h"
#include "platform/core/FileIo.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::unique_ptr<CSystemData> ResetRecord()
{
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    return d;
}

// A reset record with its own texts in every block that is saved, so that
// two of them differ in every file and in length.
std::unique_ptr<CSystemData> DistinctRecord(const std::string& tag)
{
    auto d = ResetRecord();
    d->m_registration.m_strFileVersion = registrationfile::kCurrentVersion; // the reset found no file
    d->m_registration.m_strInstitution = CString(("Institution " + tag).c_str());
    d->m_strStartupFile = CString((tag + ".nvf").c_str());
    d->m_header.m_strStudyName = CString(("Study " + tag).c_str());
    d->m_header.m_strRemark = CString(std::string(tag.size() * 40, 'r').c_str());
    for (int k = 0; k < CSystemData::kAnimals; k += 7)
        d->m_animals[k].m_strAnimalId = CString((tag + std::to_string(k)).c_str());
    return d;
}

Bytes Encode(CNUVOLEXDoc& doc, const char* name, const CSystemData& record)
{
    archive::Writer out;
    EXPECT_TRUE(doc.SerializeRecord(CString(name), out, record));
    return out.Bytes();
}

// Fails the test (with the moment of `round`) unless the data folder's copy
// of `name` is exactly one of `versions`.
void ExpectOneOf(const testsupport::TempDataFolder& folder, const char* name, const std::vector<Bytes>& versions,
                 int round)
{
    ASSERT_TRUE(folder.Has(name)) << name << " is gone after kill " << round;
    const Bytes bytes = folder.Get(name);
    bool whole = false;
    for (const Bytes& v : versions)
        whole = whole || bytes == v;
    EXPECT_TRUE(whole) << name << " is not a whole saved file after kill " << round << " (" << bytes.size()
                       << " bytes)";
}

// The temporary files of saves in a folder.
std::vector<std::string> TemporaryFiles(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp") != std::string::npos) found.push_back(entry.path().string());
    return found;
}

} // namespace

TEST(SaveCrash, AKilledSaveLeavesEveryFileAndBackupWhole)
{
    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    CNUVOLEXDoc doc;
    const std::unique_ptr<CSystemData> records[] = {DistinctRecord("old"), DistinctRecord("newer")};
    const std::vector<Bytes> sys = {Encode(doc, "micropump.sys", *records[0]),
                                    Encode(doc, "micropump.sys", *records[1])};
    const std::vector<Bytes> nvf = {Encode(doc, "protocol.nvf", *records[0]), Encode(doc, "protocol.nvf", *records[1])};
    ASSERT_NE(sys[0].size(), sys[1].size());
    ASSERT_NE(nvf[0].size(), nvf[1].size());

    // The program's order: back up the live file, then save over it. One
    // round of saves, timed, sets the range of the kill moments.
    auto saveRound = [&](const CSystemData& record) {
        doc.BackupRegistrationFile();
        doc.SaveRegistrationFile(record);
        doc.BackupProtocolFile();
        doc.SaveProtocolFile(record);
    };
    // Both versions load as saved.
    for (const auto& record : records) {
        saveRound(*record);
        auto loaded = ResetRecord();
        doc.LoadSystemFiles(*loaded);
        doc.LoadProtocolFile(*loaded);
        ASSERT_EQ(loaded->m_header.m_strStudyName, record->m_header.m_strStudyName);
    }
    const auto started = std::chrono::steady_clock::now();
    saveRound(*records[0]);
    const auto roundTime = std::chrono::steady_clock::now() - started;

    // Each kill falls in the first two rounds of the child's loop.
    constexpr int kKills = 30;
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int64_t> moment(
        0, 2 * std::chrono::duration_cast<std::chrono::microseconds>(roundTime).count());
    int newerSeen = 0;
    for (int round = 0; round < kKills; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the two records in turn until it is killed (or, as a
            // bound, after many rounds). Nothing here may return into the
            // test framework.
            close(ready[0]);
            try {
                // One whole round first (the newer record), so the kill
                // moments are not eaten by the child's first-touch costs.
                saveRound(*records[1]);
                const char go = 1;
                if (write(ready[1], &go, 1) != 1) _exit(3);
                for (int i = 2; i < 100000; ++i)
                    saveRound(*records[i % 2]);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        close(ready[1]);
        char go = 0;
        ASSERT_EQ(read(ready[0], &go, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself after kill " << round;

        // Each file is byte for byte one that loads as saved.
        ExpectOneOf(folder, "micropump.sys", sys, round);
        ExpectOneOf(folder, "micropump.$ys", sys, round);
        ExpectOneOf(folder, "protocol.nvf", nvf, round);
        ExpectOneOf(folder, "protocol.$pf", nvf, round);
        newerSeen += folder.Get("protocol.nvf") == nvf[1];
        if (HasFailure()) break;
    }
    // The program starts on what is left, without a message.
    auto loaded = ResetRecord();
    EXPECT_NO_THROW(doc.LoadSystemFiles(*loaded));
    EXPECT_NO_THROW(doc.LoadProtocolFile(*loaded));
    EXPECT_TRUE(messages.ids.empty());
    // Some kills fell before the child's second round had replaced the
    // newer protocol (how many depends on the machine's load).
    EXPECT_GT(newerSeen, 0);

    // A restart clears the temporary files the killed saves left: each is
    // older than the program that starts next (here: dated back before
    // this one started), and nothing is left.
    for (const std::string& path : TemporaryFiles(folder.DataFile("")))
        ASSERT_TRUE(testsupport::DateFromProgramStart(path, -60));
    CNUVOLEXDoc().RemoveStaleTemporaryFiles();
    EXPECT_TRUE(TemporaryFiles(folder.DataFile("")).empty());
}

// A second program on the same folder (another account on a shared data
// folder) sweeps stale temporary files while this one is in the middle of a
// save: at its start, or before it saves the same study. This save is held
// between its flush and its rename, its temporary file dated back before
// either program started, so only the lock tells the sweep it is in use.
// The save goes through whole and nothing is left behind.
TEST(SaveCrash, ASweepByAnotherProgramNeverEndsASaveInProgress)
{
    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    CNUVOLEXDoc doc;
    const auto mine = DistinctRecord("mine");
    const auto theirs = DistinctRecord("theirs");
    const std::string study = folder.Root() + "/study.nvf";
    struct Case {
        const char* what;
        std::string target;
        std::function<void()> save;              // this program's
        std::function<void()> otherProgramsTurn; // run in the second process
    };
    const Case cases[] = {
        {"its start-up sweep of the data folder", folder.DataFile("protocol.nvf"), [&] { doc.SaveProtocolFile(*mine); },
         [] { CNUVOLEXDoc().RemoveStaleTemporaryFiles(); }},
        {"its save of the same study", study, [&] { EXPECT_TRUE(doc.SaveRecordToFile(CString(study), *mine)); },
         [&] {
             if (!CNUVOLEXDoc().SaveRecordToFile(CString(study), *theirs)) _exit(4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.SaveProtocolFile(*theirs);
        ASSERT_TRUE(doc.SaveRecordToFile(CString(study), *theirs));
        int held = 0;
        fileio_seam::SetBeforeRenameForTest([&](const std::string& tmp) {
            if (held++ != 0) return;
            ASSERT_TRUE(testsupport::DateFromProgramStart(tmp, -60));
            const pid_t other = fork();
            ASSERT_GE(other, 0);
            if (other == 0) {
                // Its own saves pass the hook (`held` is no longer 0).
                try {
                    c.otherProgramsTurn();
                } catch (...) {
                    _exit(2);
                }
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(other, &status, 0), other);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_TRUE(std::filesystem::exists(tmp));
        });
        c.save();
        fileio_seam::SetBeforeRenameForTest({});
        EXPECT_EQ(held, 1);
        EXPECT_EQ(fileio::ReadAll(c.target), Encode(doc, "protocol.nvf", *mine));
        EXPECT_TRUE(TemporaryFiles(folder.DataFile("")).empty());
        EXPECT_TRUE(TemporaryFiles(folder.Root()).empty());
    }
    EXPECT_TRUE(messages.ids.empty());
}

// Every way of loading a damaged file, each ending as the program ends on
// one (a message, or the fatal path).
TEST(DamagedFiles, LoadingNeverChangesAFileOnDisk)
{
    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    CNUVOLEXDoc doc;
    const auto record = DistinctRecord("lab");
    const Bytes sys = Encode(doc, "micropump.sys", *record);
    const Bytes fdf = Encode(doc, "micropump.fdf", *record);
    const Bytes nvf = Encode(doc, "protocol.nvf", *record);
    const std::string userFile = folder.Root() + "/study.nvf";
    auto loaded = std::make_unique<CSystemData>();

    auto cut = [](Bytes b, size_t keep) {
        b.resize(keep);
        return b;
    };
    auto withBytes = [](Bytes b, size_t at, std::initializer_list<uint8_t> values) {
        std::copy(values.begin(), values.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    struct Damage {
        const char* what;
        std::function<Bytes(const Bytes&)> apply;
    };
    const Damage damages[] = {
        {"empty", [](const Bytes&) { return Bytes{}; }},
        {"cut in half", [&](const Bytes& b) { return cut(b, b.size() / 2); }},
        {"one byte short", [&](const Bytes& b) { return cut(b, b.size() - 1); }},
        {"a huge first length",
         [&](const Bytes& b) {
             return withBytes(b, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
         }},
        {"a 16-bit first text",
         [&](const Bytes& b) {
             return withBytes(b, 0, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x7F});
         }},
        {"a changed byte in the first fields", [&](const Bytes& b) { return withBytes(b, 14, {'9'}); }},
    };
    auto orEnds = [](const std::function<void()>& load) {
        try {
            load();
        } catch (const testsupport::FatalExitCalled&) {
        }
    };
    struct Target {
        const char* name; // in the data folder, or the user's file
        const Bytes& original;
        std::function<void()> load;
    };
    auto loadSystemFiles = [&] {
        orEnds([&] { loaded->ResetToDefaults(); });
        orEnds([&] { doc.LoadSystemFiles(*loaded); });
        orEnds([&] { doc.ReadSystemFileVersions(); });
        orEnds([&] { doc.SetTitle("ignored"); });
        doc.RegistrationFileReadsCleanly();
        doc.GetRegistrationFileLength();
    };
    const Target targets[] = {
        {"micropump.sys", sys, loadSystemFiles},
        {"micropump.fdf", fdf, loadSystemFiles},
        {"protocol.nvf", nvf, [&] { orEnds([&] { doc.LoadProtocolFile(*loaded); }); }},
        {"study.nvf", nvf, [&] { doc.LoadRecordFromFile(CString(userFile.c_str()), *loaded); }},
    };

    folder.Put("micropump.sys", sys);
    folder.Put("micropump.$ys", sys);
    folder.Put("micropump.fdf", fdf);
    folder.Put("protocol.nvf", nvf);
    folder.Put("protocol.$pf", nvf);
    testsupport::WriteFile(userFile, nvf);
    for (const Target& target : targets) {
        const std::string path = target.name == std::string("study.nvf") ? userFile : folder.DataFile(target.name);
        for (const Damage& damage : damages) {
            testsupport::WriteFile(path, damage.apply(target.original));
            const testsupport::FolderSnapshot before = testsupport::SnapshotFolder(folder.Root());
            target.load();
            EXPECT_TRUE(testsupport::SnapshotFolder(folder.Root()) == before) << target.name << ", " << damage.what;
        }
        testsupport::WriteFile(path, target.original);
    }
    EXPECT_FALSE(messages.ids.empty());
}
