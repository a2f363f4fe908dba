/*
 * Holds the setup launcher's resources as constant data: a string table that FindString searches
 * by number, the main window's template 102 with its six buttons and version label, and the About
 * box's template 100. main installs FindString with SetStringTable before the application starts,
 * so each string the launcher loads by number comes from kStrings.
 */
#include "tools/launcher/resources/LauncherResources.h"

#include "platform/core/Messages.h" // IDOK, IDCANCEL
#include "resources/StringTable.h"
#include "tools/launcher/resources/LauncherMessageIds.h"

namespace ondarix {

namespace {

// The ID of the About box's static controls, which no code looks up by number.
constexpr UINT kUnnamed = 0xFFFF;

constexpr resources::StringEntry kStrings[] = {
    {msg::kAboutMenuItem, "&About Ondarix..."},
    {msg::kCannotExecute, "Can't execute the install program."},
    {msg::kDriverInstalled, "Driver's installation succeeded."},
    {msg::kCannotOpen, "A File cannot be opened."},
    {msg::kAdministratorNeeded, "An administrator right is needed to install."},
};
// Entries must stay in ascending order of number; a string added out of order stops the build
// here.
static_assert(resources::IsSortedTable(kStrings), "the string table must be sorted by number");

} // namespace

// The window places and sizes its controls itself when it opens.
const DialogTemplate kDialog102 = {
    102,
    "Nuvolex Vevevezava System Setup",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME,
    "Arial",
    8,
    500,
    123,
    {
        {ControlClass::Button, 1002, "Driver Install", BS_PUSHBUTTON | WS_TABSTOP, 7, 50, 75, 20},
        {ControlClass::Button, 1000, "Install", BS_DEFPUSHBUTTON | WS_TABSTOP, 88, 50, 75, 20},
        {ControlClass::Button, 1003, "Update", BS_DEFPUSHBUTTON | WS_TABSTOP, 169, 50, 75, 20},
        {ControlClass::Button, 1001, "Advanced Version", BS_DEFPUSHBUTTON | WS_TABSTOP, 250, 50, 75, 20},
        {ControlClass::Button, 1004, "Update(Advanced Version)", BS_DEFPUSHBUTTON | BS_MULTILINE | WS_TABSTOP, 331, 50,
         75, 20},
        {ControlClass::Button, IDCANCEL, "Exit", BS_PUSHBUTTON | WS_TABSTOP, 412, 50, 75, 20},
        {ControlClass::Static, 1005, "Version 1.3", SS_LEFT, 440, 100, 53, 10},
    }};

// The "#128" text of the SS_ICON control names icon 128, the program icon.
const DialogTemplate kDialog100 = {
    100,
    "About Ondarix",
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    "Arial",
    8,
    235,
    55,
    {
        {ControlClass::Static, kUnnamed, "#128", SS_ICON, 11, 17, 20, 20},
        {ControlClass::Static, kUnnamed, "Nuvolex Vevevezava System Setup Version 1.10", SS_LEFT | SS_NOPREFIX, 40, 10,
         188, 8},
        {ControlClass::Static, kUnnamed, "Installs the system from its distribution medium.", SS_LEFT, 40, 25, 188, 8},
        {ControlClass::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 178, 34, 50, 14},
    }};

// Gives the text of the entry with number id; for example, msg::kCannotOpen (104) gives "A File
// cannot be opened."
const char* FindString(unsigned id)
{
    return resources::LookUpString(kStrings, id);
}

} // namespace ondarix
