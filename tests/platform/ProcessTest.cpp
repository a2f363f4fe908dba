/*
 * Checks the single-instance lock and the runtime folder it lives in, with XDG_RUNTIME_DIR pointed
 * at a fresh temporary folder of a chosen mode. MakeFolder creates that folder and a RuntimeDir
 * object names it for one scope, so the folder must exist before the RuntimeDir is built.
 * NamedMutex is held by one object at a time and refuses a planted link, and PrivateRuntimeDir
 * passes over any folder the group or others may enter.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Process.h"

namespace {

// Sets XDG_RUNTIME_DIR for the lifetime of the object.
class RuntimeDir {
public:
    explicit RuntimeDir(const std::string& value)
    {
        // A variable that is set but empty is saved as empty, so the destructor leaves it unset.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) m_previous = old;
        setenv("XDG_RUNTIME_DIR", value.c_str(), 1);
    }
    ~RuntimeDir()
    {
        if (m_previous.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", m_previous.c_str(), 1);
    }

private:
    std::string m_previous;
};

std::string MakeFolder(mode_t mode)
{
    std::string name = (std::filesystem::temp_directory_path() / "nuvolex-runtime-XXXXXX").string();
    // mkdtemp fills in the X's in place and creates the folder with mode 0700; the empty result on
    // failure makes the caller's ASSERT stop the test.
    if (!mkdtemp(name.data())) return "";
    chmod(name.c_str(), mode);
    return name;
}

} // namespace

TEST(NamedMutexTest, OneHolderAtATimeAndOnlyInAPrivateFolder)
{
    const std::string folder = MakeFolder(0700);
    ASSERT_FALSE(folder.empty());
    RuntimeDir runtime(folder);
    EXPECT_EQ(pf::PrivateRuntimeDir(), folder);
    {
        pf::NamedMutex first("Nuvolexa");
        pf::NamedMutex second("Nuvolexa");
        EXPECT_TRUE(first.IsHeld());
        EXPECT_FALSE(first.AlreadyExisted());
        EXPECT_FALSE(second.IsHeld());
        EXPECT_TRUE(second.AlreadyExisted());
    }
    // Both objects above were destroyed at the end of their block, so the name is free again.
    pf::NamedMutex again("Nuvolexa");
    EXPECT_TRUE(again.IsHeld());

    // A link planted as the lock file is not followed, and blocks nobody.
    const std::string planted = folder + "/planted.lock";
    ASSERT_EQ(symlink((folder + "/elsewhere").c_str(), planted.c_str()), 0);
    pf::NamedMutex linked("planted");
    EXPECT_FALSE(linked.IsHeld());
    EXPECT_FALSE(linked.AlreadyExisted());
    // Nothing may be created through the dangling link.
    EXPECT_FALSE(std::filesystem::exists(folder + "/elsewhere"));
    std::filesystem::remove_all(folder);
}

TEST(NamedMutexTest, ARuntimeFolderOthersMayEnterIsNotUsed)
{
    // Each mode lets the group or others at least enter the folder.
    for (mode_t mode : {0755, 0770, 0711}) {
        const std::string folder = MakeFolder(mode);
        ASSERT_FALSE(folder.empty());
        RuntimeDir runtime(folder);
        const std::string chosen = pf::PrivateRuntimeDir();
        EXPECT_NE(chosen, folder) << std::oct << mode;
        if (!chosen.empty()) {
            struct stat st;
            ASSERT_EQ(lstat(chosen.c_str(), &st), 0);
            // The mask 077 keeps the group and other bits, which must all be clear.
            EXPECT_EQ(st.st_mode & 077, 0u);
            EXPECT_EQ(st.st_uid, getuid());
        }
        std::filesystem::remove_all(folder);
    }
}
