/*
 * Scroll arithmetic for the 12-row grids: a request code and the current position give the new
 * position or none, and a position gives the first row of its window.
 */
#include "setup/GridScroll.h"

#include <algorithm>

std::optional<int> ScrolledGridPosition(unsigned code, int position, int thumb, int count)
{
    const int last = count - 1;
    switch (code) {
    case 0: // line up
        if (position - 1 < 0) return std::nullopt;
        return position - 1;
    case 1: // line down
        if (position + 1 > last) return std::nullopt;
        return position + 1;
    case 2: // page up
        if (position - kGridRows < 0) return position == 0 ? std::nullopt : std::optional<int>(0);
        return position - kGridRows;
    case 3: // page down
        // With 30 rows, page down from position 25 lands on 29; from 29 it gives no move.
        if (position + kGridRows > last) return position == last ? std::nullopt : std::optional<int>(last);
        return position + kGridRows;
    case 4: // thumb released
        if ((position == 0 && thumb == 0) || (position == last && thumb >= last)) return std::nullopt;
        return std::min(thumb, last);
    default:
        return position;
    }
}

int FirstGridRow(int position, int count)
{
    // With 30 rows, position 25 shows from row 18; with fewer than 12 rows every position gives 0.
    return std::clamp(position, 0, std::max(count - kGridRows, 0));
}
