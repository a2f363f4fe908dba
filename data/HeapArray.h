// A fixed-size array whose elements live on the heap, with value semantics:
// a copy owns copies of every element. Records with thousands of entries use
// it so that a record held as a local stays small on the stack.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>

template <class T, std::size_t N> class HeapArray {
public:
    HeapArray() : m_items(std::make_unique<T[]>(N)) {}
    HeapArray(const HeapArray& other) : HeapArray() { std::copy(other.begin(), other.end(), begin()); }
    HeapArray& operator=(const HeapArray& other)
    {
        if (this != &other) std::copy(other.begin(), other.end(), begin());
        return *this;
    }
    ~HeapArray() = default;

    static constexpr std::size_t size() { return N; }

    T& operator[](std::size_t index)
    {
        assert(index < N);
        return m_items[index];
    }
    const T& operator[](std::size_t index) const
    {
        assert(index < N);
        return m_items[index];
    }

    T* begin() { return m_items.get(); }
    T* end() { return m_items.get() + N; }
    const T* begin() const { return m_items.get(); }
    const T* end() const { return m_items.get() + N; }

private:
    std::unique_ptr<T[]> m_items;
};
