/*
 * Holds two dialog templates as constant data: 186 lists three possible causes of a communication
 * failure, each a radio button with its advice in a static text below it, and 192 gives two points
 * of caution about the USB cable. Both are framed modal dialogs in Arial 8 whose only button, OK,
 * carries IDCANCEL.
 */
#include "resources/gui/CommTemplates.h"

namespace resources {

namespace {

constexpr DWORD kFramed = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;

} // namespace

const DialogTemplate kDialog186 = {
    186,
    "Communication Error",
    kFramed,
    "Arial",
    8,
    285,
    156,
    {
        {ControlClass::Button, IDCANCEL, "OK", WS_TABSTOP | BS_PUSHBUTTON, 228, 135, 50, 14},
        {ControlClass::Static, 0xFFFF, "Communication Error is most likely due to one of the following 3 reasons.",
         SS_LEFT | WS_DISABLED, 7, 7, 271, 8, true},
        {ControlClass::Button, 1164, "Case 1: There is no effective communication port.",
         WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 7, 22, 271, 10},
        {ControlClass::Button, 1165, "Case2: The USB communication device is not connected.", BS_AUTORADIOBUTTON, 7, 62,
         271, 10},
        {ControlClass::Button, 1166, "Case3: The pump is not properly seated", BS_AUTORADIOBUTTON, 7, 97, 271, 10},
        {ControlClass::Static, 1263,
         "Please use the windows Device Manager to ensure the USB Communication Driver is installed and working "
         "corrrectly.",
         SS_LEFT | WS_GROUP, 18, 35, 260, 24},
        {ControlClass::Static, 1261, "Please check that USB Communication device and your PC are connected correctly.",
         SS_LEFT, 18, 75, 260, 19},
        {ControlClass::Static, 1262, "Please check that USB Communication device and your PC are connected correctly.",
         SS_LEFT, 18, 110, 260, 21},
    }};

const DialogTemplate kDialog192 = {
    192,
    "Nuvolex Vevevezava System",
    kFramed,
    "Arial",
    8,
    251,
    74,
    {
        {ControlClass::Button, IDCANCEL, "OK", WS_TABSTOP | BS_PUSHBUTTON, 194, 53, 50, 14},
        {ControlClass::Static, 1268,
         "* Please ensure the cable connection between the USB Communication Device and the PC is correct.", SS_LEFT, 7,
         7, 237, 21},
        {ControlClass::Static, 1269,
         "* Do NOT disconnect the USB Communication Device while the pump in the unit as it may damage the pump.",
         SS_LEFT, 7, 29, 237, 22},
    }};

} // namespace resources
