/*
 * Works out where the notebook and its files are, and whether the notebook can be written. The
 * facts about the process are gathered first, apart from the decision, so the choice of the
 * notebook folder depends on nothing but its arguments; the paths are then built from the chosen
 * folder by plain joining. That joining is why folders are passed around with their closing
 * separator. The last step takes the finished paths and the error from opening the tree, and words
 * the reason for a read-only start.
 */
#include "core/storage/DataLocations.h"

#include "core/platform/Encoding.h"
#include "core/platform/FileSystem.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path with repeated separators and "." steps dropped, ending in "/".
// ".." stays as it is: only the system knows what it names through a link.
std::string tidyFolder(const std::string& path)
{
    // Each kept step brings its own leading slash, so "/a//./b" becomes "/a/b/" and "/" stays "/".
    // A relative path would come out absolute, so callers pass only paths that begin with "/".
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        const size_t end = std::min(path.find('/', i), path.size());
        const std::string step = path.substr(i, end - i);
        if (!step.empty() && step != ".")
            out += '/' + step;
        i = end + 1;
    }
    return out + '/';
}

// The parent of a folder ending in "/", also ending in "/"; "/" for "/".
std::string parentFolder(const std::string& dir)
{
    // The search starts before the closing slash: for "/usr/bin/" it begins at index 7 and finds
    // the slash at 4, which gives "/usr/".
    const size_t slash = dir.find_last_of('/', dir.size() >= 2 ? dir.size() - 2 : 0);
    return slash == std::string::npos ? dir : dir.substr(0, slash + 1);
}

} // namespace

DataLocations locationsFor(const std::string& programDir, char separator)
{
    DataLocations l;
    l.programDir = programDir;
    l.notebookDir = programDir;
    l.textFilesPath = programDir + "Text Files" + separator;
    l.optionsPath = programDir + "zoptions.dat";
    l.treePath = programDir + "ztree.dat";
    l.helpPath = programDir + "Quillet.hlp";
    return l;
}

DataLocations locationsFor(const std::string& programDir, const std::string& notebookDir)
{
    // This calls the one-folder overload, which puts every path in the notebook folder; the two
    // that belong to the program are then set again.
    DataLocations l = locationsFor(notebookDir);
    l.programDir = programDir;
    l.helpPath = programDir + "Quillet.hlp";
    // For "/usr/bin/" this is "/usr/share/quillet/Quillet.hlp". When neither file exists, helpPath
    // keeps the place beside the program.
    const std::string installed = parentFolder(programDir) + "share/quillet/Quillet.hlp";
    if (!pathExists(l.helpPath) && pathExists(installed))
        l.helpPath = installed;
    return l;
}

std::string notebookFolder(const NotebookFacts& facts, const std::string& named)
{
    if (!named.empty()) {
        if (named.front() == '/')
            return tidyFolder(named);
        // The two parts are joined without a separator, so currentDir has to end in "/". An
        // unknown current folder gives an empty result, not a fall back to the folders below,
        // since the user asked for another one.
        return facts.currentDir.empty() ? std::string() : tidyFolder(facts.currentDir + named);
    }
    // A folder that holds a notebook counts even when it cannot be written, so existing notes are
    // still found there.
    if ((facts.programDirWritable || facts.programDirHoldsNotebook) && !facts.programDirIsSystem)
        return facts.programDir;
    // A relative or empty value is passed over and the home folder decides.
    if (facts.dataHome && !facts.dataHome->empty() && facts.dataHome->front() == '/')
        return tidyFolder(*facts.dataHome + "/Quillet");
    if (!facts.home.empty() && facts.home.front() == '/')
        return tidyFolder(facts.home + "/.local/share/Quillet");
    return std::string();
}

bool isSystemProgramFolder(const std::string& programDir)
{
    static const char* const systemFolders[] = {"/bin/", "/sbin/", "/usr/bin/", "/usr/sbin/", "/usr/games/",
                                                "/usr/libexec/", "/usr/local/bin/", "/usr/local/sbin/",
                                                "/usr/local/games/"};
    // The comparison is exact, so programDir must be spelled with its closing slash and without
    // extra steps.
    for (const char* folder : systemFolders)
        if (programDir == folder)
            return true;
    // Catches other install prefixes: "/opt/quillet/bin/" counts when "/opt/quillet/share/quillet"
    // is a folder. If stat fails, the folder is not a system one.
    struct stat st {};
    return ::stat((parentFolder(programDir) + "share/quillet").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

NotebookFacts currentNotebookFacts(const std::string& programDir)
{
    NotebookFacts f;
    f.programDir = programDir;
    f.programDirWritable = isWritable(programDir);
    f.programDirHoldsNotebook = pathExists(programDir + "ztree.dat");
    f.programDirIsSystem = isSystemProgramFolder(programDir);
    // Root takes no folder of another user's: its files there would be root's
    // and that user's notes would seem gone or turn read-only.
    const uid_t me = ::geteuid();
    // For any user but root this is true without a look at the path. For root, a path that does
    // not exist fails the test as well.
    const auto ownedByMe = [me](const char* path) {
        struct stat st {};
        return me != 0 || (::stat(path, &st) == 0 && st.st_uid == me);
    };
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && ownedByMe(dataHome))
        f.dataHome = dataHome;
    // When HOME is unset, empty or refused for root, the user database gives the home folder; if
    // that has none either, home stays empty.
    if (const char* home = std::getenv("HOME"); home && home[0] && ownedByMe(home))
        f.home = home;
    else if (const passwd* user = ::getpwuid(me); user && user->pw_dir)
        f.home = user->pw_dir;
    f.currentDir = currentFolder();
    return f;
}

std::string programDirFromCommandLine(const std::string& commandLine)
{
    std::string s = commandLine;

    // Cutting right after the first ".exe" drops a closing quote and every
    // argument together; the first one counts even inside a folder name.
    std::string lower = s;
    // Only ASCII letters change, one byte for one, so a position found in lower is valid in s.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (const size_t p = lower.find(".exe"); p != std::string::npos)
        s.erase(p + 4);

    if (!s.empty() && s.front() == '"')
        s.erase(0, 1);
    // A closing quote is still here only when no ".exe" was found to cut after.
    if (!s.empty() && s.back() == '"')
        s.pop_back();

    // The folder keeps its backslash only when it is a root ("C:\") or when
    // the separator follows another one.
    std::string folder;
    // "C:\Tools\quillet.exe" gives "C:\Tools", and "C:\quillet.exe" gives "C:\" because a colon
    // precedes the separator. A name without any separator leaves the folder empty.
    if (const size_t i = s.find_last_of("\\:"); i != std::string::npos) {
        if (i > 0 && s[i] == '\\' && s[i - 1] != ':' && s[i - 1] != '\\')
            folder = s.substr(0, i);
        else
            folder = s.substr(0, i + 1);
    }
    // Adds the backslash that the cut above dropped, so "C:\Tools" ends as "C:\Tools\" and a root
    // is not given a second one. An empty folder becomes a lone backslash.
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

std::string notebookReadOnlyReason(const DataLocations& locations, int treeOpenError)
{
    // The first reason that applies is the one shown, from the most specific to the most general.
    // ENOENT is not a failure, since a new notebook has no tree file yet; the folder must still be
    // writable for one to be made.
    std::string why;
    if (treeOpenError == EWOULDBLOCK)
        why = userMessage(QCoreApplication::translate("DataLocations", "The tree file %1 is in use by another program."),
                          {locations.treePath});
    else if (treeOpenError != 0 && treeOpenError != ENOENT)
        why = userMessage(QCoreApplication::translate("DataLocations", "The tree file %1 cannot be read: %2."),
                          {locations.treePath, std::strerror(treeOpenError)});
    else if (pathExists(locations.treePath) && !isWritable(locations.treePath))
        why = userMessage(
            QCoreApplication::translate("DataLocations", "The tree file %1 is read-only or belongs to another user."),
            {locations.treePath});
    else if (!isWritable(locations.notebookDir))
        why = userMessage(
            QCoreApplication::translate("DataLocations", "The folder %1 is read-only or belongs to another user."),
            {locations.notebookDir});
    if (why.empty())
        return why;
    return userMessage(QCoreApplication::translate(
                           "DataLocations", "%1\n\nQuillet opens this notebook read-only: nothing in it is changed or saved."),
                       {why});
}
