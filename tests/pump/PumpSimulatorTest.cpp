// The simulator checks what it receives: tests that rely on it must be able
// to trust that every frame the link wrote was well formed.
#include <gtest/gtest.h>

#include <thread>

#include "tests/pump/PumpLinkFixture.h"

using testsupport::PumpSimulator;

namespace {

// Fixture for tests that talk to the simulator over a real port handle. Members are built in
// declaration order: the temp folder first, then the port directory under it, then the environment
// variable, then the simulator built on that folder with the number 5. SetUp then starts the
// simulator and opens "COM5".
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start runs before Open so that the port exists when it is opened. The Unplug test shows
        // that Open returns kInvalidHandle while the port is absent.
        sim.Start();
        port = serial::Open("COM5");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an invalid
        // handle.
        ASSERT_NE(port, serial::kInvalidHandle);
        serial::CommState state;
        serial::GetState(port, state);
        state.BaudRate = 38400;
        // XON/XOFF is off in both directions and DTR/RTS are held disabled, so bytes with the
        // flow-control character values pass through as plain data.
        state.fOutX = state.fInX = false;
        state.fDtrControl = serial::DTR_CONTROL_DISABLE;
        state.fRtsControl = serial::RTS_CONTROL_DISABLE;
        ASSERT_TRUE(serial::SetState(port, state));
    }
    // Closes whatever handle port holds at the end. In the Unplug test that is the handle reopened
    // after Replug.
    void TearDown() override { serial::Close(port); }

    // ASSERT_TRUE inside a void helper returns only from Send. The calling test goes on running
    // and is marked failed.
    void Send(const std::vector<uint8_t>& bytes)
    {
        uint32_t written = 0;
        ASSERT_TRUE(serial::Write(port, bytes.data(), static_cast<uint32_t>(bytes.size()), written));
    }

    // Waits up to 2 s for the simulator to report at least count bytes queued for the port, then
    // reads them. On a timeout it returns an empty vector. A short read shrinks the result to the
    // bytes Read delivered, so a missing byte shows up as a length mismatch rather than as zero
    // padding.
    std::vector<uint8_t> Receive(size_t count)
    {
        std::vector<uint8_t> bytes(count);
        if (!sim.WaitForQueuedInput(count, std::chrono::milliseconds(2000))) return {};
        uint32_t read = 0;
        serial::Read(port, bytes.data(), static_cast<uint32_t>(count), read);
        bytes.resize(read);
        return bytes;
    }

    // Polls about once a millisecond for at most 1000 rounds. It then answers from a fresh read,
    // so a violation recorded during the last sleep still counts.
    bool WaitForViolations(size_t count)
    {
        for (int i = 0; i < 1000 && sim.Violations().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return sim.Violations().size() >= count;
    }

    testsupport::TempDataFolder data;
    std::string folder = data.Root() + "/ports";
    ScopedEnv env{"NUVOLEX_PORT_DIR", folder};
    PumpSimulator sim{folder, 5};
    serial::Handle port = serial::kInvalidHandle;
};

} // namespace

TEST(SimulatorFramesTest, LengthByFirstByte)
{
    struct Row {
        int code;
        int length;
    };
    // Each row gives the whole frame length for a first byte, checksum included. For example, 0xE4
    // gives 4, matching E4 24 00 08 in the exchange test. A row with 0 lists a byte for which the
    // function gives no frame length.
    const Row rows[] = {{0x12, 2},  {0x42, 2},  {0x82, 2},  {0xA2, 2},  {0xB2, 2},  {0xD2, 2},  {0xE2, 2},  {0x43, 3},
                        {0xE4, 4},  {0x49, 9},  {0x72, 2},  {0x73, 11}, {0x76, 38}, {0xAB, 11}, {0x5D, 13}, {0xCD, 13},
                        {0x8E, 14}, {0xCE, 14}, {0xDE, 14}, {0x44, 0},  {0x77, 0},  {0xE5, 0},  {0x00, 0},  {0x22, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(testsupport::FrameLengthOfCode(row.code), row.length) << row.code;
}

TEST(SimulatorFramesTest, FieldDecoders)
{
    const uint8_t drive[] = {0x00, 0x40, 0x02}; // 144 000
    EXPECT_EQ(testsupport::DecodeDriveValue(drive), 144000u);
    const uint8_t drive2[] = {0x90, 0x39, 0x00}; // 14 400
    EXPECT_EQ(testsupport::DecodeDriveValue(drive2), 14400u);
    const uint8_t minute[] = {0x3C, 0x00, 0x00};
    EXPECT_EQ(testsupport::Decode24(minute), 60u);
    const uint8_t past[] = {0x00, 0x00, 0x80};
    EXPECT_TRUE(testsupport::IsPastMarker(past));
    // The address text is built from bytes 1 and 2 with byte 1 as the low half: 34 01 reads as
    // 0x0134. The last byte does not appear in the text.
    EXPECT_EQ(testsupport::DescribeFrame({0xE4, 0x34, 0x01, 0x19}), "E4 read address=0x0134");
    EXPECT_EQ(testsupport::DescribeFrame({0x43, 0x87, 0xCA}), "43 start mode=87");
}

// One write holds two frames, so the simulator must cut the stream by the length of each first
// byte. The last byte of each frame is the low 8 bits of the sum of the bytes before it: E4+24+00
// = 0x108, sent as 08.
TEST_F(SimulatorTest, WellFormedFramesAreRecordedAndAnswered)
{
    Send({0x42, 0x42, 0xE4, 0x24, 0x00, 0x08});
    ASSERT_TRUE(sim.WaitForFrames(2, std::chrono::milliseconds(2000)));
    EXPECT_EQ(sim.Frames()[0].bytes, (std::vector<uint8_t>{0x42, 0x42}));
    EXPECT_EQ(sim.Frames()[1].Describe(), "E4 read address=0x0024");
    // The two replies arrive back to back: 2 bytes for the 42 frame, then 10 for the E4 read. The
    // E4 reply also ends in its sum (0xEA plus eight zeros gives 0xEA).
    EXPECT_EQ(Receive(12), (std::vector<uint8_t>{0x42, 0x42, 0xEA, 0, 0, 0, 0, 0, 0, 0, 0, 0xEA}));
    EXPECT_TRUE(sim.Violations().empty());
}

// The three violations are listed in the order the bytes arrived. The right sum for 43 87 is 0xCA,
// so CB is one off. E4 4E is only 2 of the 4 bytes an E4 frame needs.
TEST_F(SimulatorTest, UnknownBytesBadSumsAndIncompleteFramesAreViolations)
{
    Send({0x99});             // starts no frame
    Send({0x43, 0x87, 0xCB}); // wrong sum: not answered
    Send({0xE4, 0x4E});       // never completed
    ASSERT_TRUE(WaitForViolations(3));
    std::vector<std::string> v = sim.Violations();
    EXPECT_NE(v[0].find("unknown first byte"), std::string::npos);
    EXPECT_NE(v[1].find("bad sum"), std::string::npos);
    EXPECT_NE(v[2].find("incomplete"), std::string::npos);
    // Only the bad-sum frame is recorded; neither the lone 0x99 nor the fragment is. A status of 0
    // shows that the 43 was not acted on, since an accepted 43 87 sets 0x20 in the next test.
    EXPECT_EQ(sim.Frames().size(), 1u); // the frame with the bad sum is recorded
    EXPECT_EQ(sim.State().status, 0);   // and not carried out
    // Starting from 99 means a QueuedInput that writes nothing cannot pass. A count of 0 shows
    // that no reply was sent to any of the three.
    uint32_t queued = 99;
    serial::QueuedInput(port, queued);
    EXPECT_EQ(queued, 0u);

    // Once replies to bad sums are on, the frame 42 43 gets a 2-byte reply instead of silence,
    // although its right sum would be 0x42.
    sim.SetReplyToBadSum(true);
    Send({0x42, 0x43});
    EXPECT_EQ(Receive(2), (std::vector<uint8_t>{0x3F, 0x43}));
}

TEST_F(SimulatorTest, StateModelFollowsTheCommands)
{
    // The frame literals leave out their last byte: exchange appends Sum8, so {0x43, 0x87} goes
    // out as 43 87 CA. replyLength is the full length of the expected reply.
    auto exchange = [&](std::vector<uint8_t> frame, size_t replyLength) {
        frame.push_back(testsupport::Sum8(frame.data(), frame.size()));
        Send(frame);
        return Receive(replyLength);
    };
    // Download start: a program is loaded.
    exchange({0x43, 0x87}, 3);
    EXPECT_EQ(sim.State().status, 0x20);
    EXPECT_EQ(sim.State().blockN[0], 0x20);
    // Activation: running.
    EXPECT_EQ(exchange({0xA2}, 2), (std::vector<uint8_t>{0xA2, 0xA2}));
    EXPECT_EQ(sim.State().blockDollar[0], 0x04);
    EXPECT_EQ(sim.State().flag10, 0x80);
    // A second activation is refused: already running.
    EXPECT_EQ(exchange({0xA2}, 2), (std::vector<uint8_t>{0x31, 0xA2}));
    // Stop for upload.
    exchange({0xB2}, 2);
    EXPECT_EQ(sim.State().status, 0x82);
    EXPECT_EQ(sim.State().blockDollar[0], 0);
    // Nothing loaded: activation refused with 0x32.
    EXPECT_EQ(exchange({0xA2}, 2), (std::vector<uint8_t>{0x32, 0xA2}));
    // Identity write, read back by E2.
    exchange({0x49, 0x15, 0xCD, 0x5B, 0x07, 0x00, 0xE8, 0x03}, 9);
    // The E2 reply is 12 bytes, the last being Sum8 of the first 11. Bytes 1 to 4 carry the value
    // written by the 49 frame, lowest byte first: 15 CD 5B 07 is 0x075BCD15, which is 123456789.
    std::vector<uint8_t> identity = exchange({0xE2}, 12);
    ASSERT_EQ(identity.size(), 12u);
    EXPECT_EQ(identity[0], 0xFC);
    // identity[4] is widened to uint32_t before the 24-bit shift; the other bytes are promoted to
    // int, where a byte of 0x80 or more shifted by 24 would reach the sign bit.
    EXPECT_EQ(identity[1] | identity[2] << 8 | identity[3] << 16 | uint32_t(identity[4]) << 24, 123456789u);
    EXPECT_EQ(identity[6], 0x82);
    EXPECT_EQ(identity[10], 0x80);
    EXPECT_EQ(identity[11], testsupport::Sum8(identity.data(), 11));
    // The 49 frame's last two value bytes, E8 03, give 0x03E8, which is 1000.
    EXPECT_EQ(sim.State().calibrationFactor, 1000);
    EXPECT_TRUE(sim.Violations().empty());
}

TEST_F(SimulatorTest, UnplugRemovesThePortAndReplugRestoresIt)
{
    // The port is closed first so that no handle is held while the device is removed. After Replug
    // the new handle goes back into port for TearDown.
    serial::Close(port);
    sim.Unplug();
    EXPECT_EQ(serial::Open("COM5"), serial::kInvalidHandle);
    sim.Replug();
    port = serial::Open("COM5");
    EXPECT_NE(port, serial::kInvalidHandle);
}

TEST_F(SimulatorTest, DelayedAndSplitRepliesKeepTheirTiming)
{
    using namespace std::chrono;
    // The Delay fault holds the reply back; the elapsed time is measured from before Send and must
    // be at least 50 ms.
    sim.Inject({testsupport::SimFaultKind::Delay, 0, 50});
    auto sent = steady_clock::now();
    Send({0x42, 0x42});
    EXPECT_EQ(Receive(2), (std::vector<uint8_t>{0x42, 0x42}));
    EXPECT_GE(steady_clock::now() - sent, milliseconds(50));

    // With the Split fault, the 12-byte E2 reply arrives as 5 bytes and then 7. Each Receive waits
    // only for its own part, and the whole exchange still takes at least 40 ms.
    sim.Inject({testsupport::SimFaultKind::Split, 5, 40});
    sent = steady_clock::now();
    Send({0xE2, 0xE2});
    EXPECT_EQ(Receive(5).size(), 5u);
    EXPECT_EQ(Receive(7).size(), 7u);
    EXPECT_GE(steady_clock::now() - sent, milliseconds(40));
}
