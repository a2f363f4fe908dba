// Single-byte text with the operations the application code uses.
// Texts are bytes: no encoding is assumed, every byte value round-trips.
// A text is cut at an embedded NUL when built from a C string.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

// Wraps one std::string. Every constructor, assignment, comparison and concatenation that takes a
// const char* reads null as the empty text.
class CString {
public:
    CString() = default;
    CString(const char* text) : m_str(text ? text : "") {}
    CString(const char* text, int length);
    // The string is taken by value and moved in, so a temporary is not copied a second time.
    CString(std::string text) : m_str(std::move(text)) {}
    CString(std::string_view text) : m_str(text) {}
    // A repeat of zero or less gives an empty text; CString('-', 3) is "---".
    CString(char ch, int repeat = 1) : m_str(repeat > 0 ? static_cast<size_t>(repeat) : 0u, ch) {}

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    const char* GetString() const { return m_str.c_str(); }
    // The pointer stays valid only until the text changes or the object is destroyed, as with
    // std::string::c_str.
    operator const char*() const { return m_str.c_str(); }
    const std::string& str() const { return m_str; }
    // Gives direct write access to the bytes, bypassing every member function here.
    std::string& str() { return m_str; }

    // std::string::at throws std::out_of_range for an index outside 0..GetLength()-1, unlike the
    // substring calls, which clamp.
    char GetAt(int index) const { return m_str.at(static_cast<size_t>(index)); }
    void SetAt(int index, char ch) { m_str.at(static_cast<size_t>(index)) = ch; }
    char operator[](int index) const { return GetAt(index); }

    // Substrings with the clamping rules of the framework: out-of-range
    // counts and positions are clamped, never an error.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // -1 when not found.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;

    // strcmp-like results.
    int Compare(const char* other) const;
    int CompareNoCase(const char* other) const;

    void MakeUpper();
    void MakeLower();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();
    int Replace(const char* from, const char* to);

    // printf rules.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    // It is static, so the printf check counts the format as argument 1; Format counts it as 2
    // because its implicit this comes first.
    static CString Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

    CString& operator=(const char* text)
    {
        m_str = text ? text : "";
        return *this;
    }
    CString& operator+=(const CString& other)
    {
        m_str += other.m_str;
        return *this;
    }
    CString& operator+=(const char* other)
    {
        m_str += other ? other : "";
        return *this;
    }
    CString& operator+=(char ch)
    {
        m_str += ch;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_str + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b)
    {
        return CString((a ? std::string(a) : std::string()) + b.m_str);
    }
    friend CString operator+(const CString& a, char b) { return CString(a.m_str + b); }

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    // A null pointer equals only the empty text.
    friend bool operator==(const CString& a, const char* b) { return a.m_str == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    // Orders by std::string comparison, so "ab" sorts before "abc".
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }

private:
    // The only state of the class; every member reads or writes it.
    std::string m_str;
};
