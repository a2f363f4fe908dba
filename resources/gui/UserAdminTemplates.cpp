/*
 * Builds four login and user-administration dialog templates. Shared style constants and the
 * Label, Edit and Button helpers fill in the control class, leaving id, text, style and placement
 * to the caller; Edit always starts with empty text and Label defaults to SS_LEFT. The item lists
 * of 133 and 132 come from builder functions that append ten repeated rows, so those two templates
 * are set up when the program starts rather than written out item by item.
 */
#include "resources/gui/UserAdminTemplates.h"

namespace resources {

namespace {

constexpr DWORD kFramed = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kPasswordEdit = kEdit | ES_PASSWORD;
// Read-only edits show stored values; the edits of kSlotEdit are disabled outright.
constexpr DWORD kShownEdit = kEdit | ES_READONLY;
constexpr DWORD kSlotEdit = kEdit | WS_DISABLED;
constexpr DWORD kButton = WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefault = WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr UINT kUnnamed = 0xFFFF;

DialogItem Label(UINT id, const char* text, int x, int y, int cx, int cy, DWORD style = SS_LEFT)
{
    return {ControlClass::Static, id, text, style, x, y, cx, cy};
}

DialogItem Edit(UINT id, DWORD style, int x, int y, int cx, int cy)
{
    return {ControlClass::Edit, id, "", style, x, y, cx, cy};
}

DialogItem Button(UINT id, const char* text, DWORD style, int x, int y, int cx, int cy)
{
    return {ControlClass::Button, id, text, style, x, y, cx, cy};
}

// Thirteen fixed items, the entry fields for one operator with the Reg. and OK buttons, are
// followed by ten slots of six items each, 73 items in all.
std::vector<DialogItem> OperatorRegistrationItems()
{
    std::vector<DialogItem> items = {
        Label(1208, "Operator registration", 7, 7, 317, 18, SS_CENTER),
        Label(kUnnamed, "A Operator's name/ ID / password is inputted.", 7, 30, 317, 8, SS_CENTER),
        Button(1231, "Operator", BS_GROUPBOX, 7, 41, 317, 47),
        Label(1232, "Name", 24, 55, 30, 8),
        Edit(1982, kEdit, 59, 52, 101, 14),
        Label(1233, "Login ID", 24, 70, 30, 8),
        Edit(1060, kEdit, 59, 68, 101, 14),
        Label(1234, "New Password", 163, 57, 53, 8),
        Edit(1064, kPasswordEdit, 217, 52, 107, 14),
        Label(1235, "Confirmation", 163, 71, 40, 8),
        Edit(1068, kPasswordEdit, 217, 68, 107, 14),
        Button(3, "Reg.", kDefault, 162, 92, 50, 14),
        Button(2, "OK", kButton, 274, 92, 50, 14),
    };
    static const char* const kGroupTitles[10] = {"Operator No.1", "Operator No.2", "Operator No.3", "Operator No.4",
                                                 "Operator No.5", "Operator No.6", "Operator No.7", "Operator No.8",
                                                 "Operator No.9", "Operator No.10"};
    static const int kTops[10] = {106, 136, 167, 198, 228, 258, 288, 318, 348, 379};
    // The listed login ids skip 1064 and 1068, which the password fields of the fixed items
    // already use.
    static const UINT kLoginIds[10] = {1061, 1062, 1063, 1065, 1066, 1067, 1069, 1070, 1071, 1072};
    // Slot ids climb in steps of three above the fixed labels 1233 to 1235: slot 1 takes 1236 for
    // its group box and 1237 and 1238 for its labels, slot 10 ends at 1265, and the Delete buttons
    // follow from 1267. For slot 1, y is 106, so its Delete button sits at 116, its labels at 118
    // and its edits at 115.
    for (UINT k = 1; k <= 10; ++k) {
        const int y = kTops[k - 1];
        items.push_back(Button(1233 + 3 * k, kGroupTitles[k - 1], BS_GROUPBOX, 7, y, 317, 30));
        items.push_back(Button(1266 + k, "Delete", kButton, 14, y + 10, 31, 14));
        items.push_back(Label(1234 + 3 * k, "Name", 55, y + 12, 21, 8));
        items.push_back(Edit(k < 10 ? 1982 + k : 1, kSlotEdit, 82, y + 9, 101, 14));
        items.push_back(Label(1235 + 3 * k, "Login ID", 189, y + 12, 30, 8));
        items.push_back(Edit(kLoginIds[k - 1], kSlotEdit, 223, y + 9, 101, 14));
    }
    return items;
}

// Eight fixed items, ten name rows and an OK button; row k gets label 1225 + k and read-only edit
// 1097 + k, so the rows continue the numbering of the "Operator" heading 1225 and the director's
// edit 1097.
std::vector<DialogItem> RegistrationInformationItems()
{
    std::vector<DialogItem> items = {
        Label(1210, "Registration Information", 7, 7, 214, 19, SS_CENTER),
        Label(1222, "Institution Name", 7, 35, 57, 8),
        Edit(1095, kShownEdit, 68, 33, 153, 14),
        Label(1223, "Department Name", 7, 50, 57, 8),
        Edit(1096, kShownEdit, 68, 48, 153, 14),
        Label(1224, "Director name", 7, 65, 57, 8),
        Edit(1097, kShownEdit, 68, 63, 153, 14),
        Label(1225, "Operator", 7, 84, 57, 8),
    };
    // The last row's edit ends at 247, above the OK button at 252.
    static const int kTops[10] = {97, 112, 127, 142, 157, 172, 188, 203, 217, 233};
    for (UINT k = 1; k <= 10; ++k) {
        const int y = kTops[k - 1];
        items.push_back(Label(1225 + k, "Name", 7, y + 2, 57, 8));
        items.push_back(Edit(1097 + k, kShownEdit, 68, y, 153, 14));
    }
    items.push_back(Button(IDOK, "OK", kButton, 171, 252, 50, 14));
    return items;
}

} // namespace

const DialogTemplate kDialog158 = {158,
                                   "Password",
                                   kFramed,
                                   "MS Sans Serif",
                                   8,
                                   151,
                                   71,
                                   {
                                       Label(kUnnamed, "Login ID", 7, 7, 53, 8),
                                       Edit(1163, kEdit, 69, 7, 75, 14),
                                       Label(kUnnamed, "Password", 7, 28, 53, 8),
                                       Edit(1001, kPasswordEdit, 69, 27, 75, 14),
                                       Button(IDOK, "Enter", kDefault, 7, 50, 50, 14),
                                       Button(IDCANCEL, "Cancel", kButton, 94, 50, 50, 14),
                                   }};

const DialogTemplate kDialog130 = {
    130,
    "User Registration",
    kFramed,
    "MS Sans Serif",
    8,
    225,
    219,
    {
        Label(1213, "User Registration", 7, 7, 211, 19, SS_CENTER),
        Label(1215, "Institution Name (*)", 7, 34, 68, 8),
        Edit(1106, kEdit, 76, 33, 142, 14),
        Label(1216, "Department Name (*)", 7, 49, 68, 8),
        Edit(1107, kEdit, 76, 47, 142, 14),
        Label(1222, "(*) Required field", 21, 63, 54, 8),
        Label(1271,
              "Director's Name, Login ID, and Password are required only if you would like to have controlled "
              "access to the software. Otherwise, please leave the fields blank.",
              7, 79, 211, 27),
        Label(1217, "Input a Director's name, ID, and password", 7, 112, 211, 8, SS_CENTER),
        Label(1218, "Name", 7, 128, 30, 8),
        Edit(1108, kEdit, 76, 124, 95, 14),
        Label(1219, "Login ID", 7, 144, 30, 8),
        Edit(1109, kEdit, 76, 140, 95, 14),
        Label(1220, "New Password", 7, 160, 46, 8),
        Edit(1110, kPasswordEdit, 76, 156, 95, 14),
        Label(1221, "Confirmation", 7, 176, 40, 8),
        Edit(1111, kPasswordEdit, 76, 172, 95, 14),
        Button(IDOK, "Reg.", kDefault, 7, 198, 50, 14),
        Button(IDCANCEL, "Cancel", kButton, 168, 198, 50, 14),
    }};

// The slots end at 409 (the last top 379 plus 30), inside the dialog height of 416, and items span
// x 7 to 324 of its width of 331.
const DialogTemplate kDialog133 = {133, "Operator Registration",    kFramed, "MS Sans Serif", 8, 331,
                                   416, OperatorRegistrationItems()};

const DialogTemplate kDialog132 = {132, "Registration Information",    kFramed, "MS Sans Serif", 8, 228,
                                   273, RegistrationInformationItems()};

} // namespace resources
