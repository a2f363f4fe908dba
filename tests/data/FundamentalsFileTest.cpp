// The Fundamental Parameters File: its record order, its version rule and
// the factory data files.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "tests/support/DataFileFixtures.h"
#include "data/FactoryFiles.h"
#include "data/NuvolexDoc.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "resources/MessageIds.h"

using testsupport::ArchiveDecoder;
using testsupport::FdfFixture;

namespace {

// Each test gets its own temporary data folder, a log of the message ids raised, and a document
// object that loads and saves the data files.
class FundamentalsFile : public ::testing::Test {
protected:
    // Writes the bytes as micropump.fdf and loads them into a record reset to defaults. The
    // message log is cleared after the reset, because the reset can raise its own version message,
    // so the log then holds only what LoadSystemFiles reported.
    std::unique_ptr<CSystemData> Loaded(const std::vector<uint8_t>& fdf)
    {
        folder.Put("micropump.fdf", fdf);
        auto d = std::make_unique<CSystemData>();
        d->ResetToDefaults();
        messages.ids.clear();
        doc.LoadSystemFiles(*d);
        return d;
    }

    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    CNUVOLEXDoc doc;
};

} // namespace

// DistinctValues gives field word w the value 1000 + w. Every integer field must therefore come
// back as 1000 + w, which proves that each record reached its field.
TEST_F(FundamentalsFile, RecordsLandInTheirFieldsWithTheSwap)
{
    auto d = Loaded(FdfFixture("File Version 0.35\n", FdfFixture::DistinctValues()).bytes());
    EXPECT_TRUE(messages.ids.empty());
    const CFundamentalParams& f = d->m_fundamentals;
    EXPECT_EQ(f.m_strFileVersion, "File Version 0.35");
    int mismatches = 0;
    // Text fields are skipped because only integers follow the 1000 + w pattern. At most five
    // failures are printed, so one misplaced record cannot flood the output.
    CFundamentalParams::Fields().ForEach(f, [&](int w, const auto& field) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(field)>, CString>)
            if (field != 1000 + w && ++mismatches <= 5) ADD_FAILURE() << "word " << w;
    });
    EXPECT_EQ(mismatches, 0);
    // The file stores the two calibrations in the opposite order to the field words. Field word 2
    // is read from record 25, and field word 3 is read from record 2.
    EXPECT_EQ(f.m_nDefaultCalibration, 1002); // record 25
    EXPECT_EQ(f.m_nLimitCalibration, 1003);   // record 2
}

// "File Version 0.35" is exactly 17 characters long. Any text whose first 17 characters match is
// accepted, whatever follows, and the trailing line feed is dropped from the stored text.
TEST_F(FundamentalsFile, VersionIsJudgedOnItsFirst17Characters)
{
    auto d = Loaded(FdfFixture("File Version 0.35B-extra\n", FdfFixture::DistinctValues()).bytes());
    EXPECT_TRUE(messages.ids.empty());
    EXPECT_EQ(d->m_fundamentals.m_strFileVersion, "File Version 0.35B-extra");
    EXPECT_EQ(d->m_fundamentals.m_nDefaultCalibration, 1002);
    EXPECT_EQ(d->CheckFileVersions(), 0); // no micropump.sys here

    // Without a line feed the whole remaining text is kept.
    d = Loaded(FdfFixture("File Version 0.35", FdfFixture::DistinctValues()).bytes()); // no line feed: all of it
    EXPECT_EQ(d->m_fundamentals.m_strFileVersion, "File Version 0.35");

    // 16 characters: refused after word 0 and the version; the smallest such file.
    std::array<int32_t, 107> values = FdfFixture::DistinctValues();
    // Word 0 is given a value of its own so the test can show that the record before the version
    // is still read.
    values[0] = 7;
    // bytes(2) writes only record 0 and the version. The 16-character "File Version 0.3" fails the
    // 17-character comparison, so reading stops there and the calibrations keep their defaults of
    // 1000 and 950.
    d = Loaded(FdfFixture("File Version 0.3\n", values).bytes(2));
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kFundamentalsVersionOld});
    EXPECT_EQ(d->m_fundamentals.m_nFundamentalsNumber, 7);
    EXPECT_EQ(d->m_fundamentals.m_strFileVersion, "File Version 0.3");
    EXPECT_EQ(d->m_fundamentals.m_nDefaultCalibration, 1000); // the default
    EXPECT_EQ(d->m_fundamentals.m_nLimitCalibration, 950);

    // The reset's check leaves the refused text in the record.
    folder.Put("micropump.sys", testsupport::SysFixture("File Version 0.35A").bytes());
    // Clearing the log means the one expected message can only come from the reset below, which
    // reads the refused micropump.fdf still in the folder.
    messages.ids.clear();
    auto r = std::make_unique<CSystemData>();
    r->ResetToDefaults();
    EXPECT_EQ(r->m_fundamentals.m_strFileVersion, "File Version 0.3");
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kFundamentalsVersionOld});
}

// bytes(106) leaves out the last of the 107 records. Reading a short fundamentals file during the
// reset ends the program, which is seen here as FatalExitCalled, after exactly one message.
TEST_F(FundamentalsFile, TruncatedFileEndsTheProgram)
{
    std::vector<uint8_t> bytes = FdfFixture("File Version 0.35\n", FdfFixture::DistinctValues()).bytes(106);
    folder.Put("micropump.fdf", bytes);
    auto d = std::make_unique<CSystemData>();
    EXPECT_THROW(d->ResetToDefaults(), testsupport::FatalExitCalled);
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kFileCannotBeOpened});
}

// A path ending in .fdf saves the fundamentals. Each number record is right-aligned in ten
// characters and ends with a line feed. Record 0 is the default 0 and record 2 holds the limit
// calibration, 950.
TEST_F(FundamentalsFile, WrittenOnlyUnderItsOwnEndingInRecordOrder)
{
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    const std::string path = folder.Root() + "/pump.fdf";
    ASSERT_TRUE(doc.SaveRecordToFile(CString(path), *d));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ArchiveDecoder file(bytes);
    EXPECT_EQ(file.readScr(), "         0\n");
    EXPECT_EQ(file.readScr(), "File Version 0.35\n");
    EXPECT_EQ(file.readScr(), "       950\n"); // F.3
    // Records 3 to 24 are read and discarded to reach record 25.
    for (int r = 3; r < 25; ++r)
        file.readStr();
    EXPECT_EQ(file.readScr(), "      1000\n"); // record 25: F.2
    EXPECT_EQ(file.readScr(), "        29\n"); // F.26
    for (int r = 27; r < 107; ++r)
        file.readStr();
    // After record 106 nothing is left, so the file holds exactly 107 records.
    EXPECT_EQ(file.remaining(), 0u);
}

// In an empty folder both factory files are installed. CheckFileVersions returns 1 for them, and
// loading them raises no message.
TEST_F(FundamentalsFile, FactoryFilesPassTheStartUpGateAndReplaceNothing)
{
    factoryfiles::Installed first = factoryfiles::InstallIntoDataFolder();
    EXPECT_TRUE(first.registration);
    EXPECT_TRUE(first.fundamentals);
    auto d = std::make_unique<CSystemData>();
    d->ResetToDefaults();
    EXPECT_EQ(d->CheckFileVersions(), 1);
    doc.LoadSystemFiles(*d);
    EXPECT_EQ(d->m_registration.m_strFileVersion, "File Version 0.35A");
    EXPECT_EQ(d->m_registration.m_strSetupStatus, ""); // the first run starts
    EXPECT_EQ(d->m_fundamentals.m_strFileVersion, "File Version 0.35");
    EXPECT_EQ(d->m_nComPort, 2);
    EXPECT_TRUE(messages.ids.empty());

    // Existing files stay; a lab's backup keeps its registrations.
    folder.Put("micropump.sys", {1});
    folder.Put("micropump.fdf", {2});
    factoryfiles::Installed again = factoryfiles::InstallIntoDataFolder();
    EXPECT_FALSE(again.registration || again.fundamentals);
    EXPECT_EQ(folder.Get("micropump.sys"), std::vector<uint8_t>{1});
    EXPECT_EQ(folder.Get("micropump.fdf"), std::vector<uint8_t>{2});

    // When only the backup micropump.$ys exists, no registration file is installed, but the
    // fundamentals file still is.
    std::filesystem::remove(folder.DataFile("micropump.sys"));
    std::filesystem::remove(folder.DataFile("micropump.fdf"));
    folder.Put("micropump.$ys", {3});
    factoryfiles::Installed withBackup = factoryfiles::InstallIntoDataFolder();
    EXPECT_FALSE(withBackup.registration);
    EXPECT_TRUE(withBackup.fundamentals);
    EXPECT_FALSE(folder.Has("micropump.sys"));
}

// Loading the fixture and saving it again must give the same bytes. This shows that the reader and
// the writer agree on record order and number formatting.
TEST_F(FundamentalsFile, WrittenFileEqualsTheFixture)
{
    FdfFixture f("File Version 0.35\n", FdfFixture::DistinctValues());
    auto d = Loaded(f.bytes());
    ASSERT_TRUE(doc.SaveRecordToFile(CString(folder.DataFile("copy.fdf")), *d));
    EXPECT_TRUE(folder.Get("copy.fdf") == f.bytes());
}
