// The real program in a process of its own: it keeps its data beside its
// executable, so each test copies it into a scratch folder and runs it there.
#include "support/ByteCases.h"
#include "support/ProcessHelpers.h"
#include "support/TempDir.h"

#include "core/storage/TreeFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <csignal>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct ProcessRun {
    TempDir dir;
    QProcess p;

    ProcessRun()
    {
        const QString exe = QString::fromStdString(dir.file("quillet"));
        QFile::copy(QStringLiteral(QUILLET_EXE), exe);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProgram(exe);
    }
    // Starts the program and waits until it holds its notebook, and then
    // until the first note's load has been handled unless told not to.
    bool start(bool settle = true)
    {
        p.start();
        if (!p.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (!holdsNotebook(dir.path(), p.processId()) && t.elapsed() < 10000)
            QTest::qWait(20);
        if (settle)
            QTest::qWait(300); // the first note's load has been handled by then
        return holdsNotebook(dir.path(), p.processId());
    }
    bool stop(int signalNumber)
    {
        ::kill(pid_t(p.processId()), signalNumber);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit;
    }
};

TEST(Process, SigtermAndSighupEndTheProgramTheOrdinaryWay)
{
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        ProcessRun run;
        ASSERT_TRUE(run.start());
        // Nothing is written before the first save.
        EXPECT_FALSE(run.dir.exists("ztree.dat"));
        EXPECT_FALSE(run.dir.exists("Text Files"));
        ASSERT_TRUE(run.stop(signalNumber));
        EXPECT_EQ(readTreeFile(run.dir.file("ztree.dat")).rows.size(), 6u);
        EXPECT_TRUE(run.dir.exists("zoptions.dat"));
        EXPECT_TRUE(run.dir.exists("Text Files/ToDo.txt"));
        EXPECT_FALSE(holdsNotebook(run.dir.path()));

        // A second run ended the same way leaves every byte as it was.
        const std::string tree = run.dir.read("ztree.dat"), opts = run.dir.read("zoptions.dat");
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.stop(signalNumber));
        EXPECT_EQ(run.dir.read("ztree.dat"), tree);
        EXPECT_EQ(run.dir.read("zoptions.dat"), opts);
    }
}

// A signal that arrives while the window is still being made waits for it.
TEST(Process, ASignalDuringStartUpStillEndsTheOrdinaryWay)
{
    ProcessRun run;
    ASSERT_TRUE(run.start(false));
    ASSERT_TRUE(run.stop(SIGTERM));
    EXPECT_EQ(readTreeFile(run.dir.file("ztree.dat")).rows.size(), 6u);
    EXPECT_TRUE(run.dir.exists("zoptions.dat"));
    EXPECT_FALSE(holdsNotebook(run.dir.path()));
}

TEST(Process, ASecondStartOnAnOpenNotebookEndsWithoutWriting)
{
    ProcessRun run;
    ASSERT_TRUE(run.start());
    QProcess second;
    second.setProcessEnvironment(run.p.processEnvironment());
    second.start(run.p.program(), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(run.p.state(), QProcess::Running);
    EXPECT_FALSE(run.dir.exists("ztree.dat"));
    ASSERT_TRUE(run.stop(SIGTERM));
}

// Opened on a note and ended, the real program leaves every byte of it.
TEST(Process, ANoteOpenedAndLeftUneditedKeepsItsBytes)
{
    for (const ByteCase& c : byteCases) {
        SCOPED_TRACE(c.name);
        ProcessRun run;
        writeTreeFile(run.dir.file("ztree.dat"), {{0, "Case", "Case.txt"}, {0, "Other", "Other.txt"}});
        run.dir.write("Text Files/Case.txt", c.bytes);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.stop(SIGTERM));
        EXPECT_EQ(run.dir.read("Text Files/Case.txt"), c.bytes);
        EXPECT_FALSE(run.dir.exists("Text Files/Other.txt"));
    }
}

// Each kind of special file as the first note (the one loaded at the start): it
// is refused at once, so the program stays responsive and ends normally.
TEST(Process, NotesThatAreNoRegularFilesNeitherHangNorFillTheMemory)
{
    struct Case {
        const char* name;
        std::function<bool(const std::string& path)> make;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"link to /dev/zero", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; }},
        {"device", [](const std::string& p) {
             // A device node needs root; elsewhere a link to one stands in.
             return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0 || ::symlink("/dev/zero", p.c_str()) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessRun run;
        writeTreeFile(run.dir.file("ztree.dat"), {{0, "Special", "Special.txt"}, {0, "B", "B.txt"}});
        const std::string special = run.dir.file("Text Files/Special.txt");
        run.dir.write("Text Files/B.txt", "bee");
        ASSERT_TRUE(c.make(special));
        const fs::file_type type = fs::symlink_status(special).type();
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.stop(SIGTERM));
        EXPECT_EQ(run.p.exitCode(), 0);
        EXPECT_EQ(readTreeFile(run.dir.file("ztree.dat")).rows.size(), 2u);
        EXPECT_TRUE(run.dir.exists("zoptions.dat"));
        EXPECT_EQ(fs::symlink_status(special).type(), type); // never replaced
        EXPECT_EQ(run.dir.read("Text Files/B.txt"), "bee");
    }
}

// A chain of nodes, each the only child of the one before: loaded, shown,
// written back whole and torn down at exit without running out of stack.
TEST(Process, TreesOfAHundredThousandAndAMillionLevelsEndNormally)
{
    for (const int depth : {100'000, 1'000'000}) {
        SCOPED_TRACE(depth);
        ProcessRun run;
        std::vector<TreeRow> rows;
        rows.reserve(size_t(depth));
        for (int i = 0; i < depth; ++i)
            rows.push_back({i, "n", "n" + std::to_string(i) + ".txt"});
        writeTreeFile(run.dir.file("ztree.dat"), rows);
        ASSERT_TRUE(run.start());
        // A million nodes to load, write and tear down take a while on a busy machine.
        ::kill(pid_t(run.p.processId()), SIGTERM);
        ASSERT_TRUE(run.p.waitForFinished(90000));
        EXPECT_EQ(run.p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.p.exitCode(), 0);
        EXPECT_TRUE(run.dir.exists("zoptions.dat"));
        const TreeLoad back = readTreeFile(run.dir.file("ztree.dat"));
        ASSERT_EQ(back.rows.size(), size_t(depth));
        EXPECT_EQ(back.rows.back().depth, depth - 1);
    }
}

} // namespace
