#include "ui/main/TreeCommands.h"

#include "core/platform/Encoding.h"
#include "core/platform/FileSystem.h"
#include "core/platform/TerminationSignals.h"
#include "core/platform/Trash.h"
#include "core/storage/NoteFile.h"
#include "core/storage/RecordFile.h"
#include "core/storage/TreeFile.h"
#include "core/tree/TreeDrop.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/QuestionBox.h"
#include "ui/main/LongCommand.h"
#include "ui/main/NoteSession.h"
#include "ui/main/NotebookSync.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include <unistd.h>

namespace {

// Detaches a node with its subtree from the tree; the caller owns it then.
QTreeWidgetItem* takeNode(NoteTree* tree, NoteNode* node)
{
    if (QTreeWidgetItem* parent = node->parent())
        return parent->takeChild(parent->indexOfChild(node));
    return tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
}

} // namespace

TreeCommands::TreeCommands(QWidget* window, NoteTree* tree, NoteSession* session)
    : QObject(window), m_window(window), m_tree(tree), m_session(session)
{
    m_expandTimer = new QTimer(this);
    m_expandTimer->setObjectName(QStringLiteral("expandTimer"));
    m_expandTimer->setInterval(1000);
    connect(m_expandTimer, &QTimer::timeout, this, &TreeCommands::expandHoveredNode);
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setObjectName(QStringLiteral("scrollTimer"));
    m_scrollTimer->setInterval(400);
    connect(m_scrollTimer, &QTimer::timeout, this, &TreeCommands::scrollStep);
    m_tree->m_onDragOver = std::bind_front(&TreeCommands::dragOver, this);
    m_tree->m_onDrop = std::bind_front(&TreeCommands::drop, this);
    connect(m_tree, &NoteTree::captionEdited, this, &TreeCommands::captionEdited);
}

void TreeCommands::newNote()
{
    if (m_session->readOnly())
        return; // a read-only notebook's tree and files stay as they are
    m_tree->endCaptionEdit();
    m_tree->setFocus();
    NoteNode* node = m_session->addNote(m_tree->selected(), screenToBytes(tr("New Folder")));
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    m_tree->scrollToItem(node);
    m_tree->setCurrentItem(node);
    if (m_tree->selected() != node) {
        // The note being left could not be saved and stays selected; the new
        // node is taken back out.
        const DetachedNode gone(takeNode(m_tree, node));
        return;
    }
    m_session->holdEmptyNote(node);
    m_tree->editCaption(node);
}

void TreeCommands::renameNote()
{
    if (m_session->readOnly())
        return; // a read-only notebook's tree and files stay as they are
    if (NoteNode* n = m_tree->selected())
        m_tree->editCaption(n);
}

void TreeCommands::captionEdited(NoteNode* node, const QString& text)
{
    if (m_session->readOnly())
        return; // a read-only notebook's tree and files stay as they are
    // A caption the user left as it was keeps its bytes.
    // Cut to what the tree file can hold: the edit line already keeps to it.
    std::string caption = text == bytesToScreen(node->caption()) ? node->caption() : capCaption(screenToBytes(text));
    if (caption.empty())
        caption = screenToBytes(tr("New Folder"));
    node->setCaption(caption);
    // The node is not selected only when the edit was confirmed by selecting
    // another node: the tree commits the edit once the selection has moved, and
    // selecting the node back from here would save the text of one note into
    // the other's file. The selection stays where the user put it.

    // The node's own file counts as existing, so confirming an unchanged caption
    // moves the note to the next free numbered name.
    // The name keeps the caption's bytes, accented Windows-1252 letters included:
    // note files are opened by their byte path.
    const std::string textFiles = m_session->locations().textFilesPath;
    const std::string newName = freeFileName(fileNameBase(caption), textFiles, [&](const std::string& s) {
        return m_session->fileNameHeldByOtherNode(s, node);
    });
    // The new name is given before the tree names it and the old one goes only
    // after, so a crash at any moment leaves the tree naming a file with the
    // text. A file another node also names stays that node's, and this node
    // gets a copy of its own.
    const std::string oldName = node->record.fileName;
    const bool shared = m_session->fileNameHeldByOtherNode(oldName, node);
    try {
        renameNoteFile(textFiles, oldName, newName, shared, shared, [&] {
            node->setFileName(newName);
            try {
                m_session->writeTree();
            } catch (...) {
                node->setFileName(oldName);
                throw;
            }
        });
    } catch (const RecordFileError&) {
        // A failed tree save is not reported; the note keeps its old file.
    } catch (const NoteFileError& e) {
        showErrorBox(m_window, bytesToScreen(e.what()));
        m_session->saveTree();
    }
    if (m_tree->selected() == node)
        m_session->showNotePath(node);
}

void TreeCommands::deleteNote()
{
    if (m_session->readOnly())
        return; // a read-only notebook's tree and files stay as they are
    m_tree->endCaptionEdit(); // the question names the caption as confirmed
    NoteNode* n = m_tree->selected();
    if (!n)
        return;
    QuestionBox box(m_window);
    box.m_host = m_window;
    box.setWindowTitle(tr("Quillet - Delete"));
    box.m_question->setText((n->childCount() > 0 ? tr("Delete file \"%1\" and all files inside it?") : tr("Delete file \"%1\"?"))
                                .arg(bytesToScreen(n->caption())));
    if (box.exec() != 1 || m_session->closing() || m_tree->selected() != n)
        return;
    removeNode(n);
}

namespace {

// What became of one node's file in a delete.
enum class FileFate {
    Gone,       // in the trash, deleted for good, never made, or another node's: the node goes
    Waiting,    // no trash can take it: waits for the user's word
    Stays,      // cannot be removed, or the user kept it: the node stays
};

} // namespace

void TreeCommands::removeNode(NoteNode* node)
{
    // The tree file stops naming the notes before their files go, so a crash
    // in between never leaves it naming a note that a later start would make
    // again as an empty file. A merge of another program's tree may change
    // the tree, so the subtree is taken after it.
    if (NotebookSync* sync = m_session->sync())
        sync->takeDiskTree();
    if (m_tree->selected() != node)
        return; // the tree merged in has no such note any more
    const std::vector<NoteNode*> subtree = m_tree->subtreeInOrder(node); // pre-order
    std::unordered_map<const NoteNode*, FileFate> fate;
    fate.reserve(subtree.size());
    const auto childStays = [&fate](const NoteNode* n) {
        for (int i = 0; i < n->childCount(); ++i)
            if (fate[NoteTree::nodeOf(n->child(i))] != FileFate::Gone)
                return true;
        return false;
    };
    m_session->saveTreeRows(m_tree->rowsWithout({node}));

    // A file a node outside the subtree also names holds that node's text and
    // stays. The tree counts every name it holds; only a name held more than
    // once needs the subtree's own count.
    std::unordered_map<std::string, int> sharedInSubtree;
    if (m_tree->anyFileNameShared())
        for (const NoteNode* n : subtree)
            if (m_tree->nodesNaming(n->record.fileName) > 1)
                ++sharedInSubtree[n->record.fileName];
    const auto namedElsewhere = [&](const std::string& name) {
        const auto it = sharedInSubtree.find(name);
        return it != sharedInSubtree.end() && m_tree->nodesNaming(name) > it->second;
    };

    // Tens of thousands of files take a while: the window stays served until
    // the Delete is over.
    LongCommand served(m_session);
    // Children before their parents: a node stays when a child of it does.
    // The folder of the notes and the trash are looked into once, and synced
    // once at the end.
    FolderEntries notes(m_session->locations().textFilesPath);
    notes.expectLookups(subtree.size());
    // The nodes with a file of their own to remove: a file a remaining node
    // also names holds that node's text and stays. Looked up once, in the
    // order the first pass below goes, which the trash is told so that it
    // readies the files some at a time.
    std::unordered_set<const NoteNode*> ownFile;
    TrashMover trash;
    {
        std::vector<std::string> expected;
        expected.reserve(subtree.size());
        for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
            if (!namedElsewhere((*it)->record.fileName) && notes.entryExists((*it)->record.fileName)) {
                ownFile.insert(*it);
                expected.push_back(m_session->notePath(*it));
            }
            served.serve();
        }
        trash.expect(std::move(expected));
    }
    // A termination signal stops the removal between two files: what has not
    // gone yet stays in the tree, and the program ends the ordinary way.
    bool stopped = false;
    std::vector<std::string> problems;
    std::vector<const NoteNode*> waiting;
    std::unordered_set<const NoteNode*> waitingForWord;
    const auto removeFile = [&](const NoteNode* n, bool forGood) {
        if (!ownFile.count(n))
            return FileFate::Gone;
        if (stopped || terminationRequested()) {
            stopped = true;
            return FileFate::Stays;
        }
        const std::string path = m_session->notePath(n);
        if (forGood) {
            if (::unlink(path.c_str()) == 0)
                return FileFate::Gone;
            problems.push_back(userMessage(tr("Cannot delete file %1: %2."), {path, std::strerror(errno)}));
            return FileFate::Stays;
        }
        const TrashResult trashed = trash.move(path);
        switch (trashed.outcome) {
        case TrashOutcome::Trashed:
            return FileFate::Gone;
        case TrashOutcome::NoTrash:
            return FileFate::Waiting;
        case TrashOutcome::CannotRemove:
            break;
        }
        problems.push_back(userMessage(tr("Cannot delete file %1: %2."), {path, std::strerror(trashed.error)}));
        return FileFate::Stays;
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        NoteNode* n = *it;
        if (childStays(n)) {
            fate[n] = FileFate::Waiting; // decided with its children's files
            continue;
        }
        fate[n] = removeFile(n, false);
        if (fate[n] == FileFate::Waiting) {
            waiting.push_back(n);
            waitingForWord.insert(n);
        }
        served.serve();
    }
    QApplication::restoreOverrideCursor();

    // Nothing is deleted for good without the user's word.
    bool forGood = false;
    if (!waiting.empty() && !stopped) {
        QuestionBox box(m_window);
        box.m_host = m_window;
        box.setWindowTitle(tr("Quillet - Delete"));
        box.m_question->setText(
            waiting.size() == 1 && waiting.front() == node
                ? tr("The note \"%1\" cannot be moved to the trash. Delete it for good?").arg(bytesToScreen(node->caption()))
                : tr("The notes of \"%1\" cannot be moved to the trash. Delete them for good?")
                      .arg(bytesToScreen(node->caption())));
        const LongCommand::Asking asking(served);
        forGood = box.exec() == 1 && !m_session->closing();
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        NoteNode* n = *it;
        if (fate[n] != FileFate::Waiting)
            continue;
        if (childStays(n)) {
            fate[n] = FileFate::Stays;
            continue;
        }
        // A parent waited for its children; its own file may have a trash.
        FileFate f = waitingForWord.count(n) ? FileFate::Waiting : removeFile(n, false);
        if (f == FileFate::Waiting)
            f = forGood ? removeFile(n, true) : FileFate::Stays;
        fate[n] = f;
        served.serve();
    }

    // The nodes whose files went leave the tree; one that stays keeps the
    // editor's text for it.
    std::vector<NoteNode*> gone;
    for (NoteNode* n : subtree)
        if (fate[n] == FileFate::Gone)
            gone.push_back(n);
    m_session->releaseNodes(gone);
    // A node whose parent goes goes with it: only the tops of what goes are
    // taken out, each whole while its nodes are whole (the tree moves the
    // selection then, and the switch it runs must still see the node it leaves).
    std::vector<NoteNode*> tops;
    for (NoteNode* n : gone) {
        const auto* parent = NoteTree::nodeOf(n->parent());
        if (n == node || fate[parent] != FileFate::Gone)
            tops.push_back(n);
    }
    takeNodes(tops);
    if (gone.size() != subtree.size())
        m_session->saveTree();
    if (!problems.empty()) {
        std::string text;
        for (const std::string& p : problems)
            text += p + "\n";
        const LongCommand::Asking asking(served);
        showErrorBox(m_window, bytesToScreen(text) + tr("\nTheir notes stay in the tree."));
    }
}

void TreeCommands::takeNodes(const std::vector<NoteNode*>& nodes)
{
    // A node that stays while many children of its go gives them up together:
    // taken one by one, each would first be looked for among its siblings.
    std::unordered_map<QTreeWidgetItem*, std::unordered_set<QTreeWidgetItem*>> byParent;
    for (NoteNode* n : nodes) {
        if (QTreeWidgetItem* parent = n->parent())
            byParent[parent].insert(n);
        else
            const DetachedNode taken(takeNode(m_tree, n));
    }
    for (auto& [parent, children] : byParent) {
        std::vector<DetachedNode> taken;
        if (int(children.size()) == parent->childCount()) {
            for (QTreeWidgetItem* child : parent->takeChildren())
                taken.emplace_back(child);
            continue;
        }
        for (int i = parent->childCount() - 1; i >= 0; --i)
            if (children.count(parent->child(i)))
                taken.emplace_back(parent->takeChild(i));
    }
}

void TreeCommands::dragOver(QObject* source, int x, int y, bool& accept, short& cursor)
{
    accept = true;
    if (source != m_tree)
        return; // a drag from another tree is accepted but dropped nowhere

    // One scroll step when a drag-over starts the timer in an edge zone; the
    // fresh drag-over that step makes stops it again.
    if (scrollZoneAt(y, m_tree->height()) == ScrollZone::None) {
        m_scrollTimer->stop();
    } else if (m_scrollTimer->isActive()) {
        m_scrollTimer->stop();
    } else {
        m_scrollUp = scrollZoneAt(y, m_tree->height()) == ScrollZone::Top;
        m_scrollTimer->start();
        scrollStep();
    }

    NoteNode* n = x == -1 && y == -1 ? nullptr : NoteTree::nodeOf(m_tree->nodeAt(QPoint(x, y)));
    if (n) {
        cursor = dropCursorAt(y, m_tree->visualItemRect(n).top());
        // Another node restarts the one-second count; the same node does not.
        if (n != m_expandNode)
            m_expandTimer->stop();
        if (!m_expandTimer->isActive()) {
            m_expandTimer->start();
            m_expandNode = n;
        }
    } else {
        m_expandTimer->stop();
        m_expandNode = nullptr;
    }
    m_tree->setDropTarget(n);
}

void TreeCommands::drop(QObject* source, int x, int y, int button, short cursor)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    Q_UNUSED(button);
    m_expandTimer->stop();
    m_expandNode = nullptr;
    if (m_session->readOnly())
        return;
    // The drag is over: a scroll step still due would only move the rows.
    m_scrollTimer->stop();
    NoteNode* target = NoteTree::nodeOf(m_tree->dropTarget());
    m_tree->setDropTarget(nullptr);
    NoteNode* dragged = m_tree->selected();
    if (source != m_tree || !dragged || dragged == target)
        return;

    const bool wasExpanded = dragged->isExpanded();
    switch (dropPlaceFor(target != nullptr, cursor)) {
    case DropPlace::EndOfTopLevel:
        m_tree->moveTo(dragged, m_tree->topLevelItem(0), NoteTree::Attach::Add);
        break;
    case DropPlace::LastChild:
        m_tree->moveTo(dragged, target, NoteTree::Attach::AddChild);
        break;
    case DropPlace::Before:
        m_tree->moveTo(dragged, target, NoteTree::Attach::Insert);
        break;
    }
    if (wasExpanded)
        dragged->setExpanded(true);
    // Written also when the node could not move (a drop into its own subtree).
    m_session->saveTree();
}

void TreeCommands::expandHoveredNode()
{
    if (m_expandNode)
        m_expandNode->setExpanded(true);
}

void TreeCommands::scrollStep()
{
    if (QTreeWidgetItem* first = m_tree->itemAt(0, 0)) {
        if (QTreeWidgetItem* to = m_scrollUp ? m_tree->itemAbove(first) : m_tree->itemBelow(first))
            m_tree->scrollToItem(to, QAbstractItemView::PositionAtTop);
    }
    m_tree->postPointerMove();
}
