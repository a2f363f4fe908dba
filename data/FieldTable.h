// Field tables: the one description of a record's fields that every data-file
// format reads and writes through.
//
// A record's fields are numbered from 0 ("words"), in the record's own order.
// Every field is a signed 32-bit integer or a text. A record lists its fields
// once, as a table of runs: a run is one member, a scalar (one word) or an
// array (its elements in index order; a two-dimensional array row by row).
// `Record::Fields()` returns that table. Formats use it in two ways:
//   - ForEach(record, first, last, visit) visits words first..last-1 in order,
//     calling visit(word, int32_t&) or visit(word, CString&); a reader of an
//     older file version stops early or skips the words the file lacks.
//   - At(record, word) gives any single word, for formats that store the
//     words in an order of their own (interleaved blocks, swapped records).
// Only the formats know their file order; the tables know only the fields,
// and which of them hold passwords (a format may store those in another form).
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/core/CString.h"
#include "data/HeapArray.h"

namespace fieldtable {

enum class Kind : std::uint8_t { Integer, Text };

// One field of a record.
class FieldRef {
public:
    FieldRef(std::int32_t& value) : m_int(&value) {}
    // Unsigned fields (packed dates) are stored as the same 32 bits.
    FieldRef(std::uint32_t& value) : m_int(reinterpret_cast<std::int32_t*>(&value)) {}
    FieldRef(CString& text) : m_text(&text) {}

    Kind GetKind() const { return m_text ? Kind::Text : Kind::Integer; }
    bool IsText() const { return m_text != nullptr; }
    // A text the table marks as a password.
    bool IsPassword() const { return m_password; }
    FieldRef& MarkPassword(bool password = true)
    {
        m_password = password;
        return *this;
    }
    // Where the field lies, to tell one field from another.
    const void* Address() const { return m_text ? static_cast<const void*>(m_text) : static_cast<const void*>(m_int); }
    std::int32_t& Int() const
    {
        assert(m_int);
        return *m_int;
    }
    CString& Text() const
    {
        assert(m_text);
        return *m_text;
    }

private:
    std::int32_t* m_int = nullptr;
    CString* m_text = nullptr;
    bool m_password = false;
};

// One field of a record that is only read.
class ConstFieldRef {
public:
    explicit ConstFieldRef(FieldRef field) : m_field(field) {}
    Kind GetKind() const { return m_field.GetKind(); }
    bool IsText() const { return m_field.IsText(); }
    bool IsPassword() const { return m_field.IsPassword(); }
    const std::int32_t& Int() const { return m_field.Int(); }
    const CString& Text() const { return m_field.Text(); }

private:
    FieldRef m_field;
};

// Element type and number of words of a member's declared type.
template <class T> struct Shape;
template <> struct Shape<std::int32_t> {
    using Element = std::int32_t;
    static constexpr int count = 1;
};
template <> struct Shape<std::uint32_t> {
    using Element = std::uint32_t;
    static constexpr int count = 1;
};
template <> struct Shape<CString> {
    using Element = CString;
    static constexpr int count = 1;
};
template <class T, std::size_t N> struct Shape<T[N]> {
    using Element = typename Shape<T>::Element;
    static constexpr int count = static_cast<int>(N) * Shape<T>::count;
};
template <class T, std::size_t N> struct Shape<std::array<T, N>> : Shape<T[N]> {
};
template <class T, std::size_t N> struct Shape<HeapArray<T, N>> : Shape<T[N]> {
};

template <class Member>
inline constexpr Kind KindOf = std::is_same_v<typename Shape<Member>::Element, CString> ? Kind::Text : Kind::Integer;

inline FieldRef Element(std::int32_t& value, int)
{
    return value;
}
inline FieldRef Element(std::uint32_t& value, int)
{
    return value;
}
inline FieldRef Element(CString& text, int)
{
    return text;
}
// Element i of an array, counting the words of nested arrays row by row.
template <class Array> FieldRef Element(Array& array, int index)
{
    constexpr int inner = Shape<std::remove_reference_t<decltype(array[0])>>::count;
    return Element(array[static_cast<std::size_t>(index / inner)], index % inner);
}

// A run of consecutive words: one member, or (written by hand) several
// arrays whose elements alternate.
template <class Record> struct Run {
    std::string_view name;
    Kind kind;
    int count;
    FieldRef (*at)(Record& record, int index);
};

template <class Record> class FieldTable {
public:
    constexpr explicit FieldTable(std::span<const Run<Record>> runs) : m_runs(runs)
    {
        for (const Run<Record>& run : runs)
            m_count += run.count;
    }

    constexpr int Count() const { return m_count; }
    constexpr std::span<const Run<Record>> Runs() const { return m_runs; }

    FieldRef At(Record& record, int word) const
    {
        const auto [run, index] = Locate(word);
        return run->at(record, index);
    }
    ConstFieldRef At(const Record& record, int word) const
    {
        return ConstFieldRef(At(const_cast<Record&>(record), word));
    }
    Kind KindAt(int word) const { return Locate(word).first->kind; }

    // Calls visit(word, field) for the words first..last-1 in order; field is
    // an int32_t& or a CString& (const references for a const record).
    template <class R, class Visit> void ForEach(R& record, int first, int last, Visit&& visit) const
    {
        static_assert(std::is_same_v<std::remove_const_t<R>, Record>);
        auto& target = const_cast<Record&>(record);
        int word = 0;
        for (const Run<Record>& run : m_runs) {
            if (word >= last) return;
            if (word + run.count > first) {
                for (int i = std::max(0, first - word); i < run.count && word + i < last; ++i) {
                    FieldRef field = run.at(target, i);
                    if constexpr (std::is_const_v<R>) {
                        if (field.IsText())
                            visit(word + i, std::as_const(field.Text()));
                        else
                            visit(word + i, std::as_const(field.Int()));
                    } else {
                        if (field.IsText())
                            visit(word + i, field.Text());
                        else
                            visit(word + i, field.Int());
                    }
                }
            }
            word += run.count;
        }
    }
    template <class R, class Visit> void ForEach(R& record, Visit&& visit) const
    {
        ForEach(record, 0, m_count, std::forward<Visit>(visit));
    }

private:
    std::pair<const Run<Record>*, int> Locate(int word) const
    {
        assert(word >= 0 && word < m_count);
        for (const Run<Record>& run : m_runs) {
            if (word < run.count) return {&run, word};
            word -= run.count;
        }
        return {nullptr, 0};
    }

    std::span<const Run<Record>> m_runs;
    int m_count = 0;
};

} // namespace fieldtable

// The run of one member of a record, named as declared.
#define NUVOLEX_FIELD(Record, member)                                                                                  \
    ::fieldtable::Run<Record>                                                                                          \
    {                                                                                                                  \
#member, ::fieldtable::KindOf < decltype(Record::member)>,                                                     \
            ::fieldtable::Shape < decltype(Record::member)> ::count,                                                   \
            [](Record & record, int index) { return ::fieldtable::Element(record.member, index); }                     \
    }
// The same for a member that holds passwords (every element when an array).
#define NUVOLEX_PASSWORD_FIELD(Record, member)                                                                         \
    ::fieldtable::Run<Record>                                                                                          \
    {                                                                                                                  \
#member, ::fieldtable::KindOf < decltype(Record::member)>,                                                     \
            ::fieldtable::Shape < decltype(Record::member)> ::count,                                                   \
            [](Record & record, int index) { return ::fieldtable::Element(record.member, index).MarkPassword(); }      \
    }
