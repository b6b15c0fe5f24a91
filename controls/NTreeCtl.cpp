#include "controls/NTreeCtl.h"

#include "platform/NEncoding.h"

#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>

namespace {
const QIcon& NodeIcon()
{
    static const QIcon Icon(QStringLiteral(":/toolbar/node.xpm"));
    return Icon;
}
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
