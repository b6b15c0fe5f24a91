// Started with "startmin" and the tray icon on, the window waits in a real
// notification area; the first Restore, from the icon or from its menu, must
// show it, and later minimise/restore cycles must go on working.
#include "desktop/Desktop.h"

#include "core/storage/OptionsFile.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

class Tray : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.start() || !desktop.startTray())
            GTEST_SKIP() << desktop.problem().toStdString();
    }
    // Shown as a normal window: mapped, and not hidden or minimised for the
    // window manager.
    bool shownNormally(const QString& id) const
    {
        return desktop.isMapped(id)
            && !desktop.property(id, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
    }
    // Shown after a restore, and still so a moment later.
    bool staysShown(const QString& id) const
    {
        if (!waitUntil([&] { return shownNormally(id); }))
            return false;
        QThread::msleep(400);
        return shownNormally(id);
    }
    Desktop desktop;
};

enum class Restore { IconClick, MenuItem };

void restore(Desktop& desktop, QuilletRun& run, Restore how)
{
    // The tray's panel rebuilds itself now and then; the icon is looked up
    // until it is found.
    QString icon;
    ASSERT_TRUE(waitUntil([&] { return !(icon = desktop.trayIconOf(run.pid())).isEmpty(); }));
    const QPoint centre = run.settledFrame(icon).center(); // the panel may still be resizing
    if (how == Restore::IconClick) {
        run.click(centre);
        return;
    }
    run.click(centre, 3);
    // The tray menu: the program's only other window shown then; "Restore"
    // is its first item.
    std::optional<QString> menu;
    ASSERT_TRUE(waitUntil([&] {
        const QString ids = desktop.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(run.pid())});
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (id != icon && id != run.mainWindow())
                menu = id;
        return menu.has_value();
    }));
    const QRect items = run.settledFrame(*menu);
    run.click(QPoint(items.center().x(), items.top() + 12));
}

TEST_F(Tray, TheFirstRestoreAfterAStartInTheTrayShowsTheWindow)
{
    for (const Restore how : {Restore::IconClick, Restore::MenuItem}) {
        SCOPED_TRACE(how == Restore::IconClick ? "icon click" : "tray menu");
        QuilletRun run(desktop);
        Options options = defaultOptions({{0, 0, 1024, 768}, "", ""});
        options.trayIcon = 1;
        ASSERT_FALSE(saveOptions(run.dir.file("zoptions.dat"), options));
        const QRect bounds(options.windowRect.left, options.windowRect.top, options.windowRect.width(),
                           options.windowRect.height());

        ASSERT_TRUE(run.start({QStringLiteral("startmin")}));
        const QString main = run.mainWindow();
        ASSERT_FALSE(main.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return !desktop.trayIconOf(run.pid()).isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return !desktop.isMapped(main); })) << "startmin left the window shown";
        QThread::msleep(500); // the icon settles in the tray

        restore(desktop, run, how);
        EXPECT_TRUE(staysShown(main)) << "the first restore left the window hidden";
        EXPECT_EQ(run.settledFrame(main), bounds);

        // Minimised as the title bar's button does: into the tray, and back.
        for (int cycle = 0; cycle < 2; ++cycle) {
            SCOPED_TRACE(cycle);
            desktop.xdotool({QStringLiteral("windowminimize"), main});
            ASSERT_TRUE(waitUntil([&] { return !desktop.isMapped(main); }));
            restore(desktop, run, how);
            EXPECT_TRUE(staysShown(main));
        }
        // The bounds kept at the exit are the outer frame's, as shown last,
        // not the client area of a window shown again.
        const QRect shown = run.settledFrame(main);
        EXPECT_EQ(shown, bounds);
        // Closed as a user closes it after the cycles: Alt+F4 once the window
        // has the focus. A window that ignores its close after a restore from
        // the tray fails here.
        ASSERT_TRUE(run.close()) << "Alt+F4 did not end the program after a restore from the tray: "
                                 << run.closeProblem().toStdString();
        EXPECT_EQ(storedBounds(run.dir), shown);
    }
}

} // namespace
