/*
 * Routes message boxes and string lookups through replaceable globals: a string-table function
 * pointer, a message sink that defaults to a standard-error writer, and an optional fatal handler.
 */
#include "platform/core/Messages.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "resources/StringTable.h"

namespace {

StringTableLookup g_table = resources::FindString;

} // namespace

CString LoadStringResource(unsigned id)
{
    const char* text = g_table(id);
    return CString(text ? text : "");
}

StringTableLookup SetStringTable(StringTableLookup table)
{
    return std::exchange(g_table, table ? table : resources::FindString);
}

namespace {

class StderrSink : public MessageSink {
public:
    int Show(const CString& text, unsigned type, unsigned) override
    {
        std::fprintf(stderr, "%s\n", text.GetString());
        // The low four bits hold the button style, so MB_YESNO | MB_ICONQUESTION (0x24) gives 4
        // and answers IDYES.
        unsigned buttons = type & 0xF;
        return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
    }
};

StderrSink g_defaultSink;
MessageSink* g_sink = &g_defaultSink;
FatalHandler g_fatal;

} // namespace

MessageSink* SetMessageSink(MessageSink* sink)
{
    // The default sink is reported as nullptr, so passing the result back restores it.
    MessageSink* previous = g_sink == &g_defaultSink ? nullptr : g_sink;
    g_sink = sink ? sink : &g_defaultSink;
    return previous;
}

MessageSink* GetMessageSink()
{
    return g_sink;
}

int AfxMessageBox(unsigned id, unsigned type)
{
    return g_sink->Show(LoadStringResource(id), type, id);
}

int AfxMessageBox(const CString& text, unsigned type)
{
    return g_sink->Show(text, type, 0);
}

FatalHandler SetFatalHandler(FatalHandler handler)
{
    FatalHandler previous = std::move(g_fatal);
    g_fatal = std::move(handler);
    return previous;
}

void FatalExit(int exitCode)
{
    if (g_fatal) g_fatal(exitCode);
    // Reached only when no handler is set or the handler returns.
    std::fflush(nullptr);
    std::exit(exitCode);
}
