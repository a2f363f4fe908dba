#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/core/CString.h"
#include "platform/core/FileIo.h"
#include "platform/core/Messages.h"
#include "tests/support/TestEnvironment.h"
#include "resources/MessageIds.h"

TEST(CStringTest, SubstringsClampLikeTheFramework)
{
    CString s("protocol.nvf");
    EXPECT_EQ(s.Right(4), ".nvf");
    EXPECT_EQ(s.Right(40), "protocol.nvf");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Mid(20), "");
    EXPECT_EQ(s.Mid(9, 99), "nvf");
    EXPECT_EQ(s.Find('.'), 8);
    EXPECT_EQ(s.Find("zz"), -1);
    EXPECT_EQ(CString::Formatted("%10d", -42), "       -42");
}

TEST(CStringTest, EveryByteValueRoundTrips)
{
    std::string bytes;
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
    fileio::WriteAllAtomic(path, std::vector<uint8_t>{4, 5});
    EXPECT_EQ(fileio::ReadAll(path), (std::vector<uint8_t>{4, 5}));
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
    EXPECT_THROW(fileio::WriteAllAtomic(dir.Root() + "/missing/f.bin", std::vector<uint8_t>{1}), CFileException);
    EXPECT_THROW(fileio::ReadAll(dir.Root() + "/nothing"), CFileException);
    EXPECT_EQ(fileio::FileLength(dir.Root() + "/nothing"), -1);
}

TEST(FileIoTest, ReadsOnlyRegularFiles)
{
    testsupport::TempDataFolder folder;
    const std::string pipe = folder.Root() + "/study.nvf";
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
    EXPECT_TRUE(fileio::ReplaceFile(a, b));
    EXPECT_FALSE(fileio::FileExists(a));
    EXPECT_EQ(fileio::ReadAll(b), std::vector<uint8_t>{1});
    EXPECT_FALSE(fileio::ReplaceFile(a, b)); // no source: the target stays
    EXPECT_EQ(fileio::ReadAll(b), std::vector<uint8_t>{1});
}

TEST(MessagesTest, ShowsStringTableTextsAndRecordsThem)
{
    testsupport::RecordedMessages messages;
    messages.QueueAnswer(IDNO);
    EXPECT_EQ(AfxMessageBox(msg::kAskSaved, MB_YESNO), IDNO);
    EXPECT_EQ(AfxMessageBox(msg::kFileCannotBeOpened), IDOK);
    ASSERT_EQ(messages.ids.size(), 2u);
    EXPECT_EQ(messages.texts[0], "Is the data saved?");
    EXPECT_EQ(messages.texts[1], "A File cannot be opened.");
    EXPECT_EQ(LoadStringResource(1), "");
}

TEST(MessagesTest, FatalPathReachesTheHandler)
{
    EXPECT_THROW(FatalExit(3), testsupport::FatalExitCalled);
}
