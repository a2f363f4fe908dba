#include "pump/PumpComm.h"

#include <algorithm>
#include <cstdio>

#include "pump/LinkData.h"
#include "resources/MessageIds.h"

namespace {

constexpr int kPortCount = 8;

// Maximum rates that are too slow for the pump's 38400 baud: a port that
// reports one of these as its maximum is refused. Any other report passes,
// also one the table does not know.
constexpr uint32_t kTooSlowMaxBaud[] = {
    serial::BAUD_075,  serial::BAUD_110,  serial::BAUD_134_5, serial::BAUD_150,   serial::BAUD_300,
    serial::BAUD_600,  serial::BAUD_1200, serial::BAUD_1800,  serial::BAUD_2400,  serial::BAUD_4800,
    serial::BAUD_7200, serial::BAUD_9600, serial::BAUD_14400, serial::BAUD_19200,
};

// Frame codes and the replies they get.
constexpr uint8_t kStatusRequest = 0x12;
constexpr uint8_t kStatusReply = 0x22;
constexpr uint8_t kReadState = 0xE2;
constexpr uint8_t kReadStateReply = 0xFC;
constexpr int kReadStateReplyLength = 12;
constexpr uint8_t kReadBlock = 0xE4;
constexpr uint8_t kReadBlockReply = 0xEA;
constexpr int kReadBlockReplyLength = 10;

} // namespace

void CPumpComm::Show(unsigned stringId) const
{
    if (!m_pView->IsQuietComm()) m_pView->ShowMessage(stringId);
}

void CPumpComm::ClosePort()
{
    if (m_hPort != serial::kInvalidHandle) serial::Close(m_hPort);
    m_hPort = serial::kInvalidHandle;
}

void CPumpComm::Reset()
{
    // A handle still open here would keep the port locked for good.
    ClosePort();
    m_bAwaitingReply = 0;
    m_nTxLength = 0;
    m_nRxCount = 0;
    m_nPollCount = 0;
    m_txBuffer.fill(0);
    m_rxBuffer.fill(0);
}

int CPumpComm::OpenPort()
{
    ClosePort();
    int index = linkdata::StoredComPort();
    if (index >= 0 && index < kPortCount) {
        char name[8];
        std::snprintf(name, sizeof name, "COM%d", index + 1);
        m_hPort = serial::Open(name);
    }
    if (m_hPort == serial::kInvalidHandle) {
        if (!m_pView->IsQuietComm()) m_pView->ShowCommError(IPumpLinkOwner::kNoUsablePort);
        return 0;
    }

    serial::CommProperties properties;
    serial::GetProperties(m_hPort, properties);
    if (std::find(std::begin(kTooSlowMaxBaud), std::end(kTooSlowMaxBaud), properties.dwMaxBaud) !=
        std::end(kTooSlowMaxBaud)) {
        ClosePort();
        return 0;
    }

    serial::CommState state;
    serial::GetState(m_hPort, state);
    state.BaudRate = 38400;
    state.fBinary = true;
    state.fParity = false;
    state.fOutxCtsFlow = false;
    state.fOutxDsrFlow = false;
    state.fDtrControl = serial::DTR_CONTROL_DISABLE;
    state.fDsrSensitivity = false;
    state.fTXContinueOnXoff = true;
    state.fOutX = false;
    state.fInX = false;
    state.fRtsControl = serial::RTS_CONTROL_DISABLE;
    state.ByteSize = 8;
    state.Parity = serial::NOPARITY;
    state.StopBits = serial::ONESTOPBIT;
    if (!serial::SetState(m_hPort, state)) {
        ClosePort();
        return 0;
    }
    return 1;
}

int CPumpComm::WriteFrame()
{
    if (m_bAwaitingReply) {
        Show(msg::kCommBusy);
        return 0;
    }
    m_bAwaitingReply = 1;
    if (m_hPort == serial::kInvalidHandle) {
        m_bAwaitingReply = 0;
        Show(msg::kPortNotOpened);
        return 0;
    }
    uint32_t length = static_cast<uint32_t>(std::clamp(m_nTxLength, 0, kLinkBufferSize));
    uint32_t written = 0;
    if (!serial::Write(m_hPort, m_txBuffer.data(), length, written) || written == 0) {
        m_bAwaitingReply = 0;
        Show(msg::kWriteFailed);
        return 0;
    }
    return 1;
}

int CPumpComm::ExpectedReplyLength() const
{
    switch (m_txBuffer[0]) {
    case kReadState:
        return kReadStateReplyLength;
    case kReadBlock:
    case 0xE5:
        return kReadBlockReplyLength;
    default:
        return m_nTxLength;
    }
}

int CPumpComm::ReadReply()
{
    if (m_hPort == serial::kInvalidHandle) return kPortClosed;
    uint32_t queued = 0;
    serial::QueuedInput(m_hPort, queued);
    // No reply is longer than the buffer; of a longer queue the buffer's
    // worth is read and the rest dropped.
    uint32_t count = std::min<uint32_t>(queued, kLinkBufferSize);
    m_nRxCount = static_cast<int>(count);
    if (m_nRxCount < ExpectedReplyLength()) return kReplyIncomplete;

    uint32_t read = 0;
    bool ok = serial::Read(m_hPort, m_rxBuffer.data(), count, read);
    m_nRxCount = static_cast<int>(read);
    if (queued > kLinkBufferSize) DrainInput();
    return (ok && read > 0) ? kReplyRead : kReplyIncomplete;
}

int CPumpComm::DrainInput()
{
    if (m_hPort == serial::kInvalidHandle) return 1;
    uint8_t scratch[256];
    uint32_t queued = 0;
    while (serial::QueuedInput(m_hPort, queued) && queued > 0) {
        uint32_t read = 0;
        if (!serial::Read(m_hPort, scratch, std::min<uint32_t>(queued, sizeof scratch), read) || read == 0) break;
    }
    return 0;
}

int CPumpComm::PollLimit(uint8_t frameCode)
{
    switch (frameCode) {
    case 0x12:
    case 0x42:
    case 0x43:
    case 0x82:
    case 0xA2:
    case 0xB2:
    case 0xD2:
        return 10;
    case 0x49:
    case 0x5D:
    case 0x8E:
    case 0xAB:
    case 0xCD:
    case 0xCE:
    case 0xDE:
        return 25;
    default:
        return 80;
    }
}

bool CPumpComm::CheckReply()
{
    uint8_t first = m_rxBuffer[0];
    // The pump refused the command or reports its state: the owner decides.
    if ((first & 0xF0) == 0x30) return false;
    switch (m_txBuffer[0]) {
    case kStatusRequest:
        return first == kStatusReply;
    case kReadState:
        if (first == kReadStateReply && m_nRxCount == kReadStateReplyLength) return true;
        break;
    case kReadBlock:
        if (first == kReadBlockReply && m_nRxCount == kReadBlockReplyLength) return true;
        break;
    default:
        // An echo of the frame; the buffer holds zeros beyond the frame, so
        // extra bytes pass only when they are 0.
        if (std::equal(m_rxBuffer.begin(), m_rxBuffer.begin() + m_nRxCount, m_txBuffer.begin())) return true;
        break;
    }
    Show(msg::kTransferFailed);
    return false;
}

int CPumpComm::PollReply()
{
    m_bReplyError = 0;
    int result = ReadReply();
    if (result == kReplyIncomplete) {
        if (++m_nPollCount < PollLimit(m_txBuffer[0])) return 0;
        DrainInput();
    }
    ClosePort();
    m_bAwaitingReply = 0;
    m_bCommandActive = 0;
    m_nPollCount = 0;
    if (result == kPortClosed) {
        Show(msg::kPortNotOpened);
        m_bReplyError = 1;
    } else if (result == kReplyIncomplete) {
        Show(msg::kCommError);
        m_bReplyError = 1;
    } else if (!CheckReply()) {
        m_bReplyError = 1;
    }
    return 1;
}

int CPumpComm::SendCurrentCommand()
{
    m_pView->SetCommInProgress(1);
    if (m_pView->IsQuietComm()) return 0;
    if (OpenPort()) {
        if (BuildFrame()) {
            if (WriteFrame()) {
                m_nPollCount = 0;
                return 1;
            }
            m_bAwaitingReply = 0;
        }
        ClosePort();
    }
    m_bCommandActive = 0;
    m_nPollCount = 0;
    m_pView->SetCommInProgress(0);
    return 1;
}
