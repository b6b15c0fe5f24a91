// The real program in a process of its own: it keeps its data beside its
// executable, so each test copies it into a scratch folder and runs it there.
#include "support/ByteCases.h"
#include "support/TempDir.h"

#include "core/storage/TreeFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <csignal>

namespace {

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
        while (!dir.exists(".quillet.lock") && t.elapsed() < 10000)
            QTest::qWait(20);
        if (settle)
            QTest::qWait(300); // the first note's load has been handled by then
        return dir.exists(".quillet.lock");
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
        EXPECT_FALSE(run.dir.exists(".quillet.lock"));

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
    EXPECT_FALSE(run.dir.exists(".quillet.lock"));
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

} // namespace
