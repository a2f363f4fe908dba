/*
 * Tests the pump link against a simulated pump. A link builds a frame from the current code in its
 * command list and writes it. Each PollReply then returns 0 while the reply is incomplete and 1
 * once the command has ended, and m_bReplyError tells success from failure. Failures reach the
 * user as message ids, or, for a port that cannot be opened, through the owner's error list, which
 * a quiet owner leaves empty. The number of polls a command waits depends on the byte it sends,
 * and in a sequence the owner keeps a copy of the link's state and builds a fresh link from it for
 * each step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/DataFolder.h"
#include "platform/core/FileIo.h"

#include "tests/pump/PumpLinkFixture.h"
#include "resources/MessageIds.h"

using testsupport::SimFault;
using testsupport::SimFaultKind;
using testsupport::SimProfile;

namespace {

// Copies only the m_nTxLength bytes that were built, not the whole buffer.
std::vector<uint8_t> TxFrame(const CPumpComm& link)
{
    return std::vector<uint8_t>(link.m_txBuffer.begin(), link.m_txBuffer.begin() + link.m_nTxLength);
}

// The state that every ended command leaves, whether it passed or failed: port released, no reply
// awaited, no command active and the poll count back to zero.
void ExpectCommandEnded(const CPumpComm& link)
{
    EXPECT_EQ(link.m_pPort, nullptr);
    EXPECT_EQ(link.m_bAwaitingReply, 0);
    EXPECT_EQ(link.m_bCommandActive, 0);
    EXPECT_EQ(link.m_nPollCount, 0);
}

} // namespace

// Adds the integer fields so that any one left non-zero fails the single check.
TEST(PumpLinkStateTest, AFreshStateIsIdleAndZero)
{
    PumpLinkState s;
    EXPECT_EQ(s.m_pPort, nullptr);
    EXPECT_EQ(s.m_bCommandActive + s.m_bAwaitingReply + s.m_nTxLength + s.m_nRxCount + s.m_nCommandIndex +
                  s.m_bReplyError + s.m_nFrameFlag + s.m_nPreDriveVariant + s.m_nPollCount + s.m_nStartMode +
                  s.m_nSegmentIndex,
              0);
    EXPECT_EQ(s.m_nLeadInSeconds, 0u);
    for (uint8_t b : s.m_txBuffer)
        EXPECT_EQ(b, 0);
    for (uint8_t b : s.m_rxBuffer)
        EXPECT_EQ(b, 0);
    for (uint8_t b : s.m_commandList)
        EXPECT_EQ(b, 0);
}

// Three limits: 10 for the short frames, the 0x12 status request included, 25 for a second set,
// and 80 for the read codes and the other codes listed.
TEST(PumpLinkStateTest, PollLimitsByFrameCode)
{
    for (int code : {0x12, 0x42, 0x43, 0x82, 0xA2, 0xB2, 0xD2})
        EXPECT_EQ(CPumpComm::PollLimit(code), 10) << code;
    for (int code : {0x49, 0x5D, 0x8E, 0xAB, 0xCD, 0xCE, 0xDE})
        EXPECT_EQ(CPumpComm::PollLimit(code), 25) << code;
    // The command codes 0x44, 0x6A, 0x8F and 0x9B are never sent as such.
    for (int code : {0x72, 0x73, 0x76, 0xE2, 0xE4, 0x44, 0x6A, 0x8F, 0x9B})
        EXPECT_EQ(CPumpComm::PollLimit(code), 80) << code;
}

// Each frame ends with the low byte of the sum of the bytes before it: 0x43 + 0x87 = 0xCA, and
// 0xE4 + 0x4E + 0x00 = 0x132, sent as 0x32. Codes 0xE5 and 0xE6 go out as a 0xE4 read of a fixed
// address, and 0x44 goes out as 0x43 with a zero mode byte.
TEST_F(PumpLinkTest, ShortFramesAreSentExactlyAndTheirRepliesPass)
{
    struct Row {
        uint8_t code;
        int startMode;
        std::vector<uint8_t> frame;
        uint32_t replyLength;
    };
    const Row rows[] = {
        {0x42, 0, {0x42, 0x42}, 2},
        {0x82, 0, {0x82, 0x82}, 2},
        {0xA2, 0, {0xA2, 0xA2}, 2},
        {0xB2, 0, {0xB2, 0xB2}, 2},
        {0xD2, 0, {0xD2, 0xD2}, 2},
        {0xE2, 0, {0xE2, 0xE2}, 12},
        {0x43, 0x87, {0x43, 0x87, 0xCA}, 3},
        {0x43, 7, {0x43, 0x07, 0x4A}, 3},
        {0x44, 0x87, {0x43, 0x00, 0x43}, 3}, // the stop ignores the mode
        {0xE5, 0, {0xE4, 0x4E, 0x00, 0x32}, 10},
        {0xE6, 0, {0xE4, 0x24, 0x00, 0x08}, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << int(row.code));
        sim.SetProfile(SimProfile::Programmed); // so that the activation is accepted
        sim.ClearFrames();
        CPumpComm link(owner);
        link.m_nStartMode = row.startMode;
        StartCommand(link, {row.code});
        EXPECT_EQ(TxFrame(link), row.frame);
        ASSERT_TRUE(sim.WaitForFrames(1, kWait));
        EXPECT_EQ(sim.Frames()[0].bytes, row.frame);
        ASSERT_TRUE(WaitQueued(link, row.replyLength));
        // A reply of exactly the expected length ends the command on the first poll.
        EXPECT_EQ(link.PollReply(), 1);
        EXPECT_EQ(link.m_bReplyError, 0);
        EXPECT_EQ(link.m_nRxCount, static_cast<int>(row.replyLength));
        ExpectCommandEnded(link);
        EXPECT_EQ(owner.commInProgress, 1); // the owner clears it when its sequence ends
    }
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_TRUE(owner.commErrors.empty());
}

// Code 0xE4 takes its address from the working record when the frame is built, so storing a new
// address before each link changes the frame; the address goes out low byte first, 0x0134 as 34
// 01.
TEST_F(PumpLinkTest, ReadBlockTakesItsAddressFromTheWorkingRecordAtBuildTime)
{
    testsupport::SimPumpState state = sim.State();
    state.calibrationFactor = 0x1234;
    state.blockN = {0x20, 0x08, 0, 0, 0, 0, 0, 0};
    sim.SetState(state);
    struct Row {
        uint32_t address;
        std::vector<uint8_t> frame;
        std::vector<uint8_t> reply;
    };
    const Row rows[] = {
        {0x004E, {0xE4, 0x4E, 0x00, 0x32}, {0xEA, 0x20, 0x08, 0, 0, 0, 0, 0, 0, 0x12}},
        {0x0134, {0xE4, 0x34, 0x01, 0x19}, {0xEA, 0, 0, 0, 0, 0, 0x34, 0x12, 0, 0x30}},
    };
    // The simulator's block and calibration factor appear in the replies, 0x1234 as 34 12 with the
    // low byte first, and the last byte is again the sum's low byte: 0xEA + 0x34 + 0x12 = 0x130,
    // giving 0x30.
    for (const Row& row : rows) {
        StoreLinkSettings(2, row.address);
        sim.ClearFrames();
        CPumpComm link(owner);
        ASSERT_EQ(RunCommand(link, {0xE4}, 10), 1);
        EXPECT_EQ(sim.Frames().at(0).bytes, row.frame);
        EXPECT_EQ(link.m_bReplyError, 0);
        ASSERT_EQ(link.m_nRxCount, 10);
        EXPECT_EQ(std::vector<uint8_t>(link.m_rxBuffer.begin(), link.m_rxBuffer.begin() + 10), row.reply);
    }
    EXPECT_TRUE(messages.ids.empty());
}

// The limit follows the byte actually written: 0x44, sent as 0x43, waits 10 polls, and 0xE5 and
// 0xE6, sent as 0xE4, wait 80.
TEST_F(PumpLinkTest, PollLimitIsKeyedByTheByteSent)
{
    struct Row {
        uint8_t code;
        int limit;
    };
    const Row rows[] = {{0x42, 10}, {0x43, 10}, {0x44, 10}, {0x82, 10}, {0xA2, 10}, {0xB2, 10},
                        {0xD2, 10}, {0xE2, 80}, {0xE4, 80}, {0xE5, 80}, {0xE6, 80}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << int(row.code));
        messages.ids.clear();
        // Hold keeps the reply back, so every poll up to the limit finds nothing.
        sim.Inject({SimFaultKind::Hold});
        CPumpComm link(owner);
        SendAndAwaitFrame(link, {row.code});
        for (int poll = 1; poll < row.limit; ++poll)
            ASSERT_EQ(link.PollReply(), 0) << poll;
        EXPECT_EQ(link.m_nPollCount, row.limit - 1);
        EXPECT_TRUE(messages.ids.empty());
        // The poll that reaches the limit ends the command with an error and the communication
        // message, and no message appears before it.
        EXPECT_EQ(link.PollReply(), 1);
        EXPECT_EQ(link.m_bReplyError, 1);
        EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kCommError});
        ExpectCommandEnded(link);
        // The late reply waits in the closed port's queue until the next open.
        ASSERT_TRUE(sim.WaitForQueuedInput(sim.Release(), kWait));
        sim.ClearFrames();
    }
}

// A held reply released after limit - 1 empty polls is read on the last poll and passes.
TEST_F(PumpLinkTest, AReplyCompleteAtTheLastPollStillPasses)
{
    for (uint8_t code : {uint8_t(0x43), uint8_t(0xE2)}) {
        SCOPED_TRACE(int(code));
        int limit = CPumpComm::PollLimit(code);
        sim.Inject({SimFaultKind::Hold});
        CPumpComm link(owner);
        link.m_nStartMode = 0x87;
        SendAndAwaitFrame(link, {code});
        link.m_bReplyError = 1; // left from an earlier command: every poll starts clean
        for (int poll = 1; poll < limit; ++poll) {
            ASSERT_EQ(link.PollReply(), 0);
            ASSERT_EQ(link.m_bReplyError, 0);
        }
        sim.Release();
        ASSERT_TRUE(WaitQueued(link, code == 0xE2 ? 12 : 3));
        EXPECT_EQ(link.PollReply(), 1);
        EXPECT_EQ(link.m_bReplyError, 0);
    }
    EXPECT_TRUE(messages.ids.empty());
}

// Read replies pass only with exactly 12 bytes for 0xE2 or 10 for the 0xE4 reads, and the expected
// first byte. A longer or wrongly headed reply fails at once with the transfer message, while a
// short one is polled to the limit and fails with the communication message.
TEST_F(PumpLinkTest, ReadRepliesMustHaveTheirExactLengthAndFirstByte)
{
    struct Row {
        const char* what;
        uint8_t code;
        std::vector<SimFault> faults;
        uint32_t queued;
        int error;
        std::vector<unsigned> messages;
    };
    const Row rows[] = {
        {"E2: 12 bytes", 0xE2, {}, 12, 0, {}},
        {"E2: wrong reply sum is not checked", 0xE2, {{SimFaultKind::WrongSum}}, 12, 0, {}},
        {"E2: 13 bytes", 0xE2, {{SimFaultKind::Long, 0x00}}, 13, 1, {msg::kTransferFailed}},
        {"E2: wrong first byte", 0xE2, {{SimFaultKind::WrongFirstByte, 0xFD}}, 12, 1, {msg::kTransferFailed}},
        {"E2: 11 bytes wait for the poll limit", 0xE2, {{SimFaultKind::Short}}, 11, 1, {msg::kCommError}},
        {"E4: 10 bytes", 0xE5, {}, 10, 0, {}},
        {"E4: wrong reply sum is not checked", 0xE5, {{SimFaultKind::WrongSum}}, 10, 0, {}},
        {"E4: 11 bytes", 0xE5, {{SimFaultKind::Long, 0x00}}, 11, 1, {msg::kTransferFailed}},
        {"E4: wrong first byte", 0xE6, {{SimFaultKind::WrongFirstByte, 0xEB}}, 10, 1, {msg::kTransferFailed}},
        {"E4: 9 bytes wait for the poll limit", 0xE6, {{SimFaultKind::Short}}, 9, 1, {msg::kCommError}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        messages.ids.clear();
        for (const SimFault& fault : row.faults)
            sim.Inject(fault);
        CPumpComm link(owner);
        StartCommand(link, {row.code});
        ASSERT_TRUE(WaitQueued(link, row.queued));
        const uint32_t expected = row.code == 0xE2 ? 12 : 10;
        int polls = 1;
        while (link.PollReply() == 0)
            ++polls;
        // Rows short of the expected length take all 80 polls; the others end on the first.
        EXPECT_EQ(polls, row.queued < expected ? 80 : 1);
        EXPECT_EQ(link.m_bReplyError, row.error);
        EXPECT_EQ(messages.ids, row.messages);
        ExpectCommandEnded(link);
    }
}

// The short commands are answered with an echo of the frame; extra bytes pass only while they are
// zero, and a changed byte or a byte before the echo fails with the transfer message.
TEST_F(PumpLinkTest, EchoMustMatchTheFrameAndMayOnlyBeFollowedByZeros)
{
    struct Row {
        const char* what;
        SimFault fault;
        uint32_t queued;
        int error;
    };
    const Row rows[] = {
        {"echo and a 00", {SimFaultKind::Long, 0x00}, 3, 0},
        {"echo and a 01", {SimFaultKind::Long, 0x01}, 3, 1},
        {"corrupted sum byte", {SimFaultKind::CorruptByte, 1}, 2, 1},
        {"corrupted first byte", {SimFaultKind::CorruptByte, 0}, 2, 1},
        {"a stray byte before the echo", {SimFaultKind::StrayBytes, 1}, 3, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        messages.ids.clear();
        sim.Inject(row.fault);
        CPumpComm link(owner);
        // RunCommand is given the number of bytes to wait for, so m_nRxCount shows that the whole
        // queue was read, extra bytes included.
        ASSERT_EQ(RunCommand(link, {0x42}, row.queued), 1);
        EXPECT_EQ(link.m_nRxCount, static_cast<int>(row.queued));
        EXPECT_EQ(link.m_bReplyError, row.error);
        EXPECT_EQ(messages.ids, row.error ? std::vector<unsigned>{msg::kTransferFailed} : std::vector<unsigned>{});
    }
}

// Split delivers one byte first: the poll that sees only that byte returns 0 with m_nRxCount 1 and
// one poll used, and the poll after the rest arrives ends the command without an error.
TEST_F(PumpLinkTest, ASplitReplyIsReadOnlyWhenComplete)
{
    sim.Inject({SimFaultKind::Split, 1});
    CPumpComm link(owner);
    link.m_nStartMode = 0x83;
    StartCommand(link, {0x43});
    ASSERT_TRUE(WaitQueued(link, 1));
    EXPECT_EQ(link.PollReply(), 0);
    EXPECT_EQ(link.m_nRxCount, 1);
    EXPECT_EQ(link.m_nPollCount, 1);
    sim.Release();
    ASSERT_TRUE(WaitQueued(link, 3));
    EXPECT_EQ(link.PollReply(), 1);
    EXPECT_EQ(link.m_bReplyError, 0);
    EXPECT_TRUE(messages.ids.empty());
}

// An error reply padded to the command's full length ends the command with m_bReplyError set and
// the error byte kept first in the buffer, but it raises no message.
TEST_F(PumpLinkTest, ErrorRepliesEndTheCommandWithoutAMessage)
{
    struct Row {
        uint8_t code;
        int errorByte;
        uint32_t length;
    };
    for (Row row : {Row{0x43, 0x3A, 3}, Row{0xE2, 0x31, 12}, Row{0xE4, 0x3F, 10}, Row{0xB2, 0x30, 2}}) {
        SCOPED_TRACE(int(row.code));
        sim.Inject({SimFaultKind::ErrorReply, row.errorByte});
        CPumpComm link(owner);
        ASSERT_EQ(RunCommand(link, {row.code}, row.length), 1);
        EXPECT_EQ(link.m_bReplyError, 1);
        EXPECT_EQ(link.m_rxBuffer[0], row.errorByte);
        ExpectCommandEnded(link);
    }
    EXPECT_TRUE(messages.ids.empty());

    // A lone error byte is shorter than the reply and is never read.
    sim.Inject({SimFaultKind::ErrorReplyUnpadded, 0x3A});
    CPumpComm link(owner);
    StartCommand(link, {0x43});
    ASSERT_TRUE(WaitQueued(link, 1));
    int polls = 1;
    // Only the single byte arrives, so 0x43 waits out its limit of 10 polls and then reports the
    // communication error.
    while (link.PollReply() == 0)
        ++polls;
    EXPECT_EQ(polls, 10);
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kCommError});
}

// While a reply is awaited a second WriteFrame returns 0 with the busy message and sends nothing,
// and the first reply is still read normally.
TEST_F(PumpLinkTest, ASecondWriteWhileAReplyIsAwaitedIsRefused)
{
    CPumpComm link(owner);
    ASSERT_EQ(link.OpenPort(), 1);
    link.BuildStatusRequest();
    EXPECT_EQ(TxFrame(link), (std::vector<uint8_t>{0x12, 0x12}));
    ASSERT_EQ(link.WriteFrame(), 1);
    EXPECT_EQ(link.WriteFrame(), 0);
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kCommBusy});
    EXPECT_EQ(link.m_bAwaitingReply, 1); // the first frame's reply is still awaited
    ASSERT_TRUE(WaitQueued(link, 2));
    EXPECT_EQ(link.PollReply(), 1);
    EXPECT_EQ(link.m_bReplyError, 0);
    EXPECT_EQ(sim.Frames().size(), 1u);
}

// Without OpenPort the write fails and leaves nothing awaited; a poll with a command active ends
// that command with an error, and each of the two calls reports the port-not-opened message.
TEST_F(PumpLinkTest, WritesAndPollsOnAClosedPortReport61573)
{
    CPumpComm link(owner);
    link.BuildStatusRequest();
    EXPECT_EQ(link.WriteFrame(), 0);
    EXPECT_EQ(link.m_bAwaitingReply, 0);
    link.m_bCommandActive = 1;
    EXPECT_EQ(link.PollReply(), 1);
    EXPECT_EQ(link.m_bReplyError, 1);
    ExpectCommandEnded(link);
    EXPECT_EQ(messages.ids, (std::vector<unsigned>{msg::kPortNotOpened, msg::kPortNotOpened}));
}

// Port indexes run from 0 to 7, so 8 and -1 fail like an unplugged device; the owner is told of no
// usable port unless it is quiet, and no message id is shown either way.
TEST_F(PumpLinkTest, APortThatCannotBeOpenedShowsCaseOneUnlessQuiet)
{
    struct Row {
        const char* what;
        int comPort;
        bool unplugged;
    };
    for (Row row : {Row{"device unplugged", 2, true}, Row{"index 8", 8, false}, Row{"index -1", -1, false}}) {
        for (int quiet : {0, 1}) {
            SCOPED_TRACE(testing::Message() << row.what << " quiet " << quiet);
            if (row.unplugged) sim.Unplug();
            StoreLinkSettings(row.comPort, 0x4E);
            owner.quiet = quiet;
            owner.commErrors.clear();
            CPumpComm link(owner);
            EXPECT_EQ(link.OpenPort(), 0);
            EXPECT_EQ(link.m_pPort, nullptr);
            EXPECT_EQ(owner.commErrors, quiet ? std::vector<int>{} : std::vector<int>{IPumpLinkOwner::kNoUsablePort});
            if (row.unplugged) sim.Replug();
        }
    }
    EXPECT_TRUE(messages.ids.empty());
}

// Index 0 reaches COM1 and 7 reaches COM8: the extra simulator listens on index + 1, and the
// fixture's own simulator sees no frame.
TEST_F(PumpLinkTest, ThePortIndexChoosesCom1ToCom8)
{
    for (int index : {0, 7}) {
        testsupport::PumpSimulator other(portFolder, index + 1);
        other.Start();
        StoreLinkSettings(index, 0x4E);
        CPumpComm link(owner);
        ASSERT_EQ(RunCommand(link, {0x42}, 2), 1);
        EXPECT_EQ(link.m_bReplyError, 0);
        EXPECT_EQ(other.Frames().size(), 1u) << index;
    }
    EXPECT_TRUE(sim.Frames().empty());
}

// With the registration file deleted, the link still reaches the fixture's simulator on the
// default port.
TEST_F(PumpLinkTest, WithoutARegistrationFileThePortIsTheDefaultCom3)
{
    ASSERT_TRUE(fileio::DeleteFile(datafolder::DataFilePath("micropump.sys")));
    CPumpComm link(owner);
    ASSERT_EQ(RunCommand(link, {0x42}, 2), 1);
    EXPECT_EQ(link.m_bReplyError, 0);
    EXPECT_EQ(sim.Frames().size(), 1u);
}

// With the device unplugged, SendCurrentCommand still returns 1 because the command is over: flags
// cleared, the owner's in-progress claim dropped and no usable port reported.
TEST_F(PumpLinkTest, AFailedSendClearsTheFlagsAndTheOwnersClaim)
{
    sim.Unplug();
    CPumpComm link(owner);
    link.m_commandList[0] = 0xE2;
    link.m_bCommandActive = 1;
    EXPECT_EQ(link.SendCurrentCommand(), 1);
    ExpectCommandEnded(link);
    EXPECT_EQ(owner.commInProgress, 0);
    EXPECT_EQ(owner.commErrors, std::vector<int>{IPumpLinkOwner::kNoUsablePort});
}

// With a quiet owner the send returns 0, leaves the command active and the owner's claim set,
// opens no port and writes no frame.
TEST_F(PumpLinkTest, NoSendWhileTheProbeHoldsThePort)
{
    owner.quiet = 1;
    CPumpComm link(owner);
    link.m_commandList[0] = 0xE2;
    link.m_bCommandActive = 1;
    EXPECT_EQ(link.SendCurrentCommand(), 0);
    EXPECT_EQ(owner.commInProgress, 1);
    EXPECT_EQ(link.m_bCommandActive, 1);
    EXPECT_EQ(link.m_pPort, nullptr);
    EXPECT_FALSE(sim.WaitForFrames(1, std::chrono::milliseconds(20)));
}

// Code 0x99 has no frame builder, so the command ends with no message and no owner error, and the
// port is closed again, as the later OpenPort shows.
TEST_F(PumpLinkTest, ACodeWithoutABuilderFailsSilently)
{
    CPumpComm link(owner);
    link.m_commandList = {0x42, 0x99};
    link.m_nCommandIndex = 1;
    link.m_bCommandActive = 1;
    EXPECT_EQ(link.SendCurrentCommand(), 1);
    ExpectCommandEnded(link);
    EXPECT_EQ(owner.commInProgress, 0);
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_TRUE(owner.commErrors.empty());
    ASSERT_EQ(link.OpenPort(), 1); // the port was closed again
}

// Ports that report a maximum of 19200 baud or less are refused without any message, while 0 and
// the two other raw values are accepted. An accepted port is set to 38400 baud, 8 data bits, no
// parity, one stop bit and no flow control.
TEST_F(PumpLinkTest, PortsReportingAMaximumOf19200OrLessAreRefusedSilently)
{
    struct Row {
        uint32_t maxBaud;
        int opens;
    };
    const Row rows[] = {
        {serial::BAUD_075, 0},
        {serial::BAUD_110, 0},
        {serial::BAUD_134_5, 0},
        {serial::BAUD_150, 0},
        {serial::BAUD_300, 0},
        {serial::BAUD_600, 0},
        {serial::BAUD_1200, 0},
        {serial::BAUD_1800, 0},
        {serial::BAUD_2400, 0},
        {serial::BAUD_4800, 0},
        {serial::BAUD_7200, 0},
        {serial::BAUD_9600, 0},
        {serial::BAUD_14400, 0},
        {serial::BAUD_19200, 0},
        {serial::BAUD_38400, 1},
        {serial::BAUD_56K, 1},
        {serial::BAUD_57600, 1},
        {serial::BAUD_115200, 1},
        {serial::BAUD_128K, 1},
        {serial::BAUD_USER, 1},
        {0, 1},
        {0x3000, 1},
        {0x80000, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.maxBaud);
        owner.ports.SetFaults({.maxBaud = row.maxBaud});
        CPumpComm link(owner);
        EXPECT_EQ(link.OpenPort(), row.opens);
        EXPECT_EQ(link.m_pPort != nullptr, row.opens == 1);
        if (row.opens) {
            serial::CommState state;
            ASSERT_TRUE(serial::GetState(testsupport::FaultyPorts::NativeHandle(link.m_pPort.get()), state));
            EXPECT_EQ(state.BaudRate, 38400u);
            EXPECT_EQ(state.ByteSize, 8);
            EXPECT_EQ(state.Parity, serial::NOPARITY);
            EXPECT_EQ(state.StopBits, serial::ONESTOPBIT);
            EXPECT_FALSE(state.fOutX || state.fInX || state.fOutxCtsFlow);
        }
        // Reset releases the port so that the next row can open it again.
        link.Reset();
    }
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_TRUE(owner.commErrors.empty());
}

// A port that cannot be configured is closed without any report, a send on it ends the command
// just as silently, and once the fault is gone the same link opens.
TEST_F(PumpLinkTest, ARefusedSetStateClosesThePortSilently)
{
    owner.ports.SetFaults({.failConfigure = true});
    CPumpComm link(owner);
    EXPECT_EQ(link.OpenPort(), 0);
    EXPECT_EQ(link.m_pPort, nullptr);
    link.m_commandList[0] = 0x42;
    link.m_bCommandActive = 1;
    EXPECT_EQ(link.SendCurrentCommand(), 1);
    ExpectCommandEnded(link);
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_TRUE(owner.commErrors.empty());
    owner.ports.SetFaults({});
    EXPECT_EQ(link.OpenPort(), 1);
}

// A failed write and a write of no bytes are handled alike: the command ends, the owner's claim is
// dropped and the write-failed message is shown once.
TEST_F(PumpLinkTest, AFailedWriteReports61577AndClearsTheAwaitingFlag)
{
    for (bool nothingWritten : {false, true}) {
        SCOPED_TRACE(nothingWritten);
        messages.ids.clear();
        owner.ports.SetFaults({.failWrite = !nothingWritten, .writeNothing = nothingWritten});
        CPumpComm link(owner);
        StartCommand(link, {0x42});
        ExpectCommandEnded(link);
        EXPECT_EQ(owner.commInProgress, 0);
        EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kWriteFailed});
    }

    // The status probe writes directly: a failed write must not leave the
    // flag set, or no later probe could write again.
    owner.ports.SetFaults({.failWrite = true});
    owner.quiet = 1;
    messages.ids.clear();
    CPumpComm probe(owner);
    ASSERT_EQ(probe.OpenPort(), 1);
    probe.BuildStatusRequest();
    EXPECT_EQ(probe.WriteFrame(), 0);
    EXPECT_EQ(probe.m_bAwaitingReply, 0);
    owner.ports.SetFaults({});
    // Once the fault is gone the same probe can write again, because the awaiting flag was
    // cleared.
    EXPECT_EQ(probe.WriteFrame(), 1);
    EXPECT_TRUE(messages.ids.empty());
}

// Only one link at a time can hold the port: a busy port counts as no usable port, and a second
// link opens only after Reset closes the first link's port.
TEST_F(PumpLinkTest, ThePortIsExclusive)
{
    sim.SetPortBusy(true);
    CPumpComm link(owner);
    EXPECT_EQ(link.OpenPort(), 0);
    EXPECT_EQ(owner.commErrors, std::vector<int>{IPumpLinkOwner::kNoUsablePort});
    sim.SetPortBusy(false);
    ASSERT_EQ(link.OpenPort(), 1);

    CPumpComm other(owner);
    EXPECT_EQ(other.OpenPort(), 0);
    link.Reset(); // closes the port it still holds
    EXPECT_EQ(link.m_pPort, nullptr);
    EXPECT_EQ(other.OpenPort(), 1);
}

// The 12 bytes of the late 0xE2 reply and the stray byte make the 13 queued; opening the port
// discards them, so the next command sees only its own echo.
TEST_F(PumpLinkTest, BytesThatArrivedWhileClosedAreGoneAfterOpening)
{
    // A reply that came after its command had given up, and a stray byte.
    sim.Inject({SimFaultKind::Hold});
    CPumpComm link(owner);
    SendAndAwaitFrame(link, {0xE2});
    link.Reset();
    sim.Release();
    sim.SendBytes({0x22});
    ASSERT_TRUE(sim.WaitForQueuedInput(13, kWait));

    CPumpComm next(owner);
    ASSERT_EQ(next.OpenPort(), 1);
    uint32_t queued = 99;
    EXPECT_TRUE(next.m_pPort->QueuedInput(queued));
    EXPECT_EQ(queued, 0u);
    next.Reset();
    ASSERT_EQ(RunCommand(next, {0x42}, 2), 1);
    EXPECT_EQ(next.m_bReplyError, 0);
}

// The echo's 2 bytes and 150 more make 152 queued. The poll keeps only kLinkBufferSize bytes and
// drops the rest, so the 0x55 at the 103rd byte never reaches the check on trailing bytes and the
// reply passes.
TEST_F(PumpLinkTest, AReplyLongerThanTheBufferIsCutAndTheRestDropped)
{
    for (bool trailingZeros : {true, false}) {
        SCOPED_TRACE(trailingZeros);
        messages.ids.clear();
        sim.Inject({SimFaultKind::Hold});
        CPumpComm link(owner);
        SendAndAwaitFrame(link, {0x42});
        sim.Release();
        std::vector<uint8_t> flood(150, 0x00);
        if (!trailingZeros) flood[100] = 0x55; // beyond the buffer: never seen
        sim.SendBytes(flood);
        ASSERT_TRUE(WaitQueued(link, 152));
        EXPECT_EQ(link.PollReply(), 1);
        EXPECT_EQ(link.m_nRxCount, kLinkBufferSize);
        EXPECT_EQ(link.m_bReplyError, 0);
        EXPECT_TRUE(messages.ids.empty());
    }
}

// The probe writes the status request directly, and with a quiet owner it fails without any
// message. A wrong first byte fails on the first poll, a silent device fails after the 10 polls of
// code 0x12, and a device that answers without a pump seated still counts as an answer.
TEST_F(PumpLinkTest, StatusProbeIsQuiet)
{
    struct Row {
        const char* what;
        std::vector<SimFault> faults;
        int error;
        int polls;
    };
    const Row rows[] = {
        {"answered", {}, 0, 1},
        {"answered by the device without a pump", {{SimFaultKind::PumpNotSeated}}, 0, 1},
        {"wrong first byte", {{SimFaultKind::WrongFirstByte, 0x23}}, 1, 1},
        {"device silent", {{SimFaultKind::DeviceSilent}}, 1, 10},
    };
    owner.quiet = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const SimFault& fault : row.faults)
            sim.Inject(fault);
        CPumpComm probe(owner);
        ASSERT_EQ(probe.OpenPort(), 1);
        probe.BuildStatusRequest();
        ASSERT_EQ(probe.WriteFrame(), 1);
        // A silent device queues nothing, so there is nothing to wait for before polling.
        if (row.polls == 1) {
            ASSERT_TRUE(WaitQueued(probe, 2));
        }
        int polls = 1;
        while (probe.PollReply() == 0)
            ++polls;
        EXPECT_EQ(polls, row.polls);
        EXPECT_EQ(probe.m_bReplyError, row.error);
        ExpectCommandEnded(probe);
    }
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_TRUE(owner.commErrors.empty());
}

// Even with an owner that is not quiet, a status reply with any other first byte, 0x12 and 0x00
// included, fails with no message and no owner error, and the byte stays in the buffer.
TEST_F(PumpLinkTest, AStatusAnswerOfAnotherKindFailsWithoutAMessageEvenWhenNotQuiet)
{
    owner.quiet = 0;
    for (int first : {0x23, 0x12, 0x00}) {
        SCOPED_TRACE(first);
        sim.Inject({SimFaultKind::WrongFirstByte, first});
        CPumpComm link(owner);
        ASSERT_EQ(link.OpenPort(), 1);
        link.BuildStatusRequest();
        ASSERT_EQ(link.WriteFrame(), 1);
        ASSERT_TRUE(WaitQueued(link, 2));
        EXPECT_EQ(link.PollReply(), 1);
        EXPECT_EQ(link.m_rxBuffer[0], first);
        EXPECT_EQ(link.m_bReplyError, 1);
        ExpectCommandEnded(link);
    }
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_TRUE(owner.commErrors.empty());
}

// Without a pump seated the read gets no reply, so it takes all 80 polls of 0xE2 and ends with the
// communication message.
TEST_F(PumpLinkTest, APumpNotSeatedLeavesCommandsUnanswered)
{
    sim.Inject({SimFaultKind::PumpNotSeated, 0, 0, -1});
    CPumpComm link(owner);
    StartCommand(link, {0xE2});
    ASSERT_TRUE(sim.WaitForFrames(1, kWait));
    int polls = 1;
    while (link.PollReply() == 0)
        ++polls;
    EXPECT_EQ(polls, 80);
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kCommError});
}

// An owner keeps the state between steps and builds a fresh link for each.
TEST_F(PumpLinkTest, ASequenceRunsThroughOwnerCopiesOfTheState)
{
    // The pump id set here must come back in the 0xE2 reply.
    testsupport::SimPumpState pump = sim.State();
    pump.pumpId = 912345678;
    sim.SetState(pump);
    PumpLinkState state;
    state.m_commandList = {0xE2, 0xE5, 0xE6, 0};
    state.m_bCommandActive = 1;
    {
        // The first send happens on a link built from the state, and copying State() back carries
        // the sent command on to the next link.
        CPumpComm link(owner, state);
        ASSERT_EQ(link.SendCurrentCommand(), 1);
        state = link.State();
    }
    std::vector<std::vector<uint8_t>> replies;
    for (int step = 0; step < 100; ++step) {
        CPumpComm link(owner, state);
        // The wait result is ignored: if the reply is not complete yet, this step's poll returns 0
        // and the loop tries again with the state saved at the bottom.
        WaitQueued(link, link.m_nCommandIndex == 0 ? 12 : 10);
        if (link.PollReply() == 1) {
            ASSERT_EQ(link.m_bReplyError, 0);
            replies.emplace_back(link.m_rxBuffer.begin(), link.m_rxBuffer.begin() + link.m_nRxCount);
            // A zero after the current code ends the list, so the state is saved and the loop is
            // left without a Reset.
            if (link.m_commandList[link.m_nCommandIndex + 1] == 0) {
                state = link.State();
                break;
            }
            // Reset ends the finished command but keeps the list and the index, which the
            // increment then moves to the next code: the third frame is 0xE6's read of address
            // 0x24.
            link.Reset();
            ++link.m_nCommandIndex;
            link.m_bCommandActive = 1;
            ASSERT_EQ(link.SendCurrentCommand(), 1);
        }
        state = link.State();
    }
    ASSERT_EQ(replies.size(), 3u);
    // 0xFC heads the 0xE2 reply, followed by the pump id with the low byte first.
    EXPECT_EQ(replies[0][0], 0xFC);
    EXPECT_EQ(replies[0][1] | replies[0][2] << 8 | replies[0][3] << 16 | uint32_t(replies[0][4]) << 24, 912345678u);
    EXPECT_EQ(sim.Frames().size(), 3u);
    EXPECT_EQ(sim.Frames()[2].bytes, (std::vector<uint8_t>{0xE4, 0x24, 0x00, 0x08}));
    // Once the last command has ended, no port is left in the saved state.
    EXPECT_EQ(state.m_pPort, nullptr);
    EXPECT_TRUE(messages.ids.empty());
}
