// Parameter files read in all thirteen versions and written in the current
// one; what File Open may and may not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>

#include "tests/support/DataFileFixtures.h"
#include "data/NuvolexDoc.h"
#include "data/ProtocolFile.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "resources/MessageIds.h"

using testsupport::NvfFixture;

namespace {

const char* const kAcceptedVersions[] = {
    "File Version 0.52A", "File Version 0.52", "File Version 0.51",  "File Version 0.51A", "File Version 0.50",
    "File Version 0.50A", "File Version 0.35", "File Version 0.35A", "File Version 0.34",  "File Version 0.34A",
    "File Version 0.33",  "File Version 0.32", "File Version 0.22"};

using Value = std::variant<int32_t, std::string>;

template <class Field> Value ValueOf(const Field& f)
{
    if constexpr (std::is_same_v<std::decay_t<Field>, CString>)
        return f.str();
    else
        return f;
}

Value KeepValue(NvfFixture::Block block, int index, int word, bool text)
{
    if (text) return "keep " + NvfFixture::PatternText(block, index, word);
    return -NvfFixture::PatternInt(block, index, word);
}

// Calls visit(block, fixture index, record part) for every record part.
template <class Visit> void ForEachPart(CSystemData& d, Visit&& visit)
{
    visit(NvfFixture::kHeader, 0, d.m_header);
    for (int g = 0; g < 50; ++g)
        visit(NvfFixture::kGroup, g, d.m_groups[g]);
    for (int k = 0; k < 2500; ++k)
        visit(NvfFixture::kAnimal, k, d.m_animals[k]);
    visit(NvfFixture::kPump, 0, d.m_working);
    for (int k = 0; k < 2500; ++k)
        visit(NvfFixture::kPump, 1 + k, d.m_pumpSettings[k]);
}

// Gives every protocol field a value of its own (the version stays).
void PresetEveryField(CSystemData& d)
{
    ForEachPart(d, [](NvfFixture::Block block, int index, auto& part) {
        std::decay_t<decltype(part)>::Fields().ForEach(part, [&](int w, auto& f) {
            if (block == NvfFixture::kHeader && w == 0) return;
            constexpr bool text = std::is_same_v<std::decay_t<decltype(f)>, CString>;
            if constexpr (text)
                f = std::get<std::string>(KeepValue(block, index, w, true));
            else
                f = std::get<int32_t>(KeepValue(block, index, w, false));
        });
    });
}

// Whether a file of G groups (and G animals per group) holds record part `index` of `block`.
bool HoldsPart(NvfFixture::Block block, int index, int G)
{
    switch (block) {
    case NvfFixture::kHeader:
        return true;
    case NvfFixture::kGroup:
        return index < G;
    case NvfFixture::kAnimal:
        return index / 50 < G && index % 50 < G;
    case NvfFixture::kPump:
        return index == 0 || ((index - 1) / 50 < G && (index - 1) % 50 < G);
    }
    return false;
}

bool CurrentVolumeInWholeUl(const std::string& v)
{
    return v != "File Version 0.52" && v != "File Version 0.52A";
}

bool RatesAsIndexes(const std::string& v)
{
    return v != "File Version 0.51" && v != "File Version 0.51A" &&
           !(v == "File Version 0.52" || v == "File Version 0.52A");
}

class ProtocolFile : public ::testing::Test {
protected:
    std::string PutParameterFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        folder.Put(name, bytes);
        return folder.DataFile(name);
    }

    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    std::unique_ptr<CSystemData> data = [] {
        auto d = std::make_unique<CSystemData>();
        d->ResetToDefaults();
        return d;
    }();
    CNUVOLEXDoc doc;
};

} // namespace

class ProtocolFileVersions : public ProtocolFile, public ::testing::WithParamInterface<const char*> {};

// Every word a file of the version holds lands in its field, with the
// version's unit conversions; every record part and word it lacks keeps
// the record's value; the version becomes the current one.
TEST_P(ProtocolFileVersions, ReadsEachFieldOfItsLayout)
{
    const std::string version = GetParam();
    const int G = NvfFixture::GroupsOf(version);
    NvfFixture f(version);
    f.fillPattern();
    f.header(18) = G;
    f.header(19) = G;
    f.header(20) = G * G;
    PresetEveryField(*data);

    ASSERT_TRUE(doc.LoadRecordFromFile(CString(PutParameterFile("study.nvf", f.bytes())), *data));
    EXPECT_TRUE(messages.ids.empty());

    int mismatches = 0;
    ForEachPart(*data, [&](NvfFixture::Block block, int index, auto& part) {
        std::decay_t<decltype(part)>::Fields().ForEach(part, [&](int w, const auto& field) {
            constexpr bool text = std::is_same_v<std::decay_t<decltype(field)>, CString>;
            Value expected;
            if (block == NvfFixture::kHeader && w == 0) {
                expected = std::string("File Version 0.52A");
            } else if (!HoldsPart(block, index, G) || !NvfFixture::Holds(version, block, w)) {
                expected = KeepValue(block, index, w, text);
            } else if (block == NvfFixture::kHeader && w >= 18 && w <= 20) {
                expected = f.header(w);
            } else if (text) {
                expected = NvfFixture::PatternText(block, index, w);
            } else {
                int32_t v = NvfFixture::PatternInt(block, index, w);
                if (block == NvfFixture::kPump && w == 104 && CurrentVolumeInWholeUl(version)) v *= 100;
                if (block == NvfFixture::kPump && (w == 111 || w == 113) && RatesAsIndexes(version)) v = (v + 1) * 10;
                if (block == NvfFixture::kAnimal && w == 32) v = std::clamp(v, 0, 30); // the refill count
                expected = v;
            }
            if (ValueOf(field) != expected && ++mismatches <= 5)
                ADD_FAILURE() << "block " << block << " record " << index << " word " << w;
        });
    });
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(AllAccepted, ProtocolFileVersions, ::testing::ValuesIn(kAcceptedVersions),
                         [](const auto& info) {
                             std::string name = std::string(info.param).substr(13);
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

// The smallest old file, with named sentinels at the edges of its counts.
TEST_F(ProtocolFile, OldFileNamedFieldsAndTheRecordAroundThem)
{
    NvfFixture f("File Version 0.22"); // 12 groups of 12 animals
    f.header(18) = 12;
    f.header(19) = 12;
    f.header(20) = 144;
    f.group(11).text(0) = "G12";
    f.animal(11, 11).text(0) = "A-last";
    f.animal(11, 11).text(145) = "R";
    f.animal(11, 11).setRefill(29, {10000123, 7, "r29"});
    f.working().i(104) = 900;
    f.working().i(111) = 2;
    f.working().i(113) = 29;
    f.pump(11, 11).i(123) = 1234;
    data->m_header.m_nMinAnimalWeight = 77;
    data->m_header.m_nGroupTopRow = 5;
    data->m_groups[12].m_strGroupId = "keep";

    ASSERT_TRUE(doc.LoadRecordFromFile(CString(PutParameterFile("old.nvf", f.bytes())), *data));
    EXPECT_EQ(data->m_header.m_strFileVersion, "File Version 0.52A");
    EXPECT_EQ(data->m_header.m_nMinAnimalWeight, 77);
    EXPECT_EQ(data->m_header.m_nGroupTopRow, 5);
    EXPECT_EQ(data->m_header.m_nTotalAnimals, 144);
    EXPECT_EQ(data->m_groups[11].m_strGroupId, "G12");
    EXPECT_EQ(data->m_groups[12].m_strGroupId, "keep");
    const CAnimalRecord& a = data->m_animals[CSystemData::AnimalIndex(11, 11)];
    EXPECT_EQ(a.m_strAnimalId, "A-last");
    EXPECT_EQ(a.m_strUploadRemark, "R");
    EXPECT_EQ(a.m_nRefillLogDateTime[29], 10000123);
    EXPECT_EQ(a.m_nRefillLogVolume[29], 7);
    EXPECT_EQ(a.m_strRefillLogRemark[29], "r29");
    EXPECT_EQ(data->m_working.m_nCurrentVolume, 90000);
    EXPECT_EQ(data->m_working.m_nRcvFlowRate, 30);
    EXPECT_EQ(data->m_working.m_nDeadVolumeFlowRate, 300);
    EXPECT_EQ(data->m_pumpSettings[CSystemData::AnimalIndex(11, 11)].m_nCalibrationFactor, 1234);
    EXPECT_EQ(data->m_pumpSettings[CSystemData::AnimalIndex(0, 12)].m_nCalibrationFactor, 1000);
}

TEST_F(ProtocolFile, CountsAreClampedAsUnsignedValues)
{
    struct Case {
        int32_t groups, animals, total;
        int32_t groupsAfter, animalsAfter, totalAfter;
    };
    const Case cases[] = {
        {60, 60, 3000, 50, 50, 2500}, {0, 7, 5, 0, 7, 0},           {-1, 3, 2, 50, 3, 2},
        {4, 5, -1, 4, 5, 20},         {50, 50, 2500, 50, 50, 2500},
    };
    for (const Case& c : cases) {
        NvfFixture f("File Version 0.52A");
        f.header(18) = c.groups;
        f.header(19) = c.animals;
        f.header(20) = c.total;
        ASSERT_TRUE(doc.LoadRecordFromFile(CString(PutParameterFile("c.nvf", f.bytes())), *data));
        EXPECT_EQ(data->m_header.m_nGroupCount, c.groupsAfter);
        EXPECT_EQ(data->m_header.m_nAnimalsPerGroup, c.animalsAfter);
        EXPECT_EQ(data->m_header.m_nTotalAnimals, c.totalAfter) << c.groups << "/" << c.animals << "/" << c.total;
    }
}

// The refill log holds 30 entries: a count outside 0..30 is held in range.
TEST_F(ProtocolFile, RefillCountsAreHeldInTheLog)
{
    const int32_t counts[][2] = {{-1, 0}, {0, 0}, {30, 30}, {31, 30}, {0x7FFFFFFF, 30}};
    for (const auto& c : counts) {
        NvfFixture f("File Version 0.52A");
        f.animal(2, 3).i(32) = c[0];
        ASSERT_TRUE(doc.LoadRecordFromFile(CString(PutParameterFile("r.nvf", f.bytes())), *data));
        EXPECT_EQ(data->m_animals[CSystemData::AnimalIndex(2, 3)].m_nRefillCount, c[1]) << c[0];
    }
}

TEST_F(ProtocolFile, DefaultFileSizeAndFirstBytes)
{
    doc.SaveProtocolFile(*data);
    std::vector<uint8_t> bytes = folder.Get("protocol.nvf");
    // Header 97 bytes, 50 groups of 30, 2500 animals of 488 (32 empty texts,
    // 114 integers), 2501 pump records of 501 (4 texts: "File Version 0.35"
    // and three empty ones, 120 integers).
    EXPECT_EQ(bytes.size(), 97u + 50 * 30 + 2500 * 488 + 2501 * 501);
    const std::string head = std::string("\x12") + "File Version 0.52A" + std::string("\0\0\x01-\0\0\0\x01-\x01-", 11) +
                             std::string("\x55\xFF\0\0", 4); // age 65365
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
    // Animal 0 begins after the header and the groups: its ID, then words 1..32.
    size_t animal0 = 97 + 50 * 30;
    EXPECT_EQ(bytes[animal0], 0);
    size_t refillBuffer = animal0 + 1 + 18 * 4; // word 19
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + static_cast<long>(refillBuffer),
                                   bytes.begin() + static_cast<long>(refillBuffer) + 4),
              (std::vector<uint8_t>{0x84, 0x03, 0x00, 0x00})); // 900

    // The saved file reads back as it was written.
    auto again = std::make_unique<CSystemData>();
    again->ResetToDefaults();
    again->m_animals[0].m_nRefillBufferVolume = 1;
    doc.LoadProtocolFile(*again);
    EXPECT_EQ(again->m_animals[0].m_nRefillBufferVolume, 900);
    EXPECT_EQ(again->m_working.m_nCurrentVolume, 90000); // the current version stores 0.01 ul
}

TEST_F(ProtocolFile, RefusedVersionCopiesOnlyItsText)
{
    data->m_groups[0].m_strGroupId = "sentinel";
    const std::vector<uint8_t> files[] = {
        testsupport::ArchiveBytes().str("File Version 0.60").bytes(),
        NvfFixture("File Version 0.60").fillPattern().bytes(), // a whole current layout after the text
    };
    for (const auto& bytes : files) {
        messages.ids.clear();
        EXPECT_FALSE(doc.LoadRecordFromFile(CString(PutParameterFile("new.nvf", bytes)), *data));
        EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kProtocolVersionOld});
        EXPECT_EQ(data->m_header.m_strFileVersion, "File Version 0.60");
        EXPECT_EQ(data->m_header.m_strSectionName, "-");
        EXPECT_EQ(data->m_groups[0].m_strGroupId, "sentinel");
    }
}

TEST_F(ProtocolFile, DamagedOrForeignFilesLeaveTheRecordUnchanged)
{
    NvfFixture f("File Version 0.22");
    f.header().text(1) = "Study from the file";
    f.group(0).text(0) = "from the file";
    std::vector<uint8_t> truncated = f.bytes();
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> impossible =
        testsupport::ArchiveBytes().str("File Version 0.52A").raw("\xFF\xFF\xFF\xF0\xFF\xFF\x7F").bytes();
    data->m_groups[0].m_strGroupId = "sentinel";
    data->m_header.m_strFileVersion = "File Version 0.52A";

    folder.Put("micropump.sys", testsupport::SysFixture("File Version 0.35A").bytes());
    const std::string paths[] = {
        PutParameterFile("truncated.nvf", truncated),
        PutParameterFile("impossible.nvf", impossible),
        PutParameterFile("upper.NVF", f.bytes()),
        folder.DataFile("micropump.sys"), // would replace the users and passwords
        folder.DataFile("missing.nvf"),
    };
    for (const std::string& path : paths) {
        messages.ids.clear();
        EXPECT_FALSE(doc.LoadRecordFromFile(CString(path), *data)) << path;
        EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kFileCannotBeOpened}) << path;
        EXPECT_EQ(data->m_header.m_strFileVersion, "File Version 0.52A");
        EXPECT_EQ(data->m_header.m_strStudyName, "");
        EXPECT_EQ(data->m_groups[0].m_strGroupId, "sentinel");
        EXPECT_EQ(data->m_registration.m_strFileVersion, ""); // reset in a folder without micropump.sys
    }
    EXPECT_FALSE(doc.LoadRecordFromFile(CString(""), *data));

    // The working copy in the data folder: a damaged one ends the program.
    folder.Put("protocol.nvf", truncated);
    messages.ids.clear();
    EXPECT_THROW(doc.LoadProtocolFile(*data), testsupport::FatalExitCalled);
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kFileCannotBeOpened});
    EXPECT_EQ(data->m_groups[0].m_strGroupId, "sentinel");
}

// A file that ends anywhere (in the header, in the first text of the second
// group, deep in the animals, at its very end) puts back every field it had
// read: the whole record writes the same bytes as before the read.
TEST_F(ProtocolFile, FileEndingAnywherePutsBackEveryFieldItRead)
{
    PresetEveryField(*data);
    archive::Writer before;
    protocolfile::Write(*data, before);
    for (const std::string version : {"File Version 0.52A", "File Version 0.22"}) {
        // The bytes of one record part of the pattern file.
        auto bytesOf = [&](NvfFixture::Block block, int index, int words) {
            size_t n = 0;
            for (int w = 0; w < words; ++w) {
                if (!NvfFixture::Holds(version, block, w)) continue;
                if (!NvfFixture::IsText(block, w))
                    n += 4;
                else if (block == NvfFixture::kHeader && w == 0)
                    n += 1 + version.size();
                else
                    n += 1 + NvfFixture::PatternText(block, index, w).size();
            }
            return n;
        };
        const std::vector<uint8_t> whole = NvfFixture(version).fillPattern().bytes();
        const size_t secondGroup = bytesOf(NvfFixture::kHeader, 0, NvfFixture::kHeaderWords) +
                                   bytesOf(NvfFixture::kGroup, 0, NvfFixture::kGroupWords);
        for (size_t cut : {size_t{40}, secondGroup + 2, whole.size() / 3, whole.size() - 1}) {
            const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<long>(cut));
            EXPECT_THROW(protocolfile::Read(bytes, *data), archive::ReadError) << version << " cut at " << cut;
            archive::Writer after;
            protocolfile::Write(*data, after);
            EXPECT_TRUE(after.Bytes() == before.Bytes()) << version << " cut at " << cut;
        }
    }
}

// An old study opened into a record that had only the system files loaded
// shows the defaults beyond its counts, not the protocol open before it.
TEST_F(ProtocolFile, OldStudyOverAFreshRecordPicksUpNothingOfTheOpenProtocol)
{
    NvfFixture open("File Version 0.52A");
    for (int g = 0; g < 50; ++g)
        open.group(g).text(0) = "open " + std::to_string(g);
    folder.Put("protocol.nvf", open.bytes());
    NvfFixture old("File Version 0.35"); // 20 groups
    old.group(19).text(0) = "old 19";
    const std::string path = PutParameterFile("old.nvf", old.bytes());

    auto fresh = std::make_unique<CSystemData>();
    fresh->ResetToDefaults();
    doc.LoadSystemFiles(*fresh);
    ASSERT_TRUE(doc.LoadRecordFromFile(CString(path), *fresh));
    EXPECT_EQ(fresh->m_groups[19].m_strGroupId, "old 19");
    EXPECT_EQ(fresh->m_groups[20].m_strGroupId, "");
}

// What the program writes is, byte for byte, what the independent fixture
// builds for the same values.
TEST_F(ProtocolFile, WrittenFileEqualsTheFixtureOfTheCurrentVersion)
{
    NvfFixture f("File Version 0.52A");
    f.fillPattern();
    f.header(18) = 50;
    f.header(19) = 50;
    f.header(20) = 2500;
    for (int g = 0; g < 50; ++g)
        for (int a = 0; a < 50; ++a)
            f.animal(g, a).i(32) = (g + a) % 31; // refill counts the log can hold
    ASSERT_TRUE(doc.LoadRecordFromFile(CString(PutParameterFile("in.nvf", f.bytes())), *data));
    ASSERT_TRUE(doc.SaveRecordToFile(CString(folder.DataFile("out.nvf")), *data));
    EXPECT_TRUE(folder.Get("out.nvf") == f.bytes());
}
