// A record's fields in the order one data file stores them. The file formats
// name the fields by their members (their order, and which of them a file
// version holds); each member is resolved once, when the sequence is built,
// from its address in a prototype record to its place in the field table.
// Only a sequence of the whole table (All) needs no prototype.
//
// The sequence also notes where each field lies inside the record, so a pass
// over thousands of records reaches each field directly; fields outside the
// record object (heap arrays) and sequences without a prototype go through
// the field table.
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

    // Every field of the table, in its order.
    FieldSequence& All() { return Range(0, m_table->Count()); }
    // Every element of a member (nested arrays row by row).
    template <class M> FieldSequence& Member(M Record::*member)
    {
        for (int i = 0; i < fieldtable::Shape<M>::count; ++i)
            Element(member, i);
        return *this;
    }
    // Element `index` of an array member (nested arrays counted row by row).
    template <class M> FieldSequence& Element(M Record::*member, int index)
    {
        if (index < 0 || index >= fieldtable::Shape<M>::count)
            throw std::out_of_range("FieldSequence: no such element");
        return Word(WordOf(member, index));
    }
    // The members first through last, as the field table orders them.
    template <class F, class L> FieldSequence& Members(F Record::*first, L Record::*last)
    {
        const int from = WordOf(first, 0);
        const int to = WordOf(last, fieldtable::Shape<L>::count - 1);
        if (to < from) throw std::logic_error("FieldSequence: members out of table order");
        return Range(from, to + 1);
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
                visit(e.word,
                      fieldtable::FieldRef(*reinterpret_cast<CString*>(base + e.offset)).MarkPassword(e.password));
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
        bool password;
    };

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
                Append(Entry{&run, rest, word, OffsetOf(run, rest), PasswordAt(run, rest)});
                return *this;
            }
            rest -= run.count;
        }
        throw std::out_of_range("FieldSequence: no such word");
    }

    // The table's word of element `index` of a member, found by the element's
    // address in the prototype. Element i of a member is run index i unless
    // the run interleaves several members; those are searched whole.
    template <class M> int WordOf(M Record::*member, int index) const
    {
        if (!m_prototype) throw std::logic_error("FieldSequence: members need a prototype record");
        Record& proto = const_cast<Record&>(*m_prototype);
        const void* target = fieldtable::Element(proto.*member, index).Address();
        int word = 0;
        for (const fieldtable::Run<Record>& run : m_table->Runs()) {
            if (index < run.count && run.at(proto, index).Address() == target) return word + index;
            word += run.count;
        }
        word = 0;
        for (const fieldtable::Run<Record>& run : m_table->Runs()) {
            for (int i = 0; i < run.count; ++i)
                if (run.at(proto, i).Address() == target) return word + i;
            word += run.count;
        }
        throw std::out_of_range("FieldSequence: the member is not in the field table");
    }

    bool PasswordAt(const fieldtable::Run<Record>& run, int index) const
    {
        if (run.kind != fieldtable::Kind::Text) return false;
        // Any record tells the mark; without a prototype, the table is asked on each visit anyway.
        if (!m_prototype) return false;
        return run.at(const_cast<Record&>(*m_prototype), index).IsPassword();
    }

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
