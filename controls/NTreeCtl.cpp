#include "controls/NTreeCtl.h"

#include "platform/NEncoding.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <cstdlib>
#include <map>

namespace {

constexpr int DragDistance = 5; // pixels the pointer must move, across or down, to start a drag
constexpr int DropHighlightRole = Qt::UserRole + 1;

const QIcon& NodeIcon()
{
    static const QIcon Icon(QStringLiteral(":/toolbar/node.xpm"));
    return Icon;
}

// The application's cursor table: numbers to cursors.
std::map<short, QCursor>& Cursors()
{
    static std::map<short, QCursor> Table;
    return Table;
}

QCursor CursorOf(short Number)
{
    const auto It = Cursors().find(Number);
    if (It != Cursors().end())
        return It->second;
    return Number == crNo ? QCursor(Qt::ForbiddenCursor) : QCursor(Qt::ArrowCursor);
}

short CurrentAppCursor = crDefault;

// Draws the drop target as selected; while there is one, the real selection is
// drawn plain, so only one row stands out.
class TDropHighlight : public QStyledItemDelegate {
public:
    explicit TDropHighlight(TNTreeCtrl* Tree) : QStyledItemDelegate(Tree), FTree(Tree) {}

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        if (Index.data(DropHighlightRole).toBool())
            Option->state |= QStyle::State_Selected | QStyle::State_Active;
        else if (FTree->DropTarget())
            Option->state &= ~QStyle::State_Selected;
    }

private:
    TNTreeCtrl* FTree;
};

} // namespace

short AppCursor()
{
    return CurrentAppCursor;
}

void SetAppCursor(short Cursor)
{
    if (Cursor == CurrentAppCursor)
        return;
    if (Cursor == crDefault)
        QApplication::restoreOverrideCursor();
    else if (CurrentAppCursor == crDefault)
        QApplication::setOverrideCursor(CursorOf(Cursor));
    else
        QApplication::changeOverrideCursor(CursorOf(Cursor));
    CurrentAppCursor = Cursor;
}

TNode::TNode(const std::string& ACaption, const std::string& AFileName) : FCaption(ACaption)
{
    Data.FileName = AFileName;
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
}

void TNode::SetCaption(const std::string& ACaption)
{
    FCaption = ACaption;
    emitDataChanged();
}

QVariant TNode::data(int Column, int Role) const
{
    if (Column == 0) {
        if (Role == Qt::DisplayRole || Role == Qt::EditRole)
            return BytesToScreen(FCaption);
        if (Role == Qt::DecorationRole)
            return NodeIcon();
    }
    return QTreeWidgetItem::data(Column, Role);
}

TNTreeCtrl::TNTreeCtrl(QWidget* Parent) : QTreeWidget(Parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setUniformRowHeights(true);
    setDragEnabled(false);
    setAcceptDrops(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setItemDelegate(new TDropHighlight(this));
    // Hot spots at the top-left pixel, where the bar of "before" is drawn.
    Cursors().try_emplace(crNodeInsert, QPixmap(QStringLiteral(":/cursors/NODEINSERT.xpm")), 0, 0);
    Cursors().try_emplace(crNodeChild, QPixmap(QStringLiteral(":/cursors/NODECHILD.xpm")), 0, 0);
}

TNode* TNTreeCtrl::Selected() const
{
    return static_cast<TNode*>(currentItem());
}

std::vector<TNode*> TNTreeCtrl::NodesInOrder() const
{
    std::vector<TNode*> Out;
    std::vector<QTreeWidgetItem*> Stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        Stack.push_back(topLevelItem(i));
    while (!Stack.empty()) {
        QTreeWidgetItem* It = Stack.back();
        Stack.pop_back();
        Out.push_back(NodeOf(It));
        for (int i = It->childCount() - 1; i >= 0; --i)
            Stack.push_back(It->child(i));
    }
    return Out;
}

std::vector<TTreeRow> TNTreeCtrl::Rows() const
{
    std::vector<TTreeRow> Out;
    std::vector<std::pair<QTreeWidgetItem*, int>> Stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        Stack.emplace_back(topLevelItem(i), 0);
    while (!Stack.empty()) {
        auto [It, Depth] = Stack.back();
        Stack.pop_back();
        const TNode* N = NodeOf(It);
        Out.push_back({Depth, N->Caption(), N->Data.FileName});
        for (int i = It->childCount() - 1; i >= 0; --i)
            Stack.emplace_back(It->child(i), Depth + 1);
    }
    return Out;
}

void TNTreeCtrl::SetRows(const std::vector<TTreeRow>& Rows)
{
    clear();
    // The items are linked up detached and inserted in one call: much faster for
    // large trees than inserting them one by one into the view.
    QList<QTreeWidgetItem*> Top;
    std::vector<QTreeWidgetItem*> Parents;
    for (const TTreeRow& R : Rows) {
        auto* N = new TNode(R.Caption, R.FileName); // owned by its parent or the tree below
        const size_t Depth = std::min<size_t>(size_t(std::max(R.Depth, 0)), Parents.size());
        Parents.resize(Depth);
        if (Depth == 0)
            Top.append(N);
        else
            Parents.back()->addChild(N);
        Parents.push_back(N);
    }
    addTopLevelItems(Top);
}

void TNTreeCtrl::EditCaption(TNode* Node)
{
    if (!Node)
        return;
    scrollToItem(Node);
    editItem(Node, 0);
}

void TNTreeCtrl::EndCaptionEdit()
{
    if (!IsEditing())
        return;
    if (QWidget* Editor = indexWidget(currentIndex())) {
        commitData(Editor);
        closeEditor(Editor, QAbstractItemDelegate::NoHint);
    }
}

bool TNTreeCtrl::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event)
{
    const bool Started = QTreeWidget::edit(Index, Trigger, Event);
    if (Started)
        FEditNode = NodeOf(itemFromIndex(Index));
    return Started;
}

void TNTreeCtrl::commitData(QWidget* Editor)
{
    // Only a confirmed edit arrives here (Enter or the editor losing the focus);
    // Esc closes the editor without committing.
    auto* Line = qobject_cast<QLineEdit*>(Editor);
    TNode* Node = FEditNode;
    FEditNode = nullptr;
    if (Line && Node)
        emit Edited(Node, Line->text());
}

// ---- Drag and drop ---------------------------------------------------------
// Qt grabs the mouse for the widget that took a press until its release, so the
// moves and the release of a drag come here also when the pointer has left
// the tree. Positions are the viewport's.

void TNTreeCtrl::mousePressEvent(QMouseEvent* E)
{
    const QPoint P = E->position().toPoint();
    QTreeWidgetItem* Node = itemAt(P);
    if (E->button() == Qt::LeftButton) {
        if (Node) {
            FDownX = P.x();
            FDownY = P.y();
            FLeftDown = true;
        }
        QTreeWidget::mousePressEvent(E); // selects the node: the note switch runs
        if (Node)
            FTracking = true;
        return;
    }
    if (E->button() == Qt::RightButton && Node) {
        // The view itself never sees this press: it would start a selection
        // of its own, and a right drag moves nodes like a left one.
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        if (Node != currentItem())
            setCurrentItem(Node);
        FDownX = P.x();
        FDownY = P.y();
        FRightDown = true;
        FTracking = true;
        E->accept();
        return;
    }
    QTreeWidget::mousePressEvent(E);
}

void TNTreeCtrl::mouseMoveEvent(QMouseEvent* E)
{
    const QPoint P = E->position().toPoint();
    if (FTracking && (std::abs(P.x() - FDownX) >= DragDistance || std::abs(P.y() - FDownY) >= DragDistance)) {
        FDragging = true;
        EndCaptionEdit();
    }
    if (FDragging)
        DragOverStep(viewport()->mapToGlobal(P));
    // With a button down the view would select the rows the pointer crosses,
    // and each of them would switch notes; it sees every move without buttons.
    QMouseEvent Plain(E->type(), E->position(), E->scenePosition(), E->globalPosition(), Qt::NoButton, Qt::NoButton,
                      E->modifiers(), E->pointingDevice());
    QTreeWidget::mouseMoveEvent(&Plain);
}

void TNTreeCtrl::mouseReleaseEvent(QMouseEvent* E)
{
    const bool Left = E->button() == Qt::LeftButton;
    if (!Left && E->button() != Qt::RightButton) {
        QTreeWidget::mouseReleaseEvent(E);
        return;
    }
    const QPoint P = E->position().toPoint();
    const bool PressWasOurs = Left ? FLeftDown : FRightDown;
    (Left ? FLeftDown : FRightDown) = false;
    FTracking = false;
    const bool Dropped = FDragging;
    if (FDragging) {
        FDragging = false;
        DropStep(viewport()->mapToGlobal(P), Left ? 0 : 1);
    }
    SetAppCursor(crDefault);
    if (Dropped) {
        // The view would take this release for a click on the row under the
        // pointer and might start a caption edit there.
        E->accept();
        return;
    }
    if (Left) {
        QTreeWidget::mouseReleaseEvent(E);
        return;
    }
    if (!PressWasOurs)
        QTreeWidget::mouseReleaseEvent(E);
    if (PopupMenu)
        PopupMenu->popup(viewport()->mapToGlobal(P));
    E->accept();
}

void TNTreeCtrl::contextMenuEvent(QContextMenuEvent* E)
{
    // The menu of a right click opens at the release, once it is clear that the
    // button did not drag; only the keyboard's menu key opens it here.
    E->accept();
    if (E->reason() == QContextMenuEvent::Mouse || !PopupMenu)
        return;
    const QRect Row = currentItem() ? visualItemRect(currentItem()) : QRect();
    const QPoint At = Row.isValid() && viewport()->rect().intersects(Row) ? Row.center() : QPoint(0, 0);
    PopupMenu->popup(viewport()->mapToGlobal(At));
}

TNTreeCtrl* TNTreeCtrl::TreeAt(const QPoint& Global)
{
    // The viewport, the scroll bars and the frame all belong to the tree.
    for (QWidget* W = QApplication::widgetAt(Global); W; W = W->parentWidget()) {
        if (auto* Tree = qobject_cast<TNTreeCtrl*>(W))
            return Tree;
        if (W->isWindow())
            break;
    }
    return nullptr;
}

void TNTreeCtrl::DragOverStep(const QPoint& Global)
{
    bool Accept = false;
    short Cursor = crUnchosen;
    TNTreeCtrl* Target = TreeAt(Global);
    if (Target && Target->OnNDragOver) {
        const QPoint P = Target->viewport()->mapFromGlobal(Global);
        Target->OnNDragOver(this, P.x(), P.y(), Accept, Cursor);
        if (Accept)
            FLastTarget = Target;
    } else {
        if (FLastTarget && FLastTarget->OnNDragOver) {
            bool Ignored = false;
            short IgnoredCursor = crUnchosen;
            FLastTarget->OnNDragOver(this, -1, -1, Ignored, IgnoredCursor); // the drag has left it
        }
        FLastTarget = nullptr;
        Accept = false;
    }
    if (!Accept)
        SetAppCursor(crNo);
    else
        SetAppCursor(Cursor == crUnchosen ? crNodeInsert : Cursor);
}

void TNTreeCtrl::DropStep(const QPoint& Global, int Button)
{
    TNTreeCtrl* Target = TreeAt(Global);
    if (!Target || !Target->OnNDragDrop)
        return;
    const QPoint P = Target->viewport()->mapFromGlobal(Global);
    Target->OnNDragDrop(this, P.x(), P.y(), Button, AppCursor());
}

void TNTreeCtrl::PostPointerMove()
{
    // Made here rather than by moving the system's pointer: the drag goes on
    // from the pointer's present place, and nothing outside the program sees it.
    const QPoint Global = QCursor::pos();
    const QPoint Local = viewport()->mapFromGlobal(Global);
    QCoreApplication::postEvent(viewport(), new QMouseEvent(QEvent::MouseMove, Local, Global, Qt::NoButton,
                                                            QGuiApplication::mouseButtons(),
                                                            QGuiApplication::keyboardModifiers()));
}

void TNTreeCtrl::SetDropTarget(QTreeWidgetItem* Node)
{
    if (Node == FDropTarget)
        return;
    QTreeWidgetItem* Old = FDropTarget;
    FDropTarget = Node;
    if (Old)
        Old->setData(0, DropHighlightRole, QVariant());
    if (Node)
        Node->setData(0, DropHighlightRole, true);
    // The selected row's look depends on whether there is a target at all.
    viewport()->update();
}

bool TNTreeCtrl::MoveTo(TNode* Node, QTreeWidgetItem* Target, TAttach Mode)
{
    if (!Node || !Target)
        return false;
    for (QTreeWidgetItem* P = Target; P; P = P->parent())
        if (P == Node)
            return false;
    const bool WasCurrent = currentItem() == Node;
    {
        // Taking the current node out moves the selection for a moment; the
        // tree's own signals stay quiet, so no note is saved or loaded.
        const QSignalBlocker Quiet(this);
        if (QTreeWidgetItem* Old = Node->parent())
            Old->takeChild(Old->indexOfChild(Node));
        else
            takeTopLevelItem(indexOfTopLevelItem(Node));
        QTreeWidgetItem* Parent = Mode == TAttach::AddChild ? Target : Target->parent();
        const int Count = Parent ? Parent->childCount() : topLevelItemCount();
        const int Index = Mode != TAttach::Insert ? Count
                          : Parent                ? Parent->indexOfChild(Target)
                                                  : indexOfTopLevelItem(Target);
        if (Parent)
            Parent->insertChild(Index, Node);
        else
            insertTopLevelItem(Index, Node);
        if (WasCurrent)
            setCurrentItem(Node);
        if (Parent)
            Parent->setExpanded(true);
    }
    return true;
}
