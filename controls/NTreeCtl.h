// The tree control of the main window. Each node carries its caption as the
// stored bytes and its TTreeData; what the tree shows is the caption converted
// for the screen. Caption edits are reported through Edited instead of being
// written into the item, so the window decides the final caption.
//
// Nodes are dragged by the control's own mouse handling, not by Qt's drag and
// drop: a press on a node followed by a move of five pixels starts a drag,
// every further move asks the tree under the pointer (OnNDragOver) whether it
// takes the drag and which cursor to show, and the release delivers the drop
// there (OnNDragDrop). The drag may end over another tree control.
#pragma once
#include "storage/NTreeData.h"
#include "ui/main/NTreeDrop.h"

#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

class QMenu;
class TNTreeCtrl;

class TNode : public QTreeWidgetItem {
public:
    TNode(const std::string& ACaption, const std::string& AFileName);
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& ACaption);
    TTreeData Data;

    // The shown caption and the picture are made when the view asks for them,
    // from the bytes: a notebook of 100,000 nodes then stores no second copy of
    // every caption, and fills the tree about twice as fast.
    QVariant data(int Column, int Role) const override;

private:
    std::string FCaption;
};

// Source is the tree where the drag started; X, Y are viewport coordinates of
// the tree whose handler runs, or -1, -1 when the drag has left it. The handler
// sets Accept and may set mCursor (left at crUnchosen it shows crNodeInsert).
using TNTDragOver = std::function<void(QObject* Source, int X, int Y, bool& Accept, short& mCursor)>;
// Button: 0 the left button carried the drag, 1 the right one. mCursor is the
// cursor shown at the release.
using TNTDragDrop = std::function<void(QObject* Source, int X, int Y, int Button, short mCursor)>;

// The application's cursor, which overrides every window's cursor while it is
// not crDefault. It is only assigned when it changes.
short AppCursor();
void SetAppCursor(short Cursor);

class TNTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit TNTreeCtrl(QWidget* Parent = nullptr);

    TNTDragOver OnNDragOver;
    TNTDragDrop OnNDragDrop;
    // Opened by a right click that did not drag, and by the keyboard's menu key.
    QMenu* PopupMenu = nullptr;

    bool Tracking() const { return FTracking; }
    bool Dragging() const { return FDragging; }

    // The drop highlight: one node drawn as the drop target, or none.
    void SetDropTarget(QTreeWidgetItem* Node);
    QTreeWidgetItem* DropTarget() const { return FDropTarget; }

    // How a moved node is attached to Target: as its last sibling, as its last
    // child, or just before it.
    enum class TAttach { Add, AddChild, Insert };
    // Moves Node with its subtree. No selection signal is raised, the current
    // node stays current, Node's descendants come back collapsed and its new
    // parent is expanded. Returns false, moving nothing, when Target is Node or
    // lies inside Node's subtree.
    bool MoveTo(TNode* Node, QTreeWidgetItem* Target, TAttach Mode);

    // Makes the tree receive one mouse move at the pointer's present place, so
    // a drag re-evaluates what lies under it after the rows have scrolled.
    void PostPointerMove();

    TNode* Selected() const;
    static TNode* NodeOf(QTreeWidgetItem* Item) { return static_cast<TNode*>(Item); }

    // Pre-order walk over every node, expanded or not.
    std::vector<TNode*> NodesInOrder() const;
    // The nodes as rows for the tree file.
    std::vector<TTreeRow> Rows() const;
    // Replaces the whole tree with the rows, in one batch.
    void SetRows(const std::vector<TTreeRow>& Rows);

    // Starts in-place editing of the node's caption.
    void EditCaption(TNode* Node);
    // Confirms a caption edit in progress, as Enter would.
    void EndCaptionEdit();
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

signals:
    void Edited(TNode* Node, const QString& Text);

protected:
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;
    void commitData(QWidget* Editor) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void contextMenuEvent(QContextMenuEvent* E) override;

private:
    static TNTreeCtrl* TreeAt(const QPoint& Global);
    void DragOverStep(const QPoint& Global);
    void DropStep(const QPoint& Global, int Button);

    TNode* FEditNode = nullptr;
    bool FTracking = false;
    bool FLeftDown = false;
    bool FRightDown = false;
    bool FDragging = false;
    int FDownX = 0;
    int FDownY = 0;
    QPointer<TNTreeCtrl> FLastTarget; // the tree that last accepted the drag
    QTreeWidgetItem* FDropTarget = nullptr;
};
