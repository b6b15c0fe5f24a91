// What a file held when Quillet last read or wrote it: enough to tell whether
// another program has changed it since. A fingerprint is always made from the
// bytes Quillet itself read or wrote and from the status of the descriptor it
// used, never by looking at the path again afterwards, when another program's
// file may already stand there.
#pragma once
#include <cstdint>
#include <string>

#include <sys/stat.h>

struct FileFingerprint {
    bool exists = false;
    int64_t size = 0;
    int64_t modifiedNs = 0; // modification time, nanoseconds since the epoch
    uint64_t contentHash = 0;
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
    void add(const char* data, size_t size);
    uint64_t value() const;
    uint64_t size() const { return m_size; }

private:
    uint64_t m_hash = 0x9E3779B97F4A7C15ull;
    uint64_t m_size = 0;
    unsigned char m_tail[8] = {}; // bytes not yet making a whole word
    size_t m_tailSize = 0;
};

// The fingerprint of bytes read from or written to the file whose status is st.
FileFingerprint fingerprintOf(const struct stat& st, const std::string& bytes);
// The same for bytes that were hashed on their way.
FileFingerprint fingerprintOf(const struct stat& st, const ContentHasher& hashed);

// The file open at descriptor fd, read from its start without moving the
// descriptor's offset; exists is false when it cannot be read.
FileFingerprint fingerprintOfDescriptor(int fd);

// The file at path as it is now: exists is false when nothing readable is there.
FileFingerprint fileFingerprint(const std::string& path);

// Whether the file at path still holds what known describes: the status alone
// when it is unchanged, else the content. A missing file matches a fingerprint
// of no file.
bool stillMatches(const std::string& path, const FileFingerprint& known);
