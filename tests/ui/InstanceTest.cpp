// One Quillet per notebook folder: a second start finds the first, asks it to
// come to the front and does not start; a lock left by a crash never blocks.
#include "support/TempDir.h"

#include "app/InstanceGuard.h"

#include <QSysInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(Instance, ASecondStartOnTheSameFolderWakesTheFirstInstead)
{
    TempDir dir;
    InstanceGuard first(QString::fromStdString(dir.path()));
    ASSERT_TRUE(first.acquire());
    QSignalSpy woken(&first, &InstanceGuard::activated);

    InstanceGuard second(QString::fromStdString(dir.path()));
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(second.notifyRunning());
    EXPECT_TRUE(woken.wait(2000));

    // Another folder is another notebook.
    TempDir other;
    InstanceGuard third(QString::fromStdString(other.path()));
    EXPECT_TRUE(third.acquire());
}

TEST(Instance, ALockLeftByACrashedProcessIsTakenOver)
{
    TempDir dir;
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0); // a process id that no longer runs
    dir.write(".quillet.lock", std::to_string(child) + "\nquillet_ui_tests\n" + QSysInfo::machineHostName().toStdString() + "\n");
    InstanceGuard guard(QString::fromStdString(dir.path()));
    EXPECT_TRUE(guard.acquire());
}
