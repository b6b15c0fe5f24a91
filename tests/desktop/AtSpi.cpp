/*
 * Starts a D-Bus session bus and the accessibility bus launcher as child processes, then reads
 * other programs' controls through a Python helper that prints JSON. start() has to succeed first:
 * it stores the bus address in the desktop's variables, from which the launcher and the helpers
 * take their environment. tree() and focus() run the helper once per call, while listen() leaves
 * one running for heard() to read and stop. A failed start() leaves its reason in m_problem; a
 * failed helper call gives an empty result.
 */
#include "desktop/AtSpi.h"

#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

const QString python = QStringLiteral("/usr/bin/python3");

// Does nothing for a process that never ran or has ended, so the destructor can call it however
// far start() got.
void stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

// Debian's launcher is not on PATH.
QString busLauncher()
{
    for (const char* path : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"})
        if (QFile::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    return QStandardPaths::findExecutable(QStringLiteral("at-spi-bus-launcher"));
}

// Puts a node before its children: a window holding A (with child B) and C gives window, A, B, C.
// A node without children ends the recursion.
void collect(const QJsonObject& node, std::vector<QJsonObject>& out)
{
    out.push_back(node);
    for (const QJsonValue& child : node.value(QStringLiteral("children")).toArray())
        collect(child.toObject(), out);
}

} // namespace

AtSpi::AtSpi(Desktop& desktop) : m_desktop(desktop) {}

AtSpi::~AtSpi()
{
    // The reverse of the starting order, so the bus outlives its clients.
    stop(m_listener);
    stop(m_launcher);
    stop(m_bus);
}

bool AtSpi::start()
{
    const QString launcher = busLauncher();
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        m_problem = QStringLiteral("dbus-daemon is not installed");
    else if (launcher.isEmpty())
        m_problem = QStringLiteral("at-spi2-core (at-spi-bus-launcher) is not installed");
    else if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}) != 0)
        m_problem = QStringLiteral("python3-pyatspi is not installed");
    if (!m_problem.isEmpty())
        return false;

    m_bus.setProgram(QStringLiteral("dbus-daemon"));
    // Without forking the daemon stays our direct child, which stop() can end. It prints its
    // address to descriptor 1, the pipe read below.
    m_bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--print-address=1")});
    m_bus.setStandardErrorFile(QProcess::nullDevice());
    m_bus.start();
    QByteArray address;
    // The address may come in pieces, so it is gathered up to the newline. A daemon that dies ends
    // the wait early.
    if (m_bus.waitForStarted(5000))
        waitUntil([&] {
            m_bus.waitForReadyRead(50);
            address += m_bus.readAllStandardOutput();
            return address.contains('\n') || m_bus.state() == QProcess::NotRunning;
        }, 30000);
    if (!address.contains('\n')) {
        m_problem = QStringLiteral("the session bus did not start");
        return false;
    }
    // Must come before the launcher's environment is taken, which is a copy made at that moment.
    m_desktop.setVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address.trimmed()));
    // Qt speaks AT-SPI only when asked to, as a screen reader's desktop asks.
    m_desktop.setVariable(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
    m_desktop.setVariable(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));

    m_launcher.setProcessEnvironment(m_desktop.environment());
    m_launcher.setProgram(launcher);
    m_launcher.setArguments({QStringLiteral("--launch-immediately")});
    m_launcher.setStandardOutputFile(QProcess::nullDevice());
    m_launcher.setStandardErrorFile(QProcess::nullDevice());
    m_launcher.start();
    // The launcher names its bus on the display once it is there.
    if (!m_launcher.waitForStarted(5000) || !waitUntil([this] {
            // Until the property exists the output lacks "unix:", so the poll goes on.
            return m_desktop.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("AT_SPI_BUS")})
                .contains(QLatin1String("unix:"));
        }, 30000)) {
        m_problem = QStringLiteral("the accessibility bus did not start");
        return false;
    }
    return true;
}

QByteArray AtSpi::helper(const QStringList& args) const
{
    QProcess p;
    p.setProcessEnvironment(m_desktop.environment());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(python, QStringList{QStringLiteral(QUILLET_ATSPI_HELPER)} + args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    // The exit code is not looked at; output that is not JSON becomes an empty array or object in
    // the callers.
    return p.readAllStandardOutput();
}

QJsonArray AtSpi::tree(qint64 pid) const
{
    return QJsonDocument::fromJson(helper({QStringLiteral("tree"), QString::number(pid)})).array();
}

QJsonObject AtSpi::focus(qint64 pid) const
{
    return QJsonDocument::fromJson(helper({QStringLiteral("focus"), QString::number(pid)})).object();
}

bool AtSpi::listen(qint64 pid, int seconds)
{
    // A QProcess that is still running cannot be started again.
    stop(m_listener);
    m_listener.setProcessEnvironment(m_desktop.environment());
    m_listener.setStandardErrorFile(QProcess::nullDevice());
    m_listener.start(python, {QStringLiteral(QUILLET_ATSPI_HELPER), QStringLiteral("listen"), QString::number(pid),
                              QString::number(seconds)});
    QByteArray out;
    // Returns once the helper has said it is ready, so the caller can then cause the notification.
    return m_listener.waitForStarted(5000) && waitUntil([&] {
        m_listener.waitForReadyRead(50);
        out += m_listener.readAllStandardOutput();
        return out.contains("ready\n");
    }, 10000);
}

QStringList AtSpi::heard()
{
    QByteArray out;
    waitUntil([&] {
        m_listener.waitForReadyRead(50);
        out += m_listener.readAllStandardOutput();
        return out.contains('\n') || m_listener.state() == QProcess::NotRunning;
    }, 30000);
    // A moment for a second one that should not come.
    m_listener.waitForReadyRead(300);
    out += m_listener.readAllStandardOutput();
    stop(m_listener);
    QStringList names;
    // Each line is a JSON document of its own. The empty piece after the last newline parses to an
    // empty object and is skipped.
    for (const QByteArray& line : out.split('\n'))
        if (const QJsonObject o = QJsonDocument::fromJson(line).object(); !o.isEmpty())
            names << o.value(QStringLiteral("name")).toString();
    return names;
}

// Windows that share the name all contribute, and no match gives an empty vector.
std::vector<QJsonObject> controlsOf(const QJsonArray& windows, const QString& window)
{
    std::vector<QJsonObject> out;
    for (const QJsonValue& w : windows)
        if (window.isEmpty() || w.toObject().value(QStringLiteral("name")).toString() == window)
            collect(w.toObject(), out);
    return out;
}
