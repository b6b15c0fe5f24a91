// The real program in a process of its own: it keeps its data beside its
// executable, so each test copies it into a scratch folder and runs it there.
#include "support/TempDir.h"

#include "storage/NTreeData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <csignal>

namespace {

struct TRun {
    TTempDir Dir;
    QProcess P;

    TRun()
    {
        const QString Exe = QString::fromStdString(Dir.File("quillet"));
        QFile::copy(QStringLiteral(QUILLET_EXE), Exe);
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        P.setProcessEnvironment(Env);
        P.setProgram(Exe);
    }
    // Starts the program and waits until it holds its notebook, and then
    // until the first note's load has been handled unless told not to.
    bool Start(bool Settle = true)
    {
        P.start();
        if (!P.waitForStarted(5000))
            return false;
        QElapsedTimer T;
        T.start();
        while (!Dir.Exists(".quillet.lock") && T.elapsed() < 10000)
            QTest::qWait(20);
        if (Settle)
            QTest::qWait(300); // the first note's load has been handled by then
        return Dir.Exists(".quillet.lock");
    }
    bool Stop(int Signal)
    {
        ::kill(pid_t(P.processId()), Signal);
        return P.waitForFinished(10000) && P.exitStatus() == QProcess::NormalExit;
    }
};

TEST(Process, SigtermAndSighupEndTheProgramTheOrdinaryWay)
{
    for (const int Signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(Signal);
        TRun Run;
        ASSERT_TRUE(Run.Start());
        // Nothing is written before the first save.
        EXPECT_FALSE(Run.Dir.Exists("ztree.dat"));
        EXPECT_FALSE(Run.Dir.Exists("Text Files"));
        ASSERT_TRUE(Run.Stop(Signal));
        EXPECT_EQ(ReadTreeFile(Run.Dir.File("ztree.dat")).Rows.size(), 6u);
        EXPECT_TRUE(Run.Dir.Exists("zoptions.dat"));
        EXPECT_TRUE(Run.Dir.Exists("Text Files/ToDo.txt"));
        EXPECT_FALSE(Run.Dir.Exists(".quillet.lock"));

        // A second run ended the same way leaves every byte as it was.
        const std::string Tree = Run.Dir.Read("ztree.dat"), Opts = Run.Dir.Read("zoptions.dat");
        ASSERT_TRUE(Run.Start());
        ASSERT_TRUE(Run.Stop(Signal));
        EXPECT_EQ(Run.Dir.Read("ztree.dat"), Tree);
        EXPECT_EQ(Run.Dir.Read("zoptions.dat"), Opts);
    }
}

// A signal that arrives while the window is still being made waits for it.
TEST(Process, ASignalDuringStartUpStillEndsTheOrdinaryWay)
{
    TRun Run;
    ASSERT_TRUE(Run.Start(false));
    ASSERT_TRUE(Run.Stop(SIGTERM));
    EXPECT_EQ(ReadTreeFile(Run.Dir.File("ztree.dat")).Rows.size(), 6u);
    EXPECT_TRUE(Run.Dir.Exists("zoptions.dat"));
    EXPECT_FALSE(Run.Dir.Exists(".quillet.lock"));
}

TEST(Process, ASecondStartOnAnOpenNotebookEndsWithoutWriting)
{
    TRun Run;
    ASSERT_TRUE(Run.Start());
    QProcess Second;
    Second.setProcessEnvironment(Run.P.processEnvironment());
    Second.start(Run.P.program(), {});
    ASSERT_TRUE(Second.waitForFinished(10000));
    EXPECT_EQ(Second.exitCode(), 0);
    EXPECT_EQ(Run.P.state(), QProcess::Running);
    EXPECT_FALSE(Run.Dir.Exists("ztree.dat"));
    ASSERT_TRUE(Run.Stop(SIGTERM));
}

} // namespace
