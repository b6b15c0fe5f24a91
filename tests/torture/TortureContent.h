// The two trees and the two notes the crash torture alternates between. They
// differ in size, so a save cut short could never pass for either.
#pragma once
#include "core/storage/TreeFile.h"

#include <string>
#include <vector>

inline std::vector<TreeRow> tortureTree(int which)
{
    if (which == 0)
        return {{0, "ToDo", "ToDo.txt"}, {1, "Work", "Work.txt"}, {1, "Home", "Home.txt"}, {0, "Misc", "Misc.txt"}};
    std::vector<TreeRow> rows;
    for (int i = 0; i < 400; ++i) {
        const std::string name = "Node " + std::to_string(i);
        rows.push_back({i % 5, name, name + ".txt"});
    }
    return rows;
}

inline std::string tortureNote(int which)
{
    std::string text;
    const int lines = which == 0 ? 60 : 4000;
    for (int i = 0; i < lines; ++i)
        text += (which == 0 ? "short note, line " : "the long note, line number ") + std::to_string(i) + "\r\n";
    return text;
}

constexpr const char* tortureNoteName = "Note.txt";

// The rename torture: a tree whose last node's file is renamed back and forth
// between these two names; the note keeps tortureNote(0).
constexpr const char* tortureRenameNames[2] = {"Before.txt", "After.txt"};

inline std::vector<TreeRow> tortureRenameTree(int which)
{
    std::vector<TreeRow> rows = tortureTree(0);
    rows.push_back({0, "Renamed", tortureRenameNames[which]});
    return rows;
}
