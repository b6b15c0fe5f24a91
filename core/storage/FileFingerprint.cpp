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

uint64_t mix(uint64_t chain, uint64_t next)
{
    chain ^= next + 0x9e3779b97f4a7c15ull + (chain << 6) + (chain >> 2);
    return chain * 0xff51afd7ed558ccdull;
}

uint64_t hashOf(std::string_view bytes)
{
    return uint64_t(std::hash<std::string_view>{}(bytes));
}

constexpr uint64_t chainStart = 0x243f6a8885a308d3ull;

// The chain goes on over the whole blocks of rest (which begins at a block's
// start); the hash is closed with the partial block left and the size.
void hashFrom(uint64_t chain, int64_t size, std::string_view rest, uint64_t& wholeBlocks, uint64_t& content)
{
    size_t at = 0;
    for (; rest.size() - at >= size_t(contentHashBlock); at += size_t(contentHashBlock))
        chain = mix(chain, hashOf(rest.substr(at, size_t(contentHashBlock))));
    wholeBlocks = chain;
    content = mix(mix(chain, hashOf(rest.substr(at))), uint64_t(size));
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
    hashFrom(chainStart, f.size, bytes, f.wholeBlocksHash, f.contentHash);
    f.device = uint64_t(st.st_dev);
    f.inode = uint64_t(st.st_ino);
    return f;
}

bool extendFingerprint(FileFingerprint& f, const struct stat& st, std::string_view fromLastBlock)
{
    const size_t old = size_t(f.size - lastBlockStart(f));
    if (!f.exists || fromLastBlock.size() < old)
        return false;
    uint64_t wholeBlocks = 0, content = 0;
    hashFrom(f.wholeBlocksHash, f.size, fromLastBlock.substr(0, old), wholeBlocks, content);
    if (content != f.contentHash)
        return false;
    f.size = lastBlockStart(f) + int64_t(fromLastBlock.size());
    hashFrom(f.wholeBlocksHash, f.size, fromLastBlock, f.wholeBlocksHash, f.contentHash);
    f.modifiedNs = modifiedNsOf(st);
    f.device = uint64_t(st.st_dev);
    f.inode = uint64_t(st.st_ino);
    return true;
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
