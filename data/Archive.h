// The byte encodings shared by the three data files: length-prefixed
// single-byte strings, 32-bit little-endian integers, and the field
// scrambling of the User Registration File and the Fundamental Parameters
// File (numbers there are "%10d" text).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/CString.h"
#include "platform/core/FileIo.h"

namespace archive {

// The five key bytes of the field scrambling. The value comes from the
// setting NUVOLEX_FIELD_KEY (ten hex digits) when it is set, otherwise the
// built-in value. Files written with another key cannot be read back, so the
// built-in value never changes. The scrambling hides no secret (passwords are
// stored as hashes); it only keeps the file format.
using ScrambleKey = std::array<uint8_t, 5>;
const ScrambleKey& FieldScrambleKey();
const ScrambleKey& BuiltInScrambleKey();

// Applies the scrambling to `text` in place: byte i becomes b ^ key[i % 5],
// except where that would be 0, where b stays. Its own inverse.
void ScrambleField(std::string& text);

// Number text as written ("%10d"), and as read: blanks skipped, an optional
// sign, digits up to the first other character, accumulated modulo 2^32;
// no digits reads as 0.
std::string NumberText(int32_t value);
int32_t ParseNumber(const std::string& text);

// Thrown when a file ends before a field is complete or a length cannot
// fit the bytes that remain.
class ReadError : public CFileException {
public:
    explicit ReadError(const std::string& what) : CFileException(CFileException::endOfFile, "", what) {}
};

class Writer {
public:
    void String(const std::string& text);
    void String(const CString& text) { String(text.str()); }
    void Int32(int32_t value)
    {
        const uint32_t v = static_cast<uint32_t>(value);
        const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                                  static_cast<uint8_t>(v >> 24)};
        m_bytes.insert(m_bytes.end(), bytes, bytes + 4);
    }
    void ScrambledString(const std::string& text);
    void ScrambledString(const CString& text) { ScrambledString(text.str()); }
    void ScrambledNumber(int32_t value);

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }
    void Reserve(size_t n) { m_bytes.reserve(n); }

private:
    void LengthPrefix(size_t n);
    std::vector<uint8_t> m_bytes;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit Reader(const std::vector<uint8_t>& bytes) : Reader(bytes.data(), bytes.size()) {}

    // Every length is checked against the bytes that remain before anything
    // is allocated; a short file throws ReadError. The 16-bit character form
    // is read with each unit up to 0xFF becoming that byte, any other '?'.
    std::string String();
    // The same into `out`, whose storage is reused.
    void String(std::string& out);
    int32_t Int32()
    {
        const uint8_t* d = Take(4);
        return static_cast<int32_t>(static_cast<uint32_t>(d[0]) | (static_cast<uint32_t>(d[1]) << 8) |
                                    (static_cast<uint32_t>(d[2]) << 16) | (static_cast<uint32_t>(d[3]) << 24));
    }
    std::string ScrambledString();
    // The same into `out`, whose storage is reused.
    void ScrambledString(std::string& out);
    int32_t ScrambledNumber();
    // Pass over a field with the same checks, keeping nothing.
    void SkipString();
    void SkipInt32(size_t count = 1) { Take(4 * count); }

    size_t Remaining() const { return m_size - m_pos; }
    bool AtEnd() const { return m_pos == m_size; }

private:
    const uint8_t* Take(size_t n)
    {
        if (n > m_size - m_pos) ThrowShort();
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    [[noreturn]] static void ThrowShort();
    // A length prefix; `wideMarker` tells the 16-bit character marker
    // (which is no length) from every 32-bit length, 0xFFFFFFFE included.
    uint32_t Length(bool& wideMarker);
    // The bytes of the next string: its single-byte text, or its 16-bit
    // units (wide set) counted in `units`.
    const uint8_t* StringBytes(uint32_t& units, bool& wide);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace archive
