/*
 * Checks the archive byte format and the data folder lookup. Bytes written by Writer are read back
 * by Reader to show that strings survive every length-prefix form. Hand-made buffers show that
 * Reader throws ReadError on lengths it cannot satisfy. Other cases cover field scrambling,
 * numbers stored as text, and how the data folder path is formed from the environment that
 * TempDataFolder sets up.
 */
#include <gtest/gtest.h>

#include "data/Archive.h"
#include "data/DataFolder.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Returns the exact bytes Writer produces for one string, so a test can compare its prefix with
// the expected form.
std::vector<uint8_t> Encode(const std::string& s)
{
    archive::Writer w;
    w.String(s);
    return w.Bytes();
}

} // namespace

TEST(ArchiveTest, LengthPrefixForms)
{
    struct Case {
        size_t length;
        std::vector<uint8_t> prefix;
    };
    // The prefix sizes 1, 3 and 7 mark where the encoding switches: up to 254 characters fit a
    // one-byte length, 255 and 65533 take the three-byte form, and 65534 already takes the
    // seven-byte one.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        std::string text(c.length, 'a');
        std::vector<uint8_t> bytes = Encode(text);
        // ASSERT ends the case on a wrong size, before std::equal could read past the end of a
        // too-short buffer.
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.length;
        archive::Reader r(bytes);
        EXPECT_EQ(r.String(), text);
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(ArchiveTest, ImpossibleLengthsThrowBeforeAllocating)
{
    // Each buffer promises more than it holds, so String must throw rather than allocate for the
    // announced length.
    const std::vector<std::vector<uint8_t>> bad = {
        {},                                         // nothing at all
        {0x05, 'a', 'b'},                           // 5 announced, 2 present
        {0xFF, 0x10},                               // 2-byte length cut
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // 4 GiB announced
        {0xFF, 0xFE, 0xFF, 0x03, 'a', 0},           // 3 wide characters announced, 1 present
        // 4 GiB less 2 announced: a length like any other, not the 16-bit
        // marker (followed here by what would read as a wide "A")
        {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 'A', 0},
    };
    for (const auto& bytes : bad) {
        archive::Reader r(bytes);
        EXPECT_THROW(r.String(), archive::ReadError);
    }
    // Three bytes are one short of an Int32.
    archive::Reader r(std::vector<uint8_t>{1, 2, 3});
    EXPECT_THROW(r.Int32(), archive::ReadError);
}

TEST(ArchiveTest, WideStringsBecomeSingleBytes)
{
    std::vector<uint8_t> bytes = {0xFF, 0xFE, 0xFF, 0x03, 'O', 0x00, 0xE9, 0x00, 0x42, 0x30};
    archive::Reader r(bytes);
    // The third 16-bit unit does not fit in one byte and reads as '?'.
    EXPECT_EQ(r.String(), "O\xE9?");
}

TEST(ArchiveTest, ScramblingIsItsOwnInverseAndNeverWritesZero)
{
    const archive::ScrambleKey& key = archive::FieldScrambleKey();
    // A text equal to the key at every position keeps those bytes.
    std::string keyText(key.begin(), key.end());
    std::string s = keyText;
    archive::ScrambleField(s);
    EXPECT_EQ(s, keyText);

    // Holds every byte value except zero, so both rules can be checked: no scrambled byte becomes
    // zero, and scrambling twice gives the text back.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::string t = all;
    archive::ScrambleField(t);
    EXPECT_NE(t, all);
    EXPECT_EQ(t.find('\0'), std::string::npos);
    archive::ScrambleField(t);
    EXPECT_EQ(t, all);
}

TEST(ArchiveTest, NumbersAsTextFollowTheRunTimeRules)
{
    // Numbers are written right-aligned in ten characters, and INT32_MIN, which needs eleven, is
    // not cut.
    EXPECT_EQ(archive::NumberText(6), "         6");
    EXPECT_EQ(archive::NumberText(-2147483647 - 1), "-2147483648");
    // Parsing skips leading blanks, takes a sign and stops at the first non-digit. It gives 0 when
    // no digit comes first.
    const std::pair<const char*, int32_t> cases[] = {
        {"         6", 6}, {"  -42", -42}, {"+7x", 7},        {"", 0},
        {"abc", 0},        {"12 34", 12},  {"4294967297", 1}, // wraps modulo 2^32
        {"1000\n", 1000},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(archive::ParseNumber(text), value) << text;

    archive::Writer w;
    w.ScrambledNumber(-5);
    w.Int32(-2);
    archive::Reader r(w.Bytes());
    EXPECT_EQ(r.ScrambledNumber(), -5);
    EXPECT_EQ(r.Int32(), -2);
}

TEST(DataFolderTest, FormedFromTheProfileWithALengthLimit)
{
    testsupport::TempDataFolder dir;
    EXPECT_EQ(datafolder::FormDataFolder(), dir.Root() + "/Application Data/Nuvolexa/");
    EXPECT_TRUE(datafolder::EnsureDataFolderExists());
    EXPECT_EQ(datafolder::DataFilePath("micropump.sys"), dir.Root() + "/Application Data/Nuvolexa/Data/micropump.sys");

    // "/Application Data/Nuvolexa/" is 27 characters: 483 + 27 = 510 is allowed, 484 + 27 = 511 is not.
    setenv("ALLUSERSPROFILE", std::string(483, 'p').c_str(), 1);
    EXPECT_EQ(datafolder::LocateDataFolder().size(), 510u);
    setenv("ALLUSERSPROFILE", std::string(484, 'p').c_str(), 1);
    // Records the message shown before the fatal exit, which the test support turns into a thrown
    // FatalExitCalled.
    testsupport::RecordedMessages messages;
    EXPECT_THROW(datafolder::LocateDataFolder(), testsupport::FatalExitCalled);
    ASSERT_EQ(messages.ids.size(), 1u);
    EXPECT_EQ(messages.ids[0], 61598u);
}

TEST(DataFolderTest, FallsBackToTheUserDataHome)
{
    testsupport::TempDataFolder dir;
    unsetenv("ALLUSERSPROFILE");
    const char* old = std::getenv("XDG_DATA_HOME");
    // Keeps the previous XDG_DATA_HOME so the variable is restored or removed at the end, leaving
    // the environment as later tests expect.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/srv/lab", 1);
    EXPECT_EQ(datafolder::FormDataFolder(), "/srv/lab/Nuvolexa/");
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
