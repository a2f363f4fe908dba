// What the builders of the view's pages share: the page labels kept by
// their resource number (2600-2659, 2700-2759, 2800-2859), showing an input
// in its font, enabling a set of controls, filling a combo with fixed
// choices, the number texts of the grids, and the change between the
// pages of the group and animal selectors (3 to 6).
#pragma once

#include <initializer_list>

#include "platform/core/CString.h"
#include "platform/gui/WinTypes.h"

class CComboBox;
class CFont;
class CNUVOLEXView;
class CStatic;
class CWnd;

namespace pagecontrols {

// The view's slot of label `id`.
CStatic*& LabelSlot(CNUVOLEXView& view, UINT id);
// Creates label `id` unless it exists.
void CreateLabel(CNUVOLEXView& view, UINT id, const CString& text, const CRect& rect, CFont* font);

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

// Leaves selector page `page` (3 to 6; any other counts as 6), or builds it.
void LeaveSelectorPage(CNUVOLEXView& view, int page);
void BuildSelectorPage(CNUVOLEXView& view, int page);

} // namespace pagecontrols
