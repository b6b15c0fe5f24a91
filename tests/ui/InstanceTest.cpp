// One Quillet per notebook folder: a second start finds the first, asks it to
// come to the front and does not start; whatever stands in the folder, the
// folder stays guarded; a lock left by a crash never blocks; the channel
// leaves no file behind and talks to this user's processes only.
#include "support/ProcessHelpers.h"
#include "support/TempDir.h"

#include "app/InstanceGuard.h"
#include "core/storage/TreeFile.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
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

using Result = InstanceGuard::Result;

TEST(Instance, ASecondStartOnTheSameFolderWakesTheFirstInstead)
{
    TempDir runtime;
    for (const bool inRuntimeDir : {true, false}) {
        SCOPED_TRACE(inRuntimeDir);
        const RuntimeDir env(inRuntimeDir ? runtime.path().c_str() : nullptr);
        TempDir dir;
        {
            InstanceGuard first(dir.path());
            ASSERT_EQ(first.acquire(), Result::Owner);
            EXPECT_EQ(first.abstractChannel(), !inRuntimeDir);
            if (inRuntimeDir) {
                EXPECT_TRUE(first.channelName().startsWith(QString::fromStdString(runtime.path())));
                EXPECT_TRUE(QFileInfo::exists(first.channelName()));
            }
            QSignalSpy woken(&first, &InstanceGuard::activated);

            InstanceGuard second(dir.path());
            EXPECT_EQ(second.acquire(), Result::Taken);
            EXPECT_TRUE(second.notifyRunning());
            EXPECT_TRUE(woken.wait(2000));

            // The same folder by another name (a link, extra separators and
            // dots) is the same notebook and reaches the same window.
            TempDir names;
            ASSERT_EQ(::symlink(dir.path().c_str(), names.file("link").c_str()), 0);
            for (const std::string& name : {names.file("link/"), dir.path() + ".//"}) {
                InstanceGuard aliased(name);
                EXPECT_EQ(aliased.acquire(), Result::Taken);
                EXPECT_EQ(aliased.channelName(), first.channelName());
                EXPECT_TRUE(aliased.notifyRunning());
                EXPECT_TRUE(woken.wait(2000));
            }

            // Another folder is another notebook.
            TempDir other;
            InstanceGuard third(other.path());
            EXPECT_EQ(third.acquire(), Result::Owner);
        }
        // The owner's end frees the folder and removes the channel's socket;
        // nothing is left in the notebook.
        EXPECT_TRUE(QDir(QString::fromStdString(dir.path())).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden
                                                                     | QDir::NoDotAndDotDot));
        EXPECT_TRUE(QDir(QString::fromStdString(runtime.path())).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden
                                                                           | QDir::NoDotAndDotDot));
        InstanceGuard again(dir.path());
        EXPECT_EQ(again.acquire(), Result::Owner);
        InstanceGuard notOwner(dir.path());
        EXPECT_EQ(notOwner.acquire(), Result::Taken);
        EXPECT_TRUE(notOwner.notifyRunning());
    }
}

// The lock is the kernel's, on the folder itself: no file in the folder can
// switch the guard off, and only a live holder blocks.
TEST(Instance, WhateverStandsInTheFolderOnlyALiveHolderBlocks)
{
    TempDir elsewhere;
    const struct {
        const char* name;
        std::function<void(const TempDir&)> make;
    } strays[] = {
        {"a folder", [](const TempDir& d) { ::mkdir(d.file(".quillet.lock").c_str(), 0700); }},
        {"a link", [&](const TempDir& d) { ::symlink(elsewhere.file("x").c_str(), d.file(".quillet.lock").c_str()); }},
        {"a file naming a live process",
         [](const TempDir& d) { d.write(".quillet.lock", std::to_string(::getpid()) + "\nquillet\nlocalhost\n"); }},
        {"an unreadable file", [](const TempDir& d) {
             d.write(".quillet.lock", "");
             ::chmod(d.file(".quillet.lock").c_str(), 0);
         }},
    };
    for (const auto& stray : strays) {
        SCOPED_TRACE(stray.name);
        TempDir dir;
        stray.make(dir);
        InstanceGuard first(dir.path());
        ASSERT_EQ(first.acquire(), Result::Owner);
        // Removing whatever stands there while the first runs changes nothing.
        std::filesystem::remove_all(dir.file(".quillet.lock"));
        InstanceGuard second(dir.path());
        EXPECT_EQ(second.acquire(), Result::Taken);
    }

    // A process that took the folder and died without a word.
    TempDir dir;
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
        ::flock(fd, LOCK_EX);
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    {
        InstanceGuard guard(dir.path());
        EXPECT_EQ(guard.acquire(), Result::Owner);
    }
    // A live holder that does not answer: the start is refused, and the
    // running one cannot be reached; once it is gone the start goes ahead.
    const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    InstanceGuard guard(dir.path());
    EXPECT_EQ(guard.acquire(), Result::Taken);
    EXPECT_FALSE(guard.notifyRunning());
    ::close(held);
    EXPECT_EQ(guard.acquire(), Result::Owner);

    // A folder that cannot be opened cannot be guarded, and says so.
    InstanceGuard missing(dir.file("missing/"));
    EXPECT_EQ(missing.acquire(), Result::CannotLock);
    EXPECT_EQ(missing.error(), ENOENT);
}

// A process of another user in the runtime namespace, forked and dropped to
// nobody: it binds the abstract name (listening) or connects to it and asks
// for a raise. Ends with the object.
class OtherUser {
public:
    OtherUser(const QString& name, bool listen)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            if (::setgroups(0, nullptr) != 0 || ::setresgid(nobodyId, nobodyId, nobodyId) != 0
                || ::setresuid(nobodyId, nobodyId, nobodyId) != 0)
                ::_exit(1);
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray bytes = name.toUtf8();
            std::memcpy(address.sun_path + 1, bytes.constData(), size_t(bytes.size()));
            const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(bytes.size()));
            const bool ok = listen ? ::bind(s, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(s, 5) == 0
                                   : ::connect(s, reinterpret_cast<sockaddr*>(&address), length) == 0
                                         && ::write(s, "raise\n", 6) == 6;
            (void)!::write(ready[1], ok ? "y" : "n", 1);
            for (;;) {
                if (listen)
                    ::accept(s, nullptr, nullptr);
                else
                    ::pause();
            }
        }
        ::close(ready[1]);
        char answer = 'n';
        m_ready = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~OtherUser()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

TEST(Instance, OnlyThisUsersProcessesAreTalkedTo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    const RuntimeDir env(nullptr); // the abstract namespace, open to every user
    TempDir dir;
    {
        // Another user took the channel's name first: a second start cannot
        // raise anything through it and is told so, and the folder stays
        // guarded.
        InstanceGuard first(dir.path());
        const OtherUser squatter(first.channelName(), true);
        ASSERT_TRUE(squatter.ready());
        ASSERT_EQ(first.acquire(), Result::Owner);
        InstanceGuard second(dir.path());
        EXPECT_EQ(second.acquire(), Result::Taken);
        EXPECT_FALSE(second.notifyRunning());
    }
    // Another user's raise is not answered.
    InstanceGuard first(dir.path());
    ASSERT_EQ(first.acquire(), Result::Owner);
    QSignalSpy woken(&first, &InstanceGuard::activated);
    const OtherUser caller(first.channelName(), false);
    ASSERT_TRUE(caller.ready());
    EXPECT_FALSE(woken.wait(1000));
}

// The real program: whatever stands where an older version kept its lock
// file, a second start on an open notebook is raised or refused, writes
// nothing, and the first one's tree is what stays.
TEST(Instance, ASecondProgramNeverRunsBesideTheFirst)
{
    std::string whyNot;
    const bool nobodyPossible = canDropRoot(whyNot);
    const struct {
        const char* name;
        bool asNobody;
        std::function<void(const TempDir&)> before, during;
    } cases[] = {
        {"a folder", false, [](const TempDir& d) { ::mkdir(d.file(".quillet.lock").c_str(), 0700); }, {}},
        {"a link", false,
         [](const TempDir& d) { ::symlink(d.file("Text Files/x").c_str(), d.file(".quillet.lock").c_str()); }, {}},
        {"root's private file, run as nobody", true,
         [](const TempDir& d) {
             d.write(".quillet.lock", "");
             ::chmod(d.file(".quillet.lock").c_str(), 0600);
         },
         {}},
        {"deleted during the run", false, [](const TempDir& d) { d.write(".quillet.lock", ""); },
         [](const TempDir& d) { ::unlink(d.file(".quillet.lock").c_str()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asNobody && !nobodyPossible) {
            if (inCi())
                ADD_FAILURE() << "the case \"" << c.name << "\" cannot run: " << whyNot;
            else
                std::printf("skipped \"%s\": %s\n", c.name, whyNot.c_str());
            continue;
        }
        TempDir dir, home;
        writeTreeFile(dir.file("ztree.dat"), {{0, "Fresh", "Fresh.txt"}});
        dir.write("Text Files/Fresh.txt", "twenty-six bytes of a note");
        c.before(dir);
        if (c.asNobody) {
            ::chmod(dir.path().c_str(), 0755);
            ::chmod(home.path().c_str(), 0755);
            for (const std::string& p : {dir.path(), dir.file("ztree.dat"), dir.file("Text Files"),
                                         dir.file("Text Files/Fresh.txt"), home.path()})
                ::chown(p.c_str(), nobodyId, nobodyId);
        }
        const auto program = [&](QProcess& p) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("HOME"), QString::fromStdString(home.path()));
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            env.remove(QStringLiteral("XDG_STATE_HOME"));
            env.remove(QStringLiteral("XDG_DATA_HOME"));
            p.setProcessEnvironment(env);
            const QStringList args{QStringLiteral("--notebook"), QString::fromStdString(dir.path())};
            if (c.asNobody) {
                p.setProgram(QStringLiteral("setpriv"));
                p.setArguments(asNobodyArguments(QStringLiteral(QUILLET_EXE), args));
            } else {
                p.setProgram(QStringLiteral(QUILLET_EXE));
                p.setArguments(args);
            }
        };
        QProcess first, second;
        program(first);
        program(second);
        first.start();
        QElapsedTimer t;
        t.start();
        while (!holdsNotebook(dir.path(), first.processId()) && t.elapsed() < 15000)
            QTest::qWait(20);
        ASSERT_TRUE(holdsNotebook(dir.path(), first.processId())) << first.readAllStandardError().constData();
        QTest::qWait(300);
        if (c.during)
            c.during(dir);
        const auto before = snapshot(dir.path());

        second.start();
        ASSERT_TRUE(second.waitForStarted(5000));
        const bool ended = second.waitForFinished(20000);
        if (!ended) {
            second.kill();
            second.waitForFinished(5000);
        }
        EXPECT_TRUE(ended) << "the second start ran beside the first";
        // Raised (0) or refused with a status of its own; nothing written.
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
        EXPECT_EQ(differences(before, snapshot(dir.path())), "");

        ::kill(pid_t(first.processId()), SIGTERM);
        ASSERT_TRUE(first.waitForFinished(15000));
        EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().constData();
        const TreeLoad tree = readTreeFile(dir.file("ztree.dat"));
        ASSERT_EQ(tree.rows.size(), 1u);
        EXPECT_EQ(tree.rows[0].caption, "Fresh");
        EXPECT_EQ(dir.read("Text Files/Fresh.txt"), "twenty-six bytes of a note");
    }
}

} // namespace
