// What the builders of the view's pages share: the start of a build, the
// page labels kept by their resource number (2600-2659, 2700-2759,
// 2800-2859) and the study's values among them, showing an input in its
// font, enabling a set of controls, filling a combo with fixed choices, the
// number texts of the grids, the check of a row's ID, and the change between
// the pages of the group and animal selectors (3 to 6).
#pragma once

#include <initializer_list>

#include "platform/core/CString.h"
#include "platform/gui/WinTypes.h"

class CComboBox;
class CFont;
class CNUVOLEXView;
class CProtocolHeader;
class CStatic;
class CWnd;

namespace pagecontrols {

// The start of every page build: the page becomes the current one, the
// view's background is painted afresh and the page counts as being built.
void BeginPageBuild(CNUVOLEXView& view, int page);

// A label of a page's table: its number, text and place.
struct Label {
    UINT id;
    const char* text;
    CRect rect;
};

// The view's slot of label `id`.
CStatic*& LabelSlot(CNUVOLEXView& view, UINT id);
// Creates label `id` unless it exists.
void CreateLabel(CNUVOLEXView& view, UINT id, const CString& text, const CRect& rect, CFont* font);
// The study's name, number, compound and concentration at the top of a page
// (labels 2700 to 2703).
void CreateStudyValues(CNUVOLEXView& view, const CProtocolHeader& header);

// Shows an input that exists in `font`; ShowAt moves it first.
void Show(CWnd* input, CFont* font);
void ShowAt(CWnd* input, CFont* font, int x, int y, int width, int height);
// Enables or disables the controls that exist.
void SetEnabled(std::initializer_list<CWnd*> controls, bool enabled);
// Empties a combo that exists and adds the choices in order.
void FillChoices(CComboBox* combo, std::initializer_list<const char*> items);

// "12", and a volume in whole ul: "12(ul)".
CString Number(long long n);
CString Volume(int ul);

// The check of a grid row's ID field (1 to 16 characters) when it loses the
// focus, unless another check runs or the focus goes to "Cancel" or to the
// row's copy button: a bad text keeps the focus in `edit` after its message.
void ValidateIdField(CNUVOLEXView& view, CString& text, CWnd* edit, CWnd* copyButton);

// Leaves selector page `page` (3 to 6; any other counts as 6), or builds it.
void LeaveSelectorPage(CNUVOLEXView& view, int page);
void BuildSelectorPage(CNUVOLEXView& view, int page);

} // namespace pagecontrols
