#include "core/tree/TreeMerge.h"

#include "core/tree/NameTable.h"

#include <algorithm>
#include <deque>
#include <list>
#include <optional>
#include <unordered_map>

namespace {

constexpr int none = -1;

// Every node of the three trees under a number for its key: its file name,
// and for a second node of the same file name in one tree (a tree written
// elsewhere may have one) the name with a NUL and its count, which no file
// name holds.
class Keys {
public:
    explicit Keys(size_t expected) : m_ids(expected) { m_fileNames.reserve(expected); }
    // The key of the count-th node (from 1) of one tree with this file name.
    // The names are the rows' own, which outlive the keys.
    int idOf(const std::string& fileName, int count)
    {
        if (count > 1) {
            m_repeated.push_back(fileName + '\0' + std::to_string(count));
            const auto [id, added] = m_ids.insert(m_repeated.back(), int(m_fileNames.size()));
            if (added)
                m_fileNames.push_back(&fileName);
            else
                m_repeated.pop_back();
            return *id;
        }
        const auto [id, added] = m_ids.insert(fileName, int(m_fileNames.size()));
        if (added)
            m_fileNames.push_back(&fileName);
        return *id;
    }
    int count() const { return int(m_fileNames.size()); }
    const std::string& fileName(int key) const { return *m_fileNames[size_t(key)]; }

private:
    NameTable m_ids;
    std::vector<const std::string*> m_fileNames;
    std::deque<std::string> m_repeated; // the keys of repeated names, in place while the table points at them
};

// One tree as nodes with parents and ordered children.
struct Shape {
    struct Node {
        int key;
        int parent; // node index, none at the top level
        int rank;   // place among its siblings
        const std::string* caption;
    };
    std::vector<Node> nodes;
    std::vector<std::vector<int>> children; // by node; the top level in the last slot
    std::vector<int> nodeOfKey;             // by key; none when the tree lacks it

    Shape(const std::vector<TreeRow>& rows, Keys& keys)
    {
        nodes.reserve(rows.size());
        children.resize(rows.size() + 1);
        // How often each file name was met so far, by the key of its first node.
        std::unordered_map<int, int> repeats;
        std::vector<bool> met;
        std::vector<int> path;
        for (const TreeRow& r : rows) {
            const size_t depth = std::min<size_t>(size_t(std::max(r.depth, 0)), path.size());
            path.resize(depth);
            const int id = int(nodes.size());
            const int parent = path.empty() ? none : path.back();
            std::vector<int>& siblings = children[slotOf(parent)];
            int key = keys.idOf(r.fileName, 1);
            if (size_t(key) >= met.size())
                met.resize(size_t(key) + 1 + met.size() / 2, false);
            if (met[size_t(key)])
                key = keys.idOf(r.fileName, ++repeats.try_emplace(key, 1).first->second);
            else
                met[size_t(key)] = true;
            nodes.push_back({key, parent, int(siblings.size()), &r.caption});
            siblings.push_back(id);
            path.push_back(id);
        }
    }
    void index(int keyCount)
    {
        nodeOfKey.assign(size_t(keyCount), none);
        for (size_t i = 0; i < nodes.size(); ++i)
            nodeOfKey[size_t(nodes[i].key)] = int(i);
    }

    size_t slotOf(int parent) const { return parent == none ? children.size() - 1 : size_t(parent); }
    int find(int key) const { return nodeOfKey[size_t(key)]; }
    bool has(int key) const { return find(key) != none; }
    // The key of the node's parent, none at the top level.
    int parentKey(int key) const
    {
        const int p = nodes[size_t(find(key))].parent;
        return p == none ? none : nodes[size_t(p)].key;
    }
    const std::string& caption(int key) const { return *nodes[size_t(find(key))].caption; }
};

// Keys the side moved against base: another parent, or another order among
// the siblings both share (those off a longest run kept in base's order).
std::vector<bool> movedKeys(const Shape& base, const Shape& side, int keyCount)
{
    std::vector<bool> moved(size_t(keyCount), false);
    std::vector<int> keys, ranks, tails, tailAt, previous;
    for (const std::vector<int>& kids : side.children) {
        keys.clear();
        ranks.clear();
        for (const int id : kids) {
            const int key = side.nodes[size_t(id)].key;
            if (!base.has(key))
                continue;
            if (base.parentKey(key) != side.parentKey(key)) {
                moved[size_t(key)] = true;
                continue;
            }
            keys.push_back(key);
            ranks.push_back(base.nodes[size_t(base.find(key))].rank);
        }
        // Longest increasing run of ranks (patience sorting), remembered so
        // the nodes off it are the ones that moved.
        tails.clear();
        tailAt.clear();
        previous.assign(ranks.size(), none);
        for (size_t i = 0; i < ranks.size(); ++i) {
            const size_t pos = size_t(std::lower_bound(tails.begin(), tails.end(), ranks[i]) - tails.begin());
            if (pos == tails.size()) {
                tails.push_back(ranks[i]);
                tailAt.push_back(int(i));
            } else {
                tails[pos] = ranks[i];
                tailAt[pos] = int(i);
            }
            previous[i] = pos == 0 ? none : tailAt[pos - 1];
        }
        std::vector<bool> inRun(ranks.size(), false);
        for (int i = tailAt.empty() ? none : tailAt.back(); i != none; i = previous[size_t(i)])
            inRun[size_t(i)] = true;
        for (size_t i = 0; i < keys.size(); ++i)
            if (!inRun[i])
                moved[size_t(keys[i])] = true;
    }
    return moved;
}

enum Side { Ours, Theirs, Base };

struct Kept {
    Side place;                 // whose parent and order the node takes
    const std::string* caption; // the caption it keeps
};

} // namespace

TreeMergeResult mergeTrees(const std::vector<TreeRow>& baseRows, const std::vector<TreeRow>& oursRows,
                           const std::vector<TreeRow>& theirsRows,
                           const std::function<bool(const std::string& fileName)>& fileExists,
                           const std::function<bool(const std::string& fileName)>& staleWithoutFile)
{
    Keys keys(oursRows.size() + theirsRows.size() / 8 + 16);
    Shape ours(oursRows, keys), theirs(theirsRows, keys), base(baseRows, keys);
    const int count = keys.count();
    for (Shape* s : {&ours, &theirs, &base})
        s->index(count);
    const std::vector<bool> movedOurs = movedKeys(base, ours, count), movedTheirs = movedKeys(base, theirs, count);
    const Shape* shapes[3] = {&ours, &theirs, &base};

    TreeMergeResult result;
    std::vector<std::optional<Kept>> kept{size_t(count)};
    const auto changed = [&](const Shape& side, const std::vector<bool>& moved, int key) {
        return moved[size_t(key)] || side.caption(key) != base.caption(key);
    };
    // Keys are numbered in the order ours, theirs, base, so the result's
    // list of nodes kept for their files follows that order too.
    for (int key = 0; key < count; ++key) {
        const bool o = ours.has(key), t = theirs.has(key), b = base.has(key);
        if (o && t) {
            Kept both{Ours, &ours.caption(key)};
            if (b) {
                if (!movedOurs[size_t(key)] && movedTheirs[size_t(key)])
                    both.place = Theirs;
                if (ours.caption(key) == base.caption(key))
                    both.caption = &theirs.caption(key);
            }
            kept[size_t(key)] = both;
        } else if (o || t) {
            const Side side = o ? Ours : Theirs;
            if (o)
                result.lackedByTheirs.push_back(keys.fileName(key));
            const Shape& s = *shapes[side];
            if (!b && side == Theirs && staleWithoutFile && !fileExists(keys.fileName(key))
                && staleWithoutFile(keys.fileName(key)))
                continue; // kept only if a node under it is
            const bool keep = !b || changed(s, side == Ours ? movedOurs : movedTheirs, key);
            if (keep || fileExists(keys.fileName(key))) {
                kept[size_t(key)] = Kept{side, &s.caption(key)};
                if (!keep)
                    result.keptForFile.push_back(keys.fileName(key));
            }
        } else if (fileExists(keys.fileName(key))) {
            // Removed on both sides, yet its file is there.
            kept[size_t(key)] = Kept{Base, &base.caption(key)};
            result.keptForFile.push_back(keys.fileName(key));
        }
    }

    // A node's parent on its side is kept too, in that side's place.
    std::vector<int> work;
    for (int key = 0; key < count; ++key)
        if (kept[size_t(key)])
            work.push_back(key);
    while (!work.empty()) {
        const int key = work.back();
        work.pop_back();
        const Shape& s = *shapes[kept[size_t(key)]->place];
        const int parent = s.parentKey(key);
        if (parent == none || kept[size_t(parent)])
            continue;
        kept[size_t(parent)] = Kept{kept[size_t(key)]->place, &s.caption(parent)};
        work.push_back(parent);
    }

    // Placing the nodes can close a loop (each side moved one node into the
    // other): a node of such a loop takes ours' place instead, or the top level.
    std::vector<bool> atTop(size_t(count), false);
    const auto placeParent = [&](int key) {
        return atTop[size_t(key)] ? none : shapes[kept[size_t(key)]->place]->parentKey(key);
    };
    std::vector<int> parentOf(size_t(count), none);
    for (int key = 0; key < count; ++key)
        if (kept[size_t(key)])
            parentOf[size_t(key)] = placeParent(key);
    for (bool loops = true; loops;) {
        loops = false;
        std::vector<char> state(size_t(count), 0); // 1 on the walk now, 2 known to reach the top
        std::vector<int> walk;
        for (int start = 0; start < count && !loops; ++start) {
            if (!kept[size_t(start)])
                continue;
            walk.clear();
            int at = start;
            while (at != none && state[size_t(at)] == 0) {
                state[size_t(at)] = 1;
                walk.push_back(at);
                at = parentOf[size_t(at)];
            }
            if (at != none && state[size_t(at)] == 1) {
                // A loop through at: move one of its nodes that is not in ours' place.
                int pick = at;
                for (int n = parentOf[size_t(at)]; n != at; n = parentOf[size_t(n)])
                    if (kept[size_t(n)]->place != Ours)
                        pick = n;
                Kept& moved = *kept[size_t(pick)];
                const int oursParent = ours.has(pick) ? ours.parentKey(pick) : none;
                if (moved.place != Ours && ours.has(pick) && (oursParent == none || kept[size_t(oursParent)]))
                    moved.place = Ours;
                else
                    atTop[size_t(pick)] = true;
                parentOf[size_t(pick)] = placeParent(pick);
                loops = true;
            }
            for (const int w : walk)
                state[size_t(w)] = 2;
        }
    }

    // The children of each parent: ours' nodes in ours' order, then each node
    // placed by another side after its nearest earlier sibling there that is
    // already in the list (first when none is).
    using Children = std::list<int>;
    std::vector<Children> lists{size_t(count) + 1}; // by parent key; the top level in the last slot
    const auto listOf = [&](int parent) -> Children& { return lists[parent == none ? size_t(count) : size_t(parent)]; };
    std::vector<Children::iterator> where{size_t(count)};
    std::vector<bool> placed(size_t(count), false);
    for (const Side side : {Ours, Theirs, Base}) {
        const Shape& s = *shapes[side];
        for (const std::vector<int>& kids : s.children) {
            for (const int id : kids) {
                const int key = s.nodes[size_t(id)].key;
                if (!kept[size_t(key)] || placed[size_t(key)])
                    continue;
                const bool top = atTop[size_t(key)];
                if (top ? side != Ours && ours.has(key) : kept[size_t(key)]->place != side)
                    continue;
                const int parent = parentOf[size_t(key)];
                Children& list = listOf(parent);
                auto at = list.end();
                if (side != Ours && !top) {
                    at = list.begin();
                    for (int r = s.nodes[size_t(id)].rank - 1; r >= 0; --r) {
                        const int before = s.nodes[size_t(kids[size_t(r)])].key;
                        if (placed[size_t(before)] && parentOf[size_t(before)] == parent) {
                            at = std::next(where[size_t(before)]);
                            break;
                        }
                    }
                }
                where[size_t(key)] = list.insert(at, key);
                placed[size_t(key)] = true;
            }
        }
    }

    // Out in pre-order, without recursion: a tree may be very deep.
    std::vector<std::pair<Children::const_iterator, Children::const_iterator>> stack;
    stack.emplace_back(listOf(none).begin(), listOf(none).end());
    while (!stack.empty()) {
        auto& [it, end] = stack.back();
        if (it == end) {
            stack.pop_back();
            continue;
        }
        const int key = *it++;
        result.rows.push_back({int(stack.size()) - 1, *kept[size_t(key)]->caption, keys.fileName(key)});
        const Children& kids = listOf(key);
        if (!kids.empty())
            stack.emplace_back(kids.begin(), kids.end());
    }

    // Nothing changed here: the tree on disk as it is, unless a node had to
    // be kept for its file.
    if (oursRows == baseRows && result.keptForFile.empty())
        result.rows = theirsRows;
    return result;
}
