#include "ui/controls/NoteTree.h"

#include "core/platform/Encoding.h"
#include "core/tree/NameTable.h"
#include "ui/Pictures.h"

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
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_set>

namespace {

constexpr int dragDistance = 5; // pixels the pointer must move, across or down, to start a drag
constexpr int dropHighlightRole = Qt::UserRole + 1;

const QIcon& nodeIcon()
{
    static const QIcon icon = pictureIcon(QStringLiteral(":/toolbar/node.xpm"));
    return icon;
}

// The application's cursor table: numbers to cursors.
std::map<short, QCursor>& cursors()
{
    static std::map<short, QCursor> table;
    return table;
}

QCursor cursorOf(short number)
{
    const auto it = cursors().find(number);
    if (it != cursors().end())
        return it->second;
    return number == CursorNo ? QCursor(Qt::ForbiddenCursor) : QCursor(Qt::ArrowCursor);
}

short currentAppCursor = CursorDefault;

// Draws the drop target as selected; while there is one, the real selection is
// drawn plain, so only one row stands out.
class DropHighlight : public QStyledItemDelegate {
public:
    explicit DropHighlight(NoteTree* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(dropHighlightRole).toBool())
            option->state |= QStyle::State_Selected | QStyle::State_Active;
        else if (m_tree->dropTarget())
            option->state &= ~QStyle::State_Selected;
    }

private:
    NoteTree* m_tree;
};

} // namespace

QCursor dragCursor(short cursor, qreal ratio)
{
    const QString path = cursor == CursorNodeChild ? QStringLiteral(":/cursors/NODECHILD.xpm") : QStringLiteral(":/cursors/NODEINSERT.xpm");
    return pictureCursor(path, ratio, 0, 0);
}

short appCursor()
{
    return currentAppCursor;
}

void setAppCursor(short cursor)
{
    if (cursor == currentAppCursor)
        return;
    if (cursor == CursorDefault)
        QApplication::restoreOverrideCursor();
    else if (currentAppCursor == CursorDefault)
        QApplication::setOverrideCursor(cursorOf(cursor));
    else
        QApplication::changeOverrideCursor(cursorOf(cursor));
    currentAppCursor = cursor;
}

NoteNode::NoteNode(const std::string& caption, const std::string& fileName) : m_caption(caption)
{
    record.fileName = fileName;
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
}

void NoteNode::setCaption(const std::string& caption)
{
    m_caption = caption;
    emitDataChanged();
}

NoteNode::~NoteNode()
{
    // Out of the tree while the node is still whole, so the tree's count of
    // names never looks at a name already gone.
    if (QTreeWidgetItem* p = parent())
        p->takeChild(p->indexOfChild(this));
    else if (QTreeWidget* tree = treeWidget())
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(this));
}

void NoteNode::setFileName(const std::string& fileName)
{
    if (fileName == record.fileName)
        return;
    auto* tree = qobject_cast<NoteTree*>(treeWidget());
    if (tree)
        tree->m_names.remove(record.fileName);
    record.fileName = fileName;
    if (tree)
        tree->m_names.add(record.fileName);
}

QVariant NoteNode::data(int column, int role) const
{
    if (column == 0) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return bytesToScreen(m_caption);
        if (role == Qt::DecorationRole)
            return nodeIcon();
        if (role == Qt::AccessibleDescriptionRole) {
            // A screen reader says how deep the note is; it hears the
            // caption, and whether the node is expanded, from the tree.
            int level = 1;
            for (const QTreeWidgetItem* p = parent(); p; p = p->parent())
                ++level;
            return QCoreApplication::translate("NoteTree", "Level %1").arg(level);
        }
    }
    return QTreeWidgetItem::data(column, role);
}

NoteTree::NoteTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // The header is hidden, but Qt still offers it to assistive technology:
    // it must not read out as the column number "1".
    headerItem()->setText(0, QString());
    setIndentation(19);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // F2 is the window's Rename, which also leaves a read-only notebook alone.
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setUniformRowHeights(true);
    setDragEnabled(false);
    setAcceptDrops(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setItemDelegate(new DropHighlight(this));
    cursors().try_emplace(CursorNodeInsert, dragCursor(CursorNodeInsert, qApp->devicePixelRatio()));
    cursors().try_emplace(CursorNodeChild, dragCursor(CursorNodeChild, qApp->devicePixelRatio()));
    connect(this, &QTreeWidget::itemCollapsed, this, &NoteTree::nodeCollapsed);
    // Every way a node enters or leaves the tree passes through the model,
    // whoever adds or takes it.
    const QAbstractItemModel* m = model();
    connect(m, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) { countNames(parent, first, last, true); });
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) { countNames(parent, first, last, false); });
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_names.clear(); });
}

NoteTree::~NoteTree()
{
    // Nobody listens to a tree being torn down.
    blockSignals(true);
    model()->disconnect(this);
    removeAllNodes();
}

void NoteTree::countNames(const QModelIndex& parent, int first, int last, bool come)
{
    QTreeWidgetItem* under = parent.isValid() ? itemFromIndex(parent) : invisibleRootItem();
    if (!under)
        return;
    // Every node leaving at once: nothing is left to count.
    if (!come && under == invisibleRootItem() && first == 0 && last == under->childCount() - 1) {
        m_names.clear();
        return;
    }
    std::vector<const NoteNode*> nodes;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = first; i <= last && i < under->childCount(); ++i)
        stack.push_back(under->child(i));
    while (!stack.empty()) {
        QTreeWidgetItem* it = stack.back();
        stack.pop_back();
        ++m_nodesVisited;
        nodes.push_back(nodeOf(it));
        for (int i = it->childCount() - 1; i >= 0; --i)
            stack.push_back(it->child(i));
    }
    if (come) {
        m_names.reserve(nodes.size());
        for (const NoteNode* n : nodes)
            m_names.add(n->record.fileName);
    } else {
        for (const NoteNode* n : nodes)
            m_names.remove(n->record.fileName);
    }
}

int NoteTree::nodesNaming(const std::string& fileName) const
{
    return m_names.count(fileName);
}

bool NoteTree::fileNameHeldByOtherNode(const std::string& fileName, const NoteNode* except) const
{
    const int own = except && except->treeWidget() == this && except->record.fileName == fileName ? 1 : 0;
    return nodesNaming(fileName) > own;
}

void NoteTree::removeAllNodes()
{
    // One removal from the view for the whole tree, then the nodes go one by one.
    const QList<QTreeWidgetItem*> top = invisibleRootItem()->takeChildren();
    for (QTreeWidgetItem* node : top)
        deleteDetached(node);
}

void NoteTree::deleteDetached(QTreeWidgetItem* node)
{
    // Always the first child of the deepest node reached: a leaf, which takes
    // itself out of the front of its parent's list at no cost.
    std::vector<QTreeWidgetItem*> path;
    if (node)
        path.push_back(node);
    while (!path.empty()) {
        QTreeWidgetItem* it = path.back();
        if (it->childCount() > 0) {
            path.push_back(it->child(0));
            continue;
        }
        path.pop_back();
        delete it;
    }
}

void DetachedNodeDeleter::operator()(QTreeWidgetItem* node) const
{
    NoteTree::deleteDetached(node);
}

NoteNode* NoteTree::selected() const
{
    return static_cast<NoteNode*>(currentItem());
}

QTreeWidgetItem* NoteTree::nodeAt(const QPoint& p) const
{
    const int left = columnViewportPosition(0), width = columnWidth(0);
    if (width <= 0)
        return nullptr;
    return itemAt(std::clamp(p.x(), left, left + width - 1), p.y());
}

QMouseEvent NoteTree::onCaptionColumn(const QMouseEvent* e) const
{
    const int right = columnViewportPosition(0) + columnWidth(0) - 1;
    QPointF at = e->position();
    if (at.x() > right && columnWidth(0) > 0)
        at.setX(right);
    return QMouseEvent(e->type(), at, e->scenePosition(), e->globalPosition(), e->button(), e->buttons(),
                       e->modifiers(), e->pointingDevice());
}

void NoteTree::nodeCollapsed(QTreeWidgetItem* node)
{
    for (QTreeWidgetItem* p = currentItem() ? currentItem()->parent() : nullptr; p; p = p->parent()) {
        if (p == node) {
            // The ordinary switch: the note left is saved and the collapsed
            // node's note is loaded. When the save is refused the selection
            // stays where it was, and the node opens again to show it.
            setCurrentItem(node);
            if (currentItem() != node)
                node->setExpanded(true);
            return;
        }
    }
}

std::vector<NoteNode*> NoteTree::nodesInOrder() const
{
    std::vector<NoteNode*> out;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back(topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* it = stack.back();
        stack.pop_back();
        ++m_nodesVisited;
        out.push_back(nodeOf(it));
        for (int i = it->childCount() - 1; i >= 0; --i)
            stack.push_back(it->child(i));
    }
    return out;
}

std::vector<NoteNode*> NoteTree::subtreeInOrder(NoteNode* root) const
{
    std::vector<NoteNode*> out;
    std::vector<QTreeWidgetItem*> stack{root};
    while (!stack.empty()) {
        QTreeWidgetItem* it = stack.back();
        stack.pop_back();
        ++m_nodesVisited;
        out.push_back(nodeOf(it));
        for (int i = it->childCount() - 1; i >= 0; --i)
            stack.push_back(it->child(i));
    }
    return out;
}

std::vector<TreeRow> NoteTree::rowsWithout(const std::vector<NoteNode*>& leaving) const
{
    const std::unordered_set<const QTreeWidgetItem*> skip(leaving.begin(), leaving.end());
    std::vector<TreeRow> out;
    std::vector<std::pair<QTreeWidgetItem*, int>> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.emplace_back(topLevelItem(i), 0);
    while (!stack.empty()) {
        auto [it, depth] = stack.back();
        stack.pop_back();
        if (skip.count(it))
            continue; // with its subtree, which no walk passes then
        ++m_nodesVisited;
        const NoteNode* n = nodeOf(it);
        out.push_back({depth, n->caption(), n->record.fileName});
        for (int i = it->childCount() - 1; i >= 0; --i)
            stack.emplace_back(it->child(i), depth + 1);
    }
    return out;
}

std::vector<TreeRow> NoteTree::rows() const
{
    std::vector<TreeRow> out;
    std::vector<std::pair<QTreeWidgetItem*, int>> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.emplace_back(topLevelItem(i), 0);
    while (!stack.empty()) {
        auto [it, depth] = stack.back();
        stack.pop_back();
        ++m_nodesVisited;
        const NoteNode* n = nodeOf(it);
        out.push_back({depth, n->caption(), n->record.fileName});
        for (int i = it->childCount() - 1; i >= 0; --i)
            stack.emplace_back(it->child(i), depth + 1);
    }
    return out;
}

void NoteTree::setRows(const std::vector<TreeRow>& rows)
{
    removeAllNodes();
    clear();
    reshape(rows); // an empty tree: every node is new, none goes
}

namespace {

// Whether nodes, in tree order, stand where rows put them: the same file name
// at the same depth under the same parent, row by row.
bool hasShapeOf(const std::vector<NoteNode*>& nodes, const std::vector<TreeRow>& rows)
{
    if (nodes.size() != rows.size())
        return false;
    // In tree order a node's parent is on the path of the nodes before it.
    std::vector<const QTreeWidgetItem*> path;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const QTreeWidgetItem* parent = nodes[i]->parent();
        while (!path.empty() && path.back() != parent)
            path.pop_back();
        if (int(path.size()) != rows[i].depth || nodes[i]->record.fileName != rows[i].fileName)
            return false;
        path.push_back(nodes[i]);
    }
    return true;
}

} // namespace

std::vector<DetachedNode> NoteTree::reshape(const std::vector<TreeRow>& rows)
{
    QTreeWidgetItem* current = currentItem();
    const std::vector<NoteNode*> old = nodesInOrder();
    // Only captions changed (the commonest change from elsewhere): each node
    // would be matched with the row at its own place, so the captions are
    // changed where they are, and the view keeps its scrolling.
    if (hasShapeOf(old, rows)) {
        for (size_t i = 0; i < old.size(); ++i)
            if (old[i]->caption() != rows[i].caption)
                old[i]->setCaption(rows[i].caption);
        return {};
    }
    // The nodes by file name: the first in tree order is taken first, the next
    // of the same name follows in nextOfName. The names are the nodes' own.
    NameTable firstOfName(old.size());
    std::vector<int> nextOfName(old.size(), -1);
    std::vector<bool> expanded(old.size()), taken(old.size());
    for (size_t i = old.size(); i-- > 0;) {
        expanded[i] = old[i]->isExpanded();
        const auto [first, added] = firstOfName.insert(old[i]->record.fileName, int(i));
        if (!added) {
            nextOfName[i] = *first;
            *first = int(i);
        }
    }
    // Every node taken out and unlinked: one removal from the view. The
    // nodes are linked up detached and inserted in one call, much faster for
    // large trees than inserting them one by one into the view.
    invisibleRootItem()->takeChildren();
    for (NoteNode* n : old)
        n->takeChildren();
    m_dropTarget = nullptr;

    QList<QTreeWidgetItem*> top;
    std::vector<QTreeWidgetItem*> parents;
    std::vector<NoteNode*> placed;
    std::vector<int> placedFrom; // the index in old of each placed node, -1 for a new one
    placed.reserve(rows.size());
    placedFrom.reserve(rows.size());
    for (const TreeRow& r : rows) {
        NoteNode* n = nullptr;
        int from = -1;
        if (int* first = firstOfName.find(r.fileName); first && *first >= 0) {
            from = *first;
            *first = nextOfName[size_t(from)];
            taken[size_t(from)] = true;
            n = old[size_t(from)];
            if (n->caption() != r.caption)
                n->setCaption(r.caption);
        } else {
            n = new NoteNode(r.caption, r.fileName); // owned by its parent or the tree below
        }
        const size_t depth = std::min<size_t>(size_t(std::max(r.depth, 0)), parents.size());
        parents.resize(depth);
        if (depth == 0)
            top.append(n);
        else
            parents.back()->addChild(n);
        parents.push_back(n);
        placed.push_back(n);
        placedFrom.push_back(from);
    }
    addTopLevelItems(top);
    for (size_t i = 0; i < placed.size(); ++i)
        if (placedFrom[i] >= 0 && expanded[size_t(placedFrom[i])])
            placed[i]->setExpanded(true);

    std::vector<DetachedNode> gone;
    for (size_t i = 0; i < old.size(); ++i) {
        if (taken[i])
            continue;
        if (old[i] == current)
            current = nullptr;
        gone.emplace_back(old[i]);
    }
    if (current)
        setCurrentItem(current);
    return gone;
}

void NoteTree::editCaption(NoteNode* node)
{
    // Asked again while its caption is being edited, the edit simply goes on.
    if (!node || (isEditing() && m_editedNode == node))
        return;
    scrollToItem(node);
    editItem(node, 0);
}

QLineEdit* NoteTree::captionEditor() const
{
    return isEditing() ? qobject_cast<QLineEdit*>(indexWidget(currentIndex())) : nullptr;
}

void NoteTree::endCaptionEdit()
{
    if (QLineEdit* editor = captionEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool NoteTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool started = QTreeWidget::edit(index, trigger, event);
    if (started) {
        m_editedNode = nodeOf(itemFromIndex(index));
        if (auto* line = qobject_cast<QLineEdit*>(indexWidget(index))) {
            // The line's own limit counts characters; the caption's counts the
            // stored bytes, which is at least as many.
            const int from = line->selectionStart(), length = line->selectionLength();
            line->setMaxLength(maxRecordString);
            if (from >= 0)
                line->setSelection(from, length); // the new limit dropped it
            connect(line, &QLineEdit::textEdited, this, [this, line](const QString& text) { capCaptionEdit(line, text); });
        }
    }
    return started;
}

void NoteTree::capCaptionEdit(QLineEdit* line, const QString& text)
{
    const std::string bytes = screenToBytes(text);
    const std::string capped = capCaption(bytes);
    if (capped.size() == bytes.size())
        return;
    const int caret = line->cursorPosition();
    line->setText(bytesToScreen(capped));
    line->setCursorPosition(std::min(caret, int(line->text().size())));
    QToolTip::showText(line->mapToGlobal(QPoint(0, line->height())), captionCutNotice, line);
}

void NoteTree::commitData(QWidget* editor)
{
    // Only a confirmed edit arrives here (Enter or the editor losing the focus);
    // Esc closes the editor without committing.
    auto* line = qobject_cast<QLineEdit*>(editor);
    NoteNode* node = m_editedNode;
    m_editedNode = nullptr;
    if (line && node)
        emit captionEdited(node, line->text());
}

// ---- Drag and drop ---------------------------------------------------------
// Qt grabs the mouse for the widget that took a press until its release, so the
// moves and the release of a drag come here also when the pointer has left
// the tree. Positions are the viewport's.

void NoteTree::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    QTreeWidgetItem* node = nodeAt(p);
    if (e->button() == Qt::LeftButton) {
        if (!node) {
            // A press on empty space changes neither the selection nor the
            // current node: the highlighted row is always the note shown.
            if (!hasFocus())
                setFocus(Qt::MouseFocusReason);
            e->accept();
            return;
        }
        m_downX = p.x();
        m_downY = p.y();
        m_leftDown = true;
        QMouseEvent onRow = onCaptionColumn(e);
        QTreeWidget::mousePressEvent(&onRow); // selects the node: the note switch runs
        highlightCurrent();
        m_tracking = true;
        return;
    }
    if (e->button() == Qt::RightButton && node) {
        // The view itself never sees this press: it would start a selection
        // of its own, and a right drag moves nodes like a left one.
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        if (node != currentItem())
            setCurrentItem(node);
        m_downX = p.x();
        m_downY = p.y();
        m_rightDown = true;
        m_tracking = true;
        e->accept();
        return;
    }
    QTreeWidget::mousePressEvent(e);
}

void NoteTree::keyPressEvent(QKeyEvent* e)
{
    QTreeWidget::keyPressEvent(e);
    highlightCurrent();
}

void NoteTree::highlightCurrent()
{
    // A switch that was refused (the note left could not be saved) put the
    // current node back while the view went on to highlight the row it had
    // moved to; the highlight goes back to the current node.
    if (currentItem() && !currentItem()->isSelected())
        setCurrentItem(currentItem());
}

void NoteTree::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && !nodeAt(e->position().toPoint())) {
        e->accept();
        return;
    }
    QMouseEvent onRow = onCaptionColumn(e);
    QTreeWidget::mouseDoubleClickEvent(&onRow);
}

void NoteTree::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (m_tracking && (std::abs(p.x() - m_downX) >= dragDistance || std::abs(p.y() - m_downY) >= dragDistance)) {
        m_dragging = true;
        endCaptionEdit();
    }
    if (m_dragging)
        dragOverStep(viewport()->mapToGlobal(p));
    // With a button down the view would select the rows the pointer crosses,
    // and each of them would switch notes; it sees every move without buttons.
    QMouseEvent plain(e->type(), e->position(), e->scenePosition(), e->globalPosition(), Qt::NoButton, Qt::NoButton,
                      e->modifiers(), e->pointingDevice());
    QTreeWidget::mouseMoveEvent(&plain);
}

void NoteTree::mouseReleaseEvent(QMouseEvent* e)
{
    const bool left = e->button() == Qt::LeftButton;
    if (!left && e->button() != Qt::RightButton) {
        QTreeWidget::mouseReleaseEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    const bool pressWasOurs = left ? m_leftDown : m_rightDown;
    (left ? m_leftDown : m_rightDown) = false;
    m_tracking = false;
    const bool dropped = m_dragging;
    if (m_dragging) {
        m_dragging = false;
        dropStep(viewport()->mapToGlobal(p), left ? 0 : 1);
    }
    setAppCursor(CursorDefault);
    if (dropped) {
        // The view would take this release for a click on the row under the
        // pointer and might start a caption edit there.
        e->accept();
        return;
    }
    if (left) {
        // The release of a press on empty space is not the view's either.
        if (pressWasOurs)
            QTreeWidget::mouseReleaseEvent(e);
        else
            e->accept();
        return;
    }
    if (!pressWasOurs)
        QTreeWidget::mouseReleaseEvent(e);
    if (m_contextMenu)
        m_contextMenu->popup(viewport()->mapToGlobal(p));
    e->accept();
}

void NoteTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    drawRowHighlighted(painter, option, index);
    // The style shows the selection alike with and without the keyboard
    // focus: while the tree has the focus, a dotted frame around the current
    // node's caption says so.
    if (!hasFocus() || m_dropTarget || index != currentIndex())
        return;
    const QRect caption = visualRect(index).adjusted(0, 0, -1, -1);
    const bool selected = selectionModel()->isSelected(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(caption);
    painter->restore();
}

void NoteTree::drawRowHighlighted(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // While a drag shows a drop target, the whole row of the target is drawn
    // as selected (indent included) and the selected row is drawn plain.
    if (!m_dropTarget) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    QStyleOptionViewItem row = option;
    if (index.data(dropHighlightRole).toBool()) {
        row.state |= QStyle::State_Selected | QStyle::State_Active;
        QTreeWidget::drawRow(painter, row, index);
        return;
    }
    row.state &= ~QStyle::State_Selected;
    QTreeWidget::drawRow(painter, row, index);
    if (selectionModel()->isSelected(index)) {
        // The view draws the indent of a selected row from the selection
        // itself: it is drawn again, plain.
        const int left = columnViewportPosition(0);
        const QRect indent(left, option.rect.top(), visualRect(index).left() - left, option.rect.height());
        painter->fillRect(indent, palette().brush(QPalette::Base));
        drawBranches(painter, indent, index);
    }
}

void NoteTree::contextMenuEvent(QContextMenuEvent* e)
{
    // The menu of a right click opens at the release, once it is clear that the
    // button did not drag; only the keyboard's menu key opens it here.
    e->accept();
    if (e->reason() == QContextMenuEvent::Mouse || !m_contextMenu)
        return;
    const QRect row = currentItem() ? visualItemRect(currentItem()) : QRect();
    const QPoint at = row.isValid() && viewport()->rect().intersects(row) ? row.center() : QPoint(0, 0);
    m_contextMenu->popup(viewport()->mapToGlobal(at));
}

NoteTree* NoteTree::treeAt(const QPoint& global)
{
    // The viewport, the scroll bars and the frame all belong to the tree.
    for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget()) {
        if (auto* tree = qobject_cast<NoteTree*>(w))
            return tree;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void NoteTree::dragOverStep(const QPoint& global)
{
    bool accept = false;
    short cursor = CursorUnchosen;
    NoteTree* target = treeAt(global);
    if (target && target->m_onDragOver) {
        const QPoint p = target->viewport()->mapFromGlobal(global);
        target->m_onDragOver(this, p.x(), p.y(), accept, cursor);
        if (accept)
            m_lastTarget = target;
    } else {
        if (m_lastTarget && m_lastTarget->m_onDragOver) {
            bool ignored = false;
            short ignoredCursor = CursorUnchosen;
            m_lastTarget->m_onDragOver(this, -1, -1, ignored, ignoredCursor); // the drag has left it
        }
        m_lastTarget = nullptr;
        accept = false;
    }
    if (!accept)
        setAppCursor(CursorNo);
    else
        setAppCursor(cursor == CursorUnchosen ? CursorNodeInsert : cursor);
}

void NoteTree::dropStep(const QPoint& global, int button)
{
    NoteTree* target = treeAt(global);
    if (!target || !target->m_onDrop)
        return;
    const QPoint p = target->viewport()->mapFromGlobal(global);
    target->m_onDrop(this, p.x(), p.y(), button, appCursor());
}

void NoteTree::postPointerMove()
{
    // Made here rather than by moving the system's pointer: the drag goes on
    // from the pointer's present place, and nothing outside the program sees it.
    const QPoint global = QCursor::pos();
    const QPoint local = viewport()->mapFromGlobal(global);
    QCoreApplication::postEvent(viewport(), new QMouseEvent(QEvent::MouseMove, local, global, Qt::NoButton,
                                                            QGuiApplication::mouseButtons(),
                                                            QGuiApplication::keyboardModifiers()));
}

void NoteTree::setDropTarget(QTreeWidgetItem* node)
{
    if (node == m_dropTarget)
        return;
    QTreeWidgetItem* old = m_dropTarget;
    m_dropTarget = node;
    if (old)
        old->setData(0, dropHighlightRole, QVariant());
    if (node)
        node->setData(0, dropHighlightRole, true);
    // The selected row's look depends on whether there is a target at all.
    viewport()->update();
}

bool NoteTree::moveTo(NoteNode* node, QTreeWidgetItem* target, Attach mode)
{
    if (!node || !target)
        return false;
    for (QTreeWidgetItem* p = target; p; p = p->parent())
        if (p == node)
            return false;
    const bool wasCurrent = currentItem() == node;
    {
        // Taking the current node out moves the selection for a moment; the
        // tree's own signals stay quiet, so no note is saved or loaded.
        const QSignalBlocker quiet(this);
        if (QTreeWidgetItem* old = node->parent())
            old->takeChild(old->indexOfChild(node));
        else
            takeTopLevelItem(indexOfTopLevelItem(node));
        QTreeWidgetItem* parent = mode == Attach::AddChild ? target : target->parent();
        const int count = parent ? parent->childCount() : topLevelItemCount();
        const int index = mode != Attach::Insert ? count
                          : parent                ? parent->indexOfChild(target)
                                                  : indexOfTopLevelItem(target);
        if (parent)
            parent->insertChild(index, node);
        else
            insertTopLevelItem(index, node);
        if (wasCurrent)
            setCurrentItem(node);
        if (parent)
            parent->setExpanded(true);
    }
    return true;
}
