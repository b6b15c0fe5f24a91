// The real program on notebooks it must not change: a folder named in bytes
// that are not UTF-8, and files it may not write, run as an unprivileged user
// (root may write anything, so the runs drop root with setpriv). Every file
// is compared byte for byte afterwards, and so is the folder around the
// notebook, which no run may write into.
#include "support/ProcessHelpers.h"
#include "support/TempDir.h"

#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::vector<TreeRow> rows = {{0, "Caf\xE9", "Caf\xE9.txt"}, {1, "Inner", "Inner.txt"}, {0, "Last", "Last.txt"}};

// A notebook "nb/" (or another name) inside a scratch folder, with the program copied into it.
struct Notebook {
    TempDir root;
    std::string folder;
    QProcess p;
    QByteArray errors;

    explicit Notebook(const std::string& name = "nb")
        : folder(root.file(name + "/"))
    {
        fs::create_directories(folder + "Text Files");
        fs::copy_file(QUILLET_EXE, folder + "quillet");
        write("ztree.dat", encodeTree(rows));
        write("ztree.dat.bak", encodeTree({rows.front()}));
        write("zoptions.dat", encodeOptions(defaultOptions({{0, 0, 1024, 768}, "dd/MM/yyyy", "HH:mm:ss"})));
        write("Text Files/Caf\xE9.txt", "caf\xE9 au lait\r\n");
        write("Text Files/Inner.txt", "inner\r\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // Started through a link of a plain name, since QProcess takes names as
        // text; the program finds its folder from the file the link names.
        fs::create_symlink(folder + "quillet", root.file("start-" + std::to_string(std::hash<std::string>()(name))));
        p.setProgram(QString::fromStdString(root.file("start-" + std::to_string(std::hash<std::string>()(name)))));
    }
    void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The whole scratch folder, the notebook's surroundings included.
    std::map<std::string, std::string> state() const { return snapshot(root.path()); }

    // Runs the program as nobody: every entry of the notebook becomes nobody's
    // first, then change() makes the case.
    void runAsNobody()
    {
        ::chmod(root.path().c_str(), 0755);
        for (const auto& e : fs::recursive_directory_iterator(folder))
            ::lchown(e.path().c_str(), nobodyId, nobodyId);
        ::lchown(folder.c_str(), nobodyId, nobodyId);
        QProcessEnvironment env = p.processEnvironment();
        env.insert(QStringLiteral("HOME"), QString::fromStdString(root.path()));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        p.setProcessEnvironment(env);
        const QString exe = p.program();
        p.setProgram(QStringLiteral("setpriv"));
        p.setArguments(asNobodyArguments(exe));
    }
    // Starts the program and waits until it holds its notebook, or has logged
    // startSign; then ends it the ordinary way and waits until it has ended or
    // logged endSign (a message box that waits for an answer follows it, and
    // the program is then killed). Collects what it logged.
    bool runOnce(const char* startSign = nullptr, const char* endSign = nullptr)
    {
        errors.clear();
        p.start();
        if (!p.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && p.state() == QProcess::Running) {
            errors += p.readAllStandardError();
            if (startSign ? errors.contains(startSign) : holdsNotebook(folder, p.processId()))
                break;
            QTest::qWait(20);
        }
        QTest::qWait(300); // the first note's load has been handled by then
        ::kill(pid_t(p.processId()), SIGTERM);
        t.restart();
        while (t.elapsed() < 15000 && p.state() == QProcess::Running) {
            errors += p.readAllStandardError();
            if (endSign && errors.contains(endSign))
                break;
            p.waitForFinished(20);
        }
        // Told at exit: the program still ends on its own (and takes its lock
        // file with it), which a kill now would prevent.
        p.waitForFinished(5000);
        if (p.state() == QProcess::Running) {
            p.kill();
            p.waitForFinished(5000);
            return endSign && errors.contains(endSign);
        }
        errors += p.readAllStandardError();
        return true;
    }
};

TEST(ProtectedNotebook, AFolderNamedInBytesThatAreNotUtf8IsTheNotebook)
{
    Notebook nb("caf\xE9");
    const auto before = nb.state();
    ASSERT_TRUE(nb.runOnce());
    EXPECT_EQ(nb.p.exitCode(), 0) << nb.errors.toStdString();
    // The notebook was found: its tree and notes come back as they were, the
    // options hold the window's last place, and nothing was written beside
    // the folder or in another.
    auto after = nb.state();
    ASSERT_TRUE(after.count("caf\xE9/zoptions.dat"));
    Options o;
    EXPECT_TRUE(loadOptions(nb.folder + "zoptions.dat", o, {}));
    after["caf\xE9/zoptions.dat"] = before.at("caf\xE9/zoptions.dat");
    EXPECT_EQ(differences(before, after), "") << nb.errors.toStdString();
    for (const char* name : {"/ztree.dat", "/zoptions.dat", "/Text Files/ToDo.txt"})
        EXPECT_FALSE(fs::exists(name)) << name;
}

// A tree, options or folder that this user may not write, or a tree another
// program holds locked: the notebook opens read-only, says why once, and no
// byte of it changes, its backup included.
TEST(ProtectedNotebook, FilesTheUserMayNotWriteAreLeftByteForByte)
{
    std::string why;
    if (!canDropRoot(why))
        GTEST_SKIP() << why;
    const struct {
        const char* name;
        std::function<void(Notebook&)> change;
        const char* told; // what the log must say
        bool atExit;      // told at exit, not at start
    } cases[] = {
        {"read-only tree", [](Notebook& nb) { ::chmod((nb.folder + "ztree.dat").c_str(), 0444); },
         "ztree.dat is read-only or belongs to another user.", false},
        {"tree of another user", [](Notebook& nb) { ::chown((nb.folder + "ztree.dat").c_str(), 0, 0); },
         "ztree.dat is read-only or belongs to another user.", false},
        {"unreadable tree of another user",
         [](Notebook& nb) {
             ::chown((nb.folder + "ztree.dat").c_str(), 0, 0);
             ::chmod((nb.folder + "ztree.dat").c_str(), 0600);
         },
         "ztree.dat cannot be read: Permission denied.", false},
        {"read-only folder", [](Notebook& nb) { ::chmod(nb.folder.c_str(), 0555); }, "is read-only or belongs to another user.", false},
        {"folder of another user", [](Notebook& nb) { ::chown(nb.folder.c_str(), 0, 0); },
         "is read-only or belongs to another user.", false},
        {"read-only options", [](Notebook& nb) { ::chmod((nb.folder + "zoptions.dat").c_str(), 0444); },
         "Quillet was unable to save your options.", true},
        {"options of another user", [](Notebook& nb) { ::chown((nb.folder + "zoptions.dat").c_str(), 0, 0); },
         "Quillet was unable to save your options.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Notebook nb;
        nb.runAsNobody();
        c.change(nb);
        const auto before = nb.state();
        ASSERT_TRUE(c.atExit ? nb.runOnce(nullptr, c.told) : nb.runOnce(c.told));
        EXPECT_TRUE(nb.errors.contains(c.told)) << nb.errors.toStdString();
        EXPECT_EQ(differences(before, nb.state()), "");
    }

    // The tree locked by another program at two starts in a row: both runs
    // leave the tree and its backup alone.
    Notebook nb;
    nb.runAsNobody();
    const int held = ::open((nb.folder + "ztree.dat").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_NE(held, -1);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto before = nb.state();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(nb.runOnce("ztree.dat is in use by another program."));
        EXPECT_TRUE(nb.errors.contains("ztree.dat is in use by another program.")) << nb.errors.toStdString();
        EXPECT_EQ(differences(before, nb.state()), "");
    }
    ::close(held);
}

} // namespace
