/*
 * Lists files in a notebook folder by name and kind, for notes that no tree names and for conflict
 * copies of the tree. Both searches share one folder scan and differ only in the name test they
 * hand to it. A folder that cannot be opened gives an empty list, the same as one with no matches.
 */
#include "core/storage/FoundFiles.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace {

bool endsWithTxt(const std::string& name)
{
    if (name.size() < 4)
        return false;
    // Only ASCII capitals are lowered, so the result does not depend on the locale.
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext == ".txt";
}

// Every regular file's name directly in folder for which keep(name) holds.
std::vector<std::string> regularFiles(const std::string& folder, const std::function<bool(const std::string&)>& keep)
{
    std::vector<std::string> out;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return out;
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (!keep(name))
            continue;
        bool regular = e->d_type == DT_REG;
        // Some file systems do not report the kind in the entry. The stat does not follow links,
        // so a link to a regular file is left out here just as it is by d_type.
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            regular = ::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
        }
        if (regular)
            out.push_back(name);
    }
    ::closedir(dir);
    // readdir gives no fixed order.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

std::vector<std::string> unnamedNoteFiles(const std::string& textFilesPath,
                                          const std::function<bool(const std::string& name)>& named)
{
    return regularFiles(textFilesPath, [&](const std::string& name) {
        // The caller's test runs last, so it sees only visible names ending in ".txt".
        return !name.empty() && name[0] != '.' && endsWithTxt(name) && !named(name);
    });
}

std::string foundNoteCaption(const std::string& fileName)
{
    return endsWithTxt(fileName) ? fileName.substr(0, fileName.size() - 4) : fileName;
}

std::vector<std::string> treeConflictCopies(const std::string& notebookDir)
{
    static const char* const patterns[] = {"ztree.sync-conflict-*.dat", "ztree (conflicted copy*).dat",
                                           "ztree (*'s conflicted copy*).dat"};
    return regularFiles(notebookDir, [](const std::string& name) {
        // Matching is by case, and the parentheses stand for themselves: "ztree (laptop's
        // conflicted copy 2).dat" fits the third pattern, while "ztree.dat" fits none.
        return std::any_of(std::begin(patterns), std::end(patterns),
                           [&](const char* p) { return ::fnmatch(p, name.c_str(), FNM_PERIOD) == 0; });
    });
}
