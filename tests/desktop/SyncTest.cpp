// Two machines that keep one notebook in step with Syncthing, a Quillet on
// each, both at work at the same time: a new note on each, the same note
// edited on both, a node moved on one while another is renamed on the other,
// a note deleted on one, and a note put back from the desktop's trash on one.
// Once both folders have settled and both programs have been closed the
// ordinary way, nothing typed on either machine may be out of the tree's reach.
// It also reports how long a saved note takes to show on the other machine.
//
// Each machine is its own desktop (Xvfb and openbox, with a home folder of its
// own, so a trash of its own) and its own Syncthing daemon; the two daemons
// talk over 127.0.0.1 only. The test skips when syncthing or the desktop tools
// are missing.
#include "desktop/Desktop.h"
#include "desktop/SyncPair.h"

#include "core/storage/TreeFile.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool holds(const std::string& path, const std::string& text)
{
    return readFile(path).find(text) != std::string::npos;
}

// Parts of the main window, in its client area: the tree's rows and the text.
const QRect treeArea(2, 45, 160, 300);
const QRect textArea(180, 45, 420, 250);
const QPoint inText(400, 200);
const QPoint belowTheNotes(40, 380); // the tree's empty space

// One of the two machines: its own desktop and home (so its own trash) and a
// Quillet on its copy of the notebook.
struct Machine {
    Machine(const char* n, std::string folder) : name(n), notebook(std::move(folder)) {}
    const char* name;
    std::string notebook; // ends in "/"
    Desktop desktop;
    std::optional<QuilletRun> quillet;

    std::string textFiles() const { return notebook + "Text Files/"; }
    std::string trash() const { return desktop.home() + ".local/share/Trash/"; }
    TreeLoad tree() const { return readTreeFile(notebook + "ztree.dat"); }
    // The file name a tree file here gives the node with this caption, empty
    // if none does: ztree.dat, or a copy of it that Syncthing kept when both
    // machines had changed it.
    std::string fileOf(const std::string& caption) const
    {
        std::string found;
        eachTree([&](const std::vector<TreeRow>& rows) {
            for (const TreeRow& row : rows)
                if (row.caption == caption)
                    found = row.fileName;
        });
        return found;
    }
    void eachTree(const std::function<void(const std::vector<TreeRow>&)>& look) const
    {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(notebook, error)) {
            const std::string file = entry.path().filename().string();
            if (file.starts_with("ztree") && file.ends_with(".dat"))
                look(readTreeFile(entry.path().string()).rows);
        }
    }

    QImage grab(const QRect& inClient) const
    {
        const QRect client = desktop.clientGeometry(quillet->mainWindow());
        return desktop.screenshot().copy(inClient.translated(client.topLeft()));
    }
    void activate() { quillet->activate(quillet->mainWindow()); }
    void click(QPoint inClient) { quillet->click(quillet->inClient(inClient)); }

    // Selects the node by typing its caption in the tree, as a user looking
    // for it does.
    void select(const QString& caption)
    {
        activate();
        click(belowTheNotes);
        QThread::msleep(450); // a search typed earlier has ended
        quillet->type(caption);
        QThread::msleep(450);
    }
    // The middle of the selected row in root coordinates, found by its
    // highlight at the left edge of the tree; nullopt when no row is lit.
    std::optional<QPoint> selectedRow() const
    {
        const QImage screen = desktop.screenshot();
        const QRect client = desktop.clientGeometry(quillet->mainWindow());
        const int x = client.left() + 3;
        int top = -1, bottom = -1;
        for (int y = client.top() + treeArea.top(); y < client.top() + treeArea.bottom(); ++y) {
            const QRgb p = screen.pixel(x, y);
            const bool lit = qBlue(p) > qRed(p) + 60;
            if (lit && top < 0)
                top = y;
            if (lit)
                bottom = y;
            else if (top >= 0)
                break;
        }
        if (top < 0 || bottom - top < 8)
            return std::nullopt;
        return QPoint(client.left() + 50, (top + bottom) / 2);
    }
    // Appends a line to the selected note's text.
    void typeLine(const QString& text)
    {
        activate();
        click(inText);
        quillet->key(QStringLiteral("ctrl+End Return"));
        quillet->type(text);
    }
    void save() { quillet->key(QStringLiteral("ctrl+s")); }
    // A question about the note having changed on disk since it was loaded
    // (which a save may ask when the other side's text came first) is
    // answered with its default: Quillet's text is kept and the file's goes
    // beside the note.
    void answerIfAsked()
    {
        if (auto box = quillet->waitForWindow(QStringLiteral("Quillet"), 800)) {
            std::printf("[ %s ] Quillet asked: the note changed on disk while it was edited here\n", name);
            quillet->activate(box->id);
            quillet->key(QStringLiteral("Return"));
        }
    }
    // Whether a note file on this machine holds the text.
    bool hasText(const std::string& text) const
    {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(textFiles(), error))
            if (holds(entry.path().string(), text))
                return true;
        return false;
    }
    // Delete in the tree, answered "Yes" (the focus starts on "No").
    bool deleteSelected()
    {
        activate();
        click(belowTheNotes);
        quillet->key(QStringLiteral("Delete"));
        auto question = quillet->waitForWindow(QStringLiteral("Delete"));
        if (!question)
            return false;
        quillet->activate(question->id);
        quillet->key(QStringLiteral("Tab space"));
        return waitUntil([&] { return !desktop.isMapped(question->id); });
    }
    // Puts a note back from the desktop's trash as a file manager does: the
    // file goes back where it was and its information file goes.
    bool restoreFromTrash(const std::string& fileName)
    {
        const std::string wanted = textFiles() + fileName;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(trash() + "info", error)) {
            const std::string info = readFile(entry.path().string());
            const size_t at = info.find("\nPath=");
            if (at == std::string::npos)
                continue;
            const std::string encoded = info.substr(at + 6, info.find('\n', at + 6) - at - 6);
            if (QUrl::fromPercentEncoding(QByteArray::fromStdString(encoded)).toStdString() != wanted)
                continue;
            const std::string trashed = trash() + "files/" + entry.path().stem().string();
            fs::rename(trashed, wanted, error);
            return !error && fs::remove(entry.path(), error);
        }
        return false;
    }
};

// Milliseconds as seconds for the log, "-" when it did not happen.
std::string seconds(qint64 ms)
{
    char text[32];
    if (ms < 0)
        return "-";
    std::snprintf(text, sizeof text, "%.1f s", double(ms) / 1000.0);
    return text;
}

TEST(TwoMachines, SyncingOneNotebookLosesNoTypedText)
{
    QElapsedTimer whole;
    whole.start();
    // Quillet's lock file and the files it is still writing stay on their machine.
    SyncPair sync({QStringLiteral(".quillet*")});
    // The notebook both machines start with, made on A and synced to B.
    const std::vector<TreeRow> first = {{0, "Shared", "Shared.txt"}, {0, "Oops", "Oops.txt"},
                                        {0, "Box", "Box.txt"},       {0, "Mover", "Mover.txt"},
                                        {0, "Renamee", "Renamee.txt"}, {0, "Doomed", "Doomed.txt"}};
    writeTreeFile(sync.folder(0) + "ztree.dat", first);
    for (const TreeRow& row : first)
        sync.write(0, "Text Files/" + row.fileName, row.caption + " as it was\r\n");
    if (!sync.start())
        GTEST_SKIP() << sync.problem().toStdString();
    Machine a("A", sync.folder(0)), b("B", sync.folder(1));
    for (Machine* m : {&a, &b})
        if (!m->desktop.start())
            GTEST_SKIP() << m->desktop.problem().toStdString();
    ASSERT_TRUE(sync.waitUntilConnected()) << sync.status().toStdString();
    ASSERT_TRUE(sync.waitUntilSettled()) << sync.status().toStdString();
    std::printf("[ timing ] both daemons up and the notebook on B after %s\n", seconds(whole.elapsed()).c_str());
    for (Machine* m : {&a, &b}) {
        m->quillet.emplace(m->desktop);
        ASSERT_TRUE(m->quillet->start({QStringLiteral("--notebook"), QString::fromStdString(m->notebook)})) << m->name;
    }

    // Every node the test has seen, by file name, and every text typed.
    std::set<std::string> known;
    for (const TreeRow& row : first)
        known.insert(row.fileName);
    std::vector<std::string> typed;
    const auto type = [&typed](Machine& m, const std::string& text) {
        typed.push_back(text);
        m.typeLine(QString::fromStdString(text));
    };
    // Waits until a tree file on the machine has a node with this caption,
    // and keeps its file name.
    const auto nodeSaved = [&known](const Machine& m, const std::string& caption) {
        std::string name;
        waitUntil([&] { return !(name = m.fileOf(caption)).empty(); });
        if (!name.empty())
            known.insert(name);
        return name;
    };

    // 1. A saves a change to the note both show while B sits still: how long
    // from the save until B has the file, and until B's window shows the new
    // text (its text pane changes; the tree has B's focus, so no caret blinks
    // there).
    b.activate();
    b.click(belowTheNotes);
    const QImage textOnB = b.grab(textArea);
    const std::string timingLine = "typed on A while B shows the note";
    type(a, timingLine);
    QElapsedTimer clock;
    clock.start();
    a.save();
    ASSERT_TRUE(waitUntil([&] { return holds(a.textFiles() + "Shared.txt", timingLine); })) << "A did not save";
    qint64 editOnDisk = -1, editShown = -1;
    waitUntil([&] {
        if (editOnDisk < 0 && holds(b.textFiles() + "Shared.txt", timingLine))
            editOnDisk = clock.elapsed();
        if (editShown < 0 && b.grab(textArea) != textOnB)
            editShown = clock.elapsed();
        return editOnDisk >= 0 && editShown >= 0;
    }, 30000);
    EXPECT_GE(editOnDisk, 0) << "A's saved text never reached B\n" << sync.status().toStdString();

    // 2. B makes a new note while A sits still: how long until A has its
    // file, and until A's tree changes.
    const QImage treeOnA = a.grab(treeArea);
    b.activate();
    b.quillet->key(QStringLiteral("ctrl+n"));
    b.quillet->type(QStringLiteral("FromB"));
    QElapsedTimer sinceTree;
    sinceTree.start();
    b.quillet->key(QStringLiteral("Return"));
    const std::string fromB = nodeSaved(b, "FromB");
    ASSERT_FALSE(fromB.empty()) << "B's new node was not saved in its tree";
    const std::string fromBText = "a new note typed on B";
    type(b, fromBText);
    clock.restart();
    b.save();
    ASSERT_TRUE(waitUntil([&] { return holds(b.textFiles() + fromB, fromBText); })) << "B did not save";
    qint64 newOnDisk = -1, newShown = -1;
    waitUntil([&] {
        if (newOnDisk < 0 && holds(a.textFiles() + fromB, fromBText))
            newOnDisk = clock.elapsed();
        if (newShown < 0 && a.grab(treeArea) != treeOnA)
            newShown = sinceTree.elapsed();
        // Both, or the file and a while without the tree changing: either may come first.
        return (newShown >= 0 && newOnDisk >= 0) || (newOnDisk >= 0 && clock.elapsed() > newOnDisk + 5000);
    }, 30000);
    EXPECT_GE(newOnDisk, 0) << "B's new note never reached A\n" << sync.status().toStdString();

    // 3. Both at work at once, without waiting for the sync in between.
    a.activate();
    a.quillet->key(QStringLiteral("ctrl+n"));
    a.quillet->type(QStringLiteral("FromA"));
    a.quillet->key(QStringLiteral("Return"));
    const std::string fromA = nodeSaved(a, "FromA");
    ASSERT_FALSE(fromA.empty()) << "A's new node was not saved in its tree";
    type(a, "a new note typed on A");
    a.save();
    ASSERT_TRUE(waitUntil([&] { return holds(a.textFiles() + fromA, typed.back()); })) << "A did not save";

    // A moves a node into a folder while B renames another: B confirms the
    // new caption while A's pointer is over the folder, just before A lets
    // go, so both write their tree before either could have the other's.
    a.select(QStringLiteral("Mover"));
    const auto mover = a.selectedRow();
    a.select(QStringLiteral("Box"));
    const auto box = a.selectedRow();
    ASSERT_TRUE(mover && box) << "the rows of Mover and Box were not found on A";
    b.select(QStringLiteral("Renamee"));
    b.quillet->key(QStringLiteral("F2"));
    b.quillet->type(QStringLiteral("Renamed"));
    a.quillet->moveTo(*mover);
    a.desktop.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 6; ++step)
        a.quillet->moveTo(*mover + (*box - *mover) * step / 6);
    QThread::msleep(150);
    b.desktop.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    a.desktop.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] {
        bool moved = false;
        a.eachTree([&](const std::vector<TreeRow>& rows) {
            for (size_t i = 0; i + 1 < rows.size(); ++i)
                moved = moved
                        || (rows[i].caption == "Box" && rows[i + 1].caption == "Mover"
                            && rows[i + 1].depth == rows[i].depth + 1);
        });
        return moved;
    })) << "A's move was not saved in its tree";
    EXPECT_FALSE(nodeSaved(b, "Renamed").empty()) << "B's rename was not saved in its tree";

    // The same note edited on both; both save within a moment.
    a.select(QStringLiteral("Shared"));
    type(a, "A's change to the shared note");
    b.select(QStringLiteral("Shared"));
    type(b, "B's change to the shared note");
    // The keys straight after each other: Syncthing passes a save on within
    // half a second at best, and each window has its desktop's focus already.
    a.desktop.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")});
    b.desktop.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")});
    a.answerIfAsked();
    b.answerIfAsked();
    EXPECT_TRUE(waitUntil([&] { return a.hasText(typed[typed.size() - 2]) && b.hasText(typed.back()); }))
        << "A or B did not save the shared note";

    // B deletes a note; A writes in another, deletes it and, once the delete
    // has reached B, puts it back from its trash. Then A looks at the folder.
    b.select(QStringLiteral("Doomed"));
    ASSERT_TRUE(b.deleteSelected()) << "B's delete was not asked about";
    EXPECT_TRUE(waitUntil([&] { return !fs::exists(b.textFiles() + "Doomed.txt"); })) << "B did not delete";
    a.select(QStringLiteral("Oops"));
    type(a, "typed on A in the note it then deletes and puts back");
    a.save();
    ASSERT_TRUE(waitUntil([&] { return holds(a.textFiles() + "Oops.txt", typed.back()); })) << "A did not save";
    ASSERT_TRUE(a.deleteSelected()) << "A's delete was not asked about";
    ASSERT_TRUE(waitUntil([&] { return !fs::exists(a.textFiles() + "Oops.txt"); })) << "A did not delete";
    EXPECT_TRUE(waitUntil([&] { return !fs::exists(b.textFiles() + "Oops.txt"); }, 20000))
        << "A's delete never reached B";
    ASSERT_TRUE(a.restoreFromTrash("Oops.txt")) << "Oops.txt is not in A's trash";
    a.select(QStringLiteral("Box"));

    // Both folders settle, each Quillet has a moment for what arrived, and
    // then each is closed, one after the other as a user going from one
    // machine to the other does, so each writes its tree once the other's
    // has arrived.
    EXPECT_TRUE(sync.waitUntilSettled()) << sync.status().toStdString();
    QThread::msleep(2000);
    ASSERT_TRUE(a.quillet->close()) << "A did not end";
    EXPECT_TRUE(sync.waitUntilSettled()) << sync.status().toStdString();
    QThread::msleep(1000);
    ASSERT_TRUE(b.quillet->close()) << "B did not end";
    EXPECT_TRUE(sync.waitUntilSettled()) << sync.status().toStdString();

    std::printf("[ timing ] an edit saved on A: on B's disk after %s, shown in B's window after %s\n",
                seconds(editOnDisk).c_str(), seconds(editShown).c_str());
    std::printf("[ timing ] a new note saved on B: its text on A's disk after %s; A's tree changed %s after B's "
                "tree named it%s\n",
                seconds(newOnDisk).c_str(), seconds(newShown).c_str(),
                newShown < 0 ? " (not within 5 s of the file's arrival)" : "");
    std::printf("[ timing ] the whole test took %s\n", seconds(whole.elapsed()).c_str());
    ::testing::Test::RecordProperty("EditOnDiskMs", int(editOnDisk));
    ::testing::Test::RecordProperty("EditShownMs", int(editShown));
    ::testing::Test::RecordProperty("NewNoteOnDiskMs", int(newOnDisk));
    ::testing::Test::RecordProperty("NewNoteShownMs", int(newShown));

    // On each machine: every typed text is in a file its tree names, no node
    // whose file exists was dropped, and both trees name the same files.
    std::set<std::string> namedBy[2];
    for (int side = 0; side < 2; ++side) {
        const Machine& m = side == 0 ? a : b;
        const TreeLoad tree = m.tree();
        EXPECT_TRUE(tree.complete) << m.name << "'s tree file is not whole";
        std::string shown;
        for (const TreeRow& row : tree.rows) {
            namedBy[side].insert(row.fileName);
            shown += std::string(size_t(2 * row.depth + 2), ' ') + row.caption + " -> " + row.fileName + "\n";
        }
        std::string files;
        std::map<std::string, std::string> texts;
        for (const auto& [path, bytes] : sync.files(side)) {
            files += "  " + path + "\n";
            if (path.starts_with("Text Files/"))
                texts[path.substr(11)] = bytes;
        }
        std::printf("[ %s ] the tree at the end:\n%s[ %s ] the notebook's files:\n%s", m.name, shown.c_str(), m.name,
                    files.c_str());
        for (const std::string& text : typed) {
            std::string in;
            bool reachable = false;
            for (const auto& [name, bytes] : texts)
                if (bytes.find(text) != std::string::npos) {
                    in += " " + name + (namedBy[side].count(name) ? "" : " (not in the tree)");
                    reachable = reachable || namedBy[side].count(name) > 0;
                }
            EXPECT_TRUE(reachable) << "on " << m.name << ", \"" << text << "\" is in no file the tree names; files with it:"
                                   << (in.empty() ? " none" : in);
        }
        for (const std::string& name : known)
            EXPECT_TRUE(!texts.count(name) || namedBy[side].count(name))
                << "on " << m.name << ", the tree dropped the node of " << name << ", whose file exists";
    }
    EXPECT_EQ(namedBy[0], namedBy[1]) << "the two machines' trees name different files";
}

} // namespace
