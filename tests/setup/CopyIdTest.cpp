// The ID a row copy derives from the ID it copies (the copies themselves are
// driven in tests/gui/RowEditCopyTest.cpp).
#include <gtest/gtest.h>

#include "setup/CopyId.h"

namespace {

struct CopyIdCase {
    const char* id;
    int offset;
    int copyNumber;
    const char* expected;
    bool ok;
};

class CopyIdTable : public ::testing::TestWithParam<CopyIdCase> {};

TEST_P(CopyIdTable, DerivesTheNewId)
{
    const CopyIdCase& c = GetParam();
    bool ok = !c.ok;
    EXPECT_EQ(copyid::MakeCopyId(c.id, c.offset, c.copyNumber, ok), c.expected);
    EXPECT_EQ(ok, c.ok);
}

INSTANTIATE_TEST_SUITE_P(CopyId, CopyIdTable,
                         ::testing::Values(
                             // Trailing digits: their value plus the offset, leading zeros dropped.
                             CopyIdCase{"A009", 1, 5, "A10", true}, CopyIdCase{"R009", 1, 5, "R10", true},
                             CopyIdCase{"G-99", 10, 5, "G-109", true}, CopyIdCase{"R001", 10, 10, "R11", true},
                             CopyIdCase{"A000", 0, 3, "A0", true},
                             // No trailing digits: the copy number appended; an empty ID is the number alone.
                             CopyIdCase{"Rat", 1, 7, "Rat7", true}, CopyIdCase{"", 1, 12, "12", true},
                             CopyIdCase{"1A", 1, 4, "1A4", true},
                             // The length rule decides after the sum, however long the number.
                             CopyIdCase{"ABCDEFGHIJKLMN99", 1, 0, "ABCDEFGHIJKLMN100", false},
                             CopyIdCase{"9999999999999999", 1, 0, "10000000000000000", false},
                             CopyIdCase{"1234567890123456", 1, 0, "1234567890123457", true},
                             CopyIdCase{"ABCDEFGHIJKLMNOP", 1, 2, "ABCDEFGHIJKLMNOP2", false},
                             CopyIdCase{"X99999999999999999999", 1, 0, "X100000000000000000000", false}));

} // namespace
