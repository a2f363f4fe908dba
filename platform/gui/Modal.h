// Modal loops (dialogs, message boxes, file and print dialogs) and the hook
// through which tests answer them.
//
// Every modal runs through one loop: the focus leaves the owner's control
// synchronously when the modal opens (so its kill-focus runs with the new
// focus already set) and comes back to it when the modal closes.
#pragma once

#include <functional>

#include "platform/core/CString.h"
#include "platform/gui/WinTypes.h"

class QDialog;
class QObject;
class CWnd;
class MessageSink;

namespace pf {

enum class ModalKind { Dialog, MessageBox, FileDialog, PrintDialog };

struct ModalEvent {
    ModalKind kind;
    UINT id;         // template number of a dialog, string number of a message box (0: free text)
    CString text;    // message box text
    UINT type;       // message box style (MB_*)
    QDialog* window; // the modal window, on screen
    CWnd* wnd;       // the CDialog of a dialog
    // Ends the modal with a result in the caller's terms (IDOK, IDYES, ...).
    std::function<void(int)> close;
};

// Called inside each modal loop once the modal is on screen. A test hook
// drives or answers it; nullptr leaves the modals to the user.
using ModalHook = std::function<void(ModalEvent&)>;
ModalHook SetModalHook(ModalHook hook);

// Runs `window` modally; returns the result its loop ended with.
int RunModal(QDialog* window, ModalEvent event);
// Whether a modal loop runs now.
bool InModalLoop();
// Runs `action` from the event loop once no modal loop runs: soon when none
// does, else once the outermost one has ended. Dropped when `context` has
// gone by then.
void WhenNoModalLoop(QObject* context, std::function<void()> action);

// Shows message boxes as real modal boxes with caption string AFX_IDS_APP_TITLE.
MessageSink* GuiMessageSink();

} // namespace pf
