#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/PumpSimulator.h"
#include "platform/core/SerialPort.h"
#include "tests/support/TestEnvironment.h"

namespace {

class SerialPortTest : public ::testing::Test {
protected:
    SerialPortTest() { setenv("NUVOLEX_PORT_DIR", folder.c_str(), 1); }
    ~SerialPortTest() override
    {
        serial::SetFaultsForTest({});
        unsetenv("NUVOLEX_PORT_DIR");
    }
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
        EXPECT_TRUE(serial::SetState(port, state));
        return port;
    }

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
    for (const char* bad : {"COM0", "COM9", "COM10", "com1", "COM", "/dev/ttyS0", "COM1/.."})
        EXPECT_EQ(serial::ResolvePortName(bad), "") << bad;
    setenv("NUVOLEX_PORT_DIR", "", 1);
    EXPECT_EQ(serial::PortFolder(), "/etc/nuvolexa/ports");
    unsetenv("NUVOLEX_PORT_DIR");
    EXPECT_EQ(serial::PortFolder(), "/etc/nuvolexa/ports");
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
    uint32_t queued = 99;
    ASSERT_TRUE(serial::QueuedInput(port, queued));
    EXPECT_EQ(queued, 0u);
    serial::Close(port);
}

TEST_F(SerialPortTest, MissingDevicesAndFilesThatAreNoTerminalDoNotOpen)
{
    EXPECT_EQ(serial::Open("COM7"), serial::kInvalidHandle);
    std::ofstream(folder + "/plain") << "x";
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
        serial::CommState state = good;
        row.change(state);
        EXPECT_FALSE(serial::SetState(port, state)) << row.what;
    }
    serial::Close(port);
}

TEST_F(SerialPortTest, TestFaultsReachTheCallers)
{
    serial::Handle port = OpenRaw();
    serial::Faults faults;
    faults.maxBaud = serial::BAUD_9600;
    faults.failSetState = true;
    faults.failQueuedInput = true;
    faults.writeNothing = true;
    serial::SetFaultsForTest(faults);
    serial::CommProperties properties;
    EXPECT_TRUE(serial::GetProperties(port, properties));
    EXPECT_EQ(properties.dwMaxBaud, serial::BAUD_9600);
    serial::CommState state;
    serial::GetState(port, state);
    EXPECT_FALSE(serial::SetState(port, state));
    uint32_t queued = 7, written = 7;
    EXPECT_FALSE(serial::QueuedInput(port, queued));
    EXPECT_EQ(queued, 0u);
    const uint8_t frame[] = {0x42, 0x42};
    EXPECT_TRUE(serial::Write(port, frame, 2, written));
    EXPECT_EQ(written, 0u);
    faults = {};
    faults.failWrite = true;
    serial::SetFaultsForTest(faults);
    EXPECT_FALSE(serial::Write(port, frame, 2, written));
    serial::SetFaultsForTest({});
    EXPECT_TRUE(serial::GetProperties(port, properties));
    EXPECT_EQ(properties.dwMaxBaud, serial::BAUD_USER);
    serial::Close(port);
}

TEST_F(SerialPortTest, AWriteToAnUnpluggedDeviceFails)
{
    serial::Handle port = OpenRaw();
    sim.Unplug();
    const uint8_t frame[] = {0x42, 0x42};
    uint32_t written = 0;
    EXPECT_FALSE(serial::Write(port, frame, 2, written));
    serial::Close(port);
}
