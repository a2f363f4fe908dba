/*
 * Encodes and decodes the fields of the data files. Writer appends length-prefixed strings,
 * little-endian 32-bit integers, and scrambled strings or "%10d" numbers to a growing byte vector.
 * Reader walks a fixed buffer with a cursor, checking every length against the bytes left and
 * throwing ReadError when the file is short. Scrambled fields go through the same XOR routine in
 * both directions, using a key fixed once per process. No field carries a type tag, so a file must
 * be read with the same sequence of calls that wrote it.
 */
#include "data/Archive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace archive {

namespace {

constexpr ScrambleKey kBuiltInKey = {0x5A, 0x3C, 0x96, 0xA5, 0x69};

ScrambleKey KeyFromSetting()
{
    const char* setting = std::getenv("NUVOLEX_FIELD_KEY");
    // A setting that is not exactly ten characters, or any pair that strtoul does not consume
    // whole, makes the whole key fall back to the built-in value, so a partly parsed key is never
    // returned.
    if (!setting || std::strlen(setting) != 10) return kBuiltInKey;
    ScrambleKey key{};
    for (int i = 0; i < 5; ++i) {
        char pair[3] = {setting[2 * i], setting[2 * i + 1], 0};
        char* end = nullptr;
        unsigned long v = std::strtoul(pair, &end, 16);
        if (end != pair + 2) return kBuiltInKey;
        key[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    }
    return key;
}

} // namespace

const ScrambleKey& BuiltInScrambleKey()
{
    return kBuiltInKey;
}

const ScrambleKey& FieldScrambleKey()
{
    // Worked out on first use and kept for the rest of the process, so changing the variable later
    // has no effect on a running program.
    static const ScrambleKey key = KeyFromSetting();
    return key;
}

namespace {

void ScrambleBytes(char* text, size_t size)
{
    const ScrambleKey& key = FieldScrambleKey();
    for (size_t i = 0; i < size; ++i) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        // A byte equal to its key byte would become 0, so it is left as it is. Since b ^ k is 0
        // only when b equals k, that byte gives 0 again on the second pass and again stays.
        // Applying the routine twice therefore always restores the text.
        uint8_t x = static_cast<uint8_t>(b ^ key[i % 5]);
        if (x != 0) text[i] = static_cast<char>(x);
    }
}

} // namespace

void ScrambleField(std::string& text)
{
    ScrambleBytes(text.data(), text.size());
}

std::string NumberText(int32_t value)
{
    char buf[16];
    // A width of 10 pads smaller values with spaces on the left. INT32_MIN needs eleven
    // characters, which still fits the buffer. The length snprintf returns is the number of
    // characters kept.
    int n = std::snprintf(buf, sizeof buf, "%10d", value);
    return std::string(buf, static_cast<size_t>(n));
}

int32_t ParseNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
        ++i;
    }
    // Negating in unsigned arithmetic wraps modulo 2^32, so "-2147483648" comes back as INT32_MIN
    // without any signed overflow.
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

void Writer::LengthPrefix(size_t n)
{
    // Lengths below 255 take one byte. After 0xFF, a 16-bit word carries lengths up to 65533,
    // leaving 0xFFFE and 0xFFFF free as markers. For example, 300 is written as FF 2C 01. Anything
    // longer is written as FF FF FF followed by four bytes.
    if (n < 255) {
        m_bytes.push_back(static_cast<uint8_t>(n));
    } else if (n <= 65533) {
        m_bytes.push_back(0xFF);
        m_bytes.push_back(static_cast<uint8_t>(n & 0xFF));
        m_bytes.push_back(static_cast<uint8_t>(n >> 8));
    } else {
        const uint8_t prefix[3] = {0xFF, 0xFF, 0xFF};
        m_bytes.insert(m_bytes.end(), prefix, prefix + 3);
        uint32_t v = static_cast<uint32_t>(n);
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

void Writer::String(const std::string& text)
{
    LengthPrefix(text.size());
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

void Writer::ScrambledString(const std::string& text)
{
    String(text);
    // The bytes scrambled are the last text.size() bytes just appended. The length prefix before
    // them stays plain, so Reader can find the field's end before unscrambling it.
    ScrambleBytes(reinterpret_cast<char*>(m_bytes.data() + (m_bytes.size() - text.size())), text.size());
}

void Writer::ScrambledNumber(int32_t value)
{
    ScrambledString(NumberText(value));
}

void Reader::ThrowShort()
{
    throw ReadError("file ends inside a field");
}

uint32_t Reader::Length(bool& wideMarker)
{
    wideMarker = false;
    uint8_t first = *Take(1);
    if (first < 0xFF) return first;
    const uint8_t* w = Take(2);
    uint32_t word = static_cast<uint32_t>(w[0]) | (static_cast<uint32_t>(w[1]) << 8);
    // A word of 0xFFFE is not returned as a length, and a word of 0xFFFF means that four bytes of
    // length follow.
    if (word < 0xFFFE) return word;
    if (word == 0xFFFF) {
        const uint8_t* d = Take(4);
        return static_cast<uint32_t>(d[0]) | (static_cast<uint32_t>(d[1]) << 8) | (static_cast<uint32_t>(d[2]) << 16) |
               (static_cast<uint32_t>(d[3]) << 24);
    }
    // 0xFFFE announces 16-bit characters; the caller reads the length again.
    wideMarker = true;
    return 0;
}

const uint8_t* Reader::StringBytes(uint32_t& units, bool& wide)
{
    units = Length(wide);
    if (!wide) return Take(units);
    bool again = false;
    units = Length(again);
    // After the wide marker the next prefix must be a real length; a second marker is refused.
    if (again) throw ReadError("malformed string length");
    // Compared against half of what remains before multiplying by 2, so a huge unit count cannot
    // overflow the byte count passed to Take.
    if (units > Remaining() / 2) ThrowShort();
    return Take(static_cast<size_t>(units) * 2);
}

std::string Reader::String()
{
    std::string out;
    String(out);
    return out;
}

void Reader::String(std::string& out)
{
    uint32_t n = 0;
    bool wide = false;
    const uint8_t* p = StringBytes(n, wide);
    if (!wide) {
        out.assign(reinterpret_cast<const char*>(p), n);
        return;
    }
    // The string is filled with '?' first, so only units that fit in one byte overwrite their
    // slot.
    out.assign(n, '?');
    for (uint32_t i = 0; i < n; ++i) {
        uint16_t unit = static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        if (unit <= 0xFF) out[i] = static_cast<char>(unit);
    }
}

void Reader::SkipString()
{
    uint32_t n = 0;
    bool wide = false;
    // The bytes are discarded, but the cursor still moves past them and a short file still throws.
    StringBytes(n, wide);
}

std::string Reader::ScrambledString()
{
    std::string s;
    ScrambledString(s);
    return s;
}

void Reader::ScrambledString(std::string& out)
{
    String(out);
    ScrambleField(out);
}

int32_t Reader::ScrambledNumber()
{
    // A number field is scrambled text, so it is unscrambled first and then read with ParseNumber.
    return ParseNumber(ScrambledString());
}

} // namespace archive
