// Where the real program keeps its notebook, and its command line: --help and
// --version without a display, an installed program that keeps the notebook
// in the user's data folder, --notebook, and two notebooks open at once.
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
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const defaultCaptions[] = {"ToDo", "ISP Accounts", "Email Accounts", "Message Boards", "Addresses", "Misc"};

QString text(const std::string& bytes)
{
    return QString::fromStdString(bytes);
}

// The program copied to programPath, its home folder home and no data folder
// of its own unless given one.
struct ProgramRun {
    QProcess p;
    QByteArray errors;

    ProgramRun(const std::string& programPath, const std::string& home, const QStringList& args)
    {
        if (!fs::exists(programPath)) {
            fs::create_directories(fs::path(programPath).parent_path());
            fs::copy_file(QUILLET_EXE, programPath);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), text(home));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        p.setProcessEnvironment(env);
        p.setProgram(text(programPath));
        p.setArguments(args);
    }
    void setEnv(const char* name, const std::optional<std::string>& value)
    {
        QProcessEnvironment env = p.processEnvironment();
        if (value)
            env.insert(QString::fromLatin1(name), text(*value));
        else
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
    }
    void runAsNobody()
    {
        setEnv("XDG_RUNTIME_DIR", std::nullopt); // root's own
        p.setArguments(asNobodyArguments(p.program(), p.arguments()));
        p.setProgram(QStringLiteral("setpriv"));
    }
    // Starts and waits until the program holds the notebook folder ready or
    // the log holds sign; then gives the first note's load time to pass.
    bool start(const std::string& ready, const char* sign = nullptr)
    {
        p.start();
        if (!p.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        bool there = false;
        while (!there && t.elapsed() < 15000 && p.state() == QProcess::Running) {
            QTest::qWait(20);
            errors += p.readAllStandardError();
            there = sign ? errors.contains(sign) : holdsNotebook(ready, p.processId());
        }
        QTest::qWait(300);
        return there;
    }
    // Ends the program the ordinary way; its exit code, or -1.
    int stop()
    {
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished(5000);
            return -1;
        }
        errors += p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

// The captions of the tree file at path.
std::vector<std::string> captions(const std::string& path)
{
    std::vector<std::string> out;
    for (const TreeRow& row : readTreeFile(path).rows)
        out.push_back(row.caption);
    return out;
}

// A new notebook's six folders, each file in the notebook folder dir.
void expectNewNotebookIn(const std::string& dir)
{
    EXPECT_EQ(captions(dir + "ztree.dat"), std::vector<std::string>(std::begin(defaultCaptions), std::end(defaultCaptions)));
    EXPECT_TRUE(fs::exists(dir + "zoptions.dat"));
    EXPECT_TRUE(fs::exists(dir + "Text Files/ToDo.txt"));
    EXPECT_FALSE(holdsNotebook(dir));
}

// The snapshot of folder without the folders named skip and what they hold.
std::map<std::string, std::string> snapshotBesides(const std::string& folder, const std::vector<std::string>& skip)
{
    auto all = snapshot(folder);
    std::erase_if(all, [&skip](const auto& entry) {
        for (const std::string& name : skip)
            if (entry.first == name || entry.first.rfind(name + "/", 0) == 0)
                return true;
        return false;
    });
    return all;
}

TEST(NotebookPlace, HelpAndVersionAnswerWithoutADisplay)
{
    TempDir cwd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    const std::string version = std::string("quillet ") + QUILLET_VERSION + "\n";
    const std::string programDir = fs::path(QUILLET_EXE).parent_path().string() + "/";
    const struct {
        QStringList args;
        int exitCode;
        std::vector<std::string> outHas; // each in stdout, or stdout exactly when one ends in "\n"
        std::string err;
    } cases[] = {
        {{"--help"}, 0, {"Usage: quillet", "--notebook DIR", "startmin", "--version", "~/.local/share/Quillet/",
                         "This start would use: " + programDir + "\n"}, ""},
        {{"--version"}, 0, {version}, ""},
        {{"--notebook", "new/nb", "--version", "startmin"}, 0, {version}, ""},
        {{"--bogus", "startmin"}, 2, {}, "quillet: unrecognized option '--bogus'\nTry 'quillet --help'.\n"},
        {{"startmin", "--notebook"}, 2, {}, "quillet: option '--notebook' needs a folder\nTry 'quillet --help'.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(text(cwd.path()));
        p.start(QStringLiteral(QUILLET_EXE), c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const std::string out = p.readAllStandardOutput().toStdString();
        if (c.outHas.size() == 1 && c.outHas.front().back() == '\n') {
            EXPECT_EQ(out, c.outHas.front());
        } else if (c.outHas.empty()) {
            EXPECT_EQ(out, "");
        }
        for (const std::string& part : c.outHas)
            EXPECT_NE(out.find(part), std::string::npos) << part << " in:\n" << out;
        EXPECT_EQ(p.readAllStandardError().toStdString(), c.err);
    }
    // Nothing was made, not even the folder named with --notebook.
    EXPECT_TRUE(fs::is_empty(cwd.path()));
}

// Installed where the user cannot write, the program keeps a new notebook in
// the user's data folder, made on the first start, and writes nothing beside
// itself; a data folder that cannot be made stops the start.
TEST(NotebookPlace, AnInstalledProgramKeepsTheNotebookInTheUsersDataFolder)
{
    std::string why;
    if (!canDropRoot(why))
        GTEST_SKIP() << why;
    const struct {
        const char* name;
        std::optional<std::string> dataHome; // below the scratch folder when it begins with "/"
        std::string notebook;                // the same
    } cases[] = {
        {"data home set", "/home/data", "/home/data/Quillet/"},
        {"data home unset", std::nullopt, "/home/.local/share/Quillet/"},
        {"data home relative", "data", "/home/.local/share/Quillet/"},
        {"data home the user cannot write", "/locked/data", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        const std::string top = root.path().substr(0, root.path().size() - 1);
        ::chmod(root.path().c_str(), 0755);
        fs::create_directories(root.file("home"));
        fs::create_directories(root.file("locked"));
        ::chown(root.file("home").c_str(), nobodyId, nobodyId);
        ProgramRun run(root.file("usr/bin/quillet"), root.file("home"), {});
        if (c.dataHome)
            run.setEnv("XDG_DATA_HOME", c.dataHome->front() == '/' ? top + *c.dataHome : *c.dataHome);
        run.runAsNobody();
        const auto usrBefore = snapshot(root.file("usr"));

        if (c.notebook.empty()) {
            const std::string told = "Quillet cannot create the folder " + top + "/locked/data/Quillet/ for its notes: Permission denied.";
            ASSERT_TRUE(run.start("", told.c_str())) << run.errors.toStdString();
            EXPECT_EQ(run.stop(), 1);
            EXPECT_TRUE(fs::is_empty(root.file("locked")));
            EXPECT_TRUE(fs::is_empty(root.file("home")));
        } else {
            const std::string notebook = top + c.notebook;
            ASSERT_TRUE(run.start(notebook)) << run.errors.toStdString();
            EXPECT_EQ(run.stop(), 0) << run.errors.toStdString();
            expectNewNotebookIn(notebook);
            struct stat st {};
            ASSERT_EQ(::stat(notebook.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
            EXPECT_EQ(st.st_uid, nobodyId);
        }
        EXPECT_EQ(differences(usrBefore, snapshot(root.file("usr"))), "");
    }
}

// --notebook DIR (relative to the current folder) opens the notebook there
// and writes only there; every other name of that folder finds the same
// window, and a second notebook runs beside the first.
TEST(NotebookPlace, TheNotebookOptionOpensThatNotebookAndWritesOnlyThere)
{
    TempDir root;
    const std::vector<TreeRow> rows = {{0, "Alpha", "Alpha.txt"}, {1, "Beta", "Beta.txt"}};
    root.write("nb/Text Files/Alpha.txt", "alpha\r\n");
    writeTreeFile(root.file("nb/ztree.dat"), rows);
    fs::create_symlink(root.file("nb"), root.file("link"));
    const std::string program = root.file("prog/quillet");
    ProgramRun run(program, root.file("home"), {QStringLiteral("--notebook"), QStringLiteral("nb")});
    run.setEnv("XDG_DATA_HOME", root.file("data"));
    run.p.setWorkingDirectory(text(root.path()));
    const auto before = snapshotBesides(root.path(), {"nb", "more"});
    ASSERT_TRUE(run.start(root.file("nb/"))) << run.errors.toStdString();

    // The same notebook named another way: the running window is asked forward.
    for (const QStringList& args : {QStringList{QStringLiteral("--notebook=") + text(root.file("link"))},
                                    QStringList{QStringLiteral("--notebook"), QStringLiteral("./nb//"), QStringLiteral("startmin")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        QProcess second;
        second.setProcessEnvironment(run.p.processEnvironment());
        second.setWorkingDirectory(text(root.path()));
        second.start(text(program), args);
        ASSERT_TRUE(second.waitForFinished(15000));
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(run.p.state(), QProcess::Running);
    }

    // Another notebook, made with its parents, runs beside it.
    ProgramRun other(program, root.file("home"), {QStringLiteral("--notebook=") + text(root.file("more/two"))});
    ASSERT_TRUE(other.start(root.file("more/two/"))) << other.errors.toStdString();
    EXPECT_EQ(run.p.state(), QProcess::Running);
    EXPECT_EQ(other.stop(), 0);
    expectNewNotebookIn(root.file("more/two/"));

    EXPECT_EQ(run.stop(), 0) << run.errors.toStdString();
    EXPECT_EQ(captions(root.file("nb/ztree.dat")), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(root.read("nb/Text Files/Alpha.txt"), "alpha\r\n");
    EXPECT_TRUE(root.exists("nb/zoptions.dat"));
    EXPECT_FALSE(holdsNotebook(root.file("nb/")));
    // Nothing was written anywhere else: not beside the program, not in the
    // home or data folders.
    EXPECT_EQ(differences(before, snapshotBesides(root.path(), {"nb", "more"})), "");
    EXPECT_FALSE(root.exists("home"));
    EXPECT_FALSE(root.exists("data"));
}

} // namespace
