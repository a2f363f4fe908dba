// Tab and Enter on the working pages: the focus moves from the focused
// control to the next one by a fixed order per page, keyed by the focused
// control's number; some targets get their whole text selected. There is no
// backward order, and the controls' tab stops play no part.
#include <algorithm>
#include <memory>
#include <optional>

#include "app/DialogSupport.h"
#include "app/NuvolexView.h"
#include "data/SystemData.h"

namespace {

// One row of a page's order table: the focused control's number, the number to focus next, and
// whether that target's text gets selected.
struct Step {
    UINT from;
    UINT to;
    bool select;
};

struct Target {
    UINT id;
    bool select;
};

// Scans the table in order and returns the first row whose from equals id, so a later duplicate
// row is never reached. An id missing from the table gives no move.
std::optional<Target> Lookup(std::initializer_list<Step> table, UINT id)
{
    for (const Step& step : table) {
        if (step.from == id) return Target{step.to, step.select};
    }
    return std::nullopt;
}

// Page 1 is a closed cycle of 19 rows. Each target is also a from, so repeated presses starting at
// 1038 come back to 1038.
std::optional<Target> HeaderNext(UINT id)
{
    return Lookup({{1038, 1039, true},
                   {1039, 1040, false},
                   {1040, 1041, true},
                   {1041, 1043, false},
                   {1043, 1044, false},
                   {1044, 1045, false},
                   {1045, 1048, false},
                   {1048, 1046, true},
                   {1046, 1047, false},
                   {1047, 1050, true},
                   {1050, 1051, true},
                   {1051, 1052, false},
                   {1052, 1053, true},
                   {1053, 1054, true},
                   {1054, 1055, true},
                   {1055, 1057, true},
                   {1057, 1035, false},
                   {1035, 1036, false},
                   {1036, 1038, true}},
                  id);
}

// The row of a grid column (first id, row) among the rows shown.
std::optional<UINT> RowOf(UINT id, UINT first, int rows)
{
    // Maps ids first to first+rows-1 onto rows 0 to rows-1. For example, with first 2073 and rows
    // 3, 2075 gives row 2 and 2076 gives nothing. A rows value of zero or less matches nothing.
    if (id < first || id >= first + static_cast<UINT>(rows)) return std::nullopt;
    return id - first;
}

std::optional<Target> GroupsNext(UINT id, int rows)
{
    // Fixed controls come first. 2145 enters the grid at row 0, and 2072 leads back to 1051.
    if (auto t = Lookup({{1051, 1052, false},
                         {1052, 2146, true},
                         {2146, 3004, true},
                         {3004, 2149, false},
                         {2149, 2150, false},
                         {2150, 2145, false},
                         {2145, 2073, true},
                         {2070, 2071, false},
                         {2071, 2072, false},
                         {2072, 1051, false}},
                        id))
        return t;
    // Each row is walked across the columns 2073, 2097, 2085, 2109, 2121 in that order, not in id
    // order.
    if (auto r = RowOf(id, 2073, rows)) return Target{2097 + *r, false};
    if (auto r = RowOf(id, 2097, rows)) return Target{2085 + *r, false};
    if (auto r = RowOf(id, 2085, rows)) return Target{2109 + *r, true};
    if (auto r = RowOf(id, 2109, rows)) return Target{2121 + *r, true};
    if (auto r = RowOf(id, 2121, rows)) {
        // From the last column the focus drops to the next row's first column. For example, with
        // rows 4, 2122 (row 1) goes to 2075, selected; with rows 2, 2122 goes to 2070.
        if (static_cast<int>(*r) < rows - 1) return Target{2073 + *r + 1, true};
        return Target{2070, false};
    }
    return std::nullopt;
}

std::optional<Target> AnimalsNext(UINT id, int rows, bool allDownloaded)
{
    // 2160 to 2163 form a chain, and 2163 enters the grid at 2167, which is row 0.
    if (auto t = Lookup({{2163, 2167, true}, {2160, 2161, false}, {2161, 2162, false}, {2162, 2163, false}}, id))
        return t;
    if (auto r = RowOf(id, 2167, rows)) {
        // While not all are downloaded, a row is walked across 2167, 2179, 2191, 2203, 2239. Once
        // all are downloaded, only the 2167 column is walked down.
        if (!allDownloaded) return Target{2179 + *r, true};
        if (static_cast<int>(*r) < rows - 1) return Target{2167 + *r + 1, true};
        return Target{2160, false};
    }
    // With every animal downloaded, the other columns give no move.
    if (allDownloaded) return std::nullopt;
    if (auto r = RowOf(id, 2179, rows)) return Target{2191 + *r, false};
    if (auto r = RowOf(id, 2191, rows)) return Target{2203 + *r, false};
    if (auto r = RowOf(id, 2203, rows)) return Target{2239 + *r, false};
    if (auto r = RowOf(id, 2239, rows)) {
        if (static_cast<int>(*r) < rows - 1) return Target{2167 + *r + 1, true};
        return Target{2160, false};
    }
    return std::nullopt;
}

std::optional<Target> PumpNext(UINT id)
{
    // Page 4 is a six-control cycle that starts and ends at 2163.
    return Lookup({{2163, 2324, false},
                   {2324, 2320, false},
                   {2320, 2321, false},
                   {2321, 2322, false},
                   {2322, 2323, false},
                   {2323, 2163, false}},
                  id);
}

// Pages 5 and 6 differ in the screen switch and the "<< Back" button.
std::optional<Target> StatusManagerNext(UINT id, int page)
{
    // Page 5 gets 2422 and 2420; any other page gets 2434 and 2432. The other page's pair is
    // absent from the table and gives no move.
    const UINT screenSwitch = page == 5 ? 2422 : 2434;
    const UINT back = page == 5 ? 2420 : 2432;
    return Lookup({{2163, 2324, false},
                   {2324, 2427, true},
                   {2427, 2429, true},
                   {2429, 2430, true},
                   {2430, 2540, true},
                   {2540, 2424, false},
                   {2424, 2425, false},
                   {2425, 2421, false},
                   {2421, screenSwitch, false},
                   {screenSwitch, 2423, false},
                   {2423, back, false},
                   {back, 2541, false},
                   {2541, 2431, false},
                   {2431, 3333, false},
                   {3333, 3334, false},
                   {3334, 3335, false},
                   {3335, 3332, false},
                   {3332, 2163, false}},
                  id);
}

} // namespace

void CNUVOLEXView::MoveFocusNext()
{
    // Every press loads the data files anew, whatever the page.
    SystemRecord data = dialogsupport::LoadSystemRecord(true);

    CWnd* focus = CWnd::GetFocus();
    if (!focus) return;
    const UINT id = focus->GetDlgCtrlID();
    // Counts are capped at 12 because each column's ids sit 12 apart (2073, 2085, 2097, ...). A
    // larger count would reach into the next column.
    const int groups = std::min(static_cast<int>(data->m_header.m_nGroupCount), 12);
    const int animals = std::min(static_cast<int>(data->m_header.m_nAnimalsPerGroup), 12);

    std::optional<Target> target;
    switch (m_nCurrentPage) {
    case 1:
        target = HeaderNext(id);
        break;
    case 2:
        target = GroupsNext(id, groups);
        break;
    case 3:
        // For 2160 to 2163 the previous m_bAllDownloaded is kept. Those ids are handled by
        // AnimalsNext's fixed table before the flag is read.
        if (id < 2160 || id > 2163) {
            // Whether every animal of the current group is downloaded.
            m_bAllDownloaded = 1;
            const int group = data->m_header.m_nCurrentGroup;
            for (int a = 0; a < data->m_header.m_nAnimalsPerGroup; ++a) {
                const int index = CSystemData::AnimalIndex(group, a);
                // An index outside the animal array, or any setup state other than 7, counts as
                // not downloaded. With zero animals the flag stays 1.
                if (index < 0 || index >= CSystemData::kAnimals || data->m_animals[index].m_nSetupState != 7) {
                    m_bAllDownloaded = 0;
                    break;
                }
            }
        }
        target = AnimalsNext(id, animals, m_bAllDownloaded);
        break;
    case 4:
        target = PumpNext(id);
        break;
    case 5:
    case 6:
        target = StatusManagerNext(id, m_nCurrentPage);
        break;
    default:
        break;
    }
    // With no order entry, the focus stays where it is.
    if (!target) return;
    CWnd* next = GetDlgItem(target->id);
    // A target number that is not a child of the view also leaves the focus unchanged.
    if (!next) return;
    next->SetFocus();
    if (target->select) {
        // The range 0 to -1 selects the whole text, and the caret is then scrolled into view.
        next->SendMessage(EM_SETSEL, 0, -1);
        next->SendMessage(EM_SCROLLCARET);
    }
}
