// The synthetic notebooks the benchmarks and scripts/perf-notebook.py work on:
// N nodes under 10 top-level nodes, each branch 4 to 6 levels deep, captions
// "Note <k>" in pre-order, and notes of plain lines ending in CR LF.
#pragma once
#include "core/storage/TreeFile.h"

#include <string>
#include <vector>

namespace synthetic {

// Fills budget nodes below a node at depth, spread evenly over at most
// branch children per node, never deeper than maxDepth - 1.
inline void fill(std::vector<TreeRow>& rows, long long budget, int depth, int maxDepth, long long branch)
{
    if (budget <= 0 || depth + 1 >= maxDepth)
        return;
    const long long children = std::min(budget, branch);
    const long long below = budget - children;
    for (long long i = 0; i < children; ++i) {
        const std::string caption = "Note " + std::to_string(rows.size() + 1);
        rows.push_back({depth + 1, caption, caption + ".txt"});
        fill(rows, below / children + (i < below % children ? 1 : 0), depth + 1, maxDepth, branch);
    }
}

inline std::vector<TreeRow> rows(long long n)
{
    std::vector<TreeRow> out;
    out.reserve(size_t(n));
    const long long top = std::min<long long>(10, n);
    for (long long t = 0; t < top; ++t) {
        const long long size = n / top + (t < n % top ? 1 : 0);
        const int maxDepth = 4 + int(t % 3); // levels in this branch, the top-level node included
        // The smallest branching whose levels below the top hold size - 1 nodes.
        long long branch = 1;
        for (;; ++branch) {
            long long cap = 0, level = 1;
            for (int l = 1; l < maxDepth; ++l)
                cap += (level *= branch);
            if (cap >= size - 1)
                break;
        }
        const std::string caption = "Note " + std::to_string(out.size() + 1);
        out.push_back({0, caption, caption + ".txt"});
        fill(out, size - 1, 0, maxDepth, branch);
    }
    return out;
}

// Text for note k of about the given number of bytes (whole lines, CR LF line
// ends).
inline std::string noteBytes(long long k, size_t bytes)
{
    std::string s;
    s.reserve(bytes + 80);
    for (int line = 1; s.size() < bytes; ++line)
        s += "Line " + std::to_string(line) + " of note " + std::to_string(k)
             + ": the quick brown fox jumps over the lazy dog.\r\n";
    return s;
}

} // namespace synthetic
