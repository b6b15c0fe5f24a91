#include "core/platform/Trash.h"

#include "core/platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>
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

// The name a file takes in a trash: its own, shortened to leave room for
// ".trashinfo" and a number within the system's name limit, and the stem and
// extension a number goes between.
struct TrashName {
    std::string whole, stem, ext;
};

TrashName trashNameOf(const std::string& path)
{
    TrashName n;
    n.whole = path.substr(path.find_last_of('/') + 1);
    if (n.whole.size() > 230) {
        size_t cut = 230;
        while (cut > 0 && (static_cast<unsigned char>(n.whole[cut]) & 0xC0) == 0x80)
            --cut;
        n.whole.resize(cut);
    }
    const size_t dot = n.whole.find_last_of('.');
    n.stem = dot == std::string::npos || dot == 0 ? n.whole : n.whole.substr(0, dot);
    n.ext = n.stem.size() == n.whole.size() ? "" : n.whole.substr(dot);
    return n;
}

// The information file of a file deleted now from shownPath.
std::string trashInfo(const std::string& shownPath)
{
    char date[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + encodePath(shownPath) + "\nDeletionDate=" + date + "\n";
}

std::string infoPathOf(const std::string& trash, const std::string& name)
{
    return trash + "/info/" + name + ".trashinfo";
}

// Claims a free name for a file in trash by writing its information file
// there: synced at once without fd, else left open in *fd for the caller to
// sync. The information file is written first, so a crash never leaves a file
// in the trash that cannot be put back. Returns 0 and the name, or the error.
int claimName(const std::string& trash, const TrashName& n, const std::string& info, std::string& name, int* fd)
{
    for (int i = 1; i < 10000; ++i) {
        name = i == 1 ? n.whole : n.stem + "." + std::to_string(i) + n.ext;
        const std::string infoPath = infoPathOf(trash, name);
        const int error = fd ? writeNewFileUnsynced(infoPath, info, *fd) : writeNewFile(infoPath, info);
        if (error == EEXIST)
            continue;
        if (error != 0)
            return error;
        if (pathExists(trash + "/files/" + name)) {
            if (fd)
                ::close(*fd);
            removeFile(infoPath);
            continue;
        }
        return 0;
    }
    return EEXIST;
}

// Moves path (whose status is st) into trash (made ready before), recording
// shownPath in its information file; a copy and a delete when a rename cannot
// cross file systems, or always with copy. claimed is a name whose synced
// information file is there already, or empty. The folders to sync afterwards
// go into toSync. Returns 0 or the system's error code.
int trashInto(const std::string& trash, const std::string& path, const struct stat& st, const std::string& shownPath,
              bool copy, std::set<std::string>& toSync, std::string claimed)
{
    if (copy && !S_ISREG(st.st_mode)) {
        if (!claimed.empty())
            removeFile(infoPathOf(trash, claimed));
        return EXDEV; // only a regular file's bytes can be carried over
    }
    if (!claimed.empty() && pathExists(trash + "/files/" + claimed)) {
        removeFile(infoPathOf(trash, claimed)); // another program took the name meanwhile
        claimed.clear();
    }
    std::string name = std::move(claimed);
    if (name.empty())
        if (const int error = claimName(trash, trashNameOf(path), trashInfo(shownPath), name, nullptr); error != 0)
            return error;
    const std::string infoPath = infoPathOf(trash, name), filePath = trash + "/files/" + name;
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
    // Names claimed for files that never came take their information files
    // back out of the trash.
    for (const auto& [given, claim] : m_claims)
        removeFile(infoPathOf(claim.trash, claim.name));
    for (const std::string& folder : m_toSync)
        syncFolderOf(folder + "/x");
}

bool TrashMover::check(const std::string& given, struct stat& st, std::string& path, TrashResult& result)
{
    if (given.empty() || given[0] != '/' || ::lstat(given.c_str(), &st) != 0) {
        result.error = given.empty() || given[0] != '/' ? EINVAL : errno;
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        result.error = EISDIR;
        return false;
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
    const Folder& plan = *m_plan;
    if (!plan.resolved) {
        result.error = plan.resolveError;
        return false;
    }
    // A notebook opened read-only keeps every file where it is.
    if (writesAreRefused()) {
        result.outcome = TrashOutcome::CannotRemove;
        result.error = EROFS;
        return false;
    }
    path = plan.real + given.substr(given.find_last_of('/'));
    // In a sticky folder only the owner of the entry or of the folder may.
    const uid_t me = ::geteuid();
    int removal = plan.accessError;
    if (removal == 0 && plan.sticky && me != 0 && st.st_uid != me && plan.owner != me)
        removal = EPERM;
    if (removal != 0) {
        result.outcome = TrashOutcome::CannotRemove;
        result.error = removal;
        return false;
    }
    return true;
}

std::vector<TrashMover::Candidate> TrashMover::candidates(const std::string& path, const struct stat& st)
{
    Folder& plan = *m_plan;
    // A rename into the home trash, or where it cannot cross (a bind mount) a
    // copy and a delete.
    if (plan.homeKnown && plan.homeDevice == st.st_dev)
        return {{plan.home, path, false}};
    if (!plan.topKnown) {
        plan.top = mountPointOf(folderOf(path));
        plan.topKnown = true;
    }
    const std::string topPrefix = plan.top == "/" ? "" : plan.top;
    const std::string shown = path.substr(topPrefix.size() + 1);
    const std::string uid = std::to_string(::geteuid());
    std::vector<Candidate> tries;
    struct stat shared {};
    const std::string sharedTrash = topPrefix + "/.Trash";
    if (::lstat(sharedTrash.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX))
        tries.push_back({sharedTrash + "/" + uid, shown, false});
    tries.push_back({topPrefix + "/.Trash-" + uid, shown, false});
    // No trash on that file system: the home trash takes a copy.
    if (plan.homeKnown)
        tries.push_back({plan.home, path, true});
    return tries;
}

bool TrashMover::ready(const std::string& trash)
{
    if (m_ready.count(trash))
        return true;
    if (!ensureTrash(trash))
        return false;
    m_ready.insert(trash);
    return true;
}

void TrashMover::expect(std::vector<std::string> paths)
{
    m_expected = std::move(paths);
    m_expectedAt.clear();
    m_expectedAt.reserve(m_expected.size());
    for (size_t i = 0; i < m_expected.size(); ++i)
        m_expectedAt.emplace(m_expected[i], i);
    m_nextExpected = 0;
}

void TrashMover::dropClaim(const std::string& given)
{
    const auto it = m_claims.find(given);
    if (it == m_claims.end())
        return;
    removeFile(infoPathOf(it->second.trash, it->second.name));
    m_claims.erase(it);
}

void TrashMover::passTo(const std::string& given)
{
    const auto at = m_expectedAt.find(given);
    if (at == m_expectedAt.end() || at->second < m_nextExpected)
        return; // not expected, or expected earlier: moved the ordinary way
    // The files expected before it were passed by: their names go back.
    for (size_t i = m_nextExpected; i < at->second; ++i)
        dropClaim(m_expected[i]);
    m_nextExpected = at->second + 1;
    if (m_claims.count(given))
        return;
    // Claims names for the next files in the trash each goes to first,
    // writing their information files and syncing them together: the syncs
    // are what a move of many files spends its time on, and together the file
    // system takes them in one go.
    struct Pending {
        const std::string* given;
        Claim claim;
        int fd;
    };
    std::vector<Pending> pending;
    for (size_t i = at->second; i < m_expected.size() && pending.size() < ClaimedAhead; ++i) {
        const std::string& next = m_expected[i];
        struct stat st {};
        std::string path;
        TrashResult ignored;
        if (m_claims.count(next) || !check(next, st, path, ignored))
            continue;
        const std::vector<Candidate> tries = candidates(path, st);
        if (tries.empty() || tries.front().copy || !ready(tries.front().trash))
            continue;
        Pending p{&next, {tries.front().trash, {}}, -1};
        if (claimName(p.claim.trash, trashNameOf(path), trashInfo(tries.front().shown), p.claim.name, &p.fd) == 0)
            pending.push_back(std::move(p));
    }
    for (const Pending& p : pending)
        ::sync_file_range(p.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    for (Pending& p : pending) {
        bool synced = ::fsync(p.fd) == 0;
        synced = ::close(p.fd) == 0 && synced;
        if (synced)
            m_claims.emplace(*p.given, std::move(p.claim));
        else
            removeFile(infoPathOf(p.claim.trash, p.claim.name));
    }
}

TrashResult TrashMover::move(const std::string& given)
{
    passTo(given);
    TrashResult result;
    struct stat st {};
    std::string path;
    if (!check(given, st, path, result)) {
        dropClaim(given);
        return result;
    }
    for (const Candidate& c : candidates(path, st)) {
        if (!ready(c.trash))
            continue;
        std::string claimed;
        if (const auto it = m_claims.find(given); it != m_claims.end() && it->second.trash == c.trash) {
            claimed = std::move(it->second.name);
            m_claims.erase(it);
        }
        const int e = trashInto(c.trash, path, st, c.shown, c.copy, m_toSync, std::move(claimed));
        if (e == 0) {
            dropClaim(given);
            result.outcome = TrashOutcome::Trashed;
            result.trash = c.trash;
            return result;
        }
        result.error = e;
    }
    dropClaim(given);
    if (!result.error)
        result.error = ENOENT;
    return result;
}

TrashResult moveToTrash(const std::string& path)
{
    TrashMover mover;
    return mover.move(path);
}
