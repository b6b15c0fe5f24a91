// One Quillet per notebook folder: a second start finds the first, asks it to
// come to the front and does not start; a lock left by a crash never blocks.
#include "support/TempDir.h"

#include "app/Instance.h"

#include <QSysInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(Instance, ASecondStartOnTheSameFolderWakesTheFirstInstead)
{
    TTempDir Dir;
    TInstanceGuard First(QString::fromStdString(Dir.Path()));
    ASSERT_TRUE(First.Acquire());
    QSignalSpy Woken(&First, &TInstanceGuard::Activated);

    TInstanceGuard Second(QString::fromStdString(Dir.Path()));
    EXPECT_FALSE(Second.Acquire());
    EXPECT_TRUE(Second.NotifyRunning());
    EXPECT_TRUE(Woken.wait(2000));

    // Another folder is another notebook.
    TTempDir Other;
    TInstanceGuard Third(QString::fromStdString(Other.Path()));
    EXPECT_TRUE(Third.Acquire());
}

TEST(Instance, ALockLeftByACrashedProcessIsTakenOver)
{
    TTempDir Dir;
    const pid_t Child = fork();
    if (Child == 0)
        _exit(0);
    waitpid(Child, nullptr, 0); // a process id that no longer runs
    Dir.Write(".quillet.lock", std::to_string(Child) + "\nquillet_ui_tests\n" + QSysInfo::machineHostName().toStdString() + "\n");
    TInstanceGuard Guard(QString::fromStdString(Dir.Path()));
    EXPECT_TRUE(Guard.Acquire());
}
