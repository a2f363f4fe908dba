// The shell's channel beside the single-instance lock: what one start hands
// over arrives whole at the running program; a socket a killed run left is
// replaced, anything else at its place left alone; what is too long, holds
// a NUL or is empty goes nowhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/core/ShellChannel.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

class ShellChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string name = (fs::temp_directory_path() / "nuvolex-channel-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        m_root = name;
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The command taken from the next waiting connection ("" when none came
    // or it was refused).
    static std::string Take(pf::ShellChannelListener& channel)
    {
        const int fd = channel.AcceptOwn();
        if (fd < 0) return "";
        std::string command;
        pf::ShellRead state = pf::ShellRead::More;
        // The sender has finished before this runs: everything is there.
        for (int i = 0; i < 1000 && state == pf::ShellRead::More; ++i)
            state = pf::ReadShellCommand(fd, command);
        ::close(fd);
        return state == pf::ShellRead::Done ? command : "";
    }

    std::string m_root;
};

} // namespace

TEST_F(ShellChannelTest, ACommandArrivesWholeAndTheSocketIsThisUsersAlone)
{
    const std::string path = pf::ShellChannelPath(m_root + "/Nuvolexa.lock");
    ASSERT_EQ(path, m_root + "/Nuvolexa.sock");
    const std::string longCommand = "[open(\"/data/" + std::string(5000, 'x') + ".nvf\")]";
    {
        pf::ShellChannelListener channel(path);
        ASSERT_TRUE(channel.IsOpen());
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        // Nothing waits yet; then two starts hand over theirs before the
        // program takes any: they wait in turn.
        EXPECT_EQ(channel.AcceptOwn(), -1);
        ASSERT_TRUE(pf::SendShellCommand(path, "[open(\"/data/a b.nvf\")]"));
        ASSERT_TRUE(pf::SendShellCommand(path, longCommand));
        EXPECT_EQ(Take(channel), "[open(\"/data/a b.nvf\")]");
        EXPECT_EQ(Take(channel), longCommand);
        EXPECT_EQ(channel.AcceptOwn(), -1);
    }
    // The socket goes with the program; then nobody listens there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_FALSE(pf::SendShellCommand(path, "[open(\"/data/a.nvf\")]", 0));
}

TEST_F(ShellChannelTest, ASocketAKilledRunLeftIsReplacedAndAnythingElseLeftAlone)
{
    const std::string path = m_root + "/Nuvolexa.sock";
    ASSERT_TRUE(testsupport::LeaveStaleSocket(path));
    // Nobody answers there: a start gives up.
    EXPECT_FALSE(pf::SendShellCommand(path, "[open(\"/data/a.nvf\")]", 0));
    {
        pf::ShellChannelListener channel(path);
        ASSERT_TRUE(channel.IsOpen());
        ASSERT_TRUE(pf::SendShellCommand(path, "[open(\"/data/a.nvf\")]"));
        EXPECT_EQ(Take(channel), "[open(\"/data/a.nvf\")]");
    }

    // A file or a folder at the socket's place is not the channel's to remove.
    std::ofstream(path) << "not a socket";
    {
        pf::ShellChannelListener channel(path);
        EXPECT_FALSE(channel.IsOpen());
    }
    EXPECT_TRUE(fs::is_regular_file(path));
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_FALSE(pf::ShellChannelListener(path).IsOpen());
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(ShellChannelTest, APathLongerThanASocketAddressWorksThroughItsFolder)
{
    const std::string folder = m_root + "/" + std::string(60, 'f') + "/" + std::string(60, 'g');
    fs::create_directories(folder);
    const std::string path = folder + "/Nuvolexa.sock";
    ASSERT_GT(path.size(), sizeof(sockaddr_un::sun_path));
    pf::ShellChannelListener channel(path);
    ASSERT_TRUE(channel.IsOpen());
    EXPECT_TRUE(fs::is_socket(path));
    ASSERT_TRUE(pf::SendShellCommand(path, "[open(\"/data/a.nvf\")]"));
    EXPECT_EQ(Take(channel), "[open(\"/data/a.nvf\")]");
}

TEST_F(ShellChannelTest, WhatIsTooLongHoldsANulOrIsEmptyGoesNowhere)
{
    const std::string path = m_root + "/Nuvolexa.sock";
    pf::ShellChannelListener channel(path);
    ASSERT_TRUE(channel.IsOpen());

    // The sender refuses them.
    EXPECT_FALSE(pf::SendShellCommand(path, std::string(pf::kMaxShellCommand + 1, 'x')));
    EXPECT_FALSE(pf::SendShellCommand(path, std::string("[open(\"/a\0b.nvf\")]", 19)));
    EXPECT_FALSE(pf::SendShellCommand(path, ""));
    EXPECT_EQ(channel.AcceptOwn(), -1);

    // The program refuses them from a sender of its own making.
    for (const std::string& sent :
         {std::string(pf::kMaxShellCommand + 1, 'x'), std::string("[open(\"/a\0b.nvf\")]", 19), std::string()}) {
        SCOPED_TRACE(sent.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::write(fd, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
        ::close(fd);
        EXPECT_EQ(Take(channel), "");
    }
    // Exactly the most it takes still arrives.
    const std::string most(pf::kMaxShellCommand, 'y');
    ASSERT_TRUE(pf::SendShellCommand(path, most));
    EXPECT_EQ(Take(channel), most);
}
