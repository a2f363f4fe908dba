/*
 * Holds five dialog templates as data. 164 and 193 are captionless popups that show at once: 164
 * has no controls at all, and 193 has one static, 1270, whose SS_NOTIFY makes it report clicks.
 * 188 asks whether to save, with Yes as IDOK and the default and No as IDCANCEL; 100 and 135 are
 * framed modal dialogs.
 */
#include "resources/gui/ShellTemplates.h"

namespace resources {

namespace {

constexpr DWORD kFramed = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;
// The id all labels share that need no id of their own; it is the 16-bit form of -1.
constexpr UINT kUnnamed = 0xFFFF;

} // namespace

const DialogTemplate kDialog164 = {164, "", WS_POPUP | WS_VISIBLE, "MS Sans Serif", 20, 187, 93, {}};

const DialogTemplate kDialog193 = {193,
                                   "",
                                   WS_POPUP | WS_VISIBLE,
                                   "Arial",
                                   8,
                                   140,
                                   44,
                                   {
                                       {ControlClass::Static, 1270, "", SS_LEFT | SS_NOTIFY, 7, 7, 126, 30},
                                   }};

const DialogTemplate kDialog188 = {
    188,
    "Nuvolex Vevevezava System ",
    kFramed,
    "Arial",
    8,
    187,
    79,
    {
        {ControlClass::Button, IDOK, "Yes", WS_TABSTOP | BS_DEFPUSHBUTTON, 7, 58, 50, 14},
        {ControlClass::Button, IDCANCEL, "No", WS_TABSTOP | BS_PUSHBUTTON, 130, 58, 50, 14},
        {ControlClass::Static, 1264, "Caution!", SS_LEFT, 7, 7, 173, 18},
        {ControlClass::Static, kUnnamed, "The parameter of Infusion Protocol Setup is changed.", SS_LEFT, 7, 30, 173,
         8},
        {ControlClass::Static, kUnnamed, "Save the parameter file?", SS_LEFT, 7, 43, 173, 8},
    }};

// The "#128" text of the SS_ICON static names icon resource 128 by number; statics 1272, 1167,
// 1165 and 1166 start empty beside their captions, and SS_NOPREFIX shows any ampersand in 1272 as
// written.
const DialogTemplate kDialog100 = {
    100,
    "About Nuvolex Vevevezava System",
    kFramed,
    "Arial",
    8,
    244,
    70,
    {
        {ControlClass::Static, kUnnamed, "#128", SS_ICON, 13, 22, 20, 20},
        {ControlClass::Static, 1272, "", SS_LEFT | SS_NOPREFIX, 42, 4, 195, 8},
        {ControlClass::Static, kUnnamed, "User Registration File", SS_LEFT, 42, 33, 92, 8},
        {ControlClass::Static, 1167, "", SS_LEFT, 145, 33, 53, 8},
        {ControlClass::Static, kUnnamed, "Infusion Protocol Setup File", SS_LEFT, 41, 45, 92, 8},
        {ControlClass::Static, 1165, "", SS_LEFT, 145, 45, 53, 8},
        {ControlClass::Static, kUnnamed, "Fundamental Parameters File", SS_LEFT, 42, 57, 92, 8},
        {ControlClass::Static, 1166, "", SS_LEFT, 145, 57, 53, 8},
        {ControlClass::Button, IDOK, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 206, 51, 31, 14},
    }};

// The combo box's height of 46 covers its drop-down list as well as the field, and CBS_SORT keeps
// its entries in alphabetical order.
const DialogTemplate kDialog135 = {
    135,
    "Factory Setup",
    kFramed,
    "MS Sans Serif",
    8,
    187,
    107,
    {
        {ControlClass::Static, kUnnamed, "Factory setup (Developer's setup)", SS_CENTER, 7, 7, 173, 8},
        {ControlClass::Static, kUnnamed, "The Factory ID is input", SS_LEFT, 7, 32, 173, 8},
        {ControlClass::Static, kUnnamed, "Factory ID", SS_LEFT, 7, 51, 58, 8},
        {ControlClass::Edit, 1000, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 71, 49, 109, 14},
        {ControlClass::Static, kUnnamed, "Contents of a setting", SS_LEFT, 7, 67, 80, 8},
        {ControlClass::ComboBox, 1901, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT, 91, 66, 48, 46},
        {ControlClass::Button, 1908, "Load", WS_TABSTOP | BS_PUSHBUTTON, 7, 86, 50, 14},
        {ControlClass::Button, IDOK, "Enter", WS_TABSTOP | BS_DEFPUSHBUTTON, 130, 86, 50, 14},
    }};

} // namespace resources
