#include "core/storage/FileFingerprint.h"

#include "core/platform/FileSystem.h"

#include <cerrno>
#include <functional>
#include <string_view>

#include <unistd.h>

namespace {

int64_t modifiedNsOf(const struct stat& st)
{
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

bool FileFingerprint::sameStatus(const struct stat& st) const
{
    return exists && device == uint64_t(st.st_dev) && inode == uint64_t(st.st_ino) && size == int64_t(st.st_size)
           && modifiedNs == modifiedNsOf(st);
}

FileFingerprint fingerprintOf(const struct stat& st, const std::string& bytes)
{
    FileFingerprint f;
    f.exists = true;
    f.size = int64_t(bytes.size());
    f.modifiedNs = modifiedNsOf(st);
    f.contentHash = uint64_t(std::hash<std::string_view>{}(bytes));
    f.device = uint64_t(st.st_dev);
    f.inode = uint64_t(st.st_ino);
    return f;
}

FileFingerprint fingerprintOfDescriptor(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    std::string bytes(size_t(st.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n == -1 && errno == EINTR)
            continue;
        if (n == -1)
            return {};
        if (n == 0)
            break;
        done += size_t(n);
    }
    bytes.resize(done);
    return fingerprintOf(st, bytes);
}

FileFingerprint fileFingerprint(const std::string& path)
{
    std::string bytes;
    struct stat st {};
    if (readWholeFile(path, bytes, &st) != 0)
        return {};
    return fingerprintOf(st, bytes);
}

bool stillMatches(const std::string& path, const FileFingerprint& known)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return !known.exists;
    if (known.sameStatus(st))
        return true;
    return fileFingerprint(path).sameContent(known);
}
