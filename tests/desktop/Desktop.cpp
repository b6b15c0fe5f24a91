/*
 * Runs a private X desktop (Xvfb, openbox and, on request, trayer) and drives a copy of the
 * program on it with tools such as xdotool and xprop. Desktop::start() comes first, since it sets
 * the display that environment() hands to child processes; QuilletRun then starts the program,
 * finds its main window and sends it input. X clients act in their own time, so the code polls
 * with waitUntil() or sleeps briefly after input. Window ids are kept as decimal strings, the form
 * xdotool prints. Title bars are compared by pixels taken from xwd dumps.
 */
#include "desktop/Desktop.h"
#include "support/ProcessHelpers.h"

#include "core/storage/OptionsFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <utility>

namespace {

// With the label "Width:" the text "Width: 640" gives 640. A minus sign is accepted because a
// window may begin left of or above the screen. A missing label gives 0, which callers cannot tell
// from a real 0.
int numberAfter(const QString& text, const QString& label)
{
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s*(-?\\d+)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Returns at once for a process that never ran, such as m_tray when startTray() was not called, so
// the destructor needs no checks of its own.
void stopProcess(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

// An XWD file of 24 or 32 bits per pixel, as Xvfb at depth 24 gives it.
QImage imageFromXwd(const QByteArray& data)
{
    // The header is a row of 32-bit numbers with the high byte first, put together by hand so the
    // host's byte order does not matter. The index counts numbers, not bytes: field(4) reads bytes
    // 16 to 19.
    auto field = [&data](int i) -> quint32 {
        const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + 4 * i;
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
    };
    // The highest field read below is 19, which ends at byte 79. The empty output of a failed xwd
    // also stops here.
    if (data.size() < 100)
        return {};
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                  bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    // The pixels follow the header and a colour table of 12 bytes an entry: a header of 107 bytes
    // and 256 colours put them at 107 + 3072 = 3179.
    const qint64 start = qint64(headerSize) + qint64(colours) * 12;
    // A row must hold all its pixels and the data must hold all rows, or the loop below would read
    // past the end. Rows may be longer than their pixels need, so the loop steps by bytesPerLine
    // and not by the width.
    if ((bitsPerPixel != 32 && bitsPerPixel != 24) || qint64(bitsPerPixel / 8) * width > bytesPerLine
        || start + qint64(bytesPerLine) * height > data.size())
        return {};
    const quint32 bytesPerPixel = bitsPerPixel / 8;
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(data.constData()) + start + qint64(y) * bytesPerLine;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const unsigned char* p = row + bytesPerPixel * x;
            // Byte order 0 means the low byte comes first, so a pixel lies as blue, green, red
            // and, at 32 bits, a padding byte. In the other order the padding comes first, which
            // moves the colours to bytes 1 to 3; 24-bit pixels have no padding.
            if (bytesPerPixel == 4)
                out[x] = byteOrder == 0 ? qRgb(p[2], p[1], p[0]) : qRgb(p[1], p[2], p[3]);
            else
                out[x] = byteOrder == 0 ? qRgb(p[2], p[1], p[0]) : qRgb(p[0], p[1], p[2]);
        }
    }
    return image;
}

} // namespace

// Tests the condition before the clock, so it runs at least once and a condition that already
// holds costs no wait. The time is checked only between tests, so a slow condition can overrun the
// timeout.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // QProcess learns through events that its child has ended; without this a condition on
        // state(), as in waitForExit(), would not turn true.
        QCoreApplication::processEvents();
        QThread::msleep(25);
    }
    return true;
}

QRect storedBounds(const TempDir& dir)
{
    Options o;
    if (!loadOptions(dir.file("zoptions.dat"), o, {}))
        return {};
    // QRect takes a position and a size here, not the right and bottom edges.
    return QRect(o.windowRect.left, o.windowRect.top, o.windowRect.width(), o.windowRect.height());
}

Desktop::Desktop(QSize screen) : m_screen(screen) {}

Desktop::~Desktop()
{
    // The server goes last, because the other two are its clients.
    stopProcess(m_tray);
    stopProcess(m_windowManager);
    stopProcess(m_server);
}

bool Desktop::start()
{
    // Checked up front so that a missing tool is named in the problem text; later it would only
    // show as empty output from run().
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "xwd"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            m_problem = QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
            return false;
        }
    }
    // The server picks a free display number itself and writes it to its
    // standard output, so parallel runs never meet.
    m_server.setProgram(QStringLiteral("Xvfb"));
    // Without -noreset the server would reset when its last client disconnects, and the tools used
    // here connect only briefly. Depth 24 is what imageFromXwd() can read.
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"),
                           QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height()),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start();
    if (!m_server.waitForStarted(5000)) {
        m_problem = QStringLiteral("Xvfb did not start");
        return false;
    }
    QByteArray out;
    // The number is complete only with its newline, as it may arrive in pieces. A server that ends
    // early stops the wait.
    waitUntil([&] {
        m_server.waitForReadyRead(50);
        out += m_server.readAllStandardOutput();
        return out.contains('\n') || m_server.state() == QProcess::NotRunning;
    }, 30000); // a loaded machine may take its time; a skip in CI fails the run
    if (!out.contains('\n')) {
        m_problem = QStringLiteral("Xvfb gave no display number");
        return false;
    }
    // The output "99" with its newline becomes ":99".
    m_display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());

    // openbox with its own configuration only: a home folder of its own.
    m_home.emplace();
    // environment() returns a copy, so the display and the home folder have to be set before this
    // call.
    m_windowManager.setProcessEnvironment(environment());
    m_windowManager.setProgram(QStringLiteral("openbox"));
    m_windowManager.setArguments({QStringLiteral("--sm-disable")});
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    m_windowManager.start();
    if (!m_windowManager.waitForStarted(5000)
        || !waitUntil([this] {
               // A window manager sets this property on the root window once it runs. Until then
               // xprop's answer has no "window id" in it.
               return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                   .contains(QLatin1String("window id"));
           }, 30000)) {
        m_problem = QStringLiteral("openbox did not start");
        return false;
    }
    // The first key sent through XTEST switches the server's core keyboard to
    // the XTEST device, which tells every client that the keyboard mapping
    // changed; openbox then lets go of its key bindings and takes them again.
    // A key pressed in between reaches the focused program instead: an
    // Alt+F4 sent at that moment was lost about one run in twenty. The switch
    // is made here, with a binding of openbox's own (the next desktop and back),
    // sent until openbox has acted on it, so its bindings are known to hold.
    const auto desktopNumber = [this] {
        // xprop prints a line such as "_NET_CURRENT_DESKTOP(CARDINAL) = 1", of which the part
        // after the equals sign counts. -1 matches neither desktop, so a missing property just
        // means another try.
        const QString line = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CURRENT_DESKTOP")});
        return line.contains(QLatin1Char('=')) ? line.section(QLatin1Char('='), 1).trimmed().toInt() : -1;
    };
    // Right leads from desktop 0 to 1 and Left back to 0, so tests begin on the first desktop. The
    // order matters: 0 holds from the beginning, so waiting for it first would prove nothing.
    for (const auto& [keys, number] : {std::pair{"ctrl+alt+Right", 1}, std::pair{"ctrl+alt+Left", 0}}) {
        if (!waitUntil([&] {
                xdotool({QStringLiteral("key"), QString::fromLatin1(keys)});
                // Each press gets a second to take effect before the outer wait sends it again.
                return waitUntil([&] { return desktopNumber() == number; }, 1000);
            }, 30000)) {
            m_problem = QStringLiteral("openbox does not act on its key bindings");
            return false;
        }
    }
    // Its note of the desktop's name goes away after 875 ms.
    QThread::msleep(1000);
    return true;
}

// Needs a started desktop, whose display the panel joins. trayIconOf() finds the panel through
// m_tray's process id, so it depends on this call.
bool Desktop::startTray()
{
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) {
        m_problem = QStringLiteral("trayer is not installed");
        return false;
    }
    m_tray.setProcessEnvironment(environment());
    m_tray.setProgram(QStringLiteral("trayer"));
    m_tray.setArguments({QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                         QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                         QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                         QStringLiteral("true"), QStringLiteral("--SetPartialStrut"), QStringLiteral("false")});
    m_tray.setStandardOutputFile(QProcess::nullDevice());
    m_tray.setStandardErrorFile(QProcess::nullDevice());
    m_tray.start();
    // Its panel is shown once it has taken the notification area.
    if (!m_tray.waitForStarted(5000) || !waitUntil([this] {
            // An empty answer means that no window of the panel is visible yet, or that the search
            // failed; both lead to another poll.
            return !xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                             QString::number(m_tray.processId())})
                        .trimmed()
                        .isEmpty();
        }, 30000)) {
        m_problem = QStringLiteral("trayer did not start");
        return false;
    }
    return true;
}

// Takes the first visible window of the program that also lies inside a panel of the tray. The
// result is empty when the program has no icon there.
QString Desktop::trayIconOf(qint64 pid) const
{
    // The windows inside the tray's panel, in hexadecimal as xwininfo lists them.
    QStringList inTray;
    // Anchored at the start of the line, so it takes the listed child windows but not the lines
    // where an id follows words, such as the parent's.
    const QRegularExpression hexId(QStringLiteral("^\\s*0x([0-9a-f]+)\\s"));
    const QString panels = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(m_tray.processId())});
    for (const QString& panel : panels.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), panel});
        for (const QString& line : tree.split(QLatin1Char('\n'))) {
            const auto m = hexId.match(line);
            // xwininfo lists ids in hexadecimal and xdotool in decimal: 0x1c00007 becomes
            // 29360135, which can be compared with the ids below.
            if (m.hasMatch())
                inTray << QString::number(m.captured(1).toULongLong(nullptr, 16));
        }
    }
    const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(pid)});
    for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (inTray.contains(id))
            return id;
    return {};
}

// Built afresh at each call, so a variable set later reaches only processes whose environment is
// taken after that.
QProcessEnvironment Desktop::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // These three belong to the session the tests are run from; left in, they could lead a child
    // to that session instead of the private desktop.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // The program speaks English unless a test asks for another language.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Before start() has made the home folder, the inherited folders stay in place.
    if (m_home) {
        env.insert(QStringLiteral("HOME"), QString::fromStdString(m_home->path()));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(m_home->file(".config")));
        // The trash and rescued texts too, so two desktops never share them.
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(m_home->file(".local/share")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(m_home->file(".local/state")));
    }
    // Inserted last so that a test's own variables win over everything above, including the
    // session bus address and the language removed there.
    env.insert(m_variables);
    return env;
}

// An empty string stands for a program that could not start, ran too long, crashed or returned an
// error, and also for one that printed nothing. Callers that poll treat all of these as "not yet".
QString Desktop::run(const QString& program, const QStringList& args, int timeoutMs) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::vector<XWindow> Desktop::windowsOf(qint64 pid) const
{
    std::vector<XWindow> windows;
    const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(pid)});
    for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Only managed top-level windows have a frame extents property.
        if (property(id, "_NET_FRAME_EXTENTS").isEmpty())
            continue;
        // The title is asked for in a separate call, so a window that closes in between is listed
        // with an empty title.
        windows.push_back({id, title(id)});
    }
    return windows;
}

// The area inside the frame, in screen coordinates. A null rectangle means xwininfo could not
// report on the window.
QRect Desktop::clientGeometry(const QString& id) const
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    if (info.isEmpty())
        return {};
    return QRect(numberAfter(info, QStringLiteral("Absolute upper-left X:")),
                 numberAfter(info, QStringLiteral("Absolute upper-left Y:")), numberAfter(info, QStringLiteral("Width:")),
                 numberAfter(info, QStringLiteral("Height:")));
}

QRect Desktop::frameGeometry(const QString& id) const
{
    const QRect client = clientGeometry(id);
    const QStringList extents = property(id, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    // A window without a frame, or one the window manager does not manage, is its own frame.
    if (extents.size() != 4)
        return client;
    // A client at (100, 100) of 640 by 480 with extents 1, 1, 22, 5 gives a frame at (99, 78) of
    // 642 by 507.
    return client.adjusted(-extents[0].toInt(), -extents[2].toInt(), extents[1].toInt(), extents[3].toInt());
}

QString Desktop::title(const QString& id) const
{
    const QString line = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")});
    // The title runs from the first quote to the last, so quotes inside it are kept. Without the
    // property there are no quotes and the title is empty.
    const qsizetype first = line.indexOf(QLatin1Char('"')), last = line.lastIndexOf(QLatin1Char('"'));
    if (first < 0 || last <= first)
        return {};
    QString t = line.mid(first + 1, last - first - 1);
    // xprop puts a backslash before quotes and backslashes in the text; both are turned back here.
    t.replace(QLatin1String("\\\""), QLatin1String("\""));
    t.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return t;
}

// A line ending in "= 1, 1, 22, 5" gives four strings. A property that is not set has no equals
// sign and gives an empty list, by which windowsOf() tells unmanaged windows. Text with commas
// would be split too, so title() does its own reading.
QStringList Desktop::property(const QString& id, const char* name) const
{
    const QString line = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QString::fromLatin1(name)});
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {};
    QStringList values;
    for (const QString& v : line.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << v.trimmed();
    return values;
}

// X calls a window viewable only when all its ancestors are mapped too, so one inside a hidden
// frame counts as not mapped.
bool Desktop::isMapped(const QString& id) const
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QLatin1String("IsViewable"));
}

QImage Desktop::screenshot() const
{
    // Not done through run(), which decodes the output as UTF-8 and would spoil the binary image.
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
    if (!p.waitForFinished(10000))
        return {};
    return imageFromXwd(p.readAllStandardOutput());
}

// The window manager places a managed window inside its frame, which makes the frame the parent.
// The id is turned into decimal like the others.
QString Desktop::frameOf(const QString& id) const
{
    const QString tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), id});
    const auto m = QRegularExpression(QStringLiteral("Parent window id: 0x([0-9a-f]+)")).match(tree);
    return m.hasMatch() ? QString::number(m.captured(1).toULongLong(nullptr, 16)) : QString();
}

QImage Desktop::titleBar(const QString& id) const
{
    const QStringList extents = property(id, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    const QString frame = frameOf(id);
    if (extents.size() != 4 || frame.isEmpty())
        return {};
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral("xwd"), {QStringLiteral("-id"), frame, QStringLiteral("-silent")});
    if (!p.waitForFinished(10000))
        return {};
    const QImage image = imageFromXwd(p.readAllStandardOutput());
    // The picture shows the whole frame window; the top extent, say 22, is the number of rows the
    // title bar takes.
    return image.copy(0, 0, image.width(), extents[2].toInt());
}

namespace {

// Compares each colour channel by itself, so a large difference in one is not evened out by the
// others.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

QImage titleText(const QImage& titleBar)
{
    // A title bar's background changes from row to row only; what differs
    // from the colour most of a row has is drawn on it. The frame's edge rows
    // are left out.
    const int w = titleBar.width(), h = titleBar.height();
    std::vector<bool> ink(size_t(std::max(w, 0)), false);
    for (int y = 2; y < h - 2; ++y) {
        QHash<QRgb, int> counts;
        for (int x = 0; x < w; ++x)
            ++counts[titleBar.pixel(x, y)];
        QRgb background = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most)
                most = it.value(), background = it.key();
        // The outer two columns are skipped like the edge rows, since the frame's border would
        // otherwise count as ink in each row.
        for (int x = 2; x < w - 2; ++x)
            if (!near(titleBar.pixel(x, y), background, 40))
                ink[size_t(x)] = true;
    }
    // Runs of ink joined over gaps narrower than a word's blank and a half;
    // the title is the run in the middle of a wide bar, the icon and the
    // buttons at its ends.
    const int joined = std::max(6, h / 3);
    // The distance starts at the full width, so the first run found beats it. Without any ink the
    // width stays 0 and the result is a null image, which showsText() turns down.
    int bestLeft = 0, bestWidth = 0, bestDistance = w;
    for (int x = 0; x < w;) {
        if (!ink[size_t(x)]) {
            ++x;
            continue;
        }
        int right = x, gap = 0;
        for (int i = x; i < w && gap <= joined; ++i) {
            gap = ink[size_t(i)] ? 0 : gap + 1;
            if (ink[size_t(i)])
                right = i;
        }
        // In a bar 400 wide, a title from 150 to 249 has its middle at 199, a distance of 1; an
        // icon from 4 to 19 has a distance of 189.
        const int distance = std::abs((x + right) / 2 - w / 2);
        if (distance < bestDistance)
            bestLeft = x, bestWidth = right - x + 1, bestDistance = distance;
        // Goes on after the last inked column, not after the gap that ended the run.
        x = right + 1;
    }
    return titleBar.copy(bestLeft, 0, bestWidth, h);
}

// Slides the text along the bar one column at a time and accepts the first place where all pixels
// are close. There is no vertical shift, hence the equal heights. The background is compared as
// well, so both pictures need bars drawn in the same state, for example both focused.
bool showsText(const QImage& titleBar, const QImage& text)
{
    if (text.isNull() || titleBar.height() != text.height())
        return false;
    for (int left = 0; left + text.width() <= titleBar.width(); ++left) {
        bool same = true;
        for (int y = 2; same && y < text.height() - 2; ++y)
            for (int x = 0; same && x < text.width(); ++x)
                same = near(titleBar.pixel(left + x, y), text.pixel(x, y), 24);
        if (same)
            return true;
    }
    return false;
}

QuilletRun::QuilletRun(Desktop& desktop) : m_desktop(desktop)
{
    // QUILLET_PROGRAM runs another build of the program instead.
    const QString source = qEnvironmentVariableIsSet("QUILLET_PROGRAM") ? qEnvironmentVariable("QUILLET_PROGRAM")
                                                                        : QStringLiteral(QUILLET_EXE);
    // The program runs from a copy in this run's own folder, which is also where start() looks for
    // the notebook it holds.
    const QString exe = QString::fromStdString(dir.file("quillet"));
    QFile::copy(source, exe);
    QFile::copy(QFileInfo(QStringLiteral(QUILLET_EXE)).absolutePath() + QStringLiteral("/Quillet.hlp"),
                QString::fromStdString(dir.file("Quillet.hlp")));
    m_process.setProgram(exe);
    // The environment is copied here and not in start(), so desktop variables have to be set
    // before the QuilletRun is made.
    m_process.setProcessEnvironment(desktop.environment());
    // Standard error stays connected, because close() quotes its end when the program does not
    // exit.
    m_process.setStandardOutputFile(QProcess::nullDevice());
}

QuilletRun::~QuilletRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool QuilletRun::start(const QStringList& args)
{
    // A second start must not keep the old window id: the wait below takes any id as a sign that
    // the window has been found.
    m_main.clear();
    m_process.setArguments(args);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    // Only the first argument is looked at. A window started minimised is not visible and
    // windowsOf() would not list it, so this branch waits for the notebook instead and searches
    // without --onlyvisible.
    const bool minimised = !args.isEmpty() && args.first().contains(QLatin1String("startmin"));
    if (minimised) {
        if (!waitUntil([this] { return holdsNotebook(dir.path(), m_process.processId()); }, 10000))
            return false;
        QThread::msleep(500);
        // The main window, shown or not: the program's window titled
        // "Quillet" that is larger than an icon.
        const QString ids = m_desktop.xdotool({QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid())});
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (m_desktop.title(id) == QLatin1String("Quillet") && m_desktop.clientGeometry(id).width() > 64)
                m_main = id;
        return true;
    }
    if (!waitUntil([this] {
            for (const XWindow& w : m_desktop.windowsOf(pid()))
                if (w.title == QLatin1String("Quillet"))
                    m_main = w.id;
            return !m_main.isEmpty();
        }, 20000))
        return false;
    // The window manager may still be placing the window; positions measured before it rests would
    // be wrong for later clicks.
    settledFrame(m_main);
    return true;
}

// True means the program ended by itself without a crash, whatever its exit code. After a timeout
// it is killed, so it does not run on into the next test.
bool QuilletRun::waitForExit(int timeoutMs)
{
    if (waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs))
        return m_process.exitStatus() == QProcess::NormalExit;
    m_process.kill();
    m_process.waitForFinished(3000);
    return false;
}

bool QuilletRun::close()
{
    if (m_main.isEmpty())
        return false;
    // Alt+F4 goes to the focused window: the window manager may still be
    // busy with another (a tray menu just closed, a window just shown).
    const bool focused = waitUntil([this] {
        // Asked again at each poll, as the window manager may have given the focus elsewhere in
        // the meantime. The outcome only goes into the report; Alt+F4 is sent either way.
        activate(m_main);
        return m_desktop.xdotool({QStringLiteral("getactivewindow")}).trimmed() == m_main;
    });
    // Taken before the key press, so that a failure can show the state on both sides of it.
    const QString before = windowReport();
    key(QStringLiteral("alt+F4"));
    // A loaded machine may take its time.
    if (waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, 20000))
        return m_process.exitStatus() == QProcess::NormalExit;
    QString stacks;
    // The debugger attaches to the running process, so the stacks have to be taken before the kill
    // below.
    if (!QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty()) {
        QProcess gdb;
        gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(pid()), QStringLiteral("-batch"),
                                          QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
        gdb.waitForFinished(60000);
        stacks = QString::fromLocal8Bit(gdb.readAllStandardOutput());
    }
    const QStringList err = QString::fromLocal8Bit(m_process.readAllStandardError()).split(QLatin1Char('\n'));
    // All texts go into one arg() call, which fills the places in a single pass; a "%1" inside the
    // program's output is therefore left as it is. Only the last 80 lines of standard error are
    // kept.
    m_closeProblem = QStringLiteral("%1\nbefore Alt+F4: %2\nafter: %3\nthe program's stderr, its end:\n%4\n%5")
                         .arg(focused ? QStringLiteral("the window had the focus")
                                      : QStringLiteral("the window never got the focus"),
                              before, windowReport(), err.mid(std::max<qsizetype>(0, err.size() - 80)).join(QLatin1Char('\n')),
                              stacks);
    m_process.kill();
    m_process.waitForFinished(3000);
    return false;

}

QString QuilletRun::windowReport() const
{
    const QString active = m_desktop.xdotool({QStringLiteral("getactivewindow")}).trimmed();
    return QStringLiteral("active %1 (main %2), main mapped %3, state [%4], input focus: %5")
        .arg(active, m_main, m_desktop.isMapped(m_main) ? QStringLiteral("yes") : QStringLiteral("no"),
             m_desktop.property(m_main, "_NET_WM_STATE").join(QLatin1Char(' ')),
             m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed());
}

// Looks for a visible window other than the main one. An empty part accepts any title, and among
// several matches the last one listed is taken. After the timeout the result is empty.
std::optional<XWindow> QuilletRun::waitForWindow(const QString& part, int timeoutMs)
{
    std::optional<XWindow> found;
    waitUntil([&] {
        for (const XWindow& w : m_desktop.windowsOf(pid()))
            if (w.id != m_main && (part.isEmpty() || w.title.contains(part)))
                found = w;
        return found.has_value();
    }, timeoutMs);
    if (found)
        settledFrame(found->id);
    return found;
}

// The frame has rested when three readings in a row, 100 ms apart, equal the one before; a change
// starts the count again. After 5 seconds the latest reading is returned even if the window still
// moves.
QRect QuilletRun::settledFrame(const QString& id)
{
    QRect last = m_desktop.frameGeometry(id);
    int same = 0;
    waitUntil([&] {
        QThread::msleep(100);
        const QRect now = m_desktop.frameGeometry(id);
        same = now == last ? same + 1 : 0;
        last = now;
        return same >= 3;
    }, 5000);
    return last;
}

void QuilletRun::activate(const QString& id)
{
    // xdotool waits here until the window is active; the pause after it gives the program time to
    // handle the focus.
    m_desktop.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
    QThread::msleep(100);
}

// Spaces separate presses and plus signs join keys held together: "ctrl+a Delete" is two presses.
// The space bar itself must be given by its key name.
void QuilletRun::key(const QString& keys)
{
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")};
    args << keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    m_desktop.xdotool(args);
    QThread::msleep(150);
}

void QuilletRun::type(const QString& text)
{
    // The text is passed as one argument, so its spaces are typed too, unlike in key().
    m_desktop.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    QThread::msleep(150);
}

void QuilletRun::moveTo(QPoint at)
{
    m_desktop.xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QThread::msleep(60);
}

void QuilletRun::click(QPoint at, int button)
{
    moveTo(at);
    m_desktop.xdotool({QStringLiteral("click"), QString::number(button)});
    QThread::msleep(250);
}

// Both points are in screen coordinates. From (0, 0) to (60, 30) the pointer passes (10, 5), (20,
// 10) and so on; the sixth step is exactly the target, so the button is released there.
void QuilletRun::drag(QPoint from, QPoint to, int button)
{
    moveTo(from);
    m_desktop.xdotool({QStringLiteral("mousedown"), QString::number(button)});
    QThread::msleep(80);
    // Several steps, so the program sees the drag start and follow the pointer.
    for (int i = 1; i <= 6; ++i)
        moveTo(from + (to - from) * i / 6);
    // Lets the program handle the last move before the button comes up.
    QThread::msleep(150);
    m_desktop.xdotool({QStringLiteral("mouseup"), QString::number(button)});
    QThread::msleep(300);
}

// Turns a point in the main window into screen coordinates for click() and drag(). The position is
// asked for at each call, so the result has to be computed again after the window has moved.
QPoint QuilletRun::inClient(QPoint p) const
{
    return m_desktop.clientGeometry(m_main).topLeft() + p;
}
