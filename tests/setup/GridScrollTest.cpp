// The scroll arithmetic of the Groups and Animals grids on plain values (the
// grids themselves are driven in tests/gui/GroupsPageTest.cpp).
#include <gtest/gtest.h>

#include <optional>

#include "platform/gui/WinTypes.h" // the scroll request codes (SB_*), constants only
#include "setup/GridScroll.h"

namespace {

TEST(GridScroll, RequestsAtTheEndsMoveNothing)
{
    EXPECT_EQ(ScrolledGridPosition(SB_LINEUP, 0, 0, 15), std::nullopt);
    EXPECT_EQ(ScrolledGridPosition(SB_PAGEUP, 0, 0, 15), std::nullopt);
    EXPECT_EQ(ScrolledGridPosition(SB_PAGEDOWN, 14, 0, 15), std::nullopt);
    EXPECT_EQ(ScrolledGridPosition(SB_THUMBPOSITION, 0, 0, 15), std::nullopt);
    EXPECT_EQ(ScrolledGridPosition(SB_ENDSCROLL, 5, 0, 15), 5);
    EXPECT_EQ(FirstGridRow(14, 15), 3);
    EXPECT_EQ(FirstGridRow(-1, 15), 0);
}

} // namespace
