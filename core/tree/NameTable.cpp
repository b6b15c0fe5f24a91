/*
 * Maps names to ints by linear probing; insert and both finds share slotOf, which returns the
 * name's slot or the free slot ending its search. Entries are never removed singly, so probe runs
 * have no gaps to repair.
 */
#include "core/tree/NameTable.h"

#include <functional>

namespace {

uint64_t hashOf(std::string_view name)
{
    return uint64_t(std::hash<std::string_view>{}(name));
}

} // namespace

NameTable::NameTable(size_t expected)
{
    size_t capacity = 16;
    // Keeps the load at half: 8 expected names fit in 16 slots, 9 need 18 and get 32.
    while (capacity < 2 * expected)
        capacity *= 2;
    m_slots.resize(capacity);
}

size_t NameTable::slotOf(std::string_view name, uint64_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    size_t i = size_t(hash) & mask;
    while (m_slots[i].bytes
           && (m_slots[i].hash != hash || std::string_view(m_slots[i].bytes, m_slots[i].length) != name))
        i = (i + 1) & mask;
    return i;
}

void NameTable::grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
        if (!s.bytes)
            continue;
        // The stored hash places the entry without reading its name, and names are already
        // distinct, so the first free slot will do.
        size_t i = size_t(s.hash) & mask;
        while (m_slots[i].bytes)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

std::pair<int*, bool> NameTable::insert(std::string_view name, int value)
{
    // Growth must precede slotOf, or the slot reference below would dangle. It can happen even
    // when the name is already present.
    if (2 * (m_used + 1) > m_slots.size())
        grow();
    const uint64_t hash = hashOf(name);
    Slot& s = m_slots[slotOf(name, hash)];
    if (s.bytes)
        return {&s.value, false};
    // A name's bytes are never null, not even an empty name's: null marks a free slot.
    static const char empty = 0;
    s = Slot{hash, name.data() ? name.data() : &empty, uint32_t(name.size()), value};
    ++m_used;
    return {&s.value, true};
}

int* NameTable::find(std::string_view name)
{
    Slot& s = m_slots[slotOf(name, hashOf(name))];
    return s.bytes ? &s.value : nullptr;
}

const int* NameTable::find(std::string_view name) const
{
    const Slot& s = m_slots[slotOf(name, hashOf(name))];
    return s.bytes ? &s.value : nullptr;
}
