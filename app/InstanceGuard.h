// One Quillet per notebook folder, however it is named (a link, a relative
// path). Two processes on one folder would each write the tree and the
// options at exit, and the last would silently throw the other's changes
// away. The first start holds an exclusive lock on the notebook folder itself
// for its whole run: no stray file can stand in for it, be deleted from under
// it or keep it from being taken, and the kernel drops it when the process
// ends, however it ends. A second start finds the folder locked, asks the
// first to come to the front, and ends without writing anything.
//
// The channel is a socket in $XDG_RUNTIME_DIR (private to the user, removed
// at exit, and a socket left by a crash is replaced by the next owner) or,
// without one, a socket in the abstract namespace, which leaves no file at
// all. Either end talks only to a process of the same user, whoever holds
// the name.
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
    ~InstanceGuard() override;

    enum class Result {
        Owner,        // this process now owns the folder and listens for later starts
        Taken,        // another process holds the folder
        CannotLock,   // the folder cannot be opened to be locked (see error())
    };
    Result acquire();
    int error() const { return m_error; }
    // Asks the process that owns the folder to bring its window to the front;
    // false when it could not be reached, or what answered is another user's.
    bool notifyRunning() const;

    // The channel's name: a socket path, or a name in the abstract namespace
    // when abstractChannel() is true.
    QString channelName() const { return m_channel; }
    bool abstractChannel() const { return m_abstract; }

signals:
    void activated(); // a later start asked for the window

private:
    std::string m_dir;
    int m_lockFd = -1;
    int m_error = 0;
    QString m_channel;
    bool m_abstract = false;
    std::unique_ptr<QLocalServer> m_server;
};
