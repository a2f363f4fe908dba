// The pump link's reply handling: a command has gone out on the port, and
// whatever bytes arrive (see LinkFuzzInput.h) are polled, tick by tick, to
// the end of the command, as an owner's timer does.
//
// The port is a pseudo-terminal published as COM3, the other side of which
// is this harness: it takes the frame the link writes and queues the
// input's bytes. Every command ends within its poll limit, closes the port,
// and passes only with a reply that fits its frame; a failed command says
// so, and a quiet owner hears nothing.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/LinkFuzzInput.h"
#include "data/NuvolexDoc.h"
#include "pump/PumpComm.h"
#include "pump/PumpSequence.h"
#include "data/RegistrationFile.h"
#include "platform/core/SerialPort.h"
#include "data/SystemData.h"

namespace {

class Owner : public IPumpLinkOwner {
public:
    void SetCommInProgress(int) override {}
    int IsQuietComm() const override { return quiet; }
    void ShowCommError(int mode) override { commErrors.push_back(mode); }

    int quiet = 0;
    std::vector<int> commErrors;
};

struct Frame {
    std::array<uint8_t, kLinkBufferSize> bytes{};
    int length = 0;
};

// The pseudo-terminal, the data files that name COM3 as the port, and the
// frame of every command, built once by the link's own builders.
class Harness {
public:
    Harness()
    {
        const testsupport::TempDataFolder& folder = fuzzsupport::Folder();
        auto record = std::make_unique<CSystemData>();
        record->ResetToDefaults();
        record->m_registration.m_strFileVersion = registrationfile::kCurrentVersion;
        record->m_nComPort = 2; // COM3
        CNUVOLEXDoc().SaveRegistrationFile(*record);

        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        char name[128];
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name))
            throw std::runtime_error("no pseudo-terminal");
        // A device side kept open keeps the line (and its raw settings)
        // alive between the link's opens.
        deviceKeep = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        struct termios tio;
        ::tcgetattr(deviceKeep, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(deviceKeep, TCSANOW, &tio);
        const std::string ports = folder.Root() + "/ports";
        std::filesystem::create_directories(ports);
        std::filesystem::create_symlink(name, ports + "/COM3");
        setenv("NUVOLEX_PORT_DIR", ports.c_str(), 1);

        testsupport::RecordedMessages quiet;
        Owner owner;
        for (size_t i = 0; i < linkfuzz::kLinkCommandCount; ++i) {
            CPumpComm link(owner);
            const PumpCode code = linkfuzz::kLinkCommands[i];
            link.m_commandList[0] = Byte(code);
            const int built = code == PumpCode::kStatusRequest ? link.BuildStatusRequest() : link.BuildFrame();
            if (!built) throw std::runtime_error("a command without a frame");
            std::copy(link.m_txBuffer.begin(), link.m_txBuffer.end(), frames[i].bytes.begin());
            frames[i].length = link.m_nTxLength;
        }
    }

    // Takes everything the link wrote.
    void TakeWritten() const
    {
        uint8_t scratch[256];
        while (::read(master, scratch, sizeof scratch) > 0) {
        }
    }

    // Queues bytes at the link's port and waits until they are all there.
    void Deliver(serial::Port& port, const uint8_t* data, size_t size) const
    {
        uint32_t before = 0;
        port.QueuedInput(before);
        size_t done = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        uint32_t queued = before;
        while (done < size || queued < before + size) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the terminal stalled");
            ssize_t n = ::write(master, data + done, size - done);
            if (n > 0) done += static_cast<size_t>(n);
            port.QueuedInput(queued);
            if (queued < before + done) std::this_thread::yield();
        }
    }

    int master = -1;
    int deviceKeep = -1;
    std::array<Frame, linkfuzz::kLinkCommandCount> frames;
};

bool PassesForFrame(const PumpLinkState& s, bool uploadStop)
{
    const uint8_t first = s.m_rxBuffer[0];
    if ((first & 0xF0) == 0x30) return uploadStop;
    switch (static_cast<PumpCode>(s.m_txBuffer[0])) {
    case PumpCode::kStatusRequest:
        return first == 0x22;
    case PumpCode::kReadPumpId:
        return first == 0xFC && s.m_nRxCount == 12;
    case PumpCode::kReadBlock:
        return first == 0xEA && s.m_nRxCount == 10;
    default:
        return s.m_nRxCount >= s.m_nTxLength &&
               std::equal(s.m_rxBuffer.begin(), s.m_rxBuffer.begin() + s.m_nRxCount, s.m_txBuffer.begin());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Harness harness;
    if (size < 2) return 0;
    const size_t command = data[0] % linkfuzz::kLinkCommandCount;
    const bool uploadStop = data[1] & linkfuzz::kUploadStop;
    Owner owner;
    owner.quiet = (data[1] & linkfuzz::kQuietOwner) ? 1 : 0;
    testsupport::RecordedMessages messages;

    // The command as SendCurrentCommand leaves it: port open, frame written.
    PumpLinkState state;
    const int index = uploadStop ? 3 : 0;
    if (uploadStop) state.m_commandList[2] = Byte(PumpCode::kReadBlock);
    state.m_commandList[index] = Byte(linkfuzz::kLinkCommands[command]);
    state.m_nCommandIndex = index;
    std::copy(harness.frames[command].bytes.begin(), harness.frames[command].bytes.end(), state.m_txBuffer.begin());
    state.m_nTxLength = harness.frames[command].length;
    state.m_bCommandActive = 1;
    state.m_pPort = serial::SystemPorts().Open("COM3");
    FUZZ_CHECK(state.m_pPort != nullptr); // the last command closed the port
    {
        CPumpComm link(owner, state);
        FUZZ_CHECK(link.WriteFrame() == 1);
        state = link.State();
    }
    harness.TakeWritten();

    const int limit = CPumpComm::PollLimit(state.m_txBuffer[0]);
    size_t at = 2;
    pumpsequence::PollResult result = pumpsequence::PollResult::kWaiting;
    for (int tick = 0; result == pumpsequence::PollResult::kWaiting; ++tick) {
        FUZZ_CHECK(tick < limit); // the command ends within its poll limit
        if (at < size) {
            const size_t length = std::min<size_t>(data[at], size - at - 1);
            harness.Deliver(*state.m_pPort, data + at + 1, length);
            at += 1 + length;
        }
        result = pumpsequence::Poll(owner, state);
    }

    FUZZ_CHECK(state.m_pPort == nullptr);
    FUZZ_CHECK(!state.m_bAwaitingReply && !state.m_bCommandActive && state.m_nPollCount == 0);
    FUZZ_CHECK(state.m_nRxCount >= 0 && state.m_nRxCount <= kLinkBufferSize);
    const bool shown = !messages.ids.empty() || !owner.commErrors.empty();
    switch (result) {
    case pumpsequence::PollResult::kPassed:
        FUZZ_CHECK(!state.m_bReplyError && PassesForFrame(state, uploadStop));
        FUZZ_CHECK(!shown);
        break;
    case pumpsequence::PollResult::kRefused:
        FUZZ_CHECK(state.m_nRxCount > 0 && (state.m_rxBuffer[0] & 0xF0) == 0x30);
        break;
    case pumpsequence::PollResult::kFailed:
        // A quiet owner is told nothing; any other learns of the failure,
        // except of an answer of another kind to the status request, which
        // is the owner's to judge.
        FUZZ_CHECK(state.m_bReplyError);
        if (owner.quiet)
            FUZZ_CHECK(!shown);
        else if (state.m_txBuffer[0] != Byte(PumpCode::kStatusRequest))
            FUZZ_CHECK(shown);
        else if (state.m_nRxCount >= state.m_nTxLength)
            FUZZ_CHECK(!shown);
        break;
    case pumpsequence::PollResult::kWaiting:
        break;
    }
    return 0;
}
