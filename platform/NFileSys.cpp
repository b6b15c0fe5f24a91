#include "platform/NFileSys.h"

#include <cerrno>
#include <cstdio>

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

void SyncFolderOf(const std::string& Path)
{
    const size_t Slash = Path.find_last_of('/');
    const std::string Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
    const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
