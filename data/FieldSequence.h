// A record's words in the order one data file stores them. The file formats
// list word numbers only (their order, and which words a file version
// holds); the record's field table resolves each number to its member once,
// when the sequence is built.
//
// A sequence built with a prototype record also notes where each field lies
// inside the record, so a pass over thousands of records reaches each field
// directly; fields outside the record object (heap arrays) and sequences
// without a prototype go through the field table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "data/FieldTable.h"

template <class Record> class FieldSequence {
public:
    using Table = fieldtable::FieldTable<Record>;

    explicit FieldSequence(const Table& table, const Record* prototype = nullptr)
        : m_table(&table), m_prototype(prototype)
    {
    }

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
                Append(Entry{&run, rest, word, OffsetOf(run, rest)});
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
        char* base = reinterpret_cast<char*>(&target);
        for (const Entry& e : m_entries) {
            if (e.offset < 0)
                visit(e.word, e.run->at(target, e.index));
            else if (e.run->kind == fieldtable::Kind::Text)
                visit(e.word, fieldtable::FieldRef(*reinterpret_cast<CString*>(base + e.offset)));
            else
                visit(e.word, fieldtable::FieldRef(*reinterpret_cast<std::int32_t*>(base + e.offset)));
        }
    }

    // Calls visit(kind, count) for each run of consecutive words of one kind,
    // touching no record.
    template <class Fn> void VisitKindRuns(Fn&& visit) const
    {
        for (const auto& [kind, count] : m_kindRuns)
            visit(kind, count);
    }

private:
    struct Entry {
        const fieldtable::Run<Record>* run;
        int index;
        int word;
        std::ptrdiff_t offset; // within the record, or -1
    };

    std::ptrdiff_t OffsetOf(const fieldtable::Run<Record>& run, int index) const
    {
        if (!m_prototype) return -1;
        Record& proto = const_cast<Record&>(*m_prototype);
        fieldtable::FieldRef field = run.at(proto, index);
        auto at = field.IsText() ? reinterpret_cast<std::uintptr_t>(&field.Text())
                                 : reinterpret_cast<std::uintptr_t>(&field.Int());
        auto begin = reinterpret_cast<std::uintptr_t>(m_prototype);
        if (at < begin || at >= begin + sizeof(Record)) return -1;
        return static_cast<std::ptrdiff_t>(at - begin);
    }

    void Append(const Entry& e)
    {
        m_entries.push_back(e);
        if (!m_kindRuns.empty() && m_kindRuns.back().first == e.run->kind)
            ++m_kindRuns.back().second;
        else
            m_kindRuns.emplace_back(e.run->kind, 1);
    }

    const Table* m_table;
    const Record* m_prototype;
    std::vector<Entry> m_entries;
    std::vector<std::pair<fieldtable::Kind, int>> m_kindRuns;
};
