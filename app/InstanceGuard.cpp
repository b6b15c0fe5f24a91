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
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Whether the process at the other end of a connected local socket is this user's.
bool peerIsThisUser(qintptr socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return socket != -1 && ::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
           && peer.uid == ::geteuid();
}

} // namespace

InstanceGuard::InstanceGuard(const std::string& notebookDir, QObject* parent) : QObject(parent), m_dir(notebookDir)
{
    while (m_dir.size() > 1 && m_dir.back() == '/')
        m_dir.pop_back();
    // The channel is named after the folder's device and inode, so that every
    // name of one folder finds the same window; after its path when it cannot
    // be looked at.
    std::string identity = m_dir;
    if (struct stat folder {}; ::stat(m_dir.c_str(), &folder) == 0)
        identity = std::to_string(folder.st_dev) + ':' + std::to_string(folder.st_ino);
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(identity), QCryptographicHash::Sha1).toHex().left(16));
    const QString name = QStringLiteral("quillet-%1-%2").arg(::geteuid()).arg(hash);

    // The runtime folder when there is a usable one and the path fits a socket address.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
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
    if (m_lockFd != -1)
        ::close(m_lockFd);
}

InstanceGuard::Result InstanceGuard::acquire()
{
    if (m_lockFd == -1) {
        m_lockFd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_lockFd == -1) {
            m_error = errno;
            return Result::CannotLock;
        }
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == -1) {
        m_error = errno;
        if (m_error == EWOULDBLOCK)
            return Result::Taken;
        // A file system that keeps no locks: nothing could be guarded there.
        ::close(m_lockFd);
        m_lockFd = -1;
        return Result::CannotLock;
    }

    m_server = std::make_unique<QLocalServer>();
    if (m_abstract)
        m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    else
        QLocalServer::removeServer(m_channel); // a socket left by a crash: the lock says nobody uses it
    // Without a channel (another user took the abstract name) the window
    // cannot be raised, but the folder stays guarded.
    if (m_server->listen(m_channel)) {
        connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = m_server->nextPendingConnection()) {
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
                if (peerIsThisUser(s->socketDescriptor()))
                    emit activated();
                else
                    s->abort();
            }
        });
    }
    return Result::Owner;
}

bool InstanceGuard::notifyRunning() const
{
    QLocalSocket s;
    if (m_abstract)
        s.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    s.connectToServer(m_channel);
    if (!s.waitForConnected(2000) || !peerIsThisUser(s.socketDescriptor()))
        return false;
    s.write("raise\n");
    s.waitForBytesWritten(1000);
    s.disconnectFromServer();
    return true;
}
