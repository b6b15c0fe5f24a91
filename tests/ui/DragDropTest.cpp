// Dragging nodes in the main window's tree with the mouse: when a drag starts,
// where a drop puts the node, what a move leaves alone (the note in the
// editor, the files), the expand and scroll timers, leaving the tree, and the
// right button's drag and menu.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/NoteTree.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TreeCommands.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The tests move the pointer themselves and send the tree their own moves; the
// moves the window system makes of a pointer put somewhere are kept away, so
// each drag-over happens exactly once.
class QuietPointer : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::MouseMove && e->spontaneous(); }
};

class TreeDrag : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;
    QuietPointer quiet;
    Qt::MouseButtons buttons;

    void SetUp() override { qApp->installEventFilter(&quiet); }
    void TearDown() override
    {
        w.reset();
        qApp->removeEventFilter(&quiet);
    }

    // A: A1, A2 (A2a); B: B1; C.
    void start(const std::vector<TreeRow>& rows = {{0, "A", "A.txt"},
                                                    {1, "A1", "A1.txt"},
                                                    {1, "A2", "A2.txt"},
                                                    {2, "A2a", "A2a.txt"},
                                                    {0, "B", "B.txt"},
                                                    {1, "B1", "B1.txt"},
                                                    {0, "C", "C.txt"}})
    {
        writeTreeFile(l.treePath, rows);
        w = std::make_unique<MainWindow>(l, options, QStringList());
        w->show();
        QCoreApplication::processEvents();
    }
    NoteTree* tree() { return w->m_tree; }
    QWidget* vp() { return w->m_tree->viewport(); }
    NoteNode* find(const std::string& caption)
    {
        for (NoteNode* n : tree()->nodesInOrder())
            if (n->caption() == caption)
                return n;
        ADD_FAILURE() << "no node " << caption;
        return nullptr;
    }
    // Where across a row a point lies: on the caption, right of the widest
    // caption (outside the caption column), or near the tree's right edge.
    enum class Across { Caption, RightOfWidest, NearRightEdge };
    // A point on a node's row, DY pixels below the row's top.
    QPoint at(const std::string& caption, int dy = 8, Across x = Across::Caption)
    {
        const QRect r = tree()->visualItemRect(find(caption));
        switch (x) {
        case Across::Caption:
            break;
        case Across::RightOfWidest:
            return {tree()->columnWidth(0) + 10, r.top() + dy};
        case Across::NearRightEdge:
            return {vp()->width() - 3, r.top() + dy};
        }
        return {r.left() + 10, r.top() + dy};
    }
    // Every row is drawn as highlighted or not, whole: the pixel at the left
    // of the row's indent area tells.
    bool indentHighlighted(const std::string& caption)
    {
        const QImage image = vp()->grab().toImage();
        const QRect r = tree()->visualItemRect(find(caption));
        return image.pixelColor(2, r.center().y()) == tree()->palette().color(QPalette::Active, QPalette::Highlight);
    }
    // The highlighted row is the current node, and the editor and status line
    // show that node's note.
    void expectHighlightIsCurrent(const std::string& caption)
    {
        QCoreApplication::processEvents();
        EXPECT_EQ(tree()->selected(), find(caption));
        EXPECT_EQ(tree()->selectedItems(), QList<QTreeWidgetItem*>{find(caption)});
        EXPECT_EQ(w->statusText().toStdString(), l.textFilesPath + caption + ".txt");
    }
    QPoint belowLastRow() { return {30, vp()->height() - 40}; }
    int firstVisibleRow() { return tree()->indexOfTopLevelItem(tree()->itemAt(0, 0)); }

    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        QCursor::setPos(vp()->mapToGlobal(p));
        buttons |= b;
        QTest::mousePress(vp(), b, {}, p);
    }
    // A move while a button is down: Qt hands the tree every move of a press it
    // took, wherever the pointer is.
    void moveGlobal(QPoint global)
    {
        QCursor::setPos(global);
        QMouseEvent e(QEvent::MouseMove, vp()->mapFromGlobal(global), global, Qt::NoButton, buttons, {});
        QApplication::sendEvent(vp(), &e);
    }
    void move(QPoint p) { moveGlobal(vp()->mapToGlobal(p)); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        buttons &= ~b;
        QTest::mouseRelease(vp(), b, {}, p);
    }
    // Presses on a node, starts the drag on its own row, moves to To and drops.
    void drag(const std::string& from, QPoint to, Qt::MouseButton b = Qt::LeftButton, Across x = Across::Caption)
    {
        const QPoint p = at(from, 3, x);
        press(p, b);
        QCoreApplication::processEvents();
        move(p + QPoint(6, 0));
        move(to);
        release(to, b);
        QCoreApplication::processEvents();
    }
    // The tree as text: captions, children in brackets, "+" after an expanded node.
    std::string shape()
    {
        std::string out;
        const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* it) {
            out += NoteTree::nodeOf(it)->caption();
            if (it->isExpanded())
                out += "+";
            if (it->childCount() > 0) {
                out += "(";
                for (int i = 0; i < it->childCount(); ++i) {
                    if (i > 0)
                        out += " ";
                    walk(it->child(i));
                }
                out += ")";
            }
        };
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            if (i > 0)
                out += " ";
            walk(tree()->topLevelItem(i));
        }
        return out;
    }
    // Selects a node and waits for its note to load.
    void select(const std::string& caption)
    {
        tree()->setCurrentItem(find(caption));
        QCoreApplication::processEvents();
    }
};

TEST_F(TreeDrag, ADragStartsAtAMoveOfFivePixelsFromAPressOnANode)
{
    start();
    const struct {
        const char* name;
        bool onNode;
        QPoint delta;
        bool drags;
    } cases[] = {
        {"4 across", true, {4, 0}, false},  {"4 up", true, {0, -4}, false},   {"4 both ways", true, {-4, 4}, false},
        {"5 across", true, {5, 0}, true},   {"5 down", true, {0, 5}, true},   {"5 back", true, {-5, 1}, true},
        {"empty space", false, {0, -30}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select("A");
        dir.write("ztree.dat", "untouched");
        const QPoint p = c.onNode ? at("B", 9) : belowLastRow();
        press(p);
        QCoreApplication::processEvents();
        EXPECT_EQ(tree()->tracking(), c.onNode);
        move(p + c.delta);
        EXPECT_EQ(tree()->dragging(), c.drags);
        EXPECT_EQ(appCursor() != CursorDefault, c.drags);
        // Back at the press point a drag goes on.
        move(p);
        EXPECT_EQ(tree()->dragging(), c.drags);
        release(p);
        QCoreApplication::processEvents();
        EXPECT_FALSE(tree()->dragging());
        EXPECT_FALSE(tree()->tracking());
        EXPECT_EQ(appCursor(), CursorDefault);
        EXPECT_EQ(tree()->dropTarget(), nullptr);
        EXPECT_EQ(shape(), "A(A1 A2(A2a)) B(B1) C");
        // A click selects as usual; a drop onto the pressed node itself writes nothing.
        EXPECT_EQ(tree()->selected(), find(c.onNode ? "B" : "A"));
        EXPECT_EQ(dir.read("ztree.dat"), "untouched");
    }
}

TEST_F(TreeDrag, ADropPutsTheNodeBeforeTheTargetInsideItOrAtTheEnd)
{
    const struct {
        const char* name;
        const char* dragged;
        const char* target; // nullptr: empty space below the rows
        int dy;             // pixels below the target row's top
        const char* shape;
    } cases[] = {
        {"top rows: before", "C", "B", 2, "A+(A1 A2(A2a)) C B(B1)"},
        {"sixth row still before", "C", "B", 5, "A+(A1 A2(A2a)) C B(B1)"},
        {"lower: last child", "C", "B", 6, "A+(A1 A2(A2a)) B+(B1 C)"},
        {"child before a sibling of its parent", "A1", "C", 1, "A+(A2(A2a)) B(B1) A1 C"},
        {"empty space: end of the top level", "A1", nullptr, 0, "A+(A2(A2a)) B(B1) C A1"},
        {"the first node onto empty space stays first", "A", nullptr, 0, "A+(A1 A2(A2a)) B(B1) C"},
        {"onto its own descendant: nothing moves", "A", "A1", 8, "A+(A1 A2(A2a)) B(B1) C"},
    };
    for (const auto& c : cases)
    for (const Across x : {Across::Caption, Across::RightOfWidest, Across::NearRightEdge}) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(int(x));
        QDir(QString::fromStdString(l.textFilesPath)).removeRecursively();
        start();
        find("A")->setExpanded(true);
        select(c.dragged);
        // Text typed into the dragged node's note stays in the editor, unsaved.
        w->m_editor->setPlainText(QStringLiteral("typed"));
        w->m_editor->document()->setModified(true);
        dir.write("ztree.dat", "old");
        drag(c.dragged, c.target ? at(c.target, c.dy, x) : belowLastRow(), Qt::LeftButton, x);
        EXPECT_EQ(shape(), c.shape);
        EXPECT_EQ(tree()->selected(), find(c.dragged));
        EXPECT_TRUE(find(c.dragged)->isSelected());
        EXPECT_EQ(tree()->dropTarget(), nullptr);
        EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("typed"));
        EXPECT_TRUE(w->m_editor->document()->isModified());
        EXPECT_FALSE(dir.exists("Text Files/" + std::string(c.dragged) + ".txt"));
        EXPECT_EQ(w->statusText(), QString::fromStdString(l.textFilesPath + c.dragged + ".txt"));
        // Every drop but one onto the dragged node itself writes the tree, also when nothing moved.
        EXPECT_EQ(readTreeFile(l.treePath).rows, tree()->rows());
        EXPECT_FALSE(w->m_expandTimer->isActive());
        EXPECT_FALSE(w->m_scrollTimer->isActive());
        w.reset();
    }
}

TEST_F(TreeDrag, AMovedNodeIsExpandedAgainWithItsChildrenCollapsed)
{
    start();
    find("A")->setExpanded(true);
    find("A2")->setExpanded(true);
    select("A");
    drag("A", at("C", 9)); // A becomes C's last child
    EXPECT_EQ(shape(), "B(B1) C+(A+(A1 A2(A2a)))");
    EXPECT_EQ(tree()->selected(), find("A"));
}

TEST_F(TreeDrag, TheDropTargetIsMarkedWhileTheDragIsOverItAndLeavingShowsTheNoCursor)
{
    start();
    select("C");
    const QCursor* before = QApplication::overrideCursor();
    const QPoint p = at("C", 3);
    press(p);
    move(p + QPoint(0, 6));
    EXPECT_EQ(tree()->dropTarget(), find("C"));
    EXPECT_EQ(appCursor(), CursorNodeChild);
    move(at("B", 1));
    EXPECT_EQ(tree()->dropTarget(), find("B"));
    EXPECT_TRUE(find("B")->data(0, Qt::UserRole + 1).toBool());
    EXPECT_FALSE(find("C")->data(0, Qt::UserRole + 1).toBool());
    EXPECT_EQ(appCursor(), CursorNodeInsert);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BitmapCursor);

    // Over the editor: the "no" cursor, no target, no timers.
    const QPoint overEditor = w->m_editor->viewport()->mapToGlobal(QPoint(40, 40));
    moveGlobal(overEditor);
    EXPECT_EQ(appCursor(), CursorNo);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(tree()->dropTarget(), nullptr);
    EXPECT_FALSE(w->m_expandTimer->isActive());
    EXPECT_FALSE(find("B")->data(0, Qt::UserRole + 1).toBool());

    // Back in: the highlight and the cursors return; empty space shows "before".
    move(at("A", 9));
    EXPECT_EQ(tree()->dropTarget(), find("A"));
    EXPECT_EQ(appCursor(), CursorNodeChild);
    move(belowLastRow());
    EXPECT_EQ(tree()->dropTarget(), nullptr);
    EXPECT_EQ(appCursor(), CursorNodeInsert);

    // Released over the editor: nothing is delivered.
    dir.write("ztree.dat", "old");
    moveGlobal(overEditor);
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, vp()->mapFromGlobal(overEditor));
    buttons = {};
    EXPECT_EQ(appCursor(), CursorDefault);
    EXPECT_EQ(QApplication::overrideCursor(), before);
    EXPECT_EQ(shape(), "A(A1 A2(A2a)) B(B1) C");
    EXPECT_EQ(dir.read("ztree.dat"), "old");
}

TEST_F(TreeDrag, HoveringOverANodeExpandsItWhenTheExpandTimerRunsOut)
{
    start();
    EXPECT_EQ(w->m_expandTimer->interval(), 1000);
    w->m_expandTimer->setInterval(40);
    select("C");
    const QPoint p = at("C", 3);
    press(p);
    move(p + QPoint(0, 6));
    move(at("B", 9));
    EXPECT_FALSE(find("B")->isExpanded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return find("B")->isExpanded(); }, 2000));
    // Empty space stops the count.
    move(belowLastRow());
    EXPECT_FALSE(w->m_expandTimer->isActive());
    release(belowLastRow());
    QCoreApplication::processEvents();
    EXPECT_EQ(shape(), "A(A1 A2(A2a)) B+(B1) C");
}

TEST_F(TreeDrag, EachDragOverInAnEdgeZoneScrollsOneRow)
{
    std::vector<TreeRow> rows;
    for (int i = 0; i < 80; ++i)
        rows.push_back({0, "N" + std::to_string(i), "N" + std::to_string(i) + ".txt"});
    start(rows);
    EXPECT_EQ(w->m_scrollTimer->interval(), 400);
    ASSERT_GT(tree()->verticalScrollBar()->maximum(), 3);
    select("N2");
    const QPoint p = at("N2", 3);
    press(p);
    move(p + QPoint(0, 6));
    EXPECT_EQ(firstVisibleRow(), 0);

    const int h = tree()->height();
    const QPoint bottom(30, h - 30);
    move(bottom); // into the zone: one step at once
    EXPECT_EQ(firstVisibleRow(), 1);
    EXPECT_TRUE(w->m_scrollTimer->isActive());
    QCoreApplication::processEvents(); // the fresh drag-over after the step stops the timer
    EXPECT_FALSE(w->m_scrollTimer->isActive());
    EXPECT_EQ(tree()->dropTarget(), tree()->itemAt(bottom));
    QTest::qWait(500);
    EXPECT_EQ(firstVisibleRow(), 1); // a pointer held still does not scroll on
    move(bottom + QPoint(1, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(firstVisibleRow(), 2);

    move({30, 17}); // the top zone
    QCoreApplication::processEvents();
    EXPECT_EQ(firstVisibleRow(), 1);
    move({30, 18}); // outside both zones
    EXPECT_FALSE(w->m_scrollTimer->isActive());
    EXPECT_EQ(firstVisibleRow(), 1);

    // A release while a step is due stops the timer with the drag.
    move(bottom);
    EXPECT_TRUE(w->m_scrollTimer->isActive());
    release(bottom);
    EXPECT_FALSE(w->m_scrollTimer->isActive());
}

TEST_F(TreeDrag, TheRightButtonSelectsAndOpensTheMenuOnAClickAndMovesOnADrag)
{
    start();
    dir.write("Text Files/B.txt", "bee");
    auto* menu = w->findChild<QMenu*>(QStringLiteral("treeMenu"));
    ASSERT_NE(menu, nullptr);

    const QPoint p = at("B", 8);
    press(p, Qt::RightButton);
    EXPECT_EQ(tree()->selected(), find("B")); // selected at the press, with the note switch
    QCoreApplication::processEvents();
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("bee"));
    EXPECT_TRUE(dir.exists("Text Files/A.txt"));
    EXPECT_FALSE(menu->isVisible());
    release(p, Qt::RightButton);
    EXPECT_TRUE(menu->isVisible());
    menu->close();

    drag("C", at("B", 9), Qt::RightButton);
    EXPECT_EQ(shape(), "A(A1 A2(A2a)) B+(B1 C)");
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(tree()->selected(), find("C"));
}

TEST_F(TreeDrag, ADragConfirmsACaptionEditInProgress)
{
    start();
    select("C");
    w->treeCommands()->renameNote();
    auto* editor = tree()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Cee"));
    const QPoint p = at("C", 3);
    press(p, Qt::RightButton);
    move(p + QPoint(0, 5));
    EXPECT_EQ(tree()->selected()->caption(), "Cee");
    EXPECT_EQ(tree()->selected()->record.fileName, "Cee.txt");
    release(p + QPoint(0, 5), Qt::RightButton);
}

// The caption column is only as wide as the widest caption; the rest of a
// row still belongs to it: drag start, drop highlight and cursor, and the
// right click's selection.
TEST_F(TreeDrag, TheWholeWidthOfARowActsOnThatRow)
{
    auto* menu = [&] {
        start();
        return w->findChild<QMenu*>(QStringLiteral("treeMenu"));
    }();
    ASSERT_NE(menu, nullptr);
    for (const Across x : {Across::Caption, Across::RightOfWidest, Across::NearRightEdge}) {
        SCOPED_TRACE(int(x));
        ASSERT_LT(tree()->columnWidth(0) + 10, vp()->width() - 3);
        select("C");
        const QPoint p = at("C", 3, x);
        press(p);
        EXPECT_TRUE(tree()->tracking());
        move(p + QPoint(0, 6));
        EXPECT_TRUE(tree()->dragging());
        EXPECT_EQ(tree()->dropTarget(), find("C"));
        EXPECT_EQ(appCursor(), CursorNodeChild);
        move(at("B", 1, x));
        EXPECT_EQ(tree()->dropTarget(), find("B"));
        EXPECT_EQ(appCursor(), CursorNodeInsert);
        // The drop target's row is drawn highlighted, indent included; the
        // selected row is drawn plain meanwhile.
        EXPECT_TRUE(indentHighlighted("B"));
        EXPECT_FALSE(indentHighlighted("C"));
        move(at("A", 9, x));
        EXPECT_EQ(tree()->dropTarget(), find("A"));
        EXPECT_EQ(appCursor(), CursorNodeChild);
        release(at("A", 9, x));
        QCoreApplication::processEvents();
        EXPECT_EQ(shape(), "A+(A1 A2(A2a) C) B(B1)");
        EXPECT_TRUE(indentHighlighted("C"));
        tree()->moveTo(find("C"), find("B"), NoteTree::Attach::Add);

        // A right click selects the row under it before its menu opens.
        select("A");
        press(at("B", 8, x), Qt::RightButton);
        release(at("B", 8, x), Qt::RightButton);
        EXPECT_TRUE(menu->isVisible());
        menu->close();
        expectHighlightIsCurrent("B");
        // And a left click too.
        press(at("C", 8, x));
        release(at("C", 8, x));
        expectHighlightIsCurrent("C");
    }
}

TEST_F(TreeDrag, TheHighlightedRowIsAlwaysTheCurrentNote)
{
    start();
    find("A")->setExpanded(true);
    select("C");
    // A press on the empty space below the rows, released there or over a row.
    press(belowLastRow());
    release(belowLastRow());
    expectHighlightIsCurrent("C");
    press(belowLastRow());
    move(at("A1"));
    release(at("A1"));
    expectHighlightIsCurrent("C");
    // A double click there neither.
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, belowLastRow());
    expectHighlightIsCurrent("C");

    // Collapsing the parent of the current node makes the parent current,
    // through the ordinary switch: the note left is saved, the parent's loaded.
    dir.write("Text Files/A.txt", "alpha");
    select("A2");
    w->m_editor->setPlainText(QStringLiteral("typed in A2"));
    find("A")->setExpanded(false);
    expectHighlightIsCurrent("A");
    EXPECT_EQ(dir.read("Text Files/A2.txt"), "typed in A2");
    EXPECT_EQ(w->m_editor->toPlainText().toStdString(), "alpha");
    // A collapse that hides nothing current leaves the current node alone.
    find("B")->setExpanded(true);
    find("B")->setExpanded(false);
    expectHighlightIsCurrent("A");

    // A note that cannot be saved keeps the selection, the editor, the status
    // line and the highlight, whatever tried to leave it: a click on a row,
    // a click right of it, the keyboard, a collapse.
    find("A")->setExpanded(true);
    select("A2");
    w->m_editor->setPlainText(QStringLiteral("precious"));
    // A folder where the note's file should be: no save can succeed, also as root.
    QFile::remove(QString::fromStdString(l.textFilesPath + "A2.txt"));
    QDir().mkpath(QString::fromStdString(l.textFilesPath + "A2.txt/x"));
    const std::function<void()> leaves[] = {
        [&] { press(at("B")); release(at("B")); },
        [&] { press(at("B", 8, Across::NearRightEdge)); release(at("B", 8, Across::NearRightEdge)); },
        [&] { tree()->setFocus(); QTest::keyClick(tree(), Qt::Key_Down); },
        [&] { find("A")->setExpanded(false); },
    };
    for (size_t i = 0; i < std::size(leaves); ++i) {
        SCOPED_TRACE(i);
        QString message;
        dismissNextMessageBox(&message);
        leaves[i]();
        QCoreApplication::processEvents();
        EXPECT_EQ(message.toStdString(), "Cannot create file " + l.textFilesPath + "A2.txt");
        expectHighlightIsCurrent("A2");
        EXPECT_TRUE(find("A")->isExpanded());
        EXPECT_EQ(w->m_editor->toPlainText().toStdString(), "precious");
    }
    w->forceClose();
}

} // namespace
