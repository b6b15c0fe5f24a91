// The few file-system calls the storage code makes outside the record file,
// kept here so that they are the only ones to port. Paths are bytes and reach
// the system unchanged: a name that is not valid UTF-8 (a notebook made on
// Windows) must still name its own file and no other.
#pragma once
#include "core/tree/NameTable.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>

// Anything at the path counts, a dangling link included, so a name found free
// never replaces something already there.
bool pathExists(const std::string& path);

// Asks about many entries of one folder (folder ends in "/") without walking
// its path for each: entryExists(name) is pathExists(folder + name) and
// readFile(name, ...) is readWholeFile(folder + name, ...), for a name
// without "/". A folder that is not there holds nothing; one that cannot be
// opened otherwise is asked about by its path.
class FolderEntries {
public:
    explicit FolderEntries(std::string folder);
    ~FolderEntries();
    FolderEntries(const FolderEntries&) = delete;
    FolderEntries& operator=(const FolderEntries&) = delete;
    const std::string& folder() const { return m_folder; }
    bool entryExists(const std::string& name) const;
    int readFile(const std::string& name, std::string& bytes, struct stat* opened = nullptr) const;
    // About to ask entryExists of some lookups names: when the folder holds
    // not many more entries than that, their names are read at once, and a
    // name not among them is not looked for again (one not there costs the
    // system as much as one that is). Entries made later are not seen then.
    void expectLookups(size_t lookups);

private:
    std::string m_folder;
    int m_fd = -1;
    bool m_missing = false;
    std::unique_ptr<NameTable> m_listed; // the entries' names, when read at once
    std::deque<std::string> m_names;     // in place while the table points at them
};

// Removes a file (never a folder); the outcome is for callers that care.
bool removeFile(const std::string& path);

// True when the file or folder at path (a link is followed) may be written by
// this process: it exists, has at least one write permission bit set (a file
// marked read-only stays so even for root) and the system grants write access.
bool isWritable(const std::string& path);

// Gives the file at from the second name to (a hard link; a link is not
// followed). Returns 0, or the system's error code; an existing to is EEXIST.
int linkFile(const std::string& from, const std::string& to);

// Where bytes made piece by piece go: returns 0, or the system's error code.
using ByteWriter = std::function<int(const char* data, size_t size)>;
// Makes a file's content piece by piece, handing each piece to write; returns
// 0, or the first error (write's or its own). A large text is written so
// without a whole copy of its bytes in memory.
using ByteProducer = std::function<int(const ByteWriter& write)>;

// Creates a new file at path holding bytes, synced: never one that already
// exists (EEXIST), never through a link. Returns 0, or the error code; a
// file begun is removed again.
int writeNewFile(const std::string& path, const std::string& bytes);
int writeNewFile(const std::string& path, const ByteProducer& produce);
// The same, but the file is left open in fd, not yet synced: the caller syncs
// it (with others, which costs about what one sync does) and closes it.
int writeNewFileUnsynced(const std::string& path, const std::string& bytes, int& fd);

// Puts from in place of to in one step. Returns 0, or the system's error code.
int replaceFile(const std::string& from, const std::string& to);

// Makes a rename inside the folder of path durable. Failures are ignored: some
// file systems cannot sync a folder, and the rename has happened either way.
void syncFolderOf(const std::string& path);

// Reads the whole of a regular file, as long as it was when opened. Returns 0,
// or the system's error code: EISDIR for a folder, EINVAL for anything else
// that is not a regular file (a FIFO, a device, a socket, or a link to one),
// which is refused without waiting and without reading. With opened given,
// it receives the status of the file that was read, from its open descriptor.
int readWholeFile(const std::string& path, std::string& bytes, struct stat* opened = nullptr);
// The same file read in pieces of at most 1 MB, each handed to take in order,
// so a large file is never whole in memory; the same refusals and errors.
int readFilePieces(const std::string& path, const std::function<void(const char* data, size_t size)>& take,
                   struct stat* opened = nullptr);

// Replaces the file at path by bytes in one step: they are written to a new
// hidden file beside it (".quillet-" and six random characters), synced and
// renamed over it, so a crash leaves the old content or the new, whole. The
// hidden file is created exclusively and never through a link, so nothing
// already at its name is followed or written. A link is followed to the file
// it names, whose permissions are kept; a link to nothing is refused (ENOENT),
// and so is a read-only file (EACCES). Returns 0, or the error code; the old
// file is then untouched and no temporary file is left. With written given,
// it receives the status of the new file, taken from its descriptor once the
// bytes were synced: what was written, whatever another program does at the
// path afterwards.
int replaceFileContents(const std::string& path, const std::string& bytes, struct stat* written = nullptr);
// The same with the new content made piece by piece.
int replaceFileContents(const std::string& path, const ByteProducer& produce, struct stat* written = nullptr);

// Creates every missing folder along the folder part of path (byte path).
// Failures are not reported here; the write that follows reports them.
void makeFoldersOf(const std::string& path);

// Creates the folder dir (byte path) and every missing folder above it, each
// private to this user (0700). Returns 0 when dir is then a folder (made now
// or already there), or the system's error code: ENOTDIR when something else
// is in the way.
int makeFolders(const std::string& dir);

// While refused, every write above fails (EROFS) and nothing is created,
// replaced or removed: a notebook opened read-only stays as it was.
void refuseWrites(bool refuse);
bool writesAreRefused();

// The folder of the running executable, from /proc/self/exe, as bytes and
// ending in "/"; empty when it cannot be determined.
std::string programFolder();

// The current folder as bytes, ending in "/"; empty when it cannot be determined.
std::string currentFolder();

// Tests only: called with the path right after each replaceFileContents has
// put its new file in place, before it returns; an empty one removes it.
void setAfterReplaceHook(std::function<void(const std::string& path)> hook);

// Tests only: the names of the hidden files written aside come from source
// (after ".quillet-") instead of random characters; an empty one restores them.
void setTempNameSource(std::function<std::string()> source);
