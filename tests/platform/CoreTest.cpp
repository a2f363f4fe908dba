/*
 * Exercises the platform core layer on its own, with no program logic involved. It covers
 * CString's clamped substrings and byte-exact storage, and fileio's whole-file save, read, rename,
 * replace and sweep of stale temporaries. It also covers the message-box layer that shows
 * string-table texts. Each file test works in a TempDataFolder of its own, so no state is shared
 * between tests. The message tests go through RecordedMessages, which queues answers and captures
 * what was shown.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/CString.h"
#include "platform/core/FileIo.h"
#include "platform/core/Messages.h"
#include "tests/support/TestEnvironment.h"
#include "resources/MessageIds.h"

TEST(CStringTest, SubstringsClampLikeTheFramework)
{
    CString s("protocol.nvf");
    EXPECT_EQ(s.Right(4), ".nvf");
    // Counts past the end are clamped: Right(40) on 12 characters gives the whole string, Left(-1)
    // gives an empty one, Mid(20) starts past the end, and Mid(9, 99) keeps only the 3 characters
    // left.
    EXPECT_EQ(s.Right(40), "protocol.nvf");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Mid(20), "");
    EXPECT_EQ(s.Mid(9, 99), "nvf");
    EXPECT_EQ(s.Find('.'), 8);
    EXPECT_EQ(s.Find("zz"), -1);
    // printf-style width: -42 takes 3 columns, so 7 spaces pad it to 10.
    EXPECT_EQ(CString::Formatted("%10d", -42), "       -42");
}

TEST(CStringTest, EveryByteValueRoundTrips)
{
    std::string bytes;
    // The loop starts at 1, so the string holds bytes 1..255, which is why the length check
    // expects 255.
    for (int b = 1; b < 256; ++b)
        bytes += static_cast<char>(b);
    CString s(bytes);
    EXPECT_EQ(s.GetLength(), 255);
    EXPECT_EQ(s.str(), bytes);
}

TEST(FileIoTest, AtomicSaveReplacesWholeAndLeavesNoTemporary)
{
    testsupport::TempDataFolder dir;
    std::string path = dir.Root() + "/f.bin";
    fileio::WriteAllAtomic(path, std::vector<uint8_t>{1, 2, 3});
    // The second save is shorter than the first; reading back exactly {4, 5} shows that nothing of
    // the first save remains after it.
    fileio::WriteAllAtomic(path, std::vector<uint8_t>{4, 5});
    EXPECT_EQ(fileio::ReadAll(path), (std::vector<uint8_t>{4, 5}));
    // Exactly one entry in the folder means neither save left a temporary file beside the target.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Root())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(FileIoTest, FailedSaveThrowsAndLeavesNothing)
{
    testsupport::TempDataFolder dir;
    // The parent folder does not exist, so the save throws. For an absent file, ReadAll throws and
    // FileLength returns -1 instead.
    EXPECT_THROW(fileio::WriteAllAtomic(dir.Root() + "/missing/f.bin", std::vector<uint8_t>{1}), CFileException);
    EXPECT_THROW(fileio::ReadAll(dir.Root() + "/nothing"), CFileException);
    EXPECT_EQ(fileio::FileLength(dir.Root() + "/nothing"), -1);
}

TEST(FileIoTest, ReadsOnlyRegularFiles)
{
    testsupport::TempDataFolder folder;
    const std::string pipe = folder.Root() + "/study.nvf";
    // A named pipe, a device that never ends, and a folder must each be refused by ReadAll.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Neither waits for a writer nor reads without end.
    for (const std::string& path : {pipe, std::string("/dev/zero"), folder.Root()})
        EXPECT_THROW(fileio::ReadAll(path), CFileException) << path;
    testsupport::WriteFile(folder.Root() + "/plain", {1, 2, 3});
    EXPECT_EQ(fileio::ReadAll(folder.Root() + "/plain"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(FileIoTest, RenameRefusesAnExistingTarget)
{
    testsupport::TempDataFolder dir;
    std::string a = dir.Root() + "/a", b = dir.Root() + "/b";
    fileio::WriteAllAtomic(a, std::vector<uint8_t>{1});
    fileio::WriteAllAtomic(b, std::vector<uint8_t>{2});
    // RenameFile returns false while the target exists. Once b is deleted, the same rename
    // succeeds and a is gone.
    EXPECT_FALSE(fileio::RenameFile(a, b));
    EXPECT_TRUE(fileio::DeleteFile(b));
    EXPECT_TRUE(fileio::RenameFile(a, b));
    EXPECT_FALSE(fileio::FileExists(a));
}

TEST(FileIoTest, ReplaceRenamesOverAnExistingTargetAndNeedsItsSource)
{
    testsupport::TempDataFolder dir;
    std::string a = dir.Root() + "/a", b = dir.Root() + "/b";
    fileio::WriteAllAtomic(a, std::vector<uint8_t>{1});
    fileio::WriteAllAtomic(b, std::vector<uint8_t>{2});
    // ReplaceFile overwrites b with a's bytes and removes a; a second call finds no source and
    // leaves b unchanged.
    EXPECT_TRUE(fileio::ReplaceFile(a, b));
    EXPECT_FALSE(fileio::FileExists(a));
    EXPECT_EQ(fileio::ReadAll(b), std::vector<uint8_t>{1});
    EXPECT_FALSE(fileio::ReplaceFile(a, b)); // no source: the target stays
    EXPECT_EQ(fileio::ReadAll(b), std::vector<uint8_t>{1});
}

// The sweep takes only what a killed save of one of its names left: a
// regular file, older than the time given, that nobody holds locked.
TEST(FileIoTest, TheSweepTakesOnlyOldTemporaryFilesNobodyHoldsLocked)
{
    testsupport::TempDataFolder dir;
    // Files dated before sweepFrom count as old enough to sweep.
    const int64_t sweepFrom = fileio::ProgramStartTime();
    // Dates a file relative to the sweep time: negative seconds make it older, positive ones
    // younger.
    auto dated = [&](const std::string& name, int64_t secondsFromSweep) {
        const std::string path = dir.Root() + "/" + name;
        EXPECT_TRUE(testsupport::DateFromProgramStart(path, secondsFromSweep)) << name;
        return path;
    };
    // The ".f.bin.tmp" names are temporaries of f.bin, the ".g.bin" one belongs to another name,
    // and f.bin is the target itself.
    for (const char* name : {".f.bin.tmpAAAAAA", ".f.bin.tmpBBBBBB", ".f.bin.tmpCCCCCC", ".g.bin.tmpDDDDDD", "f.bin"})
        testsupport::WriteFile(dir.Root() + "/" + name, {1});
    // A pipe and a symlink carry temporary names but are not regular files.
    ASSERT_EQ(::mkfifo((dir.Root() + "/.f.bin.tmpEEEEEE").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("f.bin", (dir.Root() + "/.f.bin.tmpFFFFFF").c_str()), 0);
    const std::string abandoned = dated(".f.bin.tmpAAAAAA", -60);
    const std::string held = dated(".f.bin.tmpBBBBBB", -60);
    const std::vector<std::string> kept = {held,
                                           dated(".f.bin.tmpCCCCCC", 60),  // younger than the sweep's time
                                           dated(".g.bin.tmpDDDDDD", -60), // of another name
                                           dated(".f.bin.tmpEEEEEE", -60), // a pipe: never opened
                                           dated(".f.bin.tmpFFFFFF", -60), // a link: never followed
                                           dated("f.bin", -60)};
    // A save holds its file locked (here by an open of its own, as another process's would be).
    const int save = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(save, 0);
    // An exclusive flock on the held file marks it as belonging to a save still in progress.
    ASSERT_EQ(::flock(save, LOCK_EX), 0);
    // Of all the candidates, only the abandoned file matches every condition, so exactly one is
    // removed.
    EXPECT_EQ(fileio::RemoveStaleTemporaryFiles(dir.Root(), {"f.bin"}, sweepFrom), 1);
    EXPECT_FALSE(fileio::PathExists(abandoned));
    for (const std::string& path : kept)
        EXPECT_TRUE(fileio::PathExists(path)) << path;
    // Once the save is gone (killed) its file is stale too.
    ::close(save);
    // Closing the descriptor drops the lock, so the held file is now the one stale file.
    EXPECT_EQ(fileio::RemoveStaleTemporaryFiles(dir.Root(), {"f.bin"}, sweepFrom), 1);
    EXPECT_FALSE(fileio::PathExists(held));
}

TEST(MessagesTest, ShowsStringTableTextsAndRecordsThem)
{
    testsupport::RecordedMessages messages;
    // The queued answer is returned by the next box. A box with no queued answer returns IDOK, as
    // the second call shows.
    messages.QueueAnswer(IDNO);
    EXPECT_EQ(AfxMessageBox(msg::kAskSaved, MB_YESNO), IDNO);
    EXPECT_EQ(AfxMessageBox(msg::kFileCannotBeOpened), IDOK);
    // Both calls are recorded in order, with their ids and their texts.
    ASSERT_EQ(messages.ids.size(), 2u);
    EXPECT_EQ(messages.texts[0], "Is the data saved?");
    EXPECT_EQ(messages.texts[1], "A File cannot be opened.");
    // An id with no string-table entry gives an empty text.
    EXPECT_EQ(LoadStringResource(1), "");
}

TEST(MessagesTest, FatalPathReachesTheHandler)
{
    // Under test support, FatalExit throws instead of ending the process, so the test can check
    // it.
    EXPECT_THROW(FatalExit(3), testsupport::FatalExitCalled);
}
