// How many nodes of the tree name each note file, so that "does another node
// name this file" costs one look-up on a tree of a million nodes. A table of
// open addressing that stores no second copy of a name: each entry points at
// the name its first holder keeps, and only when that holder lets go while
// others still hold the name does the entry keep a copy of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FileNameCounts {
public:
    FileNameCounts() = default;
    FileNameCounts(const FileNameCounts&) = delete;
    FileNameCounts& operator=(const FileNameCounts&) = delete;

    // holder is a holder's own name: it must stay where it is, unchanged,
    // until the same string is given to remove.
    void add(const std::string& holder);
    void remove(const std::string& holder);
    // How many holders hold the name.
    int count(std::string_view name) const;
    // Whether any name has more than one holder.
    bool anyShared() const { return m_shared > 0; }
    // The number of names held.
    size_t size() const { return m_used; }
    // Room for names more names without growing on the way.
    void reserve(size_t names);
    void clear();

private:
    // Sixteen bytes: the table costs 16 to 32 bytes a name.
    struct Slot {
        const std::string* name = nullptr; // a holder's, or one of m_copies; null: the slot is free
        uint32_t hash = 0;
        int32_t count = 0;
    };
    static uint32_t hashOf(std::string_view name);
    size_t find(std::string_view name, uint32_t hash) const; // the slot holding name, or the free slot where it would go
    void growTo(size_t capacity);
    void free(size_t slot);

    std::vector<Slot> m_slots; // a power of two long, at most half used
    size_t m_used = 0;
    size_t m_shared = 0;
    // The names whose first holders let go while others still hold them.
    std::unordered_map<const std::string*, std::unique_ptr<std::string>> m_copies;
};
