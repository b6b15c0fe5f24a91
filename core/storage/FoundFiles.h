// Files in a notebook that no tree names: note files that came from outside
// Quillet (restored from the desktop's trash, a sync tool's conflict copy, a
// copy left by an interrupted rename), and the copies of the tree file a sync
// tool leaves when two machines changed it at once.
#pragma once
#include <functional>
#include <string>
#include <vector>

// The caption of the folder that gathers found notes.
inline constexpr const char* foundNotesCaption = "Found Notes";

// Names of the regular, non-hidden ".txt" files (any letter case) directly in
// textFilesPath for which named(name) is false, sorted by their bytes. Links,
// folders and other kinds are left alone.
std::vector<std::string> unnamedNoteFiles(const std::string& textFilesPath,
                                          const std::function<bool(const std::string& name)>& named);

// The caption a found note gets: its file name without ".txt".
std::string foundNoteCaption(const std::string& fileName);

// Names of the tree file's conflict copies in the notebook folder
// ("ztree.sync-conflict-*.dat", "ztree (conflicted copy*).dat",
// "ztree (*'s conflicted copy*).dat"), regular files only, sorted.
std::vector<std::string> treeConflictCopies(const std::string& notebookDir);
