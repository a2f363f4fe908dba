// Serial ports by their COM names ("COM1".."COM8"), over termios.
//
// The calls mirror what the pump link needs of a serial port: open
// exclusively, read the port's properties, get and set its line settings,
// write and read without blocking, count the queued input, close.
//
// A COM name resolves in one of two ways:
// - Through the port folder: "COMn" is the entry of that name in the folder
//   given by the environment variable NUVOLEX_PORT_DIR (default
//   /etc/nuvolexa/ports), normally a symbolic link to the device, for
//   example COM3 -> /dev/ttyUSB0. The folder is used when the variable names
//   one or when the default folder exists.
// - Otherwise through the system's list of serial devices, /dev/serial/by-id
//   (NUVOLEX_SERIAL_BY_ID names another folder): "COMn" is its n-th entry
//   in name order. A USB serial adapter keeps its name there across plugs.
//
// Every byte value passes unchanged in both directions once the state has
// been set: the line runs raw (no echo, no line editing, no CR/LF
// translation, no XON/XOFF unless asked for).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace serial {

using Handle = int;
constexpr Handle kInvalidHandle = -1;

// The folder that maps COM names to devices.
std::string PortFolder();
// The folder of the serial devices by their stable names.
std::string ByIdFolder();
// Whether the port folder maps the COM names (else the by-id folder does).
bool PortFolderInUse();
// The entries of the by-id folder in name order (none when it is missing).
std::vector<std::string> ByIdDevices();
// The path that a COM name stands for; "" for a name other than COM1..COM8
// and for a by-id number without a device.
std::string ResolvePortName(const std::string& name);

// Maximum-rate flags of the port properties.
enum : uint32_t {
    BAUD_075 = 0x1,
    BAUD_110 = 0x2,
    BAUD_134_5 = 0x4,
    BAUD_150 = 0x8,
    BAUD_300 = 0x10,
    BAUD_600 = 0x20,
    BAUD_1200 = 0x40,
    BAUD_1800 = 0x80,
    BAUD_2400 = 0x100,
    BAUD_4800 = 0x200,
    BAUD_7200 = 0x400,
    BAUD_9600 = 0x800,
    BAUD_14400 = 0x1000,
    BAUD_19200 = 0x2000,
    BAUD_38400 = 0x4000,
    BAUD_56K = 0x8000,
    BAUD_128K = 0x10000,
    BAUD_115200 = 0x20000,
    BAUD_57600 = 0x40000,
    BAUD_USER = 0x10000000,
};

struct CommProperties {
    // The highest rate the port supports, as one of the flags above. A tty
    // does not tell its maximum, so every port reports BAUD_USER (any rate).
    uint32_t dwMaxBaud = 0;
};

enum : uint8_t { NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4 };
enum : uint8_t { ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2 };
enum : uint8_t { DTR_CONTROL_DISABLE = 0, DTR_CONTROL_ENABLE = 1, DTR_CONTROL_HANDSHAKE = 2 };
enum : uint8_t { RTS_CONTROL_DISABLE = 0, RTS_CONTROL_ENABLE = 1, RTS_CONTROL_HANDSHAKE = 2, RTS_CONTROL_TOGGLE = 3 };

// Line settings of a port.
//
// SetState honours the rate, byte size, parity, stop bits, CTS flow
// control, XON/XOFF (with their characters) and the DTR and RTS lines.
// Features a tty cannot provide (DSR flow control and sensitivity, DTR or
// RTS toggling, NUL stripping, error-character replacement, abort on
// error, text mode) make SetState fail rather than be silently ignored.
// The buffer limits and the EOF and event characters have no effect.
struct CommState {
    uint32_t BaudRate = 0;
    bool fBinary = true;
    bool fParity = false; // check parity of received bytes
    bool fOutxCtsFlow = false;
    bool fOutxDsrFlow = false;
    uint8_t fDtrControl = DTR_CONTROL_ENABLE;
    bool fDsrSensitivity = false;
    bool fTXContinueOnXoff = false;
    bool fOutX = false;
    bool fInX = false;
    bool fErrorChar = false;
    bool fNull = false;
    uint8_t fRtsControl = RTS_CONTROL_ENABLE;
    bool fAbortOnError = false;
    uint16_t XonLim = 0;
    uint16_t XoffLim = 0;
    uint8_t ByteSize = 8;
    uint8_t Parity = NOPARITY;
    uint8_t StopBits = ONESTOPBIT;
    char XonChar = 0x11;
    char XoffChar = 0x13;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
};

// Opens a port exclusively: kInvalidHandle when the name does not resolve,
// the device is missing, the user may not open it (not in the group that
// owns the device, normally dialout), or it is not a terminal, or another handle (of this
// or any other process, root included) holds the port. The input and
// output queues are empty after a successful open.
Handle Open(const std::string& name);

// The port's properties (see CommProperties).
bool GetProperties(Handle port, CommProperties& properties);

// The settings the driver reports.
bool GetState(Handle port, CommState& state);

// Applies the settings; false when the port refuses them or they ask for
// a feature that is not supported. A modem-control line that the device
// has not got (a pseudo-terminal) is not an error.
bool SetState(Handle port, const CommState& state);

// Writes all `count` bytes (waiting at most one second for room in the
// output queue). `written` is `count` on success.
bool Write(Handle port, const uint8_t* data, uint32_t count, uint32_t& written);

// Reads up to `count` bytes that are already queued; never waits.
bool Read(Handle port, uint8_t* data, uint32_t count, uint32_t& read);

// The number of received bytes waiting in the input queue (0 on failure).
bool QueuedInput(Handle port, uint32_t& queued);

// Closes the port; it can be opened again at once. Output not sent within
// a short grace period is discarded, so a close never hangs.
bool Close(Handle port);

// An open port as the pump link uses it. The link talks to its port only
// through this, so tests can give it a port of their own.
class Port {
public:
    virtual ~Port() = default;
    // The highest rate the port reports, as one of the BAUD_ flags.
    virtual uint32_t MaxBaud() = 0;
    // Sets 38400 baud, 8 data bits, no parity, one stop bit, binary, no
    // flow control, DTR and RTS off: false when the port refuses.
    virtual bool Configure38400() = 0;
    virtual bool Write(const uint8_t* data, uint32_t count, uint32_t& written) = 0;
    virtual bool QueuedInput(uint32_t& queued) = 0;
    virtual bool Read(uint8_t* data, uint32_t count, uint32_t& read) = 0;
    // Closes the port (once; later calls do nothing).
    virtual void Close() = 0;
};

// Opens ports by their COM names.
class PortOpener {
public:
    virtual ~PortOpener() = default;
    // The open port, or nullptr when it cannot be opened.
    virtual std::unique_ptr<Port> Open(const std::string& name) = 0;
};

// A port of this computer over termios, opened with Open above.
class TermiosPort final : public Port {
public:
    explicit TermiosPort(Handle handle) : m_handle(handle) {}
    ~TermiosPort() override { Close(); }
    TermiosPort(const TermiosPort&) = delete;
    TermiosPort& operator=(const TermiosPort&) = delete;

    uint32_t MaxBaud() override;
    bool Configure38400() override;
    bool Write(const uint8_t* data, uint32_t count, uint32_t& written) override;
    bool QueuedInput(uint32_t& queued) override;
    bool Read(uint8_t* data, uint32_t count, uint32_t& read) override;
    void Close() override;

    Handle NativeHandle() const { return m_handle; }

private:
    Handle m_handle;
};

// The serial ports of this computer: TermiosPort over Open.
PortOpener& SystemPorts();

} // namespace serial
