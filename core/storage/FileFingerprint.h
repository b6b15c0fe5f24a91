// What a file held when Quillet last read or wrote it: enough to tell whether
// another program has changed it since. A fingerprint is always made from the
// bytes Quillet itself read or wrote and from the status of the descriptor it
// used, never by looking at the path again afterwards, when another program's
// file may already stand there.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <sys/stat.h>

// The content hash runs over the bytes in order; its state is kept at the end
// of every block of this many bytes. So a file that only grew has the hash of
// its new content from the state at its last block's start, that block and
// the bytes added, without reading the rest again.
constexpr int64_t contentHashBlock = 65536;

struct FileFingerprint {
    bool exists = false;
    int64_t size = 0;
    int64_t modifiedNs = 0; // modification time, nanoseconds since the epoch
    uint64_t contentHash = 0;
    uint64_t wholeBlocksHash = 0; // the hash's state after the whole blocks, before the last partial one
    uint64_t device = 0, inode = 0; // the file's identity

    // Another content: a new time stamp alone (a touch, the same bytes copied
    // back) is no change.
    bool sameContent(const FileFingerprint& o) const
    {
        return exists == o.exists && size == o.size && contentHash == o.contentHash;
    }
    // The same file, size and time: its content is taken as unchanged without
    // reading it, which keeps the check before every write cheap.
    bool sameStatus(const struct stat& st) const;
};

// A 64-bit hash of bytes that may come in pieces: however they are cut, the
// same bytes give the same value, so a file is hashed as it is read or written
// without being whole in memory.
class ContentHasher {
public:
    ContentHasher() = default;
    // Goes on from wholeBlocksState() of a hasher that had taken size bytes,
    // size a multiple of contentHashBlock.
    ContentHasher(uint64_t wholeBlocksState, uint64_t size);
    void add(const char* data, size_t size);
    uint64_t value() const;
    uint64_t size() const { return m_size; }
    // The state after the last whole block taken so far.
    uint64_t wholeBlocksState() const { return m_blockState; }

private:
    void addWord(const unsigned char* p);

    static constexpr uint64_t start = 0x9E3779B97F4A7C15ull;
    uint64_t m_hash = start;
    uint64_t m_blockState = start;
    uint64_t m_size = 0;
    unsigned char m_tail[8] = {}; // bytes not yet making a whole word
    size_t m_tailSize = 0;
};

// The fingerprint of bytes read from or written to the file whose status is st.
FileFingerprint fingerprintOf(const struct stat& st, const std::string& bytes);
// The same for bytes that were hashed on their way.
FileFingerprint fingerprintOf(const struct stat& st, const ContentHasher& hashed);

// Where the last, partial block of the content f describes begins.
inline int64_t lastBlockStart(const FileFingerprint& f)
{
    return f.size - f.size % contentHashBlock;
}
// The fingerprint of the file f described after bytes were added at its end:
// fromLastBlock holds the file's bytes from lastBlockStart(f) on, the old
// ones and the new, and st is its status now. False, changing nothing, when
// the old bytes of that block are no longer those f was made of.
bool extendFingerprint(FileFingerprint& f, const struct stat& st, std::string_view fromLastBlock);

// The file open at descriptor fd, read from its start without moving the
// descriptor's offset; exists is false when it cannot be read.
FileFingerprint fingerprintOfDescriptor(int fd);

// The file at path as it is now: exists is false when nothing readable is there.
FileFingerprint fileFingerprint(const std::string& path);

// Whether the file at path still holds what known describes: the status alone
// when it is unchanged, else the content. A missing file matches a fingerprint
// of no file.
bool stillMatches(const std::string& path, const FileFingerprint& known);
