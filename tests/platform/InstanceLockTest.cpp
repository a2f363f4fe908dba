// The single-instance lock when its private folder cannot be used: it falls
// back to a folder of the user's own under the data home, and where neither
// can hold it, no instance runs. A second instance never starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/InstanceLock.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable (nullptr: unsets it) for the object's life.
class ScopedEnv {
public:
    // Saves any earlier value before changing the variable, so the destructor can put it back.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // m_had tells an unset variable apart from one set to an empty value.
        if (const char* old = std::getenv(name)) m_previous = old, m_had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Restores the earlier value, or unsets the variable if it had none.
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_previous.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept; the callers pass string literals, which outlive the object.
    const char* m_name;
    std::string m_previous;
    bool m_had = false;
};

// Owner given by chown to planted folders so that they do not belong to the running user.
constexpr uid_t kOtherUser = 65534;

// One row of the table: a description, a setup, and where the lock should end up.
struct LockCase {
    const char* what;
    // Prepares the runtime folder and the data home inside `root`; returns
    // the XDG_RUNTIME_DIR to set ("" to unset it).
    std::function<std::string(const std::string& root)> prepare;
    bool fallback;    // the lock is taken in the data home's lock folder
    bool unavailable; // no folder can hold it: no instance runs
};

// Each case gets a fresh temporary root holding its runtime folder and data home.
class InstanceLockTable : public ::testing::TestWithParam<LockCase> {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX of the writable buffer in place; if it fails, the ASSERT
        // stops SetUp before anything is created.
        std::string name = (fs::temp_directory_path() / "nuvolex-lock-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        m_root = name;
        // home/share becomes XDG_DATA_HOME. Both folders are set to 0700 so the data home is
        // private unless a case changes it.
        fs::create_directories(m_root + "/home/share");
        chmod((m_root + "/home").c_str(), 0700);
        chmod((m_root + "/home/share").c_str(), 0700);
    }
    // Removes the root along with everything the case planted inside it.
    void TearDown() override { fs::remove_all(m_root); }

    std::string m_root;
};

std::string PrivateFolder(const std::string& path)
{
    // Creates the folder and sets mode 0700, so only its owner may enter it.
    fs::create_directories(path);
    chmod(path.c_str(), 0700);
    return path;
}

// With fallback set, the lock lies in the data home's lock folder; with unavailable set, neither
// folder can hold it.
const LockCase kLockCases[] = {
    {"a private runtime folder", [](const std::string& root) { return PrivateFolder(root + "/run"); }, false, false},
    {"no runtime folder", [](const std::string&) { return std::string(); }, true, false},
    {"a runtime folder that is missing", [](const std::string& root) { return root + "/gone"; }, true, false},
    {"a runtime folder others may enter",
     [](const std::string& root) {
         const std::string run = PrivateFolder(root + "/run");
         // Mode 0755 lets others enter the folder, so it is not private and the lock falls back.
         chmod(run.c_str(), 0755);
         return run;
     },
     true, false},
    {"a runtime folder planted by another user",
     [](const std::string& root) {
         const std::string run = PrivateFolder(root + "/run");
         EXPECT_EQ(chown(run.c_str(), kOtherUser, kOtherUser), 0);
         return run;
     },
     true, false},
    {"a runtime folder that is a link",
     [](const std::string& root) {
         PrivateFolder(root + "/elsewhere");
         // run is a link to elsewhere; the test later checks that no lock file appeared in
         // elsewhere.
         fs::create_directory_symlink(root + "/elsewhere", root + "/run");
         return root + "/run";
     },
     true, false},
    {"a lock file that is a link",
     [](const std::string& root) {
         const std::string run = PrivateFolder(root + "/run");
         // The lock file's name is a link to a target that does not exist; that target must never
         // be created.
         fs::create_symlink(root + "/planted-target", run + "/Nuvolexa.lock");
         return run;
     },
     true, false},
    {"no runtime folder and a lock folder of another user",
     [](const std::string& root) {
         // The fallback folder already exists but belongs to another owner, so it cannot be used.
         const std::string lock = PrivateFolder(root + "/home/share/nuvolex-lock");
         EXPECT_EQ(chown(lock.c_str(), kOtherUser, kOtherUser), 0);
         return std::string();
     },
     false, true},
    {"no runtime folder and a lock folder others may write",
     [](const std::string& root) {
         const std::string lock = PrivateFolder(root + "/home/share/nuvolex-lock");
         chmod(lock.c_str(), 0777);
         return std::string();
     },
     false, true},
    {"no runtime folder and a lock folder that is a link",
     [](const std::string& root) {
         PrivateFolder(root + "/elsewhere");
         fs::create_directory_symlink(root + "/elsewhere", root + "/home/share/nuvolex-lock");
         return std::string();
     },
     false, true},
    {"no runtime folder and a data home others may write",
     [](const std::string& root) {
         // A data home writable by others makes its lock folder unusable as well.
         chmod((root + "/home/share").c_str(), 0777);
         return std::string();
     },
     false, true},
};

} // namespace

TEST_P(InstanceLockTable, ASecondInstanceNeverStarts)
{
    const LockCase& c = GetParam();
    const std::string runtime = c.prepare(m_root);
    // An empty result from prepare leaves XDG_RUNTIME_DIR unset.
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.empty() ? nullptr : runtime.c_str());
    ScopedEnv dataHome("XDG_DATA_HOME", (m_root + "/home/share").c_str());
    // The fallback folder is derived from XDG_DATA_HOME as data home plus "/nuvolex-lock".
    ASSERT_EQ(pf::FallbackLockDir(), m_root + "/home/share/nuvolex-lock");
    {
        // Both locks live in one scope, so the second tries while the first still holds.
        pf::InstanceLock first("Nuvolexa");
        pf::InstanceLock second("Nuvolexa");
        EXPECT_FALSE(second.IsHeld()) << c.what;
        if (c.unavailable) {
            EXPECT_TRUE(first.Unavailable()) << c.what;
            EXPECT_TRUE(second.Unavailable()) << c.what;
        } else {
            // The second sees the lock file the first created and reports the same path.
            ASSERT_TRUE(first.IsHeld()) << c.what;
            EXPECT_TRUE(second.AlreadyExisted()) << c.what;
            EXPECT_EQ(second.Path(), first.Path());
            const std::string folder = c.fallback ? pf::FallbackLockDir() : runtime;
            EXPECT_EQ(first.Path(), folder + "/Nuvolexa.lock") << c.what;
            struct stat st;
            ASSERT_EQ(lstat(first.Path().c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            // No group or other permission bits may be set on the lock file.
            EXPECT_EQ(st.st_mode & 077, 0u);
        }
    }
    // Links are never followed: nothing appears where a planted link leads.
    EXPECT_FALSE(fs::exists(m_root + "/planted-target")) << c.what;
    EXPECT_FALSE(fs::exists(m_root + "/elsewhere/Nuvolexa.lock")) << c.what;
    // The lock goes with its holder.
    if (!c.unavailable) {
        // Both earlier locks were destroyed at the end of the scope, so a new one takes the lock
        // at once.
        pf::InstanceLock again("Nuvolexa");
        EXPECT_TRUE(again.IsHeld()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, InstanceLockTable, ::testing::ValuesIn(kLockCases),
                         [](const ::testing::TestParamInfo<LockCase>& info) {
                             // Test names are built from the index, since the case descriptions
                             // contain spaces.
                             return "Case" + std::to_string(info.index);
                         });
