// The machine-wide registry: keys holding string values and subkeys.
//
// The store is a folder tree: the folder given by the environment variable
// NUVOLEX_REGISTRY_DIR (default /etc/nuvolexa/registry) holds one folder per
// root key ("HKEY_LOCAL_MACHINE"); a key is a folder, its subkeys are the
// folders in it and its values are the files in it, each holding the
// value's text (REG_SZ, stored without an end mark; one line feed at the end
// of the file is not part of the text). An installer writes an entry with
// mkdir and a file per value. A key and a value of the same name cannot both
// live under one key.
//
// Names of keys and values match without regard to letter case, as on the
// original platform ("Software" finds "SOFTWARE"); a key path separates its
// keys with "\\". Subkeys are enumerated in a stable order: by name,
// ignoring case. Results are the platform's error codes (Kernel.h).
#pragma once

#include <cstdint>

struct RegistryKey;
using HKEY = RegistryKey*;

// The root key of machine-wide settings.
extern const HKEY HKEY_LOCAL_MACHINE;

// Access rights: reading needs the key folder readable; setting values or
// creating subkeys needs it writable as well (else ERROR_ACCESS_DENIED).
enum : uint32_t {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F,
};

enum : uint32_t { REG_SZ = 1 };

// Opens `subKey` (a path below `key`; "" or nullptr: the key itself again).
// ERROR_FILE_NOT_FOUND when there is no such key.
long RegOpenKeyExA(HKEY key, const char* subKey, uint32_t options, uint32_t access, HKEY* result);

// The name of subkey `index` into `name`; `nameLength` gives the buffer's
// size in characters and returns the name's length without the end mark.
// ERROR_NO_MORE_ITEMS past the last subkey; ERROR_MORE_DATA when the name
// does not fit (nothing is copied then).
long RegEnumKeyExA(HKEY key, uint32_t index, char* name, uint32_t* nameLength);

// Value `valueName` of the key: its type and its text with the end mark.
// `dataSize` gives the buffer's size in bytes and returns the size of the
// text with its end mark; with `data` nullptr only the size is returned.
// ERROR_FILE_NOT_FOUND when there is no such value; ERROR_MORE_DATA when it
// does not fit (nothing is copied then).
long RegQueryValueExA(HKEY key, const char* valueName, uint32_t* type, uint8_t* data, uint32_t* dataSize);

long RegCloseKey(HKEY key);
