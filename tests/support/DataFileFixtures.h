// Builders and a decoder for the three data files, written from the file
// layouts alone and sharing no code with the production codecs: a fault
// that a production writer and reader would share (a missing scramble, a
// swapped record, a wrong stride) cannot pass both sides. Only the five key
// bytes of the field scrambling are taken from the program, since they are
// a setting rather than part of the layout.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The field scrambling, as the file format defines it (its own inverse).
std::string Scrambled(std::string_view text);
// "%10d".
std::string Number10(int32_t value);

// Appends encoded fields.
class ArchiveBytes {
public:
    ArchiveBytes& str(std::string_view bytes); // length prefix, then the bytes
    ArchiveBytes& scr(std::string_view plain); // a scrambled string
    ArchiveBytes& num(int32_t value);          // scr("%10d")
    ArchiveBytes& fnum(int32_t value);         // scr("%10d\n")
    ArchiveBytes& i32(int32_t value);          // 4 bytes little-endian
    ArchiveBytes& raw(std::string_view bytes); // bytes as they stand

    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads what a writer put on disk. Throws std::runtime_error past the end.
class ArchiveDecoder {
public:
    explicit ArchiveDecoder(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    std::string readStr();
    std::string readScr() { return Scrambled(readStr()); } // descrambled
    int32_t readNum();                                     // descrambled, blanks skipped
    int32_t readI32();
    size_t remaining() const { return m_bytes.size() - m_pos; }

private:
    const uint8_t* take(size_t n);
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
};

// ---------------------------------------------------------------------------
// User Registration File. Fields are addressed by their string index in the
// current layout (5679 strings); `bytes()` emits what a file of the chosen
// version holds. An unaccepted version text emits the current layout.
class SysFixture {
public:
    static constexpr int kStrings = 5679;
    static constexpr int kPartOne = 5648;

    // One field: a text, or a number when the layout stores one there.
    class Field {
    public:
        Field& operator=(std::string text);
        Field& operator=(const char* text) { return *this = std::string(text); }
        Field& operator=(int32_t value);
        bool isNumber = false;
        int32_t number = 0;
        std::string text;
    };
    struct Slot {
        Field& name;
        Field& id;
        Field& password;
    };
    struct Study {
        Field& file;
        Field& name;
        Field& number;
        Field& compound;
        SysFixture& owner;
        int index;
        Field& groupId(int g) { return owner.at(252 + 54 * index + g); }
    };

    explicit SysFixture(std::string version);

    Field& at(int stringIndex);
    Slot slot(int i); // operator slot 0..9
    Study study(int i);
    Field& systemEntry(int entry); // entries 1..31 of the system block

    // Every field a distinct value: texts "s<index>", numbers 7 * index + 3.
    SysFixture& fillPattern();

    // How many strings a file of `version` holds (the current count for an
    // unaccepted version).
    static int StringCount(const std::string& version);
    // Whether the string at `stringIndex` of the current layout is in a file
    // of `version`.
    static bool Holds(const std::string& version, int stringIndex);
    static bool IsNumberIndex(int stringIndex);

    std::vector<uint8_t> bytes() const;

private:
    std::string m_version;
    std::vector<Field> m_fields;
};

// ---------------------------------------------------------------------------
// Infusion Protocol Setup File. Every word of the current layout has a value
// (0 and "" unless set); `bytes()` emits what a file of the chosen version
// holds. An unaccepted version text emits the current layout.
class NvfFixture {
public:
    enum Block { kHeader, kGroup, kAnimal, kPump };
    static constexpr int kHeaderWords = 29, kGroupWords = 9, kAnimalWords = 146, kPumpWords = 124;

    struct RefillEntry {
        int32_t date;
        int32_t volume;
        std::string remark;
    };
    class Record {
    public:
        Record(NvfFixture& owner, Block block, int index) : m_owner(owner), m_block(block), m_index(index) {}
        int32_t& i(int word);
        std::string& text(int word);
        void setRefill(int entry, const RefillEntry& e); // animals only

    private:
        NvfFixture& m_owner;
        Block m_block;
        int m_index;
    };

    explicit NvfFixture(std::string version);

    Record header() { return Record(*this, kHeader, 0); }
    int32_t& header(int word) { return header().i(word); }
    Record group(int g) { return Record(*this, kGroup, g); }
    Record animal(int g, int a) { return Record(*this, kAnimal, g * 50 + a); }
    Record working() { return Record(*this, kPump, 0); }
    Record pump(int g, int a) { return Record(*this, kPump, 1 + g * 50 + a); }

    // Every integer word a distinct value (PatternInt) and every text word
    // "b<block>/<index>/<word>"; the header's three counts stay 0.
    NvfFixture& fillPattern();
    static int32_t PatternInt(Block block, int index, int word);
    static std::string PatternText(Block block, int index, int word);

    static bool IsText(Block block, int word);
    // Group count (= animals per group) of a file version; 0 when unaccepted.
    static int GroupsOf(const std::string& version);
    // Whether a word of a record is in a file of `version`.
    static bool Holds(const std::string& version, Block block, int word);

    std::vector<uint8_t> bytes() const;

private:
    size_t slot(Block block, int index, int word) const;
    std::string m_version;
    std::vector<int32_t> m_ints;
    std::map<size_t, std::string> m_texts;
};

// ---------------------------------------------------------------------------
// Fundamental Parameters File: 107 records in file order (record 25 holds
// F.2, records 2..24 hold F.3..F.25). `versionRecord` is record 1 exactly as
// it stands before scrambling (normally the version text and a line feed).
class FdfFixture {
public:
    FdfFixture(std::string versionRecord, const std::array<int32_t, 107>& values);
    // The first `records` records (all 107 by default).
    std::vector<uint8_t> bytes(int records = 107) const;
    // The field F.n that record i holds.
    static int FieldOfRecord(int record);
    // A value of its own for every field: F.n = 1000 + n.
    static std::array<int32_t, 107> DistinctValues();

private:
    std::string m_versionRecord;
    std::array<int32_t, 107> m_values;
};

} // namespace testsupport
