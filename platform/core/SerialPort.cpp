/*
 * Maps COM names to device paths, then opens, configures, writes, reads and closes those devices
 * through termios and ioctl on a plain file descriptor. Open resolves the name with
 * ResolvePortName, takes an exclusive flock and empties both queues. GetState and SetState
 * translate between CommState fields and termios flags plus the DTR and RTS lines. Write and Read
 * loop over a non-blocking descriptor, and Close drains briefly before releasing the lock.
 * TermiosPort wraps one descriptor behind the Port interface, and SystemPorts hands these out
 * through one static opener.
 */
#include "platform/core/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace serial {

namespace {

// Used only when the environment variable is unset or empty; PortFolderInUse also tests whether
// this folder exists.
constexpr const char* kDefaultPortFolder = "/etc/nuvolexa/ports";
constexpr const char* kDefaultByIdFolder = "/dev/serial/by-id";
// ResolvePortName takes exactly one digit after "COM" and checks it against '0' plus this count,
// so COM1 to COM8 are accepted.
constexpr int kPortCount = 8;
// Total time Write may spend waiting for room across all its retries, not a limit per retry.
constexpr int kWriteWaitMs = 1000;
// Upper bound on Close's wait for queued output, checked in 5 ms steps, so at most 40 checks.
constexpr int kCloseGraceMs = 200;

struct RateEntry {
    uint32_t rate;
    speed_t speed;
};

// The only rates SetState accepts and GetState can report: a rate outside it makes SetState fail
// and GetState report 0.
const RateEntry kRates[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// On a miss `speed` is left untouched and false comes back, which SetState treats as an
// unsupported setting; for example 38400 gives B38400, while 14400 gives false.
bool SpeedOfRate(uint32_t rate, speed_t& speed)
{
    for (const RateEntry& entry : kRates) {
        if (entry.rate == rate) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

// A speed constant not in the table gives 0 rather than a failure.
uint32_t RateOfSpeed(speed_t speed)
{
    for (const RateEntry& entry : kRates)
        if (entry.speed == speed) return entry.rate;
    return 0;
}

// Raises or lowers a modem-control line. A device without modem lines
// (a pseudo-terminal answers ENOTTY, some drivers EINVAL) is not an error.
bool SetModemLine(Handle port, int line, bool raise)
{
    // TIOCMBIS and TIOCMBIC take a mask of lines, so the single line is passed by address as that
    // mask.
    int bits = line;
    if (::ioctl(port, raise ? TIOCMBIS : TIOCMBIC, &bits) == 0) return true;
    // Any other error, such as a bad descriptor, is reported as a failure.
    return errno == ENOTTY || errno == EINVAL;
}

bool ModemLineUp(Handle port, int line)
{
    int bits = 0;
    if (::ioctl(port, TIOCMGET, &bits) != 0) return true; // no modem lines: report "enabled"
    return (bits & line) != 0;
}

// Rejects every CommState termios cannot express, before SetState touches the port: text mode, DSR
// flow or sensitivity, NUL stripping, error-character replacement, abort on error, DTR handshake,
// RTS toggle, mark or space parity and one-and-a-half stop bits. The ByteSize check also keeps
// SetState's index into its size table within 0..3.
bool Supported(const CommState& state)
{
    if (!state.fBinary || state.fOutxDsrFlow || state.fDsrSensitivity || state.fNull || state.fErrorChar ||
        state.fAbortOnError)
        return false;
    if (state.fDtrControl > DTR_CONTROL_ENABLE) return false;
    if (state.fRtsControl > RTS_CONTROL_HANDSHAKE) return false;
    if (state.ByteSize < 5 || state.ByteSize > 8) return false;
    if (state.Parity > EVENPARITY || (state.StopBits != ONESTOPBIT && state.StopBits != TWOSTOPBITS)) return false;
    return true;
}

} // namespace

std::string PortFolder()
{
    const char* folder = std::getenv("NUVOLEX_PORT_DIR");
    return (folder && *folder) ? folder : kDefaultPortFolder;
}

std::string ByIdFolder()
{
    const char* folder = std::getenv("NUVOLEX_SERIAL_BY_ID");
    return (folder && *folder) ? folder : kDefaultByIdFolder;
}

// True when the variable names a folder, whether or not that folder exists, or when the default is
// a directory; an error from the check counts as absent.
bool PortFolderInUse()
{
    const char* folder = std::getenv("NUVOLEX_PORT_DIR");
    if (folder && *folder) return true;
    std::error_code error;
    return std::filesystem::is_directory(kDefaultPortFolder, error);
}

// An unopenable folder gives no names, and an error midway keeps those gathered so far. Sorting
// fixes the numbering, so COM1 is the first name in byte order.
std::vector<std::string> ByIdDevices()
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(ByIdFolder(), error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Only four characters, "COM" plus one digit 1..8, resolve, so "COM10", "com1" and "COM0" give "".
// In the port folder the name is joined unchanged, COM3 giving <folder>/COM3, without checking
// that the entry exists. In by-id mode digit 3 gives index 2, the third sorted entry, or "" when
// fewer than three devices are listed.
std::string ResolvePortName(const std::string& name)
{
    if (name.size() != 4 || name.compare(0, 3, "COM") != 0) return "";
    char digit = name[3];
    if (digit < '1' || digit > '0' + kPortCount) return "";
    if (PortFolderInUse()) return PortFolder() + "/" + name;
    const std::vector<std::string> devices = ByIdDevices();
    const size_t index = static_cast<size_t>(digit - '1');
    return index < devices.size() ? ByIdFolder() + "/" + devices[index] : "";
}

Handle Open(const std::string& name)
{
    std::string path = ResolvePortName(name);
    if (path.empty()) return kInvalidHandle;
    // O_NONBLOCK keeps open and later reads from waiting for carrier or data; O_NOCTTY keeps the
    // port from becoming the controlling terminal.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kInvalidHandle;
    // The lock is what makes the port exclusive: it holds for every process,
    // root included. TIOCEXCL adds a refusal of plain opens by other users
    // where the driver supports it.
    if (!::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        // Closing the descriptor also drops any lock taken on it.
        return kInvalidHandle;
    }
    ::ioctl(fd, TIOCEXCL);
    // A freshly opened port starts with empty queues; a pseudo-terminal (and
    // some drivers) would otherwise keep bytes that arrived while closed.
    ::tcflush(fd, TCIOFLUSH);
    // The descriptor carries the lock until Close releases it.
    return fd;
}

// The descriptor itself is not queried: any non-negative handle gets BAUD_USER.
bool GetProperties(Handle port, CommProperties& properties)
{
    properties = CommProperties{};
    if (port < 0) return false;
    properties.dwMaxBaud = BAUD_USER;
    return true;
}

// `state` is reset first, so a failure leaves a default CommState. Only the output speed is read,
// and one outside the rate table reports BaudRate 0.
bool GetState(Handle port, CommState& state)
{
    state = CommState{};
    struct termios tio;
    if (port < 0 || ::tcgetattr(port, &tio) != 0) return false;
    state.BaudRate = RateOfSpeed(::cfgetospeed(&tio));
    // Any size other than CS5..CS7 is reported as 8 bits.
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        state.ByteSize = 5;
        break;
    case CS6:
        state.ByteSize = 6;
        break;
    case CS7:
        state.ByteSize = 7;
        break;
    default:
        state.ByteSize = 8;
        break;
    }
    // Only none, odd and even parity can come back.
    state.Parity = (tio.c_cflag & PARENB) ? ((tio.c_cflag & PARODD) ? ODDPARITY : EVENPARITY) : NOPARITY;
    state.StopBits = (tio.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    state.fParity = (tio.c_iflag & INPCK) != 0;
    state.fOutxCtsFlow = (tio.c_cflag & CRTSCTS) != 0;
    state.fOutX = (tio.c_iflag & IXON) != 0;
    state.fInX = (tio.c_iflag & IXOFF) != 0;
    state.XonChar = static_cast<char>(tio.c_cc[VSTART]);
    state.XoffChar = static_cast<char>(tio.c_cc[VSTOP]);
    // DTR and RTS are read from the live modem bits; a device without modem lines reports both as
    // enabled.
    state.fDtrControl = ModemLineUp(port, TIOCM_DTR) ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    // With hardware flow on, RTS belongs to the driver, so the handshake mode is reported instead
    // of the line's level.
    if (state.fOutxCtsFlow)
        state.fRtsControl = RTS_CONTROL_HANDSHAKE;
    else
        state.fRtsControl = ModemLineUp(port, TIOCM_RTS) ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    return true;
}

// All checks run before any change, so an unsupported state or rate leaves the port as it was. The
// current attributes are made raw and then overwritten field by field.
bool SetState(Handle port, const CommState& state)
{
    if (port < 0 || !Supported(state)) return false;
    speed_t speed;
    if (!SpeedOfRate(state.BaudRate, speed)) return false;
    struct termios tio;
    if (::tcgetattr(port, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    // Clears every bit set below, so a leftover such as PARODD from an earlier odd-parity setup
    // cannot survive.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // Supported has limited ByteSize to 5..8, so the index is 0..3. CREAD enables the receiver and
    // CLOCAL ignores carrier detect.
    tio.c_cflag |= kSizes[state.ByteSize - 5] | CREAD | CLOCAL;
    if (state.Parity != NOPARITY) tio.c_cflag |= PARENB | (state.Parity == ODDPARITY ? PARODD : 0);
    if (state.StopBits == TWOSTOPBITS) tio.c_cflag |= CSTOPB;
    // Either CTS flow or RTS handshake turns on CRTSCTS, which covers both directions at once.
    if (state.fOutxCtsFlow || state.fRtsControl == RTS_CONTROL_HANDSHAKE) tio.c_cflag |= CRTSCTS;
    if (state.fParity) tio.c_iflag |= INPCK;
    if (state.fOutX) tio.c_iflag |= IXON;
    if (state.fInX) tio.c_iflag |= IXOFF;
    tio.c_cc[VSTART] = static_cast<cc_t>(state.XonChar);
    tio.c_cc[VSTOP] = static_cast<cc_t>(state.XoffChar);
    // With VMIN and VTIME at zero a read returns at once with what is queued.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return false;
    if (::tcsetattr(port, TCSANOW, &tio) != 0) return false;
    // The lines are set after the attributes; if one fails, the attributes stay applied and false
    // comes back.
    if (!SetModemLine(port, TIOCM_DTR, state.fDtrControl == DTR_CONTROL_ENABLE)) return false;
    // Under RTS handshake the driver drives RTS, so the line is left alone.
    if (state.fRtsControl != RTS_CONTROL_HANDSHAKE &&
        !SetModemLine(port, TIOCM_RTS, state.fRtsControl == RTS_CONTROL_ENABLE))
        return false;
    return true;
}

// `written` counts the bytes accepted so far, so after a false return it tells how much was
// queued. A zero count returns true at once.
bool Write(Handle port, const uint8_t* data, uint32_t count, uint32_t& written)
{
    written = 0;
    if (port < 0) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteWaitMs);
    while (written < count) {
        ssize_t n = ::write(port, data + written, count - written);
        if (n > 0) {
            written += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Only a full queue (EAGAIN) or a zero-byte write leads to waiting; any other error ends
        // the call.
        if (n < 0 && errno != EAGAIN) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        struct pollfd pfd = {port, POLLOUT, 0};
        // Waits for room no longer than the time left. The next write shows whether room appeared,
        // and an interrupted poll just loops.
        if (::poll(&pfd, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    }
    return true;
}

// Stops on end of file or EAGAIN and still returns true, so true with `read` at 0 means nothing
// was waiting.
bool Read(Handle port, uint8_t* data, uint32_t count, uint32_t& read)
{
    read = 0;
    if (port < 0) return false;
    while (read < count) {
        ssize_t n = ::read(port, data + read, count - read);
        if (n > 0) {
            read += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno == EAGAIN) break;
        return false;
    }
    return true;
}

bool QueuedInput(Handle port, uint32_t& queued)
{
    queued = 0;
    int count = 0;
    if (port < 0 || ::ioctl(port, FIONREAD, &count) != 0) return false;
    // A negative count from FIONREAD is clamped to 0.
    queued = count > 0 ? static_cast<uint32_t>(count) : 0;
    return true;
}

// Stops the drain wait early when the queue is empty or cannot be queried, then discards what is
// left. Exclusive mode and the lock are dropped before the close.
bool Close(Handle port)
{
    if (port < 0) return false;
    for (int waited = 0; waited < kCloseGraceMs; waited += 5) {
        int pending = 0;
        if (::ioctl(port, TIOCOUTQ, &pending) != 0 || pending <= 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::tcflush(port, TCOFLUSH);
    ::ioctl(port, TIOCNXCL);
    ::flock(port, LOCK_UN);
    return ::close(port) == 0;
}

// GetProperties' result is ignored; for a negative handle the reset properties give 0.
uint32_t TermiosPort::MaxBaud()
{
    CommProperties properties;
    GetProperties(m_handle, properties);
    return properties.dwMaxBaud;
}

// Starts from the port's current state, so fields not set here, such as the XON and XOFF
// characters, keep what the driver reports.
bool TermiosPort::Configure38400()
{
    CommState state;
    GetState(m_handle, state);
    state.BaudRate = 38400;
    state.fBinary = true;
    state.fParity = false;
    state.fOutxCtsFlow = false;
    state.fOutxDsrFlow = false;
    state.fDtrControl = DTR_CONTROL_DISABLE;
    state.fDsrSensitivity = false;
    state.fTXContinueOnXoff = true;
    state.fOutX = false;
    state.fInX = false;
    state.fRtsControl = RTS_CONTROL_DISABLE;
    state.ByteSize = 8;
    state.Parity = NOPARITY;
    state.StopBits = ONESTOPBIT;
    return SetState(m_handle, state);
}

bool TermiosPort::Write(const uint8_t* data, uint32_t count, uint32_t& written)
{
    return serial::Write(m_handle, data, count, written);
}

bool TermiosPort::QueuedInput(uint32_t& queued)
{
    return serial::QueuedInput(m_handle, queued);
}

bool TermiosPort::Read(uint8_t* data, uint32_t count, uint32_t& read)
{
    return serial::Read(m_handle, data, count, read);
}

// The handle is forgotten in every case, so a second call, or the destructor after an explicit
// Close, does nothing.
void TermiosPort::Close()
{
    if (m_handle != kInvalidHandle) serial::Close(m_handle);
    m_handle = kInvalidHandle;
}

namespace {

class SystemPortOpener final : public PortOpener {
public:
    std::unique_ptr<Port> Open(const std::string& name) override
    {
        const Handle handle = serial::Open(name);
        // A successful handle is owned by the TermiosPort from here on and closed by its
        // destructor.
        if (handle == kInvalidHandle) return nullptr;
        return std::make_unique<TermiosPort>(handle);
    }
};

} // namespace

PortOpener& SystemPorts()
{
    // One opener for the whole process, made on first use.
    static SystemPortOpener ports;
    return ports;
}

} // namespace serial
