// One Quillet per notebook folder. Two processes on one folder would each
// write the tree and the options at exit, and the last would silently throw
// the other's changes away. The first start holds a lock file in the folder for
// its whole run and listens on a local socket; a second start finds the lock,
// asks the first to come to the front, and ends without writing anything. A
// lock left by a crashed process is stale (its process is gone) and is taken over.
#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

class InstanceGuard : public QObject {
    Q_OBJECT
public:
    explicit InstanceGuard(const QString& programDir, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // True when this process now owns the folder (and listens for later starts).
    bool acquire();
    // Asks the process that owns the folder to bring its window to the front.
    bool notifyRunning() const;

signals:
    void activated(); // a later start asked for the window

private:
    QString serverName() const;
    QString m_dir;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
