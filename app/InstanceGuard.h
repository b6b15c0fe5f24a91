// One Quillet per notebook folder, however it is named (a link, a relative
// path): the folder is known by its identity on disk. Two processes on one folder would each
// write the tree and the options at exit, and the last would silently throw
// the other's changes away. The first start holds a lock on a file in the
// folder for its whole run (flock: the kernel drops it when the process ends,
// however it ends, so a lock left by a crash never blocks a start, and no
// process number is ever read back) and listens on a local channel; a second
// start finds the lock taken, asks the first to come to the front, and ends
// without writing anything.
//
// The channel is a socket in $XDG_RUNTIME_DIR (private to the user, removed
// at exit, and a socket left by a crash is replaced by the next owner) or,
// without one, a socket in the abstract namespace, which leaves no file at all.
#pragma once
#include <QObject>
#include <QString>
#include <memory>
#include <string>

class QLocalServer;

class InstanceGuard : public QObject {
    Q_OBJECT
public:
    // notebookDir is the notebook folder's byte path.
    explicit InstanceGuard(const std::string& notebookDir, QObject* parent = nullptr);
    // Closes the channel, then removes the lock file while still holding it.
    ~InstanceGuard() override;

    // True when this process now owns the folder (and listens for later
    // starts). A folder where no lock can be made (read-only) does not stop
    // the program: that is true too, without a guard.
    bool acquire();
    // Asks the process that owns the folder to bring its window to the front;
    // false when it could not be reached.
    bool notifyRunning() const;

    // The channel's name: a socket path, or a name in the abstract namespace
    // when abstractChannel() is true.
    QString channelName() const { return m_channel; }
    bool abstractChannel() const { return m_abstract; }

signals:
    void activated(); // a later start asked for the window

private:
    std::string m_lockPath;
    int m_lockFd = -1;
    QString m_channel;
    bool m_abstract = false;
    std::unique_ptr<QLocalServer> m_server;
};
