// One Quillet per notebook folder: a second start finds the first, asks it to
// come to the front and does not start; a lock left by a crash never blocks,
// and the channel leaves no file behind.
#include "support/TempDir.h"

#include "app/InstanceGuard.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// XDG_RUNTIME_DIR for one test; the old value comes back afterwards.
class RuntimeDir {
public:
    explicit RuntimeDir(const char* value)
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            m_old = old;
        if (value)
            ::setenv("XDG_RUNTIME_DIR", value, 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~RuntimeDir()
    {
        if (m_old)
            ::setenv("XDG_RUNTIME_DIR", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

private:
    std::optional<std::string> m_old;
};

TEST(Instance, ASecondStartOnTheSameFolderWakesTheFirstInstead)
{
    TempDir runtime;
    for (const bool inRuntimeDir : {true, false}) {
        SCOPED_TRACE(inRuntimeDir);
        const RuntimeDir env(inRuntimeDir ? runtime.path().c_str() : nullptr);
        TempDir dir;
        {
            InstanceGuard first(dir.path());
            ASSERT_TRUE(first.acquire());
            EXPECT_EQ(first.abstractChannel(), !inRuntimeDir);
            if (inRuntimeDir) {
                EXPECT_TRUE(first.channelName().startsWith(QString::fromStdString(runtime.path())));
                EXPECT_TRUE(QFileInfo::exists(first.channelName()));
            }
            QSignalSpy woken(&first, &InstanceGuard::activated);

            InstanceGuard second(dir.path());
            EXPECT_FALSE(second.acquire());
            EXPECT_TRUE(second.notifyRunning());
            EXPECT_TRUE(woken.wait(2000));

            // The same folder by another name (a link, extra separators and
            // dots) is the same notebook and reaches the same window.
            TempDir names;
            ASSERT_EQ(::symlink(dir.path().c_str(), names.file("link").c_str()), 0);
            for (const std::string& name : {names.file("link/"), dir.path() + ".//"}) {
                InstanceGuard aliased(name);
                EXPECT_FALSE(aliased.acquire());
                EXPECT_EQ(aliased.channelName(), first.channelName());
                EXPECT_TRUE(aliased.notifyRunning());
                EXPECT_TRUE(woken.wait(2000));
            }

            // Another folder is another notebook.
            TempDir other;
            InstanceGuard third(other.path());
            EXPECT_TRUE(third.acquire());
        }
        // The owner's end removes the lock file and the channel's socket, and
        // frees the folder.
        EXPECT_FALSE(dir.exists(".quillet.lock"));
        EXPECT_TRUE(QDir(QString::fromStdString(runtime.path())).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden
                                                                           | QDir::NoDotAndDotDot));
        InstanceGuard again(dir.path());
        EXPECT_TRUE(again.acquire());
        InstanceGuard notOwner(dir.path());
        EXPECT_FALSE(notOwner.acquire());
        EXPECT_TRUE(notOwner.notifyRunning());
    }
}

// The lock is the kernel's: whatever a lock file holds, a file that no live
// process has locked never blocks, and one that is locked always does.
TEST(Instance, OnlyALiveHolderBlocksAStart)
{
    TempDir dir;
    // What a crashed process or an older version left: a process number, here
    // one that runs (this test's own) and so would look alive.
    dir.write(".quillet.lock", std::to_string(::getpid()) + "\nquillet\nlocalhost\n");
    {
        InstanceGuard guard(dir.path());
        EXPECT_TRUE(guard.acquire());
    }

    // A process that took the lock and died without a word.
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open((dir.path() + ".quillet.lock").c_str(), O_RDWR | O_CREAT, 0600);
        ::flock(fd, LOCK_EX);
        _exit(0);
    }
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    {
        InstanceGuard guard(dir.path());
        EXPECT_TRUE(guard.acquire());
    }

    // A live holder that does not answer: the start is refused and the
    // running one cannot be reached.
    const int held = ::open((dir.path() + ".quillet.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    InstanceGuard guard(dir.path());
    EXPECT_FALSE(guard.acquire());
    EXPECT_FALSE(guard.notifyRunning());
    ::close(held);
    EXPECT_TRUE(guard.acquire());
}

// A lock file that cannot be opened (here a link, which is never followed)
// leaves the program unguarded rather than stopped.
TEST(Instance, ALockThatCannotBeMadeDoesNotStopTheProgram)
{
    TempDir dir, elsewhere;
    ASSERT_EQ(::symlink(elsewhere.file("made").c_str(), dir.file(".quillet.lock").c_str()), 0);
    InstanceGuard guard(dir.path());
    EXPECT_TRUE(guard.acquire());
    EXPECT_FALSE(elsewhere.exists("made"));
}

} // namespace
