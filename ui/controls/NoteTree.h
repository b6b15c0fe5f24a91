// The tree control of the main window. Each node carries its caption as the
// stored bytes and its NodeRecord; what the tree shows is the caption converted
// for the screen. Caption edits are reported through captionEdited instead of being
// written into the item, so the window decides the final caption.
//
// Nodes are dragged by the control's own mouse handling, not by Qt's drag and
// drop: a press on a node followed by a move of five pixels starts a drag,
// every further move asks the tree under the pointer (m_onDragOver) whether it
// takes the drag and which cursor to show, and the release delivers the drop
// there (m_onDrop). The drag may end over another tree control.
#pragma once
#include "core/storage/RecordFile.h"
#include "core/storage/TreeFile.h"
#include "core/tree/FileNameCounts.h"
#include "core/tree/TreeDrop.h"

#include <QCursor>
#include <QPointer>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QMenu;
class NoteTree;

// Owns a node taken out of the tree, with its subtree; deleted without recursion.
struct DetachedNodeDeleter {
    void operator()(QTreeWidgetItem* node) const;
};
using DetachedNode = std::unique_ptr<QTreeWidgetItem, DetachedNodeDeleter>;

class NoteNode : public QTreeWidgetItem {
public:
    NoteNode(const std::string& caption, const std::string& fileName);
    ~NoteNode() override;
    NoteNode(const NoteNode&) = delete;
    NoteNode& operator=(const NoteNode&) = delete;
    const std::string& caption() const { return m_caption; }
    void setCaption(const std::string& caption);
    // Read record.fileName freely, but give the node another file name only
    // through setFileName: the tree counts the names its nodes hold.
    NodeRecord record;
    void setFileName(const std::string& fileName);

    // The shown caption and the picture are made when the view asks for them,
    // from the bytes: a notebook of 100,000 nodes then stores no second copy of
    // every caption, and fills the tree about twice as fast.
    QVariant data(int column, int role) const override;

private:

    std::string m_caption;
};

// source is the tree where the drag started; x, y are viewport coordinates of
// the tree whose handler runs, or -1, -1 when the drag has left it. The handler
// sets accept and may set cursor (left at CursorUnchosen it shows CursorNodeInsert).
using DragOverHandler = std::function<void(QObject* source, int x, int y, bool& accept, short& cursor)>;
// button: 0 the left button carried the drag, 1 the right one. cursor is the
// cursor shown at the release.
using DropHandler = std::function<void(QObject* source, int x, int y, int button, short cursor)>;

// The application's cursor, which overrides every window's cursor while it is
// not CursorDefault. It is only assigned when it changes.
short appCursor();
void setAppCursor(short cursor);
// The drag cursor CursorNodeInsert or CursorNodeChild drawn for a device pixel
// ratio; its hot spot is the top-left pixel, where the bar of "before" is drawn.
QCursor dragCursor(short cursor, qreal ratio);

class NoteTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit NoteTree(QWidget* parent = nullptr);
    ~NoteTree() override;

    DragOverHandler m_onDragOver;
    DropHandler m_onDrop;
    // Opened by a right click that did not drag, and by the keyboard's menu key.
    QMenu* m_contextMenu = nullptr;

    bool tracking() const { return m_tracking; }
    bool dragging() const { return m_dragging; }

    // The drop highlight: one node drawn as the drop target, or none.
    void setDropTarget(QTreeWidgetItem* node);
    QTreeWidgetItem* dropTarget() const { return m_dropTarget; }

    // How a moved node is attached to target: as its last sibling, as its last
    // child, or just before it.
    enum class Attach { Add, AddChild, Insert };
    // Moves node with its subtree. No selection signal is raised, the current
    // node stays current, node's descendants come back collapsed and its new
    // parent is expanded. Returns false, moving nothing, when target is node or
    // lies inside node's subtree.
    bool moveTo(NoteNode* node, QTreeWidgetItem* target, Attach mode);

    // Makes the tree receive one mouse move at the pointer's present place, so
    // a drag re-evaluates what lies under it after the rows have scrolled.
    void postPointerMove();

    NoteNode* selected() const;
    // The node whose row lies under the viewport point p, anywhere across the
    // row's width (the caption column is only as wide as the widest caption).
    QTreeWidgetItem* nodeAt(const QPoint& p) const;
    static NoteNode* nodeOf(QTreeWidgetItem* item) { return static_cast<NoteNode*>(item); }

    // Pre-order walk over every node, expanded or not.
    std::vector<NoteNode*> nodesInOrder() const;
    // The node and its descendants, in pre-order.
    std::vector<NoteNode*> subtreeInOrder(NoteNode* root) const;
    // The nodes as rows for the tree file.
    std::vector<TreeRow> rows() const;
    // The rows of every node outside the subtrees of leaving (whose nodes
    // stay in the tree for now), as the tree file will hold them.
    std::vector<TreeRow> rowsWithout(const std::vector<NoteNode*>& leaving) const;

    // How many nodes of the tree name the file: kept as nodes come, go and
    // are renamed, so asking costs one look-up however large the tree is.
    int nodesNaming(const std::string& fileName) const;
    // Whether any file is named by more than one node.
    bool anyFileNameShared() const { return m_names.anyShared(); }
    // Whether a node other than except names the file.
    bool fileNameHeldByOtherNode(const std::string& fileName, const NoteNode* except) const;
    // The nodes that walks over the tree have visited so far (every walk over
    // all nodes or a subtree counts each node it passes): tests show with it
    // that a command's work grows with the tree, not with its square.
    std::uint64_t nodesVisited() const { return m_nodesVisited; }
    // Replaces the whole tree with the rows, in one batch.
    void setRows(const std::vector<TreeRow>& rows);
    // Gives the tree the shape of rows, reusing the node of each file name,
    // so that a node that stays is the same object (its selection, its
    // expanded state and every pointer to it stay good); a node no row names
    // is handed back detached, for the caller to let go. No selection signal
    // is raised (the caller blocks them); the current node stays current
    // when it stays.
    std::vector<DetachedNode> reshape(const std::vector<TreeRow>& rows);
    // Removes and deletes every node, one at a time (see deleteDetached).
    void removeAllNodes();
    // Deletes a node that is in no tree, with its subtree, one node at a time:
    // an item's own destructor deletes its children recursively, which a tree
    // some hundred thousand levels deep cannot survive.
    static void deleteDetached(QTreeWidgetItem* node);

    // Starts in-place editing of the node's caption.
    void editCaption(NoteNode* node);
    // Confirms a caption edit in progress, as Enter would.
    void endCaptionEdit();
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // The line a caption is being edited in, while it is open.
    QLineEdit* captionEditor() const;

    // Shown by a caption edit cut to what the tree file can hold.
    inline static const QString captionCutNotice
        = QStringLiteral("A caption can hold at most 59999 bytes; the rest was cut off.");

signals:
    void captionEdited(NoteNode* node, const QString& text);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawRowHighlighted(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    void capCaptionEdit(QLineEdit* line, const QString& text);
    // e with its x moved into the caption column when it lies right of it, so
    // the view takes it for a press on that row.
    QMouseEvent onCaptionColumn(const QMouseEvent* e) const;
    // Highlights the current node again where the view highlighted another row.
    void highlightCurrent();
    // A collapse that hides the current node makes the collapsed node current.
    void nodeCollapsed(QTreeWidgetItem* node);
    static NoteTree* treeAt(const QPoint& global);
    void dragOverStep(const QPoint& global);
    void dropStep(const QPoint& global, int button);

    friend class NoteNode;
    // The names of the subtrees of parent's children first..last come or go.
    void countNames(const QModelIndex& parent, int first, int last, bool come);

    NoteNode* m_editedNode = nullptr;
    FileNameCounts m_names; // of every node's record.fileName
    mutable std::uint64_t m_nodesVisited = 0;
    bool m_tracking = false;
    bool m_leftDown = false;
    bool m_rightDown = false;
    bool m_dragging = false;
    int m_downX = 0;
    int m_downY = 0;
    QPointer<NoteTree> m_lastTarget; // the tree that last accepted the drag
    QTreeWidgetItem* m_dropTarget = nullptr;
};
