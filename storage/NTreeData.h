// The tree file "ztree.dat" and the rules that give a node its text file name.
// The tree itself lives only in the tree control; these functions work on a
// transient pre-order list of rows, which is all the file format needs.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The record each tree node owns: the name of its text file relative to the
// text folder.
struct TTreeData {
    std::string FileName;
};

// One node in pre-order: its depth (0 for a top-level node), its caption and
// its file name, all as the bytes stored in the file.
struct TTreeRow {
    int Depth = 0;
    std::string Caption;
    std::string FileName;
    bool operator==(const TTreeRow&) const = default;
};

struct TTreeLoad {
    std::vector<TTreeRow> Rows; // the nodes read until the end or the first failure
    bool Complete = false;      // the file was opened and read to its end without failure
};

// Flags of one record: bit 0 has children, bit 1 has no next sibling.
constexpr unsigned char TreeHasChildren = 1;
constexpr unsigned char TreeLastSibling = 2;

// Reads the tree file with the level reader. A missing, locked or damaged file
// gives the rows read before the failure and Complete = false.
TTreeLoad ReadTreeFile(const std::string& Path);

// Writes the rows as the tree file. The new content is written beside the file
// and renamed over it only once it is complete and synced, so a crash leaves
// the old file or the new one, whole. Throws ENFile.
void WriteTreeFile(const std::string& Path, const std::vector<TTreeRow>& Rows);

// The bytes WriteTreeFile writes, for tests and benchmarks.
std::string EncodeTree(const std::vector<TTreeRow>& Rows);

// Longest file name the system takes (NAME_MAX).
constexpr size_t MaxFileNameBytes = 255;

// The rename rule's base: the caption less the ten characters that cannot
// stand in a file name, and less NUL bytes, which no system path can hold; an
// empty base or "aux", "prn", "con" (any case) become "New Folder". A base is
// cut short, never inside a UTF-8 character, so that with a number and ".txt"
// it still fits in MaxFileNameBytes.
std::string FileNameBase(const std::string& Caption);

// First free name of base + ".txt", base + "2.txt", base + "3.txt", ...: free
// means no file of that name exists in TextFilesPath and Taken(name) is false.
std::string FreeFileName(const std::string& Base, const std::string& TextFilesPath,
                         const std::function<bool(const std::string&)>& Taken);

// A file name from the tree file may only name a file directly inside the text
// folder: not empty, ".", "..", absolute, nor holding "/", "\" or a NUL byte,
// and no longer than MaxFileNameBytes, or no note could ever be saved in it.
bool IsSafeFileName(const std::string& FileName);

// Gives every row whose FileName is unsafe a safe name made from its caption by
// the rename rule, free among files and the names of the other rows. Returns
// how many rows changed.
int MakeFileNamesSafe(std::vector<TTreeRow>& Rows, const std::string& TextFilesPath);
