/*
 * Builds the bytes of the three data files and reads them back, field by field, so tests can write
 * a file of any accepted version and check what a reader or writer did with it. Every field goes
 * through ArchiveBytes, which lays down a length-prefixed string, a scrambled decimal text or a
 * raw little-endian integer; ArchiveDecoder undoes the same encodings in the order they were
 * written. SysFixture and NvfFixture keep every field of the current layout, and their Holds rules
 * decide, per version, which fields bytes() emits. FdfFixture writes its records in file order
 * through FieldOfRecord.
 */
#include "tests/support/DataFileFixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "data/Archive.h"

namespace testsupport {

std::string Scrambled(std::string_view text)
{
    // Only the five key bytes come from the program; byte i is XORed with key byte i % 5.
    const auto& key = archive::FieldScrambleKey();
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(out[i]);
        unsigned char x = static_cast<unsigned char>(b ^ key[i % 5]);
        // A byte that would become zero stays as it was, so no zero byte is written for a nonzero
        // input; applying the function again restores it, because such a byte equals its key byte.
        out[i] = static_cast<char>(x == 0 ? b : x);
    }
    return out;
}

std::string Number10(int32_t value)
{
    // Sixteen bytes hold the widest value, -2147483648 (eleven characters), plus the terminator.
    char buf[16];
    // Right-aligned in ten columns: 42 becomes eight blanks then "42".
    std::snprintf(buf, sizeof buf, "%10d", value);
    return buf;
}

// ---------------------------------------------------------------------------

ArchiveBytes& ArchiveBytes::str(std::string_view bytes)
{
    size_t n = bytes.size();
    // Lengths up to 254 take one byte. A length of 300 is written as FF 2C 01: the marker, then
    // the length in two little-endian bytes.
    if (n < 0xFF) {
        m_bytes.push_back(static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        // The two-byte form stops below 0xFFFE, so its length never collides with the FFFF escape
        // or the rejected FFFE marker read by readStr.
        m_bytes.insert(m_bytes.end(), {0xFF, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
    } else {
        // Longer strings: three FF bytes, then the length in four little-endian bytes.
        m_bytes.insert(m_bytes.end(), {0xFF, 0xFF, 0xFF});
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(n >> (8 * i)));
    }
    return raw(bytes);
}

ArchiveBytes& ArchiveBytes::scr(std::string_view plain)
{
    return str(Scrambled(plain));
}

ArchiveBytes& ArchiveBytes::num(int32_t value)
{
    return scr(Number10(value));
}

ArchiveBytes& ArchiveBytes::fnum(int32_t value)
{
    return scr(Number10(value) + "\n");
}

ArchiveBytes& ArchiveBytes::i32(int32_t value)
{
    // Cast to unsigned first so that shifting a negative value stays well defined; -1 comes out as
    // FF FF FF FF.
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

ArchiveBytes& ArchiveBytes::raw(std::string_view bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

const uint8_t* ArchiveDecoder::take(size_t n)
{
    // Checked before advancing, so a failed read leaves the position where it was.
    if (n > remaining()) throw std::runtime_error("decoder: past the end");
    const uint8_t* p = m_bytes.data() + m_pos;
    m_pos += n;
    return p;
}

std::string ArchiveDecoder::readStr()
{
    size_t n = *take(1);
    if (n == 0xFF) {
        const uint8_t* w = take(2);
        // After a FF marker the next two bytes are the length, low byte first; FFFF means a
        // four-byte length follows.
        n = w[0] | (w[1] << 8);
        if (n == 0xFFFF) {
            const uint8_t* d = take(4);
            n = static_cast<size_t>(d[0]) | (static_cast<size_t>(d[1]) << 8) | (static_cast<size_t>(d[2]) << 16) |
                (static_cast<size_t>(d[3]) << 24);
        } else if (n == 0xFFFE) {
            throw std::runtime_error("decoder: 16-bit strings are never written");
        }
    }
    const uint8_t* p = take(n);
    return std::string(reinterpret_cast<const char*>(p), n);
}

int32_t ArchiveDecoder::readNum()
{
    // strtol skips the leading blanks of the ten-column field and stops at a trailing line feed;
    // text with no digits reads as 0.
    return static_cast<int32_t>(std::strtol(readScr().c_str(), nullptr, 10));
}

int32_t ArchiveDecoder::readI32()
{
    const uint8_t* d = take(4);
    return static_cast<int32_t>(static_cast<uint32_t>(d[0]) | (static_cast<uint32_t>(d[1]) << 8) |
                                (static_cast<uint32_t>(d[2]) << 16) | (static_cast<uint32_t>(d[3]) << 24));
}

// ---------------------------------------------------------------------------
// User Registration File

namespace {

const char* const kSysVersions[] = {"File Version 0.35A", "File Version 0.35", "File Version 0.34",
                                    "File Version 0.34A", "File Version 0.33", "File Version 0.32",
                                    "File Version 0.22"};

bool SysAccepted(const std::string& v)
{
    // An exact, case-sensitive match of the whole version text.
    return std::find(std::begin(kSysVersions), std::end(kSysVersions), v) != std::end(kSysVersions);
}

// Group IDs per study in a file of an accepted version.
int SysGroupIds(const std::string& v)
{
    // The count decides how many of a study's 50 group-ID strings the file keeps.
    if (v == "File Version 0.22") return 12;
    if (v == "File Version 0.32") return 40;
    if (v == "File Version 0.34" || v == "File Version 0.35") return 20;
    return 50;
}

} // namespace

SysFixture::Field& SysFixture::Field::operator=(std::string value)
{
    // Assigning a text marks the field as a text, whatever the layout says; bytes() writes it
    // according to this flag.
    isNumber = false;
    text = std::move(value);
    return *this;
}

SysFixture::Field& SysFixture::Field::operator=(int32_t value)
{
    isNumber = true;
    number = value;
    return *this;
}

SysFixture::SysFixture(std::string version) : m_version(std::move(version)), m_fields(kStrings)
{
    // Field kinds start from the layout, so an untouched field is written as 0 or an empty text of
    // the right kind.
    for (int i = 0; i < kStrings; ++i)
        m_fields[static_cast<size_t>(i)].isNumber = IsNumberIndex(i);
    // String 0 is the version text itself.
    m_fields[0] = m_version;
}

SysFixture::Field& SysFixture::at(int stringIndex)
{
    return m_fields.at(static_cast<size_t>(stringIndex));
}

SysFixture::Slot SysFixture::slot(int i)
{
    if (i < 0 || i > 9) throw std::out_of_range("slot");
    // Each operator takes three consecutive strings: slot 0 is 8..10, slot 9 is 35..37.
    return Slot{at(8 + 3 * i), at(9 + 3 * i), at(10 + 3 * i)};
}

SysFixture::Study SysFixture::study(int i)
{
    if (i < 0 || i > 99) throw std::out_of_range("study");
    // Studies are 54 strings apart: four study fields, then group IDs from base + 4. The 100
    // studies end at 248 + 5400 = kPartOne.
    int base = 248 + 54 * i;
    return Study{at(base), at(base + 1), at(base + 2), at(base + 3), *this, i};
}

SysFixture::Field& SysFixture::systemEntry(int entry)
{
    // Entries 1..31 map to strings 5648..5678, the last one of kStrings.
    if (entry < 1 || entry > 31) throw std::out_of_range("system entry");
    return at(kPartOne + entry - 1);
}

SysFixture& SysFixture::fillPattern()
{
    // Starts at 1 so the version text in string 0 survives.
    for (int i = 1; i < kStrings; ++i) {
        Field& f = m_fields[static_cast<size_t>(i)];
        if (IsNumberIndex(i))
            f = 7 * i + 3;
        else
            f = "s" + std::to_string(i);
    }
    return *this;
}

bool SysFixture::IsNumberIndex(int i)
{
    // From 5676 up, every string of the layout is a number, up to the last index 5678.
    return i == 40 || i == 91 || i == 142 || i == 193 || (i >= 244 && i <= 247) || i == 5648 || i == 5658 ||
           i == 5659 || i >= 5676;
}

bool SysFixture::Holds(const std::string& v, int i)
{
    // An unaccepted version text keeps every string of the current layout.
    if (!SysAccepted(v)) return true;
    if (i == 2) return v == "File Version 0.35" || v == "File Version 0.35A";
    if (i >= 23 && i <= 37) return v != "File Version 0.22";
    // Inside a study only the four study fields and the version's group IDs are kept: in version
    // 0.22, (i - 248) % 54 must be below 16.
    if (i >= 248 && i < kPartOne) return (i - 248) % 54 < 4 + SysGroupIds(v);
    // The system block past the studies exists only in version 0.35A.
    if (i >= kPartOne) return v == "File Version 0.35A";
    return true;
}

int SysFixture::StringCount(const std::string& v)
{
    int n = 0;
    for (int i = 0; i < kStrings; ++i)
        n += Holds(v, i) ? 1 : 0;
    return n;
}

std::vector<uint8_t> SysFixture::bytes() const
{
    ArchiveBytes out;
    for (int i = 0; i < kStrings; ++i) {
        if (!Holds(m_version, i)) continue;
        const Field& f = m_fields[static_cast<size_t>(i)];
        // Numbers are written as scrambled ten-column decimal text, not as binary integers.
        if (f.isNumber)
            out.num(f.number);
        else
            out.scr(f.text);
    }
    return out.bytes();
}

// ---------------------------------------------------------------------------
// Infusion Protocol Setup File

namespace {

const char* const kNvfVersions[] = {
    "File Version 0.52A", "File Version 0.52", "File Version 0.51",  "File Version 0.51A", "File Version 0.50",
    "File Version 0.50A", "File Version 0.35", "File Version 0.35A", "File Version 0.34",  "File Version 0.34A",
    "File Version 0.33",  "File Version 0.32", "File Version 0.22"};

bool NvfAccepted(const std::string& v)
{
    return std::find(std::begin(kNvfVersions), std::end(kNvfVersions), v) != std::end(kNvfVersions);
}

// Indexed by Block, so both arrays follow the enum order.
constexpr int kWordsOf[] = {NvfFixture::kHeaderWords, NvfFixture::kGroupWords, NvfFixture::kAnimalWords,
                            NvfFixture::kPumpWords};
// Animals are 50 × 50; pump records are one working record followed by 50 × 50.
constexpr int kRecordsOf[] = {1, 50, 2500, 2501};

// Word order of an animal record in the file: the refill log goes entry by
// entry (date, volume, remark).
std::vector<int> AnimalFileOrder()
{
    std::vector<int> order;
    // Words 33..122 hold three parallel logs of 30 entries; the file interleaves them, so the
    // order still covers all 146 words exactly once.
    for (int w = 0; w <= 32; ++w)
        order.push_back(w);
    for (int i = 0; i < 30; ++i) {
        order.push_back(33 + i);
        order.push_back(63 + i);
        order.push_back(93 + i);
    }
    for (int w = 123; w <= 145; ++w)
        order.push_back(w);
    return order;
}

} // namespace

NvfFixture::NvfFixture(std::string version) : m_version(std::move(version))
{
    size_t total = 0;
    for (int b = 0; b < 4; ++b)
        total += static_cast<size_t>(kWordsOf[b]) * kRecordsOf[b];
    // Every word, text words included, gets an integer slot; texts live in m_texts under the same
    // slot number, and a missing entry reads as empty.
    m_ints.assign(total, 0);
    m_texts[slot(kHeader, 0, 0)] = m_version;
}

size_t NvfFixture::slot(Block block, int index, int word) const
{
    // Every index and word is checked against its block's size before the flat position is
    // computed.
    if (index < 0 || index >= kRecordsOf[block] || word < 0 || word >= kWordsOf[block])
        throw std::out_of_range("NvfFixture: no such word");
    size_t base = 0;
    for (int b = 0; b < block; ++b)
        base += static_cast<size_t>(kWordsOf[b]) * kRecordsOf[b];
    // Worked example: animal(1, 2), word 5 is record 52, at 29 + 450 + 52 × 146 + 5 = 8076.
    return base + static_cast<size_t>(index) * kWordsOf[block] + static_cast<size_t>(word);
}

int32_t& NvfFixture::Record::i(int word)
{
    if (IsText(m_block, word)) throw std::logic_error("NvfFixture: word holds a text");
    return m_owner.m_ints[m_owner.slot(m_block, m_index, word)];
}

std::string& NvfFixture::Record::text(int word)
{
    if (!IsText(m_block, word)) throw std::logic_error("NvfFixture: word holds an integer");
    return m_owner.m_texts[m_owner.slot(m_block, m_index, word)];
}

void NvfFixture::Record::setRefill(int entry, const RefillEntry& e)
{
    if (m_block != kAnimal) throw std::logic_error("NvfFixture: refill log of a non-animal");
    // Refill entry n occupies words 33 + n, 63 + n and 93 + n.
    i(33 + entry) = e.date;
    i(63 + entry) = e.volume;
    text(93 + entry) = e.remark;
}

bool NvfFixture::IsText(Block block, int w)
{
    switch (block) {
    case kHeader:
        return (w >= 0 && w <= 8) || w == 11 || w == 12 || w == 14 || w == 17 || w == 21;
    case kGroup:
        return w == 0 || w == 5;
    case kAnimal:
        return w == 0 || (w >= 93 && w <= 122) || w == 145;
    case kPump:
        return w == 1 || (w >= 94 && w <= 96);
    }
    return false;
}

int32_t NvfFixture::PatternInt(Block block, int index, int word)
{
    // Words stay below 200 and indexes below 2501, so index × 200 + word stays under one million
    // and no two words anywhere share a value: the working record's word 0 is 4000001.
    return (static_cast<int32_t>(block) + 1) * 1000000 + index * 200 + word + 1;
}

std::string NvfFixture::PatternText(Block block, int index, int word)
{
    return "b" + std::to_string(block) + "/" + std::to_string(index) + "/" + std::to_string(word);
}

NvfFixture& NvfFixture::fillPattern()
{
    for (int b = 0; b < 4; ++b) {
        Block block = static_cast<Block>(b);
        for (int r = 0; r < kRecordsOf[b]; ++r) {
            for (int w = 0; w < kWordsOf[b]; ++w) {
                // Header word 0 is the version text and is left alone.
                if (block == kHeader && w == 0) continue;
                if (IsText(block, w))
                    m_texts[slot(block, r, w)] = PatternText(block, r, w);
                else
                    m_ints[slot(block, r, w)] = PatternInt(block, r, w);
            }
        }
    }
    // Header words 18..20 are reset to 0 after the pattern fill.
    for (int w = 18; w <= 20; ++w)
        header(w) = 0;
    return *this;
}

int NvfFixture::GroupsOf(const std::string& v)
{
    if (!NvfAccepted(v)) return 0;
    if (v == "File Version 0.22") return 12;
    if (v == "File Version 0.32") return 40;
    // Unlike the registration file, version 0.52 also has 20 groups here.
    if (v == "File Version 0.34" || v == "File Version 0.35" || v == "File Version 0.52") return 20;
    return 50;
}

bool NvfFixture::Holds(const std::string& v, Block block, int w)
{
    if (!NvfAccepted(v)) return true;
    bool v022 = v == "File Version 0.22";
    bool before035 = v022 || v == "File Version 0.32" || v == "File Version 0.33" || v == "File Version 0.34" ||
                     v == "File Version 0.34A";
    bool before050 = before035 || v == "File Version 0.35" || v == "File Version 0.35A";
    switch (block) {
    case kHeader:
        // Header word 23 is missing before 0.35, and word 28 is missing in 0.22.
        return !(w == 23 && before035) && !(w == 28 && v022);
    case kGroup:
        return !(w == 8 && v022);
    case kAnimal:
        return true;
    case kPump:
        // Pump words 80..90 appear only from version 0.50 on.
        return !(w >= 80 && w <= 90 && before050);
    }
    return true;
}

std::vector<uint8_t> NvfFixture::bytes() const
{
    // An unaccepted version writes the full 50 × 50 layout.
    const int G = NvfAccepted(m_version) ? GroupsOf(m_version) : 50;
    ArchiveBytes out;
    auto emit = [&](Block block, int index, int w) {
        if (!Holds(m_version, block, w)) return;
        size_t s = slot(block, index, w);
        if (IsText(block, w)) {
            auto it = m_texts.find(s);
            // Text words are written length-prefixed but not scrambled, unlike the registration
            // file.
            out.str(it == m_texts.end() ? std::string() : it->second);
        } else {
            out.i32(m_ints[s]);
        }
    };
    for (int w = 0; w < kHeaderWords; ++w)
        emit(kHeader, 0, w);
    for (int g = 0; g < G; ++g)
        for (int w = 0; w < kGroupWords; ++w)
            emit(kGroup, g, w);
    static const std::vector<int> animalOrder = AnimalFileOrder();
    // Records keep a stride of 50 whatever the version, so a file with 20 groups emits only
    // animals g × 50 + a for a below 20.
    for (int g = 0; g < G; ++g)
        for (int a = 0; a < G; ++a)
            for (int w : animalOrder)
                emit(kAnimal, g * 50 + a, w);
    // The working pump record, index 0, comes between the animals and the per-animal pump records.
    for (int w = 0; w < kPumpWords; ++w)
        emit(kPump, 0, w);
    for (int g = 0; g < G; ++g)
        for (int a = 0; a < G; ++a)
            for (int w = 0; w < kPumpWords; ++w)
                emit(kPump, 1 + g * 50 + a, w);
    return out.bytes();
}

// ---------------------------------------------------------------------------
// Fundamental Parameters File

FdfFixture::FdfFixture(std::string versionRecord, const std::array<int32_t, 107>& values)
    : m_versionRecord(std::move(versionRecord)), m_values(values)
{
}

int FdfFixture::FieldOfRecord(int record)
{
    // Record 0 and records 26 and up hold the field of their own number.
    if (record >= 2 && record <= 24) return record + 1;
    if (record == 25) return 2;
    return record;
}

std::array<int32_t, 107> FdfFixture::DistinctValues()
{
    std::array<int32_t, 107> v{};
    // Entry 0 also gets a value (1000) and is written by record 0.
    for (int i = 0; i < 107; ++i)
        v[static_cast<size_t>(i)] = 1000 + i;
    return v;
}

std::vector<uint8_t> FdfFixture::bytes(int records) const
{
    ArchiveBytes out;
    for (int r = 0; r < records; ++r) {
        // Record 1 is scrambled exactly as given; every other record is its field as "%10d\n". A
        // count below 107 writes a truncated file.
        if (r == 1)
            out.scr(m_versionRecord);
        else
            out.fnum(m_values[static_cast<size_t>(FieldOfRecord(r))]);
    }
    return out.bytes();
}

} // namespace testsupport
