// Serial ports by their COM names ("COM1".."COM8"), over termios.
//
// The calls mirror what the pump link needs of a serial port: open
// exclusively, read the port's properties, get and set its line settings,
// write and read without blocking, count the queued input, close.
//
// A COM name resolves through the port folder: "COMn" is the entry of that
// name in the folder given by the environment variable NUVOLEX_PORT_DIR
// (default /etc/nuvolexa/ports), normally a symbolic link to the device,
// for example COM3 -> /dev/ttyUSB0.
//
// Every byte value passes unchanged in both directions once the state has
// been set: the line runs raw (no echo, no line editing, no CR/LF
// translation, no XON/XOFF unless asked for).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace serial {

using Handle = int;
constexpr Handle kInvalidHandle = -1;

// The folder that maps COM names to devices.
std::string PortFolder();
// The path that a COM name stands for; "" for a name other than COM1..COM8.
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
// the device is missing or is not a terminal, or another handle (of this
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

// Faults for tests of the callers' failure paths. They apply to every
// port until cleared with SetFaultsForTest({}).
struct Faults {
    std::optional<uint32_t> maxBaud; // reported instead of BAUD_USER
    bool failSetState = false;
    bool failWrite = false;
    bool writeNothing = false; // the write succeeds with 0 bytes written
    bool failQueuedInput = false;
};
void SetFaultsForTest(const Faults& faults);

} // namespace serial
