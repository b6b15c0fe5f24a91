// Dragging nodes in the main window's tree with the mouse: when a drag starts,
// where a drop puts the node, what a move leaves alone (the note in the
// editor, the files), the expand and scroll timers, leaving the tree, and the
// right button's drag and menu.
#include "support/TempDir.h"

#include "app/NPaths.h"
#include "controls/NTreeCtl.h"
#include "storage/NOptions.h"
#include "storage/NTreeData.h"
#include "ui/main/WMain.h"

#include <QApplication>
#include <QCursor>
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
class TQuietPointer : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* E) override { return E->type() == QEvent::MouseMove && E->spontaneous(); }
};

class TreeDrag : public ::testing::Test {
protected:
    TTempDir Dir;
    TDataLocations L = LocationsFor(Dir.Path());
    TOptions Options = DefaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<TFMain> W;
    TQuietPointer Quiet;
    Qt::MouseButtons Buttons;

    void SetUp() override { qApp->installEventFilter(&Quiet); }
    void TearDown() override
    {
        W.reset();
        qApp->removeEventFilter(&Quiet);
    }

    // A: A1, A2 (A2a); B: B1; C.
    void Start(const std::vector<TTreeRow>& Rows = {{0, "A", "A.txt"},
                                                    {1, "A1", "A1.txt"},
                                                    {1, "A2", "A2.txt"},
                                                    {2, "A2a", "A2a.txt"},
                                                    {0, "B", "B.txt"},
                                                    {1, "B1", "B1.txt"},
                                                    {0, "C", "C.txt"}})
    {
        WriteTreeFile(L.TreePath, Rows);
        W = std::make_unique<TFMain>(L, Options, QStringList());
        W->show();
        QCoreApplication::processEvents();
    }
    TNTreeCtrl* TV() { return W->TV; }
    QWidget* VP() { return W->TV->viewport(); }
    TNode* Find(const std::string& Caption)
    {
        for (TNode* N : TV()->NodesInOrder())
            if (N->Caption() == Caption)
                return N;
        ADD_FAILURE() << "no node " << Caption;
        return nullptr;
    }
    // A point on a node's row, DY pixels below the row's top.
    QPoint At(const std::string& Caption, int DY = 8)
    {
        const QRect R = TV()->visualItemRect(Find(Caption));
        return {R.left() + 10, R.top() + DY};
    }
    QPoint BelowLastRow() { return {30, VP()->height() - 40}; }
    int FirstVisibleRow() { return TV()->indexOfTopLevelItem(TV()->itemAt(0, 0)); }

    void Press(QPoint P, Qt::MouseButton B = Qt::LeftButton)
    {
        QCursor::setPos(VP()->mapToGlobal(P));
        Buttons |= B;
        QTest::mousePress(VP(), B, {}, P);
    }
    // A move while a button is down: Qt hands the tree every move of a press it
    // took, wherever the pointer is.
    void MoveGlobal(QPoint Global)
    {
        QCursor::setPos(Global);
        QMouseEvent E(QEvent::MouseMove, VP()->mapFromGlobal(Global), Global, Qt::NoButton, Buttons, {});
        QApplication::sendEvent(VP(), &E);
    }
    void Move(QPoint P) { MoveGlobal(VP()->mapToGlobal(P)); }
    void Release(QPoint P, Qt::MouseButton B = Qt::LeftButton)
    {
        Buttons &= ~B;
        QTest::mouseRelease(VP(), B, {}, P);
    }
    // Presses on a node, starts the drag on its own row, moves to To and drops.
    void Drag(const std::string& From, QPoint To, Qt::MouseButton B = Qt::LeftButton)
    {
        const QPoint P = At(From, 3);
        Press(P, B);
        QCoreApplication::processEvents();
        Move(P + QPoint(6, 0));
        Move(To);
        Release(To, B);
        QCoreApplication::processEvents();
    }
    // The tree as text: captions, children in brackets, "+" after an expanded node.
    std::string Shape()
    {
        std::string Out;
        const std::function<void(QTreeWidgetItem*)> Walk = [&](QTreeWidgetItem* It) {
            Out += TNTreeCtrl::NodeOf(It)->Caption();
            if (It->isExpanded())
                Out += "+";
            if (It->childCount() > 0) {
                Out += "(";
                for (int i = 0; i < It->childCount(); ++i) {
                    if (i > 0)
                        Out += " ";
                    Walk(It->child(i));
                }
                Out += ")";
            }
        };
        for (int i = 0; i < TV()->topLevelItemCount(); ++i) {
            if (i > 0)
                Out += " ";
            Walk(TV()->topLevelItem(i));
        }
        return Out;
    }
    // Selects a node and waits for its note to load.
    void Select(const std::string& Caption)
    {
        TV()->setCurrentItem(Find(Caption));
        QCoreApplication::processEvents();
    }
};

TEST_F(TreeDrag, ADragStartsAtAMoveOfFivePixelsFromAPressOnANode)
{
    Start();
    const struct {
        const char* Name;
        bool OnNode;
        QPoint Delta;
        bool Drags;
    } Cases[] = {
        {"4 across", true, {4, 0}, false},  {"4 up", true, {0, -4}, false},   {"4 both ways", true, {-4, 4}, false},
        {"5 across", true, {5, 0}, true},   {"5 down", true, {0, 5}, true},   {"5 back", true, {-5, 1}, true},
        {"empty space", false, {0, -30}, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Select("A");
        Dir.Write("ztree.dat", "untouched");
        const QPoint P = C.OnNode ? At("B", 9) : BelowLastRow();
        Press(P);
        QCoreApplication::processEvents();
        EXPECT_EQ(TV()->Tracking(), C.OnNode);
        Move(P + C.Delta);
        EXPECT_EQ(TV()->Dragging(), C.Drags);
        EXPECT_EQ(AppCursor() != crDefault, C.Drags);
        // Back at the press point a drag goes on.
        Move(P);
        EXPECT_EQ(TV()->Dragging(), C.Drags);
        Release(P);
        QCoreApplication::processEvents();
        EXPECT_FALSE(TV()->Dragging());
        EXPECT_FALSE(TV()->Tracking());
        EXPECT_EQ(AppCursor(), crDefault);
        EXPECT_EQ(TV()->DropTarget(), nullptr);
        EXPECT_EQ(Shape(), "A(A1 A2(A2a)) B(B1) C");
        // A click selects as usual; a drop onto the pressed node itself writes nothing.
        EXPECT_EQ(TV()->Selected(), Find(C.OnNode ? "B" : "A"));
        EXPECT_EQ(Dir.Read("ztree.dat"), "untouched");
    }
}

TEST_F(TreeDrag, ADropPutsTheNodeBeforeTheTargetInsideItOrAtTheEnd)
{
    const struct {
        const char* Name;
        const char* Dragged;
        const char* Target; // nullptr: empty space below the rows
        int DY;             // pixels below the target row's top
        const char* Shape;
    } Cases[] = {
        {"top rows: before", "C", "B", 2, "A+(A1 A2(A2a)) C B(B1)"},
        {"sixth row still before", "C", "B", 5, "A+(A1 A2(A2a)) C B(B1)"},
        {"lower: last child", "C", "B", 6, "A+(A1 A2(A2a)) B+(B1 C)"},
        {"child before a sibling of its parent", "A1", "C", 1, "A+(A2(A2a)) B(B1) A1 C"},
        {"empty space: end of the top level", "A1", nullptr, 0, "A+(A2(A2a)) B(B1) C A1"},
        {"the first node onto empty space stays first", "A", nullptr, 0, "A+(A1 A2(A2a)) B(B1) C"},
        {"onto its own descendant: nothing moves", "A", "A1", 8, "A+(A1 A2(A2a)) B(B1) C"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        QDir(QString::fromStdString(L.TextFilesPath)).removeRecursively();
        Start();
        Find("A")->setExpanded(true);
        Select(C.Dragged);
        // Text typed into the dragged node's note stays in the editor, unsaved.
        W->RE->setPlainText(QStringLiteral("typed"));
        W->RE->document()->setModified(true);
        Dir.Write("ztree.dat", "old");
        Drag(C.Dragged, C.Target ? At(C.Target, C.DY) : BelowLastRow());
        EXPECT_EQ(Shape(), C.Shape);
        EXPECT_EQ(TV()->Selected(), Find(C.Dragged));
        EXPECT_TRUE(Find(C.Dragged)->isSelected());
        EXPECT_EQ(TV()->DropTarget(), nullptr);
        EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("typed"));
        EXPECT_TRUE(W->RE->document()->isModified());
        EXPECT_FALSE(Dir.Exists("Text Files/" + std::string(C.Dragged) + ".txt"));
        EXPECT_EQ(W->StatusText(), QString::fromStdString(L.TextFilesPath + C.Dragged + ".txt"));
        // Every drop but one onto the dragged node itself writes the tree, also when nothing moved.
        EXPECT_EQ(ReadTreeFile(L.TreePath).Rows, TV()->Rows());
        EXPECT_FALSE(W->TreeTimer->isActive());
        EXPECT_FALSE(W->TreeSTimer->isActive());
        W.reset();
    }
}

TEST_F(TreeDrag, AMovedNodeIsExpandedAgainWithItsChildrenCollapsed)
{
    Start();
    Find("A")->setExpanded(true);
    Find("A2")->setExpanded(true);
    Select("A");
    Drag("A", At("C", 9)); // A becomes C's last child
    EXPECT_EQ(Shape(), "B(B1) C+(A+(A1 A2(A2a)))");
    EXPECT_EQ(TV()->Selected(), Find("A"));
}

TEST_F(TreeDrag, TheDropTargetIsMarkedWhileTheDragIsOverItAndLeavingShowsTheNoCursor)
{
    Start();
    Select("C");
    const QCursor* Before = QApplication::overrideCursor();
    const QPoint P = At("C", 3);
    Press(P);
    Move(P + QPoint(0, 6));
    EXPECT_EQ(TV()->DropTarget(), Find("C"));
    EXPECT_EQ(AppCursor(), crNodeChild);
    Move(At("B", 1));
    EXPECT_EQ(TV()->DropTarget(), Find("B"));
    EXPECT_TRUE(Find("B")->data(0, Qt::UserRole + 1).toBool());
    EXPECT_FALSE(Find("C")->data(0, Qt::UserRole + 1).toBool());
    EXPECT_EQ(AppCursor(), crNodeInsert);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BitmapCursor);

    // Over the editor: the "no" cursor, no target, no timers.
    const QPoint OverEditor = W->RE->viewport()->mapToGlobal(QPoint(40, 40));
    MoveGlobal(OverEditor);
    EXPECT_EQ(AppCursor(), crNo);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(TV()->DropTarget(), nullptr);
    EXPECT_FALSE(W->TreeTimer->isActive());
    EXPECT_FALSE(Find("B")->data(0, Qt::UserRole + 1).toBool());

    // Back in: the highlight and the cursors return; empty space shows "before".
    Move(At("A", 9));
    EXPECT_EQ(TV()->DropTarget(), Find("A"));
    EXPECT_EQ(AppCursor(), crNodeChild);
    Move(BelowLastRow());
    EXPECT_EQ(TV()->DropTarget(), nullptr);
    EXPECT_EQ(AppCursor(), crNodeInsert);

    // Released over the editor: nothing is delivered.
    Dir.Write("ztree.dat", "old");
    MoveGlobal(OverEditor);
    QTest::mouseRelease(VP(), Qt::LeftButton, {}, VP()->mapFromGlobal(OverEditor));
    Buttons = {};
    EXPECT_EQ(AppCursor(), crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), Before);
    EXPECT_EQ(Shape(), "A(A1 A2(A2a)) B(B1) C");
    EXPECT_EQ(Dir.Read("ztree.dat"), "old");
}

TEST_F(TreeDrag, HoveringOverANodeExpandsItWhenTheExpandTimerRunsOut)
{
    Start();
    EXPECT_EQ(W->TreeTimer->interval(), 1000);
    W->TreeTimer->setInterval(40);
    Select("C");
    const QPoint P = At("C", 3);
    Press(P);
    Move(P + QPoint(0, 6));
    Move(At("B", 9));
    EXPECT_FALSE(Find("B")->isExpanded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Find("B")->isExpanded(); }, 2000));
    // Empty space stops the count.
    Move(BelowLastRow());
    EXPECT_FALSE(W->TreeTimer->isActive());
    Release(BelowLastRow());
    QCoreApplication::processEvents();
    EXPECT_EQ(Shape(), "A(A1 A2(A2a)) B+(B1) C");
}

TEST_F(TreeDrag, EachDragOverInAnEdgeZoneScrollsOneRow)
{
    std::vector<TTreeRow> Rows;
    for (int i = 0; i < 80; ++i)
        Rows.push_back({0, "N" + std::to_string(i), "N" + std::to_string(i) + ".txt"});
    Start(Rows);
    EXPECT_EQ(W->TreeSTimer->interval(), 400);
    ASSERT_GT(TV()->verticalScrollBar()->maximum(), 3);
    Select("N2");
    const QPoint P = At("N2", 3);
    Press(P);
    Move(P + QPoint(0, 6));
    EXPECT_EQ(FirstVisibleRow(), 0);

    const int H = TV()->height();
    const QPoint Bottom(30, H - 30);
    Move(Bottom); // into the zone: one step at once
    EXPECT_EQ(FirstVisibleRow(), 1);
    EXPECT_TRUE(W->TreeSTimer->isActive());
    QCoreApplication::processEvents(); // the fresh drag-over after the step stops the timer
    EXPECT_FALSE(W->TreeSTimer->isActive());
    EXPECT_EQ(TV()->DropTarget(), TV()->itemAt(Bottom));
    QTest::qWait(500);
    EXPECT_EQ(FirstVisibleRow(), 1); // a pointer held still does not scroll on
    Move(Bottom + QPoint(1, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(FirstVisibleRow(), 2);

    Move({30, 17}); // the top zone
    QCoreApplication::processEvents();
    EXPECT_EQ(FirstVisibleRow(), 1);
    Move({30, 18}); // outside both zones
    EXPECT_FALSE(W->TreeSTimer->isActive());
    EXPECT_EQ(FirstVisibleRow(), 1);

    // A release while a step is due stops the timer with the drag.
    Move(Bottom);
    EXPECT_TRUE(W->TreeSTimer->isActive());
    Release(Bottom);
    EXPECT_FALSE(W->TreeSTimer->isActive());
}

TEST_F(TreeDrag, TheRightButtonSelectsAndOpensTheMenuOnAClickAndMovesOnADrag)
{
    Start();
    Dir.Write("Text Files/B.txt", "bee");
    auto* Menu = W->findChild<QMenu*>(QStringLiteral("PopupMenu2"));
    ASSERT_NE(Menu, nullptr);

    const QPoint P = At("B", 8);
    Press(P, Qt::RightButton);
    EXPECT_EQ(TV()->Selected(), Find("B")); // selected at the press, with the note switch
    QCoreApplication::processEvents();
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("bee"));
    EXPECT_TRUE(Dir.Exists("Text Files/A.txt"));
    EXPECT_FALSE(Menu->isVisible());
    Release(P, Qt::RightButton);
    EXPECT_TRUE(Menu->isVisible());
    Menu->close();

    Drag("C", At("B", 9), Qt::RightButton);
    EXPECT_EQ(Shape(), "A(A1 A2(A2a)) B+(B1 C)");
    EXPECT_FALSE(Menu->isVisible());
    EXPECT_EQ(TV()->Selected(), Find("C"));
}

TEST_F(TreeDrag, ADragConfirmsACaptionEditInProgress)
{
    Start();
    Select("C");
    W->Rename1Click();
    auto* Editor = TV()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(Editor, nullptr);
    Editor->setText(QStringLiteral("Cee"));
    const QPoint P = At("C", 3);
    Press(P, Qt::RightButton);
    Move(P + QPoint(0, 5));
    EXPECT_EQ(TV()->Selected()->Caption(), "Cee");
    EXPECT_EQ(TV()->Selected()->Data.FileName, "Cee.txt");
    Release(P + QPoint(0, 5), Qt::RightButton);
}

} // namespace
