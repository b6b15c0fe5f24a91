#include "core/platform/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <random>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool pathExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

namespace {

bool writesRefused = false;
std::function<std::string()> tempNameSource;
std::function<void(const std::string&)> afterReplaceHook;

} // namespace

void refuseWrites(bool refuse)
{
    writesRefused = refuse;
}

bool writesAreRefused()
{
    return writesRefused;
}

void setAfterReplaceHook(std::function<void(const std::string& path)> hook)
{
    afterReplaceHook = std::move(hook);
}

void setTempNameSource(std::function<std::string()> source)
{
    tempNameSource = std::move(source);
}

bool removeFile(const std::string& path)
{
    if (writesRefused)
        return false;
    // unlink, not remove(): remove() would also delete an empty folder.
    return ::unlink(path.c_str()) == 0;
}

int linkFile(const std::string& from, const std::string& to)
{
    if (writesRefused)
        return EROFS;
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int replaceFile(const std::string& from, const std::string& to)
{
    if (writesRefused)
        return EROFS;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool isWritable(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == -1)
        return false;
    // A file or folder without any write permission is read-only even to a
    // user whom the system would let write (root), as it is on Windows.
    if ((st.st_mode & 0222) == 0)
        return false;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

namespace {

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Writes all of size bytes at data, however many calls it takes.
int writeAll(int fd, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n == -1 && errno == EINTR)
            continue;
        if (n == -1)
            return errno;
        if (n == 0)
            return EIO;
        done += size_t(n);
    }
    return 0;
}

// A new hidden file in folder, ".quillet-" and six random characters, made
// with O_EXCL and O_NOFOLLOW so it never takes over a file, a folder or a link
// that is already there. Its name does not grow with the note's, and one left
// by a crash stays out of sight.
int createTempIn(const std::string& folder, std::string& temp)
{
    static std::mt19937 rng{std::random_device{}()};
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder + "/.quillet-";
        if (tempNameSource)
            temp += tempNameSource();
        else
            for (int i = 0; i < 6; ++i)
                temp += chars[std::uniform_int_distribution<int>(0, int(sizeof chars) - 2)(rng)];
        // 0666 less the umask, as any new file gets.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd != -1 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

namespace {

// Opens a regular file for reading, with its status taken by statPath and the
// file opened by openPath (a path from the current folder, or a name in an
// open folder); the status comes from the descriptor. Anything else is refused
// before it is opened (opening a device may act on it), and again after the
// non-blocking open, which returns at once even for a FIFO with no writer, in
// case the path was swapped in between. Returns the descriptor, or -1 with
// error set.
template <typename Stat, typename Open>
int openRegular(Stat statPath, Open openPath, struct stat& st, int& error)
{
    if ((error = statPath(st)) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    const int fd = openPath();
    if (fd == -1) {
        error = errno;
        return -1;
    }
    error = 0;
    if (::fstat(fd, &st) == -1)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The status and the open of openRegular for a path.
auto statOfPath(const std::string& path)
{
    return [&path](struct stat& st) { return ::stat(path.c_str(), &st) == -1 ? errno : 0; };
}

auto openOfPath(const std::string& path)
{
    return [&path] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); };
}

int openRegularFile(const std::string& path, struct stat& st, int& error)
{
    return openRegular(statOfPath(path), openOfPath(path), st, error);
}

// One read of at most room bytes into into, tried again when a signal cut it
// short; n is 0 at the file's end.
int readOnce(int fd, char* into, size_t room, size_t& n)
{
    for (;;) {
        const ssize_t r = ::read(fd, into, room);
        if (r >= 0) {
            n = size_t(r);
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

// The read of readWholeFile, the file opened as openRegular opens it.
template <typename Stat, typename Open>
int readOpened(Stat statPath, Open openPath, std::string& bytes, struct stat* opened)
{
    bytes.clear();
    struct stat st {};
    int error = 0;
    const int fd = openRegular(statPath, openPath, st, error);
    if (fd == -1)
        return error;
    // The size at the open bounds the read: a file that grows meanwhile is
    // read as it was, one that shrinks up to its new end.
    const size_t size = size_t(st.st_size);
    bytes.resize(size);
    size_t done = 0;
    for (size_t n = 0; done < size; done += n)
        if ((error = readOnce(fd, bytes.data() + done, size - done, n)) != 0 || n == 0)
            break;
    ::close(fd);
    if (error != 0)
        bytes.clear();
    else
        bytes.resize(done);
    if (error == 0 && opened)
        *opened = st;
    return error;
}

} // namespace

int readWholeFile(const std::string& path, std::string& bytes, struct stat* opened)
{
    return readOpened(statOfPath(path), openOfPath(path), bytes, opened);
}

int readFilePieces(const std::string& path, const std::function<void(const char* data, size_t size)>& take,
                   struct stat* opened)
{
    struct stat st {};
    int error = 0;
    const int fd = openRegularFile(path, st, error);
    if (fd == -1)
        return error;
    constexpr size_t pieceSize = size_t(1) << 20;
    const size_t size = size_t(st.st_size);
    std::string piece(std::min(size, pieceSize), '\0');
    for (size_t done = 0, n = 0; done < size; done += n) {
        if ((error = readOnce(fd, piece.data(), std::min(piece.size(), size - done), n)) != 0 || n == 0)
            break;
        take(piece.data(), n);
    }
    ::close(fd);
    if (error == 0 && opened)
        *opened = st;
    return error;
}

int replaceFileContents(const std::string& path, const std::string& bytes, struct stat* written)
{
    return replaceFileContents(
        path, [&bytes](const ByteWriter& write) { return write(bytes.data(), bytes.size()); }, written);
}

int replaceFileContents(const std::string& path, const ByteProducer& produce, struct stat* written)
{
    if (writesRefused)
        return EROFS;
    // Through a link, the file it names is the one replaced; the link stays.
    std::string target = path;
    struct stat st {};
    bool existing = ::lstat(path.c_str(), &st) == 0;
    if (existing && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real)
            return errno;
        target = real;
        std::free(real);
        existing = ::stat(target.c_str(), &st) == 0;
    }
    if (existing && S_ISDIR(st.st_mode))
        return EISDIR;
    // Nor is a device or a pipe renamed away, even where a link leads to one.
    if (existing && !S_ISREG(st.st_mode))
        return EINVAL;
    // A read-only file is never replaced, although its folder would allow it.
    if (existing && !isWritable(target))
        return EACCES;
    // Nor is one that another program holds locked; the lock taken here is
    // kept until the new content stands in its place.
    int lockFd = -1;
    if (existing) {
        lockFd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (lockFd != -1 && ::flock(lockFd, LOCK_EX | LOCK_NB) == -1) {
            const int e = errno;
            ::close(lockFd);
            return e;
        }
    }
    struct LockRelease {
        int fd;
        ~LockRelease()
        {
            if (fd != -1)
                ::close(fd);
        }
    } release{lockFd};

    std::string temp;
    const int fd = createTempIn(folderOf(target), temp);
    if (fd == -1)
        return errno;
    int error = 0;
    if (existing && ::fchmod(fd, st.st_mode & 07777) == -1)
        error = errno;
    if (error == 0)
        error = produce([fd](const char* data, size_t size) { return writeAll(fd, data, size); });
    if (error == 0 && ::fsync(fd) == -1)
        error = errno;
    // The new file's identity and time come from its own descriptor: reading
    // the path back after the rename could see another program's file.
    if (error == 0 && written && ::fstat(fd, written) == -1)
        error = errno;
    if (::close(fd) == -1 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temp.c_str(), target.c_str()) == -1)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    syncFolderOf(target);
    if (afterReplaceHook)
        afterReplaceHook(target);
    return 0;
}

int writeNewFile(const std::string& path, const std::string& bytes)
{
    return writeNewFile(path, [&bytes](const ByteWriter& write) { return write(bytes.data(), bytes.size()); });
}

namespace {

int writeNewFileOpen(const std::string& path, const ByteProducer& produce, int& fd)
{
    if (writesRefused)
        return EROFS;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd == -1)
        return errno;
    const int error = produce([fd](const char* data, size_t size) { return writeAll(fd, data, size); });
    if (error != 0) {
        ::close(fd);
        fd = -1;
        ::unlink(path.c_str());
    }
    return error;
}

} // namespace

int writeNewFileUnsynced(const std::string& path, const std::string& bytes, int& fd)
{
    return writeNewFileOpen(path, [&bytes](const ByteWriter& write) { return write(bytes.data(), bytes.size()); },
                            fd);
}

int writeNewFile(const std::string& path, const ByteProducer& produce)
{
    int fd = -1;
    int error = writeNewFileOpen(path, produce, fd);
    if (error != 0)
        return error;
    if (::fsync(fd) == -1)
        error = errno;
    if (::close(fd) == -1 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(path.c_str());
    return error;
}

void syncFolderOf(const std::string& path)
{
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd == -1)
        return;
    ::fsync(fd);
    ::close(fd);
}

void makeFoldersOf(const std::string& path)
{
    if (writesRefused)
        return;
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0777);
}

int makeFolders(const std::string& dir)
{
    if (writesRefused)
        return EROFS;
    std::string path = dir;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return ENOENT;
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0700) == -1 && errno != EEXIST) {
            const int error = errno;
            struct stat st {};
            // A folder above may exist and simply not be writable.
            if (::stat(part.c_str(), &st) == -1 || !S_ISDIR(st.st_mode))
                return error;
        }
        if (slash == std::string::npos)
            break;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == -1)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

std::string currentFolder()
{
    std::string dir(PATH_MAX, '\0');
    while (::getcwd(dir.data(), dir.size()) == nullptr) {
        if (errno != ERANGE)
            return std::string();
        dir.resize(dir.size() * 2);
    }
    dir.resize(std::char_traits<char>::length(dir.c_str()));
    if (dir.empty() || dir.front() != '/')
        return std::string(); // an unreachable folder ("(unreachable)/...")
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

std::string programFolder()
{
    std::string exe(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
        if (n == -1)
            return std::string();
        if (size_t(n) < exe.size()) {
            exe.resize(size_t(n));
            break;
        }
        exe.resize(exe.size() * 2);
    }
    const size_t slash = exe.find_last_of('/');
    if (exe.empty() || exe.front() != '/' || slash == std::string::npos)
        return std::string();
    std::string folder = exe.substr(0, slash + 1);
    struct stat st {};
    if (::stat(folder.c_str(), &st) == -1 || !S_ISDIR(st.st_mode))
        return std::string();
    return folder;
}

FolderEntries::FolderEntries(std::string folder)
    : m_folder(std::move(folder)), m_fd(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    m_missing = m_fd == -1 && errno == ENOENT;
}

FolderEntries::~FolderEntries()
{
    if (m_fd != -1)
        ::close(m_fd);
}

void FolderEntries::expectLookups(size_t lookups)
{
    struct stat st {};
    // A folder's size grows with its entries, some 32 bytes each at most.
    if (m_fd == -1 || m_listed || ::fstat(m_fd, &st) != 0 || size_t(st.st_size) / 32 > 4 * lookups)
        return;
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd == -1 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd != -1)
            ::close(fd);
        return;
    }
    auto listed = std::make_unique<NameTable>(size_t(st.st_size) / 32);
    while (const dirent* e = ::readdir(dir)) {
        m_names.emplace_back(e->d_name);
        listed->insert(m_names.back(), 0);
    }
    ::closedir(dir);
    m_listed = std::move(listed);
}

bool FolderEntries::entryExists(const std::string& name) const
{
    if (m_missing || (m_listed && !m_listed->find(name)))
        return false;
    if (m_fd == -1)
        return pathExists(m_folder + name);
    struct stat st {};
    return ::fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

int FolderEntries::readFile(const std::string& name, std::string& bytes, struct stat* opened) const
{
    bytes.clear();
    if (m_missing)
        return ENOENT;
    if (m_fd == -1)
        return readWholeFile(m_folder + name, bytes, opened);
    return readOpened(
        [&](struct stat& st) { return ::fstatat(m_fd, name.c_str(), &st, 0) == -1 ? errno : 0; },
        [&] { return ::openat(m_fd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }, bytes, opened);
}
