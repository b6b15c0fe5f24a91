#include "app/InstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

InstanceGuard::InstanceGuard(const QString& programDir, QObject* parent)
    : QObject(parent), m_dir(QDir(programDir).absolutePath()), m_lock(m_dir + QStringLiteral("/.quillet.lock"))
{
    // Staleness is judged by whether the owning process still runs, never by age:
    // a notebook may stay open for weeks.
    m_lock.setStaleLockTime(0);
}

InstanceGuard::~InstanceGuard() = default;

QString InstanceGuard::serverName() const
{
    const QByteArray hash = QCryptographicHash::hash(m_dir.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("quillet-%1-%2").arg(QString::fromLatin1(qgetenv("USER")), QString::fromLatin1(hash));
}

bool InstanceGuard::acquire()
{
    if (!m_lock.tryLock(0)) {
        // tryLock already removes a lock whose process is gone; one that is
        // still held means another Quillet runs on this folder. A lock file that
        // cannot be made at all (a read-only folder) must not stop the program.
        if (m_lock.error() != QLockFile::LockFailedError)
            return true;
        return false;
    }
    m_server = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(serverName()); // a socket left by a crash
    if (m_server->listen(serverName())) {
        connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = m_server->nextPendingConnection()) {
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
                emit activated();
            }
        });
    }
    return true;
}

bool InstanceGuard::notifyRunning() const
{
    QLocalSocket s;
    s.connectToServer(serverName());
    if (!s.waitForConnected(2000))
        return false;
    s.write("raise\n");
    s.waitForBytesWritten(1000);
    s.disconnectFromServer();
    return true;
}
