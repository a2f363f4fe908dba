// The command table against the simulated pump: every row's frame goes out
// as the simulator expects it, its reply passes by the row's rule and is as
// long as the link waits for, and a held reply fails the command after the
// row's poll limit.
#include <gtest/gtest.h>

#include <vector>

#include "pump/PumpCommands.h"
#include "resources/MessageIds.h"
#include "tests/pump/PumpLinkFixture.h"

using testsupport::SimFaultKind;
using testsupport::SimProfile;

namespace {

// The frame of a row: by its builder, by the status probe's, or (for the
// step frames, which only the step builders make) by hand with `slots`
// slots of 1s.
bool PutFrame(CPumpComm& link, const PumpCommand& row)
{
    if (row.build) {
        link.m_commandList.fill(0);
        link.m_commandList[0] = Byte(row.code);
        link.m_nCommandIndex = 0;
        return link.BuildFrame() == 1;
    }
    if (row.code == PumpCode::kStatusRequest) return link.BuildStatusRequest() == 1;
    const int slots = Byte(row.code) - Byte(PumpCode::kStepSegment);
    std::vector<uint8_t> frame(1 + 9 * slots, 0x01);
    frame[0] = Byte(row.code);
    uint8_t sum = 0;
    for (uint8_t b : frame)
        sum = static_cast<uint8_t>(sum + b);
    frame.push_back(sum);
    link.m_txBuffer.fill(0);
    std::copy(frame.begin(), frame.end(), link.m_txBuffer.begin());
    link.m_nTxLength = static_cast<int>(frame.size());
    return true;
}

// Opens the port and writes the row's frame, as a sequence step or the
// probe does.
bool Send(CPumpComm& link, const PumpCommand& row)
{
    return link.OpenPort() == 1 && PutFrame(link, row) && link.WriteFrame() == 1;
}

} // namespace

TEST_F(PumpLinkTest, EveryRowOfTheCommandTableHoldsAgainstThePump)
{
    for (const PumpCommand& row : pumpcommands::kTable) {
        SCOPED_TRACE(testing::Message() << std::hex << int(Byte(row.code)));
        sim.SetProfile(SimProfile::Programmed); // so that the activation is accepted
        sim.ClearFrames();
        messages.ids.clear();

        // The frame, its reply and the rule of the byte it went out with.
        CPumpComm link(owner);
        ASSERT_TRUE(Send(link, row));
        const std::vector<uint8_t> frame(link.m_txBuffer.begin(), link.m_txBuffer.begin() + link.m_nTxLength);
        const PumpCommand* sent = pumpcommands::Find(frame[0]);
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(testsupport::FrameLengthOfCode(frame[0]), link.m_nTxLength);
        ASSERT_TRUE(sim.WaitForFrames(1, kWait));
        EXPECT_EQ(sim.Frames()[0].bytes, frame);
        const int expected = link.ExpectedReplyLength();
        EXPECT_EQ(expected, sent->reply == ReplyRule::kFixed ? sent->replyLength : link.m_nTxLength);
        ASSERT_TRUE(WaitQueued(link, static_cast<uint32_t>(expected)));
        EXPECT_EQ(link.PollReply(), 1);
        EXPECT_EQ(link.m_bReplyError, 0);
        ASSERT_EQ(link.m_nRxCount, expected);
        const std::vector<uint8_t> reply(link.m_rxBuffer.begin(), link.m_rxBuffer.begin() + link.m_nRxCount);
        switch (sent->reply) {
        case ReplyRule::kEcho:
            EXPECT_EQ(reply, frame);
            break;
        case ReplyRule::kStatus:
        case ReplyRule::kFixed:
            EXPECT_EQ(reply[0], sent->replyCode);
            break;
        }
        EXPECT_TRUE(messages.ids.empty());

        // A reply that does not come: the command fails at the poll limit.
        sim.Inject({SimFaultKind::Hold});
        CPumpComm held(owner);
        ASSERT_TRUE(Send(held, row));
        ASSERT_TRUE(sim.WaitForFrames(2, kWait));
        EXPECT_EQ(CPumpComm::PollLimit(frame[0]), sent->pollLimit);
        for (int poll = 1; poll < sent->pollLimit; ++poll)
            ASSERT_EQ(held.PollReply(), 0) << poll;
        EXPECT_EQ(held.PollReply(), 1);
        EXPECT_EQ(held.m_bReplyError, 1);
        EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kCommError});
        ASSERT_TRUE(sim.WaitForQueuedInput(sim.Release(), kWait));
    }
}

TEST(PumpCommandTableTest, EveryFrameThePumpKnowsHasARow)
{
    for (int code = 0; code < 256; ++code) {
        if (testsupport::FrameLengthOfCode(static_cast<uint8_t>(code)) > 0) {
            EXPECT_NE(pumpcommands::Find(static_cast<uint8_t>(code)), nullptr) << std::hex << code;
        }
    }
    EXPECT_EQ(pumpcommands::Find(0x99), nullptr);
    EXPECT_EQ(CPumpComm::PollLimit(0x99), pumpcommands::kLongPolls);
}
