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

// Moves path (whose status is st) into trash (made ready before), recording
// shownPath in its information file; a copy and a delete when a rename cannot
// cross file systems, or always with copy. The folders to sync afterwards go
// into toSync. Returns 0 or the system's error code.
int trashInto(const std::string& trash, const std::string& path, const struct stat& st, const std::string& shownPath,
              bool copy, std::set<std::string>& toSync)
{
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
        toSync.insert(folderOf(filePath));
        toSync.insert(folderOf(path));
        return 0;
    }
    return EEXIST;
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

// What every file of one folder shares: the folder's real path, whether
// this user may take entries out of it, and where its files go.
struct TrashMover::Folder {
    bool resolved = false;
    std::string real;         // the folder's path with every link resolved, "" for the root
    int resolveError = 0;     // why it cannot be resolved
    int accessError = 0;      // why entries cannot be taken out of it; 0 when they can
    bool sticky = false;      // only the owner of an entry or of the folder takes it out
    uid_t owner = 0;
    std::string home;         // the home trash
    bool homeKnown = false;
    dev_t homeDevice = 0;     // the device of the home trash's folder
    std::string top;          // the mount point of the folder, found when first needed
    bool topKnown = false;
};

TrashMover::~TrashMover()
{
    for (const std::string& folder : m_toSync)
        syncFolderOf(folder + "/x");
}

TrashResult TrashMover::move(const std::string& given)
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
    const std::string folder = folderOf(given);
    if (!m_plan || folder != m_folder) {
        auto plan = std::make_shared<Folder>();
        if (char* real = ::realpath(folder.c_str(), nullptr)) {
            plan->resolved = true;
            plan->real = real;
            std::free(real);
            if (plan->real == "/")
                plan->real.clear();
            struct stat dir {};
            if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
                plan->accessError = errno;
            else if (::stat(folder.c_str(), &dir) != 0)
                plan->accessError = errno;
            plan->sticky = dir.st_mode & S_ISVTX;
            plan->owner = dir.st_uid;
        } else {
            plan->resolveError = errno;
        }
        // The home trash, made along the way when missing; its folder may not be
        // a link.
        plan->home = homeTrashPath();
        makeFoldersOf(plan->home);
        struct stat homeBase {};
        plan->homeKnown = plan->home.size() > 6 && ::stat(folderOf(plan->home).c_str(), &homeBase) == 0;
        plan->homeDevice = homeBase.st_dev;
        m_plan = std::move(plan);
        m_folder = folder;
    }
    Folder& plan = *m_plan;
    if (!plan.resolved) {
        result.error = plan.resolveError;
        return result;
    }
    // A notebook opened read-only keeps every file where it is.
    if (writesAreRefused()) {
        result.outcome = TrashOutcome::CannotRemove;
        result.error = EROFS;
        return result;
    }
    const std::string path = plan.real + given.substr(given.find_last_of('/'));
    // In a sticky folder only the owner of the entry or of the folder may.
    const uid_t me = ::geteuid();
    int removal = plan.accessError;
    if (removal == 0 && plan.sticky && me != 0 && st.st_uid != me && plan.owner != me)
        removal = EPERM;
    if (removal != 0) {
        result.outcome = TrashOutcome::CannotRemove;
        result.error = removal;
        return result;
    }

    const auto tryTrash = [&](const std::string& trash, const std::string& shownPath, bool copy) {
        if (!m_ready.count(trash)) {
            if (!ensureTrash(trash))
                return false;
            m_ready.insert(trash);
        }
        const int e = trashInto(trash, path, st, shownPath, copy, m_toSync);
        if (e == 0) {
            result.outcome = TrashOutcome::Trashed;
            result.trash = trash;
            return true;
        }
        result.error = e;
        return false;
    };

    if (plan.homeKnown && plan.homeDevice == st.st_dev) {
        // A rename, or where it cannot cross (a bind mount) a copy and a delete.
        if (tryTrash(plan.home, path, false))
            return result;
    } else {
        if (!plan.topKnown) {
            plan.top = mountPointOf(folderOf(path));
            plan.topKnown = true;
        }
        const std::string topPrefix = plan.top == "/" ? "" : plan.top;
        const std::string shown = path.substr(topPrefix.size() + 1);
        const std::string uid = std::to_string(me);
        struct stat shared {};
        const std::string sharedTrash = topPrefix + "/.Trash";
        if (::lstat(sharedTrash.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)
            && tryTrash(sharedTrash + "/" + uid, shown, false))
            return result;
        if (tryTrash(topPrefix + "/.Trash-" + uid, shown, false))
            return result;
        // No trash on that file system: the home trash takes a copy.
        if (plan.homeKnown && tryTrash(plan.home, path, true))
            return result;
    }
    if (!result.error)
        result.error = ENOENT;
    return result;
}

TrashResult moveToTrash(const std::string& path)
{
    TrashMover mover;
    return mover.move(path);
}
