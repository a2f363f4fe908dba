// CPumpComm: the serial link to a pump for one step of a sequence.
//
// A link object lives for one handler call. Its owner keeps the
// PumpLinkState between steps, loads it into a fresh CPumpComm, calls one
// or two operations and stores the state back. Each command opens the
// port, writes one frame, is polled once per 100 ms tick until its reply
// is complete (or the poll limit passes), and closes the port again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "pump/PumpLinkOwner.h"
#include "platform/core/SerialPort.h"

constexpr int kLinkBufferSize = 92;
constexpr int kCommandListSize = 15; // at most 14 codes and a closing 0

// The part of a link object that its owner keeps between steps. A
// default-built state is idle: port closed, no command, everything zero.
struct PumpLinkState {
    // The open port, shared by the copies of the state; empty when closed.
    std::shared_ptr<serial::Port> m_pPort;
    int m_bCommandActive = 0; // set by the owner before each send; cleared when the command ends
    int m_bAwaitingReply = 0; // set by a frame write; cleared when the poll ends or the send fails
    int m_nTxLength = 0;
    int m_nRxCount = 0; // bytes read at the last read
    int m_nCommandIndex = 0;
    std::array<uint8_t, kLinkBufferSize> m_txBuffer{};
    std::array<uint8_t, kLinkBufferSize> m_rxBuffer{};
    std::array<uint8_t, kCommandListSize> m_commandList{};
    int m_bReplyError = 0; // the command that just ended failed
    int m_nFrameFlag = 0;
    int m_nPreDriveVariant = 0;
    int m_nPollCount = 0; // empty polls of the current command
    int m_nStartMode = 0; // data byte of the 0x43 start frame
    int m_nSegmentIndex = 0;
    unsigned int m_nLeadInSeconds = 0;
};

class CPumpComm : public PumpLinkState {
public:
    // Results of ReadReply.
    enum ReadResult : int { kReplyRead = 0, kPortClosed = 1, kReplyIncomplete = 4 };

    explicit CPumpComm(IPumpLinkOwner& owner, const PumpLinkState& state = PumpLinkState{})
        : PumpLinkState(state), m_pView(&owner)
    {
    }
    virtual ~CPumpComm() = default;
    CPumpComm(const CPumpComm&) = delete;
    CPumpComm& operator=(const CPumpComm&) = delete;

    const PumpLinkState& State() const { return *this; }

    // Back to idle for the next command: closes a port that is still open,
    // clears the reply flag, the lengths, the poll count and both buffers.
    // The command list, index, active and error flags and the builder
    // arguments stay.
    void Reset();

    // Opens the configured port through the owner's port opener and sets it
    // to 38400 baud 8N1 without flow control: 1 when open and set up, 0 when
    // it failed (no port is then held). A port that cannot be opened shows the Communication Error
    // dialog in case 1 unless quiet; a port too slow for 38400 baud or one
    // that refuses the settings fails silently.
    int OpenPort();

    // Writes the frame once: 1 written, 0 failed (with a message unless quiet).
    int WriteFrame();

    // Reads the reply once the expected number of bytes is queued.
    int ReadReply();

    // Reads and discards everything queued: 1 when the port is not open, else 0.
    int DrainInput();

    // One tick of reply polling: 0 keep polling, 1 the command ended with
    // m_bReplyError telling failure.
    int PollReply();

    // Opens the port, builds the frame of the current command and writes it.
    // 0 when the USB status probe holds the port (try again later), else 1;
    // the command is on its way only when m_pPort is still held.
    int SendCurrentCommand();

    // The status request of the USB status probe.
    int BuildStatusRequest();

    // Builds the frame of the command at m_nCommandIndex with the builder
    // of its row in the command table (pump/PumpCommands.h): 1 built, 0 when
    // the code has no builder or the builder refused (nothing is written then).
    int BuildFrame();

    // Number of empty polls after which a command sent with `frameCode` as
    // its first byte fails: the limit of its row, 80 for a byte without one.
    static int PollLimit(uint8_t frameCode);

    // Number of reply bytes the frame in the transmit buffer waits for: the
    // fixed length of its row (12 for the pump-ID read, 10 for a block read),
    // else the frame's own length.
    int ExpectedReplyLength() const;

    // The pump's recording interval by the fundamentals' interval type:
    // minutes per record (30, 15, 10, 6, else 60) and records per hour
    // (2, 4, 6, 10, else 1).
    static uint32_t MinutesPerRecord(uint32_t intervalType);
    static uint32_t PerHourFactor(uint32_t intervalType);

    IPumpLinkOwner* m_pView;

private:
    bool CheckReply();
    void ClosePort();
    void Show(unsigned stringId) const;
};
