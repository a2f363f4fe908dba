/*
 * Holds the updater's resources as constant data: the string table that FindString searches by
 * number, the main window's template 102 and the About box's template 100. main installs
 * FindString with SetStringTable; CUpdaterDlg builds its window from kDialog102 and its About box
 * from kDialog100.
 */
#include "tools/updater/resources/UpdaterResources.h"

#include "platform/core/Messages.h" // IDOK, IDCANCEL
#include "resources/StringTable.h"
#include "tools/updater/resources/UpdaterMessageIds.h"

namespace cavorel {

namespace {

constexpr UINT kUnnamed = 0xFFFF;

constexpr resources::StringEntry kStrings[] = {
    {msg::kAboutMenuItem, "&About Cavorel..."},
    {msg::kCopyFailed, "A file couldn't be copied."},
    {msg::kUpdateSucceeded, "An update succeeded."},
};
// Entries must stay in ascending order of number, or the build stops here.
static_assert(resources::IsSortedTable(kStrings), "the string table must be sorted by number");

} // namespace

// The three empty texts (1000, 1001, 1002) are filled by ShowStatus through DoDataExchange; Cancel
// is hidden except when an update is offered.
const DialogTemplate kDialog102 = {
    102,
    "Nuvolex Vevevezava System Update",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    241,
    62,
    {
        {ControlClass::Static, 1000, "", SS_LEFT, 7, 7, 227, 16},
        {ControlClass::Static, 1004, "Current Version:", SS_LEFT, 7, 31, 67, 8},
        {ControlClass::Static, 1001, "", SS_LEFT, 81, 31, 90, 8},
        {ControlClass::Static, 1003, "New Version:", SS_LEFT, 7, 47, 67, 8},
        {ControlClass::Static, 1002, "", SS_LEFT, 81, 47, 90, 8},
        {ControlClass::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 184, 25, 50, 14},
        {ControlClass::Button, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 184, 41, 50, 14},
    }};

// Its "#128" icon control shows icon 128, the updater's program icon.
const DialogTemplate kDialog100 = {
    100,
    "About Cavorel",
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    235,
    55,
    {
        {ControlClass::Static, kUnnamed, "#128", SS_ICON, 11, 17, 20, 20},
        {ControlClass::Static, kUnnamed, "Nuvolex Vevevezava System Update Version 1.3 Rev. 532", SS_LEFT | SS_NOPREFIX,
         40, 10, 188, 8},
        {ControlClass::Static, kUnnamed, "Brings an installed system up to this revision.", SS_LEFT, 40, 25, 188, 8},
        {ControlClass::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 178, 34, 50, 14},
    }};

const char* FindString(unsigned id)
{
    return resources::LookUpString(kStrings, id);
}

} // namespace cavorel
