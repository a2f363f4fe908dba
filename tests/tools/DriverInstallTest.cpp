/*
 * Tests of the driver package calls against a temporary driver store and a USB device folder, both
 * chosen through environment variables. The tests check how INF models are matched to the
 * connected device and which errors and flags are accepted. They also check how stored paths are
 * reported and which log events reach the callback.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/common/DriverInstall.h"
#include "tests/support/TestEnvironment.h"

using namespace winerror;
namespace fs = std::filesystem;

namespace {

// Builds the smallest INF these tests use: a Version section with a signature, a Manufacturer
// section with one line, and the given model text.
std::string Inf(const std::string& manufacturer, const std::string& models)
{
    return "[Version]\nSignature=\"$Windows NT$\"\n[Manufacturer]\n" + manufacturer + "\n" + models + "\n";
}

// A driver store and a USB device folder (with the device F0E1:0042 at
// "2-1") in a temporary folder, for the lifetime of the fixture.
class DriverInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both variables point into the fixture's folder, so packages and devices are looked up
        // there rather than on the machine.
        setenv("NUVOLEX_DRIVER_STORE", (Root() / "store").c_str(), 1);
        setenv("NUVOLEX_USB_DEVICES", (Root() / "usb").c_str(), 1);
        // The device at "2-1" carries vendor f0e1 and product 0042, written with a trailing line
        // feed.
        Write(Root() / "usb/2-1/idVendor", "f0e1\n");
        Write(Root() / "usb/2-1/idProduct", "0042\n");
    }
    void TearDown() override
    {
        // TearDown only removes the variables; it does not restore any earlier values.
        unsetenv("NUVOLEX_DRIVER_STORE");
        unsetenv("NUVOLEX_USB_DEVICES");
    }

    // m_folder is built with the fixture, before SetUp runs. It removes the whole tree after
    // TearDown.
    fs::path Root() const { return m_folder.Root(); }
    static void Write(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::wstring PutInf(const std::string& bytes, const char* name = "link.inf")
    {
        Write(Root() / name, bytes);
        return (Root() / name).wstring();
    }
    // A store folder that was never created counts as empty.
    bool StoreIsEmpty() const { return !fs::exists(Root() / "store") || fs::is_empty(Root() / "store"); }

    testsupport::TempDataFolder m_folder;
};

TEST_F(DriverInstallTest, DevicesMatchTheHardwareIdsOfTheModels)
{
    const std::string models = "[Models]\nLink=Install, ";
    const struct {
        const char* name;
        std::string inf;
        DWORD result;
    } rows[] = {
        {"plain", Inf("M=Models", models + "USB\\VID_F0E1&PID_0042"), ERROR_SUCCESS},
        {"compatible ID, interface suffix",
         Inf("M=Models", models + "USB\\VID_0001&PID_0001, usb\\vid_f0e1&pid_0042&mi_00"), ERROR_SUCCESS},
        {"decorated section", Inf("M=Models,NTamd64", "[Models.NTamd64]\nLink=Install,USB\\VID_F0E1&PID_0042"),
         ERROR_SUCCESS},
        {"UTF-16", "", ERROR_SUCCESS},
        {"other product", Inf("M=Models", models + "USB\\VID_F0E1&PID_0043"), ERROR_NO_SUCH_DEVINST},
        {"longer product number", Inf("M=Models", models + "USB\\VID_F0E1&PID_00421"), ERROR_NO_SUCH_DEVINST},
        {"section not named by a maker", Inf("M=Other", models + "USB\\VID_F0E1&PID_0042"), ERROR_NO_SUCH_DEVINST},
        {"commented out", Inf("M=Models", "[Models]\n;Link=Install, USB\\VID_F0E1&PID_0042"), ERROR_NO_SUCH_DEVINST},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string inf = row.inf;
        // An empty INF in the table marks the UTF-16 row. The same text is written after the bytes
        // FF FE, with each character followed by a zero byte.
        if (inf.empty()) {
            std::string text = Inf("M=Models", models + "USB\\VID_F0E1&PID_0042");
            inf = "\xFF\xFE";
            for (char c : text)
                inf += std::string{c, '\0'};
        }
        std::wstring path = PutInf(inf);
        // Starting from 7 shows that the call overwrites the value: 1 after a success and 0 after
        // a refusal.
        BOOL reboot = 7;
        EXPECT_EQ(DriverPackageInstallW(path.c_str(), 0, nullptr, &reboot), row.result);
        EXPECT_EQ(reboot, row.result == ERROR_SUCCESS ? 1 : 0);
        // Uninstall is expected to succeed for every row, including those whose install was
        // refused.
        EXPECT_EQ(DriverPackageUninstallW(path.c_str(), 0, nullptr, nullptr), ERROR_SUCCESS);
    }
}

TEST_F(DriverInstallTest, FlagsAndRefusalsLeaveTheStoreAsItWas)
{
    const std::wstring absent = PutInf(Inf("M=Models", "[Models]\nLink=Install,USB\\VID_F0E1&PID_0099"));
    EXPECT_EQ(DriverPackagePreinstallW(absent.c_str(), DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT), ERROR_NO_SUCH_DEVINST);
    EXPECT_EQ(DriverPackageInstallW(absent.c_str(), DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT, nullptr, nullptr),
              ERROR_NO_SUCH_DEVINST);
    // An unknown flag value is refused before the package is looked at.
    EXPECT_EQ(DriverPackagePreinstallW(absent.c_str(), 0x40), ERROR_INVALID_FLAGS);
    // A file with neither a Version nor a Manufacturer section is not accepted as a package.
    EXPECT_EQ(DriverPackagePreinstallW(PutInf("[Strings]\nA=b\n", "notes.inf").c_str(), 0), ERROR_INVALID_DATA);
    EXPECT_EQ(DriverPackagePreinstallW(nullptr, 0), ERROR_INVALID_PARAMETER);
    // None of the refusals above wrote anything to the store.
    EXPECT_TRUE(StoreIsEmpty());

    // Repair stores again; a changed INF is another package.
    const std::wstring link = PutInf(Inf("M=Models", "[Models]\nLink=Install,USB\\VID_F0E1&PID_0042"));
    EXPECT_EQ(DriverPackagePreinstallW(link.c_str(), 0), ERROR_SUCCESS);
    EXPECT_EQ(DriverPackagePreinstallW(link.c_str(), DRIVER_PACKAGE_REPAIR), ERROR_SUCCESS);
    // Once the package is stored, a plain preinstall of the same file is refused. Repair, by
    // contrast, stored it again.
    EXPECT_EQ(DriverPackagePreinstallW(link.c_str(), 0), ERROR_ALREADY_EXISTS);
    // This rewrites link.inf with another install section, so the next preinstall stores a second
    // package, and the store then holds two entries.
    PutInf(Inf("M=Models", "[Models]\nLink=Install2,USB\\VID_F0E1&PID_0042"));
    EXPECT_EQ(DriverPackagePreinstallW(link.c_str(), 0), ERROR_SUCCESS);
    EXPECT_EQ(std::distance(fs::directory_iterator(Root() / "store"), fs::directory_iterator()), 2);
}

TEST_F(DriverInstallTest, StoredPathNeedsRoomAndEventsReachTheCallback)
{
    const std::wstring link = PutInf(Inf("M=Models", "[Models]\nLink=Install,USB\\VID_F0E1&PID_0042"));
    struct Event {
        DWORD type, error;
        std::wstring text;
    };
    std::vector<Event> events;
    DIFXAPISetLogCallbackW(
        [](DifxLogEvent type, DWORD error, const wchar_t* text, void* context) {
            static_cast<std::vector<Event>*>(context)->push_back({type, error, text});
        },
        &events);
    wchar_t buffer[260];
    DWORD size = 260;
    // A package that has not been stored yet has no path. This call gives the first logged event,
    // a warning.
    EXPECT_EQ(DriverPackageGetPathW(link.c_str(), buffer, &size), ERROR_NOT_FOUND);
    EXPECT_EQ(DriverPackagePreinstallW(link.c_str(), 0), ERROR_SUCCESS);
    // After the callback is cleared, the calls below log nothing. Only two events are expected in
    // total.
    DIFXAPISetLogCallbackW(nullptr, nullptr);

    size = 10;
    buffer[0] = L'#';
    // With a size of 10, the buffer is left untouched and size is set to the count the path needs.
    EXPECT_EQ(DriverPackageGetPathW(link.c_str(), buffer, &size), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(buffer[0], L'#');
    const DWORD needed = size;
    EXPECT_GT(needed, 10u);
    // Calling again with the reported size succeeds and leaves the size unchanged.
    EXPECT_EQ(DriverPackageGetPathW(link.c_str(), buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, needed);
    // The reported size counts the terminating zero as well as the characters.
    EXPECT_EQ(std::wstring(buffer).size() + 1, needed);
    EXPECT_TRUE(std::wstring(buffer).starts_with((Root() / "store").wstring()));

    ASSERT_EQ(events.size(), 2u); // nothing after the callback was cleared
    EXPECT_EQ(events[0].type, DIFX_LOG_WARNING);
    EXPECT_EQ(events[0].error, ERROR_NOT_FOUND);
    EXPECT_EQ(events[1].type, DIFX_LOG_SUCCESS);
    EXPECT_EQ(events[1].error, ERROR_SUCCESS);
    // The success event names the INF and the path where it was stored.
    EXPECT_EQ(events[1].text, link + L" stored as " + buffer);
}

} // namespace
