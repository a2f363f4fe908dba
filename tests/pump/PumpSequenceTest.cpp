// Every command list of the pump operations, worked off end to end by an
// owner loop against the simulated pump, with a fixed clock: the frames the
// pump received, decoded field by field, and what they did to it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "tests/pump/PumpLinkFixture.h"
#include "data/SystemData.h"

using testsupport::SimFault;
using testsupport::SimFaultKind;
using testsupport::SimProfile;

namespace {

using Strings = std::vector<std::string>;

PackedDateTime Packed(int year, int month, int day, int hour, int minute)
{
    // Packs the time as two decimal digits per field, with the year counted from 2006 and the
    // month and day from zero; for example, Packed(2010, 5, 10, 12, 10) is 4·10^8 + 4·10^6 +
    // 9·10^4 + 12·100 + 10 = 404091210.
    return static_cast<PackedDateTime>(year - 2006) * 100000000u + static_cast<PackedDateTime>(month - 1) * 1000000u +
           static_cast<PackedDateTime>(day - 1) * 10000u + static_cast<PackedDateTime>(hour) * 100u +
           static_cast<PackedDateTime>(minute);
}

// The builder arguments an owner sets with its list.
struct ListArgs {
    // Run copies each field into the PumpLinkState member of the same meaning, and a list run
    // without arguments gets all zeros.
    int frameFlag = 0;
    int preDriveVariant = 0;
    int startMode = 0;
    unsigned leadIn = 0;
};

// The expected text of each frame as the simulator decodes it; 0x004E and 0x0024 are the ASCII
// codes of 'N' and '$', the two blocks the simulator state exposes as blockN and blockDollar.
const std::string kReadIdentity = "E2 read identity and state";
const std::string kReadN = "E4 read address=0x004E";
const std::string kReadDollar = "E4 read address=0x0024";
const std::string kStop = "43 stop";
const std::string kSetUp = "42 set-up";

class PumpSequenceTest : public PumpLinkTest {
protected:
    // The constructor body runs after the fixture members are built and before SetUp, so every Run
    // sees the fixed time; the destructor clears it so later tests use the real clock.
    PumpSequenceTest() { clock_seam::SetNowForTest(kNow); }
    ~PumpSequenceTest() override { clock_seam::SetNowForTest(std::nullopt); }

    // 2010-05-10 12:00:00 (the tests run with TZ=UTC0).
    static constexpr int64_t kNow = 1273492800;

    void SetUp() override
    {
        // The base SetUp starts the simulator and writes a first data set; the values below change
        // only `record`, which Run saves again before each list.
        PumpLinkTest::SetUp();
        // The animal's settings as the pump operations leave them in the
        // working protocol: one constant step of 1.0 ul/hr for 24 hours
        // from 12:10, the block read at 'N'.
        CPumpSettingRecord& w = Working();
        w.m_nReadAddress = 0x004E;
        w.m_nConstFlowRate = 10;
        w.m_nConstDuration = 240;
        w.m_nStartDateTime = Packed(2010, 5, 10, 12, 10);
        // Step n gets flow and duration 10·(n + 1), which Slot mirrors; for example, step 2 has
        // flow 30, duration 30 and drive 432000.
        for (int step = 0; step < 10; ++step) {
            w.m_nStepFlowRate[step] = 10 * (step + 1); // drive 144000 x (step + 1)
            w.m_nStepDuration[step] = 10 * (step + 1);
        }
    }

    CPumpSettingRecord& Working() { return record->m_working; }

    // Steps from `count` on are marked inactive, so DownloadList splits the protocol into one, two
    // or three segment frames depending on whether steps 4 and 7 are in use.
    void UseSteps(int count)
    {
        Working().m_nVariableFlow = 1;
        for (int step = 0; step < 10; ++step)
            Working().m_nStepActive[step] = step < count ? 1 : 0;
    }

    // Post-recovery from 13:00 at 10.0 ul/hr, the administration from 12:00
    // the next day after flushing 5 ul at 15.0 ul/hr (22 minutes).
    void UseRecovery()
    {
        // In the expected frames the flow values map to drive by a factor of 14400, so 100 becomes
        // drive=1440000 and 150 becomes drive=2160000; the 5 ul at 15.0 ul/hr appears as
        // fill=1200s.
        CPumpSettingRecord& w = Working();
        w.m_nRecoveryMode = 1;
        w.m_nRcvStartDateTime = Packed(2010, 5, 10, 13, 0);
        w.m_nStartDateTime = Packed(2010, 5, 11, 12, 0);
        w.m_nRcvFlowRate = 100;
        w.m_nDeadVolume = 5000;
        w.m_nDeadVolumeFlowRate = 150;
        w.m_nExchangeWindow = 2;
    }

    // The Download list for the working record: reads, stop, set-up,
    // pre-drive, the post-recovery frames when set, then the protocol and
    // its start time, and the start.
    std::vector<PumpCode> DownloadList() const
    {
        const CPumpSettingRecord& w = record->m_working;
        std::vector<PumpCode> list = {PumpCode::kReadPumpId, PumpCode::kReadBlock,  PumpCode::kReadRunState,
                                      PumpCode::kStop,       PumpCode::kBeginSetUp, PumpCode::kSetUpRun};
        // The post-recovery setting and flush come before the protocol frames, right after the
        // pre-drive of kSetUpRun.
        if (w.m_nRecoveryMode != 0) list.insert(list.end(), {PumpCode::kRecoverySetting, PumpCode::kRecoveryFlush});
        if (w.m_nVariableFlow == 0) {
            list.insert(list.end(), {PumpCode::kConstantStep, PumpCode::kConstantStartTime});
        } else {
            // The first segment is always sent, a second only when step 4 is active and a third
            // only when step 7 is, so 3, 6 and 10 active steps give 1, 2 and 3 segments.
            list.push_back(PumpCode::kStepSegment);
            if (w.m_nStepActive[4] == 1) list.push_back(PumpCode::kStepSegment);
            if (w.m_nStepActive[7] == 1) list.push_back(PumpCode::kStepSegment);
            list.push_back(PumpCode::kStartTime);
        }
        list.push_back(PumpCode::kStart);
        return list;
    }

    // Saves the data set, then runs the list with the arguments.
    SequenceRun Run(const std::vector<PumpCode>& list, const ListArgs& args = {})
    {
        // Saving first makes the link read this record from the files, and clearing the frames
        // leaves ReceivedFrames with only this run's commands.
        SaveLinkDataSet(*record);
        sim.ClearFrames();
        // A fresh state per run means no command index, segment index or reply from an earlier run
        // leaks in.
        PumpLinkState state;
        pumpsequence::SetCommands(state, list);
        state.m_nFrameFlag = args.frameFlag;
        state.m_nPreDriveVariant = args.preDriveVariant;
        state.m_nStartMode = args.startMode;
        state.m_nSegmentIndex = 0;
        state.m_nLeadInSeconds = args.leadIn;
        SequenceRun run = RunSequence(state);
        // Each command opens and closes its own port, so a port still held here means a command
        // left it open.
        EXPECT_EQ(state.m_pPort, nullptr) << "the port is closed after every command";
        // The copy lets tests inspect where the list stopped, the segment index and the last reply
        // after the run.
        lastState = state;
        return run;
    }

    // Built with the default port index 2, matching the COM3 settings the base SetUp stores.
    std::unique_ptr<CSystemData> record = NewLinkDataSet();
    PumpLinkState lastState;
};

// Only the start mode and lead-in are set; the frame flag and pre-drive variant stay 0, which
// gives the sub=8 pre-drive frame.
ListArgs DownloadArgs(int startMode, unsigned leadIn = 0)
{
    ListArgs args;
    args.startMode = startMode;
    args.leadIn = leadIn;
    return args;
}

// The pre-drive of every Download: the record's code 44 for 110 + 10 s.
const std::string kPreDrive = "8E run sub=8 start=past drive=2700000 dur=78 00 00 div=21/code+1=45";

std::string Slot(int step)
{
    // For example, Slot(2) yields "{drive=432000 dur=30 div=21/code+1=45 repeat=0}".
    return "{drive=" + std::to_string(144000 * (step + 1)) + " dur=" + std::to_string(10 * (step + 1)) +
           " div=21/code+1=45 repeat=0}";
}

} // namespace

TEST_F(PumpSequenceTest, DownloadOfAConstantProtocol)
{
    // Nine commands pass, so nine replies are kept; the start time of 12:10 lies 600 s after the
    // fixed 12:00.
    SequenceRun run = Run(DownloadList(), DownloadArgs(0x87));
    EXPECT_EQ(run.end, SequenceEnd::kCompleted);
    EXPECT_EQ(ReceivedFrames(), (Strings{kReadIdentity, kReadN, kReadDollar, kStop, kSetUp, kPreDrive,
                                         "73 steps {drive=144000 dur=240 div=21/code+1=45 repeat=0}",
                                         "AB start time sub=0 10.5.2010 12:10 until=600s", "43 start mode=87"}));
    ASSERT_EQ(run.replies.size(), 9u);
    // The identity read answers with 12 bytes and the block read with 10.
    EXPECT_EQ(run.replies[0].size(), 12u);
    EXPECT_EQ(run.replies[1].size(), 10u);
    // The pump holds the program and waits for its activation.
    EXPECT_EQ(sim.State().status, 0x20);
    EXPECT_EQ(sim.State().blockN[0] & 0x20, 0x20);
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_TRUE(owner.commErrors.empty());
}

TEST_F(PumpSequenceTest, DownloadOfAConstantProtocolWithPostRecovery)
{
    UseRecovery();
    // The start-time frame still says until=86400s, 24 hours from the fixed now, so the lead-in
    // shifts only the recovery and flush frames; the flush until is 85080 s, from 12:00 today to
    // 11:38 tomorrow, less 4 s.
    SequenceRun run = Run(DownloadList(), DownloadArgs(0xD7, 6));
    EXPECT_EQ(run.end, SequenceEnd::kCompleted);
    // The RCV start is 3600 s ahead less the lead-in of 6 s; the flush
    // starts at 11:38 the next day, 85080 s ahead less 4 s.
    EXPECT_EQ(ReceivedFrames(), (Strings{kReadIdentity, kReadN, kReadDollar, kStop, kSetUp, kPreDrive,
                                         "CE recovery flag=0 until=3594s drive=1440000 length=79680s div=21/code+1=45",
                                         "CD flush until=85076s drive=2160000 fill=1200s div=21/code+1=45",
                                         "73 steps {drive=144000 dur=240 div=21/code+1=45 repeat=0}",
                                         "AB start time sub=0 11.5.2010 12:0 until=86400s", "43 start mode=D7"}));
    EXPECT_TRUE(messages.ids.empty());
}

TEST_F(PumpSequenceTest, DownloadOfAVariableProtocolInOneTwoOrThreeSegments)
{
    // Each 76 frame carries four entries and each 75 frame three, counting a continue marker as an
    // entry, while the constant protocol uses a 73 frame with one slot.
    const std::string cont4 = "{continue at step 4}";
    const std::string cont7 = "{continue at step 7}";
    struct Row {
        int stepsInUse;
        Strings segments;
    };
    const Row rows[] = {
        {3, {"75 steps " + Slot(0) + " " + Slot(1) + " " + Slot(2)}},
        {6,
         {"76 steps " + Slot(0) + " " + Slot(1) + " " + Slot(2) + " " + Slot(3),
          "75 steps " + cont4 + " " + Slot(4) + " " + Slot(5)}},
        {10,
         {"76 steps " + Slot(0) + " " + Slot(1) + " " + Slot(2) + " " + Slot(3),
          "76 steps " + cont4 + " " + Slot(4) + " " + Slot(5) + " " + Slot(6),
          "76 steps " + cont7 + " " + Slot(7) + " " + Slot(8) + " " + Slot(9)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stepsInUse);
        // The profile is reset on each row because the previous row left the pump holding a
        // program.
        sim.SetProfile(SimProfile::Fresh);
        UseSteps(row.stepsInUse);
        SequenceRun run = Run(DownloadList(), DownloadArgs(0x83));
        EXPECT_EQ(run.end, SequenceEnd::kCompleted);
        Strings expected = {kReadIdentity, kReadN, kReadDollar, kStop, kSetUp, kPreDrive};
        expected.insert(expected.end(), row.segments.begin(), row.segments.end());
        // Variable protocols send the start time with sub=1, where the constant one uses sub=0.
        expected.push_back("AB start time sub=1 10.5.2010 12:10 until=600s");
        expected.push_back("43 start mode=83");
        EXPECT_EQ(ReceivedFrames(), expected);
        // The segment index ends equal to the number of segment frames sent.
        EXPECT_EQ(lastState.m_nSegmentIndex, static_cast<int>(row.segments.size()));
        EXPECT_EQ(sim.State().status, 0x20);
    }
    EXPECT_TRUE(messages.ids.empty());
}

TEST_F(PumpSequenceTest, DownloadOfAVariableProtocolWithPostRecovery)
{
    UseSteps(10);
    UseRecovery();
    // With a lead-in of 17 s the recovery until is 3600 − 17 = 3583 s and the flush until is 85065
    // s, 15 s short of 85080, the same offset as the 6 s case gives 4.
    SequenceRun run = Run(DownloadList(), DownloadArgs(0xD3, 17));
    EXPECT_EQ(run.end, SequenceEnd::kCompleted);
    EXPECT_EQ(ReceivedFrames(), (Strings{kReadIdentity, kReadN, kReadDollar, kStop, kSetUp, kPreDrive,
                                         "CE recovery flag=0 until=3583s drive=1440000 length=79680s div=21/code+1=45",
                                         "CD flush until=85065s drive=2160000 fill=1200s div=21/code+1=45",
                                         "76 steps " + Slot(0) + " " + Slot(1) + " " + Slot(2) + " " + Slot(3),
                                         "76 steps {continue at step 4} " + Slot(4) + " " + Slot(5) + " " + Slot(6),
                                         "76 steps {continue at step 7} " + Slot(7) + " " + Slot(8) + " " + Slot(9),
                                         "AB start time sub=1 11.5.2010 12:0 until=86400s", "43 start mode=D3"}));
    EXPECT_TRUE(messages.ids.empty());
}

// A start too far ahead to be sent stops the Download at that frame: nothing
// garbled goes out, the pump has not been started, the link is idle.
TEST_F(PumpSequenceTest, AStartThatCannotBeSentStopsTheDownloadBeforeIt)
{
    // This start lies 100 days after the fixed now.
    Working().m_nStartDateTime = Packed(2010, 8, 18, 12, 0);
    SequenceRun run = Run(DownloadList(), DownloadArgs(0x87));
    EXPECT_EQ(run.end, SequenceEnd::kNotSent);
    const Strings frames = ReceivedFrames();
    // The six fixed frames and the constant step went out; the start-time frame was never sent.
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(frames.back(), "73 steps {drive=144000 dur=240 div=21/code+1=45 repeat=0}");
    // The command index stays on the unsent start-time code, with the command inactive and the
    // owner told no communication is in progress.
    EXPECT_EQ(lastState.m_commandList[lastState.m_nCommandIndex], Byte(PumpCode::kConstantStartTime));
    EXPECT_EQ(lastState.m_bCommandActive, 0);
    EXPECT_EQ(owner.commInProgress, 0);
    EXPECT_EQ(sim.State().status & 0x20, 0);
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_TRUE(owner.commErrors.empty());
}

TEST_F(PumpSequenceTest, UploadStopsTheRunningPump)
{
    // Both the program-state read and the block read go to address 'N', so the same frame text
    // appears twice.
    const Strings frames = {kReadIdentity, kReadN, kReadN, "B2 stop for upload"};
    sim.SetProfile(SimProfile::Running);
    SequenceRun run =
        Run({PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kReadBlock, PumpCode::kStopForUpload});
    EXPECT_EQ(run.end, SequenceEnd::kCompleted);
    EXPECT_EQ(ReceivedFrames(), frames);
    ASSERT_EQ(run.replies.size(), 4u);
    EXPECT_EQ(run.replies[3], (std::vector<uint8_t>{0xB2, 0xB2}));
    EXPECT_EQ(sim.State().status, 0x82); // stopped on demand
    EXPECT_EQ(sim.State().blockDollar[0] & 0x04, 0);

    // A pump may answer the closing stop with 0x30..0x3F: the upload passes.
    sim.SetProfile(SimProfile::Running);
    // The injected fault makes the pump answer the B2 command with 0x30 as the first byte in place
    // of 0xB2.
    sim.Inject({SimFaultKind::ErrorReply, 0x30, 0, 1, 0xB2});
    // The profile was set to Running again above, so this run also starts from a running pump.
    run = Run({PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kReadBlock, PumpCode::kStopForUpload});
    EXPECT_EQ(run.end, SequenceEnd::kCompleted);
    ASSERT_EQ(run.replies.size(), 4u);
    EXPECT_EQ(run.replies[3], (std::vector<uint8_t>{0x30, 0xB2}));
    EXPECT_EQ(lastState.m_bReplyError, 0);

    // Such an answer to any other command ends the upload.
    sim.Inject({SimFaultKind::ErrorReply, 0x31, 0, 1, 0xE4});
    run = Run({PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kReadBlock, PumpCode::kStopForUpload});
    EXPECT_EQ(run.end, SequenceEnd::kRefused);
    EXPECT_EQ(ReceivedFrames(), (Strings{kReadIdentity, kReadN}));
    // A refused command keeps its reply in the state buffer but not in run.replies.
    EXPECT_EQ(lastState.m_rxBuffer[0], 0x31);
    EXPECT_TRUE(messages.ids.empty());
}

TEST_F(PumpSequenceTest, ActivateStartsALoadedProgramAndIsRefusedOtherwise)
{
    const Strings frames = {kReadIdentity, kReadN, kReadDollar, "A2 activate"};
    sim.SetProfile(SimProfile::Programmed);
    SequenceRun run =
        Run({PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kReadRunState, PumpCode::kActivate});
    EXPECT_EQ(run.end, SequenceEnd::kCompleted);
    EXPECT_EQ(ReceivedFrames(), frames);
    // The activation sets bit 0x80 of flag10 and bit 0x04 of block '$', the same bit the upload
    // stop clears.
    EXPECT_EQ(sim.State().flag10 & 0x80, 0x80);
    EXPECT_EQ(sim.State().blockDollar[0] & 0x04, 0x04);

    // Activated again: the pump answers 0x31 and the activation ends there.
    run = Run({PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kReadRunState, PumpCode::kActivate});
    EXPECT_EQ(run.end, SequenceEnd::kRefused);
    EXPECT_EQ(ReceivedFrames(), frames);
    EXPECT_EQ(lastState.m_rxBuffer[0], 0x31);
    // Only the three reads pass; a refusal adds no entry to owner.commErrors.
    EXPECT_EQ(run.replies.size(), 3u);
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_TRUE(owner.commErrors.empty());
}

TEST_F(PumpSequenceTest, PumpCalibrationOnAndOff)
{
    ListArgs on;
    // Pre-drive variant 2 gives sub=9 and dur=FF FF FF, where a Download with variant 0 gives
    // sub=8 and dur=78 00 00.
    on.preDriveVariant = 2;
    on.frameFlag = 1;
    on.startMode = 7;
    // Without kReadRunState in the list, no read of block '$' is sent.
    SequenceRun run = Run({PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kStop, PumpCode::kBeginSetUp,
                           PumpCode::kSetUpRun, PumpCode::kStart},
                          on);
    EXPECT_EQ(run.end, SequenceEnd::kCompleted);
    EXPECT_EQ(ReceivedFrames(),
              (Strings{kReadIdentity, kReadN, kStop, kSetUp,
                       "8E run sub=9 start=past drive=2700000 dur=FF FF FF div=21/code+1=45", "43 start mode=07"}));
    EXPECT_TRUE(sim.State().driving);

    run = Run({PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kCalibrationDriveOff});
    EXPECT_EQ(run.end, SequenceEnd::kCompleted);
    EXPECT_EQ(ReceivedFrames(), (Strings{kReadIdentity, kReadN, "82 calibration drive off"}));
    EXPECT_FALSE(sim.State().driving);
    EXPECT_TRUE(messages.ids.empty());
}

TEST_F(PumpSequenceTest, RecognitionDetectReadsTheCalibrationFactor)
{
    testsupport::SimPumpState pump = sim.State();
    pump.calibrationFactor = 987;
    sim.SetState(pump);
    Working().m_nReadAddress = 0x0134;
    SequenceRun run =
        Run({PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kReadRunState, PumpCode::kReadBlock});
    EXPECT_EQ(run.end, SequenceEnd::kCompleted);
    EXPECT_EQ(ReceivedFrames(), (Strings{kReadIdentity, kReadN, kReadDollar, "E4 read address=0x0134"}));
    ASSERT_EQ(run.replies.size(), 4u);
    // The factor is little-endian at bytes 6 and 7; << binds tighter than |, so 987 (0x03DB) is
    // 0xDB | 0x03 << 8.
    EXPECT_EQ(run.replies[3][6] | run.replies[3][7] << 8, 987);
}

TEST_F(PumpSequenceTest, RecognitionEnterWritesTheIdentity)
{
    // WriteIdentity takes the id and factor from the working record, so the frame shows exactly
    // these values.
    Working().m_nPumpId = 612345678;
    Working().m_nCalibrationFactor = 1040;
    ListArgs enter;
    enter.frameFlag = 1;
    SequenceRun run = Run({PumpCode::kReadPumpId, PumpCode::kWriteIdentity}, enter);
    EXPECT_EQ(run.end, SequenceEnd::kCompleted);
    EXPECT_EQ(ReceivedFrames(), (Strings{kReadIdentity, "49 identity id=612345678 cal=1040"}));
    EXPECT_EQ(sim.State().pumpId, 612345678u);
    EXPECT_EQ(sim.State().calibrationFactor, 1040);
}

TEST_F(PumpSequenceTest, RecognitionReuseRunsTheMinimalCheckDrive)
{
    sim.SetProfile(SimProfile::Used);
    Working().m_nPumpId = 612345678;
    ListArgs reuse;
    reuse.startMode = 7;
    reuse.preDriveVariant = 2; // not read by the minimal run
    reuse.frameFlag = 0;
    // The list writes the identity without reading the pump first, and cal=1000 comes from the
    // record's defaults because this test leaves the factor unset.
    SequenceRun run =
        Run({PumpCode::kWriteIdentity, PumpCode::kBeginSetUp, PumpCode::kReuseCheckRun, PumpCode::kStart}, reuse);
    EXPECT_EQ(run.end, SequenceEnd::kCompleted);
    EXPECT_EQ(ReceivedFrames(),
              (Strings{"49 identity id=612345678 cal=1000", kSetUp,
                       "8E run sub=9 start=past drive=1 dur=01 00 00 div=21/code+1=45", "43 start mode=07"}));
    EXPECT_EQ(sim.State().status, 0x00); // the stop report is cleared
    EXPECT_TRUE(sim.State().driving);
}

TEST_F(PumpSequenceTest, FluxCalibrationOnAndOff)
{
    // The validation start of 12:05 becomes until=300s, 5 minutes after the fixed now.
    Working().m_nValidationStartDateTime = Packed(2010, 5, 10, 12, 5);
    ListArgs on;
    on.frameFlag = 1;
    on.startMode = 9;
    SequenceRun run = Run({PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kStop, PumpCode::kBeginSetUp,
                           PumpCode::kFluxCalibration, PumpCode::kStart},
                          on);
    EXPECT_EQ(run.end, SequenceEnd::kCompleted);
    EXPECT_EQ(ReceivedFrames(),
              (Strings{kReadIdentity, kReadN, kStop, kSetUp,
                       "DE flux run flag=1 until=300s drive=2700000 run=43200 div=21/code+1=45", "43 start mode=09"}));
    EXPECT_TRUE(sim.State().driving);

    run = Run({PumpCode::kReadPumpId, PumpCode::kReadProgramState, PumpCode::kFluxDriveOff});
    EXPECT_EQ(run.end, SequenceEnd::kCompleted);
    EXPECT_EQ(ReceivedFrames(), (Strings{kReadIdentity, kReadN, "D2 flux drive off"}));
    EXPECT_FALSE(sim.State().driving);
    EXPECT_TRUE(messages.ids.empty());
}

TEST(PumpSequenceListTest, AListHoldsAtMostFourteenCodesAndAClosingZero)
{
    PumpLinkState state;
    state.m_nCommandIndex = 5;
    // Sixteen codes of 0x42, two more than the list holds.
    const std::vector<uint8_t> codes(16, 0x42);
    pumpsequence::SetCommands(state, codes);
    // SetCommands starts the list again at index 0, whatever index the state held.
    EXPECT_EQ(state.m_nCommandIndex, 0);
    // Indexes 0 to 13 hold codes and index 14 the closing zero, so the last two codes are dropped.
    EXPECT_EQ(state.m_commandList[13], 0x42);
    EXPECT_EQ(state.m_commandList[14], 0);
    EXPECT_TRUE(pumpsequence::HasNext(state));
    state.m_nCommandIndex = 13;
    // HasNext is false on the last code and on the closing zero alike.
    EXPECT_FALSE(pumpsequence::HasNext(state));
    state.m_nCommandIndex = 14;
    EXPECT_FALSE(pumpsequence::HasNext(state));
}

TEST_F(PumpSequenceTest, ASendWaitsForTheProbeAndReportsAPortThatCannotBeOpened)
{
    PumpLinkState state;
    const std::vector<PumpCode> list = {PumpCode::kReadPumpId, PumpCode::kBeginSetUp};
    pumpsequence::SetCommands(state, list);
    owner.quiet = 1;
    EXPECT_EQ(pumpsequence::SendCurrent(owner, state), pumpsequence::SendResult::kPortHeld);
    // A held port leaves the command active so the owner can send it again later.
    EXPECT_EQ(state.m_bCommandActive, 1);
    owner.quiet = 0;
    sim.Unplug();
    EXPECT_EQ(pumpsequence::SendCurrent(owner, state), pumpsequence::SendResult::kFailed);
    EXPECT_EQ(state.m_bCommandActive, 0);
    // The unplugged port produces exactly one error report, and the command is no longer active.
    EXPECT_EQ(owner.commErrors, std::vector<int>{IPumpLinkOwner::kNoUsablePort});
    sim.Replug();
    EXPECT_EQ(pumpsequence::SendCurrent(owner, state), pumpsequence::SendResult::kSent);
    // 12 bytes is the length of the identity reply; the temporary link reads the port that `state`
    // holds.
    ASSERT_TRUE(WaitQueued(CPumpComm(owner, state), 12));
    EXPECT_EQ(pumpsequence::Poll(owner, state), pumpsequence::PollResult::kPassed);
}
