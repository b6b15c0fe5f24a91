// Ends that may not be refused, with the real program in a process of its
// own: every termination signal saves what was typed; on a full disk the text
// goes to a rescue file, the program says so on stderr and ends non-zero
// without waiting for anyone, and the next start names the file; SIGPIPE and a
// file-size limit do not kill it; a lock or socket left by a killed process
// never blocks a start. Keys are typed with xdotool on an Xvfb screen of the
// test's own; the full disk is a small tmpfs mounted over the notebook folder
// in a mount namespace of the program's own (unshare).
#include "support/ProcessHelpers.h"
#include "support/TempDir.h"
#include "support/VirtualScreen.h"

#include "core/storage/TreeFile.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>
#include <csignal>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString exePath = QStringLiteral(QUILLET_EXE);

// The notebook folder holds a copy of the program, as installed; the state
// folder (for rescue files), the runtime folder and the temporary folder are
// the test's own, so what the program leaves there is seen.
struct ProgramRun {
    TempDir dir, state, runtime, tmp;
    QProcess p;
    QByteArray err;

    explicit ProgramRun(const VirtualScreen* screen = nullptr, bool runtimeDir = false)
    {
        QFile::copy(exePath, QString::fromStdString(dir.file("quillet")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (screen) {
            env.insert(QStringLiteral("DISPLAY"), screen->display());
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            // Under the sanitizers, two reports come from the system's X
            // libraries, not from the program: xkbcommon hands strndup a buffer
            // without a NUL (which strict_string_checks flags), and libdbus keeps
            // one allocation to the end. Both are let through for these runs only.
            if (env.contains(QStringLiteral("ASAN_OPTIONS"))) {
                env.insert(QStringLiteral("ASAN_OPTIONS"),
                           env.value(QStringLiteral("ASAN_OPTIONS"))
                               .replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0")));
                tmp.write("lsan.supp", "leak:libdbus-1.so\n");
                env.insert(QStringLiteral("LSAN_OPTIONS"),
                           QStringLiteral("suppressions=") + QString::fromStdString(tmp.file("lsan.supp")));
            }
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        env.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(state.path()));
        env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tmp.path()));
        if (runtimeDir)
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path()));
        else
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        p.setProcessEnvironment(env);
        // The program starts as from a terminal: no signal ignored or blocked,
        // whatever the test runner was started with.
        p.setChildProcessModifier([] {
            for (const int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM,
                                SIGVTALRM, SIGPWR})
                ::signal(s, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
        });
        QObject::connect(&p, &QProcess::readyReadStandardError, &p, [this] { err += p.readAllStandardError(); });
    }
    ~ProgramRun()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

    // Starts the program (through wrapper and its arguments when given).
    bool start(const QStringList& wrapper = {})
    {
        err.clear();
        const QString exe = QString::fromStdString(dir.file("quillet"));
        if (wrapper.isEmpty()) {
            p.setProgram(exe);
            p.setArguments({});
        } else {
            p.setProgram(wrapper.front());
            p.setArguments(wrapper.mid(1) << exe);
        }
        p.start();
        return p.waitForStarted(10000);
    }
    // Without a screen: until the program holds its notebook, and a little
    // more for the first note's load.
    bool waitUntilOpen()
    {
        QElapsedTimer t;
        t.start();
        while (!holdsLock() && p.state() == QProcess::Running && t.elapsed() < 20000)
            QTest::qWait(20);
        QTest::qWait(500);
        return p.state() == QProcess::Running && holdsLock();
    }
    // The kernel's list of locks names the program's process.
    bool holdsLock() const
    {
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return dir.exists(".quillet.lock");
        const QByteArray pid = ' ' + QByteArray::number(p.processId()) + ' ';
        for (const QByteArray& line : locks.readAll().split('\n'))
            if (line.contains(" FLOCK ") && line.contains(pid))
                return true;
        return false;
    }
    // Sockets anywhere below d.
    QStringList sockets(const TempDir& d) const
    {
        QStringList found;
        QDirIterator it(QString::fromStdString(d.path()), QDir::AllEntries | QDir::System | QDir::Hidden
                                                          | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st {};
            if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode))
                found << path;
        }
        return found;
    }
    // Waits for stderr to hold text, or for the program to end.
    bool waitForError(const QByteArray& text, int timeoutMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!err.contains(text) && p.state() == QProcess::Running && t.elapsed() < timeoutMs)
            QTest::qWait(20);
        err += p.readAllStandardError();
        return err.contains(text);
    }
    // Sends a signal; true when the program then ended by itself with status.
    bool endsWith(int signalNumber, int status)
    {
        ::kill(pid_t(p.processId()), signalNumber);
        if (!p.waitForFinished(30000))
            return false;
        err += p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == status;
    }
    bool running(int forMs)
    {
        QTest::qWait(forMs);
        return p.state() == QProcess::Running;
    }

    QStringList entries(const TempDir& d, const QString& below = {}) const
    {
        return QDir(QString::fromStdString(d.path()) + below)
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// Waits for the program's window on screen, gives it the keyboard, moves from
// the tree to the editor and types text there.
bool typeIntoEditor(const VirtualScreen& screen, ProgramRun& run, const QString& text)
{
    const QByteArray window = screen.xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                              QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                              QString::number(run.p.processId()), QStringLiteral("--name"),
                                              QStringLiteral("^Quillet$")})
                                  .split('\n')
                                  .value(0);
    if (window.isEmpty())
        return false;
    QTest::qWait(300); // the first note's load has been handled by then
    screen.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)});
    screen.xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    screen.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text});
    QTest::qWait(500); // the keys have been handled by then
    return run.p.state() == QProcess::Running;
}

// How to run the program in a mount namespace of its own, or why it cannot be.
QStringList namespaceCommand(std::string& whyNot)
{
    for (const QStringList& unshare : {QStringList{QStringLiteral("unshare"), QStringLiteral("-m")},
                                       QStringList{QStringLiteral("unshare"), QStringLiteral("-r"), QStringLiteral("-m")}}) {
        QProcess probe;
        probe.start(unshare.front(), unshare.mid(1) << QStringLiteral("--propagation") << QStringLiteral("private")
                                                    << QStringLiteral("true"));
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return unshare;
    }
    whyNot = "no mount namespace can be made here (unshare -m and unshare -r -m both fail), so no small disk "
             "can be mounted for the program alone";
    return {};
}

// In the namespace: a small tmpfs over the notebook folder, the program bound
// into it and the rest of the space filled, so every write there fails.
QStringList onAFullDisk(const QStringList& unshare, const ProgramRun& run)
{
    static const QString script = QStringLiteral(
        "set -e; dir=$1; exe=$2; shift 2\n"
        "mount -t tmpfs -o size=256k tmpfs \"$dir\"\n"
        "touch \"$dir/quillet\"; mount --bind \"$exe\" \"$dir/quillet\"\n"
        "head -c 1M /dev/zero >\"$dir/filler\" 2>/dev/null || true\n"
        "exec \"$@\"\n");
    QString dir = QString::fromStdString(run.dir.path());
    dir.chop(1);
    return unshare + QStringList{QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"),
                                 QStringLiteral("-c"), script, QStringLiteral("sh"), dir, exePath};
}

struct NamedSignal {
    int number;
    const char* name;
};
void PrintTo(const NamedSignal& s, std::ostream* os)
{
    *os << s.name;
}
// The signals a terminal, a logout or another program sends to end a program;
// those whose default would end it at once without a word are caught too.
const NamedSignal endingSignals[] = {{SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"},     {SIGTERM, "SIGTERM"},
                                     {SIGHUP, "SIGHUP"},       {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"},
                                     {SIGALRM, "SIGALRM"},     {SIGVTALRM, "SIGVTALRM"}, {SIGPWR, "SIGPWR"}};
const NamedSignal fullDiskSignals[] = {{SIGINT, "SIGINT"}, {SIGQUIT, "SIGQUIT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

class SignalEnd : public ::testing::TestWithParam<NamedSignal> {};
class SignalEndOnAFullDisk : public ::testing::TestWithParam<NamedSignal> {};

TEST_P(SignalEnd, TypedTextIsSavedAndTheProgramEndsWithStatus0)
{
    VirtualScreen screen;
    if (!screen.ready())
        GTEST_SKIP() << screen.reason();
    ProgramRun run(&screen);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(typeIntoEditor(screen, run, QStringLiteral("typed before the end")));
    ASSERT_TRUE(run.endsWith(GetParam().number, 0)) << run.err.constData();
    EXPECT_EQ(run.dir.read("Text Files/ToDo.txt"), "typed before the end");
    EXPECT_EQ(readTreeFile(run.dir.file("ztree.dat")).rows.size(), 6u);
    EXPECT_TRUE(run.dir.exists("zoptions.dat"));
    EXPECT_FALSE(holdsNotebook(run.dir.path()));
    EXPECT_TRUE(run.entries(run.state).isEmpty()); // nothing needed rescuing
}

TEST_P(SignalEndOnAFullDisk, TheTextGoesToARescueFileNamedAtTheNextStart)
{
    std::string whyNot;
    const QStringList unshare = namespaceCommand(whyNot);
    if (unshare.isEmpty())
        GTEST_SKIP() << whyNot;
    VirtualScreen screen;
    if (!screen.ready())
        GTEST_SKIP() << screen.reason();
    ProgramRun run(&screen);
    ASSERT_TRUE(run.start(onAFullDisk(unshare, run)));
    ASSERT_TRUE(typeIntoEditor(screen, run, QStringLiteral("typed onto a full disk")));

    // File > Exit cannot save the note: its error box shows and the window stays.
    screen.xdotool({QStringLiteral("key"), QStringLiteral("alt+f")});
    QTest::qWait(300);
    screen.xdotool({QStringLiteral("key"), QStringLiteral("x")});
    QTest::qWait(1000);
    EXPECT_EQ(screen.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                              QString::number(run.p.processId()), QStringLiteral("--name"), QStringLiteral("^Quillet$")})
                  .count('\n'),
              2); // the window and the error box

    // Then the signal: nothing can be written in the notebook, and the program
    // ends by itself all the same (the open box is not waited for, and none
    // shows for the options), non-zero, saying where the text went.
    ASSERT_TRUE(run.endsWith(GetParam().number, 1)) << run.err.constData();
    const QStringList rescued = run.entries(run.state, QStringLiteral("Quillet"))
                                    .filter(QRegularExpression(QStringLiteral("_ToDo_.*\\.txt$")));
    ASSERT_EQ(rescued.size(), 1) << run.err.constData();
    const std::string rescue = run.state.path() + "Quillet/" + rescued.front().toStdString();
    EXPECT_EQ(run.state.read("Quillet/" + rescued.front().toStdString()), "typed onto a full disk");
    EXPECT_TRUE(run.err.contains(QByteArray::fromStdString("was saved in " + rescue))) << run.err.constData();
    EXPECT_TRUE(run.err.contains("unable to save your options")) << run.err.constData();

    // The tree could not be written either: it went to a rescue file too.
    const QStringList trees = run.entries(run.state, QStringLiteral("Quillet"))
                                  .filter(QRegularExpression(QStringLiteral("_ztree_.*\\.dat$")));
    ASSERT_EQ(trees.size(), 1) << run.err.constData();
    EXPECT_EQ(readTreeFile(run.state.path() + "Quillet/" + trees.front().toStdString()).rows.size(), 6u);

    // The next start, with room again, names the files and takes the tree in.
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(run.waitForError(QByteArray::fromStdString("  " + rescue + "\n"))) << run.err.constData();
    EXPECT_TRUE(run.waitForError("taken into this notebook's tree")) << run.err.constData();
    EXPECT_TRUE(run.endsWith(SIGTERM, 0)) << run.err.constData();
}

INSTANTIATE_TEST_SUITE_P(ForcedEnd, SignalEnd, ::testing::ValuesIn(endingSignals),
                         [](const ::testing::TestParamInfo<NamedSignal>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(ForcedEnd, SignalEndOnAFullDisk, ::testing::ValuesIn(fullDiskSignals),
                         [](const ::testing::TestParamInfo<NamedSignal>& info) { return std::string(info.param.name); });

// A print job runs without the event loop; a termination signal during it
// cancels the job as Cancel would, and the program then ends the ordinary
// way, in time for a logout. The job prints to a PDF file chosen in Printer
// Setup, which needs no print queue.
TEST(ForcedEnd, ASignalDuringAPrintJobCancelsItAndEndsTheProgram)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a print queue is installed: Printer Setup would not offer the PDF file first";
    VirtualScreen screen;
    if (!screen.ready())
        GTEST_SKIP() << screen.reason();
    ProgramRun run(&screen);
    // The print dialog offers print.pdf in the home folder.
    QProcessEnvironment env = run.p.processEnvironment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString(run.tmp.path()));
    run.p.setProcessEnvironment(env);
    run.p.setWorkingDirectory(QString::fromStdString(run.tmp.path()));
    std::string note;
    for (int i = 0; i < 20000; ++i)
        note += "Line " + std::to_string(i) + " of a note long enough to take its time to print\r\n";
    writeTreeFile(run.dir.file("ztree.dat"), {{0, "Long", "Long.txt"}});
    run.dir.write("Text Files/Long.txt", note);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(typeIntoEditor(screen, run, QStringLiteral("typed first")));

    // Windows of the program by their exact titles (--all: pid and name both).
    const QString pid = QString::number(run.p.processId());
    const auto window = [&](const QString& title, bool wait) {
        QStringList args{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--pid"), pid, QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')};
        if (wait)
            args.insert(1, QStringLiteral("--sync"));
        return screen.xdotool(args).split('\n').value(0);
    };
    const auto gone = [&](const QString& title) {
        QElapsedTimer t;
        t.start();
        while (!window(title, false).isEmpty() && t.elapsed() < 10000)
            QTest::qWait(100);
        return window(title, false).isEmpty();
    };
    const auto keys = [&](const QByteArray& id, const QStringList& names) {
        screen.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(id)});
        QTest::qWait(200);
        screen.xdotool(QStringList{QStringLiteral("key")} + names);
    };
    const QByteArray main = window(QStringLiteral("Quillet"), true);
    ASSERT_FALSE(main.isEmpty());
    // File > Printer Setup..., confirmed as it opens: the PDF file.
    keys(main, {QStringLiteral("alt+f")});
    QTest::qWait(300);
    screen.xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                    QStringLiteral("Down"), QStringLiteral("Return")});
    const QByteArray setup = window(QStringLiteral("Quillet - Printer Setup"), true);
    ASSERT_FALSE(setup.isEmpty());
    QTest::qWait(500);
    keys(setup, {QStringLiteral("Return")});
    ASSERT_TRUE(gone(QStringLiteral("Quillet - Printer Setup")));

    keys(main, {QStringLiteral("ctrl+p")});
    ASSERT_FALSE(window(QStringLiteral("Quillet - Printing"), true).isEmpty());
    QTest::qWait(300);
    QElapsedTimer ending;
    ending.start();
    ASSERT_TRUE(run.endsWith(SIGTERM, 0)) << run.err.constData();
    EXPECT_LT(ending.elapsed(), 2000);
    // The note printed was saved first; the job was cancelled, so no PDF
    // file is left; the tree and the options were written at the end.
    EXPECT_EQ(run.dir.read("Text Files/Long.txt"), "typed first" + note);
    EXPECT_TRUE(run.entries(run.tmp).filter(QStringLiteral(".pdf")).isEmpty()) << run.entries(run.tmp).join(u' ').toStdString();
    EXPECT_TRUE(run.dir.exists("zoptions.dat"));
    EXPECT_EQ(readTreeFile(run.dir.file("ztree.dat")).rows.size(), 1u);
    EXPECT_FALSE(holdsNotebook(run.dir.path()));
}

// A Delete of many notes moves their files to the trash one by one, which
// takes the file system's time; a termination signal stops it between two
// files and the program ends the ordinary way within a second or two. The
// tree written at the end names exactly the notes whose files are left.
TEST(ForcedEnd, ASignalDuringALongDeleteStopsItWithTreeAndFilesInStep)
{
    VirtualScreen screen;
    if (!screen.ready())
        GTEST_SKIP() << screen.reason();
    ProgramRun run(&screen);
    TempDir data; // the program's own trash
    QProcessEnvironment env = run.p.processEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data.path()));
    run.p.setProcessEnvironment(env);
    constexpr int notes = 30000;
    std::vector<TreeRow> rows{{0, "Gone", "Gone.txt"}};
    for (int i = 1; i < notes; ++i)
        rows.push_back({1, "Gone " + std::to_string(i), "Gone " + std::to_string(i) + ".txt"});
    rows.push_back({0, "Kept", "Kept.txt"});
    writeTreeFile(run.dir.file("ztree.dat"), rows);
    for (const TreeRow& r : rows)
        run.dir.write("Text Files/" + r.fileName, r.caption);
    ASSERT_TRUE(run.start());
    const QByteArray window = screen.xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--all"),
                                              QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                              QString::number(run.p.processId()), QStringLiteral("--name"),
                                              QStringLiteral("^Quillet$")})
                                  .split('\n')
                                  .value(0);
    ASSERT_FALSE(window.isEmpty());
    QTest::qWait(500);
    // Delete in the tree, which has the focus, then Tab to Yes and Enter.
    screen.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)});
    screen.xdotool({QStringLiteral("key"), QStringLiteral("Delete")});
    ASSERT_FALSE(screen.xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--all"),
                                 QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(run.p.processId()), QStringLiteral("--name"),
                                 QStringLiteral("^Quillet - Delete$")})
                     .isEmpty());
    QTest::qWait(300);
    screen.xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Return")});
    QTest::qWait(700);
    // Keys while the files go are not taken: none of them reaches the note
    // in the editor, whose file stays with the tree.
    screen.xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    screen.xdotool({QStringLiteral("type"), QStringLiteral("typed")});

    QElapsedTimer ending;
    ending.start();
    ASSERT_TRUE(run.endsWith(SIGTERM, 0)) << run.err.constData();
    EXPECT_LT(ending.elapsed(), 2000);
    std::set<std::string> left, named;
    for (const QString& name : run.entries(run.dir, QStringLiteral("Text Files")))
        left.insert(name.toStdString());
    for (const TreeRow& r : readTreeFile(run.dir.file("ztree.dat")).rows)
        named.insert(r.fileName);
    EXPECT_EQ(left, named);
    const qsizetype trashed = run.entries(data, QStringLiteral("Trash/files")).size();
    EXPECT_GT(trashed, 0);
    EXPECT_LT(trashed, notes) << "the Delete was over before the signal came";
    EXPECT_EQ(qsizetype(left.size()) + trashed, qsizetype(rows.size()));
    // Every file in the trash has its information file, and no information
    // file is left for a note that did not go.
    std::set<std::string> inTrash, described;
    for (const QString& name : run.entries(data, QStringLiteral("Trash/files")))
        inTrash.insert(name.toStdString() + ".trashinfo");
    for (const QString& name : run.entries(data, QStringLiteral("Trash/info")))
        described.insert(name.toStdString());
    EXPECT_EQ(described, inTrash);
    EXPECT_TRUE(named.count("Kept.txt"));
    ASSERT_TRUE(named.count("Gone.txt")); // the top goes last
    EXPECT_EQ(run.dir.read("Text Files/Gone.txt"), "Gone");
}

// A write past the file-size limit fails with an error instead of killing the
// program half-way through a save: no temporary file is left, the files that
// fit are written, and the text that could be written nowhere goes to stderr.
// SIGPIPE and SIGXFSZ sent from outside are ignored too.
TEST(ForcedEnd, SigpipeAndAFileSizeLimitDoNotEndTheProgram)
{
    VirtualScreen screen;
    if (!screen.ready())
        GTEST_SKIP() << screen.reason();
    ProgramRun run(&screen);
    writeTreeFile(run.dir.file("ztree.dat"), {{0, "Big", "Big.txt"}});
    const std::string big(8000, 'b');
    run.dir.write("Text Files/Big.txt", big);
    ASSERT_TRUE(run.start({QStringLiteral("prlimit"), QStringLiteral("--fsize=4096")}));
    ASSERT_TRUE(typeIntoEditor(screen, run, QStringLiteral("marker")));
    ::kill(pid_t(run.p.processId()), SIGPIPE);
    ::kill(pid_t(run.p.processId()), SIGXFSZ);
    EXPECT_TRUE(run.running(300));

    // The note cannot be written under the limit, nor can its rescue file:
    // the text goes to stderr and the program ends non-zero, by itself.
    ASSERT_TRUE(run.endsWith(SIGTERM, 1)) << run.err.constData();
    EXPECT_EQ(run.dir.read("Text Files/Big.txt"), big);
    EXPECT_EQ(run.entries(run.dir, QStringLiteral("Text Files")), QStringList{QStringLiteral("Big.txt")});
    EXPECT_TRUE(run.err.contains(QByteArray::fromStdString("marker" + big))) << run.err.left(2000).constData();
    EXPECT_EQ(readTreeFile(run.dir.file("ztree.dat")).rows.size(), 1u);
    EXPECT_TRUE(run.dir.exists("zoptions.dat"));
}

// The lock is the kernel's and the channel leaves nothing in the temporary
// folder: no kill, SIGKILL included, leaves anything that blocks a start.
TEST(ForcedEnd, NoKillLeavesALockOrSocketThatBlocksAStart)
{
    for (const bool runtimeDir : {false, true}) {
        SCOPED_TRACE(runtimeDir);
        ProgramRun run(nullptr, runtimeDir);
        for (const int signalNumber : {SIGKILL, SIGTERM, SIGINT}) {
            SCOPED_TRACE(signalNumber);
            ASSERT_TRUE(run.start());
            ASSERT_TRUE(run.waitUntilOpen()) << run.err.constData();
            ::kill(pid_t(run.p.processId()), signalNumber);
            ASSERT_TRUE(run.p.waitForFinished(30000));
            EXPECT_TRUE(run.sockets(run.tmp).isEmpty()) << run.sockets(run.tmp).join(u' ').toStdString();
            if (signalNumber != SIGKILL) {
                EXPECT_EQ(run.p.exitCode(), 0);
                EXPECT_FALSE(holdsNotebook(run.dir.path()));
                EXPECT_TRUE(run.sockets(run.runtime).isEmpty());
            }
        }
    }

    // A lock file naming a live process (as an older lock file did, or one
    // whose number was reused) is only a file: the start goes ahead.
    ProgramRun other;
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(other.waitUntilOpen());
    ProgramRun run;
    run.dir.write(".quillet.lock", std::to_string(other.p.processId()) + "\nquillet\nlocalhost\n");
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(run.waitUntilOpen()) << run.err.constData();

    // A second start on the open notebook raises the first and ends quietly.
    QProcess second;
    second.setProcessEnvironment(run.p.processEnvironment());
    second.start(run.p.program(), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(run.endsWith(SIGTERM, 0));
    EXPECT_TRUE(other.endsWith(SIGTERM, 0));

    // A holder that cannot be reached: the start says so, in a box too, and
    // ends without starting.
    const int held = ::open(run.dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const auto before = snapshot(run.dir.path());
    ASSERT_TRUE(run.start());
    QElapsedTimer told;
    told.start();
    while (!run.err.contains("could not be brought to the front") && told.elapsed() < 20000
           && run.p.state() == QProcess::Running) {
        QTest::qWait(50);
        run.err += run.p.readAllStandardError();
    }
    EXPECT_TRUE(run.err.contains("could not be brought to the front")) << run.err.constData();
    EXPECT_TRUE(run.endsWith(SIGTERM, 2)); // the box is closed as a logout closes it
    EXPECT_EQ(differences(before, snapshot(run.dir.path())), "");
    ::close(held);
}

} // namespace
