// The command frames of the pump protocol: for each command code of a
// sequence, the frame that goes to the pump, byte by byte.
//
// Every frame is the frame code, its data (numbers of more than one byte
// least significant first) and a sum, the low 8 bits of all bytes before it.
#include "pump/PumpComm.h"
#include "pump/PumpCommands.h"

#include <algorithm>
#include <ctime>
#include <initializer_list>

#include "pump/CalcMath.h"
#include "platform/core/Clock.h"
#include "pump/InfusionFormulas.h"
#include "pump/LinkData.h"
#include "data/SystemData.h"

namespace {

using infusion::U;

constexpr int kMaxFrameLength = 38;

constexpr uint32_t kAddressN = 0x004E;      // 'N': program state
constexpr uint32_t kAddressDollar = 0x0024; // '$': run state

// A time field carries whole seconds up to 2^23 - 1: from there on its third
// byte would carry the bit of the past marker 00 00 80.
constexpr int64_t kTimeFieldLimit = int64_t{1} << 23;
constexpr uint64_t k24BitLimit = uint64_t{1} << 24;
// A drive value travels as v div 1000 in 14 bits and v mod 1000 in 10.
constexpr uint64_t kDriveValueLimit = uint64_t{16384} * 1000;

// The continuation slot that opens the second and third 'r' frame: eight
// fill bytes, then the step where the program continues.
constexpr int kContinuationFill = 8;
constexpr uint8_t kContinuationByte = 0xAA;

// The lead-in seconds that the post-recovery frames take off their time
// fields apply only within this range.
constexpr uint32_t kMinLeadIn = 2;
constexpr uint32_t kMaxLeadIn = 17;

// The flush of the dead volume: a flushing rate of 0 is taken as 1.0 ul/hr,
// as the protocol's date texts take it.
constexpr uint32_t kFlushRateForZero = 10;

// The activation codes that stand for "no limit".
constexpr int32_t kNoEarliestActivation = 591;
constexpr int32_t kNoActivationLead = 29;

// The bytes of one frame being built. A value that its field cannot carry
// spoils the frame: it is then not put into the transmit buffer at all.
class FrameBytes {
public:
    FrameBytes(std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            Put(b);
    }

    void Put(uint8_t b)
    {
        if (m_length < kMaxFrameLength - 1)
            m_bytes[m_length++] = b;
        else
            m_valid = false;
    }
    void Put16(uint32_t value)
    {
        Put(static_cast<uint8_t>(value));
        Put(static_cast<uint8_t>(value >> 8));
    }
    void Put32(uint32_t value)
    {
        Put16(value);
        Put16(value >> 16);
    }
    // A 24-bit number; a larger one cannot be sent.
    void Put24(uint64_t value)
    {
        if (value >= k24BitLimit) m_valid = false;
        Put16(static_cast<uint32_t>(value));
        Put(static_cast<uint8_t>(value >> 16));
    }
    // A field of one meaningful low byte and two zero bytes.
    void PutLowByte24(uint32_t value) { Put24(value & 0xFF); }
    void PutPastMarker()
    {
        Put(0x00);
        Put(0x00);
        Put(0x80);
    }
    // Seconds until a target time: the past marker when it has passed.
    void PutTimeUntil(int64_t seconds)
    {
        if (seconds < 0) {
            PutPastMarker();
            return;
        }
        if (seconds >= kTimeFieldLimit) m_valid = false;
        Put24(static_cast<uint64_t>(seconds));
    }
    void PutDriveValue(uint64_t v)
    {
        if (v >= kDriveValueLimit) m_valid = false;
        const uint32_t thousands = static_cast<uint32_t>(v / 1000);
        const uint32_t rest = static_cast<uint32_t>(v % 1000);
        Put(static_cast<uint8_t>(rest));
        Put(static_cast<uint8_t>((thousands % 64) * 4 + rest / 256));
        Put(static_cast<uint8_t>(thousands / 64));
    }
    // The divider of a drive code and the code number, a low byte each.
    void PutDivider(uint32_t code)
    {
        uint32_t divider = 0, number = 0;
        CSystemData::ComputeDriveDivider(code, divider, number);
        Put(static_cast<uint8_t>(divider));
        Put(static_cast<uint8_t>(number));
    }

    void SetCode(uint8_t code) { m_bytes[0] = code; }
    uint8_t Code() const { return m_bytes[0]; }

    // Puts the frame and its sum into the link's transmit buffer (zeros
    // beyond it): 1, or 0 with nothing written when a field did not fit.
    int WriteTo(PumpLinkState& link) const
    {
        if (!m_valid) return 0;
        uint8_t sum = 0;
        for (int i = 0; i < m_length; ++i)
            sum = static_cast<uint8_t>(sum + m_bytes[i]);
        link.m_txBuffer.fill(0);
        std::copy(m_bytes.begin(), m_bytes.begin() + m_length, link.m_txBuffer.begin());
        link.m_txBuffer[m_length] = sum;
        link.m_nTxLength = m_length + 1;
        return 1;
    }

private:
    std::array<uint8_t, kMaxFrameLength> m_bytes{};
    int m_length = 0;
    bool m_valid = true;
};

// A drive value and the drive code whose divider goes with it.
struct Drive {
    uint64_t value;
    uint32_t code;
};

uint64_t DriveCap(uint32_t code)
{
    return (uint64_t{code} + 1) * 60000;
}

// The drive value of a flow rate (0.1 ul/hr) with a correction percent,
// capped at its drive code's value and spread over the records per hour.
Drive DriveOfRate(const CSystemData& data, uint32_t rate, uint32_t correction)
{
    const CFundamentalParams& f = data.m_fundamentals;
    const uint32_t code = static_cast<uint32_t>(infusion::SelectDriveCode(data, rate));
    const uint64_t cap = DriveCap(code);
    const double delivery =
        static_cast<double>(U(data.m_working.m_nCalibrationFactor)) * U(f.m_nCalibrationScale) / 1000.0;
    uint64_t v;
    if (delivery == 0.0) {
        // No delivery per drive step: any rate needs the full drive.
        v = rate > 0 ? cap : 0;
    } else {
        v = infusion::TruncToU32(static_cast<double>(correction) * 2.0 * rate * U(f.m_nTimeBase) * 1000.0 /
                                 (60.0 * delivery));
    }
    v = std::min(v, cap);
    return {v / CPumpComm::PerHourFactor(U(f.m_nIntervalType)), code};
}

// The full drive value of a drive code, spread over the records per hour.
Drive DriveOfCode(const CSystemData& data, uint32_t code)
{
    return {DriveCap(code) / CPumpComm::PerHourFactor(U(data.m_fundamentals.m_nIntervalType)), code};
}

// A step slot: drive value, duration, divider pair, repeat code.
void PutStepSlot(FrameBytes& frame, const CSystemData& data, uint32_t rate, uint32_t duration, uint32_t repeatCode)
{
    const Drive drive = DriveOfRate(data, rate, static_cast<uint32_t>(infusion::RateCorrection(data, rate)));
    frame.PutDriveValue(drive.value);
    frame.Put24(duration);
    frame.PutDivider(drive.code);
    frame.Put(static_cast<uint8_t>(repeatCode));
}

uint32_t FlushRate(const CPumpSettingRecord& w)
{
    const uint32_t rate = U(w.m_nDeadVolumeFlowRate);
    return rate == 0 ? kFlushRateForZero : rate;
}

// Dead volume of the line and of the pump, in 0.001 ul.
int64_t FlushVolume(const CSystemData& data)
{
    return int64_t{U(data.m_working.m_nDeadVolume)} + U(data.m_fundamentals.m_nFundamentalDeadVolume);
}

// Whole minutes that flushing the dead volume takes, plus two.
int64_t FlushMinutes(const CSystemData& data)
{
    return FlushVolume(data) * 600 / (int64_t{FlushRate(data.m_working)} * 1000) + 2;
}

// The same for the protocol `w` with the fundamentals of `data`.
int64_t FlushMinutesOf(const CSystemData& data, const CPumpSettingRecord& w)
{
    const int64_t volume = int64_t{U(w.m_nDeadVolume)} + U(data.m_fundamentals.m_nFundamentalDeadVolume);
    return volume * 600 / (int64_t{FlushRate(w)} * 1000) + 2;
}

bool LeadInApplies(uint32_t leadIn)
{
    return leadIn >= kMinLeadIn && leadIn <= kMaxLeadIn;
}

// The command at the link's command index.
PumpCode Command(const PumpLinkState& link)
{
    return static_cast<PumpCode>(link.m_commandList[link.m_nCommandIndex]);
}

} // namespace

uint32_t CPumpComm::MinutesPerRecord(uint32_t intervalType)
{
    switch (intervalType) {
    case 1:
        return 30;
    case 2:
        return 15;
    case 3:
        return 10;
    case 4:
        return 6;
    default:
        return 60;
    }
}

uint32_t CPumpComm::PerHourFactor(uint32_t intervalType)
{
    return 60 / MinutesPerRecord(intervalType);
}

int CPumpComm::BuildStatusRequest()
{
    return FrameBytes{Byte(PumpCode::kStatusRequest)}.WriteTo(*this);
}

int CPumpComm::BuildFrame()
{
    if (m_nCommandIndex < 0 || m_nCommandIndex >= kCommandListSize) return 0;
    const PumpCommand* command = pumpcommands::Find(m_commandList[m_nCommandIndex]);
    return command && command->build ? command->build(*this) : 0;
}

namespace pumpframes {

int BuildSimpleCommand(PumpLinkState& link)
{
    return FrameBytes{Byte(Command(link))}.WriteTo(link);
}

int BuildStart(PumpLinkState& link)
{
    return FrameBytes{Byte(PumpCode::kStart), static_cast<uint8_t>(link.m_nStartMode)}.WriteTo(link);
}

int BuildStop(PumpLinkState& link)
{
    return FrameBytes{Byte(PumpCode::kStart), 0x00}.WriteTo(link);
}

int BuildReadBlock(PumpLinkState& link)
{
    uint32_t address;
    switch (Command(link)) {
    case PumpCode::kReadProgramState:
        address = kAddressN;
        break;
    case PumpCode::kReadRunState:
        address = kAddressDollar;
        break;
    default:
        address = linkdata::WorkingReadAddress();
        break;
    }
    FrameBytes frame{Byte(PumpCode::kReadBlock)};
    frame.Put16(address);
    return frame.WriteTo(link);
}

int BuildIdentity(PumpLinkState& link)
{
    auto data = linkdata::LoadWorkingData();
    const CPumpSettingRecord& w = data->m_working;
    FrameBytes frame{Byte(PumpCode::kWriteIdentity)};
    frame.Put32(U(w.m_nPumpId));
    frame.Put(0);
    frame.Put16(U(w.m_nCalibrationFactor));
    return frame.WriteTo(link);
}

int BuildActivationWindow(PumpLinkState& link)
{
    auto data = linkdata::LoadWorkingData();
    const CFundamentalParams& f = data->m_fundamentals;
    FrameBytes frame{Byte(PumpCode::kActivationWindow)};
    frame.Put(static_cast<uint8_t>(CPumpComm::MinutesPerRecord(U(f.m_nIntervalType))));
    frame.PutDivider(static_cast<uint32_t>(infusion::SelectDriveCode(*data, U(data->m_working.m_nConstFlowRate))));
    frame.Put(static_cast<uint8_t>(U(f.m_nAuxParam14) + 128 * U(f.m_nAuxParam43)));
    frame.Put(static_cast<uint8_t>(U(f.m_nAuxParam23) + 8 * U(f.m_nAuxParam22) + 128 * U(f.m_nAuxParam21)));
    if (f.m_nActivationFromCode == kNoEarliestActivation) {
        frame.PutPastMarker();
    } else {
        frame.Put16((U(f.m_nActivationFromCode) + 10) * 60);
        frame.Put(0);
    }
    if (f.m_nActivationToCode == kNoActivationLead) {
        frame.PutPastMarker();
    } else {
        frame.Put16((U(f.m_nActivationToCode) + 2) * 60);
        frame.Put(0);
    }
    return frame.WriteTo(link);
}

int BuildConstantStep(PumpLinkState& link)
{
    auto data = linkdata::LoadWorkingData();
    const CPumpSettingRecord& w = data->m_working;
    FrameBytes frame{Byte(PumpCode::kStepSlots1)};
    PutStepSlot(frame, *data, U(w.m_nConstFlowRate), U(w.m_nConstDuration), 0);
    return frame.WriteTo(link);
}

int BuildStepSegment(PumpLinkState& link)
{
    auto data = linkdata::LoadWorkingData();
    const CPumpSettingRecord& w = data->m_working;
    // Segment 1 holds steps 4 to 6, segment 2 steps 7 to 9, any other
    // steps 0 to 3.
    int first = 0, end = 4;
    if (link.m_nSegmentIndex == 1) {
        first = 4;
        end = 7;
    } else if (link.m_nSegmentIndex == 2) {
        first = 7;
        end = 10;
    }
    FrameBytes frame{Byte(PumpCode::kStepSegment)}; // plus one for each slot
    if (first > 0) {
        // The continuation slot: where the program goes on.
        for (int i = 0; i < kContinuationFill; ++i)
            frame.Put(kContinuationByte);
        frame.Put(static_cast<uint8_t>(first));
        frame.SetCode(frame.Code() + 1);
    }
    for (int step = first; step < end && w.m_nStepActive[step] == 1; ++step) {
        PutStepSlot(frame, *data, U(w.m_nStepFlowRate[step]), U(w.m_nStepDuration[step]), U(w.m_nStepRepeatCode[step]));
        frame.SetCode(frame.Code() + 1);
    }
    if (!frame.WriteTo(link)) return 0;
    ++link.m_nSegmentIndex;
    return 1;
}

int BuildCalibration(PumpLinkState& link)
{
    auto data = linkdata::LoadWorkingData();
    const CPumpSettingRecord& w = data->m_working;
    const CFundamentalParams& f = data->m_fundamentals;

    if (Command(link) == PumpCode::kReuseCheckRun) {
        // The minimal run of the re-use check: drive value 1 for 1 second,
        // whatever the link state says.
        FrameBytes frame{Byte(PumpCode::kSetUpRun), 0x09};
        frame.PutPastMarker();
        frame.PutDriveValue(1);
        frame.Put24(1);
        frame.PutDivider(U(f.m_nCheckDriveCode));
        return frame.WriteTo(link);
    }

    FrameBytes frame{Byte(PumpCode::kSetUpRun), static_cast<uint8_t>(link.m_nFrameFlag != 0 ? 9 : 8)};
    const uint32_t defaultPreDrive = U(f.m_nDefaultPreDriveCode);
    const uint32_t activationRun = U(f.m_nActivationSeconds) + 10;
    switch (link.m_nPreDriveVariant) {
    case 1: // pre-drive of the pump model for the activation time
        frame.PutPastMarker();
        frame.PutDriveValue(DriveOfCode(*data, defaultPreDrive).value);
        frame.PutLowByte24(activationRun);
        frame.PutDivider(defaultPreDrive);
        break;
    case 2: // calibration run without end
        frame.PutPastMarker();
        frame.PutDriveValue(DriveOfCode(*data, defaultPreDrive).value);
        frame.Put(0xFF);
        frame.Put(0xFF);
        frame.Put(0xFF);
        frame.PutDivider(defaultPreDrive);
        break;
    case 3: { // operation check
        const uint32_t checkCode = U(f.m_nCheckDriveCode);
        if (w.m_nCheckWaitTime != 0)
            frame.PutLowByte24(U(w.m_nCheckWaitTime));
        else
            frame.PutPastMarker();
        frame.PutDriveValue(DriveOfCode(*data, checkCode).value);
        frame.PutLowByte24(U(w.m_nCheckDriveTime) + 1);
        frame.PutDivider(checkCode);
        break;
    }
    case 4: // pre-drive of the pump model for the record's pre-drive time
        frame.PutPastMarker();
        frame.PutDriveValue(DriveOfCode(*data, defaultPreDrive).value);
        frame.PutLowByte24(U(w.m_nPreDriveTime) + 10);
        frame.PutDivider(U(w.m_nPreDriveCode));
        break;
    default: // the record's pre-drive for the activation time
        frame.PutPastMarker();
        frame.PutDriveValue(DriveOfCode(*data, U(w.m_nPreDriveCode)).value);
        frame.PutLowByte24(activationRun);
        frame.PutDivider(U(w.m_nPreDriveCode));
        break;
    }
    return frame.WriteTo(link);
}

int BuildStartTime(PumpLinkState& link)
{
    auto data = linkdata::LoadWorkingData();
    const int64_t start = CSystemData::LocalSecondsOfPacked(data->m_working.m_nStartDateTime);
    // The date fields describe the same instant as the time field.
    const std::time_t startTime = static_cast<std::time_t>(start);
    std::tm t{};
    if (!localtime_r(&startTime, &t)) return 0;
    FrameBytes frame{Byte(PumpCode::kStartTime),
                     static_cast<uint8_t>(Command(link) == PumpCode::kConstantStartTime ? 0 : 1)};
    frame.Put(static_cast<uint8_t>(t.tm_min));
    frame.Put(static_cast<uint8_t>(t.tm_hour));
    frame.Put(static_cast<uint8_t>(t.tm_mday));
    frame.Put(static_cast<uint8_t>(t.tm_mon + 1));
    frame.Put(static_cast<uint8_t>(t.tm_year + 1900 - 2000));
    frame.PutTimeUntil(start - clock_seam::Now());
    return frame.WriteTo(link);
}

int BuildRecoveryStart(PumpLinkState& link)
{
    auto data = linkdata::LoadWorkingData();
    const CPumpSettingRecord& w = data->m_working;
    const uint32_t rate = FlushRate(w);
    const int64_t flushStart = CSystemData::LocalSecondsOfPacked(w.m_nStartDateTime) - FlushMinutes(*data) * 60;
    int64_t untilFlush = flushStart - clock_seam::Now();
    if (LeadInApplies(link.m_nLeadInSeconds)) untilFlush -= link.m_nLeadInSeconds - 2;
    const Drive drive = DriveOfRate(*data, rate, 100);

    FrameBytes frame{Byte(PumpCode::kRecoveryFlush)};
    frame.PutTimeUntil(untilFlush);
    frame.PutDriveValue(drive.value);
    frame.Put24(static_cast<uint64_t>(FlushVolume(*data) * 36 / rate));
    frame.PutDivider(drive.code);
    return frame.WriteTo(link);
}

RecoveryTimes RecoveryTimesOf(const CSystemData& data, const CPumpSettingRecord& w, uint32_t leadIn, int64_t now)
{
    const int64_t rcvStart = CSystemData::LocalSecondsOfPacked(w.m_nRcvStartDateTime);
    int64_t untilRcv = rcvStart - now;
    if (LeadInApplies(leadIn)) untilRcv -= leadIn;
    // The phase ends the exchange window before the flush of the dead volume.
    const int64_t rcvEnd = CSystemData::LocalSecondsOfPacked(w.m_nStartDateTime) - FlushMinutesOf(data, w) * 60 -
                           (int64_t{U(w.m_nExchangeWindow)} * 10 + 10) * 60;
    const int64_t length = untilRcv >= 0 ? rcvEnd - rcvStart : rcvEnd - now - (int64_t{U(w.m_nPreDriveTime)} + 70);
    return {untilRcv, std::max<int64_t>(length, 0)};
}

int BuildRecoverySetting(PumpLinkState& link)
{
    auto data = linkdata::LoadWorkingData();
    const CPumpSettingRecord& w = data->m_working;
    const RecoveryTimes times = RecoveryTimesOf(*data, w, link.m_nLeadInSeconds, clock_seam::Now());
    const int64_t untilRcv = times.untilStart;
    const int64_t length = times.length;
    const Drive drive = DriveOfRate(*data, U(w.m_nRcvFlowRate), 100);

    FrameBytes frame{Byte(PumpCode::kRecoverySetting), static_cast<uint8_t>(link.m_nFrameFlag != 0 ? 1 : 0)};
    frame.PutTimeUntil(untilRcv);
    frame.PutDriveValue(drive.value);
    frame.Put24(static_cast<uint64_t>(length));
    frame.PutDivider(drive.code);
    return frame.WriteTo(link);
}

int BuildFluxCalibration(PumpLinkState& link)
{
    auto data = linkdata::LoadWorkingData();
    const CPumpSettingRecord& w = data->m_working;
    const uint32_t code = U(w.m_nValidationDriveCode);
    FrameBytes frame{Byte(PumpCode::kFluxCalibration), static_cast<uint8_t>(link.m_nFrameFlag != 0 ? 1 : 0)};
    frame.PutTimeUntil(CSystemData::LocalSecondsOfPacked(w.m_nValidationStartDateTime) - clock_seam::Now());
    frame.PutDriveValue(DriveOfCode(*data, code).value);
    frame.Put24(uint64_t{U(data->m_fundamentals.m_nTimeBase)} * 2 *
                (uint64_t{U(w.m_nValidationRotationCode)} * 25 + 25) / 100);
    frame.PutDivider(code);
    return frame.WriteTo(link);
}

} // namespace pumpframes
