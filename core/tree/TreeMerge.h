// Two trees of one notebook, merged: the tree Quillet holds and the tree
// another program (a sync tool, a second machine) put into the tree file,
// against the tree as Quillet last read or wrote it. A node is known by its
// file name, so a caption edit or a move does not make it another node.
//
// The rules, for each node:
//   - added on either side: kept, where that side put it;
//   - removed on one side and unchanged on the other: removed;
//   - removed on one side but moved or renamed on the other: kept;
//   - moved or renamed on one side only: that side's place or caption; on
//     both: ours;
//   - never dropped while its note file exists: a node one side removed whose
//     file is still there is kept, and reported, so that it can go once the
//     file does (a sync tool brings the new tree before it removes the files);
//   - a parent of a kept node is kept.
#pragma once
#include "core/storage/TreeFile.h"

#include <functional>
#include <string>
#include <vector>

struct TreeMergeResult {
    std::vector<TreeRow> rows;
    // File names of nodes that ours has and theirs lacks: when such a file
    // goes later, the other tree had good reason to lack the node.
    std::vector<std::string> lackedByTheirs;
    // File names of nodes that a side removed and that stay only because
    // their note file exists.
    std::vector<std::string> keptForFile;
};

// base: the tree as last read or written; ours: the tree in Quillet; theirs:
// the tree on disk now. fileExists(fileName) tells whether the note file is
// there. An empty base merges two trees without a common past: every node of
// either is kept. When ours is base, the result is theirs (with any node kept
// for its file).
// A node only theirs has whose file does not exist is left out when
// staleWithoutFile(fileName) says so (unless a node kept under it needs it):
// a tree that does not descend from ours (a conflict copy, the winner of a
// sync tool's conflict) then brings back no node that was removed or renamed
// here, and no text is lost, since a node without a file holds none.
TreeMergeResult mergeTrees(const std::vector<TreeRow>& base, const std::vector<TreeRow>& ours,
                           const std::vector<TreeRow>& theirs,
                           const std::function<bool(const std::string& fileName)>& fileExists,
                           const std::function<bool(const std::string& fileName)>& staleWithoutFile = {});
