// The synthetic notebooks the benchmarks and scripts/perf-notebook.py work on:
// N nodes under 10 top-level nodes, each branch 4 to 6 levels deep, captions
// "Note <k>" in pre-order, and notes of plain lines ending in CR LF.
#pragma once
#include "storage/NTreeData.h"

#include <string>
#include <vector>

namespace Synthetic {

// Fills the Budget nodes below a node at Depth, spread evenly over at most
// Branch children per node, never deeper than MaxDepth - 1.
inline void Fill(std::vector<TTreeRow>& Rows, long long Budget, int Depth, int MaxDepth, long long Branch)
{
    if (Budget <= 0 || Depth + 1 >= MaxDepth)
        return;
    const long long Children = std::min(Budget, Branch);
    const long long Below = Budget - Children;
    for (long long I = 0; I < Children; ++I) {
        const std::string Caption = "Note " + std::to_string(Rows.size() + 1);
        Rows.push_back({Depth + 1, Caption, Caption + ".txt"});
        Fill(Rows, Below / Children + (I < Below % Children ? 1 : 0), Depth + 1, MaxDepth, Branch);
    }
}

inline std::vector<TTreeRow> Rows(long long N)
{
    std::vector<TTreeRow> Out;
    Out.reserve(size_t(N));
    const long long Top = std::min<long long>(10, N);
    for (long long T = 0; T < Top; ++T) {
        const long long Size = N / Top + (T < N % Top ? 1 : 0);
        const int MaxDepth = 4 + int(T % 3); // levels in this branch, the top-level node included
        // The smallest branching whose levels below the top hold Size - 1 nodes.
        long long Branch = 1;
        for (;; ++Branch) {
            long long Cap = 0, Level = 1;
            for (int L = 1; L < MaxDepth; ++L)
                Cap += (Level *= Branch);
            if (Cap >= Size - 1)
                break;
        }
        const std::string Caption = "Note " + std::to_string(Out.size() + 1);
        Out.push_back({0, Caption, Caption + ".txt"});
        Fill(Out, Size - 1, 0, MaxDepth, Branch);
    }
    return Out;
}

// About Bytes bytes of text (whole lines, CR LF line ends) for note K.
inline std::string NoteBytes(long long K, size_t Bytes)
{
    std::string S;
    S.reserve(Bytes + 80);
    for (int Line = 1; S.size() < Bytes; ++Line)
        S += "Line " + std::to_string(Line) + " of note " + std::to_string(K)
             + ": the quick brown fox jumps over the lazy dog.\r\n";
    return S;
}

} // namespace Synthetic
