#include "app/Instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

TInstanceGuard::TInstanceGuard(const QString& ProgramDir, QObject* Parent)
    : QObject(Parent), FDir(QDir(ProgramDir).absolutePath()), FLock(FDir + QStringLiteral("/.quillet.lock"))
{
    // Staleness is judged by whether the owning process still runs, never by age:
    // a notebook may stay open for weeks.
    FLock.setStaleLockTime(0);
}

TInstanceGuard::~TInstanceGuard() = default;

QString TInstanceGuard::ServerName() const
{
    const QByteArray Hash = QCryptographicHash::hash(FDir.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("quillet-%1-%2").arg(QString::fromLatin1(qgetenv("USER")), QString::fromLatin1(Hash));
}

bool TInstanceGuard::Acquire()
{
    if (!FLock.tryLock(0)) {
        // tryLock already removes a lock whose process is gone; one that is
        // still held means another Quillet runs on this folder. A lock file that
        // cannot be made at all (a read-only folder) must not stop the program.
        if (FLock.error() != QLockFile::LockFailedError)
            return true;
        return false;
    }
    FServer = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(ServerName()); // a socket left by a crash
    if (FServer->listen(ServerName())) {
        connect(FServer.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* S = FServer->nextPendingConnection()) {
                connect(S, &QLocalSocket::disconnected, S, &QObject::deleteLater);
                emit Activated();
            }
        });
    }
    return true;
}

bool TInstanceGuard::NotifyRunning() const
{
    QLocalSocket S;
    S.connectToServer(ServerName());
    if (!S.waitForConnected(2000))
        return false;
    S.write("raise\n");
    S.waitForBytesWritten(1000);
    S.disconnectFromServer();
    return true;
}
