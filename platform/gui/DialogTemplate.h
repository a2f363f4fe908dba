// Dialog templates: a dialog's caption, style, font, size and controls as
// data. The program's templates are C++ tables in resources/gui; a dialog
// class hands its table to CDialog.
//
// Geometry is in dialog units unless the template says pixels: x and width
// in quarters, y and height in eighths of the dialog font's base units. The
// base units are fixed per font size (6 x 13 pixels for 8 points, scaled with
// the size), not measured from an installed font, so a layout does not move
// with the fonts a machine has.
//
// Example:
//   const DialogTemplate kDialog188 = {
//       188, "Nuvolex Vevevezava System ", DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, "Arial", 8, 187, 79,
//       {
//           {ControlClass::Button, IDOK, "Yes", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 58, 50, 14},
//           {ControlClass::Static, 1264, "Caution!", SS_LEFT, 7, 7, 173, 18},
//       }};
#pragma once

#include <vector>

#include "platform/gui/WinTypes.h"

enum class ControlClass { Button, Edit, Static, ComboBox, ListBox, ScrollBar, Progress };

struct DialogItem {
    ControlClass cls;
    UINT id;          // 0xFFFF for a label nobody addresses
    const char* text; // caption of a button or static, initial text of an edit
    DWORD style;      // the class's style bits and WS_TABSTOP, WS_GROUP, WS_BORDER, ...
    int x;
    int y;
    int cx; // a combo box's height includes its drop-down list
    int cy;
    bool hidden = false; // created without WS_VISIBLE
};

enum class TemplateUnits { Dialog, Pixels };

struct DialogTemplate {
    UINT id;
    const char* caption; // "" for none
    // DS_MODALFRAME | WS_CAPTION | WS_SYSMENU for a framed dialog; WS_POPUP
    // without WS_CAPTION for a caption-less one; WS_VISIBLE shows a modeless
    // dialog as soon as it is created.
    DWORD style;
    const char* fontFace;
    int fontPoints;
    int cx; // client size
    int cy;
    std::vector<DialogItem> items;
    TemplateUnits units = TemplateUnits::Dialog;
};

// Pixels of a template rectangle (x, y, width, height) as (left, top, right, bottom).
CRect DialogUnitsToPixels(const DialogTemplate& tmpl, int x, int y, int cx, int cy);
// The fixed base units of a dialog font size.
CSize DialogBaseUnits(int fontPoints);

namespace pf {

// The program's templates whose definitions are private to their module,
// each listed once by that module (what checks every template goes through).
bool ListTemplate(const DialogTemplate& tmpl);
const std::vector<const DialogTemplate*>& ListedTemplates();

} // namespace pf
