// A simulated pump behind a simulated USB communication device, on a
// pseudo-terminal, for tests of the pump link and for trying the program by
// hand.
//
// The simulator publishes its terminal as the link "<folder>/COM<n>", so a
// program whose NUVOLEX_PORT_DIR names that folder opens it as "COM<n>".
// It reads every frame the program writes, checks it (a known first byte,
// the length that byte implies, the sum), records it decoded, and answers
// from a small pump state model. Faults can be injected: silence, held,
// delayed, split, short and long replies, altered bytes, error replies,
// stray bytes, a busy port, and unplugging the device.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Length of a frame by its first byte; 0 for a byte that starts no frame.
int FrameLengthOfCode(uint8_t code);
// Low 8 bits of the sum of `bytes`.
uint8_t Sum8(const uint8_t* bytes, size_t count);

// Field decoders for the frames' encodings.
uint32_t Decode24(const uint8_t* bytes);         // 24-bit, least significant first
bool IsPastMarker(const uint8_t* bytes);         // 00 00 80
uint32_t DecodeDriveValue(const uint8_t* bytes); // v div 1000 in 14 bits, v mod 1000 in 10
// One line describing a frame field by field, e.g. "E4 read address=0x004E".
std::string DescribeFrame(const std::vector<uint8_t>& frame);

struct SimFrame {
    std::vector<uint8_t> bytes;
    std::chrono::steady_clock::time_point receivedAt;
    uint8_t Code() const { return bytes.empty() ? 0 : bytes[0]; }
    std::string Describe() const { return DescribeFrame(bytes); }
};

// The simulated pump's state.
struct SimPumpState {
    uint32_t pumpId = 611000001;
    uint16_t calibrationFactor = 1000;
    uint8_t status = 0;   // E2 byte 6: 0x20 program loaded, 0x80 run ended, 0x01/0x02/0x04 time out/stopped/low battery
    uint8_t flag10 = 0;   // E2 byte 10: 0x80 activated before
    uint32_t counter = 0; // running time in tenths of hours (24 bits)
    std::array<uint8_t, 8> blockN{};      // address 0x004E: [0] 0x20 program not started, [1] 0x08 counter invalid
    std::array<uint8_t, 8> blockDollar{}; // address 0x0024: [0] 0x04 running
    bool driving = false;                 // a calibration or flux drive runs
};

enum class SimProfile {
    Fresh,      // nothing loaded: Download and Detect pass without prompts
    Programmed, // a program loaded, waiting for activation
    Running,    // activated and running
    LowBattery, // status bit 2
    Used,       // a run has ended (stopped on demand) after an activation
    NoProgram,  // 'N' says no program started, status does not say loaded
};

enum class SimFaultKind {
    PumpNotSeated,      // the device answers 0x12, the pump nothing
    DeviceSilent,       // nothing is answered, not even 0x12
    Hold,               // the reply waits for Release()
    Delay,              // the reply goes out after delayMs
    Split,              // `value` bytes at once, the rest after delayMs (0: on Release())
    Short,              // the last byte of the reply is left out
    Long,               // one byte `value` is appended
    WrongFirstByte,     // the first byte becomes `value`
    CorruptByte,        // byte number `value` of the reply is inverted
    WrongSum,           // the last byte of the reply is inverted (a reply sum the link does not check)
    ErrorReply,         // the reply becomes `value` (0x30..0x3F) and the rest of the normal reply
    ErrorReplyUnpadded, // the reply is the single byte `value`
    StrayBytes,         // `value` junk bytes (0xA5) go out before the reply
};

struct SimFault {
    SimFaultKind kind;
    int value = 0;
    int delayMs = 0;
    int frames = 1;       // number of frames it applies to; -1 every frame
    uint8_t onlyCode = 0; // applies only to frames with this first byte; 0 any
};

class PumpSimulator {
public:
    // `folder` is where the link COM<comNumber> is published.
    PumpSimulator(std::string folder, int comNumber);
    // The link is published as `folder`/`linkName` instead, as a USB serial
    // adapter appears under /dev/serial/by-id.
    PumpSimulator(std::string folder, std::string linkName);
    ~PumpSimulator();
    PumpSimulator(const PumpSimulator&) = delete;
    PumpSimulator& operator=(const PumpSimulator&) = delete;

    // Creates the terminal, publishes the link and starts answering.
    void Start();
    void Stop();

    std::string ComName() const;  // "COM<n>"
    std::string LinkPath() const; // "<folder>/COM<n>" or "<folder>/<link name>"
    std::string DevicePath() const;

    // The state model.
    void SetProfile(SimProfile profile);
    SimPumpState State() const;
    void SetState(const SimPumpState& state);
    // An 8-byte block answered to an 0xE4 read of `address` (other than
    // 0x004E, 0x0024 and 0x0134, which come from the state).
    void SetBlock(uint16_t address, const std::array<uint8_t, 8>& block);
    // A frame with a wrong sum is not answered by default; with this set it
    // gets the error reply 0x3F.
    void SetReplyToBadSum(bool reply);

    // Faults.
    void Inject(const SimFault& fault);
    void ClearFaults();
    // Writes every held reply (in order); the number of bytes written.
    size_t Release();
    // Writes bytes to the program's side now (they wait in its input queue).
    void SendBytes(const std::vector<uint8_t>& bytes);
    // Holds the port's lock, as another program using the port would.
    void SetPortBusy(bool busy);
    // The device goes away (the link disappears and the terminal closes),
    // and comes back on a new terminal under the same link.
    void Unplug();
    void Replug();

    // What was received.
    std::vector<SimFrame> Frames() const;
    void ClearFrames();
    // Waits (up to `timeout`) until at least `count` frames were received.
    bool WaitForFrames(size_t count, std::chrono::milliseconds timeout) const;
    // Every frame that broke the rules (unknown first byte, incomplete, bad sum).
    std::vector<std::string> Violations() const;
    // Waits (up to `timeout`) until `count` bytes wait in the device's
    // input queue, that is, until bytes the simulator wrote have arrived.
    bool WaitForQueuedInput(size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Pending {
        std::vector<uint8_t> bytes;
        bool held;
        std::chrono::steady_clock::time_point due;
    };

    void OpenTerminal();
    void CloseTerminal();
    void Run();
    void Wake();
    void TakeBytes(const uint8_t* data, size_t count);
    void HandleFrame(const std::vector<uint8_t>& frame);
    std::vector<uint8_t> NormalReply(const std::vector<uint8_t>& frame, int& expectedLength);
    std::vector<uint8_t> ReadBlockReply(uint16_t address) const;
    void ApplyEffects(const std::vector<uint8_t>& frame);
    std::vector<SimFault> MatchingFaults(uint8_t code);
    void Queue(std::vector<uint8_t> bytes, bool held, std::chrono::steady_clock::time_point due);
    void FlushDue();
    void WriteMaster(const std::vector<uint8_t>& bytes);
    void Violation(const std::string& text);

    const std::string m_folder;
    const int m_comNumber;
    const std::string m_linkName;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_framesChanged;
    std::thread m_thread;
    bool m_running = false;
    bool m_stopThread = false;
    int m_master = -1;
    int m_slaveKeep = -1;
    int m_busyFd = -1;
    int m_wake[2] = {-1, -1};
    std::string m_devicePath;

    SimPumpState m_state;
    std::map<uint16_t, std::array<uint8_t, 8>> m_blocks;
    std::vector<uint8_t> m_lastDriveFrame;
    bool m_replyToBadSum = false;
    std::vector<SimFault> m_faults;
    std::deque<Pending> m_pending;

    std::vector<uint8_t> m_partial;
    std::chrono::steady_clock::time_point m_partialSince;
    std::vector<SimFrame> m_frames;
    std::vector<std::string> m_violations;
};

} // namespace testsupport
