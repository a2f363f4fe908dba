// What the shell and user-administration dialogs share: loading the data
// files into a record of the caller's, the field-length checks with their
// messages, Enter moving like Tab, and the end of the program when a
// drawing tool cannot be had.
#pragma once

#include <memory>

#include "data/ScratchRecord.h"
#include "platform/core/CString.h"
#include "platform/gui/WinTypes.h"

class CSystemData;

namespace dialogsupport {

// A record of this thread (see ScratchRecord.h) reset to its defaults with
// the User Registration File and the Fundamental Parameters File loaded (and
// the working protocol when asked).
// A file that cannot be read ends the program after its message.
SystemRecord LoadSystemRecord(bool withProtocol = false);
// Writes the User Registration File from the record.
void SaveRegistration(const CSystemData& record);
// LoadSystemRecord with the working protocol; StoreProtocol writes it back.
SystemRecord LoadProtocol();
void StoreProtocol(const CSystemData& record);

// "There are too few characters. The number of the minimum characters is <n> characters."
CString TooShortMessage(int minimum);
// "There are too many characters. The number of the maximum characters is <n> characters."
CString TooLongMessage(int maximum);
// A field longer than `maximum`: shows the too-long message, cuts the field
// to its first `maximum` characters and returns FALSE. Otherwise TRUE.
BOOL CheckMaximum(CString& field, int maximum);
// CheckMaximum after a minimum: a shorter field shows the too-short message,
// keeps its text and gives FALSE.
BOOL CheckLength(CString& field, int minimum, int maximum);

// Turns a key-down of Enter into Tab, so that Enter moves to the next control.
void EnterMovesLikeTab(MSG* msg);

// A pen or a brush the system cannot give: the message, then the program ends.
[[noreturn]] void PenFailed();
[[noreturn]] void BrushFailed();

} // namespace dialogsupport
