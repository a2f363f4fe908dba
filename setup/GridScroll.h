// Where a scroll request moves the 12-row window of the Groups or Animals
// grid: the arithmetic of the grids' vertical scroll bars.
#pragma once

#include <optional>

// Rows a grid shows at once.
constexpr int kGridRows = 12;

// The new scroll position for request `code` (0 line up, 1 line down, 2 page
// up, 3 page down, 4 thumb released at `thumb`; any other keeps the position)
// from position `position` over a list of `count` rows; std::nullopt when the
// request moves nothing (already at that end).
std::optional<int> ScrolledGridPosition(unsigned code, int position, int thumb, int count);

// The first row shown for a scroll position: never beyond the last full
// window of the list, never below 0.
int FirstGridRow(int position, int count);
