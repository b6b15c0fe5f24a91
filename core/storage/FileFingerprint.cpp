/*
 * Makes fingerprints of files and compares them, so that a change by another program is noticed.
 * Bytes go through a hasher that takes them in pieces and mixes them as 8-byte words, and its
 * result is joined with the file's status. Comparing goes from cheap to costly: the status first,
 * and the content only when the status differs. A file that grew is handled from the saved state
 * at its last block's start.
 */
#include "core/storage/FileFingerprint.h"

#include "core/platform/FileSystem.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

int64_t modifiedNsOf(const struct stat& st)
{
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

bool FileFingerprint::sameStatus(const struct stat& st) const
{
    // A file put in place by a rename has another inode, so it fails here even with equal size and
    // time, and its content gets compared.
    return exists && device == uint64_t(st.st_dev) && inode == uint64_t(st.st_ino) && size == int64_t(st.st_size)
           && modifiedNs == modifiedNsOf(st);
}

namespace {

constexpr uint64_t mixMultiplier = 0xC6A4A7935BD1E995ull;

uint64_t mixWord(uint64_t hash, uint64_t word)
{
    // Unsigned arithmetic wraps, so overflow is well defined here. The running hash is multiplied
    // after each word, which makes the order of the words count.
    word *= mixMultiplier;
    word ^= word >> 47;
    word *= mixMultiplier;
    return (hash ^ word) * mixMultiplier;
}

uint64_t wordAt(const unsigned char* p)
{
    // Little-endian whatever the machine, so a value never depends on it.
    uint64_t w;
    // Copied, not read through a cast pointer, because p may have any alignment.
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    return w;
}

} // namespace

ContentHasher::ContentHasher(uint64_t wholeBlocksState, uint64_t size)
    : m_hash(wholeBlocksState), m_blockState(wholeBlocksState), m_size(size)
{
}

void ContentHasher::addWord(const unsigned char* p)
{
    // The caller must already have counted this word in m_size and emptied the tail, or the block
    // test below would miss the boundary.
    m_hash = mixWord(m_hash, wordAt(p));
    // A block's end falls on a word's end: blocks are a multiple of 8 bytes long.
    if ((m_size - m_tailSize) % uint64_t(contentHashBlock) == 0)
        m_blockState = m_hash;
}

void ContentHasher::add(const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    // Bytes left from the last call come first. After 5 bytes, a call with 6 uses 3 to complete a
    // word and leaves 3 in the tail, with m_size at 11.
    if (m_tailSize > 0) {
        const size_t take = std::min(size, sizeof m_tail - m_tailSize);
        std::memcpy(m_tail + m_tailSize, p, take);
        m_tailSize += take;
        m_size += take;
        p += take;
        size -= take;
        if (m_tailSize < sizeof m_tail)
            return;
        m_tailSize = 0;
        addWord(m_tail);
    }
    for (; size >= 8; p += 8, size -= 8) {
        m_size += 8;
        addWord(p);
    }
    std::memcpy(m_tail, p, size);
    m_tailSize = size;
    m_size += size;
}

uint64_t ContentHasher::value() const
{
    // Works on a copy of the state, so more bytes can be added after the value is taken;
    // extendFingerprint relies on this.
    uint64_t h = m_hash;
    if (m_tailSize > 0) {
        unsigned char last[8] = {};
        std::memcpy(last, m_tail, m_tailSize);
        h = mixWord(h, wordAt(last));
    }
    // The length goes in last, so bytes that differ only by trailing zeros differ.
    h = mixWord(h, m_size);
    h ^= h >> 47;
    h *= mixMultiplier;
    h ^= h >> 47;
    return h;
}

FileFingerprint fingerprintOf(const struct stat& st, const ContentHasher& hashed)
{
    FileFingerprint f;
    f.exists = true;
    // The size is the number of bytes hashed, not st_size, so size and hash describe the same
    // bytes even if the file changed meanwhile.
    f.size = int64_t(hashed.size());
    f.modifiedNs = modifiedNsOf(st);
    f.contentHash = hashed.value();
    f.wholeBlocksHash = hashed.wholeBlocksState();
    f.device = uint64_t(st.st_dev);
    f.inode = uint64_t(st.st_ino);
    return f;
}

FileFingerprint fingerprintOf(const struct stat& st, const std::string& bytes)
{
    ContentHasher hasher;
    hasher.add(bytes.data(), bytes.size());
    return fingerprintOf(st, hasher);
}

bool extendFingerprint(FileFingerprint& f, const struct stat& st, std::string_view fromLastBlock)
{
    const int64_t blockStart = lastBlockStart(f);
    const size_t old = size_t(f.size - blockStart);
    if (!f.exists || fromLastBlock.size() < old)
        return false;
    // For a size of 70000 the block starts at 65536 and old is 4464. Hashing those bytes from the
    // saved state must give the old value again before the new bytes are added.
    ContentHasher hasher(f.wholeBlocksHash, uint64_t(blockStart));
    hasher.add(fromLastBlock.data(), old);
    if (hasher.value() != f.contentHash)
        return false;
    hasher.add(fromLastBlock.data() + old, fromLastBlock.size() - old);
    f = fingerprintOf(st, hasher);
    return true;
}

FileFingerprint fingerprintOfDescriptor(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    ContentHasher hasher;
    char piece[64 * 1024];
    // Reading stops at the size taken by fstat, so bytes appended meanwhile stay out. If the file
    // was cut short, pread returns 0 and the loop ends early.
    for (off_t done = 0; done < st.st_size;) {
        const ssize_t n = ::pread(fd, piece, size_t(std::min<off_t>(off_t(sizeof piece), st.st_size - done)), done);
        if (n == -1 && errno == EINTR)
            continue;
        if (n == -1)
            return {};
        if (n == 0)
            break;
        hasher.add(piece, size_t(n));
        done += n;
    }
    return fingerprintOf(st, hasher);
}

FileFingerprint fileFingerprint(const std::string& path)
{
    ContentHasher hasher;
    struct stat st {};
    if (readFilePieces(path, [&hasher](const char* data, size_t size) { hasher.add(data, size); }, &st) != 0)
        return {};
    return fingerprintOf(st, hasher);
}

bool stillMatches(const std::string& path, const FileFingerprint& known)
{
    struct stat st {};
    // A failed stat counts as no file, whatever the cause.
    if (::stat(path.c_str(), &st) != 0)
        return !known.exists;
    if (known.sameStatus(st))
        return true;
    return fileFingerprint(path).sameContent(known);
}
