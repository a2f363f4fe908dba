/*
 * Provides the wide-text start-up and its helpers. StartWideMain selects the locale first, because
 * ToWide and ToMultiByte convert through whatever locale is current; it then converts argv and
 * calls the wide entry. GetFullPathNameW joins a relative name to the current directory and
 * rebuilds it component by component. _wtol parses decimal text and clamps it to the 32-bit range.
 */
#include "tools/common/WideRuntime.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

DWORD GetFullPathNameW(const wchar_t* fileName, DWORD bufferLength, wchar_t* buffer, wchar_t** filePart)
{
    if (!fileName || !*fileName) return 0;
    std::wstring joined;
    if (fileName[0] != L'/') {
        std::error_code error;
        std::filesystem::path current = std::filesystem::current_path(error);
        if (error || !crt::ToWide(current.string(), joined)) return 0;
        joined += L'/';
    }
    joined += fileName;

    std::wstring full;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find(L'/', start);
        if (end == std::wstring::npos) end = joined.size();
        std::wstring component = joined.substr(start, end - start);
        // Example: with current directory /home and name "a/./b/", the components of
        // "/home/a/./b/" give "/home/a/b", and the trailing separator is then restored as
        // "/home/a/b/".
        if (!component.empty() && component != L".") full += L'/' + component;
        start = end + 1;
    }
    if (full.empty())
        full = L"/";
    else if (joined.back() == L'/')
        full += L'/';

    const DWORD length = static_cast<DWORD>(full.size());
    // The path fits only when its length is below bufferLength: 259 characters fit into 260, and
    // 259 is returned; 260 characters return 261 and leave buffer untouched.
    if (full.size() >= bufferLength || !buffer) return length + 1;
    std::wmemcpy(buffer, full.c_str(), full.size() + 1);
    if (filePart) {
        // For "/" or a path ending in "/", nothing follows the last separator, so *filePart
        // becomes null.
        size_t last = full.rfind(L'/') + 1;
        *filePart = last < full.size() ? buffer + last : nullptr;
    }
    return length;
}

namespace crt {

bool ToWide(const std::string& text, std::wstring& out)
{
    size_t count = std::mbstowcs(nullptr, text.c_str(), 0);
    if (count == static_cast<size_t>(-1)) return false;
    std::wstring converted(count, L'\0');
    std::mbstowcs(converted.data(), text.c_str(), count + 1);
    out = std::move(converted);
    return true;
}

bool ToMultiByte(const std::wstring& text, std::string& out)
{
    size_t count = std::wcstombs(nullptr, text.c_str(), 0);
    if (count == static_cast<size_t>(-1)) return false;
    std::string converted(count, '\0');
    std::wcstombs(converted.data(), text.c_str(), count + 1);
    out = std::move(converted);
    return true;
}

void SelectLocale()
{
    std::setlocale(LC_ALL, "");
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (ctype && (std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

int StartWideMain(int argc, char** argv, int (*entry)(int, wchar_t**))
{
    SelectLocale();
    std::vector<std::wstring> arguments(argc > 0 ? argc : 0);
    for (int i = 0; i < argc; ++i) {
        // The program's own name is never read: a name the locale cannot
        // show does not keep the program from running.
        if (!ToWide(argv[i], arguments[i]) && i > 0) {
            std::wprintf(L"ERROR: argument %d is not valid text in the current locale.\n", i);
            return 0;
        }
    }
    std::vector<wchar_t*> vector;
    // The pointers stay valid while entry runs because arguments is not resized after this point;
    // the list ends with a null pointer, as argv does.
    for (std::wstring& argument : arguments)
        vector.push_back(argument.data());
    vector.push_back(nullptr);
    return entry(argc, vector.data());
}

int32_t _wtol(const wchar_t* text)
{
    while (std::iswspace(*text))
        ++text;
    bool negative = *text == L'-';
    if (*text == L'-' || *text == L'+') ++text;
    // Accumulate towards the range end of the sign, stopping there.
    const int64_t limit =
        negative ? -int64_t{std::numeric_limits<int32_t>::min()} : std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text)
        value = std::min(value * 10 + (*text - L'0'), limit);
    return static_cast<int32_t>(negative ? -value : value);
}

} // namespace crt
