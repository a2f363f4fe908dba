// What the dialog programs (the setup launcher and the updater) do alike
// with their main window: the "About" entry of its system menu and its icon.
#pragma once

#include "platform/core/CString.h"
#include "platform/gui/Wnd.h"

namespace programwindow {

// The command of the "About" entry; the system keeps a command's low four bits.
inline constexpr UINT kAboutCommand = 16;

// Appends a separator and the "About" entry with `aboutText` to the window's
// system menu (nothing when the text is empty), then gives the window its
// icon, large and small.
void AddAboutEntryAndIcon(CWnd& window, const CString& aboutText, HICON icon);

// A system command is the "About" entry's.
inline bool IsAboutCommand(UINT command)
{
    return (command & 0xFFF0) == kAboutCommand;
}

} // namespace programwindow
