#include "core/storage/RescueFile.h"

#include "core/platform/FileSystem.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

// The notebook's folder name and a short hash of its whole path, so two
// notebooks of the same name in different places stay apart.
std::string notebookTag(const std::string& programDir)
{
    std::string dir = programDir;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const size_t slash = dir.find_last_of('/');
    const std::string name = slash == std::string::npos ? dir : dir.substr(slash + 1);
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(dir), QCryptographicHash::Sha1)
                                .toHex()
                                .left(8);
    return namePart(name, 60) + "-" + hash.toStdString();
}

std::string noticePath(const std::string& folder, const std::string& programDir)
{
    return folder + notebookTag(programDir) + ".rescued";
}

// Creates the folders along folder (which ends in "/") that are missing,
// readable by the user alone.
void makeFolder(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
}

bool writeAll(int fd, const std::string& bytes)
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

std::string rescueNoteText(const std::string& programDir, const std::string& noteFileName, const std::string& bytes,
                           std::time_t when)
{
    const std::string folder = rescueFolder();
    if (folder.empty())
        throw RescueFileError("Cannot create a rescue file: neither XDG_STATE_HOME nor HOME is set");
    makeFolder(folder);

    std::string note = noteFileName;
    if (note.size() > 4 && note.compare(note.size() - 4, 4, ".txt") == 0)
        note.resize(note.size() - 4);
    char stamp[32] = {};
    std::tm local{};
    localtime_r(&when, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H.%M.%S", &local);
    const std::string base = folder + notebookTag(programDir) + "_" + namePart(note, 120) + "_" + stamp;

    std::string path;
    int fd = -1;
    for (int n = 1; fd == -1; ++n) {
        path = base;
        if (n > 1) {
            path += '_';
            path += std::to_string(n);
        }
        path += ".txt";
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd == -1 && (errno != EEXIST || n == 100))
            fail(path, errno);
    }
    int error = 0;
    if (!writeAll(fd, bytes) || ::fsync(fd) == -1)
        error = errno ? errno : EIO;
    if (::close(fd) == -1 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(path.c_str());
        fail(path, error);
    }
    syncFolderOf(path);

    // The record for the next start; the text is safe even when this fails.
    const int notice = ::open(noticePath(folder, programDir).c_str(),
                              O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (notice != -1) {
        writeAll(notice, path + "\n");
        ::fsync(notice);
        ::close(notice);
    }
    return path;
}

std::vector<std::string> takeRescueNotices(const std::string& programDir)
{
    std::vector<std::string> paths;
    const std::string folder = rescueFolder();
    if (folder.empty())
        return paths;
    const std::string notice = noticePath(folder, programDir);
    std::string bytes;
    if (readWholeFile(notice, bytes) != 0)
        return paths;
    removeFile(notice);
    size_t start = 0;
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string path = bytes.substr(start, end - start);
        if (!path.empty() && pathExists(path))
            paths.push_back(path);
    }
    return paths;
}
