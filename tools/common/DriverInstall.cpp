/*
 * Provides Windows-style driver package calls over a folder-based driver store. Each public call
 * runs its work through Run, which turns the Outcome a step returns or throws into the returned
 * code and one closing log event. That event goes to the callback registered by
 * DIFXAPISetLogCallbackW, a global shared by all calls. A call opens the package by reading the
 * INF, requiring a [Version] signature and collecting its models' USB IDs, then finds the
 * package's store folder from its file name and content hash and matches the IDs against the USB
 * devices the system lists. Preinstall copies the INF into the store, Install also writes a marker
 * file beside that folder, Uninstall removes both, and GetPath reports the stored INF's path.
 */
#include "tools/common/DriverInstall.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/FileIo.h"
#include "tools/common/WideRuntime.h"

using namespace winerror;

namespace {

// CheckFlags rejects any bit outside this mask with ERROR_INVALID_FLAGS, before a package is
// opened.
constexpr DWORD kKnownFlags = DRIVER_PACKAGE_REPAIR | DRIVER_PACKAGE_SILENT | DRIVER_PACKAGE_FORCE |
                              DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT | DRIVER_PACKAGE_LEGACY |
                              DRIVER_PACKAGE_DELETE_FILES;

// Null until DIFXAPISetLogCallbackW sets it; while it is null, Log sends nothing.
DifxLogCallback g_logCallback = nullptr;
void* g_logContext = nullptr;

// The result of a call with the description of its event; thrown where a
// step fails.
struct Outcome {
    DWORD code;
    std::string text;
};

// Text for the log: in the locale's encoding where it is valid there, else
// with "?" for every byte outside ASCII.
std::wstring ForLog(const std::string& text)
{
    std::wstring wide;
    // ToWide converts through the current locale. On failure its output is cleared before the
    // byte-by-byte fallback, so a two-byte UTF-8 letter in a locale that rejects it gives two
    // question marks.
    if (crt::ToWide(text, wide)) return wide;
    wide.clear();
    for (unsigned char c : text)
        wide += c < 0x80 ? static_cast<wchar_t>(c) : L'?';
    return wide;
}

void Log(DifxLogEvent type, DWORD error, const std::string& text)
{
    // The wide text lives only for the duration of the call, so a callback that keeps it must copy
    // it.
    if (g_logCallback) g_logCallback(type, error, ForLog(text).c_str(), g_logContext);
}

// Runs one call and reports its outcome as its one closing event.
DWORD Run(const std::function<Outcome()>& body)
{
    // Whether the body returns its Outcome or throws one from a nested step such as OpenPackage,
    // the result reaches the same logging below.
    Outcome outcome;
    try {
        outcome = body();
    } catch (const Outcome& failure) {
        outcome = failure;
    }
    // ERROR_SUCCESS logs as success. The four codes below mark expected states (already stored,
    // already installed, no device, not found) and log as warnings; any other code logs as an
    // error. Example: preinstalling an unchanged package that is already stored returns
    // ERROR_ALREADY_EXISTS with a warning event.
    DifxLogEvent type = DIFX_LOG_ERROR;
    if (outcome.code == ERROR_SUCCESS)
        type = DIFX_LOG_SUCCESS;
    else if (outcome.code == ERROR_ALREADY_EXISTS || outcome.code == ERROR_NO_MORE_ITEMS ||
             outcome.code == ERROR_NO_SUCH_DEVINST || outcome.code == ERROR_NOT_FOUND)
        type = DIFX_LOG_WARNING;
    Log(type, outcome.code, outcome.text);
    return outcome.code;
}

// Maps the file exception's cause to a Win32 code. Causes not listed get the caller's default,
// which names the operation, such as ERROR_READ_FAULT for reading the INF.
DWORD CodeOf(const CFileException& e, DWORD otherwise)
{
    switch (e.m_cause) {
    case CFileException::fileNotFound:
        return ERROR_FILE_NOT_FOUND;
    case CFileException::accessDenied:
        return ERROR_ACCESS_DENIED;
    case CFileException::diskFull:
        return ERROR_DISK_FULL;
    default:
        return otherwise;
    }
}

// Compares through the portable error conditions, so the platform's own permission and no-space
// errors map to Win32 codes. Other errors take the caller's default.
DWORD CodeOf(const std::error_code& e, DWORD otherwise)
{
    if (e == std::errc::permission_denied || e == std::errc::operation_not_permitted) return ERROR_ACCESS_DENIED;
    if (e == std::errc::no_space_on_device) return ERROR_DISK_FULL;
    return otherwise;
}

std::string Lower(std::string text)
{
    // The cast to unsigned char keeps bytes above 0x7F out of tolower's undefined negative range.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    // Strips spaces, tabs and line ends at both ends, which also drops the carriage return of CRLF
    // lines. An all-blank or empty text gives an empty string; "  a b\r" gives "a b".
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// ---- INF files ----

struct UsbId {
    // Each value has four hex digits, since ParseUsbId and ReadHexAttribute accept nothing above
    // 0xFFFF.
    unsigned vendor;
    unsigned product;
    bool operator==(const UsbId&) const = default;
};

struct InfEntry {
    std::string key;                 // lower case
    std::vector<std::string> fields; // the values after "=", unquoted
};

struct InfFile {
    // Set by any Signature key in [Version]; the key's value is not examined.
    bool hasSignature = false;
    std::vector<UsbId> usbIds; // the USB hardware IDs of its models
};

// The text of an INF file: UTF-16 (with its byte-order mark) is brought to
// single bytes, "?" standing for what is not ASCII; a UTF-8 mark is skipped.
std::string InfText(const std::vector<uint8_t>& bytes)
{
    // With the UTF-16 little-endian mark FF FE, each following pair of bytes is one code unit, low
    // byte first. A trailing odd byte is dropped, and units from 0x80 up, surrogates included,
    // become '?'.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            unsigned unit = bytes[i] | (bytes[i + 1] << 8);
            text += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        return text;
    }
    // Otherwise the bytes are taken as they are, after skipping any UTF-8 mark EF BB BF.
    size_t start = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    return std::string(bytes.begin() + start, bytes.end());
}

// Splits a value at its commas, each field trimmed and unquoted.
std::vector<std::string> Fields(const std::string& value)
{
    // The appended comma flushes the last field, so an empty value still gives one empty field.
    // Quotes toggle a state and are dropped, and commas inside them do not split. Example: "a, b"
    // , c (with the quotes) gives a, b and c. Trimming comes after unquoting, so blanks at the
    // ends of a quoted field are lost as well.
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : value + ",") {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.push_back(Trim(field));
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}

// "USB\VID_vvvv&PID_pppp", optionally followed by "&..."; case does not count.
bool ParseUsbId(const std::string& id, UsbId& out)
{
    // Works on an upper-case copy. The layout is fixed: "USB\VID_" is 8 characters, the vendor
    // digits sit at 8 to 11, "&PID_" at 12 to 16 and the product digits at 17 to 20; anything
    // after must begin with '&'. Example: usb\vid_04d8&pid_000a&mi_00 gives vendor 0x04D8 and
    // product 0x000A.
    std::string upper = id;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto hex4 = [&](size_t at, unsigned& value) {
        // The length and digit checks come before stoul, so stoul only sees four hex digits. Once
        // hex4(8) succeeds the text has at least 12 characters, so the compare at position 12
        // stays in range.
        if (upper.size() < at + 4) return false;
        if (!std::all_of(upper.begin() + at, upper.begin() + at + 4,
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return false;
        value = static_cast<unsigned>(std::stoul(upper.substr(at, 4), nullptr, 16));
        return true;
    };
    return upper.rfind("USB\\VID_", 0) == 0 && hex4(8, out.vendor) && upper.compare(12, 5, "&PID_") == 0 &&
           hex4(17, out.product) && (upper.size() == 21 || upper[21] == '&');
}

InfFile ParseInf(const std::vector<uint8_t>& bytes)
{
    // Sections are keyed by lower-cased name. The pointer into the map stays valid as later
    // sections are added, since std::map does not move its elements, and a repeated header appends
    // to the same section.
    std::map<std::string, std::vector<InfEntry>> sections;
    std::vector<InfEntry>* section = nullptr;
    std::string text = InfText(bytes);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // A ";" outside quotes begins a comment.
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') quoted = !quoted;
            // Only a ';' outside double quotes cuts the line, so a quoted value may contain one.
            if (line[i] == ';' && !quoted) {
                line.erase(i);
                break;
            }
        }
        line = Trim(line);
        if (line.empty()) continue;
        // The section name runs to the first ']', or to the end of the line when there is none.
        if (line[0] == '[') {
            size_t close = line.find(']');
            section =
                &sections[Lower(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)))];
            continue;
        }
        size_t equals = line.find('=');
        // Lines before the first header and lines without '=' are skipped.
        if (!section || equals == std::string::npos) continue;
        section->push_back({Lower(Trim(line.substr(0, equals))), Fields(line.substr(equals + 1))});
    }

    InfFile inf;
    // operator[] yields an empty list for a missing section, so a file without [Version] simply
    // has no signature.
    for (const InfEntry& entry : sections["version"])
        if (entry.key == "signature") inf.hasSignature = true;
    // [Manufacturer]: name = models section[, decoration...]; the models
    // are in the section itself and in "<section>.<decoration>".
    for (const InfEntry& maker : sections["manufacturer"]) {
        // Entries naming no models section are skipped. Example: %Mfg% = Pump, NTx86 lists the
        // sections "pump" and "pump.ntx86".
        if (maker.fields.empty() || maker.fields[0].empty()) continue;
        std::vector<std::string> modelSections{Lower(maker.fields[0])};
        for (size_t i = 1; i < maker.fields.size(); ++i)
            if (!maker.fields[i].empty()) modelSections.push_back(Lower(maker.fields[0] + "." + maker.fields[i]));
        for (const std::string& name : modelSections) {
            // A model: description = install section, hardware ID[, compatible IDs...].
            for (const InfEntry& model : sections[name]) {
                // Field 0 is the install section and is skipped. Each later field is tried as a
                // USB ID, and an ID seen before is kept only once, in first-seen order.
                for (size_t i = 1; i < model.fields.size(); ++i) {
                    UsbId id;
                    if (ParseUsbId(model.fields[i], id) &&
                        std::find(inf.usbIds.begin(), inf.usbIds.end(), id) == inf.usbIds.end())
                        inf.usbIds.push_back(id);
                }
            }
        }
    }
    return inf;
}

// ---- devices ----

bool ReadHexAttribute(const std::filesystem::path& file, unsigned& value)
{
    try {
        // The whole trimmed text must be hex, with nothing after it, and at most 0xFFFF; "04d8\n"
        // gives 0x04D8. A missing or unreadable file gives false, so folder entries without such
        // attributes are passed over.
        std::vector<uint8_t> bytes = fileio::ReadAll(file.string());
        std::string text = Trim(std::string(bytes.begin(), bytes.end()));
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
        return error == std::errc() && end == text.data() + text.size() && !text.empty() && value <= 0xFFFF;
    } catch (const CFileException&) {
        return false;
    }
}

// The present devices with one of the IDs, by their entry names, sorted.
std::vector<std::string> PresentDevices(const std::vector<UsbId>& ids)
{
    // A set, non-empty variable replaces the system's USB device folder. A missing folder makes
    // the error_code form of directory_iterator yield no entries, so no device is found.
    const char* setting = std::getenv("NUVOLEX_USB_DEVICES");
    std::filesystem::path folder = setting && *setting ? setting : "/sys/bus/usb/devices";
    std::vector<std::string> present;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        UsbId id;
        if (ReadHexAttribute(entry.path() / "idVendor", id.vendor) &&
            ReadHexAttribute(entry.path() / "idProduct", id.product) &&
            std::find(ids.begin(), ids.end(), id) != ids.end())
            present.push_back(entry.path().filename().string());
    }
    // Sorted so devices come out in the same order on every call, including in Install's info
    // events.
    std::sort(present.begin(), present.end());
    return present;
}

// ---- the store ----

std::string StoreFolder()
{
    // An empty variable counts the same as an unset one.
    auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::string(value) : std::string();
    };
    // Precedence is the explicit store variable, then XDG_DATA_HOME, then HOME with .local/share;
    // with none of them set, the call fails with ERROR_PATH_NOT_FOUND. Example: with only
    // HOME=/home/u set, the store is /home/u/.local/share followed by the fixed store subfolder.
    std::string store = env("NUVOLEX_DRIVER_STORE");
    if (!store.empty()) return store;
    std::string dataHome = env("XDG_DATA_HOME");
    if (dataHome.empty()) {
        if (env("HOME").empty())
            throw Outcome{ERROR_PATH_NOT_FOUND, "No driver store: neither NUVOLEX_DRIVER_STORE nor a data home is set"};
        dataHome = env("HOME") + "/.local/share";
    }
    return dataHome + "/Nuvolexa/DriverStore";
}

// Holds what a call needs about one INF: its bytes, what ParseInf found in them, and the store
// paths OpenPackage derives.
struct Package {
    std::string infPath; // as the caller named it
    std::vector<uint8_t> content;
    InfFile inf;
    std::string folder;    // its folder in the store
    std::string storedInf; // its INF file there
    std::string marker;    // present while it is installed
};

Package OpenPackage(const wchar_t* infPath)
{
    Package package;
    // The steps run in order, each throwing its own Outcome: a null or empty name, a name not
    // valid in the locale, a read failure, then a missing signature. The store location is
    // resolved only after the file has been read.
    if (!infPath || !*infPath) throw Outcome{ERROR_INVALID_PARAMETER, "No INF file named"};
    if (!crt::ToMultiByte(infPath, package.infPath))
        throw Outcome{ERROR_NO_UNICODE_TRANSLATION, "The INF file name is not valid text in the current locale"};
    try {
        package.content = fileio::ReadAll(package.infPath);
    } catch (const CFileException& e) {
        throw Outcome{CodeOf(e, ERROR_READ_FAULT), "Cannot read " + package.infPath};
    }
    package.inf = ParseInf(package.content);
    if (!package.inf.hasSignature)
        throw Outcome{ERROR_INVALID_DATA, package.infPath + " is no INF file: it has no [Version] signature"};

    // The store folder name joins the INF's file name with this hash of its bytes. Two different
    // INFs with the same name therefore get separate folders, while the same name with identical
    // bytes maps to the same folder.
    uint64_t hash = 14695981039346656037ull; // 64-bit FNV-1a
    for (uint8_t byte : package.content)
        hash = (hash ^ byte) * 1099511628211ull;
    char hex[17];
    // %016llx pads to exactly 16 hex digits, which together with the terminator fill hex[17].
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    // Example: pump.inf gives the folder <store>/pump.inf_<16 hex digits> with pump.inf stored
    // inside it. The marker <that folder>.installed sits beside the folder, not inside it.
    std::string name = std::filesystem::path(package.infPath).filename().string();
    package.folder = StoreFolder() + "/" + name + "_" + hex;
    package.storedInf = package.folder + "/" + name;
    package.marker = package.folder + ".installed";
    return package;
}

bool IsStored(const Package& package)
{
    try {
        // A package counts as stored only when the stored copy has the same bytes; a read failure
        // counts as not stored.
        return fileio::FileExists(package.storedInf) && fileio::ReadAll(package.storedInf) == package.content;
    } catch (const CFileException&) {
        return false;
    }
}

// Copies the package into the store; false when it was there already.
bool Store(const Package& package, DWORD flags)
{
    // Without DRIVER_PACKAGE_REPAIR, an identical stored copy is left alone and false is returned;
    // with that flag, the copy is rewritten.
    if (!(flags & DRIVER_PACKAGE_REPAIR) && IsStored(package)) return false;
    std::error_code error;
    std::filesystem::create_directories(package.folder, error);
    // Folder errors map through CodeOf, with ERROR_PATH_NOT_FOUND as the default.
    if (error) throw Outcome{CodeOf(error, ERROR_PATH_NOT_FOUND), "Cannot create " + package.folder};
    try {
        fileio::WriteAllAtomic(package.storedInf, package.content);
    } catch (const CFileException& e) {
        throw Outcome{CodeOf(e, ERROR_WRITE_FAULT), "Cannot write " + package.storedInf};
    }
    return true;
}

void CheckFlags(DWORD flags)
{
    // Only the unknown bits are printed, in hex; 48 characters hold the text with any 32-bit
    // value.
    if (flags & ~kKnownFlags) {
        char text[48];
        std::snprintf(text, sizeof text, "Unknown flags 0x%X", static_cast<unsigned>(flags & ~kKnownFlags));
        throw Outcome{ERROR_INVALID_FLAGS, text};
    }
}

Outcome NoDevice(const Package& package)
{
    // Returned rather than thrown; Run logs ERROR_NO_SUCH_DEVINST as a warning.
    return {ERROR_NO_SUCH_DEVINST, "No device present with a hardware ID of " + package.infPath};
}

} // namespace

void DIFXAPISetLogCallbackW(DifxLogCallback logCallback, void* callbackContext)
{
    // Passing null turns logging off. The context is handed back unchanged with every event.
    g_logCallback = logCallback;
    g_logContext = callbackContext;
}

DWORD DriverPackagePreinstallW(const wchar_t* driverPackageInfPath, DWORD flags)
{
    return Run([&]() -> Outcome {
        CheckFlags(flags);
        Package package = OpenPackage(driverPackageInfPath);
        // With DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT, nothing is stored unless a device with one
        // of the INF's USB IDs is present.
        if ((flags & DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT) && PresentDevices(package.inf.usbIds).empty())
            return NoDevice(package);
        // An identical copy already in the store gives ERROR_ALREADY_EXISTS, a warning, unless
        // REPAIR forced the rewrite.
        if (!Store(package, flags))
            return {ERROR_ALREADY_EXISTS, package.infPath + " is already in the driver store as " + package.storedInf};
        return {ERROR_SUCCESS, package.infPath + " stored as " + package.storedInf};
    });
}

DWORD DriverPackageInstallW(const wchar_t* driverPackageInfPath, DWORD flags, const void*, BOOL* needReboot)
{
    // Reset before any check, so every failure leaves it at 0; it becomes 1 only on a successful
    // install.
    if (needReboot) *needReboot = 0;
    return Run([&]() -> Outcome {
        CheckFlags(flags);
        Package package = OpenPackage(driverPackageInfPath);
        std::vector<std::string> devices = PresentDevices(package.inf.usbIds);
        if (devices.empty()) {
            // With no device present, the package is still stored unless
            // DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT is given, and the call reports
            // ERROR_NO_SUCH_DEVINST either way.
            if (!(flags & DRIVER_PACKAGE_ONLY_IF_DEVICE_PRESENT)) Store(package, flags);
            return NoDevice(package);
        }
        // Whether the copy was already stored makes no difference here.
        Store(package, flags);
        // The marker records an earlier install. Without FORCE or REPAIR, a second install returns
        // ERROR_NO_MORE_ITEMS, logged as a warning.
        if (fileio::FileExists(package.marker) && !(flags & (DRIVER_PACKAGE_FORCE | DRIVER_PACKAGE_REPAIR)))
            return {ERROR_NO_MORE_ITEMS, package.infPath + " is already installed for every matching device"};
        try {
            // The marker is an empty file; only its presence is read.
            fileio::WriteAllAtomic(package.marker, nullptr, 0);
        } catch (const CFileException& e) {
            throw Outcome{CodeOf(e, ERROR_WRITE_FAULT), "Cannot write " + package.marker};
        }
        // One info event per matching device is sent before the closing event from Run.
        for (const std::string& device : devices)
            Log(DIFX_LOG_INFO, 0, "Installed for USB device " + device);
        if (needReboot) *needReboot = 1;
        return {ERROR_SUCCESS, package.infPath + " installed; the devices take it when next connected"};
    });
}

DWORD DriverPackageUninstallW(const wchar_t* driverPackageInfPath, DWORD flags, const void*, BOOL* needReboot)
{
    if (needReboot) *needReboot = 0;
    return Run([&]() -> Outcome {
        CheckFlags(flags);
        Package package = OpenPackage(driverPackageInfPath);
        // A package whose store folder is absent reports ERROR_NOT_FOUND, a warning, and nothing
        // else is touched.
        if (!fileio::DirectoryExists(package.folder))
            return {ERROR_NOT_FOUND, package.infPath + " is not in the driver store"};
        // The folder goes first: should that fail, the package still shows
        // as installed, and uninstalling again finishes the job.
        std::error_code error;
        std::filesystem::remove_all(package.folder, error);
        if (error) throw Outcome{CodeOf(error, ERROR_ACCESS_DENIED), "Cannot remove " + package.folder};
        // The marker lies outside the folder, so it is checked and removed separately. A reboot is
        // requested only when the package had been installed and a matching device is still
        // present.
        bool wasInstalled = fileio::FileExists(package.marker);
        if (wasInstalled && !fileio::DeleteFile(package.marker))
            throw Outcome{ERROR_ACCESS_DENIED, "Cannot remove " + package.marker};
        if (wasInstalled && needReboot && !PresentDevices(package.inf.usbIds).empty()) *needReboot = 1;
        return {ERROR_SUCCESS, package.infPath + " removed from the driver store"};
    });
}

DWORD DriverPackageGetPathW(const wchar_t* driverPackageInfPath, wchar_t* destInfPath, DWORD* numOfChars)
{
    return Run([&]() -> Outcome {
        // The buffer arguments are checked before the INF is opened.
        if (!destInfPath || !numOfChars) throw Outcome{ERROR_INVALID_PARAMETER, "No buffer for the path"};
        Package package = OpenPackage(driverPackageInfPath);
        if (!IsStored(package)) return {ERROR_NOT_FOUND, package.infPath + " is not in the driver store"};
        std::wstring stored;
        if (!crt::ToWide(package.storedInf, stored))
            return {ERROR_NO_UNICODE_TRANSLATION, package.storedInf + " is not valid text in the current locale"};
        // The count includes the terminator, and *numOfChars is set to it even when the buffer is
        // too small, so the caller can retry. For a 40-character stored path it becomes 41, and a
        // buffer of 40 gives ERROR_INSUFFICIENT_BUFFER with the buffer untouched.
        const DWORD needed = static_cast<DWORD>(stored.size() + 1);
        const DWORD available = *numOfChars;
        *numOfChars = needed;
        if (needed > available)
            return {ERROR_INSUFFICIENT_BUFFER, "The stored path needs " + std::to_string(needed) + " characters"};
        // Copies the terminator too, since needed counts it.
        std::copy(stored.c_str(), stored.c_str() + needed, destInfPath);
        return {ERROR_SUCCESS, package.infPath + " is stored as " + package.storedInf};
    });
}
