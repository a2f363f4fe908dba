// A record's words in the order one data file stores them. The file formats
// list word numbers only (their order, and which words a file version
// holds); the record's field table resolves each number to its member once,
// when the sequence is built, so a pass over thousands of records makes one
// indirect call per field and no search.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "FieldTable.h"

template <class Record> class FieldSequence {
public:
    using Table = fieldtable::FieldTable<Record>;

    explicit FieldSequence(const Table& table) : m_table(&table) {}

    // Appends the words first..last-1 in order.
    FieldSequence& Range(int first, int last)
    {
        for (int w = first; w < last; ++w)
            Word(w);
        return *this;
    }
    FieldSequence& Word(int word)
    {
        int rest = word;
        for (const fieldtable::Run<Record>& run : m_table->Runs()) {
            if (rest < run.count) {
                m_entries.push_back({&run, rest, word});
                return *this;
            }
            rest -= run.count;
        }
        throw std::out_of_range("FieldSequence: no such word");
    }

    int Count() const { return static_cast<int>(m_entries.size()); }

    // Calls visit(word, FieldRef) for each word in sequence order. A pass that
    // only reads the fields may hand in a const record.
    template <class Fn> void Visit(const Record& record, Fn&& visit) const
    {
        Record& target = const_cast<Record&>(record);
        for (const Entry& e : m_entries)
            visit(e.word, e.run->at(target, e.index));
    }

    // Calls visit(word, kind) for each word, touching no record.
    template <class Fn> void VisitKinds(Fn&& visit) const
    {
        for (const Entry& e : m_entries)
            visit(e.word, e.run->kind);
    }

private:
    struct Entry {
        const fieldtable::Run<Record>* run;
        int index;
        int word;
    };
    const Table* m_table;
    std::vector<Entry> m_entries;
};
