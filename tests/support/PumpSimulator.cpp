/*
 * Simulates the pump on a pseudo-terminal, with one reader thread. Run polls the terminal master
 * and a wake pipe. TakeBytes cuts the bytes into frames by the length their first byte implies.
 * HandleFrame records each frame, checks its sum, builds the reply from the state model, reshapes
 * it with the matching injected faults and queues it as Pending entries. FlushDue writes those
 * entries in order once they are due and not held. m_mutex guards all shared state: the public
 * methods take it, and Run holds it except while polling. Wake writes to the pipe so that poll
 * returns after Stop or a new queue entry. The free decoders format frames for test messages.
 */
#include "tests/support/PumpSimulator.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "pump/PumpCommands.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// A frame that is begun but not completed within this time is dropped as a violation; Run also
// shortens its poll timeout to this deadline.
constexpr auto kPartialFrameTimeout = std::chrono::milliseconds(200);

// Addresses with a meaning in the state model.
constexpr uint16_t kAddressN = 0x004E;
constexpr uint16_t kAddressDollar = 0x0024;
constexpr uint16_t kAddressCalibration = 0x0134;

// Start modes of the 0x43 frame that start a downloaded program.
bool IsProgramStart(uint8_t mode)
{
    return mode == 0x83 || mode == 0x87 || mode == 0xD3 || mode == 0xD7;
}

// The fixed minimal run of the re-use check: 8E 09 00 00 80 01 00 00 01 00 00.
bool IsReuseCheckRun(const std::vector<uint8_t>& frame)
{
    static const uint8_t kHead[] = {0x8E, 0x09, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00};
    // Only the 11 fixed bytes are compared; the remaining three bytes of the 14-byte frame,
    // including the sum, may be anything.
    return frame.size() == 14 && std::equal(std::begin(kHead), std::end(kHead), frame.begin());
}

// Space-separated two-digit hex bytes of [from, to), clipped to the vector's size; {0x4E, 0x00}
// gives "4E 00". The 4-byte buffer fits a space, two digits and the terminating NUL.
std::string Hex(const std::vector<uint8_t>& bytes, size_t from = 0, size_t to = SIZE_MAX)
{
    std::string out;
    char buf[4];
    for (size_t i = from; i < bytes.size() && i < to; ++i) {
        std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", bytes[i]);
        out += buf;
    }
    return out;
}

std::string TimeField(const uint8_t* bytes)
{
    // Otherwise a little-endian seconds count: 10 0E 00 gives "3600s".
    if (IsPastMarker(bytes)) return "past";
    return std::to_string(Decode24(bytes)) + "s";
}

std::string DriveField(const uint8_t* bytes)
{
    return std::to_string(DecodeDriveValue(bytes));
}

std::string DividerField(const uint8_t* bytes)
{
    // The two bytes are printed raw under their labels, without being interpreted.
    return "div=" + std::to_string(bytes[0]) + "/code+1=" + std::to_string(bytes[1]);
}

std::string SlotField(const uint8_t* slot)
{
    // Eight 0xAA bytes mark a continuation slot whose ninth byte is a step number. Otherwise the 9
    // bytes are drive (3), duration (3), divider (2) and repeat (1).
    if (std::all_of(slot, slot + 8, [](uint8_t b) { return b == 0xAA; }))
        return "{continue at step " + std::to_string(slot[8]) + "}";
    return "{drive=" + DriveField(slot) + " dur=" + std::to_string(Decode24(slot + 3)) + " " + DividerField(slot + 6) +
           " repeat=" + std::to_string(slot[8]) + "}";
}

} // namespace

// Lengths include the first byte and the trailing sum byte. TakeBytes treats 0 as "starts no
// frame".
int FrameLengthOfCode(uint8_t code)
{
    switch (static_cast<PumpCode>(code)) {
    case PumpCode::kStatusRequest:
    case PumpCode::kBeginSetUp:
    case PumpCode::kCalibrationDriveOff:
    case PumpCode::kActivate:
    case PumpCode::kStopForUpload:
    case PumpCode::kFluxDriveOff:
    case PumpCode::kReadPumpId:
        return 2;
    case PumpCode::kStart:
        return 3;
    case PumpCode::kReadBlock:
        return 4;
    case PumpCode::kWriteIdentity:
        return 9;
    case PumpCode::kStartTime:
        return 11;
    case PumpCode::kActivationWindow:
    case PumpCode::kRecoveryFlush:
        return 13;
    case PumpCode::kSetUpRun:
    case PumpCode::kRecoverySetting:
    case PumpCode::kFluxCalibration:
        return 14;
    default:
        // The step codes form a contiguous range, and each code after kStepSegment adds one 9-byte
        // slot: kStepSegment gives 2 bytes, the next code 11, the one after 20.
        if (code >= Byte(PumpCode::kStepSegment) && code <= Byte(PumpCode::kStepSlots4))
            return 2 + 9 * (code - Byte(PumpCode::kStepSegment));
        return 0;
    }
}

uint8_t Sum8(const uint8_t* bytes, size_t count)
{
    // Accumulated in unsigned and then truncated, so the result is the sum mod 256: 0xE4 + 0x4E +
    // 0x00 = 0x132 gives 0x32.
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum);
}

uint32_t Decode24(const uint8_t* bytes)
{
    return bytes[0] | (bytes[1] << 8) | (static_cast<uint32_t>(bytes[2]) << 16);
}

bool IsPastMarker(const uint8_t* bytes)
{
    return bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0x80;
}

uint32_t DecodeDriveValue(const uint8_t* bytes)
{
    // The thousands come from byte 2 times 64 plus the top 6 bits of byte 1; the remainder is the
    // low 2 bits of byte 1 times 256 plus byte 0. Example: F4 09 00 gives (0 + 2) * 1000 + 1 * 256
    // + 244 = 2500.
    return (bytes[2] * 64u + (bytes[1] >> 2)) * 1000u + (bytes[1] & 3u) * 256u + bytes[0];
}

std::string DescribeFrame(const std::vector<uint8_t>& f)
{
    if (f.empty()) return "(empty)";
    char head[8];
    std::snprintf(head, sizeof head, "%02X", f[0]);
    std::string out = head;
    // Any frame whose size differs from its code's length, including a code of length 0, is
    // printed raw. This guarantees that every fixed-offset read below stays inside the frame.
    if (static_cast<int>(f.size()) != FrameLengthOfCode(f[0])) return out + " (malformed) " + Hex(f);
    const uint8_t* d = f.data();
    switch (static_cast<PumpCode>(f[0])) {
    case PumpCode::kStatusRequest:
        return out + " status request";
    case PumpCode::kBeginSetUp:
        return out + " set-up";
    case PumpCode::kCalibrationDriveOff:
        return out + " calibration drive off";
    case PumpCode::kActivate:
        return out + " activate";
    case PumpCode::kStopForUpload:
        return out + " stop for upload";
    case PumpCode::kFluxDriveOff:
        return out + " flux drive off";
    case PumpCode::kReadPumpId:
        return out + " read identity and state";
    case PumpCode::kStart:
        // A mode byte of 0 is shown as a stop.
        return out + (d[1] == 0 ? " stop" : " start mode=" + Hex(f, 1, 2));
    case PumpCode::kReadBlock: {
        char addr[16];
        std::snprintf(addr, sizeof addr, "0x%04X", d[1] | (d[2] << 8));
        return out + " read address=" + addr;
    }
    case PumpCode::kWriteIdentity:
        // The id is little-endian over bytes 1..4 and the calibration over bytes 6..7; byte 5 is
        // skipped, as in ApplyEffects.
        return out + " identity id=" + std::to_string(d[1] | (d[2] << 8) | (d[3] << 16) | (uint32_t(d[4]) << 24)) +
               " cal=" + std::to_string(d[6] | (d[7] << 8));
    case PumpCode::kActivationWindow:
        return out + " activation window min/record=" + std::to_string(d[1]) + " " + DividerField(d + 2) +
               " b4=" + Hex(f, 4, 5) + " b5=" + Hex(f, 5, 6) + " from=" + TimeField(d + 6) +
               " lead=" + TimeField(d + 9);
    case PumpCode::kSetUpRun:
        return out + " run sub=" + std::to_string(d[1]) + " start=" + TimeField(d + 2) + " drive=" + DriveField(d + 5) +
               " dur=" + Hex(f, 8, 11) + " " + DividerField(d + 11);
    case PumpCode::kStartTime:
        // Bytes 4, 5 and 6 print as a dotted date with 2000 added to the last, and bytes 3 and 2
        // print as h:m.
        return out + " start time sub=" + std::to_string(d[1]) + " " + std::to_string(d[4]) + "." +
               std::to_string(d[5]) + "." + std::to_string(2000 + d[6]) + " " + std::to_string(d[3]) + ":" +
               std::to_string(d[2]) + " until=" + TimeField(d + 7);
    case PumpCode::kRecoveryFlush:
        return out + " flush until=" + TimeField(d + 1) + " drive=" + DriveField(d + 4) +
               " fill=" + std::to_string(Decode24(d + 7)) + "s " + DividerField(d + 10);
    case PumpCode::kRecoverySetting:
        return out + " recovery flag=" + std::to_string(d[1]) + " until=" + TimeField(d + 2) +
               " drive=" + DriveField(d + 5) + " length=" + std::to_string(Decode24(d + 8)) + "s " +
               DividerField(d + 11);
    case PumpCode::kFluxCalibration:
        return out + " flux run flag=" + std::to_string(d[1]) + " until=" + TimeField(d + 2) +
               " drive=" + DriveField(d + 5) + " run=" + std::to_string(Decode24(d + 8)) + " " + DividerField(d + 11);
    default: {
        // Only step codes reach here, because the length check passed. Slots of 9 bytes are walked
        // from byte 1, stopping before the sum: an 11-byte frame has one slot, and kStepSegment's
        // 2-byte frame has none.
        out += " steps";
        for (size_t slot = 1; slot + 9 < f.size(); slot += 9)
            out += " " + SlotField(d + slot);
        return out;
    }
    }
}

PumpSimulator::PumpSimulator(std::string folder, int comNumber)
    : m_folder(std::move(folder)), m_comNumber(comNumber), m_linkName("COM" + std::to_string(comNumber))
{
    // The wake pipe is non-blocking, so Wake never stalls and Run can drain it until empty. The
    // terminal is created only by Start.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe failed");
}

PumpSimulator::PumpSimulator(std::string folder, std::string linkName)
    : m_folder(std::move(folder)), m_comNumber(0), m_linkName(std::move(linkName))
{
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe failed");
}

// The thread is stopped and the terminal closed before the pipe that Run polls is closed.
PumpSimulator::~PumpSimulator()
{
    Stop();
    SetPortBusy(false);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

// With the link-name constructor m_comNumber is 0, so this gives "COM0" rather than the link name.
std::string PumpSimulator::ComName() const
{
    return "COM" + std::to_string(m_comNumber);
}

std::string PumpSimulator::LinkPath() const
{
    return m_folder + "/" + m_linkName;
}

std::string PumpSimulator::DevicePath() const
{
    // Locked because OpenTerminal writes m_devicePath under Start's lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devicePath;
}

void PumpSimulator::OpenTerminal()
{
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pty");
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0) throw std::runtime_error("ptsname failed");
    // Keep the device side open for the simulator's lifetime: with no device
    // side open, the terminal would report a hang-up between the program's
    // opens. The line runs raw so that every byte value passes unchanged.
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) throw std::runtime_error("cannot open pty device");
    struct termios tio;
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    // CLOCAL ignores modem-control lines and CREAD enables the receiver. VMIN and VTIME of 0 make
    // device-side reads return at once with whatever is queued.
    tio.c_cflag |= CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    ::tcsetattr(slave, TCSANOW, &tio);
    m_master = master;
    m_slaveKeep = slave;
    m_devicePath = name;

    // The link is made under a temporary name and then renamed over the old one, so a path user
    // sees either the old target or the new one, never no link. The earlier remove clears a
    // leftover temporary, which create_symlink would refuse.
    std::filesystem::create_directories(m_folder);
    std::string tmp = LinkPath() + ".new";
    std::filesystem::remove(tmp);
    std::filesystem::create_symlink(m_devicePath, tmp);
    std::filesystem::rename(tmp, LinkPath());
}

void PumpSimulator::CloseTerminal()
{
    std::error_code ec;
    // The link goes first, so it never names a closed terminal; the error_code overload ignores a
    // missing link. The partial frame and unsent replies are dropped, while faults and state
    // survive for Replug.
    std::filesystem::remove(LinkPath(), ec);
    if (m_master >= 0) ::close(m_master);
    if (m_slaveKeep >= 0) ::close(m_slaveKeep);
    m_master = m_slaveKeep = -1;
    m_partial.clear();
    m_pending.clear();
}

void PumpSimulator::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second Start is a no-op. If OpenTerminal throws, m_running stays false. Run blocks on the
    // mutex until Start returns.
    if (m_running) return;
    OpenTerminal();
    m_stopThread = false;
    m_running = true;
    m_thread = std::thread(&PumpSimulator::Run, this);
}

void PumpSimulator::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running) return;
        // The flag is set under the lock and Wake breaks poll. The join happens without the lock,
        // because Run needs the lock to see the flag. The terminal closes only after the join, so
        // Run never reads a closed descriptor.
        m_stopThread = true;
    }
    Wake();
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    CloseTerminal();
    m_running = false;
}

void PumpSimulator::Unplug()
{
    // Replug's Start opens a new terminal, whose device path may differ, under the same link.
    Stop();
}

void PumpSimulator::Replug()
{
    Start();
}

void PumpSimulator::Wake()
{
    uint8_t b = 1;
    // If the pipe is full, the write fails without blocking and the bytes already there still wake
    // Run.
    [[maybe_unused]] ssize_t n = ::write(m_wake[1], &b, 1);
}

void PumpSimulator::Run()
{
    for (;;) {
        // -1 blocks until input or a wake. Otherwise the timeout is the milliseconds to the
        // earliest unheld reply or partial-frame deadline, plus 1 and at least 1: a deadline 0.4
        // ms away truncates to 0 and becomes 1, and a past deadline becomes 1.
        int timeoutMs = -1;
        int master;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopThread) return;
            // The descriptor is copied under the lock, and poll runs without it, so the public
            // methods can proceed meanwhile.
            master = m_master;
            auto now = Clock::now();
            auto next = Clock::time_point::max();
            for (const Pending& p : m_pending)
                if (!p.held) next = std::min(next, p.due);
            if (!m_partial.empty()) next = std::min(next, m_partialSince + kPartialFrameTimeout);
            if (next != Clock::time_point::max())
                timeoutMs = std::max<int>(
                    1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()) + 1);
        }
        struct pollfd fds[2] = {{master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        ::poll(fds, 2, timeoutMs);
        if (fds[1].revents & POLLIN) {
            uint8_t drain[64];
            // Read until the non-blocking pipe is empty, so the next poll does not return at once.
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // Re-checked because Stop may have been requested while poll ran unlocked.
        if (m_stopThread) return;
        if (fds[0].revents & POLLIN) {
            uint8_t buf[512];
            ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0) TakeBytes(buf, static_cast<size_t>(n));
        }
        if (!m_partial.empty() && Clock::now() - m_partialSince >= kPartialFrameTimeout) {
            Violation("incomplete frame discarded: " + Hex(m_partial));
            m_partial.clear();
        }
        // Writes the delayed replies whose time has come, whatever woke poll.
        FlushDue();
    }
}

void PumpSimulator::TakeBytes(const uint8_t* data, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // Outside a frame, each byte that cannot start a frame is dropped and reported on its own.
        // Inside a frame, any byte counts, and the timeout clock starts at the frame's first byte.
        if (m_partial.empty()) {
            if (FrameLengthOfCode(data[i]) == 0) {
                Violation("unknown first byte discarded: " + Hex({data[i]}));
                continue;
            }
            m_partialSince = Clock::now();
        }
        m_partial.push_back(data[i]);
        if (static_cast<int>(m_partial.size()) == FrameLengthOfCode(m_partial[0])) {
            std::vector<uint8_t> frame;
            // The swap empties m_partial before HandleFrame runs, so the rest of this read starts
            // a new frame.
            frame.swap(m_partial);
            HandleFrame(frame);
        }
    }
}

void PumpSimulator::Violation(const std::string& text)
{
    m_violations.push_back(text);
    m_framesChanged.notify_all();
}

void PumpSimulator::HandleFrame(const std::vector<uint8_t>& frame)
{
    // Recorded before any check, so bad-sum frames also appear in Frames(); the notify wakes
    // WaitForFrames.
    m_frames.push_back({frame, Clock::now()});
    m_framesChanged.notify_all();

    int expected = 0;
    // `expected` keeps the normal reply's length for ErrorReply.
    std::vector<uint8_t> reply = NormalReply(frame, expected);
    // The pump carries out a command that it echoes (the reads change nothing).
    bool accepted = reply[0] == frame[0];
    // The sum covers every byte but the last, which must equal it. A bad-sum frame is answered
    // only with SetReplyToBadSum, as 0x3F, its effects are skipped, and faults still reshape that
    // reply.
    if (Sum8(frame.data(), frame.size() - 1) != frame.back()) {
        Violation("bad sum: " + Hex(frame));
        if (!m_replyToBadSum) return;
        reply[0] = 0x3F;
        accepted = false;
    }

    bool pumpAnswers = true, deviceAnswers = true;
    bool held = false;
    int delayMs = 0, splitAt = -1, splitDelayMs = 0, stray = 0;
    // Faults act in injection order, each on what the earlier ones left. For Delay and Split the
    // last match wins. Every matched fault uses up one frame even when the reply is later
    // suppressed.
    for (const SimFault& fault : MatchingFaults(frame[0])) {
        switch (fault.kind) {
        case SimFaultKind::PumpNotSeated:
            pumpAnswers = false;
            break;
        case SimFaultKind::DeviceSilent:
            deviceAnswers = false;
            break;
        case SimFaultKind::Hold:
            held = true;
            break;
        case SimFaultKind::Delay:
            delayMs = fault.delayMs;
            break;
        case SimFaultKind::Split:
            splitAt = fault.value;
            splitDelayMs = fault.delayMs;
            break;
        case SimFaultKind::Short:
            if (!reply.empty()) reply.pop_back();
            break;
        case SimFaultKind::Long:
            reply.push_back(static_cast<uint8_t>(fault.value));
            break;
        case SimFaultKind::WrongFirstByte:
            reply[0] = static_cast<uint8_t>(fault.value);
            break;
        case SimFaultKind::CorruptByte:
            if (fault.value >= 0 && fault.value < static_cast<int>(reply.size())) reply[fault.value] ^= 0xFF;
            break;
        case SimFaultKind::WrongSum:
            reply.back() ^= 0xFF;
            break;
        case SimFaultKind::ErrorReply:
            // Restores the normal length, dropping a byte added by Long or zero-padding after
            // Short, and then replaces the first byte.
            reply.resize(expected);
            reply[0] = static_cast<uint8_t>(fault.value);
            accepted = false;
            break;
        case SimFaultKind::ErrorReplyUnpadded:
            reply.assign(1, static_cast<uint8_t>(fault.value));
            accepted = false;
            break;
        case SimFaultKind::StrayBytes:
            stray = fault.value;
            break;
        }
    }
    // The device layer answers the status request itself, seated pump or not.
    if (!deviceAnswers || (!pumpAnswers && frame[0] != Byte(PumpCode::kStatusRequest))) return;
    // Effects take hold before the reply is queued, so the state has changed even while a reply is
    // held or delayed. A suppressed answer above also means the command was not carried out.
    if (accepted) ApplyEffects(frame);

    // Stray bytes go in front, so a Split index counts them: with 2 stray bytes and a split at 1,
    // one 0xA5 goes first.
    if (stray > 0) reply.insert(reply.begin(), static_cast<size_t>(stray), 0xA5);
    auto due = Clock::now() + std::chrono::milliseconds(delayMs);
    // The second part is held until Release when splitDelayMs is 0; otherwise it falls due
    // splitDelayMs after the first part. A split at 0 queues an empty first part, which Queue
    // drops. A split outside the reply sends it whole.
    if (splitAt >= 0 && splitAt < static_cast<int>(reply.size())) {
        std::vector<uint8_t> rest(reply.begin() + splitAt, reply.end());
        reply.resize(static_cast<size_t>(splitAt));
        Queue(reply, held, due);
        Queue(rest, splitDelayMs == 0, due + std::chrono::milliseconds(splitDelayMs));
    } else {
        Queue(reply, held, due);
    }
    // Replies without a delay or a hold go out here, within the frame's handling.
    FlushDue();
}

// The reply is 0xEA, 8 block bytes and their sum, 10 bytes in all. An address without SetBlock
// answers zeros.
std::vector<uint8_t> PumpSimulator::ReadBlockReply(uint16_t address) const
{
    std::array<uint8_t, 8> block{};
    if (address == kAddressN) {
        block = m_state.blockN;
    } else if (address == kAddressDollar) {
        block = m_state.blockDollar;
    } else if (address == kAddressCalibration) {
        // Reply bytes 6 and 7 carry the calibration factor.
        block[5] = static_cast<uint8_t>(m_state.calibrationFactor);
        block[6] = static_cast<uint8_t>(m_state.calibrationFactor >> 8);
    } else if (auto it = m_blocks.find(address); it != m_blocks.end()) {
        block = it->second;
    }
    std::vector<uint8_t> reply(10);
    reply[0] = 0xEA;
    std::copy(block.begin(), block.end(), reply.begin() + 1);
    reply[9] = Sum8(reply.data(), 9);
    return reply;
}

std::vector<uint8_t> PumpSimulator::NormalReply(const std::vector<uint8_t>& frame, int& expectedLength)
{
    std::vector<uint8_t> reply;
    switch (static_cast<PumpCode>(frame[0])) {
    case PumpCode::kStatusRequest:
        // The second byte equals the Sum8 of the first.
        reply = {0x22, 0x22};
        break;
    case PumpCode::kReadPumpId: {
        const SimPumpState& s = m_state;
        reply = {0xFC,
                 static_cast<uint8_t>(s.pumpId),
                 static_cast<uint8_t>(s.pumpId >> 8),
                 static_cast<uint8_t>(s.pumpId >> 16),
                 static_cast<uint8_t>(s.pumpId >> 24),
                 0x00,
                 s.status,
                 static_cast<uint8_t>(s.counter),
                 static_cast<uint8_t>(s.counter >> 8),
                 static_cast<uint8_t>(s.counter >> 16),
                 s.flag10};
        reply.push_back(Sum8(reply.data(), reply.size()));
        break;
    }
    case PumpCode::kReadBlock:
        reply = ReadBlockReply(static_cast<uint16_t>(frame[1] | (frame[2] << 8)));
        break;
    case PumpCode::kActivate: {
        // Activation of nothing loaded, or of a pump that already runs, is refused.
        reply = frame;
        // The refusal code is 0x31 when the running bit of the 0x0024 block is set, and 0x32
        // otherwise.
        if (!(m_state.status & 0x20)) reply[0] = (m_state.blockDollar[0] & 0x04) ? 0x31 : 0x32;
        break;
    }
    default:
        reply = frame;
        break;
    }
    expectedLength = static_cast<int>(reply.size());
    return reply;
}

void PumpSimulator::ApplyEffects(const std::vector<uint8_t>& frame)
{
    SimPumpState& s = m_state;
    // Kept so that every status overwrite below preserves the low-battery bit.
    const uint8_t lowBattery = s.status & 0x04;
    switch (static_cast<PumpCode>(frame[0])) {
    case PumpCode::kStart:
        if (frame[1] == 0x00) {
            // Only a running pump gets 0x82, with low battery kept (0x04 gives 0x86). Otherwise
            // only the loaded bit is cleared.
            if (s.blockDollar[0] & 0x04) s.status = 0x82 | lowBattery; // a running pump stops on demand
            s.blockDollar[0] &= ~0x04;
            s.blockN[0] &= ~0x20;
            s.status &= ~0x20;
            s.driving = false;
        } else if (IsProgramStart(frame[1])) {
            // Loading a program resets status to loaded, marks it not started, clears the
            // counter-invalid bit and zeroes the counter.
            s.status = 0x20 | lowBattery;
            s.blockN[0] |= 0x20;
            s.blockN[1] &= ~0x08;
            s.counter = 0;
        } else if (frame[1] == 7 || frame[1] == 9) {
            // Modes 7 and 9 drive only after some drive frame has been received. The re-use check
            // run clears the 0x80, 0x02 and 0x01 status bits.
            s.driving = !m_lastDriveFrame.empty();
            if (IsReuseCheckRun(m_lastDriveFrame)) s.status &= ~0x83;
        }
        break;
    case PumpCode::kSetUpRun:
    case PumpCode::kFluxCalibration:
        m_lastDriveFrame = frame;
        break;
    case PumpCode::kCalibrationDriveOff:
    case PumpCode::kFluxDriveOff:
        s.driving = false;
        break;
    case PumpCode::kWriteIdentity:
        s.pumpId = frame[1] | (frame[2] << 8) | (frame[3] << 16) | (uint32_t(frame[4]) << 24);
        s.calibrationFactor = static_cast<uint16_t>(frame[6] | (frame[7] << 8));
        break;
    case PumpCode::kActivate:
        // Only a loaded pump moves to running; this sets "activated before" and restarts the
        // counter.
        if (s.status & 0x20) {
            s.status &= ~0x20;
            s.flag10 |= 0x80;
            s.blockN[0] &= ~0x20;
            s.blockDollar[0] |= 0x04;
            s.counter = 0;
        }
        break;
    case PumpCode::kStopForUpload:
        // From running or loaded, the pump becomes stopped with its run ended, keeping low
        // battery.
        if ((s.blockDollar[0] & 0x04) || (s.status & 0x20)) {
            s.status = 0x80 | 0x02 | lowBattery;
            s.blockDollar[0] &= ~0x04;
            s.blockN[0] &= ~0x20;
        }
        break;
    default:
        break;
    }
}

std::vector<SimFault> PumpSimulator::MatchingFaults(uint8_t code)
{
    std::vector<SimFault> matching;
    for (auto it = m_faults.begin(); it != m_faults.end();) {
        // onlyCode 0 matches every code. A positive count goes down by one per match, and the
        // fault is erased at zero; a count of 0 or less never counts down, so the fault applies
        // forever.
        if (it->onlyCode != 0 && it->onlyCode != code) {
            ++it;
            continue;
        }
        matching.push_back(*it);
        if (it->frames > 0 && --it->frames == 0)
            it = m_faults.erase(it);
        else
            ++it;
    }
    return matching;
}

void PumpSimulator::Queue(std::vector<uint8_t> bytes, bool held, Clock::time_point due)
{
    // Empty parts, from a split at 0 or a Short on a 1-byte reply, are dropped. Wake makes Run
    // recompute its poll timeout for the new due time.
    if (bytes.empty()) return;
    m_pending.push_back({std::move(bytes), held, due});
    Wake();
}

void PumpSimulator::FlushDue()
{
    auto now = Clock::now();
    // Only the front is checked, so a held or not-yet-due entry keeps every later one waiting and
    // the order is preserved: a normal reply behind a held one waits for Release.
    while (!m_pending.empty() && !m_pending.front().held && m_pending.front().due <= now) {
        WriteMaster(m_pending.front().bytes);
        m_pending.pop_front();
    }
}

void PumpSimulator::WriteMaster(const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    // Partial writes continue from where they stopped, and EINTR is retried; writing stops on any
    // other error or once the terminal is closed.
    while (done < bytes.size() && m_master >= 0) {
        ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            break;
    }
}

void PumpSimulator::SetProfile(SimProfile profile)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Starts from the defaults, keeping identity and calibration; driving is reset too, while the
    // SetBlock blocks and faults are kept.
    SimPumpState s;
    s.pumpId = m_state.pumpId;
    s.calibrationFactor = m_state.calibrationFactor;
    switch (profile) {
    case SimProfile::Fresh:
        break;
    case SimProfile::Programmed:
        s.status = 0x20;
        s.blockN[0] = 0x20;
        break;
    case SimProfile::Running:
        s.flag10 = 0x80;
        s.blockDollar[0] = 0x04;
        s.counter = 245;
        break;
    case SimProfile::LowBattery:
        s.status = 0x04;
        break;
    case SimProfile::Used:
        s.status = 0x82;
        s.flag10 = 0x80;
        s.counter = 1680;
        break;
    case SimProfile::NoProgram:
        s.blockN[0] = 0x20;
        break;
    }
    m_state = s;
}

SimPumpState PumpSimulator::State() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

void PumpSimulator::SetState(const SimPumpState& state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state = state;
}

void PumpSimulator::SetBlock(uint16_t address, const std::array<uint8_t, 8>& block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_blocks[address] = block;
}

void PumpSimulator::SetReplyToBadSum(bool reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replyToBadSum = reply;
}

void PumpSimulator::Inject(const SimFault& fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.push_back(fault);
}

void PumpSimulator::ClearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.clear();
}

size_t PumpSimulator::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto now = Clock::now();
    size_t released = 0;
    // Each held entry becomes due now. The count sums the bytes of those entries, even where an
    // earlier delayed entry still keeps them waiting in FlushDue.
    for (Pending& p : m_pending) {
        if (p.held) {
            p.held = false;
            p.due = now;
            released += p.bytes.size();
        }
    }
    FlushDue();
    Wake();
    return released;
}

void PumpSimulator::SendBytes(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bypasses the queue, so these bytes go out ahead of any pending reply.
    WriteMaster(bytes);
}

void PumpSimulator::SetPortBusy(bool busy)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Needs a prior Start, which sets m_devicePath. The lock is exclusive and non-blocking, so
    // this throws when the port cannot be opened or another holder has the lock. Repeated calls
    // with the same value change nothing.
    if (busy && m_busyFd < 0) {
        m_busyFd = ::open(m_devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_busyFd < 0 || ::flock(m_busyFd, LOCK_EX | LOCK_NB) != 0)
            throw std::runtime_error("cannot take the port's lock");
    } else if (!busy && m_busyFd >= 0) {
        ::close(m_busyFd);
        m_busyFd = -1;
    }
}

std::vector<SimFrame> PumpSimulator::Frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

void PumpSimulator::ClearFrames()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.clear();
}

bool PumpSimulator::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Woken by HandleFrame and Violation; the predicate is rechecked, so a spurious wakeup is
    // harmless. ClearFrames does not notify.
    return m_framesChanged.wait_for(lock, timeout, [&] { return m_frames.size() >= count; });
}

std::vector<std::string> PumpSimulator::Violations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_violations;
}

bool PumpSimulator::WaitForQueuedInput(size_t count, std::chrono::milliseconds timeout) const
{
    auto deadline = Clock::now() + timeout;
    for (;;) {
        int queued = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // FIONREAD on the kept device side counts the bytes the program has not yet read. The
            // check returns false once the terminal is closed, and the lock is released between
            // the 200 µs polls.
            if (m_slaveKeep < 0 || ::ioctl(m_slaveKeep, FIONREAD, &queued) != 0) return false;
        }
        if (queued >= static_cast<int>(count)) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace testsupport
