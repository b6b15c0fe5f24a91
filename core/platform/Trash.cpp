#include "core/platform/Trash.h"

#include "core/platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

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

// A folder of this user's own, made when missing: never a link, never another
// user's.
bool ensureOwnFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// A trash folder with its "files" and "info" folders, ready to take a file.
bool ensureTrash(const std::string& trash)
{
    return ensureOwnFolder(trash) && ensureOwnFolder(trash + "/files") && ensureOwnFolder(trash + "/info");
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The absolute path with every link in its folder part resolved; the last
// name stays as it is (a link there is trashed itself). Empty when the folder
// cannot be resolved.
std::string realFolderPath(const std::string& path)
{
    char* real = ::realpath(folderOf(path).c_str(), nullptr);
    if (!real)
        return {};
    std::string folder = real;
    std::free(real);
    return (folder == "/" ? "" : folder) + path.substr(path.find_last_of('/'));
}

// Copies the file at from to the new file to, with its permission bits, synced.
int copyFile(const std::string& from, const std::string& to, mode_t mode)
{
    std::string bytes;
    if (const int e = readWholeFile(from, bytes); e != 0)
        return e;
    if (const int e = writeNewFile(to, bytes); e != 0)
        return e;
    ::chmod(to.c_str(), mode & 07777);
    return 0;
}

// Moves path into trash (made ready before), recording shownPath in its
// information file; a copy and a delete when a rename cannot cross file
// systems, or always with copy. Returns 0 or the system's error code.
int trashInto(const std::string& trash, const std::string& path, const std::string& shownPath, bool copy)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno;
    if (copy && !S_ISREG(st.st_mode))
        return EXDEV; // only a regular file's bytes can be carried over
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
            return error;
        if (pathExists(filePath)) {
            removeFile(infoPath);
            continue;
        }
        int error = 0;
        if (!copy && ::rename(path.c_str(), filePath.c_str()) != 0)
            error = errno;
        if (copy || error == EXDEV) {
            // The copy is whole and synced before the note goes; a note that
            // cannot go takes its copy back out of the trash.
            error = copyFile(path, filePath, st.st_mode);
            if (error == 0 && ::unlink(path.c_str()) != 0) {
                error = errno;
                ::unlink(filePath.c_str());
            }
        }
        if (error != 0) {
            removeFile(infoPath);
            return error;
        }
        syncFolderOf(filePath);
        syncFolderOf(path);
        return 0;
    }
    return EEXIST;
}

// 0 when this user could remove the entry at path from its folder, else why not.
int removalError(const std::string& path)
{
    const std::string folder = folderOf(path);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    // In a sticky folder only the owner of the entry or of the folder may.
    struct stat dir {}, entry {};
    if (::stat(folder.c_str(), &dir) != 0 || ::lstat(path.c_str(), &entry) != 0)
        return errno;
    const uid_t me = ::geteuid();
    return !(dir.st_mode & S_ISVTX) || me == 0 || entry.st_uid == me || dir.st_uid == me ? 0 : EPERM;
}

// The field of mountinfo with its octal escapes ("\040" for a blank) undone.
std::string unescapeMountField(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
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

std::string mountPointOf(const std::string& path)
{
    std::string best = "/";
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // id parent major:minor root mountpoint ...
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (!(fields >> id >> parent >> device >> root >> point))
            continue;
        point = unescapeMountField(point);
        const bool holds = point == "/" || path == point
                           || (path.size() > point.size() && path.compare(0, point.size(), point) == 0
                               && path[point.size()] == '/');
        if (holds && point.size() >= best.size())
            best = point;
    }
    return best;
}

TrashResult moveToTrash(const std::string& given)
{
    TrashResult result;
    struct stat st {};
    if (given.empty() || given[0] != '/' || ::lstat(given.c_str(), &st) != 0) {
        result.error = given.empty() || given[0] != '/' ? EINVAL : errno;
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        result.error = EISDIR;
        return result;
    }
    const std::string path = realFolderPath(given);
    if (path.empty()) {
        result.error = errno;
        return result;
    }
    // A notebook opened read-only keeps every file where it is.
    if (writesAreRefused()) {
        result.outcome = TrashOutcome::CannotRemove;
        result.error = EROFS;
        return result;
    }
    if (const int e = removalError(path); e != 0) {
        result.outcome = TrashOutcome::CannotRemove;
        result.error = e;
        return result;
    }

    const auto tryTrash = [&](const std::string& trash, const std::string& shownPath, bool copy) {
        if (!ensureTrash(trash))
            return false;
        const int e = trashInto(trash, path, shownPath, copy);
        if (e == 0) {
            result.outcome = TrashOutcome::Trashed;
            result.trash = trash;
            return true;
        }
        result.error = e;
        return false;
    };

    // The home trash, made along the way when missing; its folder may not be
    // a link.
    const std::string home = homeTrashPath();
    makeFoldersOf(home);
    struct stat homeBase {};
    const bool homeKnown = home.size() > 6 && ::stat(folderOf(home).c_str(), &homeBase) == 0;
    if (homeKnown && homeBase.st_dev == st.st_dev) {
        // A rename, or where it cannot cross (a bind mount) a copy and a delete.
        if (tryTrash(home, path, false))
            return result;
    } else {
        const std::string top = mountPointOf(folderOf(path));
        const std::string topPrefix = top == "/" ? "" : top;
        const std::string shown = path.substr(topPrefix.size() + 1);
        const std::string uid = std::to_string(::geteuid());
        struct stat shared {};
        const std::string sharedTrash = topPrefix + "/.Trash";
        if (::lstat(sharedTrash.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)
            && tryTrash(sharedTrash + "/" + uid, shown, false))
            return result;
        if (tryTrash(topPrefix + "/.Trash-" + uid, shown, false))
            return result;
        // No trash on that file system: the home trash takes a copy.
        if (homeKnown && tryTrash(home, path, true))
            return result;
    }
    if (!result.error)
        result.error = ENOENT;
    return result;
}
