// Runs the built driver-package tool over command lines against a temporary
// driver store and a temporary USB device folder, and compares everything it
// prints and its exit code.
#include <gtest/gtest.h>

#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The first line of every run, including usage and early argument errors.
const std::string kBanner = "DIFxAPI Sample Program\n";
// The usage text printed when the option or the INF name is missing. The six flag values OR
// together to 0x3F.
const std::string kUsage = "USAGE: test /p /i /u /g <inf-filename> [Flag(s)]\n"
                           "\nOptions:\n"
                           "/p : preinstall driver package.\n"
                           "/i : install driver package.\n"
                           "/u : uninstall driver package.\n"
                           "/g : get driver package path.\n"
                           "\n<inf-filename> : has to be in the current directory.\n"
                           "\nFlags:\n"
                           "DRIVER_PACKAGE_REPAIR:                 0x00000001 ( 1)\n"
                           "DRIVER_PACKAGE_SILENT:                 0x00000002 ( 2)\n"
                           "DRIVER_PACKAGE_FORCE:                  0x00000004 ( 4)\n"
                           "DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT: 0x00000008 ( 8)\n"
                           "DRIVER_PACKAGE_LEGACY:                 0x00000010 (16)\n"
                           "DRIVER_PACKAGE_DELETE_FILES:           0x00000020 (32)\n";

// The INF of the pump link: one model with the device's ID (lower case and
// with a revision, as INF files often write it) in a decorated section.
const std::string kInf = "; pump link\r\n"
                         "[Version]\r\n"
                         "Signature=\"$Windows NT$\"\r\n"
                         "Class=Ports\r\n"
                         "\r\n"
                         "[Manufacturer]\r\n"
                         "%Maker%=Models,NTx86,NTamd64\r\n"
                         "\r\n"
                         "[Models.NTamd64]\r\n"
                         "%Link%=LinkInstall, usb\\vid_f0e1&pid_0042&rev_0100 ; the link\r\n"
                         "\r\n"
                         "[Strings]\r\n"
                         "Maker=\"Nuvolex; pumps\"\r\n"
                         "Link=\"Nuvolex pump link\"\r\n";

// Builds the header the tool prints once its arguments are accepted. By default it uses zero flags
// and the {inf} placeholder, which Expand later replaces with the path of pump.inf.
std::string Info(const std::string& option, const std::string& flags = "0x0 (0)", const std::string& inf = "{inf}")
{
    return "INFO: Option \"/" + option + "\"\nINFO: Input file \"" + inf + "\"\nINFO: Flags " + flags + "\n\n";
}

// One run of the tool. The args exclude the program path, which Run adds. When devicePresent is
// set, the matching USB device exists during the run.
struct Step {
    std::vector<std::string> args;
    bool devicePresent;
    // {inf}, {dir}, {store} and {stored} stand for the paths of the run.
    std::string expected;
    // Every step that gets as far as printing the Info header expects 1, even on success. Steps
    // that stop in the argument checks, or that print usage, expect 0.
    int exitCode;
    // The run's only environment is LC_ALL, so this value alone sets the tool's locale.
    std::string locale = "C.UTF-8";
    bool storeIsAFile = false; // the driver store's path names a file
};

// All steps of a case run in order against one driver store, so each step sees what the earlier
// steps stored or removed.
struct Case {
    const char* name;
    std::vector<Step> steps;
};

// Shared by every successful preinstall.
const std::string kPreinstalled = "TEST: preinstalling driver package.\n"
                                  "LOG Event: 0, {inf} stored as {stored}\n"
                                  "INFO: preinstalled package.\n";
// This text ends without a line break, like the uninstall text that reports a reboot.
const std::string kInstalled = "TEST: installing driver package.\n"
                               "LOG Event: 1, Installed for USB device 1-4\n"
                               "LOG Event: 0, {inf} installed; the devices take it when next connected\n"
                               "SUCCESS: installed package {inf}.\n"
                               "INFO: Machine will have to be rebooted to complete install.";
// The UTF-8 name of the second INF copy that SetUp writes, under the work folder.
const std::string kUmlautInf = "{dir}/p\xC3\xBCmp.inf";
const std::string kUmlautStored = "TEST: getting driver package path.\n"
                                  "LOG Event: 0, " +
                                  kUmlautInf +
                                  " is stored as {stored}\n"
                                  "INFO: INF path is {stored}\n";

// The flag bits outside 0x3F, as the tool reports them. For example, -1 is read as 0xFFFFFFFF, and
// 0xFFFFFFFF & ~0x3F = 0xFFFFFFC0. Error 1004 is 0x3EC.
std::string UnknownFlags(const std::string& unknown)
{
    return "LOG Event: 3, Error = 1004, Unknown flags " + unknown + "\nERROR: failed with error code 0x3EC\n";
}

// Error 1168 is 0x490 in hexadecimal.
const std::string kNotInStore = "LOG Event: 2, Error = 1168, {inf} is not in the driver store\n"
                                "ERROR: failed with error code 0x490\n";

// Worked rows: flags "2" and "4" are ORed to 0x6. "-p", "/P" and "/I" are accepted like "/p" and
// "/i". "./pump.inf" is reported by the same full path as "pump.inf". Flag text is read only as
// far as its digits go, and values beyond 32 bits are held at 0x7FFFFFFF or 0x80000000. Library
// error numbers are printed in hex, for example 13 as 0xD and 30 as 0x1E.
const std::vector<Case> kCases = {
    {"usage", {{{}, false, kBanner + kUsage, 0}, {{"/p"}, false, kBanner + kUsage, 0}}},
    {"invalid flags stop before any call",
     {{{"/p", "pump.inf", "0"}, false, kBanner + "An invalid flag was specified.", 0},
      {{"/p", "pump.inf", "2", "abc"}, false, kBanner + "An invalid flag was specified.", 0},
      {{"/g", "pump.inf"}, false, kBanner + Info("g") + "TEST: getting driver package path.\n" + kNotInStore, 1}}},
    {"flags are ORed; preinstall twice",
     {{{"-p", "pump.inf", "2", "4"}, false, kBanner + Info("p", "0x6 (6)") + kPreinstalled, 1},
      {{"/P", "pump.inf"},
       false,
       kBanner + Info("p") +
           "TEST: preinstalling driver package.\n"
           "LOG Event: 2, Error = 183, {inf} is already in the driver store as {stored}\n"
           "INFO: package was already in store.\n",
       1},
      {{"/g", "pump.inf"},
       false,
       kBanner + Info("g") +
           "TEST: getting driver package path.\n"
           "LOG Event: 0, {inf} is stored as {stored}\n"
           "INFO: INF path is {stored}\n",
       1},
      {{"/u", "pump.inf"},
       true,
       kBanner + Info("u") +
           "TEST: uninstalling driver package.\n"
           "LOG Event: 0, {inf} removed from the driver store\n"
           "SUCCESS: uninstalled driver package {inf}.\n",
       1},
      {{"/u", "pump.inf"}, false, kBanner + Info("u") + "TEST: uninstalling driver package.\n" + kNotInStore, 1}}},
    {"install without and with the device",
     {{{"/i", "pump.inf"},
       false,
       kBanner + Info("i") +
           "TEST: installing driver package.\n"
           "LOG Event: 2, Error = 3758096907, No device present with a hardware ID of {inf}\n"
           "INFO: There aren't any live devnodes with the DeviceId contained in the INF.\n",
       1},
      {{"/I", "./pump.inf"}, true, kBanner + Info("i") + kInstalled, 1},
      {{"/i", "pump.inf"},
       true,
       kBanner + Info("i") +
           "TEST: installing driver package.\n"
           "LOG Event: 2, Error = 259, {inf} is already installed for every matching device\n"
           "INFO: All devices found already have a better driver than what is contained in the specified inf "
           "file. To force an install, use the ForceIfNotBetter flag.\n",
       1},
      {{"/i", "pump.inf", "4"}, true, kBanner + Info("i", "0x4 (4)") + kInstalled, 1},
      {{"/u", "pump.inf"},
       true,
       kBanner + Info("u") +
           "TEST: uninstalling driver package.\n"
           "LOG Event: 0, {inf} removed from the driver store\n"
           "SUCCESS: uninstalled driver package {inf}.\n"
           "INFO: Machine will have to be rebooted to complete uninstall.",
       1}}},
    {"invalid option letters",
     {{{"/x", "pump.inf"}, false, kBanner + Info("x") + "ERROR: invalid command line option /x.\n", 1},
      {{"p", "pump.inf"}, false, kBanner + Info("") + "ERROR: invalid command line option /.\n", 1}}},
    {"library errors are printed in hexadecimal",
     {{{"/p", "missing.inf"},
       false,
       kBanner + "INFO: Option \"/p\"\nINFO: Input file \"{dir}/missing.inf\"\nINFO: Flags 0x0 (0)\n\n"
                 "TEST: preinstalling driver package.\n"
                 "LOG Event: 3, Error = 2, Cannot read {dir}/missing.inf\n"
                 "ERROR: failed with error code 0x2\n",
       1},
      {{"/p", "pump.inf", "64"},
       false,
       kBanner + Info("p", "0x40 (64)") +
           "TEST: preinstalling driver package.\n"
           "LOG Event: 3, Error = 1004, Unknown flags 0x40\n"
           "ERROR: failed with error code 0x3EC\n",
       1}}},
    {"unusable INF names",
     {{{"/p", std::string(300, 'a') + ".inf"},
       false,
       kBanner + "ERROR: the INF file name gives no full path of at most 259 characters.\n",
       0},
      {{"/p", ""}, false, kBanner + "ERROR: the INF file name is empty.\n", 0},
      {{"/p", "p\xFFmp.inf"},
       false,
       kBanner + "ERROR: argument 2 is not valid text in the current locale.\n",
       0,
       "C"}}},
    {"a name outside ASCII is UTF-8 also under the C and POSIX locales",
     {{{"/p", "p\xC3\xBCmp.inf"},
       false,
       kBanner + Info("p", "0x0 (0)", kUmlautInf) +
           "TEST: preinstalling driver package.\n"
           "LOG Event: 0, " +
           kUmlautInf +
           " stored as {stored}\n"
           "INFO: preinstalled package.\n",
       1,
       "C"},
      {{"/g", "p\xC3\xBCmp.inf"}, false, kBanner + Info("g", "0x0 (0)", kUmlautInf) + kUmlautStored, 1, "POSIX"},
      {{"/g", "p\xC3\xBCmp.inf"}, false, kBanner + Info("g", "0x0 (0)", kUmlautInf) + kUmlautStored, 1, "C.UTF-8"}}},
    {"flag values are read as far as they are digits, within 32 bits",
     {{{"/p", "pump.inf", "2abc"}, false, kBanner + Info("p", "0x2 (2)") + kPreinstalled, 1},
      {{"/p", "pump.inf", "-1"},
       false,
       kBanner + Info("p", "0xFFFFFFFF (4294967295)") + "TEST: preinstalling driver package.\n" +
           UnknownFlags("0xFFFFFFC0"),
       1},
      {{"/p", "pump.inf", "99999999999"},
       false,
       kBanner + Info("p", "0x7FFFFFFF (2147483647)") + "TEST: preinstalling driver package.\n" +
           UnknownFlags("0x7FFFFFC0"),
       1},
      {{"/p", "pump.inf", "-99999999999"},
       false,
       kBanner + Info("p", "0x80000000 (2147483648)") + "TEST: preinstalling driver package.\n" +
           UnknownFlags("0x80000000"),
       1}}},
    {"files that are no INF",
     {{{"/p", "nosig.inf"},
       false,
       kBanner + Info("p", "0x0 (0)", "{dir}/nosig.inf") +
           "TEST: preinstalling driver package.\n"
           "LOG Event: 3, Error = 13, {dir}/nosig.inf is no INF file: it has no [Version] signature\n"
           "ERROR: failed with error code 0xD\n",
       1},
      {{"/p", "folder.inf"},
       false,
       kBanner + Info("p", "0x0 (0)", "{dir}/folder.inf") +
           "TEST: preinstalling driver package.\n"
           "LOG Event: 3, Error = 30, Cannot read {dir}/folder.inf\n"
           "ERROR: failed with error code 0x1E\n",
       1}}},
    // The package's folder is named after the INF and the hash of its bytes.
    {"a driver store path that is a file",
     {{{"/p", "pump.inf"},
       false,
       kBanner + Info("p") +
           "TEST: preinstalling driver package.\n"
           "LOG Event: 3, Error = 3, Cannot create {store}/pump.inf_6fd626256903a670\n"
           "ERROR: failed with error code 0x3\n",
       1,
       "C.UTF-8",
       true}}},
};

// What one run printed to standard output and standard error, and how it exited.
struct RunResult {
    std::string out;
    std::string err;
    // Stays -1 when the child could not be started or waited for, or did not exit normally.
    int exitCode = -1;
};

// Reads the whole file in binary mode, so CR LF line ends stay exactly as written and can be
// compared with kInf.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates any missing parent folders first. The temporary stream writes in binary mode and is
// closed at the end of the statement, before the tool runs.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    // Searching resumes after the inserted text, so a replacement that contains the placeholder it
    // replaces is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Gives each test its own temporary root. The root holds a work folder with the INF files, a USB
// device folder and the driver store, and is removed after the test.
class DrovaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string name = (fs::temp_directory_path() / "drovane-XXXXXX").string();
        // mkdtemp fills in the Xs of the buffer in place. If it fails, the ASSERT stops SetUp
        // before any path is used.
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        m_root = name;
        // This folder name contains a space, so every expected path that uses {dir} or {inf}
        // contains one too.
        m_work = m_root / "inf folder";
        WriteText(m_work / "pump.inf", kInf);
        WriteText(m_work / "p\xC3\xBCmp.inf", kInf);
        // An INF whose [Version] section has no signature, and a folder named like an INF.
        WriteText(m_work / "nosig.inf", "[Version]\r\nClass=Ports\r\n");
        // A folder whose name ends in .inf, which the "files that are no INF" case tries to
        // preinstall.
        fs::create_directories(m_work / "folder.inf");
        // Another device, and an interface entry without IDs.
        WriteText(m_root / "usb" / "1-1" / "idVendor", "0001\n");
        WriteText(m_root / "usb" / "1-1" / "idProduct", "0042\n");
        fs::create_directories(m_root / "usb" / "1-4:1.0");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Only device 1-4 carries the vendor and product IDs of the INF's model line. They are written
    // in lower case and without the revision that the INF line adds.
    void SetDevicePresent(bool present)
    {
        if (present) {
            WriteText(m_root / "usb" / "1-4" / "idVendor", "f0e1\n");
            WriteText(m_root / "usb" / "1-4" / "idProduct", "0042\n");
        } else {
            fs::remove_all(m_root / "usb" / "1-4");
        }
    }

    // Starts the built tool with the step's arguments. The tool runs in the work folder, with its
    // output sent to files and with an environment that names only the locale, the driver store
    // and the USB folder. It waits for the tool to finish and returns what it printed and its exit
    // code.
    RunResult Run(const Step& step)
    {
        SetDevicePresent(step.devicePresent);
        const fs::path out = m_root / "stdout";
        const fs::path err = m_root / "stderr";
        // DROVANE_PROGRAM is the tool's path, used both as argv[0] and as the path given to
        // execve.
        std::vector<std::string> args{DROVANE_PROGRAM};
        args.insert(args.end(), step.args.begin(), step.args.end());
        // The store path is reset on every run. Only a step with storeIsAFile switches to
        // store-file, which is a regular file.
        m_store = m_root / "store";
        if (step.storeIsAFile) {
            m_store = m_root / "store-file";
            WriteText(m_store, "not a folder\n");
        }
        // execve passes only this list, so nothing from the test's own environment reaches the
        // tool.
        std::vector<std::string> env{"LC_ALL=" + step.locale, "NUVOLEX_DRIVER_STORE=" + m_store.string(),
                                     "NUVOLEX_USB_DEVICES=" + (m_root / "usb").string()};
        pid_t pid = fork();
        if (pid == 0) {
            // The files are truncated on each run, so the parent reads only this run's output.
            int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // If any setup step in the child fails, it exits with 126 without running the tool.
            // _exit skips the test process's exit handlers and buffers in the forked copy.
            if (outFd < 0 || errFd < 0 || chdir(m_work.c_str()) != 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0)
                _exit(126);
            std::vector<char*> argv, envp;
            for (std::string& a : args)
                argv.push_back(a.data());
            for (std::string& e : env)
                envp.push_back(e.data());
            argv.push_back(nullptr);
            envp.push_back(nullptr);
            // argv and envp point into args and env, which stay alive in the child until execve
            // replaces it.
            execve(argv[0], argv.data(), envp.data());
            // Reached only when execve fails, so 127 marks a tool that could not be started.
            _exit(127);
        }
        RunResult result;
        int status = 0;
        // The output files are read only after the child has exited normally.
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return result;
        result.exitCode = WEXITSTATUS(status);
        result.out = ReadText(out);
        result.err = ReadText(err);
        return result;
    }

    // The paths the placeholders stand for; {stored} is the INF in the only
    // package folder of the store (named after the INF, "_" and its hash).
    std::string Expand(std::string text) const
    {
        std::error_code error;
        // Looks at m_root/store even when the step used the file store. A missing folder only sets
        // error, so the loop does not run and {stored} stays unreplaced.
        for (const auto& entry : fs::directory_iterator(m_root / "store", error)) {
            if (!entry.is_directory()) continue;
            const std::string folder = entry.path().filename().string();
            // The INF inside the package folder has the folder's name cut at its last "_". For
            // example, pump.inf_6fd626256903a670 gives pump.inf.
            Replace(text, "{stored}", (entry.path() / folder.substr(0, folder.rfind('_'))).string());
        }
        // {stored} has already been replaced, so a path inserted for it is never scanned for the
        // shorter placeholders. {inf} always means pump.inf, and other INF names are written with
        // {dir}.
        Replace(text, "{inf}", (m_work / "pump.inf").string());
        Replace(text, "{dir}", m_work.string());
        Replace(text, "{store}", m_store.string());
        return text;
    }

    // The unique temporary folder created by SetUp; TearDown removes everything under it.
    fs::path m_root;
    fs::path m_work;
    fs::path m_store; // the driver store of the last run
};

// Lets googletest print a Case parameter by its name rather than as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// One test per case of the table, each in a store of its own: CTest runs them side by side.
class DrovaneCommandLineTest : public DrovaneTest, public ::testing::WithParamInterface<Case> {};

// Runs each step of the parameter case in turn. It compares standard output with the expanded
// expected text, requires standard error to be empty, and checks the exit code.
TEST_P(DrovaneCommandLineTest, PrintsItsLinesAndExitCode)
{
    const Case& c = GetParam();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        // Failure messages name the case and the 1-based step.
        SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(i + 1));
        RunResult result = Run(step);
        EXPECT_EQ(result.out, Expand(step.expected));
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exitCode, step.exitCode);
    }
}

// "invalid flags stop before any call" becomes InvalidFlagsStopBeforeAnyCall.
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    bool upper = true;
    // Every character that is not a letter or digit is dropped and makes the next kept one upper
    // case. For example, "UTF-8" becomes "UTF8", because toupper leaves digits as they are.
    for (const char* p = info.param.name; *p; ++p) {
        // The cast to unsigned char keeps bytes above 0x7F, such as UTF-8 bytes, within the range
        // that isalnum and toupper accept.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// CaseName gives each row a test name made only of letters and digits, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Table, DrovaneCommandLineTest, ::testing::ValuesIn(kCases), CaseName);

// Preinstalls the package, finds the stored copy from the /g output, and checks that the copy is
// byte-equal to the INF and lies under the store. It then installs and uninstalls with the device
// present and expects the store folder to be empty.
TEST_F(DrovaneTest, StoredCopyIsTheInfAndUninstallLeavesNothing)
{
    // Only the effect on the store matters here. The expected text and exit code of these steps
    // are never compared.
    Run({{"/p", "pump.inf"}, false, "", 1});
    RunResult path = Run({{"/g", "pump.inf"}, false, "", 1});
    const std::string prefix = "INFO: INF path is ";
    size_t at = path.out.find(prefix);
    ASSERT_NE(at, std::string::npos) << path.out;
    std::string stored = path.out.substr(at + prefix.size());
    // The path line is the last thing /g prints, so removing its final '\n' leaves just the path.
    stored.pop_back(); // the line end
    EXPECT_EQ(ReadText(stored), kInf);
    EXPECT_TRUE(fs::path(stored).string().starts_with((m_root / "store").string()));

    Run({{"/i", "pump.inf"}, true, "", 1});
    Run({{"/u", "pump.inf"}, true, "", 1});
    // is_empty checks the store folder itself, so uninstall must remove the package folder and not
    // just the INF inside it.
    EXPECT_TRUE(fs::is_empty(m_root / "store"));
}

} // namespace
