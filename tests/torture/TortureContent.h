// The two trees and the two notes the crash torture alternates between. They
// differ in size, so a save cut short could never pass for either.
#pragma once
#include "storage/NTreeData.h"

#include <string>
#include <vector>

inline std::vector<TTreeRow> TortureTree(int Which)
{
    if (Which == 0)
        return {{0, "ToDo", "ToDo.txt"}, {1, "Work", "Work.txt"}, {1, "Home", "Home.txt"}, {0, "Misc", "Misc.txt"}};
    std::vector<TTreeRow> Rows;
    for (int I = 0; I < 400; ++I) {
        const std::string Name = "Node " + std::to_string(I);
        Rows.push_back({I % 5, Name, Name + ".txt"});
    }
    return Rows;
}

inline std::string TortureNote(int Which)
{
    std::string Text;
    const int Lines = Which == 0 ? 60 : 4000;
    for (int I = 0; I < Lines; ++I)
        Text += (Which == 0 ? "short note, line " : "the long note, line number ") + std::to_string(I) + "\r\n";
    return Text;
}

constexpr const char* TortureNoteName = "Note.txt";
