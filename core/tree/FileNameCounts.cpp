/*
 * Counts holders per name in a linear-probing table whose slots point at strings owned elsewhere.
 * Both add and remove go through find, and a count crossing between one and two adjusts m_shared.
 * An entry whose pointed-at holder leaves early switches to a string in m_copies until add
 * supplies a holder again.
 */
#include "core/tree/FileNameCounts.h"

#include <functional>

uint32_t FileNameCounts::hashOf(std::string_view name)
{
    const uint64_t h = std::hash<std::string_view>{}(name);
    return uint32_t(h ^ (h >> 32));
}

size_t FileNameCounts::find(std::string_view name, uint32_t hash) const
{
    // Needs a non-empty table, or the mask would wrap; remove and count check m_used first. At
    // least half the slots are free, so the probe ends.
    const size_t mask = m_slots.size() - 1;
    size_t i = size_t(hash) & mask;
    while (m_slots[i].name && (m_slots[i].hash != hash || *m_slots[i].name != name))
        i = (i + 1) & mask;
    return i;
}

void FileNameCounts::growTo(size_t capacity)
{
    std::vector<Slot> old(capacity);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
        if (!s.name)
            continue;
        size_t i = size_t(s.hash) & mask;
        while (m_slots[i].name)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

void FileNameCounts::reserve(size_t names)
{
    size_t capacity = m_slots.empty() ? 16 : m_slots.size();
    // With 8 names in 16 slots, one more asks for 18, so the capacity becomes 32.
    while (capacity < 2 * (m_used + names))
        capacity *= 2;
    if (capacity != m_slots.size())
        growTo(capacity);
}

void FileNameCounts::add(const std::string& holder)
{
    // Growing comes before the search because it moves the slots.
    reserve(1);
    const uint32_t hash = hashOf(holder);
    Slot& s = m_slots[find(holder, hash)];
    if (!s.name) {
        s = Slot{&holder, hash, 1};
        ++m_used;
        return;
    }
    if (++s.count == 2)
        ++m_shared;
    if (!m_copies.empty() && m_copies.erase(s.name))
        s.name = &holder; // a holder again: its name serves, the copy goes
}

void FileNameCounts::remove(const std::string& holder)
{
    if (m_used == 0)
        return;
    const size_t i = find(holder, hashOf(holder));
    Slot& s = m_slots[i];
    if (!s.name)
        return;
    if (--s.count == 0) {
        free(i);
        return;
    }
    if (s.count == 1)
        --m_shared;
    // Addresses are compared, not text: another holder leaving does not disturb the pointer.
    if (s.name == &holder) {
        // The holder whose name the slot points at lets go; others still hold it.
        auto copy = std::make_unique<std::string>(holder);
        s.name = copy.get();
        m_copies.emplace(s.name, std::move(copy));
    }
}

void FileNameCounts::free(size_t slot)
{
    if (!m_copies.empty())
        m_copies.erase(m_slots[slot].name);
    // Linear probing: the entries after the freed slot that could live in it
    // move back, so no search ever stops early at a gap.
    const size_t mask = m_slots.size() - 1;
    size_t gap = slot;
    for (size_t j = (gap + 1) & mask; m_slots[j].name; j = (j + 1) & mask) {
        const size_t home = size_t(m_slots[j].hash) & mask;
        // Distances wrap with the mask. With mask 15, gap 4 and j 5, an entry with home 3 gives 2
        // >= 1 and moves; home 5 gives 0 and stays.
        if (((j - home) & mask) >= ((j - gap) & mask)) {
            m_slots[gap] = m_slots[j];
            gap = j;
        }
    }
    m_slots[gap] = Slot{};
    --m_used;
}

int FileNameCounts::count(std::string_view name) const
{
    if (m_used == 0)
        return 0;
    const Slot& s = m_slots[find(name, hashOf(name))];
    return s.name ? s.count : 0;
}

void FileNameCounts::clear()
{
    m_slots.clear();
    m_copies.clear();
    m_used = 0;
    m_shared = 0;
}
