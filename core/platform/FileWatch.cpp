/*
 * Turns inotify events into the changed signal. One non-blocking inotify descriptor serves every
 * watch: add records each watch descriptor with its path in m_paths, and the notifier calls
 * readEvents, which finds the path again by that descriptor. If inotify cannot be started, the
 * object still exists but watches nothing, and the watch calls return false.
 */
#include "core/platform/FileWatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// IN_ONLYDIR makes the add fail when the path is not a folder.
constexpr uint32_t folderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY
                                | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t fileMask = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

FileWatch::FileWatch(QObject* parent) : QObject(parent)
{
    // readEvents reads until nothing is left, which would block the event loop without
    // IN_NONBLOCK.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd == -1)
        return;
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FileWatch::readEvents);
}

FileWatch::~FileWatch()
{
    // Deleted by hand so that the notifier is gone before its descriptor is closed; as a child
    // object it would outlive it.
    delete m_notifier;
    if (m_fd != -1)
        ::close(m_fd);
}

bool FileWatch::watchFolder(const std::string& path)
{
    return add(path, folderMask);
}

bool FileWatch::watchFile(const std::string& path)
{
    return add(path, fileMask);
}

bool FileWatch::add(const std::string& path, uint32_t mask)
{
    if (m_fd == -1 || path.empty())
        return false;
    const int wd = ::inotify_add_watch(m_fd, path.c_str(), mask);
    if (wd == -1)
        return false;
    // The same file under another name shares the descriptor: the last name
    // given is the one reported.
    m_paths[wd] = path;
    return true;
}

void FileWatch::unwatch(const std::string& path)
{
    for (auto it = m_paths.begin(); it != m_paths.end(); ++it) {
        if (it->second == path) {
            ::inotify_rm_watch(m_fd, it->first);
            // With the entry gone, the IN_IGNORED that the removal queues finds no path in
            // readEvents and is not reported.
            m_paths.erase(it);
            return;
        }
    }
}

bool FileWatch::watching(const std::string& path) const
{
    for (const auto& [wd, watched] : m_paths)
        if (watched == path)
            return true;
    return false;
}

void FileWatch::readEvents()
{
    // Events are gathered first and reported after: a receiver may change
    // the watches while it handles one.
    std::vector<std::pair<std::string, std::string>> changes;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n == -1 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Records vary in length: a 16-byte header, then len bytes of name, so a name field of 16
        // moves at by 32.
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            // An overflow event carries descriptor -1, so it must be handled before the lookup,
            // which would skip it.
            if (e->mask & IN_Q_OVERFLOW) {
                // Events were lost: anything may have changed.
                for (const auto& [wd, path] : m_paths)
                    changes.emplace_back(path, std::string());
                continue;
            }
            const auto found = m_paths.find(e->wd);
            if (found == m_paths.end())
                continue;
            // A copy, since the erase below destroys the string in the map.
            const std::string path = found->second;
            if (e->mask & IN_IGNORED) {
                // The watched file or folder is gone (or was unwatched).
                m_paths.erase(found);
                changes.emplace_back(path, std::string());
                continue;
            }
            // The name is padded with null bytes up to len; strnlen cuts them off.
            changes.emplace_back(path, e->len ? std::string(e->name, ::strnlen(e->name, e->len)) : std::string());
        }
    }
    for (const auto& [path, name] : changes)
        emit changed(path, name);
}
