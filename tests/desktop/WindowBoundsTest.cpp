// The main window's place and size over restarts, under a real window manager
// whose frame the program only learns after the window is shown.
#include "desktop/Desktop.h"

#include "core/storage/OptionsFile.h"

#include <gtest/gtest.h>
#include <csignal>

namespace {

// Runs the program `runs` times with nothing touched, ending each run with Alt+F4;
// each run's window must have the stored outer bounds, and they must not change.
void expectStableOverRestarts(Desktop& desktop, QuilletRun& run, QRect expected, int runs)
{
    for (int i = 0; i < runs; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(run.start());
        EXPECT_EQ(run.settledFrame(run.mainWindow()), expected);
        ASSERT_TRUE(run.close());
        EXPECT_EQ(storedBounds(run.dir), expected);
    }
    (void)desktop;
}

class WindowBounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.start())
            GTEST_SKIP() << desktop.problem().toStdString();
    }
    Desktop desktop;
};

TEST_F(WindowBounds, StayTheSameOverRestartsAndAfterMaximisedAndMinimisedExits)
{
    QuilletRun run(desktop);
    // The first run places the default 620 x 460 on the 1024 x 768 desktop.
    const QRect first(192, 154, 620, 460);
    expectStableOverRestarts(desktop, run, first, 5);

    // Maximised with a double click on the title bar, as a user does; the next
    // run is a normal window with the maximised outer size, wholly on the desktop.
    ASSERT_TRUE(run.start());
    const QRect frame = desktop.frameGeometry(run.mainWindow()), client = desktop.clientGeometry(run.mainWindow());
    const QPoint titleBar(frame.center().x(), (frame.top() + client.top()) / 2);
    run.moveTo(titleBar);
    desktop.xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                     QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] {
        return desktop.property(run.mainWindow(), "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"));
    }));
    // openbox may keep the border of a maximised window just off the screen,
    // so the stored bounds can be a pixel larger than the desktop; the next
    // window is fitted onto it.
    run.settledFrame(run.mainWindow());
    ASSERT_TRUE(run.close());
    const QRect maximised(QPoint(0, 0), desktop.screenSize());
    EXPECT_TRUE(storedBounds(run.dir).contains(maximised));
    expectStableOverRestarts(desktop, run, maximised, 2);

    // Minimised and then ended by the session (SIGTERM): the bounds are the
    // normal window's.
    ASSERT_TRUE(run.start());
    desktop.xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), run.mainWindow()});
    ASSERT_TRUE(waitUntil([&] { return !desktop.isMapped(run.mainWindow()); }));
    ::kill(pid_t(run.pid()), SIGTERM);
    ASSERT_TRUE(run.waitForExit());
    EXPECT_EQ(storedBounds(run.dir), maximised);
    expectStableOverRestarts(desktop, run, maximised, 2);
}

} // namespace
