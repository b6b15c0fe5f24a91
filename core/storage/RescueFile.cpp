#include "core/storage/RescueFile.h"

#include "core/platform/FileSystem.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name part: no separator, no line break (the record is one path a line),
// no leading dot, and short enough that the whole name stays a valid one.
std::string namePart(std::string s, size_t maxBytes)
{
    for (char& c : s)
        if (c == '/' || c == '\n' || c == '\r' || c == '\0')
            c = '_';
    while (!s.empty() && s.front() == '.')
        s.erase(0, 1);
    if (s.size() > maxBytes)
        s.resize(maxBytes);
    return s.empty() ? std::string("_") : s;
}

// How a notebook folder is known: by its device and inode, so every name of
// one folder (a link, another spelling) finds the same rescue files; by its
// real path, for a folder whose device number changes between mounts (a
// removable disk); and by the path as given, as older versions knew it.
enum class Key { Identity, RealPath, GivenPath };

// The notebook's folder name and a short hash of the key, so two notebooks of
// the same name in different places stay apart.
std::string notebookTag(const std::string& programDir, Key key = Key::Identity)
{
    std::string dir = programDir;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    // The folder's own name, not a link's.
    std::string real = dir;
    if (key != Key::GivenPath) {
        if (char* resolved = ::realpath(dir.c_str(), nullptr)) {
            real = resolved;
            std::free(resolved);
        }
    }
    const size_t slash = real.find_last_of('/');
    const std::string name = slash == std::string::npos ? real : real.substr(slash + 1);
    std::string identity = dir;
    if (struct stat st {}; key == Key::Identity && ::stat(dir.c_str(), &st) == 0)
        identity = "device " + std::to_string(st.st_dev) + " inode " + std::to_string(st.st_ino);
    else if (key == Key::RealPath && real != dir)
        identity = "path " + real;
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(identity), QCryptographicHash::Sha1)
                                .toHex()
                                .left(8);
    return namePart(name, 60) + "-" + hash.toStdString();
}

std::string noticePath(const std::string& folder, const std::string& programDir, Key key = Key::Identity)
{
    return folder + notebookTag(programDir, key) + ".rescued";
}

// Creates the folders along folder (which ends in "/") that are missing,
// readable by the user alone.
void makeFolder(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
}

bool writeAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n == -1 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

[[noreturn]] void fail(const std::string& path, int error)
{
    throw RescueFileError("Cannot create file " + path + ": " + std::strerror(error));
}

} // namespace

std::string rescueFolder()
{
    const auto folder = [](const char* base, const char* below) {
        std::string s = base;
        while (s.size() > 1 && s.back() == '/')
            s.pop_back();
        return (s == "/" ? std::string() : s) + below;
    };
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return folder(state, "/Quillet/");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return folder(home, "/.local/state/Quillet/");
    return {};
}

namespace {

// Writes bytes into a new rescue file named by notebook, what (a note's name
// or the tree's) and time, and records it for takeRescueNotices.
std::string rescueBytes(const std::string& programDir, const std::string& what, const char* extension,
                        const ByteProducer& produce, std::time_t when)
{
    const std::string folder = rescueFolder();
    if (folder.empty())
        throw RescueFileError("Cannot create a rescue file: neither XDG_STATE_HOME nor HOME is set");
    makeFolder(folder);

    char stamp[32] = {};
    std::tm local{};
    localtime_r(&when, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H.%M.%S", &local);
    const std::string base = folder + notebookTag(programDir) + "_" + namePart(what, 120) + "_" + stamp;

    std::string path;
    int fd = -1;
    for (int n = 1; fd == -1; ++n) {
        path = base;
        if (n > 1) {
            path += '_';
            path += std::to_string(n);
        }
        path += extension;
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd == -1 && (errno != EEXIST || n == 100))
            fail(path, errno);
    }
    int error = produce([fd](const char* data, size_t size) {
        return writeAll(fd, std::string_view(data, size)) ? 0 : errno ? errno : EIO;
    });
    if (error == 0 && ::fsync(fd) == -1)
        error = errno;
    if (::close(fd) == -1 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(path.c_str());
        fail(path, error);
    }
    syncFolderOf(path);

    // The records for the next start, under both keys; the text is safe even
    // when this fails.
    for (const Key key : {Key::Identity, Key::RealPath}) {
        const int notice = ::open(noticePath(folder, programDir, key).c_str(),
                                  O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (notice != -1) {
            writeAll(notice, path + "\n");
            ::fsync(notice);
            ::close(notice);
        }
    }
    return path;
}

} // namespace

namespace {

ByteProducer producerOf(const std::string& bytes)
{
    return [&bytes](const ByteWriter& write) { return write(bytes.data(), bytes.size()); };
}

} // namespace

std::string rescueNoteText(const std::string& programDir, const std::string& noteFileName, const std::string& bytes,
                           std::time_t when)
{
    return rescueNoteText(programDir, noteFileName, producerOf(bytes), when);
}

std::string rescueNoteText(const std::string& programDir, const std::string& noteFileName,
                           const ByteProducer& produce, std::time_t when)
{
    std::string note = noteFileName;
    if (note.size() > 4 && note.compare(note.size() - 4, 4, ".txt") == 0)
        note.resize(note.size() - 4);
    return rescueBytes(programDir, note, ".txt", produce, when);
}

std::string rescueTree(const std::string& programDir, const std::string& bytes, std::time_t when)
{
    return rescueBytes(programDir, "ztree", ".dat", producerOf(bytes), when);
}

bool isRescuedTree(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0
           && name.find("_ztree_") != std::string::npos;
}

std::vector<std::string> takeRescueNotices(const std::string& programDir)
{
    std::vector<std::string> paths;
    const std::string folder = rescueFolder();
    if (folder.empty())
        return paths;
    for (const Key key : {Key::Identity, Key::RealPath, Key::GivenPath}) {
        const std::string notice = noticePath(folder, programDir, key);
        std::string bytes;
        if (readWholeFile(notice, bytes) != 0)
            continue;
        removeFile(notice);
        size_t start = 0;
        for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string path = bytes.substr(start, end - start);
            if (!path.empty() && pathExists(path) && std::find(paths.begin(), paths.end(), path) == paths.end())
                paths.push_back(path);
        }
    }
    return paths;
}
