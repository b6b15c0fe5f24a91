// A private X desktop for end-to-end tests: an Xvfb server on a display
// number it picks itself, the openbox window manager, and the real quillet
// program in a scratch program folder, driven by real X input (xdotool) and
// read back through the X server (xwininfo, xprop, xwd). Everything started is
// stopped when the objects go.
//
//     Desktop desktop;                       // Xvfb 1024x768 + openbox
//     if (!desktop.start()) GTEST_SKIP() << desktop.problem();
//     QuilletRun run(desktop);                // a scratch program folder
//     run.start();                            // waits for the main window
//     run.key("ctrl+f");                      // X key events to the focus
//     XWindow find = run.waitForWindow("Find"); // by title, as shown
//     QRect outer = desktop.frameGeometry(find.id);
//     run.close();                            // Alt+F4 through the window manager
#pragma once
#include "support/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct XWindow {
    QString id; // decimal window id, as xdotool prints it
    QString title; // _NET_WM_NAME: what the window manager shows
};

class Desktop {
public:
    explicit Desktop(QSize screen = {1024, 768});
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Starts Xvfb and openbox; false (with problem()) when a tool is missing
    // or the server does not come up.
    bool start();
    // Starts a notification area (trayer, docked at the bottom right) that
    // programs can put their icons in; false (with problem()) when it is not
    // installed or does not come up.
    bool startTray();
    // The program's icon window inside the notification area (empty if none).
    QString trayIconOf(qint64 pid) const;
    QString problem() const { return m_problem; }
    QString display() const { return m_display; }
    // A variable of the environment of every program started on this desktop
    // from now on (a session bus, the language).
    void setVariable(const QString& name, const QString& value) { m_variables.insert(name, value); }
    QSize screenSize() const { return m_screen; }
    // The environment of a program run on this desktop: its own home folder,
    // with the configuration, data (the trash) and state folders inside.
    QProcessEnvironment environment() const;
    // That home folder, ending in "/"; empty before start().
    std::string home() const { return m_home ? m_home->path() : std::string(); }

    // Runs an X client tool on this display and returns its standard output
    // (empty when it failed).
    QString run(const QString& program, const QStringList& args, int timeoutMs = 10000) const;
    QString xdotool(const QStringList& args) const { return run(QStringLiteral("xdotool"), args); }

    // The visible top-level windows of process pid, with their titles.
    std::vector<XWindow> windowsOf(qint64 pid) const;
    // Window geometry as the X server has it: the client area in root
    // coordinates, and the outer frame (client plus _NET_FRAME_EXTENTS).
    QRect clientGeometry(const QString& id) const;
    QRect frameGeometry(const QString& id) const;
    QString title(const QString& id) const;
    // The window's _NET_WM_STATE atoms ("_NET_WM_STATE_MAXIMIZED_VERT", ...)
    // and _NET_WM_ALLOWED_ACTIONS.
    QStringList property(const QString& id, const char* name) const;
    bool isMapped(const QString& id) const;
    // The whole screen as the X server shows it.
    QImage screenshot() const;
    // The window manager's frame around a program's window: its id, and its
    // title bar as drawn.
    QString frameOf(const QString& id) const;
    QImage titleBar(const QString& id) const;

private:
    QSize m_screen;
    QProcess m_server, m_windowManager, m_tray;
    QString m_display, m_problem;
    std::optional<TempDir> m_home;
    QProcessEnvironment m_variables;
};

class QuilletRun {
public:
    explicit QuilletRun(Desktop& desktop);
    ~QuilletRun();

    TempDir dir; // the program folder: quillet, ztree.dat, zoptions.dat, Text Files/

    // Starts the program and waits until its main window is shown and its
    // geometry has settled; false when it did not appear.
    bool start(const QStringList& args = {});
    // Waits until the program has ended by itself; false if it was still
    // running after timeoutMs (it is then killed).
    bool waitForExit(int timeoutMs = 10000);
    // Ends the program as a user does: Alt+F4 on the main window. When it
    // did not end, closeProblem() tells what the window manager showed.
    bool close();
    QString closeProblem() const { return m_closeProblem; }
    qint64 pid() const { return m_process.processId(); }
    QString mainWindow() const { return m_main; }

    // Waits for a visible window of the program whose title contains part
    // (and is not the main window when part is empty); nullopt after 5 s.
    std::optional<XWindow> waitForWindow(const QString& part, int timeoutMs = 5000);
    // Waits until the window's outer geometry stays the same for a moment.
    QRect settledFrame(const QString& id);

    // Real X input: keys in xdotool's names ("ctrl+s", "alt+f", "Delete"),
    // text typed, clicks and drags at root coordinates.
    void key(const QString& keys);
    void type(const QString& text);
    void click(QPoint at, int button = 1);
    void drag(QPoint from, QPoint to, int button = 1);
    void moveTo(QPoint at);
    // Gives the window the focus through the window manager.
    void activate(const QString& id);
    // Root coordinates of a point given in the main window's client area.
    QPoint inClient(QPoint p) const;

private:
    Desktop& m_desktop;
    QProcess m_process;
    QString windowReport() const;

    QString m_main, m_closeProblem;
};

// The title's text as a wide title bar shows it: the run of columns in its
// middle that differ from their rows' background (letters, and the gaps
// within and between words), cut out with its rows.
QImage titleText(const QImage& titleBar);
// Whether the title bar holds that text exactly, at some place in its row.
bool showsText(const QImage& titleBar, const QImage& text);

// The main window's outer bounds as the program folder's zoptions.dat has them
// (empty when it cannot be read).
QRect storedBounds(const TempDir& dir);

// Waits up to timeoutMs for condition, handling events meanwhile.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Rectangles and points in test failures read as x,y wxh.
#include <ostream>
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << p.x() << "," << p.y();
}
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
