// Wide-character services of the console programs: the start-up that hands
// the command line to a wide entry point, the run-time's decimal conversion,
// the conversions between wide text and the locale's multibyte text, and the
// full-path call.
//
// Wide text is wchar_t text; the multibyte text of file names and of the
// terminal is that of the locale the start-up selects from the environment.
#pragma once

#include <cstdint>
#include <string>

using DWORD = uint32_t;

// The length of a path buffer in wide characters, the terminator included.
constexpr DWORD MAX_PATH = 260;

// Makes fileName a full path: a name not beginning with "/" is taken as
// relative to the current directory. Empty and "." components are dropped;
// ".." components are kept, so the path names exactly what the system would
// open for the name as given.
// Returns the length of the full path without the terminator when it fits
// into buffer (bufferLength wide characters, the terminator included); the
// needed length with the terminator, buffer left unchanged, when it does
// not; 0 when no full path can be formed (empty name, no current directory,
// text not convertible). *filePart, when filePart is given, points at the
// last component in buffer on success.
DWORD GetFullPathNameW(const wchar_t* fileName, DWORD bufferLength, wchar_t* buffer, wchar_t** filePart);

namespace crt {

// Selects the locale of the environment. Under the C or POSIX locale (no
// LANG or LC_* set, or set to one of them) text is read and written as UTF-8
// (C.UTF-8), so that file names outside ASCII work as under a UTF-8 locale.
void SelectLocale();

// Selects the locale (SelectLocale), converts the arguments to wide text and
// calls entry with them; its result is the exit code. An argument that is no
// valid text in that locale prints
// "ERROR: argument N is not valid text in the current locale." and gives
// exit code 0 without calling entry.
int StartWideMain(int argc, char** argv, int (*entry)(int, wchar_t**));

// The decimal value of text: leading blanks, an optional sign and the
// digits up to the first other character; 0 when there are no digits.
// The value is a 32-bit long: beyond its range the result is the nearest
// end of the range.
int32_t _wtol(const wchar_t* text);

// Multibyte text of the current locale to wide text and back; false when
// the text is not valid in the locale (out is then unchanged).
bool ToWide(const std::string& text, std::wstring& out);
bool ToMultiByte(const std::wstring& text, std::string& out);

} // namespace crt
