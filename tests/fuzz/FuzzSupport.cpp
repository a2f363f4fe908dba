/*
 * Holds the shared fuzz helpers. A failed check prints its place and aborts the run. One temporary
 * data folder is set up on first use, after the test environment is installed. One fresh record,
 * built once, is what every Cleared... call copies back into a kept record; the system block is
 * copied word by word through its field table, as text or as an integer, whichever each field is.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>

#include "data/SystemData.h"

namespace fuzzsupport {

void Fail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
    // Aborting makes the fuzzer report a broken check as a crash finding.
    std::abort();
}

const testsupport::TempDataFolder& Folder()
{
    // The lambda runs once, so the environment is installed before the folder exists.
    static const testsupport::TempDataFolder& folder = []() -> const testsupport::TempDataFolder& {
        testsupport::InstallTestEnvironment();
        static testsupport::TempDataFolder f;
        std::filesystem::create_directories(f.DataFile(""));
        return f;
    }();
    return folder;
}

const CSystemData& Fresh()
{
    static const std::unique_ptr<CSystemData> fresh = std::make_unique<CSystemData>();
    return *fresh;
}

namespace {

void ClearSystemBlock(CSystemData& record)
{
    const CSystemData* fresh = &Fresh();
    const auto& system = CSystemData::SystemBlockFields();
    for (int word = 0; word < system.Count(); ++word) {
        fieldtable::FieldRef to = system.At(record, word);
        // The const cast picks the const At overload, which returns a ConstFieldRef.
        fieldtable::ConstFieldRef from = system.At(static_cast<const CSystemData&>(*fresh), word);
        if (to.IsText())
            to.Text() = from.Text();
        else
            to.Int() = from.Int();
    }
}

} // namespace

CSystemData& ClearedRegistration(CSystemData& record)
{
    ClearSystemBlock(record);
    record.m_registration = Fresh().m_registration;
    return record;
}

CSystemData& ClearedFundamentals(CSystemData& record)
{
    record.m_fundamentals = Fresh().m_fundamentals;
    return record;
}

CSystemData& ClearedRecord(CSystemData& record)
{
    const CSystemData* fresh = &Fresh();
    ClearSystemBlock(record);
    record.m_registration = fresh->m_registration;
    record.m_header = fresh->m_header;
    // Groups are an array, so they are copied element by element.
    std::copy(std::begin(fresh->m_groups), std::end(fresh->m_groups), std::begin(record.m_groups));
    record.m_animals = fresh->m_animals;
    record.m_fundamentals = fresh->m_fundamentals;
    record.m_working = fresh->m_working;
    record.m_pumpSettings = fresh->m_pumpSettings;
    return record;
}

} // namespace fuzzsupport
