/*
 * Keeps a stack of heap-built records for each thread and hands them out as handles whose deleter
 * pushes them back. TakeAsIs reuses the most recently returned record, or builds one and counts
 * it. Take also resets it. The deleter deletes a record once eight are kept or the push throws.
 */
#include "data/ScratchRecord.h"

#include <vector>

#include "data/SystemData.h"

namespace scratchrecord {

namespace {

struct Pool {
    std::vector<std::unique_ptr<CSystemData>> kept;
    int built = 0;
};

Pool& ThisThread()
{
    // thread_local gives each thread its own pool, so no locking is needed, and a handle returns
    // its record to the pool of whichever thread destroys it.
    thread_local Pool pool;
    return pool;
}

} // namespace

void GiveBack::operator()(CSystemData* record) const noexcept
{
    if (!record) return;
    Pool& pool = ThisThread();
    // More than nested operations ever hold at once: let it go.
    constexpr size_t kMostKept = 8;
    if (pool.kept.size() >= kMostKept) {
        delete record;
        return;
    }
    try {
        pool.kept.emplace_back(record);
    } catch (...) {
        delete record; // no room to keep it: let it go
    }
}

Handle TakeAsIs()
{
    Pool& pool = ThisThread();
    std::unique_ptr<CSystemData> record;
    if (pool.kept.empty()) {
        record = std::make_unique<CSystemData>();
        ++pool.built;
    } else {
        record = std::move(pool.kept.back());
        pool.kept.pop_back();
    }
    // release moves ownership into the GiveBack handle, so the local unique_ptr deletes nothing on
    // return.
    return Handle(record.release());
}

Handle Take()
{
    Handle record = TakeAsIs();
    record->ResetToDefaults();
    return record;
}

void DropKept()
{
    ThisThread().kept.clear();
}

int KeptCount()
{
    return static_cast<int>(ThisThread().kept.size());
}

int BuiltCount()
{
    return ThisThread().built;
}

} // namespace scratchrecord
