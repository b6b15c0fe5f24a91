/*
 * Writes a configuration for two Syncthing processes, starts them and watches them through their
 * local REST interface. start() finds ports, makes keys and device IDs, then configures and
 * launches side 0 and after it side 1; the first failure ends it with the reason in m_problem. The
 * asynchronous HTTP replies are turned into plain return values by rest(), which gives an empty
 * object on failure, so the waiting methods simply poll again. Those methods combine what the
 * daemons report with files(), which reads the folders directly from disk. rest() and its callers
 * need the network manager that start() creates.
 */
#include "desktop/SyncPair.h"

#include "desktop/Desktop.h" // waitUntil

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Both configurations and the REST queries use this one ID: Syncthing pairs the folders of two
// devices by folder ID, not by path or label.
const QString folderId = QStringLiteral("notebook");

// Ports nobody listens on now; each is held until all are found, so they differ.
std::vector<int> freePorts(int count)
{
    std::vector<std::unique_ptr<QTcpServer>> servers;
    std::vector<int> ports;
    for (int i = 0; i < count; ++i) {
        auto server = std::make_unique<QTcpServer>();
        // Port 0 lets the system pick a free port. One failure gives an empty list, which start()
        // notices because the size is not 4.
        if (!server->listen(QHostAddress::LocalHost, 0))
            return {};
        ports.push_back(server->serverPort());
        servers.push_back(std::move(server));
    }
    // The servers are destroyed on return, which releases the ports so that the daemons can bind
    // them.
    return ports;
}

// Runs syncthing to its end; its standard output goes to output. Returns what
// went wrong, or nothing.
QString runTool(const QStringList& args, QString* output)
{
    QProcess p;
    p.start(QStringLiteral("syncthing"), args);
    // After kill() the second wait collects the ended process, so that p is not destroyed while it
    // still runs.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("syncthing %1 did not end").arg(args.first());
    }
    *output = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("syncthing %1 failed: %2")
            .arg(args.first(), QString::fromUtf8(p.readAllStandardError()).trimmed());
    return {};
}

void stopDaemon(QProcess& p)
{
    // Also covers a side that was never started, as when start() gave up early.
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate(); // Syncthing shuts down cleanly on SIGTERM
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

} // namespace

SyncPair::SyncPair(QStringList ignored) : m_ignored(std::move(ignored))
{
    // The literal holds 26 letters and 10 digits, so bounded(36) yields indexes 0 to 35 and never
    // reaches the terminating null at 36. Both daemons get the same key, which lets rest() use one
    // header for either side.
    for (int i = 0; i < 16; ++i)
        m_apiKey += QChar(QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::global()->bounded(36)]));
}

SyncPair::~SyncPair()
{
    // This body runs before the members are destroyed, so both daemons have been told to stop
    // while their home and folder objects still exist. They are stopped in turn, so a daemon that
    // hangs adds its waiting time to the other's.
    for (Side& side : m_sides)
        stopDaemon(side.daemon);
}

bool SyncPair::start()
{
    if (QStandardPaths::findExecutable(QStringLiteral("syncthing")).isEmpty()) {
        m_problem = QStringLiteral("syncthing is not installed");
        return false;
    }
    const std::vector<int> ports = freePorts(4);
    if (ports.size() != 4) {
        m_problem = QStringLiteral("no free ports on 127.0.0.1");
        return false;
    }
    // Both IDs must be known before any configuration is written, because each configuration names
    // both devices. That is why this is a loop of its own and not part of the one that starts the
    // daemons.
    for (int s = 0; s < 2; ++s) {
        Side& side = m_sides[s];
        // Side 0 takes ports[0] and ports[1], side 1 takes ports[2] and ports[3]: first the sync
        // port, then the REST port.
        side.listenPort = ports[size_t(2 * s)];
        side.guiPort = ports[size_t(2 * s + 1)];
        const QString home = QString::fromStdString(side.home.path());
        QString out;
        m_problem = runTool({QStringLiteral("generate"), QStringLiteral("--home=") + home,
                             QStringLiteral("--no-default-folder"), QStringLiteral("--skip-port-probing")},
                            &out);
        // The device ID is derived from the certificate that "generate" has just put in this home,
        // so the two runs cannot change places.
        if (m_problem.isEmpty())
            m_problem = runTool({QStringLiteral("serve"), QStringLiteral("--home=") + home,
                                 QStringLiteral("--device-id")},
                                &out);
        if (!m_problem.isEmpty())
            return false;
        side.id = out.trimmed();
    }
    // Must exist before the first ping below, since rest() uses it without a check.
    m_network = std::make_unique<QNetworkAccessManager>();
    // One after the other: the second dials the first as it starts, and finds
    // it listening. Started at once, both may dial too early and then wait
    // many seconds before they dial again.
    for (int s = 0; s < 2; ++s) {
        if (!writeConfiguration(s))
            return false;
        Side& side = m_sides[s];
        // Starts from the test's own environment, so that PATH and the like stay, and then
        // overrides what would tie the daemon to the user's setup.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), QString::fromStdString(side.home.path()));
        env.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
        env.insert(QStringLiteral("STNORESTART"), QStringLiteral("1"));
        env.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
        // It would dial the other side through a proxy named there.
        env.remove(QStringLiteral("all_proxy"));
        env.remove(QStringLiteral("ALL_PROXY"));
        side.daemon.setProcessEnvironment(env);
        side.daemon.setProgram(QStringLiteral("syncthing"));
        side.daemon.setArguments({QStringLiteral("serve"), QStringLiteral("--home=") + QString::fromStdString(side.home.path()),
                                  QStringLiteral("--no-browser"), QStringLiteral("--no-restart"),
                                  QStringLiteral("--no-upgrade"), QStringLiteral("--no-default-folder")});
        // Error output joins standard output in syncthing.log, so logTail() can show either when
        // the daemon fails to come up.
        side.daemon.setProcessChannelMode(QProcess::MergedChannels);
        side.daemon.setStandardOutputFile(QString::fromStdString(side.home.file("syncthing.log")));
        side.daemon.start();
        if (!side.daemon.waitForStarted(5000)) {
            m_problem = QStringLiteral("syncthing did not start");
            return false;
        }
        // Stops waiting as soon as the daemon has exited, instead of using up the 30 seconds.
        // Until the REST interface listens, rest() returns an empty object, whose "ping" is not
        // "pong", and the poll goes on.
        const bool up = waitUntil([&] {
            return m_sides[s].daemon.state() == QProcess::NotRunning
                   || rest(s, QStringLiteral("/rest/system/ping")).value(QStringLiteral("ping")) == QLatin1String("pong");
        }, 30000);
        // The wait also succeeds when the daemon has died, so the state is looked at again to tell
        // that from a real answer.
        if (!up || m_sides[s].daemon.state() == QProcess::NotRunning) {
            m_problem = QStringLiteral("syncthing did not come up: %1").arg(logTail(s));
            return false;
        }
    }
    return true;
}

// Needs the IDs and ports of both sides, and must run before this side's daemon starts, which
// reads the file at startup. On failure it sets m_problem and returns false.
bool SyncPair::writeConfiguration(int s)
{
    const Side& self = m_sides[s];
    const Side& peer = m_sides[1 - s];
    // The folder is marked as Syncthing's own (.stfolder) and its ignore
    // patterns are in place before the first scan.
    std::error_code ignored;
    std::filesystem::create_directories(self.folder.file(".stfolder"), ignored);
    // One pattern to a line: {"a", "b"} becomes "a", "b" and a final line end. An empty list
    // leaves a single blank line, which ignores nothing.
    self.folder.write(".stignore", m_ignored.join(QLatin1Char('\n')).toStdString() + "\n");

    // A folder's settings left out of the file are zero, not what a user's
    // folder has: without maxConflicts a conflict keeps no copy of the
    // losing side's file, so it is given as a user has it.
    const QString folderPath = QString::fromStdString(self.folder.path()).toHtmlEscaped();
    // The first arg() call fills %1 to %9 at once, and the second fills %10, the lowest marker
    // then left. The lone % in minDiskFree has no digit after it, so it stays as it is. With
    // discovery off, the peer needs a fixed address: for s = 0 that is side 1's listenPort, while
    // %8 and %10 are side 0's own ports.
    QString xml = QStringLiteral(R"(<configuration version="36">
    <folder id="%1" label="%1" path="%2" type="sendreceive" rescanIntervalS="10" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
        <filesystemType>basic</filesystemType>
        <device id="%3"></device>
        <device id="%4"></device>
        <minDiskFree unit="%">1</minDiskFree>
        <pullerPauseS>1</pullerPauseS>
        <maxConflicts>10</maxConflicts>
        <markerName>.stfolder</markerName>
    </folder>
    <device id="%3" name="side%5" compression="metadata">
        <address>dynamic</address>
    </device>
    <device id="%4" name="side%6" compression="metadata">
        <address>tcp://127.0.0.1:%7</address>
    </device>
    <gui enabled="true" tls="false">
        <address>127.0.0.1:%8</address>
        <apikey>%9</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:%10</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <urAccepted>-1</urAccepted>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <crashReportingEnabled>false</crashReportingEnabled>
        <startBrowser>false</startBrowser>
        <reconnectionIntervalS>1</reconnectionIntervalS>
        <setLowPriority>false</setLowPriority>
    </options>
</configuration>
)")
                      .arg(folderId, folderPath, self.id, peer.id, QString::number(s), QString::number(1 - s),
                           QString::number(peer.listenPort), QString::number(self.guiPort), m_apiKey)
                      .arg(self.listenPort);
    // Truncating replaces the configuration that "generate" left in this home; the keys beside it
    // stay, and with them the device ID.
    QFile file(QString::fromStdString(self.home.file("config.xml")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(xml.toUtf8()) < 0) {
        m_problem = QStringLiteral("cannot write %1").arg(file.fileName());
        return false;
    }
    return true;
}

// Sends a GET and blocks until it has ended. A refused connection, a timeout, an HTTP error or a
// body that is not a JSON object all give an empty object, so callers must pick defaults that do
// not look like success.
QJsonObject SyncPair::rest(int s, const QString& pathAndQuery)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_sides[s].guiPort).arg(pathAndQuery)));
    request.setRawHeader("X-API-Key", m_apiKey.toLatin1());
    // A daemon that accepts the connection but never answers still leads to finished() after the
    // timeout, without which the loop below would not end.
    request.setTransferTimeout(5000);
    std::unique_ptr<QNetworkReply> reply(m_network->get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply had already finished, its signal would be past and exec() would wait for a quit
    // that never comes.
    if (!reply->isFinished())
        loop.exec();
    if (reply->error() != QNetworkReply::NoError)
        return {};
    return QJsonDocument::fromJson(reply->readAll()).object();
}

bool SyncPair::waitUntilConnected(int timeoutMs)
{
    return waitUntil([this] {
        for (int s = 0; s < 2; ++s) {
            const QJsonObject connections = rest(s, QStringLiteral("/rest/system/connections"))
                                                .value(QStringLiteral("connections"))
                                                .toObject();
            // The answer is keyed by device ID, so side 0 is asked about side 1's ID and the other
            // way round. A missing entry reads as false.
            if (!connections.value(m_sides[1 - s].id).toObject().value(QStringLiteral("connected")).toBool())
                return false;
        }
        return true;
    }, timeoutMs);
}

std::map<std::string, std::string> SyncPair::files(int s) const
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    const fs::path root(folder(s));
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Applies to directories too: a hidden one is not entered, so nothing beneath .stfolder is
        // listed, whatever its name.
        if (it->path().filename().string().starts_with('.')) {
            if (it->is_directory(error))
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(error))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        // Keys are relative to the root, so the maps of the two sides can be compared directly
        // although their folders lie in different places.
        out[fs::relative(it->path(), root).string()]
            = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

bool SyncPair::waitUntilSettled(int timeoutMs, int holdMs)
{
    // Invalid while the pair is unsettled; it measures the current unbroken settled stretch.
    QElapsedTimer held;
    return waitUntil([&] {
        // The folders are compared first; if they differ, the loop is skipped and no REST call is
        // made.
        bool settled = files(0) == files(1);
        for (int s = 0; s < 2 && settled; ++s) {
            const QJsonObject st = rest(s, QStringLiteral("/rest/db/status?folder=") + folderId);
            const QJsonObject completion = rest(s, QStringLiteral("/rest/db/completion?folder=%1&device=%2")
                                                       .arg(folderId, m_sides[1 - s].id));
            // The defaults count against settling: without an answer, needTotalItems reads as -1
            // and completion as 0.
            settled = st.value(QStringLiteral("state")) == QLatin1String("idle")
                      && st.value(QStringLiteral("needTotalItems")).toInt(-1) == 0
                      && completion.value(QStringLiteral("completion")).toDouble() == 100.0;
        }
        if (!settled) {
            // One unsettled poll discards the time gathered. With holdMs 2500, a change seen after
            // 2000 ms means another full 2500 ms from the next settled poll.
            held.invalidate();
            QThread::msleep(100);
            return false;
        }
        if (!held.isValid())
            held.start();
        QThread::msleep(100);
        return held.elapsed() >= holdMs;
    }, timeoutMs);
}

// Asks what waitUntilSettled() asks, so a failed wait can be explained. A daemon that does not
// answer shows as an empty state, needTotalItems -1 and completion 0%.
QString SyncPair::status()
{
    QString text;
    for (int s = 0; s < 2; ++s) {
        const QJsonObject st = rest(s, QStringLiteral("/rest/db/status?folder=") + folderId);
        const QJsonObject completion = rest(s, QStringLiteral("/rest/db/completion?folder=%1&device=%2")
                                                   .arg(folderId, m_sides[1 - s].id));
        text += QStringLiteral("side %1: state %2, needTotalItems %3, the other side's completion %4%\n")
                    .arg(s)
                    .arg(st.value(QStringLiteral("state")).toString())
                    .arg(st.value(QStringLiteral("needTotalItems")).toInt(-1))
                    .arg(completion.value(QStringLiteral("completion")).toDouble());
        QStringList names;
        for (const auto& [name, bytes] : files(s))
            names << QString::fromStdString(name);
        text += QStringLiteral("  files: %1\n").arg(names.join(QStringLiteral(", ")));
    }
    return text;
}

QString SyncPair::logTail(int s) const
{
    QFile log(QString::fromStdString(m_sides[s].home.file("syncthing.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no log)");
    const QByteArray all = log.readAll();
    // The last 1500 bytes, or the whole log if it is shorter. The cut goes by bytes, so the first
    // line may be incomplete.
    return QString::fromUtf8(all.right(1500)).trimmed();
}
