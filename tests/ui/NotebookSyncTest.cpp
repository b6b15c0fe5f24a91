// A notebook that other programs write too: a tree put in place by a sync
// tool is shown or merged, never written over; the tree's conflict copies are
// taken in; every note file no node names is found; and a notebook only
// Quillet writes is written no more than before.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/platform/Trash.h"
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/NoteTree.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NoteSession.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <sys/stat.h>

namespace {

class NotebookSync : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;

    void start()
    {
        w = std::make_unique<MainWindow>(l, options, QStringList());
        w->show();
        QCoreApplication::processEvents();
    }
    void exit()
    {
        w->close();
        w.reset();
    }
    // The tree shown, as an outline: "A(B C) D".
    std::string shown() const { return outline(w->m_tree->rows()); }
    std::string onDisk() const { return outline(readTreeFile(l.treePath).rows); }
    static std::string outline(const std::vector<TreeRow>& rows)
    {
        std::string out;
        int depth = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            for (; depth > rows[i].depth; --depth)
                out += ')';
            out += rows[i].depth > depth ? "(" : i ? " " : "";
            depth = rows[i].depth;
            out += rows[i].caption;
        }
        return out + std::string(size_t(depth), ')');
    }
    // Another program puts a tree in place, as sync tools do: aside, then renamed.
    void replaceTree(const std::vector<TreeRow>& rows, const std::string& name = "ztree.dat")
    {
        writeTreeFile(dir.file(".incoming"), rows);
        ASSERT_EQ(std::rename(dir.file(".incoming").c_str(), dir.file(name).c_str()), 0);
    }
    void note(const std::string& name, const std::string& text) { dir.write("Text Files/" + name, text); }
    NoteNode* nodeNamed(const std::string& caption)
    {
        for (NoteNode* n : w->m_tree->nodesInOrder())
            if (n->caption() == caption)
                return n;
        return nullptr;
    }
    void newNote(const QString& caption)
    {
        w->findChild<QAction*>(QStringLiteral("newAction"))->trigger();
        QLineEdit* line = w->m_tree->captionEditor();
        ASSERT_TRUE(line);
        line->setText(caption);
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

TEST_F(NotebookSync, NoteFilesNoNodeNamesAreFoundAtTheStart)
{
    writeTreeFile(l.treePath, {{0, "Note", "Note.txt"}});
    note("Note.txt", "the note");
    note("Restored.txt", "back from the trash");
    note("Note.sync-conflict-20261215-101010-ABCDEFG.txt", "Syncthing's copy");
    note("Note (conflicted copy 2026-12-15).txt", "Nextcloud's copy");
    note(".hidden.txt", "left alone");
    note("Report.pdf", "left alone");
    start();
    EXPECT_EQ(shown(), "Note Found Notes(Note (conflicted copy 2026-12-15) Note.sync-conflict-20261215-101010-ABCDEFG "
                       "Restored)");
    EXPECT_EQ(onDisk(), shown()); // written at once, so a second machine sees them too
    EXPECT_EQ(nodeNamed("Restored")->record.fileName, "Restored.txt");
    exit();
    EXPECT_EQ(dir.read("Text Files/Restored.txt"), "back from the trash");
    EXPECT_EQ(dir.read("Text Files/.hidden.txt"), "left alone");

    // A file that appears while Quillet runs is found too, in the same folder.
    start();
    note("Arrived.txt", "later");
    EXPECT_TRUE(waitUntil([&] { return w->m_tree->rows().size() == size_t(6); }, 5000));
    EXPECT_EQ(w->m_tree->rows().size(), size_t(6));
    EXPECT_EQ(nodeNamed("Arrived")->parent(), nodeNamed("Found Notes"));
}

TEST_F(NotebookSync, ANotebookOnlyQuilletWritesIsWrittenNoMoreThanBefore)
{
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
    note("A.txt", "a");
    note("B.txt", "b");
    struct stat before {};
    ASSERT_EQ(::stat(l.treePath.c_str(), &before), 0);
    const std::string bytes = dir.read("ztree.dat");
    start();
    EXPECT_EQ(shown(), "A B"); // no "Found Notes" without a file to find
    exit();
    struct stat after {};
    ASSERT_EQ(::stat(l.treePath.c_str(), &after), 0);
    EXPECT_EQ(dir.read("ztree.dat"), bytes);
    EXPECT_EQ(after.st_ino, before.st_ino); // not replaced, not even by the same bytes
    EXPECT_FALSE(dir.exists("ztree.dat.bak"));
}

TEST_F(NotebookSync, ATreeChangedOutsideIsShownWhenNothingChangedHere)
{
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "Gone", "Gone.txt"}});
    note("A.txt", "a");
    note("B.txt", "b");
    start();
    w->m_tree->setCurrentItem(nodeNamed("B"));
    QCoreApplication::processEvents();
    NoteNode* b = nodeNamed("B");
    w->m_tree->expandAll();

    // The other machine added FromB under B, renamed A and removed Gone.
    note("FromB.txt", "from B");
    replaceTree({{0, "Alpha", "A.txt"}, {0, "B", "B.txt"}, {1, "FromB", "FromB.txt"}});
    const std::string theirs = dir.read("ztree.dat");
    EXPECT_TRUE(waitUntil([&] { return shown() == std::string("Alpha B(FromB)"); }, 5000));
    EXPECT_EQ(shown(), std::string("Alpha B(FromB)"));
    EXPECT_EQ(nodeNamed("B"), b); // the same node, still selected, its note still shown
    EXPECT_EQ(w->m_tree->selected(), b);
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("b"));
    EXPECT_EQ(dir.read("ztree.dat"), theirs); // nothing of ours to add: not written
    exit();
    EXPECT_EQ(dir.read("ztree.dat"), theirs);
}

// A change of captions only, the commonest change another machine makes,
// leaves the tree as the user had it: scrolled where it was, the same nodes
// open, the same node current.
TEST_F(NotebookSync, CaptionsChangedOutsideLeaveTheTreeWhereItWas)
{
    std::vector<TreeRow> rows;
    for (int i = 0; i < 200; ++i) {
        rows.push_back({0, "Top " + std::to_string(i), "Top " + std::to_string(i) + ".txt"});
        rows.push_back({1, "Child " + std::to_string(i), "Child " + std::to_string(i) + ".txt"});
    }
    writeTreeFile(l.treePath, rows);
    start();
    w->m_tree->expandAll();
    w->m_tree->collapseItem(nodeNamed("Top 150"));
    NoteNode* current = nodeNamed("Child 120");
    w->m_tree->setCurrentItem(current);
    QScrollBar* bar = w->m_tree->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);

    rows[241].caption = "Child 120 renamed"; // the current node
    rows[10].caption = "Top 5 renamed";
    replaceTree(rows);
    EXPECT_TRUE(waitUntil([&] { return current->caption() == "Child 120 renamed"; }, 5000));
    EXPECT_EQ(nodeNamed("Top 5 renamed"), NoteTree::nodeOf(w->m_tree->topLevelItem(5)));
    EXPECT_EQ(w->m_tree->selected(), current);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_FALSE(nodeNamed("Top 150")->isExpanded());
    EXPECT_TRUE(nodeNamed("Top 151")->isExpanded());
    EXPECT_EQ(w->m_tree->rows(), rows);
}

TEST_F(NotebookSync, ATreeChangedOnBothSidesIsMerged)
{
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
    note("A.txt", "a");
    note("B.txt", "b");
    start();
    newNote(QStringLiteral("Mine"));
    EXPECT_EQ(onDisk(), "A(Mine) B"); // New puts it under the selected note
    // The text typed into the note the other side removes is never lost.
    w->m_tree->setCurrentItem(nodeNamed("B"));
    QCoreApplication::processEvents();
    w->m_editor->moveCursor(QTextCursor::End);
    w->m_editor->insertPlainText(QStringLiteral(" typed here"));

    note("FromB.txt", "from B");
    std::filesystem::remove(l.textFilesPath + "B.txt");
    replaceTree({{0, "A", "A.txt"}, {0, "FromB", "FromB.txt"}});
    const std::string theirs = dir.read("ztree.dat");
    EXPECT_TRUE(waitUntil([&] { return shown() == std::string("A(Mine) FromB B"); }, 5000));
    EXPECT_EQ(shown(), std::string("A(Mine) FromB B"));
    EXPECT_EQ(onDisk(), shown());
    EXPECT_EQ(dir.read("ztree.dat.bak"), theirs); // the tree it replaced, kept
    EXPECT_EQ(dir.read("Text Files/B.txt"), "b typed here");
    exit();
    EXPECT_EQ(onDisk(), "A(Mine) FromB B");
}

TEST_F(NotebookSync, ATreeConflictCopyIsTakenInAndGoesToTheTrash)
{
    std::filesystem::remove_all(homeTrashPath());
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}});
    note("A.txt", "a");
    note("Other.txt", "the other machine's");
    const std::string copy = "ztree.sync-conflict-20261215-101010-ABCDEFG.dat";
    replaceTree({{0, "Other", "Other.txt"}, {1, "A", "A.txt"}}, copy);
    start();
    EXPECT_EQ(shown(), "Other A"); // each node where its tree put it; ours wins for A
    EXPECT_EQ(onDisk(), shown());
    EXPECT_FALSE(dir.exists(copy));
    EXPECT_TRUE(std::filesystem::exists(homeTrashPath() + "/files/" + copy));

    // One that arrives while Quillet runs too.
    note("Third.txt", "a third machine's");
    replaceTree({{0, "Third", "Third.txt"}}, "ztree (conflicted copy 2026-12-15).dat");
    EXPECT_TRUE(waitUntil([&] { return shown() == std::string("Third Other A"); }, 5000));
    EXPECT_EQ(shown(), std::string("Third Other A"));
    EXPECT_FALSE(dir.exists("ztree (conflicted copy 2026-12-15).dat"));
}

} // namespace
