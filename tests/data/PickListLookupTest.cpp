// Pick-list and operator lookups read the User Registration File as saved.
#include <gtest/gtest.h>

#include "tests/support/DataFileFixtures.h"
#include "data/SystemData.h"
#include "tests/support/TestEnvironment.h"
#include "resources/MessageIds.h"

using testsupport::SysFixture;

namespace {

using S = CSystemData;

// String indexes of the pick lists in the current layout: the count, then
// the 50 entries.
constexpr int kSectionCount = 40, kSpeciesCount = 91, kStrainCount = 142, kRouteCount = 193;

// The lookups are static, so each test writes a registration file built from a SysFixture of
// version 0.35A and then calls them.
class PickListLookup : public ::testing::Test {
protected:
    // Each call replaces micropump.sys with the fixture's current bytes.
    void Save(const SysFixture& f) { folder.Put("micropump.sys", f.bytes()); }

    testsupport::TempDataFolder folder;
    testsupport::RecordedMessages messages;
    SysFixture file{"File Version 0.35A"};
};

// With no micropump.sys the built-in lists answer. Positions start at 1, and 0 or any position
// past the end gives "-". No message is raised.
TEST_F(PickListLookup, DefaultsWithoutARegistrationFile)
{
    EXPECT_EQ(S::SectionNameAt(1), "Toxicology 1");
    EXPECT_EQ(S::SectionNameAt(6), "Cancer 2");
    EXPECT_EQ(S::SectionNameAt(7), "-");
    EXPECT_EQ(S::SectionNameAt(0), "-");
    EXPECT_EQ(S::AnimalSpeciesAt(5), "Marmoset");
    EXPECT_EQ(S::AnimalStrainAt(4), "Hartley");
    EXPECT_EQ(S::AdministrationRouteAt(2), "Intra Venous");
    EXPECT_EQ(S::AdministrationRouteIndexOf("Intra Cerebral"), 4);
    EXPECT_EQ(S::OperatorNameAt(0), "");
    EXPECT_TRUE(messages.ids.empty());
}

// Positions count only named slots, so Bea in slot 1 is position 0 and Dan in slot 3 is position
// 1. OperatorIndexOf compares case-sensitively and returns 0 for an unknown name, which is also
// Bea's position.
TEST_F(PickListLookup, OperatorsCountOnlyNamedSlots)
{
    file.slot(1).name = "Bea";
    file.slot(3).name = "Dan";
    Save(file);
    const struct {
        int n;
        const char* name;
    } at[] = {{0, "Bea"}, {1, "Dan"}, {2, ""}, {-1, ""}};
    for (const auto& c : at)
        EXPECT_EQ(S::OperatorNameAt(c.n), c.name) << c.n;
    const struct {
        const char* name;
        int index;
    } indexOf[] = {{"Bea", 0}, {"Dan", 1}, {"dan", 0}, {"Zed", 0}, {"", 0}};
    for (const auto& c : indexOf)
        EXPECT_EQ(S::OperatorIndexOf(c.name), c.index) << c.name;
}

// Each list has a count followed by 50 entries. With the count at 3, the fourth entry is ignored.
// IndexOf returns the first equal entry, compares case-sensitively, and gives 0 when there is no
// match.
TEST_F(PickListLookup, EachListByPositionAndText)
{
    const struct {
        int countIndex;
        CString (*at)(std::uint32_t);
        int (*indexOf)(const CString&);
    } lists[] = {
        {kSectionCount, S::SectionNameAt, S::SectionNameIndexOf},
        {kSpeciesCount, S::AnimalSpeciesAt, S::AnimalSpeciesIndexOf},
        {kStrainCount, S::AnimalStrainAt, S::AnimalStrainIndexOf},
        {kRouteCount, S::AdministrationRouteAt, S::AdministrationRouteIndexOf},
    };
    for (const auto& list : lists) {
        file.at(list.countIndex) = 3;
        file.at(list.countIndex + 1) = "A";
        file.at(list.countIndex + 2) = "B";
        file.at(list.countIndex + 3) = "A";
        file.at(list.countIndex + 4) = "beyond the count";
    }
    Save(file);
    for (const auto& list : lists) {
        SCOPED_TRACE(list.countIndex);
        EXPECT_EQ(list.at(1), "A");
        EXPECT_EQ(list.at(2), "B");
        EXPECT_EQ(list.at(3), "A");
        EXPECT_EQ(list.at(4), "-");
        EXPECT_EQ(list.at(0xFFFFFFFFu), "-");
        EXPECT_EQ(list.indexOf("A"), 1); // the first equal entry
        EXPECT_EQ(list.indexOf("B"), 2);
        EXPECT_EQ(list.indexOf("a"), 0);
        EXPECT_EQ(list.indexOf("beyond the count"), 0);
    }
}

// A count of 60 still reads no more than the 50 entries. A count of -1 is read as unsigned and
// covers them all, and position 51 gives "-".
TEST_F(PickListLookup, ACountBeyondTheListNeverReadsPastIt)
{
    file.at(kSectionCount) = 60;
    file.at(kSectionCount + 50) = "fiftieth";
    file.at(kSpeciesCount) = -1; // read as unsigned: every entry counts
    file.at(kSpeciesCount + 1) = "first";
    Save(file);
    EXPECT_EQ(S::SectionNameAt(50), "fiftieth");
    EXPECT_EQ(S::SectionNameAt(51), "-");
    EXPECT_EQ(S::SectionNameIndexOf("absent"), 0);
    EXPECT_EQ(S::SectionNameIndexOf("fiftieth"), 50);
    EXPECT_EQ(S::AnimalSpeciesAt(1), "first");
    EXPECT_EQ(S::AnimalSpeciesAt(51), "-");
}

// Nothing is cached: each call reads the file as last saved, so the replaced text is no longer
// found.
TEST_F(PickListLookup, EveryCallSeesTheFileAsLastSaved)
{
    file.at(kSectionCount) = 1;
    file.at(kSectionCount + 1) = "Old";
    Save(file);
    EXPECT_EQ(S::SectionNameAt(1), "Old");
    file.at(kSectionCount + 1) = "New";
    Save(file);
    EXPECT_EQ(S::SectionNameAt(1), "New");
    EXPECT_EQ(S::SectionNameIndexOf("Old"), 0);
}

// A registration file cut in half ends the program after exactly one message.
TEST_F(PickListLookup, AnUnreadableFileEndsTheProgram)
{
    std::vector<uint8_t> bytes = file.bytes();
    bytes.resize(bytes.size() / 2);
    folder.Put("micropump.sys", bytes);
    EXPECT_THROW(S::SectionNameAt(1), testsupport::FatalExitCalled);
    EXPECT_EQ(messages.ids, std::vector<unsigned>{msg::kFileCannotBeOpened});
}

} // namespace
