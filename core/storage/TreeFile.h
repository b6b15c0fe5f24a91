// The tree file "ztree.dat" and the rules that give a node its text file name.
// The tree itself lives only in the tree control; these functions work on a
// transient pre-order list of rows, which is all the file format needs.
#pragma once
#include "core/storage/FileFingerprint.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The record each tree node owns: the name of its text file relative to the
// text folder.
struct NodeRecord {
    std::string fileName;
};

// One node in pre-order: its depth (0 for a top-level node), its caption and
// its file name, all as the bytes stored in the file.
struct TreeRow {
    int depth = 0;
    std::string caption;
    std::string fileName;
    bool operator==(const TreeRow&) const = default;
};

struct TreeLoad {
    std::vector<TreeRow> rows; // the nodes read until the end or the first failure
    bool complete = false;      // the file was read to its end and its last record promises no more rows
    int openError = 0;          // why the file could not be opened for reading (locked, no permission); 0 if it was
    FileFingerprint fingerprint; // of the file that was read
};

// Flags of one record: bit 0 has children, bit 1 has no next sibling.
constexpr unsigned char treeHasChildren = 1;
constexpr unsigned char treeLastSibling = 2;

// Reads the tree file with the level reader, for reading only. A missing,
// locked or damaged file gives the rows read before the failure and complete =
// false; so does a file cut right after a record whose flags promise more rows.
TreeLoad readTreeFile(const std::string& path);

// Writes the rows as the tree file; a caption or name longer than the reader
// accepts is refused before anything is written. The new content is written
// beside the file under a fresh hidden name and renamed over it only once it
// is complete and synced, so a crash leaves the old file or the new one,
// whole; a link is written through. A read-only file is not replaced. Returns
// the fingerprint of the bytes written. Throws RecordFileError.
FileFingerprint writeTreeFile(const std::string& path, const std::vector<TreeRow>& rows);

// "ztree.dat.bak" beside the tree file.
std::string treeBackupPath(const std::string& treePath);

// Keeps the tree file's present bytes in its backup file, written aside,
// synced and renamed over an older backup only once whole. Returns the message
// for the user when no backup could be made; the tree file must then not be
// replaced.
std::optional<std::string> backUpTreeFile(const std::string& treePath);

// The bytes writeTreeFile writes, for tests and benchmarks.
std::string encodeTree(const std::vector<TreeRow>& rows);

// The caption cut to the longest string the tree reader accepts
// (maxRecordString bytes), never inside a UTF-8 character.
std::string capCaption(const std::string& caption);

// Longest file name the system takes (NAME_MAX).
constexpr size_t maxFileNameBytes = 255;

// The rename rule's base: the caption less the ten characters that cannot
// stand in a file name, and less NUL bytes, which no system path can hold; an
// empty base or "aux", "prn", "con" (any case) become "New Folder". A base is
// cut short, never inside a UTF-8 character, so that with a number and ".txt"
// it still fits in maxFileNameBytes.
std::string fileNameBase(const std::string& caption);

// The rename rule's base for name, a blank and suffix ("(changed outside
// Quillet)"): when the whole is too long, name is cut, never the suffix, which
// says what the file is.
std::string fileNameBaseWithSuffix(const std::string& name, const std::string& suffix);

// First free name of base + ".txt", base + "2.txt", base + "3.txt", ...: free
// means no file of that name exists in textFilesPath and taken(name) is false.
std::string freeFileName(const std::string& base, const std::string& textFilesPath,
                         const std::function<bool(const std::string&)>& taken);

// A file name from the tree file may only name a file directly inside the text
// folder: not empty, ".", "..", absolute, nor holding "/", "\" or a NUL byte,
// and no longer than maxFileNameBytes, or no note could ever be saved in it.
bool isSafeFileName(const std::string& fileName);

// Gives every row whose fileName is unsafe a safe name made from its caption by
// the rename rule, free among files and the names of the other rows. Returns
// how many rows changed.
int makeFileNamesSafe(std::vector<TreeRow>& rows, const std::string& textFilesPath);
