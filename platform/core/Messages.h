// Message boxes by string-table number, and the fatal path.
//
// The non-GUI code shows messages through a sink: the GUI installs one that
// opens a real message box, tests install one that records and answers.
#pragma once

#include <functional>
#include <string>

#include "platform/core/CString.h"

// Message box styles and answers (the values of the original platform, so
// that stored and compared values keep their meaning).
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The text of a string-table entry; "" when the number is unknown.
CString LoadStringResource(unsigned id);

// The string table the texts come from: the main program's, unless a
// program with a table of its own (the setup launcher, the updater) installs
// it before anything is loaded. Returns the previous one; nullptr restores
// the main program's.
using StringTableLookup = const char* (*)(unsigned id);
StringTableLookup SetStringTable(StringTableLookup table);

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows a message box and returns the button pressed.
    virtual int Show(const CString& text, unsigned type, unsigned stringId) = 0;
};

// Installs a sink; returns the previous one. nullptr restores the default,
// which writes the text to standard error and answers IDOK (or IDYES).
MessageSink* SetMessageSink(MessageSink* sink);
MessageSink* GetMessageSink();

// Shows string-table entry `id`.
int AfxMessageBox(unsigned id, unsigned type = MB_OK);
// Shows a text.
int AfxMessageBox(const CString& text, unsigned type = MB_OK);

// Ends the program after a fatal error with a non-zero exit code. Tests
// install a handler (which must not return: it throws) to observe it.
using FatalHandler = std::function<void(int exitCode)>;
FatalHandler SetFatalHandler(FatalHandler handler);
[[noreturn]] void FatalExit(int exitCode);
