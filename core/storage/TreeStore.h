// The tree file as Quillet last read or wrote it: its rows (the common past
// a merge needs) and the fingerprint of its bytes, so that a tree another
// program put in its place is noticed before Quillet writes over it.
#pragma once
#include "core/storage/FileFingerprint.h"
#include "core/storage/TreeFile.h"

#include <string>
#include <vector>

class TreeStore {
public:
    explicit TreeStore(std::string treePath) : m_path(std::move(treePath)) {}

    const std::string& path() const { return m_path; }

    // Reads the tree file; what was read becomes the known state.
    TreeLoad load();
    // Reads the tree file as it is now, changing nothing here.
    TreeLoad read() const { return readTreeFile(m_path); }
    // The file on disk is no longer what Quillet last read or wrote: another
    // program changed, replaced or made it. A file removed since is no change
    // to merge: the next write makes it again.
    bool changedOnDisk() const;
    // Writes rows (writeTreeFile, which throws RecordFileError); they become
    // the known state, fingerprinted from the bytes written.
    void write(std::vector<TreeRow> rows);
    // Takes a tree read from disk as the known state without writing it.
    void adopt(const TreeLoad& load);

    // The rows as last read or written, and a count that changes with them.
    const std::vector<TreeRow>& base() const { return m_base; }
    unsigned generation() const { return m_generation; }
    // Whether writing rows would change the file, make it, or make whole a
    // file that was not read whole.
    bool needsWrite(const std::vector<TreeRow>& rows) const
    {
        return !m_known.exists || !m_whole || rows != m_base;
    }

private:
    std::string m_path;
    std::vector<TreeRow> m_base;
    FileFingerprint m_known; // exists is false while no file was read or written
    bool m_whole = true;     // the known file was read to its end
    unsigned m_generation = 0;
};
