// Watches folders and files named by their byte paths (inotify), so that a
// folder whose name is not UTF-8 is watched as well as any other. Reports
// every change as the watched path and, for a folder, the name of the entry
// that changed; what a change means is for the caller to decide.
#pragma once
#include <QObject>

#include <map>
#include <string>

class QSocketNotifier;

class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(QObject* parent = nullptr);
    ~FileWatch() override;
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches a folder: entries made, written, removed or renamed into or out
    // of it, and the folder itself going away. False when it cannot be watched
    // (missing, no watches left); watching it again later is then up to the caller.
    bool watchFolder(const std::string& path);
    // Watches one file, a link followed: writes, a new status, and its removal
    // or rename.
    bool watchFile(const std::string& path);
    // Stops watching path; nothing happens when it is not watched.
    void unwatch(const std::string& path);
    bool watching(const std::string& path) const;

signals:
    // name is the entry inside a watched folder, empty for the watched path itself.
    void changed(const std::string& path, const std::string& name);

private:
    bool add(const std::string& path, uint32_t mask);
    void readEvents();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::map<int, std::string> m_paths; // by watch descriptor
};
