#include "core/platform/Trash.h"

#include "core/platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Percent-encodes everything but the unreserved characters and "/", as the
// information file's Path key wants it.
std::string encodePath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~' || c == '/') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A folder of our own: made when missing, never a link.
bool ensureFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Moves path into trash; shownPath is what the information file records.
bool trashInto(const std::string& trash, const std::string& path, const std::string& shownPath)
{
    if (!ensureFolder(trash) || !ensureFolder(trash + "/files") || !ensureFolder(trash + "/info"))
        return false;
    std::string base = path.substr(path.find_last_of('/') + 1);
    // Room for ".trashinfo" and a number within the system's name limit.
    if (base.size() > 230) {
        size_t cut = 230;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    const size_t dot = base.find_last_of('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    const std::string ext = stem.size() == base.size() ? "" : base.substr(dot);

    char date[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string info = "[Trash Info]\nPath=" + encodePath(shownPath) + "\nDeletionDate=" + date + "\n";

    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? base : stem + "." + std::to_string(n) + ext;
        const std::string infoPath = trash + "/info/" + name + ".trashinfo", filePath = trash + "/files/" + name;
        // The information file claims the name; it is written first, so a
        // crash never leaves a file in the trash that cannot be put back.
        if (const int error = writeNewFile(infoPath, info); error == EEXIST)
            continue;
        else if (error != 0)
            return false;
        if (pathExists(filePath)) {
            removeFile(infoPath);
            continue;
        }
        if (::rename(path.c_str(), filePath.c_str()) != 0) {
            removeFile(infoPath);
            return false;
        }
        syncFolderOf(filePath);
        syncFolderOf(path);
        return true;
    }
    return false;
}

} // namespace

std::string homeTrashPath()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/Trash";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/Trash";
}

bool moveToTrash(const std::string& path)
{
    struct stat st {};
    if (path.empty() || path[0] != '/' || ::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    const std::string home = homeTrashPath();
    // The user's own trash when it is on the file's file system, so the move
    // is a rename; made along the way when missing.
    makeFoldersOf(home + "/");
    struct stat homeSt {};
    const std::string homeParent = home.substr(0, home.find_last_of('/'));
    if (::stat(homeParent.c_str(), &homeSt) == 0 && homeSt.st_dev == st.st_dev)
        return trashInto(home, path, path);

    // Otherwise ".Trash-<uid>" at the top of the file's file system, with the
    // path recorded relative to that top.
    std::string top = path.substr(0, path.find_last_of('/'));
    while (!top.empty()) {
        const std::string up = top.substr(0, top.find_last_of('/'));
        struct stat upSt {};
        if (::stat(up.empty() ? "/" : up.c_str(), &upSt) != 0 || upSt.st_dev != st.st_dev)
            break;
        top = up;
    }
    return trashInto((top.empty() ? "" : top) + "/.Trash-" + std::to_string(::getuid()), path,
                     path.substr(top.size() + 1));
}
