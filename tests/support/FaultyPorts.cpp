/*
 * Opens ports through another opener and wraps each one so that configured faults change what it
 * reports. Every wrapper reads its PortFaults on each call, so SetFaults, which overwrites the one
 * common object in place, reaches ports that are already open. A per-name entry is picked once, at
 * open time. NativeHandle unwraps a wrapper before asking for the terminal handle.
 */
#include "tests/support/FaultyPorts.h"

namespace testsupport {

namespace {

class FaultyPort final : public serial::Port {
public:
    FaultyPort(std::unique_ptr<serial::Port> port, std::shared_ptr<const PortFaults> faults)
        : m_port(std::move(port)), m_faults(std::move(faults))
    {
    }

    uint32_t MaxBaud() override { return m_faults->maxBaud.value_or(m_port->MaxBaud()); }
    // Short-circuit: with failConfigure set, the inner port is never configured, so its line
    // settings stay as they were.
    bool Configure38400() override { return !m_faults->failConfigure && m_port->Configure38400(); }
    bool Write(const uint8_t* data, uint32_t count, uint32_t& written) override
    {
        // Cleared first so that the failing and the write-nothing paths both report 0 bytes
        // written.
        written = 0;
        if (m_faults->failWrite) return false;
        if (m_faults->writeNothing) return true;
        return m_port->Write(data, count, written);
    }
    bool QueuedInput(uint32_t& queued) override
    {
        queued = 0;
        // With failQueuedInput set, the inner port is not asked and `queued` stays 0.
        return !m_faults->failQueuedInput && m_port->QueuedInput(queued);
    }
    bool Read(uint8_t* data, uint32_t count, uint32_t& read) override { return m_port->Read(data, count, read); }
    void Close() override { m_port->Close(); }

    serial::Port* Inner() const { return m_port.get(); }

private:
    std::unique_ptr<serial::Port> m_port;
    std::shared_ptr<const PortFaults> m_faults;
};

} // namespace

FaultyPorts::FaultyPorts(serial::PortOpener& ports) : m_ports(ports) {}

std::unique_ptr<serial::Port> FaultyPorts::Open(const std::string& name)
{
    std::unique_ptr<serial::Port> port = m_ports.Open(name);
    if (!port) return nullptr;
    const auto own = m_portFaults.find(name);
    // SetPortFaults stores a new object, so a port opened earlier keeps the per-name faults it was
    // given here.
    return std::make_unique<FaultyPort>(std::move(port), own != m_portFaults.end() ? own->second : m_faults);
}

serial::Handle FaultyPorts::NativeHandle(serial::Port* port)
{
    if (auto* faulty = dynamic_cast<FaultyPort*>(port)) port = faulty->Inner();
    auto* terminal = dynamic_cast<serial::TermiosPort*>(port);
    return terminal ? terminal->NativeHandle() : serial::kInvalidHandle;
}

} // namespace testsupport
