// Shared plumbing of the fuzz targets: one temporary data folder for the
// whole run, the fatal path throwing instead of ending the process, and the
// check that turns a broken promise into a finding.
//
// A fatal exit after a read error is an expected outcome of a damaged file;
// a crash, a sanitizer report, a hang, or a failed FUZZ_CHECK is a finding.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/FieldSequence.h"
#include "data/FieldTable.h"
#include "tests/support/TestEnvironment.h"

class CSystemData;

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : fuzzsupport::Fail(#cond, __FILE__, __LINE__))

namespace fuzzsupport {

[[noreturn]] void Fail(const char* what, const char* file, int line);

// The temporary data folder (ALLUSERSPROFILE points at it) with the throwing
// fatal handler installed; set up on first use, removed at exit.
const testsupport::TempDataFolder& Folder();

// A record as a fresh one stands, restored in place. The targets keep their
// records for the whole run: a new record costs megabytes of new pages,
// which would make every run many times slower.
CSystemData& ClearedRecord(CSystemData& record);
// Only the parts the User Registration File fills (the registration and the
// system block), or the Fundamental Parameters File (the fundamentals):
// the in-memory targets restore no more than their reader can change.
CSystemData& ClearedRegistration(CSystemData& record);
CSystemData& ClearedFundamentals(CSystemData& record);

// A record as a fresh one stands (what the Cleared... calls restore).
const CSystemData& Fresh();

// Whether every field of `table` holds the same in both records: checks
// that a failed read left a record alone without encoding all of it. (Each
// record type has one table here.)
template <class Record> bool SameFields(const fieldtable::FieldTable<Record>& table, const Record& a, const Record& b)
{
    static const std::unique_ptr<Record> prototype = std::make_unique<Record>();
    static const FieldSequence<Record> all = FieldSequence<Record>(table, prototype.get()).All();
    static std::vector<fieldtable::FieldRef> fields;
    fields.clear();
    all.Visit(a, [&](int, fieldtable::FieldRef f) { fields.push_back(f); });
    size_t i = 0;
    bool same = true;
    all.Visit(b, [&](int, fieldtable::FieldRef y) {
        const fieldtable::FieldRef& x = fields[i++];
        same = same && (x.IsText() ? x.Text() == y.Text() : x.Int() == y.Int());
    });
    return same;
}

} // namespace fuzzsupport
