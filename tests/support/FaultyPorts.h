// A port opener for tests of the callers' failure paths: it opens the real
// ports (the simulator's terminals) and makes them misbehave as told. The
// faults apply to every port it opened, also to one opened before they were
// set, until they are set again. Faults set for one COM name take the place
// of the common ones on that port.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/SerialPort.h"

namespace testsupport {

struct PortFaults {
    std::optional<uint32_t> maxBaud = std::nullopt; // reported instead of the port's own
    bool failConfigure = false;
    bool failWrite = false;
    bool writeNothing = false; // the write succeeds with 0 bytes written
    bool failQueuedInput = false;
};

class FaultyPorts : public serial::PortOpener {
public:
    explicit FaultyPorts(serial::PortOpener& ports = serial::SystemPorts());

    void SetFaults(const PortFaults& faults) { *m_faults = faults; }
    // The faults of the port `name` ("COM2") alone, from its next open on.
    void SetPortFaults(const std::string& name, const PortFaults& faults)
    {
        m_portFaults[name] = std::make_shared<PortFaults>(faults);
    }

    std::unique_ptr<serial::Port> Open(const std::string& name) override;

    // The terminal behind a port this opener opened (kInvalidHandle for
    // none), to read its line settings.
    static serial::Handle NativeHandle(serial::Port* port);

private:
    serial::PortOpener& m_ports;
    std::shared_ptr<PortFaults> m_faults = std::make_shared<PortFaults>();
    std::map<std::string, std::shared_ptr<PortFaults>> m_portFaults;
};

} // namespace testsupport
