/*
 * Gives a dialog program's main window an optional About entry after a separator in its system
 * menu, and its icon at both sizes.
 */
#include "dialogs/ProgramWindow.h"

#include "platform/gui/Menu.h"

namespace programwindow {

void AddAboutEntryAndIcon(CWnd& window, const CString& aboutText, HICON icon)
{
    if (!aboutText.IsEmpty()) {
        if (CMenu* systemMenu = window.GetSystemMenu(FALSE)) {
            systemMenu->AppendMenu(MF_SEPARATOR);
            systemMenu->AppendMenu(MF_STRING, kAboutCommand, aboutText);
        }
    }
    window.SetIcon(icon, TRUE);
    window.SetIcon(icon, FALSE);
}

} // namespace programwindow
