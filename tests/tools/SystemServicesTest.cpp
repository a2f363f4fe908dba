// The system services the programs of the distribution medium use: the
// program's own file, the processor, starting programs, file attributes and
// copies with their error codes, the registry store and the process's groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/FileIo.h"
#include "tools/common/Kernel.h"
#include "tools/common/Process.h"
#include "tools/common/Registry.h"
#include "tools/common/Security.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Reads a whole file as text.
std::string Text(const std::string& path)
{
    const std::vector<uint8_t> bytes = fileio::ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

// Creates any missing parent folders before writing.
void Put(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Gives only the permission bits. A path that cannot be read with stat gives 0.
unsigned ModeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Runs the test in a folder of its own and goes back afterwards.
class InFolder {
public:
    // The working directory belongs to the whole process, so it is changed for every thread until
    // the object is destroyed.
    explicit InFolder(const std::string& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

} // namespace

TEST(SystemServicesTest, TheProcessorComesFromTheMachineName)
{
    const std::pair<const char*, uint16_t> cases[] = {
        {"x86_64", PROCESSOR_ARCHITECTURE_AMD64},    {"i386", PROCESSOR_ARCHITECTURE_INTEL},
        {"i686", PROCESSOR_ARCHITECTURE_INTEL},      {"ia64", PROCESSOR_ARCHITECTURE_IA64},
        {"aarch64", PROCESSOR_ARCHITECTURE_UNKNOWN}, {"", PROCESSOR_ARCHITECTURE_UNKNOWN},
    };
    // Only the four names in the table map to a known architecture. aarch64 and the empty name
    // both give unknown.
    for (const auto& [machine, architecture] : cases)
        EXPECT_EQ(pf::ArchitectureOfMachine(machine), architecture) << machine;

    OSVERSIONINFOA version;
    ASSERT_TRUE(GetVersionExA(&version));
    // The sum expects major version 6 and minor version 1, since 6 × 10 + 1 = 61.
    EXPECT_EQ(version.dwMajorVersion * 10 + version.dwMinorVersion, 61u);
}

TEST(SystemServicesTest, TheOwnFileFitsTheBufferOrIsCut)
{
    char buffer[1000];
    const uint32_t length = GetModuleFileNameA(buffer, sizeof buffer);
    ASSERT_GT(length, 0u);
    // Without an override, the path is that of the running executable.
    EXPECT_EQ(std::filesystem::path(buffer), std::filesystem::canonical("/proc/self/exe"));

    kernel_seam::SetModuleFileNameForTest("/medium/Ondarix");
    char small[8];
    // "/medium/Ondarix" does not fit in 8 bytes. It is cut to the 7 characters "/medium" plus the
    // end mark, and the call returns the full buffer size, 8, with ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetModuleFileNameA(small, sizeof small), 8u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_STREQ(small, "/medium");
    // The override is cleared so later tests see the real path again.
    kernel_seam::SetModuleFileNameForTest(std::nullopt);
}

TEST(SystemServicesTest, ABatchFileRunsThroughTheShellInItsFolderAndIsWaitedFor)
{
    testsupport::TempDataFolder folder;
    const std::string driver = folder.Root() + "/my medium/driver";
    // Not executable itself: the shell runs it.
    Put(driver + "/Setup.bat", "sleep 0.2; pwd > ran.tmp && mv ran.tmp ran\n");
    // The quotes keep the space in "my medium" from splitting the command line.
    const std::string command = "\"" + driver + "/Setup.bat\"";

    PROCESS_INFORMATION process;
    // The second argument is the working folder, so pwd in the script prints driver.
    ASSERT_TRUE(CreateProcessA(command.c_str(), driver.c_str(), &process));
    // Waiting for input idle returns at once for a script; the check below shows it is still
    // running afterwards.
    EXPECT_EQ(WaitForInputIdle(process.hProcess, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(process.hProcess));
    EXPECT_EQ(Text(driver + "/ran"), driver + "\n");

    // A program that is not there does not start; neither does one in a folder that is not there.
    const std::pair<std::string, uint32_t> missing[] = {
        {"\"" + driver + "/Other.bat\"", ERROR_FILE_NOT_FOUND},
        {"\"" + folder.Root() + "/none/Setup.bat\"", ERROR_PATH_NOT_FOUND},
    };
    // A missing file gives ERROR_FILE_NOT_FOUND and a missing folder gives ERROR_PATH_NOT_FOUND.
    for (const auto& [line, error] : missing) {
        EXPECT_FALSE(CreateProcessA(line.c_str(), nullptr, &process)) << line;
        EXPECT_EQ(GetLastError(), error) << line;
    }
}

TEST(SystemServicesTest, TheShellStartsAProgramOnItsOwnAndTellsWhatIsMissing)
{
    testsupport::TempDataFolder folder;
    // WriteScript makes the file executable, so it can be started on its own without a shell in
    // front.
    testsupport::WriteScript(folder.Root() + "/disk1/setup.exe", "pwd > started.tmp && mv started.tmp started");
    // The relative paths below resolve against the data folder.
    InFolder inFolder(folder.Root());

    // A return value above 32 means the program was started.
    EXPECT_GT(ShellExecuteA(nullptr, "disk1/setup.exe"), 32);
    // It runs in the current directory, on its own: nobody waits for it.
    ASSERT_TRUE(testsupport::WaitForFile(folder.Root() + "/started"));
    EXPECT_EQ(Text(folder.Root() + "/started"), folder.Root() + "\n");

    EXPECT_EQ(ShellExecuteA(nullptr, "disk1/none.exe"), SE_ERR_FNF);
    EXPECT_EQ(ShellExecuteA(nullptr, "disk2/setup.exe"), SE_ERR_PNF);
    // Only the default verb is supported, so "print" has no association.
    EXPECT_EQ(ShellExecuteA("print", "disk1/setup.exe"), SE_ERR_NOASSOC);
}

TEST(SystemServicesTest, AttributesAndCopiesReportWhatIsMissing)
{
    testsupport::TempDataFolder folder;
    const std::string source = folder.Root() + "/new/Nuvolexa";
    const std::string target = folder.Root() + "/installed/Nuvolexa";
    Put(source, "new program");
    ::chmod(source.c_str(), 0755);
    Put(target, "old program");
    ::chmod(target.c_str(), 0444);

    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL));
    // FILE_ATTRIBUTE_NORMAL gives the owner write permission back.
    EXPECT_EQ(ModeOf(target) & 0200, 0200u);
    ASSERT_TRUE(CopyFileA(source.c_str(), target.c_str()));
    EXPECT_EQ(Text(target), "new program");
    // The copy takes the source's mode, including its execute bits.
    EXPECT_EQ(ModeOf(target), ModeOf(source)); // a program stays a program
    // Only the target is left in the folder; no temporary file remains beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root() + "/installed"), {}), 1);

    const std::pair<std::string, uint32_t> attributeCases[] = {
        {folder.Root() + "/installed/none", ERROR_FILE_NOT_FOUND},
        {folder.Root() + "/none/none", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& [path, error] : attributeCases) {
        EXPECT_FALSE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL)) << path;
        EXPECT_EQ(GetLastError(), error) << path;
    }
    const std::tuple<std::string, std::string, uint32_t> copyCases[] = {
        {folder.Root() + "/new/none", target, ERROR_FILE_NOT_FOUND},
        {source, folder.Root() + "/none/Nuvolexa", ERROR_PATH_NOT_FOUND},
        {source, folder.Root() + "/installed", ERROR_GEN_FAILURE}, // a folder in the way
    };
    for (const auto& [from, to, error] : copyCases) {
        EXPECT_FALSE(CopyFileA(from.c_str(), to.c_str())) << from << " -> " << to;
        EXPECT_EQ(GetLastError(), error) << from << " -> " << to;
    }
    // None of the failed copies changed the target.
    EXPECT_EQ(Text(target), "new program");
}

TEST(SystemServicesTest, TheRegistryStoreIsAFolderTreeReadWithoutRegardToCase)
{
    testsupport::TempDataFolder folder;
    // The registry root is the temporary folder. Keys are folders below it and values are files.
    testsupport::ScopedEnvironment store("NUVOLEX_REGISTRY_DIR", folder.Root().c_str());
    const std::string uninstall =
        folder.Root() + "/HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall";
    Put(uninstall + "/b-entry/DisplayName", "Second\n");
    // 999 characters fit a 1000-byte buffer together with the end mark. The 1000 characters of
    // TooLong need 1001 bytes.
    Put(uninstall + "/A-entry/DisplayName", std::string(999, 'x'));
    Put(uninstall + "/A-entry/TooLong", std::string(1000, 'x'));
    // An empty folder still counts as a key.
    std::filesystem::create_directories(uninstall + "/c-entry");

    HKEY key;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\MICROSOFT\\Windows\\CurrentVersion\\Uninstall", 0, KEY_READ, &key),
        ERROR_SUCCESS);
    std::vector<std::string> names;
    char name[1000];
    uint32_t length = sizeof name;
    // The length is reset before each call, because each call overwrites it with the length of the
    // name it returned.
    for (uint32_t index = 0; RegEnumKeyExA(key, index, name, &length) == ERROR_SUCCESS; ++index, length = sizeof name)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"A-entry", "b-entry", "c-entry"}));
    length = 3;
    // A buffer of 3 bytes cannot hold the name "A-entry".
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &length), ERROR_MORE_DATA);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // A missing key, a parent step, and a leading or trailing separator are each expected to give
    // ERROR_FILE_NOT_FOUND.
    const char* const missingKeys[] = {"SOFTWARE\\None", "SOFTWARE\\..", "SOFTWARE\\", "\\SOFTWARE"};
    for (const char* path : missingKeys)
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << path;

    // Both the path and the key name are matched without regard to case.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\uninstall\\A-ENTRY", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    struct ValueCase {
        const char* value;
        long result;
        uint32_t size;
    };
    // A buffer of 1000 bytes holds 999 characters and the end mark.
    const ValueCase cases[] = {
        {"displayname", ERROR_SUCCESS, 1000},
        {"TooLong", ERROR_MORE_DATA, 1001},
        {"DisplayVersion", ERROR_FILE_NOT_FOUND, 1000},
    };
    for (const ValueCase& c : cases) {
        // Filling with 0xFF makes the end mark visible. After ERROR_MORE_DATA, byte 999 keeps its
        // 0xFF and size reports the 1001 bytes needed.
        std::vector<uint8_t> data(1000, 0xFF);
        uint32_t size = 1000;
        uint32_t type = 0;
        EXPECT_EQ(RegQueryValueExA(key, c.value, &type, data.data(), &size), c.result) << c.value;
        if (c.result == ERROR_FILE_NOT_FOUND) continue;
        EXPECT_EQ(size, c.size) << c.value;
        EXPECT_EQ(data[999], c.result == ERROR_SUCCESS ? 0 : 0xFF) << c.value;
    }
    RegCloseKey(key);

    // One line feed at the end of the file is not part of the text.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\MICROSOFT\\Windows\\CurrentVersion\\Uninstall\\b-entry", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    char value[1000];
    uint32_t size = sizeof value;
    // "Second\n" is read back as "Second"; the size, 7, is its 6 characters plus the end mark.
    ASSERT_EQ(RegQueryValueExA(key, "DisplayName", nullptr, reinterpret_cast<uint8_t*>(value), &size), ERROR_SUCCESS);
    EXPECT_STREQ(value, "Second");
    EXPECT_EQ(size, 7u);
    RegCloseKey(key);
}

TEST(SystemServicesTest, TheGroupsAlwaysHoldUsersAndAdministratorsForRoot)
{
    std::vector<std::string> groups;
    ASSERT_TRUE(pf::ProcessTokenGroups(groups));
    EXPECT_NE(std::find(groups.begin(), groups.end(), kUsersSid), groups.end());
    // Membership of Administrators is checked only when the effective user is root.
    if (::geteuid() == 0) {
        EXPECT_NE(std::find(groups.begin(), groups.end(), kAdministratorsSid), groups.end());
    }

    // With the override, the call returns exactly the given list and nothing else.
    security_seam::SetTokenGroupsForTest(std::vector<std::string>{kUsersSid});
    ASSERT_TRUE(pf::ProcessTokenGroups(groups));
    EXPECT_EQ(groups, std::vector<std::string>{kUsersSid});
    // Clearing the override makes later calls read the real groups again.
    security_seam::SetTokenGroupsForTest(std::nullopt);
}
