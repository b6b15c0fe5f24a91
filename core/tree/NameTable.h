// A table from names to numbers for the work over whole trees (a merge, the
// reshaping of the tree shown): open addressing over the bytes of strings the
// caller keeps in place while the table is in use, so that a tree of a
// million nodes costs no second copy of its names and no allocation per name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

class NameTable {
public:
    explicit NameTable(size_t expected = 0);

    // The number of name; value is put in when name is not there yet. The
    // second is whether it was put in. The pointer holds until the next insert.
    std::pair<int*, bool> insert(std::string_view name, int value);
    // The number of name, or nullptr.
    int* find(std::string_view name);
    const int* find(std::string_view name) const;
    size_t size() const { return m_used; }

private:
    struct Slot {
        uint64_t hash = 0;
        const char* bytes = nullptr; // null: the slot is free
        uint32_t length = 0;
        int value = 0;
    };
    size_t slotOf(std::string_view name, uint64_t hash) const;
    void grow();

    std::vector<Slot> m_slots; // a power of two long, at most half used
    size_t m_used = 0;
};
