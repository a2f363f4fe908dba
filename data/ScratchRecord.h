// Records for the operations of one thread. Every operation works on a whole
// CSystemData of its own (several megabytes) and reads the data files into
// it afresh; building and freeing one per operation would make each cost
// depend on what the allocator did before. So the records are kept: a
// thread takes one, resets it in place, and gives it back when the handle
// goes out of scope. An operation that calls another one while it holds its
// record gets a second record, so nested operations never share one.
#pragma once

#include <memory>

class CSystemData;

namespace scratchrecord {

// Hands the record back to the pool of the thread that lets it go (a
// record built elsewhere and handed over joins the pool too).
struct GiveBack {
    GiveBack() = default;
    GiveBack(std::default_delete<CSystemData>) {}
    void operator()(CSystemData* record) const noexcept;
};

using Handle = std::unique_ptr<CSystemData, GiveBack>;

// A record of this thread, reset to its defaults (ResetToDefaults, so the
// versions of the system files on disk are checked as ever).
Handle Take();

// A record of this thread as its last user left it, for a caller that sets
// every block it reads itself.
Handle TakeAsIs();

// Lets go of the records this thread keeps (the next Take builds one).
void DropKept();

// How many records this thread keeps for reuse, and how many it built.
int KeptCount();
int BuiltCount();

} // namespace scratchrecord

// A record an operation holds while it works.
using SystemRecord = scratchrecord::Handle;
