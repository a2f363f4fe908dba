/*
 * Tests the serial layer against a PumpSimulator that serves a terminal device in a temporary port
 * folder named by NUVOLEX_PORT_DIR. The fixture sets that variable before each test and starts the
 * simulator in SetUp. OpenRaw applies the pump link's settings so bytes can be traced both ways
 * through the simulator. The tests cover COM name resolution with and without a port folder,
 * access rights, exclusive opens, discarding of stale input, refusal of non-terminals and of
 * settings a terminal cannot honour, the Port objects from SystemPorts, faults injected through
 * FaultyPorts, and an unplugged device.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/PumpSimulator.h"
#include "platform/core/SerialPort.h"
#include "tests/support/FaultyPorts.h"
#include "tests/support/TestEnvironment.h"

namespace {

class SerialPortTest : public ::testing::Test {
protected:
    // The constructor body runs after all members are built and before SetUp, so the variable is
    // in place when the simulator starts. The destructor unsets the variable; it does not restore
    // an earlier value.
    SerialPortTest() { setenv("NUVOLEX_PORT_DIR", folder.c_str(), 1); }
    ~SerialPortTest() override { unsetenv("NUVOLEX_PORT_DIR"); }
    void SetUp() override { sim.Start(); }

    // Opens COM2 and sets it as the pump link does.
    serial::Handle OpenRaw()
    {
        serial::Handle port = serial::Open("COM2");
        serial::CommState state;
        serial::GetState(port, state);
        state.BaudRate = 38400;
        state.ByteSize = 8;
        state.Parity = serial::NOPARITY;
        state.StopBits = serial::ONESTOPBIT;
        state.fOutX = state.fInX = state.fOutxCtsFlow = false;
        state.fDtrControl = serial::DTR_CONTROL_DISABLE;
        state.fRtsControl = serial::RTS_CONTROL_DISABLE;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and
        // can only be used in a function returning void.
        EXPECT_TRUE(serial::SetState(port, state));
        return port;
    }

    // Members are built in declaration order. The folder path needs data's root, and sim needs the
    // folder, so this order must be kept.
    testsupport::TempDataFolder data;
    std::string folder = data.Root() + "/ports";
    testsupport::PumpSimulator sim{folder, 2};
};

} // namespace

TEST(SerialPortNamesTest, OnlyCom1ToCom8ResolveInThePortFolder)
{
    setenv("NUVOLEX_PORT_DIR", "/lab/ports", 1);
    EXPECT_EQ(serial::ResolvePortName("COM1"), "/lab/ports/COM1");
    EXPECT_EQ(serial::ResolvePortName("COM8"), "/lab/ports/COM8");
    // Lowercase names, COM0, numbers above 8, device paths and trailing path parts are all
    // refused.
    for (const char* bad : {"COM0", "COM9", "COM10", "com1", "COM", "/dev/ttyS0", "COM1/.."})
        EXPECT_EQ(serial::ResolvePortName(bad), "") << bad;
    // An empty value falls back to the default folder, just as an unset one does.
    setenv("NUVOLEX_PORT_DIR", "", 1);
    EXPECT_EQ(serial::PortFolder(), "/etc/nuvolexa/ports");
    unsetenv("NUVOLEX_PORT_DIR");
    EXPECT_EQ(serial::PortFolder(), "/etc/nuvolexa/ports");
}

// COM names over a temporary folder standing for /dev/serial/by-id, with
// and without a port folder.
TEST(SerialPortNamesTest, WithoutAPortFolderComNamesAreTheByIdDevicesInNameOrder)
{
    // With no variable set, an existing default folder would be used, which would break the rows
    // that expect by-id resolution.
    if (std::filesystem::exists("/etc/nuvolexa/ports")) GTEST_SKIP() << "this machine has a port folder";
    testsupport::TempDataFolder temp;
    const std::string byId = temp.Root() + "/by-id";
    const std::string ports = temp.Root() + "/ports";
    std::filesystem::create_directories(byId);
    // The devices are created out of order. The rows below expect COM numbers assigned by name
    // order: pci-serial-0, then Maker_A, then Maker_B.
    for (const char* device : {"usb-Maker_B_0002-if00-port0", "usb-Maker_A_0001-if00-port0", "pci-serial-0"})
        std::ofstream(byId + "/" + device) << "";
    testsupport::ScopedEnvironment byIdEnv("NUVOLEX_SERIAL_BY_ID", byId.c_str());
    struct Row {
        const char* portFolder; // NUVOLEX_PORT_DIR; nullptr: not set
        const char* name;
        std::string path;
    };
    // Without a port folder, only as many COM names resolve as there are devices, so COM4 gives
    // "". With a port folder, COM4 resolves whether or not a file exists there. COM9 never
    // resolves.
    const Row rows[] = {
        {nullptr, "COM1", byId + "/pci-serial-0"},
        {nullptr, "COM2", byId + "/usb-Maker_A_0001-if00-port0"},
        {nullptr, "COM3", byId + "/usb-Maker_B_0002-if00-port0"},
        {nullptr, "COM4", ""},
        {nullptr, "COM8", ""},
        {nullptr, "COM9", ""},
        {"", "COM2", byId + "/usb-Maker_A_0001-if00-port0"},
        {ports.c_str(), "COM1", ports + "/COM1"},
        {ports.c_str(), "COM4", ports + "/COM4"},
        {ports.c_str(), "COM9", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.portFolder ? row.portFolder : "(no port folder)") << " " << row.name);
        testsupport::ScopedEnvironment portEnv("NUVOLEX_PORT_DIR", row.portFolder);
        // The port folder counts as in use only for a non-empty value.
        EXPECT_EQ(serial::PortFolderInUse(), row.portFolder && *row.portFolder);
        EXPECT_EQ(serial::ResolvePortName(row.name), row.path);
    }

    // No by-id folder either: no port at all.
    testsupport::ScopedEnvironment portEnv("NUVOLEX_PORT_DIR", nullptr);
    std::filesystem::remove_all(byId);
    EXPECT_TRUE(serial::ByIdDevices().empty());
    EXPECT_EQ(serial::ResolvePortName("COM1"), "");
    EXPECT_EQ(serial::SystemPorts().Open("COM1"), nullptr);
}

TEST_F(SerialPortTest, APortTheUserMayNotOpenIsNotPresent)
{
    // The device as the system keeps a serial device: owner and group only.
    ASSERT_EQ(::chmod(sim.DevicePath().c_str(), 0660), 0);
    if (::geteuid() == 0) {
        // Root opens anything: an ordinary user outside the group tries.
        const pid_t child = ::fork();
        if (child == 0) {
            // Supplementary groups must be cleared and the group changed before setuid, because
            // after root is given up neither call is allowed. Exit code 2 marks a failed drop, and
            // _exit keeps the child from running gtest's exit handling.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            // The && order reads errno right after Open, before the SystemPorts call can change
            // it.
            const bool refused = serial::Open("COM2") == serial::kInvalidHandle && errno == EACCES &&
                                 serial::SystemPorts().Open("COM2") == nullptr;
            ::_exit(refused ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        // Mode 0 takes the owner's rights too. The mode is set back to 0660 afterwards so that the
        // last open in the test succeeds.
        ASSERT_EQ(::chmod(sim.DevicePath().c_str(), 0), 0);
        EXPECT_EQ(serial::Open("COM2"), serial::kInvalidHandle);
        EXPECT_EQ(serial::SystemPorts().Open("COM2"), nullptr);
        ::chmod(sim.DevicePath().c_str(), 0660);
    }
    // With the rights the port is there.
    std::unique_ptr<serial::Port> port = serial::SystemPorts().Open("COM2");
    EXPECT_NE(port, nullptr);
}

TEST_F(SerialPortTest, EveryByteValuePassesUnchangedBothWays)
{
    serial::Handle port = OpenRaw();
    ASSERT_NE(port, serial::kInvalidHandle);
    serial::CommState state;
    ASSERT_TRUE(serial::GetState(port, state));
    EXPECT_EQ(state.BaudRate, 38400u);
    EXPECT_EQ(state.ByteSize, 8);
    EXPECT_FALSE(state.fOutX || state.fInX || state.fOutxCtsFlow);

    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    sim.SendBytes(all);
    // The test waits until the simulator reports all 256 bytes queued, so the count checked next
    // is not racing the transfer.
    ASSERT_TRUE(sim.WaitForQueuedInput(256, std::chrono::milliseconds(2000)));
    uint32_t queued = 0;
    ASSERT_TRUE(serial::QueuedInput(port, queued));
    EXPECT_EQ(queued, 256u);
    std::vector<uint8_t> got(256);
    uint32_t read = 0;
    ASSERT_TRUE(serial::Read(port, got.data(), 256, read));
    EXPECT_EQ(read, 256u);
    EXPECT_EQ(got, all);

    // Towards the device: a frame full of line-control byte values.
    std::vector<uint8_t> frame = {0x49, 0x0A, 0x0D, 0x11, 0x13, 0x00, 0x7F, 0x03};
    // The last byte is the helper's 8-bit sum over the eight before it, giving a nine-byte frame
    // that must arrive unchanged with no protocol violation recorded.
    frame.push_back(testsupport::Sum8(frame.data(), frame.size()));
    uint32_t written = 0;
    ASSERT_TRUE(serial::Write(port, frame.data(), static_cast<uint32_t>(frame.size()), written));
    EXPECT_EQ(written, frame.size());
    ASSERT_TRUE(sim.WaitForFrames(1, std::chrono::milliseconds(2000)));
    EXPECT_EQ(sim.Frames()[0].bytes, frame);
    EXPECT_TRUE(sim.Violations().empty());
    EXPECT_TRUE(serial::Close(port));
}

TEST_F(SerialPortTest, AnOpenPortIsExclusiveAndReopensAtOnce)
{
    serial::Handle first = serial::Open("COM2");
    ASSERT_NE(first, serial::kInvalidHandle);
    // A second open fails while the first handle is still held.
    EXPECT_EQ(serial::Open("COM2"), serial::kInvalidHandle);
    EXPECT_TRUE(serial::Close(first));
    serial::Handle again = serial::Open("COM2");
    EXPECT_NE(again, serial::kInvalidHandle);
    serial::Close(again);
}

TEST_F(SerialPortTest, InputWaitingBeforeTheOpenIsDiscarded)
{
    sim.SendBytes({0x22, 0x22});
    ASSERT_TRUE(sim.WaitForQueuedInput(2, std::chrono::milliseconds(2000)));
    serial::Handle port = serial::Open("COM2");
    // 99 is a sentinel: a call that left the value untouched would not pass as 0.
    uint32_t queued = 99;
    ASSERT_TRUE(serial::QueuedInput(port, queued));
    EXPECT_EQ(queued, 0u);
    serial::Close(port);
}

TEST_F(SerialPortTest, MissingDevicesAndFilesThatAreNoTerminalDoNotOpen)
{
    EXPECT_EQ(serial::Open("COM7"), serial::kInvalidHandle);
    std::ofstream(folder + "/plain") << "x";
    // COM6 links to a regular file, which is no terminal. COM7 has no device, and COM9 is outside
    // the name range.
    std::filesystem::create_symlink(folder + "/plain", folder + "/COM6");
    EXPECT_EQ(serial::Open("COM6"), serial::kInvalidHandle);
    EXPECT_EQ(serial::Open("COM9"), serial::kInvalidHandle);
}

TEST_F(SerialPortTest, SettingsATerminalCannotHonourAreRefused)
{
    serial::Handle port = serial::Open("COM2");
    serial::CommState good;
    ASSERT_TRUE(serial::GetState(port, good));
    good.BaudRate = 38400;
    ASSERT_TRUE(serial::SetState(port, good));
    struct Row {
        const char* what;
        void (*change)(serial::CommState&);
    };
    const Row rows[] = {
        {"unknown rate", [](serial::CommState& s) { s.BaudRate = 12345; }},
        {"1.5 stop bits", [](serial::CommState& s) { s.StopBits = serial::ONE5STOPBITS; }},
        {"mark parity", [](serial::CommState& s) { s.Parity = serial::MARKPARITY; }},
        {"9 data bits", [](serial::CommState& s) { s.ByteSize = 9; }},
        {"DSR flow control", [](serial::CommState& s) { s.fOutxDsrFlow = true; }},
        {"NUL stripping", [](serial::CommState& s) { s.fNull = true; }},
        {"text mode", [](serial::CommState& s) { s.fBinary = false; }},
        {"RTS toggling", [](serial::CommState& s) { s.fRtsControl = serial::RTS_CONTROL_TOGGLE; }},
    };
    for (const Row& row : rows) {
        // Each row starts from the accepted baseline and changes one field, so each refusal comes
        // from that field alone.
        serial::CommState state = good;
        row.change(state);
        EXPECT_FALSE(serial::SetState(port, state)) << row.what;
    }
    serial::Close(port);
}

TEST_F(SerialPortTest, TheSystemOpenerGivesTerminalPortsSetAsThePumpNeedsThem)
{
    EXPECT_EQ(serial::SystemPorts().Open("COM7"), nullptr);
    std::unique_ptr<serial::Port> port = serial::SystemPorts().Open("COM2");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->MaxBaud(), serial::BAUD_USER);
    ASSERT_TRUE(port->Configure38400());
    const serial::Handle handle = testsupport::FaultyPorts::NativeHandle(port.get());
    serial::CommState state;
    ASSERT_TRUE(serial::GetState(handle, state));
    EXPECT_EQ(state.BaudRate, 38400u);
    EXPECT_EQ(state.ByteSize, 8);
    EXPECT_EQ(state.Parity, serial::NOPARITY);
    EXPECT_EQ(state.StopBits, serial::ONESTOPBIT);
    EXPECT_FALSE(state.fOutX || state.fInX || state.fOutxCtsFlow);
    // A second open fails while the first port is held; after two Close calls, the next open
    // succeeds.
    EXPECT_EQ(serial::SystemPorts().Open("COM2"), nullptr); // held
    port->Close();
    port->Close(); // a second close does nothing
    EXPECT_NE(serial::SystemPorts().Open("COM2"), nullptr);
}

TEST_F(SerialPortTest, TestFaultsReachTheCallers)
{
    testsupport::FaultyPorts ports;
    std::unique_ptr<serial::Port> port = ports.Open("COM2");
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->Configure38400());
    // Fields not named keep their defaults. writeNothing makes Write report success with 0 bytes
    // written, and failQueuedInput fails the call and zeroes the count.
    ports.SetFaults(
        {.maxBaud = serial::BAUD_9600, .failConfigure = true, .writeNothing = true, .failQueuedInput = true});
    EXPECT_EQ(port->MaxBaud(), serial::BAUD_9600);
    EXPECT_FALSE(port->Configure38400());
    uint32_t queued = 7, written = 7;
    EXPECT_FALSE(port->QueuedInput(queued));
    EXPECT_EQ(queued, 0u);
    const uint8_t frame[] = {0x42, 0x42};
    EXPECT_TRUE(port->Write(frame, 2, written));
    EXPECT_EQ(written, 0u);
    ports.SetFaults({.failWrite = true});
    EXPECT_FALSE(port->Write(frame, 2, written));
    // Empty faults restore the real behaviour, so MaxBaud is BAUD_USER again.
    ports.SetFaults({});
    EXPECT_EQ(port->MaxBaud(), serial::BAUD_USER);
    port->Close();
}

TEST_F(SerialPortTest, AWriteToAnUnpluggedDeviceFails)
{
    serial::Handle port = OpenRaw();
    // The device is removed after the port was opened and configured, so the write fails on a
    // handle that was valid.
    sim.Unplug();
    const uint8_t frame[] = {0x42, 0x42};
    uint32_t written = 0;
    EXPECT_FALSE(serial::Write(port, frame, 2, written));
    serial::Close(port);
}
