/*
 * Loading and writing each replace the known rows, fingerprint and completeness together and raise
 * the generation, giving changedOnDisk one state to compare against.
 */
#include "core/storage/TreeStore.h"

#include <sys/stat.h>

TreeLoad TreeStore::load()
{
    TreeLoad load = read();
    adopt(load);
    return load;
}

bool TreeStore::changedOnDisk() const
{
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0)
        return false;
    return !stillMatches(m_path, m_known);
}

void TreeStore::write(std::vector<TreeRow> rows)
{
    // A throw here leaves every member as it was.
    m_known = writeTreeFile(m_path, rows);
    m_base = std::move(rows);
    m_whole = true;
    ++m_generation;
}

void TreeStore::adopt(const TreeLoad& load)
{
    m_base = load.rows;
    m_known = load.fingerprint;
    m_whole = load.complete;
    ++m_generation;
}
