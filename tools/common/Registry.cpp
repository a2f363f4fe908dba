/*
 * Maps the registry calls onto a folder tree. A key handle holds either a root key's name, which
 * is resolved below the store folder at each use, or the full path of an opened key. RegOpenKeyExA
 * walks a backslash path one component at a time through FindEntry, which matches without regard
 * to case over the sorted listing from Entries. RegEnumKeyExA indexes that same listing, and
 * RegQueryValueExA reads one value file. RegOpenKeyExA allocates its handles; RegCloseKey frees
 * them but leaves the static root key alone.
 */
#include "tools/common/Registry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tools/common/Kernel.h"

struct RegistryKey {
    std::string folder; // a root key: its name below the store folder
    // Set only on the static root key: its folder is resolved through StoreFolder at each use, and
    // RegCloseKey never deletes it.
    bool root = false;
};

namespace {

RegistryKey g_localMachine{"HKEY_LOCAL_MACHINE", true};

std::string StoreFolder()
{
    const char* folder = std::getenv("NUVOLEX_REGISTRY_DIR");
    // An empty variable counts as unset; it is read again at every use of a root key.
    return folder && *folder ? folder : "/etc/nuvolexa/registry";
}

std::string FolderOf(HKEY key)
{
    return key->root ? StoreFolder() + "/" + key->folder : key->folder;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool LessNoCase(const std::string& a, const std::string& b)
{
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    const bool less = std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [&](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
    // Example: "a" sorts before "B" because 'a' < 'b'; "ABC" and "abc" are equal ignoring case, so
    // the byte order puts "ABC" first.
    if (less || !EqualNoCase(a, b)) return less;
    return a < b; // names that differ only in case keep a fixed order too
}

// The subkeys (folders) or the values (files) of a key folder, in order.
std::vector<std::string> Entries(const std::string& folder, bool keys)
{
    std::vector<std::string> names;
    std::error_code error;
    // On a missing or unreadable folder the error-code constructor yields the end iterator, so the
    // listing is empty instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code kindError;
        const bool match = keys ? entry.is_directory(kindError) : entry.is_regular_file(kindError);
        std::string name = entry.path().filename().string();
        // A name with the path separator could never be opened.
        if (match && name.find('\\') == std::string::npos) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), LessNoCase);
    return names;
}

// The entry of that name: the one spelt alike, else the first that matches ignoring case.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name, bool keys)
{
    // Empty, ".", ".." and names containing "/" are refused, so a name can only pick an entry
    // listed directly inside folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
    std::optional<std::string> found;
    for (const std::string& entry : Entries(folder, keys)) {
        if (entry == name) return entry;
        if (!found && EqualNoCase(entry, name)) found = entry;
    }
    return found;
}

} // namespace

const HKEY HKEY_LOCAL_MACHINE = &g_localMachine;

long RegOpenKeyExA(HKEY key, const char* subKey, uint32_t, uint32_t access, HKEY* result)
{
    if (!key || !result) return ERROR_INVALID_PARAMETER;
    std::string folder = FolderOf(key);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return ERROR_FILE_NOT_FOUND;
    // A null or empty subKey skips the walk and returns a new handle to the key's own folder.
    const std::string path = subKey ? subKey : "";
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        // Example: "Software\\Vendor" finds "SOFTWARE" and then "Vendor"; an empty component, as
        // between two separators, is refused by FindEntry.
        const std::optional<std::string> entry = FindEntry(folder, path.substr(start, end - start), true);
        if (!entry) return ERROR_FILE_NOT_FOUND;
        folder += "/" + *entry;
        // A separator at the very end names no further key.
        start = end + 1;
        if (end + 1 == path.size()) return ERROR_FILE_NOT_FOUND;
    }
    int mode = R_OK | X_OK;
    // KEY_WRITE (0x20006) holds both write bits and so needs a writable folder; KEY_READ (0x20019)
    // holds neither.
    if (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) mode |= W_OK;
    if (::access(folder.c_str(), mode) != 0) return ERROR_ACCESS_DENIED;
    *result = new RegistryKey{folder, false};
    return ERROR_SUCCESS;
}

long RegEnumKeyExA(HKEY key, uint32_t index, char* name, uint32_t* nameLength)
{
    if (!key || !name || !nameLength) return ERROR_INVALID_PARAMETER;
    // The folder is listed afresh at each call, so subkeys added or removed between calls shift
    // the later indices.
    const std::vector<std::string> names = Entries(FolderOf(key), true);
    if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& found = names[index];
    // Example: "Vendor" needs a *nameLength of at least 7 to hold its terminator; on success
    // *nameLength becomes 6.
    if (found.size() + 1 > *nameLength) return ERROR_MORE_DATA;
    std::memcpy(name, found.c_str(), found.size() + 1);
    *nameLength = static_cast<uint32_t>(found.size());
    return ERROR_SUCCESS;
}

long RegQueryValueExA(HKEY key, const char* valueName, uint32_t* type, uint8_t* data, uint32_t* dataSize)
{
    if (!key || !dataSize) return ERROR_INVALID_PARAMETER;
    const std::string folder = FolderOf(key);
    const std::optional<std::string> entry = FindEntry(folder, valueName ? valueName : "", false);
    if (!entry) return ERROR_FILE_NOT_FOUND;
    const std::string path = folder + "/" + *entry;
    // Without waiting at the open, and only a regular file's bytes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    struct stat st;
    // The cap keeps length + 1 within uint32_t; a FIFO, a device or a folder reads as no such
    // value.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size >= 0xFFFFFFF0) {
        ::close(fd);
        return ERROR_FILE_NOT_FOUND;
    }
    size_t length = static_cast<size_t>(st.st_size);
    char last = 0;
    // Example: a file holding "1.0\n" has size 4 and a text length of 3, so *dataSize becomes 4.
    if (length > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last == '\n') --length;

    if (type) *type = REG_SZ;
    const uint32_t room = *dataSize;
    *dataSize = static_cast<uint32_t>(length + 1);
    long result = ERROR_SUCCESS;
    if (data && length + 1 > room) {
        result = ERROR_MORE_DATA;
    } else if (data) {
        size_t done = 0;
        while (done < length) {
            const ssize_t n = ::pread(fd, data + done, length - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // A value that shrank while it was read is not what was measured.
        if (done == length)
            data[length] = '\0';
        else
            result = ERROR_GEN_FAILURE;
    }
    ::close(fd);
    return result;
}

long RegCloseKey(HKEY key)
{
    if (!key) return ERROR_INVALID_HANDLE;
    // Opened keys are deleted here, so their handle must not be used after closing.
    if (!key->root) delete key;
    return ERROR_SUCCESS;
}
