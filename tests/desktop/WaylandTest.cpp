// Quillet on a Wayland desktop: Weston's headless compositor, where Qt draws
// the window's frame itself (as on GNOME), read back through Weston's
// screenshots. The window shows with its first note, keeps its size over
// restarts, saves on SIGTERM, and "startmin" minimises it.
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"
#include "desktop/Desktop.h"
#include "support/TempDir.h"

#include <QDir>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace {

// The desktop's plain background, without a panel: whatever else a
// screenshot shows is a window.
constexpr QRgb background = 0xff204060;

// A headless Weston on a socket of its own, in a runtime folder of its own.
class Weston {
public:
    ~Weston()
    {
        if (m_compositor.state() != QProcess::NotRunning) {
            m_compositor.terminate();
            if (!m_compositor.waitForFinished(3000))
                m_compositor.kill();
            m_compositor.waitForFinished(3000);
        }
    }

    bool start()
    {
        for (const char* tool : {"weston", "weston-screenshooter"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return fail(QStringLiteral("%1 is not installed").arg(QLatin1String(tool)));
        const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqwayland-generic.so");
        if (!QFileInfo::exists(plugin))
            return fail(QStringLiteral("Qt's Wayland platform (qt6-wayland) is not installed"));
        m_runtime.write("weston.ini", "[core]\nidle-time=0\n"
                                      "[shell]\nbackground-color=0xff204060\npanel-position=none\nlocking=false\n"
                                      "animation=none\nstartup-animation=none\nclose-animation=none\nfocus-animation=none\n");
        m_compositor.setProcessEnvironment(environment());
        m_compositor.setStandardOutputFile(QProcess::nullDevice());
        m_compositor.setStandardErrorFile(QString::fromStdString(m_runtime.file("weston.log")));
        // The screenshooter is offered to every client only with --debug.
        m_compositor.start(QStringLiteral("weston"),
                           {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=quillet"),
                            QStringLiteral("--use-pixman"), QStringLiteral("--width=1024"), QStringLiteral("--height=768"),
                            QStringLiteral("--config=") + QString::fromStdString(m_runtime.file("weston.ini")),
                            QStringLiteral("--debug")});
        if (!m_compositor.waitForStarted(5000) || !waitUntil([this] { return m_runtime.exists("quillet"); }, 30000))
            return fail(QStringLiteral("weston did not start: ") + QString::fromStdString(m_runtime.read("weston.log")));
        // Up once its shell has drawn the background.
        if (!waitUntil([this] { return windowBounds(screenshot()) == QRect() && !screenshot().isNull(); }, 30000))
            return fail(QStringLiteral("weston shows no desktop"));
        return true;
    }
    QString problem() const { return m_problem; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(m_runtime.path()).chopped(1));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("quillet"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }

    QImage screenshot() const
    {
        TempDir shots;
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setWorkingDirectory(QString::fromStdString(shots.path()));
        p.start(QStringLiteral("weston-screenshooter"), {});
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            return {};
        const QStringList files = QDir(QString::fromStdString(shots.path())).entryList({QStringLiteral("*.png")});
        return files.isEmpty() ? QImage() : QImage(QString::fromStdString(shots.path()) + files.first());
    }

    // What the screen shows besides the background (empty when nothing).
    static QRect windowBounds(const QImage& shot)
    {
        QRect bounds;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != background)
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }

private:
    bool fail(const QString& why)
    {
        m_problem = why;
        return false;
    }
    TempDir m_runtime;
    QProcess m_compositor;
    QString m_problem;
};

// Letters dark enough to count, in the part of the window right of the tree:
// some 17,000 with the note of M's below, under 500 with an empty note.
int darkPixelsRightOf(const QImage& shot, const QRect& window, int treeWidth)
{
    int dark = 0;
    for (int y = window.top(); y <= window.bottom(); ++y)
        for (int x = window.left() + treeWidth; x <= window.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 80;
    return dark;
}

TEST(Wayland, TheWindowShowsItsNoteKeepsItsSizeSavesOnSigtermAndStartsMinimised)
{
    Weston weston;
    if (!weston.start())
        GTEST_SKIP() << weston.problem().toStdString();

    TempDir dir;
    // QUILLET_PROGRAM runs another build of the program instead.
    QFile::copy(qEnvironmentVariableIsSet("QUILLET_PROGRAM") ? qEnvironmentVariable("QUILLET_PROGRAM") : QStringLiteral(QUILLET_EXE),
                QString::fromStdString(dir.file("quillet")));
    const DataLocations l = locationsFor(dir.path());
    writeTreeFile(l.treePath, {{0, "Letters", "Letters.txt"}});
    std::string letters;
    for (int i = 0; i < 30; ++i)
        letters += std::string(60, 'M') + "\r\n";
    dir.write("Text Files/Letters.txt", letters);
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    options.windowRect = {100, 80, 100 + 640, 80 + 480};
    options.treeWidth = 150;
    ASSERT_FALSE(saveOptions(l.optionsPath, options));

    QProcess quillet;
    quillet.setProcessEnvironment(weston.environment());
    quillet.setProgram(QString::fromStdString(dir.file("quillet")));
    quillet.setStandardOutputFile(QProcess::nullDevice());
    const auto endWithSigterm = [&] {
        ::kill(pid_t(quillet.processId()), SIGTERM);
        EXPECT_TRUE(quillet.waitForFinished(20000));
        EXPECT_EQ(quillet.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quillet.exitCode(), 0) << quillet.readAllStandardError().right(2000).toStdString();
        EXPECT_EQ(storedBounds(dir).size(), QSize(640, 480)) << "the size changed at the exit";
    };

    // Twice: the size kept over a restart, frame included.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        quillet.start();
        ASSERT_TRUE(quillet.waitForStarted(5000));
        QImage shot;
        QRect window;
        // Shown when the screen shows it whole and the note's letters in it.
        const bool shown = waitUntil([&] {
            shot = weston.screenshot();
            window = Weston::windowBounds(shot);
            return window.size() == QSize(640, 480) && darkPixelsRightOf(shot, window, 150) > 10000;
        }, 20000);
        EXPECT_TRUE(shown) << "on screen: " << window.width() << "x" << window.height() << ", "
                           << darkPixelsRightOf(shot, window, 150) << " dark pixels right of the tree";
        endWithSigterm();
    }
    EXPECT_TRUE(dir.exists("ztree.dat"));

    // "startmin": shown, and then minimised, so the screen is empty again.
    // The program's side of the protocol tells when it asked to be
    // minimised; the compositor must have taken it.
    QProcessEnvironment env = weston.environment();
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    quillet.setProcessEnvironment(env);
    quillet.setArguments({QStringLiteral("startmin")});
    quillet.start();
    ASSERT_TRUE(quillet.waitForStarted(5000));
    QByteArray protocol;
    ASSERT_TRUE(waitUntil([&] {
        protocol += quillet.readAllStandardError();
        return protocol.contains(".set_minimized(");
    }, 20000)) << "never asked to be minimised";
    QThread::msleep(500);
    for (int look = 0; look < 2; ++look) {
        const QRect window = Weston::windowBounds(weston.screenshot());
        EXPECT_TRUE(window.isEmpty()) << "still on screen: " << window.width() << "x" << window.height();
        QThread::msleep(300);
    }
    endWithSigterm();
}

} // namespace
