/*
 * Implements the CString operations on its std::string member. Substring and search calls clamp
 * negative or too-large positions instead of failing, and searches return -1 when nothing matches.
 * Comparisons read a null pointer as the empty text. Formatting runs vsnprintf into a 256-byte
 * stack buffer first and formats into a heap buffer of exact size only when the result is longer.
 */
#include "platform/core/CString.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

CString::CString(const char* text, int length)
{
    if (text && length > 0) {
        // strnlen stops at an embedded NUL, so ("ab\0cd", 5) gives "ab".
        size_t n = strnlen(text, static_cast<size_t>(length));
        m_str.assign(text, n);
    }
}

CString CString::Left(int count) const
{
    if (count <= 0) return CString();
    // substr clamps the count, so "abc".Left(5) is "abc".
    return CString(m_str.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const
{
    if (count <= 0) return CString();
    // At most the whole text is taken: "abc".Right(2) is "bc" and Right(9) is "abc".
    size_t n = std::min(m_str.size(), static_cast<size_t>(count));
    return CString(m_str.substr(m_str.size() - n));
}

CString CString::Mid(int first) const
{
    if (first < 0) first = 0;
    if (static_cast<size_t>(first) >= m_str.size()) return CString();
    return CString(m_str.substr(static_cast<size_t>(first)));
}

CString CString::Mid(int first, int count) const
{
    if (first < 0) first = 0;
    if (count <= 0 || static_cast<size_t>(first) >= m_str.size()) return CString();
    return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Find(char ch, int start) const
{
    if (start < 0) start = 0;
    if (static_cast<size_t>(start) >= m_str.size()) return -1;
    size_t pos = m_str.find(ch, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* sub, int start) const
{
    if (!sub) return -1;
    if (start < 0) start = 0;
    // start may equal the length, so an empty sub is found there: "abc".Find("", 3) returns 3.
    if (static_cast<size_t>(start) > m_str.size()) return -1;
    size_t pos = m_str.find(sub, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Compare(const char* other) const
{
    return std::strcmp(m_str.c_str(), other ? other : "");
}

int CString::CompareNoCase(const char* other) const
{
    return strcasecmp(m_str.c_str(), other ? other : "");
}

void CString::MakeUpper()
{
    for (char& c : m_str)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void CString::MakeLower()
{
    for (char& c : m_str)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

static bool IsBlank(char c)
{
    // The set of blank characters is fixed, so trimming does not depend on the locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && IsBlank(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_str.size();
    while (n > 0 && IsBlank(m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}

int CString::Replace(const char* from, const char* to)
{
    // An empty pattern would match at every position without end, so nothing is replaced.
    if (!from || !*from) return 0;
    std::string f(from), t(to ? to : "");
    int count = 0;
    size_t pos = 0;
    while ((pos = m_str.find(f, pos)) != std::string::npos) {
        m_str.replace(pos, f.size(), t);
        // The search skips past the inserted text: "aa".Replace("a", "aa") gives "aaaa" with a
        // count of 2 instead of looping forever.
        pos += t.size();
        ++count;
    }
    return count;
}

void CString::FormatV(const char* format, va_list args)
{
    va_list copy;
    // The first pass uses a copy because a va_list can be consumed only once; args stays unread
    // for the second pass.
    va_copy(copy, args);
    char small[256];
    // n is the full length without the NUL. A 300-byte result returns 300 here, so the second pass
    // gets a 301-byte buffer.
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // A format error leaves the text empty.
    if (n < 0) {
        m_str.clear();
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        m_str.assign(small, static_cast<size_t>(n));
        return;
    }
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    m_str.assign(buf.data(), static_cast<size_t>(n));
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

CString CString::Formatted(const char* format, ...)
{
    CString s;
    va_list args;
    va_start(args, format);
    s.FormatV(format, args);
    va_end(args);
    return s;
}
