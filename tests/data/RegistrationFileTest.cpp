// The User Registration File read in every accepted version and written in
// the current one, checked against fixture files built from the layout alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "data/Archive.h"
#include "tests/support/DataFileFixtures.h"
#include "data/NuvolexDoc.h"
#include "data/PasswordHash.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "resources/MessageIds.h"

using testsupport::ArchiveDecoder;
using testsupport::SysFixture;

namespace {

// The version texts the loader accepts; each one runs through the parameterized test below. The
// first is the current version, which every loaded record is raised to and every save writes.
const char* const kAcceptedVersions[] = {"File Version 0.35A", "File Version 0.35", "File Version 0.34",
                                         "File Version 0.34A", "File Version 0.33", "File Version 0.32",
                                         "File Version 0.22"};

// String index, in a file of the current layout, of registration word w.
int FileIndexOfWord(int w)
{
    // Words 0..247 sit at the same index in the file as in the record.
    if (w < 248) return w;
    // Words 248..647 are four 100-entry study columns (file, name, number, compound), held column
    // after column in the record. In the file, each study takes a run of 54 strings: its four
    // texts, then its 50 group IDs. So study s, column c lands at 248 + 54*s + c. For word 349, k
    // = 101 gives study 1, column 1 and index 303.
    if (w < 648) return 248 + 54 * ((w - 248) % 100) + (w - 248) / 100; // file, name, number, compound
    // Group IDs come 50 words per study and land after that study's four texts. Word 5609 is study
    // 99, group 11, and lands at 252 + 54*99 + 11 = 5609, the index the named-field check below
    // uses.
    int study = (w - 648) / 50, group = (w - 648) % 50;
    return 252 + 54 * study + group;
}

using Value = std::variant<int32_t, std::string>;

// Puts a fixture field into the same variant as a record field, so numbers and texts compare with
// one operator.
Value FixtureValue(const SysFixture::Field& f)
{
    if (f.isNumber) return f.number;
    return f.text;
}

// The marker a field holds before a load, different for each word. Texts read "keep" plus the
// word; numbers are -w-1, so word 0 gives -1 rather than 0. Word 5609 gives "keep5609", and system
// word 10010 gives -10011.
Value KeepValue(int w, bool text)
{
    if (text) return "keep" + std::to_string(w);
    return -w - 1;
}

// Gives every registration and system-block field a value of its own.
void PresetEveryField(CSystemData& d)
{
    // Registration words use their own number. System-block words are shifted by 10000 so their
    // markers differ from the registration words' markers.
    CUserRegistration::Fields().ForEach(d.m_registration, [](int w, auto& f) {
        if constexpr (std::is_same_v<std::decay_t<decltype(f)>, CString>)
            f = std::get<std::string>(KeepValue(w, true));
        else
            f = std::get<int32_t>(KeepValue(w, false));
    });
    CSystemData::SystemBlockFields().ForEach(d, [](int w, auto& f) {
        if constexpr (std::is_same_v<std::decay_t<decltype(f)>, CString>)
            f = std::get<std::string>(KeepValue(10000 + w, true));
        else
            f = std::get<int32_t>(KeepValue(10000 + w, false));
    });
}

// Returns the field as the comparison variant: a CString through str(), a number as it is.
template <class Field> Value ValueOf(const Field& f)
{
    if constexpr (std::is_same_v<Field, CString>)
        return f.str();
    else
        return f;
}

// Each test gets a temporary data folder for the files it puts, a recorder of the message ids the
// code posts, a heap-held record, and the document that loads and saves it.
class RegistrationFile : public ::testing::Test {
protected:
    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    std::unique_ptr<CSystemData> data = std::make_unique<CSystemData>();
    CNUVOLEXDoc doc;
};

} // namespace

// Runs the layout test once for each accepted version text.
class RegistrationFileVersions : public RegistrationFile, public ::testing::WithParamInterface<const char*> {};

// Every field a file of the version holds lands in its own member; every
// field it lacks keeps the record's value; the version is raised.
TEST_P(RegistrationFileVersions, ReadsEachFieldOfItsLayout)
{
    const std::string version = GetParam();
    SysFixture f(version);
    // fillPattern gives every stored field a value; the lines after it overwrite a few of them
    // with texts the named checks look for.
    f.fillPattern();
    f.slot(4).name = "last slot of old files";
    f.study(1).file = "/lab/study-one.nvf";
    f.study(99).groupId(11) = "G12 of the last study";
    f.at(247) = 42; // a study count within the list's 100 entries
    // System entries are numbered from 1 here, as the failure text w + 1 shows, so entry 11 is
    // word 10, the port read into m_nComPort.
    f.systemEntry(11) = 5;
    folder.Put("micropump.sys", f.bytes());
    // The order matters. The reset gives defaults, then the preset marks every field, so any field
    // the version lacks still shows its marker after the load.
    data->ResetToDefaults();
    PresetEveryField(*data);

    doc.LoadSystemFiles(*data);
    // A file of any accepted version loads without posting a message.
    EXPECT_TRUE(messages.ids.empty());

    // Every mismatch is counted, but only the first four raise their own failure, so a wrong
    // layout does not flood the output.
    int mismatches = 0;
    CUserRegistration::Fields().ForEach(data->m_registration, [&](int w, const auto& field) {
        int index = FileIndexOfWord(w);
        // Word 0, the version text, is raised to the current version whatever the file held. Every
        // other word expects the fixture's value if the version stores that index, or else its
        // preset marker.
        Value expected = w == 0 ? Value(std::string("File Version 0.35A"))
                         : SysFixture::Holds(version, index)
                             ? FixtureValue(f.at(index))
                             : KeepValue(w, std::is_same_v<std::decay_t<decltype(field)>, CString>);
        if (ValueOf(field) != expected && ++mismatches < 5) ADD_FAILURE() << "registration word " << w;
    });
    CSystemData::SystemBlockFields().ForEach(*data, [&](int w, const auto& field) {
        // In the file, the system block follows the registration strings, starting at index
        // kPartOne.
        int index = SysFixture::kPartOne + w;
        Value expected = SysFixture::Holds(version, index)
                             ? FixtureValue(f.at(index))
                             : KeepValue(10000 + w, std::is_same_v<std::decay_t<decltype(field)>, CString>);
        if (ValueOf(field) != expected && ++mismatches < 5) ADD_FAILURE() << "system entry " << w + 1;
    });
    EXPECT_EQ(mismatches, 0);

    // The named fields land where their names say.
    EXPECT_EQ(data->m_registration.m_strOperatorName[4], "last slot of old files");
    EXPECT_EQ(data->m_registration.m_strStudyFile[1], "/lab/study-one.nvf");
    // The fixture decides whether a version stores index 5609. A version that does not store it
    // leaves word 5609's marker in place.
    bool holdsGroup12 = SysFixture::Holds(version, 252 + 54 * 99 + 11);
    EXPECT_EQ(data->m_registration.m_strStudyGroupId[99][11], holdsGroup12 ? "G12 of the last study" : "keep5609");
    // Only the current layout stores this system entry. Any other layout leaves word 10's marker,
    // -(10000 + 10) - 1 = -10011.
    EXPECT_EQ(data->m_nComPort, version == "File Version 0.35A" ? 5 : -10011);
    EXPECT_EQ(data->m_registration.m_strRecoveryMarker,
              SysFixture::Holds(version, 2) ? "s2" : "keep2"); // absent before 0.35
}

INSTANTIATE_TEST_SUITE_P(AllAccepted, RegistrationFileVersions, ::testing::ValuesIn(kAcceptedVersions),
                         [](const auto& info) {
                             // Drops the 13 characters of "File Version " and turns dots into
                             // underscores, because gtest names take only letters, digits and
                             // underscores. So "File Version 0.35A" becomes "0_35A".
                             std::string name = std::string(info.param).substr(13);
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

// A study count outside 0..100 from a damaged file is held to the list's
// 100 entries, so no list is read past its end.
TEST_F(RegistrationFile, StudyCountIsHeldToTheListsSize)
{
    // Pairs of stored count and expected count after the load. Counts above 100 become 100,
    // negatives become 0, and 0 and 100 stay as they are.
    const std::pair<int32_t, int32_t> cases[] = {{101, 100}, {-1, 0}, {100, 100}, {0, 0}, {INT32_MAX, 100}};
    // The current layout and the oldest accepted one.
    for (const char* version : {"File Version 0.35A", "File Version 0.22"}) {
        for (const auto& [stored, read] : cases) {
            SysFixture f(version);
            // Word 247, the study count, sits at file index 247.
            f.at(247) = stored;
            folder.Put("micropump.sys", f.bytes());
            data->ResetToDefaults();
            doc.LoadSystemFiles(*data);
            EXPECT_EQ(data->m_registration.m_nStudyCount, read) << version << ": " << stored;
        }
    }
    // Holding the count inside its range posts no message.
    EXPECT_TRUE(messages.ids.empty());
}

TEST(SysFixtureTest, StringCountsOfEachVersion)
{
    // The string counts of each version's fixture. The current version's 5679 is the 5648
    // registration strings (kPartOne, one past study 99's last group ID at 5647) plus 31 system
    // entries.
    const std::pair<const char*, int> counts[] = {
        {"File Version 0.22", 1832},  {"File Version 0.32", 4647},  {"File Version 0.33", 5647},
        {"File Version 0.34", 2647},  {"File Version 0.34A", 5647}, {"File Version 0.35", 2648},
        {"File Version 0.35A", 5679},
    };
    for (const auto& [version, count] : counts)
        EXPECT_EQ(SysFixture::StringCount(version), count) << version;
}

TEST_F(RegistrationFile, RefusedVersionTakesOnlyItsTextAndIsNeverSavedBack)
{
    // A version text outside the accepted list. Because a full current layout follows it, only the
    // version check can refuse this file.
    SysFixture f("File Version 0.36"); // followed by a whole current layout
    f.fillPattern();
    folder.Put("micropump.sys", f.bytes());
    data->ResetToDefaults(); // the reset's own check shows the message once
    // ASSERT, so that the load's own message is counted below from an empty list.
    ASSERT_EQ(messages.ids, std::vector<unsigned>{msg::kRegistrationVersionOld});
    messages.ids.clear();

    doc.LoadSystemFiles(*data);
    // The refused file posts the same message once more. Of the whole file only the version text
    // is taken, and the other fields keep the reset's defaults.
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kRegistrationVersionOld});
    EXPECT_EQ(data->m_registration.m_strFileVersion, "File Version 0.36");
    EXPECT_EQ(data->m_registration.m_strSetupStatus, "");
    EXPECT_EQ(data->m_registration.m_strDirectorId, "Admin");
    EXPECT_EQ(data->m_nComPort, 2);

    // A save from this record would replace a file the program cannot read.
    const std::vector<uint8_t> before = folder.Get("micropump.sys");
    messages.ids.clear();
    // The save ends through the fatal-exit path, which the test environment raises as
    // FatalExitCalled, after posting the cannot-open message.
    EXPECT_THROW(doc.SaveRegistrationFile(*data), testsupport::FatalExitCalled);
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kFileCannotBeOpened});
    EXPECT_EQ(folder.Get("micropump.sys"), before);
}

TEST_F(RegistrationFile, DamagedFileEndsTheProgramWithTheRecordUntouched)
{
    // Three damaged inputs: the current file with its last 3 bytes cut off, a file whose bytes
    // after two strings announce a length the file cannot hold, and an empty file.
    std::vector<uint8_t> whole = SysFixture("File Version 0.35A").fillPattern().bytes();
    std::vector<uint8_t> truncated(whole.begin(), whole.end() - 3);
    std::vector<uint8_t> impossible = testsupport::ArchiveBytes().scr("File Version 0.35A").scr("status").bytes();
    impossible.insert(impossible.end(), {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F}); // 2 GiB announced
    const std::vector<uint8_t> cases[] = {truncated, impossible, {}};
    data->ResetToDefaults();
    // The same record is loaded from each input with no reset in between, so any field a failed
    // load changed would show up in the checks.
    for (const auto& bytes : cases) {
        folder.Put("micropump.sys", bytes);
        messages.ids.clear();
        try {
            doc.LoadSystemFiles(*data);
            ADD_FAILURE() << "a damaged file was read";
        } catch (const testsupport::FatalExitCalled& e) {
            // The program must end with a failure code.
            EXPECT_NE(e.exitCode, 0);
        }
        EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kFileCannotBeOpened});
        EXPECT_EQ(data->m_registration.m_strSetupStatus, ""); // nothing half-read
        EXPECT_EQ(data->m_registration.m_strInstitution, "");
        // After each failed load, the document must report that the file does not read cleanly.
        EXPECT_FALSE(doc.RegistrationFileReadsCleanly());
    }
}

TEST_F(RegistrationFile, DefaultFileFromAResetRecord)
{
    data->ResetToDefaults();
    // Sets the current version text, so the file's first string is the current version.
    data->m_registration.m_strFileVersion = "File Version 0.35A";
    doc.SaveRegistrationFile(*data);

    std::vector<uint8_t> bytes = folder.Get("micropump.sys");
    // 5679 one-byte length prefixes, 14 numbers of 10 characters, and the
    // default texts: 28 bytes in the first 40 strings, 185 in the pick
    // lists, 54 in the system block.
    EXPECT_EQ(bytes.size(), 5679u + 14 * 10 + 28 + 185 + 54);
    // The plain text of a default section name must appear nowhere in the bytes.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("Toxicology"), std::string::npos); // scrambled

    // Reads strings in file order. readScr gives the plain text of a scrambled string, and readNum
    // gives the number of a number text.
    ArchiveDecoder in(bytes);
    EXPECT_EQ(in.readScr(), "File Version 0.35A");
    for (int i = 1; i < 6; ++i)
        in.readStr();
    // Index 6 holds the director ID.
    EXPECT_EQ(in.readScr(), "Admin"); // director ID
    for (int i = 7; i < 40; ++i)
        in.readStr();
    // Index 40 holds the section count, 6, right-aligned in ten characters. Index 41 holds the
    // first section name.
    EXPECT_EQ(in.readScr(), "         6"); // section count, as "%10d"
    EXPECT_EQ(in.readScr(), "Toxicology 1");
    for (int i = 42; i < SysFixture::kPartOne; ++i)
        in.readStr();
    // The system entries start at kPartOne: entry 0 is a number and entry 1 is the startup file
    // text.
    EXPECT_EQ(in.readNum(), 0);
    EXPECT_EQ(in.readScr(), "Telvar");
    for (int i = 2; i < 10; ++i)
        in.readStr();
    // Word 10 of the system block holds the port index, 2 by default.
    EXPECT_EQ(in.readNum(), 2); // port index
    EXPECT_EQ(in.readNum(), 1);
    EXPECT_EQ(in.readScr(), "DEFAULT");
    for (int i = 14; i < 32; ++i)
        in.readStr();
    // After the 31 system entries, no bytes are left over.
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_TRUE(doc.RegistrationFileReadsCleanly());
    // The reported length must match the bytes written.
    EXPECT_EQ(doc.GetRegistrationFileLength(), static_cast<int64_t>(bytes.size()));
}

TEST_F(RegistrationFile, OldFileIsSavedInTheCurrentLayoutWithAnyTextLength)
{
    SysFixture f("File Version 0.22");
    // Index 3 holds the institution and index 4 the department, which the reload below reads back.
    f.at(3) = "Institute";
    const archive::ScrambleKey& key = archive::FieldScrambleKey();
    const std::string keyText(key.begin(), key.end());
    f.at(4) = keyText; // each byte equals the key byte of its position
    folder.Put("micropump.sys", f.bytes());
    data->ResetToDefaults();
    doc.LoadSystemFiles(*data);
    // 600 and 70000 characters are more than one length byte can count, and 70000 is more than 16
    // bits can count too, so the save must write longer length prefixes.
    const std::string longPath = "/" + std::string(600, 'p') + ".nvf";
    const std::string hugeText(70000, 'h');
    data->m_registration.m_strCurrentFile = longPath;
    data->m_registration.m_strStudyGroupId[99][49] = hugeText;
    doc.SaveRegistrationFile(*data);

    ArchiveDecoder in(folder.Get("micropump.sys"));
    // The old file is written back as the current version.
    EXPECT_EQ(in.readScr(), "File Version 0.35A");
    in.readStr();
    in.readStr();
    EXPECT_EQ(in.readScr(), "Institute");
    EXPECT_EQ(in.readStr(), keyText); // kept as it stands, never turned into 0
    // Five strings have been read so far; the loop counts the rest up to the end of the file.
    int strings = 5;
    std::string currentFile, lastGroupId;
    while (in.remaining() > 0) {
        std::string s = in.readScr();
        // Index 39 holds the current file path, and kPartOne - 1 holds study 99's last group ID.
        if (strings == 39) currentFile = s;
        if (strings == SysFixture::kPartOne - 1) lastGroupId = s;
        ++strings;
    }
    // The saved file holds exactly the current layout's string count.
    EXPECT_EQ(strings, SysFixture::kStrings);
    EXPECT_EQ(currentFile, longPath);
    EXPECT_EQ(lastGroupId, hugeText);

    // A fresh record loaded from the saved file must give back every text, including the long ones
    // and the one equal to the key.
    auto again = std::make_unique<CSystemData>();
    again->ResetToDefaults();
    doc.LoadSystemFiles(*again);
    EXPECT_EQ(again->m_registration.m_strDepartment, keyText);
    EXPECT_EQ(again->m_registration.m_strCurrentFile, longPath);
    EXPECT_EQ(again->m_registration.m_strStudyGroupId[99][49], hugeText);
}

TEST_F(RegistrationFile, PasswordsAreStoredAsHashes)
{
    SysFixture f("File Version 0.34");
    // Index 7 holds the director password.
    f.at(7) = "director-plain"; // written by an older program
    f.slot(2).password = "operator-plain";
    folder.Put("micropump.sys", f.bytes());
    data->ResetToDefaults();
    doc.LoadSystemFiles(*data);
    // Accepted once as it stands, for the login.
    EXPECT_TRUE(password::Verify(data->m_registration.m_strDirectorPassword.str(), "director-plain"));
    // The save writes both plain passwords as hashes.
    doc.SaveRegistrationFile(*data);

    ArchiveDecoder in(folder.Get("micropump.sys"));
    // The first 17 strings: the director password at 7, operator slot 1's password at 13 and slot
    // 2's at 16.
    std::string stored[17];
    for (std::string& s : stored)
        s = in.readScr();
    EXPECT_TRUE(password::IsHash(stored[7]));  // director
    EXPECT_TRUE(password::IsHash(stored[16])); // operator slot 2
    EXPECT_EQ(stored[13], "");                 // slot 1 had none
    // After the reload the hash is kept, and it still verifies against the plain password.
    auto again = std::make_unique<CSystemData>();
    again->ResetToDefaults();
    doc.LoadSystemFiles(*again);
    const CUserRegistration& r = again->m_registration;
    EXPECT_TRUE(password::IsHash(r.m_strDirectorPassword.str()));
    EXPECT_TRUE(password::Verify(r.m_strDirectorPassword.str(), "director-plain"));
    EXPECT_TRUE(password::Verify(r.m_strOperatorPassword[2].str(), "operator-plain"));
    EXPECT_EQ(r.m_strOperatorPassword[3], ""); // no password stays no password
    const std::string storedHash = r.m_strDirectorPassword.str();
    // A second save and load leaves the stored hash unchanged, so a hash is never hashed again.
    doc.SaveRegistrationFile(*again);
    auto third = std::make_unique<CSystemData>();
    third->ResetToDefaults();
    doc.LoadSystemFiles(*third);
    EXPECT_EQ(third->m_registration.m_strDirectorPassword, storedHash); // a hash is kept as it is
}

// Loading a current-version fixture and saving it back must give identical bytes.
TEST_F(RegistrationFile, WrittenFileEqualsTheFixtureOfTheCurrentVersion)
{
    SysFixture f("File Version 0.35A");
    f.fillPattern();
    f.at(247) = 42; // a study count within the list's 100 entries (others are held to it)
    f.at(7) = "";   // passwords are written as hashes; none here
    // All ten operator passwords are empty, so no stored hash can differ from the fixture.
    for (int i = 0; i < 10; ++i)
        f.slot(i).password = "";
    folder.Put("micropump.sys", f.bytes());
    data->ResetToDefaults();
    doc.LoadSystemFiles(*data);
    // The file is emptied before the save, so the equality shows that the save wrote every byte.
    folder.Put("micropump.sys", {});
    doc.SaveRegistrationFile(*data);
    EXPECT_TRUE(folder.Get("micropump.sys") == f.bytes());
}
