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

// The fingerprint of bytes read from or written to the file whose status is st.
FileFingerprint fingerprintOf(const struct stat& st, const std::string& bytes);

// The file open at descriptor fd, read from its start without moving the
// descriptor's offset; exists is false when it cannot be read.
FileFingerprint fingerprintOfDescriptor(int fd);

// The file at path as it is now: exists is false when nothing readable is there.
FileFingerprint fileFingerprint(const std::string& path);

// Whether the file at path still holds what known describes: the status alone
// when it is unchanged, else the content. A missing file matches a fingerprint
// of no file.
bool stillMatches(const std::string& path, const FileFingerprint& known);
