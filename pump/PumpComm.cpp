#include "pump/PumpComm.h"

#include <algorithm>
#include <cstdio>

#include "pump/LinkData.h"
#include "pump/PumpCommands.h"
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

bool TooSlow(uint32_t maxBaud)
{
    return std::find(std::begin(kTooSlowMaxBaud), std::end(kTooSlowMaxBaud), maxBaud) != std::end(kTooSlowMaxBaud);
}

} // namespace

void CPumpComm::Show(unsigned stringId) const
{
    if (!m_pView->IsQuietComm()) m_pView->ShowMessage(stringId);
}

void CPumpComm::ClosePort()
{
    if (m_pPort) m_pPort->Close();
    m_pPort.reset();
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
        m_pPort = m_pView->Ports().Open(name);
    }
    if (!m_pPort) {
        if (!m_pView->IsQuietComm()) m_pView->ShowCommError(IPumpLinkOwner::kNoUsablePort);
        return 0;
    }
    // A port too slow for the pump, or one that refuses its settings, fails silently.
    if (TooSlow(m_pPort->MaxBaud()) || !m_pPort->Configure38400()) {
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
    if (!m_pPort) {
        m_bAwaitingReply = 0;
        Show(msg::kPortNotOpened);
        return 0;
    }
    uint32_t length = static_cast<uint32_t>(std::clamp(m_nTxLength, 0, kLinkBufferSize));
    uint32_t written = 0;
    if (!m_pPort->Write(m_txBuffer.data(), length, written) || written == 0) {
        m_bAwaitingReply = 0;
        Show(msg::kWriteFailed);
        return 0;
    }
    return 1;
}

int CPumpComm::ExpectedReplyLength() const
{
    const PumpCommand* command = pumpcommands::Find(m_txBuffer[0]);
    if (command && command->reply == ReplyRule::kFixed) return command->replyLength;
    return m_nTxLength;
}

int CPumpComm::ReadReply()
{
    if (!m_pPort) return kPortClosed;
    uint32_t queued = 0;
    m_pPort->QueuedInput(queued);
    // No reply is longer than the buffer; of a longer queue the buffer's
    // worth is read and the rest dropped.
    uint32_t count = std::min<uint32_t>(queued, kLinkBufferSize);
    m_nRxCount = static_cast<int>(count);
    if (m_nRxCount < ExpectedReplyLength()) return kReplyIncomplete;

    uint32_t read = 0;
    bool ok = m_pPort->Read(m_rxBuffer.data(), count, read);
    m_nRxCount = static_cast<int>(read);
    if (queued > kLinkBufferSize) DrainInput();
    return (ok && read > 0) ? kReplyRead : kReplyIncomplete;
}

int CPumpComm::DrainInput()
{
    if (!m_pPort) return 1;
    uint8_t scratch[256];
    uint32_t queued = 0;
    while (m_pPort->QueuedInput(queued) && queued > 0) {
        uint32_t read = 0;
        if (!m_pPort->Read(scratch, std::min<uint32_t>(queued, sizeof scratch), read) || read == 0) break;
    }
    return 0;
}

int CPumpComm::PollLimit(uint8_t frameCode)
{
    const PumpCommand* command = pumpcommands::Find(frameCode);
    return command ? command->pollLimit : pumpcommands::kLongPolls;
}

bool CPumpComm::CheckReply()
{
    uint8_t first = m_rxBuffer[0];
    // The pump refused the command or reports its state: the owner decides.
    if ((first & 0xF0) == 0x30) return false;
    const PumpCommand* command = pumpcommands::Find(m_txBuffer[0]);
    switch (command ? command->reply : ReplyRule::kEcho) {
    case ReplyRule::kStatus:
        // A status answer of another kind is the owner's to judge (the
        // probe reads it as no pump there): no message, whoever asked.
        return first == command->replyCode;
    case ReplyRule::kFixed:
        if (first == command->replyCode && m_nRxCount == command->replyLength) return true;
        break;
    case ReplyRule::kEcho:
        // The buffer holds zeros beyond the frame, so extra bytes pass
        // only when they are 0.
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
