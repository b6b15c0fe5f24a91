#include "app/InstanceGuard.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

InstanceGuard::InstanceGuard(const std::string& notebookDir, QObject* parent)
    : QObject(parent), m_lockPath(notebookDir + (notebookDir.empty() || notebookDir.back() != '/' ? "/" : "") + ".quillet.lock")
{
    // The channel is named after the folder's device and inode, so that every
    // name of one folder finds the same window; after its path when it cannot
    // be looked at.
    std::string dir = notebookDir;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (struct stat folder {}; ::stat(dir.c_str(), &folder) == 0)
        dir = std::to_string(folder.st_dev) + ':' + std::to_string(folder.st_ino);
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(dir), QCryptographicHash::Sha1).toHex().left(16));
    const QString name = QStringLiteral("quillet-%1-%2").arg(::getuid()).arg(hash);

    // The runtime folder when there is a usable one and the path fits a socket address.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
        m_channel = QString::fromLocal8Bit(runtime) + QLatin1Char('/') + name;
        if (size_t(m_channel.toLocal8Bit().size()) < sizeof(sockaddr_un::sun_path))
            return;
    }
    m_channel = name;
    m_abstract = true;
}

InstanceGuard::~InstanceGuard()
{
    m_server.reset(); // removes the socket file
    if (m_lockFd != -1) {
        // Removed while still held: a start that opened the old file meanwhile
        // sees it is no longer the one at the path and makes a new one.
        ::unlink(m_lockPath.c_str());
        ::close(m_lockFd);
    }
}

bool InstanceGuard::acquire()
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd == -1)
            return true; // no lock can be made here: the program runs unguarded
        if (::flock(fd, LOCK_EX | LOCK_NB) == -1) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return false; // another Quillet holds this folder
            return true;      // a file system without locks
        }
        // The owner may have ended and removed the file between the open and
        // the lock: only the file still at the path counts.
        struct stat held {}, atPath {};
        if (::fstat(fd, &held) == 0 && ::stat(m_lockPath.c_str(), &atPath) == 0 && held.st_dev == atPath.st_dev
            && held.st_ino == atPath.st_ino) {
            m_lockFd = fd;
            break;
        }
        ::close(fd);
    }
    if (m_lockFd == -1)
        return true;

    m_server = std::make_unique<QLocalServer>();
    if (m_abstract)
        m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    else
        QLocalServer::removeServer(m_channel); // a socket left by a crash: the lock says nobody uses it
    if (m_server->listen(m_channel)) {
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
    if (m_abstract)
        s.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    s.connectToServer(m_channel);
    if (!s.waitForConnected(2000))
        return false;
    s.write("raise\n");
    s.waitForBytesWritten(1000);
    s.disconnectFromServer();
    return true;
}
