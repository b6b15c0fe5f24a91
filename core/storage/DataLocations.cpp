#include "core/storage/DataLocations.h"

#include "core/platform/FileSystem.h"

#include <cerrno>
#include <cstring>

DataLocations locationsFor(const std::string& programDir, char separator)
{
    DataLocations l;
    l.programDir = programDir;
    l.textFilesPath = programDir + "Text Files" + separator;
    l.optionsPath = programDir + "zoptions.dat";
    l.treePath = programDir + "ztree.dat";
    l.helpPath = programDir + "Quillet.hlp";
    return l;
}

std::string programDirFromCommandLine(const std::string& commandLine)
{
    std::string s = commandLine;

    // Cutting right after the first ".exe" drops a closing quote and every
    // argument together; the first one counts even inside a folder name.
    std::string lower = s;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (const size_t p = lower.find(".exe"); p != std::string::npos)
        s.erase(p + 4);

    if (!s.empty() && s.front() == '"')
        s.erase(0, 1);
    if (!s.empty() && s.back() == '"')
        s.pop_back();

    // The folder keeps its backslash only when it is a root ("C:\") or when
    // the separator follows another one.
    std::string folder;
    if (const size_t i = s.find_last_of("\\:"); i != std::string::npos) {
        if (i > 0 && s[i] == '\\' && s[i - 1] != ':' && s[i - 1] != '\\')
            folder = s.substr(0, i);
        else
            folder = s.substr(0, i + 1);
    }
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

std::string notebookReadOnlyReason(const DataLocations& locations, int treeOpenError)
{
    std::string why;
    if (treeOpenError == EWOULDBLOCK)
        why = "The tree file " + locations.treePath + " is in use by another program.";
    else if (treeOpenError != 0 && treeOpenError != ENOENT)
        why = "The tree file " + locations.treePath + " cannot be read: " + std::strerror(treeOpenError) + ".";
    else if (pathExists(locations.treePath) && !isWritable(locations.treePath))
        why = "The tree file " + locations.treePath + " is read-only or belongs to another user.";
    else if (!isWritable(locations.programDir))
        why = "The folder " + locations.programDir + " is read-only or belongs to another user.";
    if (why.empty())
        return why;
    return why + "\n\nQuillet opens this notebook read-only: nothing in it is changed or saved.";
}
