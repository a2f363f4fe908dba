// The data frames byte by byte, built from the data files with a fixed
// clock. Expected frames are written as hex without their sum byte; Hex()
// appends it (the sum itself is checked by the literal frames and by the
// simulator in the sequence tests).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "pump/PumpComm.h"
#include "tests/pump/PumpLinkSettings.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TimeFixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes of a hex text with the sum appended.
Bytes Hex(const std::string& text)
{
    Bytes bytes;
    std::istringstream in(text);
    std::string piece;
    unsigned sum = 0;
    while (in >> piece) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(piece, nullptr, 16)));
        sum += bytes.back();
    }
    bytes.push_back(static_cast<uint8_t>(sum));
    return bytes;
}

std::string ToHex(const Bytes& bytes)
{
    std::string out;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    return out;
}

PackedDateTime Packed(int year, int month, int day, int hour, int minute)
{
    return static_cast<PackedDateTime>(year - 2006) * 100000000u + static_cast<PackedDateTime>(month - 1) * 1000000u +
           static_cast<PackedDateTime>(day - 1) * 10000u + static_cast<PackedDateTime>(hour) * 100u +
           static_cast<PackedDateTime>(minute);
}

class NoOwner : public IPumpLinkOwner {
public:
    void SetCommInProgress(int) override {}
    int IsQuietComm() const override { return 0; }
    void ShowCommError(int) override {}
};

struct Args {
    int frameFlag = 0;
    int preDriveVariant = 0;
    int startMode = 0;
    int segmentIndex = 0;
    unsigned leadIn = 0;
};

// Defaults of the pump model: calibration factor 1000, scale 5000, time
// base 21600, only drive code 44 enabled (divider pair 15 2D), interval
// type 0. A rate r of 0.1 ul/hr then drives r x 14400 at correction 100:
// rate 10 is 144000 (00 40 02); the cap of code 44 is 2700000 (00 30 2A).
class PumpFrameTest : public ::testing::Test {
protected:
    PumpFrameTest() { clock_seam::SetNowForTest(kNow); }
    ~PumpFrameTest() override { clock_seam::SetNowForTest(std::nullopt); }

    // 2010-05-10 12:00:00 (the tests run with TZ=UTC0).
    static constexpr int64_t kNow = 1273492800;

    CPumpSettingRecord& Working() { return record->m_working; }
    CFundamentalParams& Fundamentals() { return record->m_fundamentals; }

    // Saves the data set and builds the frame of `code` on a fresh link.
    Bytes Build(uint8_t code, const Args& args = {})
    {
        CPumpComm link(owner);
        return BuildOn(link, code, args);
    }

    // The same on a given link, so its state can be read afterwards. An
    // empty result means the builder refused (returned 0).
    Bytes BuildOn(CPumpComm& link, uint8_t code, const Args& args)
    {
        SaveLinkDataSet(*record);
        link.m_commandList.fill(0);
        link.m_commandList[0] = code;
        link.m_nCommandIndex = 0;
        link.m_nFrameFlag = args.frameFlag;
        link.m_nPreDriveVariant = args.preDriveVariant;
        link.m_nStartMode = args.startMode;
        link.m_nSegmentIndex = args.segmentIndex;
        link.m_nLeadInSeconds = args.leadIn;
        const PumpLinkState before = link.State();
        if (!link.BuildFrame()) {
            EXPECT_EQ(link.m_nTxLength, before.m_nTxLength);
            EXPECT_EQ(link.m_txBuffer, before.m_txBuffer) << "a refused frame writes nothing";
            return {};
        }
        EXPECT_GE(link.m_nTxLength, 2);
        EXPECT_LE(link.m_nTxLength, 38);
        for (int i = link.m_nTxLength; i < kLinkBufferSize; ++i)
            EXPECT_EQ(link.m_txBuffer[i], 0) << "beyond the frame at " << i;
        return Bytes(link.m_txBuffer.begin(), link.m_txBuffer.begin() + link.m_nTxLength);
    }

    void ExpectFrame(uint8_t code, const Args& args, const std::string& expected)
    {
        Bytes frame = Build(code, args);
        if (expected.empty())
            EXPECT_TRUE(frame.empty()) << "built " << ToHex(frame);
        else
            EXPECT_EQ(ToHex(frame), ToHex(Hex(expected)));
    }

    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    std::unique_ptr<CSystemData> record = NewLinkDataSet();
    NoOwner owner;
};

TEST_F(PumpFrameTest, IntervalTable)
{
    const uint32_t minutes[] = {60, 30, 15, 10, 6, 60, 60};
    const uint32_t factors[] = {1, 2, 4, 6, 10, 1, 1};
    for (uint32_t type = 0; type < 7; ++type) {
        EXPECT_EQ(CPumpComm::MinutesPerRecord(type), minutes[type]) << type;
        EXPECT_EQ(CPumpComm::PerHourFactor(type), factors[type]) << type;
    }
    EXPECT_EQ(CPumpComm::MinutesPerRecord(0xFFFFFFFFu), 60u);
    EXPECT_EQ(CPumpComm::PerHourFactor(0xFFFFFFFFu), 1u);
}

TEST_F(PumpFrameTest, ConstantStepCarriesTheDriveValueOfItsRate)
{
    struct Row {
        const char* what;
        int32_t intervalType;
        int32_t calibrationFactor;
        int32_t calibrationScale;
        int32_t driveCodeMask;
        int32_t bucketOneCorrection; // rates 6..10, stored as percent - 50
        uint32_t rate;
        const char* expected;
    };
    const Row rows[] = {
        {"1.0 ul/hr: 144000", 0, 1000, 5000, 16, 50, 10, "73 00 40 02 F0 00 00 15 2D 00"},
        {"ten records an hour: 14400", 4, 1000, 5000, 16, 50, 10, "73 90 39 00 F0 00 00 15 2D 00"},
        {"rate correction 80 %: 115200", 0, 1000, 5000, 16, 30, 10, "73 C8 CC 01 F0 00 00 15 2D 00"},
        {"truncated: 151578.9", 0, 950, 5000, 16, 50, 10, "73 42 5E 02 F0 00 00 15 2D 00"},
        {"above the cap of code 44: 2700000", 0, 1000, 5000, 16, 50, 200, "73 00 30 2A F0 00 00 15 2D 00"},
        {"capped, then divided by 10: 270000", 4, 1000, 5000, 16, 50, 200, "73 00 38 04 F0 00 00 15 2D 00"},
        {"largest rate: the cap", 0, 1000, 5000, 16, 50, 0xFFFFFFFFu, "73 00 30 2A F0 00 00 15 2D 00"},
        {"rate 0", 0, 1000, 5000, 16, 50, 0, "73 00 00 00 F0 00 00 15 2D 00"},
        {"all codes: rate 10 takes code 4 (15 05)", 0, 1000, 5000, 255, 50, 10, "73 00 40 02 F0 00 00 15 05 00"},
        {"all codes: rate 200 takes code 79 (62 50)", 0, 1000, 5000, 255, 50, 200, "73 00 00 2D F0 00 00 62 50 00"},
        {"calibration factor 0: the cap", 0, 0, 5000, 16, 50, 10, "73 00 30 2A F0 00 00 15 2D 00"},
        {"scale 0: the cap", 0, 1000, 0, 16, 50, 10, "73 00 30 2A F0 00 00 15 2D 00"},
        {"scale 0 at rate 0: nothing", 0, 1000, 0, 16, 50, 0, "73 00 00 00 F0 00 00 15 2D 00"},
        {"scale 0 divided by 6: 450000", 3, 1000, 0, 16, 50, 10, "73 00 08 07 F0 00 00 15 2D 00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fundamentals().m_nIntervalType = row.intervalType;
        Fundamentals().m_nCalibrationScale = row.calibrationScale;
        Fundamentals().m_nDriveCodeMask = row.driveCodeMask;
        Fundamentals().m_nRateBucketCorrection[1] = row.bucketOneCorrection;
        Working().m_nCalibrationFactor = row.calibrationFactor;
        Working().m_nConstFlowRate = static_cast<int32_t>(row.rate);
        Working().m_nConstDuration = 240;
        ExpectFrame(0x6A, {}, row.expected);
    }
}

TEST_F(PumpFrameTest, StepSegmentsCarryUpToFourSlotsAndAdvanceTheSegment)
{
    // Every step 1.0 ul/hr (00 40 02, 15 2D); step i lasts 10 + i tenths
    // of hours; steps 1 to 3 form a program run three times.
    for (int step = 0; step < 10; ++step) {
        Working().m_nStepFlowRate[step] = 10;
        Working().m_nStepDuration[step] = 10 + step;
    }
    Working().m_nStepRepeatCode[1] = 3;
    Working().m_nStepRepeatCode[3] = 255;
    Fundamentals().m_nRateBucketCorrection[1] = 30; // the slots use the rate's correction: 115200
    const std::string slot[10] = {
        "C8 CC 01 0A 00 00 15 2D 00", "C8 CC 01 0B 00 00 15 2D 03", "C8 CC 01 0C 00 00 15 2D 00",
        "C8 CC 01 0D 00 00 15 2D FF", "C8 CC 01 0E 00 00 15 2D 00", "C8 CC 01 0F 00 00 15 2D 00",
        "C8 CC 01 10 00 00 15 2D 00", "C8 CC 01 11 00 00 15 2D 00", "C8 CC 01 12 00 00 15 2D 00",
        "C8 CC 01 13 00 00 15 2D 00",
    };
    const std::string continueAt4 = "AA AA AA AA AA AA AA AA 04";
    const std::string continueAt7 = "AA AA AA AA AA AA AA AA 07";
    struct Row {
        const char* what;
        int stepsInUse; // steps 0 .. stepsInUse - 1 are in use
        int segment;
        std::string expected;
    };
    const Row rows[] = {
        {"no step in use", 0, 0, "72"},
        {"one slot", 1, 0, "73 " + slot[0]},
        {"three slots", 3, 0, "75 " + slot[0] + " " + slot[1] + " " + slot[2]},
        {"four slots, 38 bytes", 10, 0, "76 " + slot[0] + " " + slot[1] + " " + slot[2] + " " + slot[3]},
        {"segment 1, steps 4 and 5", 6, 1, "75 " + continueAt4 + " " + slot[4] + " " + slot[5]},
        {"segment 1 without steps", 4, 1, "73 " + continueAt4},
        {"segment 2, three steps", 10, 2, "76 " + continueAt7 + " " + slot[7] + " " + slot[8] + " " + slot[9]},
        {"segment 2, step 7 only", 8, 2, "74 " + continueAt7 + " " + slot[7]},
        {"any other segment is the first", 2, 5, "74 " + slot[0] + " " + slot[1]},
        {"negative segment is the first", 1, -1, "73 " + slot[0]},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (int step = 0; step < 10; ++step)
            Working().m_nStepActive[step] = step < row.stepsInUse ? 1 : 0;
        CPumpComm link(owner);
        Args args;
        args.segmentIndex = row.segment;
        EXPECT_EQ(ToHex(BuildOn(link, 0x72, args)), ToHex(Hex(row.expected)));
        EXPECT_EQ(link.m_nSegmentIndex, row.segment + 1);
    }

    // Only a step marked 1 is in use: another mark ends the segment.
    for (int step = 0; step < 10; ++step)
        Working().m_nStepActive[step] = 1;
    Working().m_nStepActive[2] = 2;
    ExpectFrame(0x72, {}, "74 " + slot[0] + " " + slot[1]);

    // A sequence sends its segments in order on one link state.
    CPumpComm link(owner);
    Working().m_nStepActive[2] = 1;
    EXPECT_EQ(ToHex(BuildOn(link, 0x72, {})),
              ToHex(Hex("76 " + slot[0] + " " + slot[1] + " " + slot[2] + " " + slot[3])));
    link.m_commandList[0] = 0x72;
    ASSERT_EQ(link.BuildFrame(), 1);
    EXPECT_EQ(link.m_txBuffer[0], 0x76);
    EXPECT_EQ(link.m_txBuffer[9], 4);
    ASSERT_EQ(link.BuildFrame(), 1);
    EXPECT_EQ(link.m_txBuffer[9], 7);
    EXPECT_EQ(link.m_nSegmentIndex, 3);
}

TEST_F(PumpFrameTest, CalibrationRunForms)
{
    // Record pre-drive code 29 (drive 00 20 1C, divider 20 1E), the model's
    // default pre-drive code 44 (00 30 2A, 15 2D), check code 14 (00 10 0E,
    // 3C 0F); activation 110 s, record pre-drive time 110 s, check drive
    // time 90 s.
    Working().m_nPreDriveCode = 29;
    Working().m_nPreDriveTime = 110;
    Working().m_nCheckDriveTime = 90;
    Working().m_nCheckWaitTime = 300;
    Fundamentals().m_nCheckDriveCode = 14;
    struct Row {
        const char* what;
        uint8_t code;
        int variant;
        int flag;
        const char* expected;
    };
    const Row rows[] = {
        {"form 0: the record's pre-drive", 0x8E, 0, 0, "8E 08 00 00 80 00 20 1C 78 00 00 20 1E"},
        {"form 0 with the frame flag", 0x8E, 0, 1, "8E 09 00 00 80 00 20 1C 78 00 00 20 1E"},
        {"other forms are form 0", 0x8E, 7, 2, "8E 09 00 00 80 00 20 1C 78 00 00 20 1E"},
        {"form 1: the model's pre-drive", 0x8E, 1, 0, "8E 08 00 00 80 00 30 2A 78 00 00 15 2D"},
        {"form 2: calibration without end", 0x8E, 2, 1, "8E 09 00 00 80 00 30 2A FF FF FF 15 2D"},
        {"form 3: operation check after 300 s", 0x8E, 3, 0, "8E 08 2C 00 00 00 10 0E 5B 00 00 3C 0F"},
        {"form 4: model drive, record divider", 0x8E, 4, 0, "8E 08 00 00 80 00 30 2A 78 00 00 20 1E"},
        {"0x8F ignores the link state", 0x8F, 3, 0, "8E 09 00 00 80 01 00 00 01 00 00 3C 0F"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Args args;
        args.preDriveVariant = row.variant;
        args.frameFlag = row.flag;
        ExpectFrame(row.code, args, row.expected);
    }

    // Form 3 without a wait starts at once (the past marker); the duration
    // fields carry one byte.
    Working().m_nCheckWaitTime = 0;
    Working().m_nCheckDriveTime = 300; // 301 & 0xFF = 0x2D
    Args check;
    check.preDriveVariant = 3;
    ExpectFrame(0x8E, check, "8E 08 00 00 80 00 10 0E 2D 00 00 3C 0F");
    // Four records an hour divide the drive value of a code: 450000.
    Fundamentals().m_nIntervalType = 2;
    ExpectFrame(0x8E, {}, "8E 08 00 00 80 00 08 07 78 00 00 20 1E");
}

TEST_F(PumpFrameTest, IdentityAndActivationWindow)
{
    Working().m_nPumpId = 611000001; // 0x246B1EC1
    Working().m_nCalibrationFactor = 1000;
    ExpectFrame(0x49, {}, "49 C1 1E 6B 24 00 E8 03");
    Working().m_nPumpId = 0xFFFFFFFFu;
    Working().m_nCalibrationFactor = 70000; // the low 16 bits
    ExpectFrame(0x49, {}, "49 FF FF FF FF 00 70 11");
    // The frame with its sum, as the pump receives it.
    EXPECT_EQ(Build(0x49), (Bytes{0x49, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x70, 0x11, 0xC6}));

    // The model's defaults: 60 minutes a record, code 44, 18 and
    // 2 + 8 x 2 + 128 x 1, no earliest activation (591), a lead of 180 s.
    ExpectFrame(0x5D, {}, "5D 3C 15 2D 12 92 00 00 80 B4 00 00");
    Fundamentals().m_nIntervalType = 4;
    Fundamentals().m_nDriveCodeMask = 255;
    Working().m_nConstFlowRate = 10; // code 4
    Fundamentals().m_nAuxParam43 = 1;
    Fundamentals().m_nAuxParam21 = 0;
    Fundamentals().m_nActivationFromCode = 0; // 600 s
    Fundamentals().m_nActivationToCode = 29;  // no lead
    ExpectFrame(0x5D, {}, "5D 06 15 05 92 12 58 02 00 00 00 80");
}

TEST_F(PumpFrameTest, StartTimeOfConstantAndVariableFlow)
{
    struct Row {
        const char* what;
        uint8_t code;
        PackedDateTime start;
        const char* expected;
    };
    const Row rows[] = {
        {"one minute ahead", 0x9B, Packed(2010, 5, 10, 12, 1), "AB 00 01 0C 0A 05 0A 3C 00 00"},
        {"variable flow", 0xAB, Packed(2010, 5, 10, 12, 1), "AB 01 01 0C 0A 05 0A 3C 00 00"},
        {"now", 0x9B, Packed(2010, 5, 10, 12, 0), "AB 00 00 0C 0A 05 0A 00 00 00"},
        {"a minute ago", 0xAB, Packed(2010, 5, 10, 11, 59), "AB 01 3B 0B 0A 05 0A 00 00 80"},
        {"hour 24 is midnight of the next day", 0x9B, Packed(2010, 5, 10, 24, 0), "AB 00 00 00 0B 05 0A C0 A8 00"},
        {"no start set", 0x9B, 0, "AB 00 00 00 01 01 06 00 00 80"},
        {"97 days ahead cannot be sent", 0x9B, Packed(2010, 8, 18, 12, 0), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Working().m_nStartDateTime = row.start;
        ExpectFrame(row.code, {}, row.expected);
    }

    // The largest time the field carries is 2^23 - 1 seconds.
    Working().m_nStartDateTime = Packed(2010, 8, 20, 12, 0);
    const int64_t start = testsupport::LocalSeconds(2010, 8, 20, 12, 0);
    clock_seam::SetNowForTest(start - ((int64_t{1} << 23) - 1));
    ExpectFrame(0x9B, {}, "AB 00 00 0C 14 08 0A FF FF 7F");
    clock_seam::SetNowForTest(start - (int64_t{1} << 23));
    ExpectFrame(0x9B, {}, "");
}

TEST_F(PumpFrameTest, TimeFieldsCountRealSecondsAcrossDaylightSaving)
{
    testsupport::ScopedTimeZone zone(testsupport::kZoneWithDst);
    testsupport::ScopedFixedClock clock(2010, 3, 28, 1, 30); // 01:30 winter time
    Working().m_nStartDateTime = Packed(2010, 3, 28, 3, 30); // 03:30 summer time: one hour later
    ExpectFrame(0xAB, {}, "AB 01 1E 03 1C 03 0A 10 0E 00");
}

// The dead-volume flush: 5 ul in all at 15.0 ul/hr takes 5000 x 600 /
// 150000 + 2 = 22 minutes and 1200 s to fill; the drive value takes no rate
// correction (2160000, 00 C0 21).
TEST_F(PumpFrameTest, RecoveryStartFlushesTheDeadVolume)
{
    Fundamentals().m_nRateBucketCorrection[15] = 30; // rates 14.1 to 15.0 ul/hr
    Fundamentals().m_nRateBucketCorrection[1] = 30;  // rates 0.6 to 1.0 ul/hr
    struct Row {
        const char* what;
        PackedDateTime start;
        int32_t deadVolume;
        int32_t fundamentalDeadVolume;
        int32_t flushRate;
        unsigned leadIn;
        const char* expected;
    };
    const Row rows[] = {
        {"flush from 13:38", Packed(2010, 5, 10, 14, 0), 5000, 0, 150, 0, "CD F8 16 00 00 C0 21 B0 04 00 15 2D"},
        {"the pump's dead volume counts", Packed(2010, 5, 10, 14, 0), 3000, 2000, 150, 0,
         "CD F8 16 00 00 C0 21 B0 04 00 15 2D"},
        {"lead-in 1: none", Packed(2010, 5, 10, 14, 0), 5000, 0, 150, 1, "CD F8 16 00 00 C0 21 B0 04 00 15 2D"},
        {"lead-in 2: none", Packed(2010, 5, 10, 14, 0), 5000, 0, 150, 2, "CD F8 16 00 00 C0 21 B0 04 00 15 2D"},
        {"lead-in 6: 4 s", Packed(2010, 5, 10, 14, 0), 5000, 0, 150, 6, "CD F4 16 00 00 C0 21 B0 04 00 15 2D"},
        {"lead-in 17: 15 s", Packed(2010, 5, 10, 14, 0), 5000, 0, 150, 17, "CD E9 16 00 00 C0 21 B0 04 00 15 2D"},
        {"lead-in 18: none", Packed(2010, 5, 10, 14, 0), 5000, 0, 150, 18, "CD F8 16 00 00 C0 21 B0 04 00 15 2D"},
        {"flush already due", Packed(2010, 5, 10, 12, 10), 5000, 0, 150, 0, "CD 00 00 80 00 C0 21 B0 04 00 15 2D"},
        // 302 minutes and 18000 s at 1.0 ul/hr, also for a rate of 0.
        {"flushing rate 0 counts as 1.0 ul/hr", Packed(2010, 5, 10, 18, 0), 5000, 0, 0, 0,
         "CD 98 0D 00 00 40 02 50 46 00 15 2D"},
        {"flushing rate 1.0 ul/hr", Packed(2010, 5, 10, 18, 0), 5000, 0, 10, 0, "CD 98 0D 00 00 40 02 50 46 00 15 2D"},
        // Below 1.0 ul/hr the frame keeps the real rate: 602 minutes, 36000 s.
        {"flushing rate 0.5 ul/hr", Packed(2010, 5, 11, 0, 0), 5000, 0, 5, 0, "CD A8 1B 00 00 20 01 A0 8C 00 15 2D"},
        // 4000 ul x 600 passes 2^31: 802 minutes, 48000 s; the drive is capped.
        {"large dead volume", Packed(2010, 5, 11, 12, 0), 4000000, 0, 3000, 0, "CD 88 95 00 00 30 2A 80 BB 00 15 2D"},
        {"flush 97 days ahead cannot be sent", Packed(2010, 8, 18, 12, 0), 5000, 0, 150, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Working().m_nStartDateTime = row.start;
        Working().m_nDeadVolume = row.deadVolume;
        Fundamentals().m_nFundamentalDeadVolume = row.fundamentalDeadVolume;
        Working().m_nDeadVolumeFlowRate = row.flushRate;
        Args args;
        args.leadIn = row.leadIn;
        ExpectFrame(0xCD, args, row.expected);
    }
}

// The post-recovery phase from 13:00 at 10.0 ul/hr (1440000, 00 80 16, no
// rate correction) up to the exchange window before the flush of the 22
// minutes above: with a start at 12:00 the next day and a window of 2 it
// ends at 11:08, 79680 s after its start.
TEST_F(PumpFrameTest, RecoverySettingRunsUpToTheExchangeWindow)
{
    Fundamentals().m_nRateBucketCorrection[10] = 30; // rates 9.1 to 10.0 ul/hr
    Working().m_nDeadVolume = 5000;
    Working().m_nDeadVolumeFlowRate = 150;
    Working().m_nRcvFlowRate = 100;
    Working().m_nExchangeWindow = 2;
    Working().m_nPreDriveTime = 110;
    struct Row {
        const char* what;
        PackedDateTime rcvStart;
        PackedDateTime start;
        int flag;
        unsigned leadIn;
        const char* expected;
    };
    const PackedDateTime nextDay = Packed(2010, 5, 11, 12, 0);
    const Row rows[] = {
        {"an hour ahead", Packed(2010, 5, 10, 13, 0), nextDay, 0, 0, "CE 00 10 0E 00 00 80 16 40 37 01 15 2D"},
        {"frame flag", Packed(2010, 5, 10, 13, 0), nextDay, 5, 0, "CE 01 10 0E 00 00 80 16 40 37 01 15 2D"},
        {"lead-in 1: none", Packed(2010, 5, 10, 13, 0), nextDay, 0, 1, "CE 00 10 0E 00 00 80 16 40 37 01 15 2D"},
        {"lead-in 2", Packed(2010, 5, 10, 13, 0), nextDay, 0, 2, "CE 00 0E 0E 00 00 80 16 40 37 01 15 2D"},
        {"lead-in 6", Packed(2010, 5, 10, 13, 0), nextDay, 0, 6, "CE 00 0A 0E 00 00 80 16 40 37 01 15 2D"},
        {"lead-in 17", Packed(2010, 5, 10, 13, 0), nextDay, 0, 17, "CE 00 FF 0D 00 00 80 16 40 37 01 15 2D"},
        {"lead-in 18: none", Packed(2010, 5, 10, 13, 0), nextDay, 0, 18, "CE 00 10 0E 00 00 80 16 40 37 01 15 2D"},
        // Starting now: the length runs from the RCV start, 83280 s ...
        {"starting now", Packed(2010, 5, 10, 12, 0), nextDay, 0, 0, "CE 00 00 00 00 00 80 16 50 45 01 15 2D"},
        // ... but once the lead-in makes it past, from now less 110 + 70 s.
        {"starting now, lead-in 6", Packed(2010, 5, 10, 12, 0), nextDay, 0, 6,
         "CE 00 00 00 80 00 80 16 9C 44 01 15 2D"},
        {"started an hour ago", Packed(2010, 5, 10, 11, 0), nextDay, 0, 0, "CE 00 00 00 80 00 80 16 9C 44 01 15 2D"},
        {"ended already", Packed(2010, 5, 10, 11, 0), Packed(2010, 5, 10, 12, 30), 0, 0,
         "CE 00 00 00 80 00 80 16 00 00 00 15 2D"},
        {"ends before it starts", Packed(2010, 5, 10, 13, 0), Packed(2010, 5, 10, 13, 30), 0, 0,
         "CE 00 10 0E 00 00 80 16 00 00 00 15 2D"},
        {"RCV start 97 days ahead", Packed(2010, 8, 18, 12, 0), Packed(2010, 9, 18, 12, 0), 0, 0, ""},
        {"phase of 2^24 s or more", Packed(2010, 5, 10, 13, 0), Packed(2010, 11, 30, 12, 0), 0, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Working().m_nRcvStartDateTime = row.rcvStart;
        Working().m_nStartDateTime = row.start;
        Args args;
        args.frameFlag = row.flag;
        args.leadIn = row.leadIn;
        ExpectFrame(0xCE, args, row.expected);
    }

    Working().m_nRcvStartDateTime = Packed(2010, 5, 10, 13, 0);
    Working().m_nStartDateTime = nextDay;
    // Without an exchange window the phase runs 20 minutes longer.
    Working().m_nExchangeWindow = 0;
    ExpectFrame(0xCE, {}, "CE 00 10 0E 00 00 80 16 F0 3B 01 15 2D");
    // A flushing rate of 0 counts as 1.0 ul/hr: 302 minutes of flushing.
    Working().m_nExchangeWindow = 2;
    Working().m_nDeadVolumeFlowRate = 0;
    ExpectFrame(0xCE, {}, "CE 00 10 0E 00 00 80 16 A0 F5 00 15 2D");
}

TEST_F(PumpFrameTest, FluxCalibrationRun)
{
    Working().m_nValidationStartDateTime = Packed(2010, 5, 10, 12, 5);
    Working().m_nValidationDriveCode = 44;
    Working().m_nValidationRotationCode = 3; // 21600 x 2 x 100 / 100 = 43200
    struct Row {
        const char* what;
        int flag;
        int32_t driveCode;
        int32_t rotationCode;
        int32_t intervalType;
        PackedDateTime start;
        const char* expected;
    };
    const PackedDateTime inFiveMinutes = Packed(2010, 5, 10, 12, 5);
    const Row rows[] = {
        {"in five minutes", 0, 44, 3, 0, inFiveMinutes, "DE 00 2C 01 00 00 30 2A C0 A8 00 15 2D"},
        {"frame flag", 1, 44, 3, 0, inFiveMinutes, "DE 01 2C 01 00 00 30 2A C0 A8 00 15 2D"},
        {"one rotation", 0, 44, 0, 0, inFiveMinutes, "DE 00 2C 01 00 00 30 2A 30 2A 00 15 2D"},
        {"drive code 29", 0, 29, 3, 0, inFiveMinutes, "DE 00 2C 01 00 00 20 1C C0 A8 00 20 1E"},
        {"ten records an hour", 0, 44, 3, 4, inFiveMinutes, "DE 00 2C 01 00 00 38 04 C0 A8 00 15 2D"},
        {"start passed", 0, 44, 3, 0, Packed(2010, 5, 10, 11, 0), "DE 00 00 00 80 00 30 2A C0 A8 00 15 2D"},
        {"the largest drive value, code 272", 0, 272, 3, 0, inFiveMinutes, "DE 00 2C 01 00 00 F0 FF C0 A8 00 1C 11"},
        {"code 273 cannot be sent", 0, 273, 3, 0, inFiveMinutes, ""},
        {"97 days ahead cannot be sent", 0, 44, 3, 0, Packed(2010, 8, 18, 12, 0), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Working().m_nValidationDriveCode = row.driveCode;
        Working().m_nValidationRotationCode = row.rotationCode;
        Working().m_nValidationStartDateTime = row.start;
        Fundamentals().m_nIntervalType = row.intervalType;
        Args args;
        args.frameFlag = row.flag;
        ExpectFrame(0xDE, args, row.expected);
    }
    // A run of 2^24 or more cannot be sent.
    Fundamentals().m_nTimeBase = 100000000;
    ExpectFrame(0xDE, {}, "");
}

// Nothing is kept between frames: each build reads the files and the clock.
TEST_F(PumpFrameTest, EveryBuildReadsTheFilesAndTheClockAnew)
{
    CPumpComm link(owner);
    Working().m_nConstFlowRate = 10;
    Working().m_nConstDuration = 240;
    EXPECT_EQ(ToHex(BuildOn(link, 0x6A, {})), ToHex(Hex("73 00 40 02 F0 00 00 15 2D 00")));
    Working().m_nConstFlowRate = 20; // 288000
    EXPECT_EQ(ToHex(BuildOn(link, 0x6A, {})), ToHex(Hex("73 00 80 04 F0 00 00 15 2D 00")));

    Working().m_nStartDateTime = Packed(2010, 5, 10, 12, 1);
    EXPECT_EQ(ToHex(BuildOn(link, 0x9B, {})), ToHex(Hex("AB 00 01 0C 0A 05 0A 3C 00 00")));
    clock_seam::SetNowForTest(kNow + 15);
    link.m_commandList[0] = 0x9B;
    ASSERT_EQ(link.BuildFrame(), 1);
    EXPECT_EQ(link.m_txBuffer[7], 45);

    // A refused frame leaves the link's last frame as it was.
    Working().m_nStartDateTime = Packed(2010, 12, 1, 12, 0);
    EXPECT_TRUE(BuildOn(link, 0x9B, {}).empty());
    EXPECT_EQ(link.m_txBuffer[7], 45);
    EXPECT_TRUE(messages.ids.empty());
}

TEST_F(PumpFrameTest, CodesWithoutABuilderBuildNothing)
{
    for (uint8_t code : {0x00, 0x12, 0x45, 0x73, 0x8D, 0x9A, 0xE3, 0xE7, 0xFF})
        EXPECT_TRUE(Build(code).empty()) << int(code);
}

} // namespace
