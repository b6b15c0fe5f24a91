#include "platform/NFileSys.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool PathExists(const std::string& Path)
{
    struct stat St {};
    return ::lstat(Path.c_str(), &St) == 0;
}

bool RemoveFile(const std::string& Path)
{
    // unlink, not remove(): remove() would also delete an empty folder.
    return ::unlink(Path.c_str()) == 0;
}

int ReplaceFile(const std::string& From, const std::string& To)
{
    return std::rename(From.c_str(), To.c_str()) == 0 ? 0 : errno;
}

namespace {

std::string FolderOf(const std::string& Path)
{
    const size_t Slash = Path.find_last_of('/');
    return Slash == std::string::npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
}

// Writes all of Bytes, however many calls it takes.
int WriteAll(int Fd, const std::string& Bytes)
{
    size_t Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (N == -1 && errno == EINTR)
            continue;
        if (N == -1)
            return errno;
        if (N == 0)
            return EIO;
        Done += size_t(N);
    }
    return 0;
}

// A new hidden file in Folder, ".quillet-" and six random characters, made
// with O_EXCL so it never takes over a file that is already there. Its name
// does not grow with the note's, and one left by a crash stays out of sight.
int CreateTempIn(const std::string& Folder, std::string& Temp)
{
    static std::mt19937 Rng{std::random_device{}()};
    static const char Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int Try = 0; Try < 100; ++Try) {
        Temp = Folder + "/.quillet-";
        for (int I = 0; I < 6; ++I)
            Temp += Chars[std::uniform_int_distribution<int>(0, int(sizeof Chars) - 2)(Rng)];
        // 0666 less the umask, as any new file gets.
        const int Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd != -1 || errno != EEXIST)
            return Fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

int ReadWholeFile(const std::string& Path, std::string& Bytes)
{
    Bytes.clear();
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd == -1)
        return errno;
    char Buf[64 * 1024];
    int Error = 0;
    for (;;) {
        const ssize_t N = ::read(Fd, Buf, sizeof Buf);
        if (N == -1 && errno == EINTR)
            continue;
        if (N == -1) {
            Error = errno; // a folder fails here, with EISDIR
            break;
        }
        if (N == 0)
            break;
        Bytes.append(Buf, size_t(N));
    }
    ::close(Fd);
    if (Error != 0)
        Bytes.clear();
    return Error;
}

int ReplaceFileContents(const std::string& Path, const std::string& Bytes)
{
    // Through a link, the file it names is the one replaced; the link stays.
    std::string Target = Path;
    struct stat St {};
    bool Existing = ::lstat(Path.c_str(), &St) == 0;
    if (Existing && S_ISLNK(St.st_mode)) {
        char* Real = ::realpath(Path.c_str(), nullptr);
        if (!Real)
            return errno;
        Target = Real;
        std::free(Real);
        Existing = ::stat(Target.c_str(), &St) == 0;
    }
    if (Existing && S_ISDIR(St.st_mode))
        return EISDIR;

    std::string Temp;
    const int Fd = CreateTempIn(FolderOf(Target), Temp);
    if (Fd == -1)
        return errno;
    int Error = 0;
    if (Existing && ::fchmod(Fd, St.st_mode & 07777) == -1)
        Error = errno;
    if (Error == 0)
        Error = WriteAll(Fd, Bytes);
    if (Error == 0 && ::fsync(Fd) == -1)
        Error = errno;
    if (::close(Fd) == -1 && Error == 0)
        Error = errno;
    if (Error == 0 && std::rename(Temp.c_str(), Target.c_str()) == -1)
        Error = errno;
    if (Error != 0) {
        ::unlink(Temp.c_str());
        return Error;
    }
    SyncFolderOf(Target);
    return 0;
}

void SyncFolderOf(const std::string& Path)
{
    const int Fd = ::open(FolderOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd == -1)
        return;
    ::fsync(Fd);
    ::close(Fd);
}

void MakeFoldersOf(const std::string& Path)
{
    for (size_t Slash = Path.find('/', 1); Slash != std::string::npos; Slash = Path.find('/', Slash + 1))
        ::mkdir(Path.substr(0, Slash).c_str(), 0777);
}
