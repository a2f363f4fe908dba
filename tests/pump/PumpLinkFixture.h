// The pump link against a simulated pump on COM3: a temporary data folder,
// a port folder that the simulator publishes its terminal in, a fake owner
// and recorded messages.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "pump/PumpComm.h"
#include "tests/pump/PumpLinkSettings.h"
#include "pump/PumpSequence.h"
#include "tests/support/PumpSimulator.h"
#include "platform/core/SerialPort.h"
#include "tests/support/FaultyPorts.h"
#include "tests/support/TestEnvironment.h"

class FakeLinkOwner : public IPumpLinkOwner {
public:
    serial::PortOpener& Ports() override { return ports; }
    void SetCommInProgress(int inProgress) override { commInProgress = inProgress; }
    int IsQuietComm() const override { return quiet; }
    void ShowCommError(int mode) override { commErrors.push_back(mode); }

    int commInProgress = 0;
    int quiet = 0;
    std::vector<int> commErrors;
    testsupport::FaultyPorts ports; // the simulator's terminals, faults as a test sets them
};

using testsupport::ScopedEnv;

class PumpLinkTest : public ::testing::Test {
protected:
    static constexpr auto kWait = std::chrono::milliseconds(2000);

    void SetUp() override
    {
        sim.Start();
        StoreLinkSettings(2, 0x004E); // COM3
    }

    void TearDown() override { EXPECT_TRUE(sim.Violations().empty()) << sim.Violations().front(); }

    // Fills the command list and sends its first command, as an owner does.
    void StartCommand(CPumpComm& link, std::initializer_list<uint8_t> codes)
    {
        link.m_commandList.fill(0);
        std::copy(codes.begin(), codes.end(), link.m_commandList.begin());
        link.m_nCommandIndex = 0;
        link.m_bCommandActive = 1;
        ASSERT_EQ(link.SendCurrentCommand(), 1);
    }

    // Sends the command and waits until the simulator has received its
    // frame (so that a held reply is held when the test releases it).
    void SendAndAwaitFrame(CPumpComm& link, std::initializer_list<uint8_t> codes)
    {
        size_t before = sim.Frames().size();
        StartCommand(link, codes);
        ASSERT_TRUE(sim.WaitForFrames(before + 1, kWait));
    }

    // Waits until `count` bytes wait in the link's input queue.
    static bool WaitQueued(const CPumpComm& link, uint32_t count)
    {
        auto deadline = std::chrono::steady_clock::now() + kWait;
        uint32_t queued = 0;
        while (link.m_pPort && link.m_pPort->QueuedInput(queued) && queued < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return queued >= count;
    }

    // Sends the command and polls until it ends, once the whole reply of
    // `replyLength` bytes has arrived.
    int RunCommand(CPumpComm& link, std::initializer_list<uint8_t> codes, uint32_t replyLength)
    {
        StartCommand(link, codes);
        EXPECT_TRUE(WaitQueued(link, replyLength));
        return link.PollReply();
    }

    // How a sequence run by RunSequence ended.
    enum class SequenceEnd { kCompleted, kRefused, kFailed, kNotSent };
    struct SequenceRun {
        SequenceEnd end = SequenceEnd::kNotSent;
        std::vector<std::vector<uint8_t>> replies; // of the commands that passed, in order
    };

    // Works off the command list of `state` as an owner does from its
    // timers: send, poll until the command ends, keep the reply, reset,
    // advance and send the next, until the list ends or a command fails.
    // Before each poll it waits until the whole reply is queued, so the
    // link's poll limits never run out while the simulator answers.
    SequenceRun RunSequence(PumpLinkState& state)
    {
        using namespace pumpsequence;
        SequenceRun run;
        if (SendCurrent(owner, state) != SendResult::kSent) return run;
        for (;;) {
            {
                CPumpComm link(owner, state);
                WaitQueued(link, static_cast<uint32_t>(link.ExpectedReplyLength()));
            }
            switch (Poll(owner, state)) {
            case PollResult::kWaiting:
                continue;
            case PollResult::kRefused:
                run.end = SequenceEnd::kRefused;
                return run;
            case PollResult::kFailed:
                run.end = SequenceEnd::kFailed;
                return run;
            case PollResult::kPassed:
                run.replies.emplace_back(state.m_rxBuffer.begin(), state.m_rxBuffer.begin() + state.m_nRxCount);
                break;
            }
            if (!HasNext(state)) {
                run.end = SequenceEnd::kCompleted;
                return run;
            }
            Advance(owner, state);
            if (SendCurrent(owner, state) != SendResult::kSent) {
                run.end = SequenceEnd::kNotSent;
                return run;
            }
        }
    }

    // The frames the simulator received, each decoded.
    std::vector<std::string> ReceivedFrames() const
    {
        std::vector<std::string> out;
        for (const testsupport::SimFrame& frame : sim.Frames())
            out.push_back(frame.Describe());
        return out;
    }

    testsupport::TempDataFolder data;
    std::string portFolder = data.Root() + "/ports";
    ScopedEnv portEnv{"NUVOLEX_PORT_DIR", portFolder};
    testsupport::PumpSimulator sim{portFolder, 3};
    testsupport::RecordedMessages messages;
    FakeLinkOwner owner;
};
