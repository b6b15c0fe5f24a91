#include "ui/main/NotebookSync.h"

#include "core/platform/FileSystem.h"
#include "core/platform/Trash.h"
#include "core/storage/FoundFiles.h"
#include "core/storage/RecordFile.h"
#include "core/storage/TreeFile.h"
#include "core/tree/TreeMerge.h"
#include "ui/controls/NoteTree.h"
#include "ui/main/NoteSession.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <unordered_set>

NotebookSync::NotebookSync(QWidget* window, NoteSession* session, NoteTree* tree)
    : QObject(window), m_window(window), m_session(session), m_tree(tree)
{
    m_quiet = new QTimer(this);
    m_quiet->setObjectName(QStringLiteral("notebookQuietTimer"));
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(quietMs);
    connect(m_quiet, &QTimer::timeout, this, &NotebookSync::settle);
    session->setSync(this);
}

void NotebookSync::startUp()
{
    if (m_session->readOnly())
        return;
    mergeConflictCopies();
    findNotes();
}

bool NotebookSync::busy() const
{
    return m_working || m_session->longCommandRunning() || m_tree->isEditing() || m_tree->dragging() || m_tree->tracking()
           || QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

void NotebookSync::notebookEntryChanged(const std::string& name)
{
    const std::string tree = m_session->locations().treePath;
    const std::string treeName = tree.substr(tree.find_last_of('/') + 1);
    if (name.empty() || name == treeName || name.rfind("ztree", 0) == 0) {
        m_treeDue = true;
        schedule();
    } else if (name == "Text Files") {
        m_notesDue = true;
        schedule();
    }
}

void NotebookSync::noteFilesChanged(const std::string& name)
{
    if (!name.empty()) {
        if (name[0] == '.')
            return; // a file being written aside, by Quillet or a sync tool
        // Only a file that came and no node names, or one a node is kept for
        // that went, asks for work.
        if (!m_forFile.count(name)
            && (m_tree->nodesNaming(name) > 0 || !pathExists(m_session->locations().textFilesPath + name)))
            return;
    }
    m_notesDue = true;
    schedule();
}

void NotebookSync::schedule()
{
    if (!m_waiting.isValid())
        m_waiting.start();
    // Each change restarts the quiet time, but no change waits for ever.
    if (m_waiting.elapsed() < longestWaitMs || !m_quiet->isActive())
        m_quiet->start();
}

void NotebookSync::settleNow()
{
    m_quiet->stop();
    settle();
}

void NotebookSync::settle()
{
    if (busy()) {
        m_quiet->start(); // later, once the edit, the drag or the box is over
        return;
    }
    m_waiting.invalidate();
    if (m_session->readOnly())
        return;
    if (m_treeDue) {
        m_treeDue = false;
        mergeConflictCopies();
        takeDiskTree();
    }
    if (m_notesDue) {
        m_notesDue = false;
        dropVanishedNodes();
        findNotes();
    }
}

NotebookSync::DiskTree NotebookSync::takeDiskTree()
{
    if (m_working || m_session->readOnly())
        return DiskTree::Same;
    TreeStore& store = m_session->treeStore();
    if (!store.changedOnDisk())
        return DiskTree::Same;
    const TreeLoad disk = store.read();
    // A file that cannot be read whole now (locked, damaged, being written in
    // place) is looked at again later; a save meanwhile keeps a copy of it.
    if (disk.openError != 0 || !disk.complete) {
        m_treeDue = true;
        schedule();
        return DiskTree::Unreadable;
    }
    const QScopedValueRollback working(m_working, true);
    // Text typed here is never lost: saved now, its file keeps its node, and
    // that node is Quillet's change to write.
    std::string typedInto;
    if (m_session->heldNoteEdited() && m_session->saveCurrentNote() && m_session->heldNode())
        typedInto = m_session->heldNode()->record.fileName;

    noteNamesHeld();
    const std::vector<TreeRow> ours = m_tree->rows();
    bool changedHere = ours != store.base();
    const std::string textFiles = m_session->locations().textFilesPath;
    const TreeMergeResult merged = mergeTrees(
        store.base(), ours, disk.rows, [&](const std::string& name) { return pathExists(textFiles + name); },
        [this](const std::string& name) { return m_namesHeld.find(name) != nullptr; });
    std::vector<std::string> keptForFile;
    for (const std::string& name : merged.keptForFile) {
        if (name == typedInto)
            changedHere = true;
        else
            keptForFile.push_back(name);
    }
    if (merged.rows != ours)
        applyRows(merged.rows);
    watchForFiles(keptForFile);
    watchForFiles(merged.lackedByTheirs);
    if (changedHere) {
        // Both sides changed: the merged tree goes in, the tree it replaces
        // is kept beside it.
        writeMerged(true);
    } else {
        // Nothing of Quillet's own to add: the file stays as the other
        // program wrote it.
        store.adopt(disk);
    }
    return DiskTree::Taken;
}

void NotebookSync::noteNamesHeld()
{
    const TreeStore& store = m_session->treeStore();
    if (store.generation() == m_namesGeneration)
        return;
    m_namesGeneration = store.generation();
    for (const TreeRow& r : store.base()) {
        if (m_namesHeld.find(r.fileName))
            continue;
        m_heldNames.push_back(r.fileName);
        m_namesHeld.insert(m_heldNames.back(), 0);
    }
}

void NotebookSync::watchForFiles(const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    std::unordered_map<std::string, std::string> captions;
    for (const TreeRow& r : m_tree->rows())
        captions.emplace(r.fileName, r.caption);
    const std::string textFiles = m_session->locations().textFilesPath;
    for (const std::string& name : names)
        if (const auto it = captions.find(name); it != captions.end() && pathExists(textFiles + name))
            m_forFile.emplace(name, it->second);
}

void NotebookSync::writeMerged(bool keepReplaced)
{
    noteNamesHeld();
    const std::string treePath = m_session->locations().treePath;
    if (keepReplaced && pathExists(treePath) && backUpTreeFile(treePath))
        return; // no copy of what would be replaced: the next save tries again
    try {
        m_session->treeStore().write(m_tree->rows());
    } catch (const RecordFileError&) {
        // Written at the next save, which reports a failure where one is reported.
    }
}

void NotebookSync::mergeConflictCopies()
{
    const std::string dir = m_session->locations().notebookDir;
    const std::string textFiles = m_session->locations().textFilesPath;
    for (const std::string& name : treeConflictCopies(dir)) {
        const TreeLoad copy = readTreeFile(dir + name);
        if (copy.openError != 0)
            continue;
        // No common past: every node of either tree is kept.
        const std::vector<TreeRow> ours = m_tree->rows();
        const TreeMergeResult merged = mergeTrees(
            {}, ours, copy.rows, [&](const std::string& n) { return pathExists(textFiles + n); },
            [](const std::string&) { return true; });
        if (merged.rows != ours) {
            const QScopedValueRollback working(m_working, true);
            applyRows(merged.rows);
            writeMerged(false);
        }
        watchForFiles(merged.lackedByTheirs);
        // Taken in: the copy goes to the trash, from where it can be had back.
        moveToTrash(dir + name);
    }
}

void NotebookSync::mergeRescuedTrees(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        if (m_session->readOnly())
            return;
        const TreeLoad rescued = readTreeFile(path);
        if (rescued.rows.empty())
            continue;
        // The rescued tree is the newer one: what it changed against the
        // tree file holds, and nothing whose note file exists is dropped.
        const std::vector<TreeRow> ours = m_tree->rows();
        const std::string textFiles = m_session->locations().textFilesPath;
        const TreeMergeResult merged
            = mergeTrees(ours, rescued.rows, ours, [&](const std::string& n) { return pathExists(textFiles + n); });
        if (merged.rows == ours)
            continue;
        const QScopedValueRollback working(m_working, true);
        applyRows(merged.rows);
        writeMerged(true);
    }
}

void NotebookSync::findNotes()
{
    if (m_session->readOnly() || m_working)
        return;
    const std::vector<std::string> found = unnamedNoteFiles(
        m_session->locations().textFilesPath, [this](const std::string& name) { return m_tree->nodesNaming(name) > 0; });
    if (found.empty())
        return;
    NoteNode* folder = nullptr;
    for (int i = 0; i < m_tree->topLevelItemCount() && !folder; ++i)
        if (NoteNode* n = NoteTree::nodeOf(m_tree->topLevelItem(i)); n->caption() == foundNotesCaption)
            folder = n;
    if (!folder)
        folder = m_session->addNote(nullptr, foundNotesCaption);
    for (const std::string& name : found) {
        const std::string caption = foundNoteCaption(name);
        folder->addChild(new NoteNode(caption, name)); // owned by the folder
        m_forFile.emplace(name, caption);
    }
    // A tree that did not have a node before now has one: the first is shown.
    if (!m_tree->currentItem())
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_session->saveTree();
}

void NotebookSync::dropVanishedNodes()
{
    if (m_forFile.empty())
        return;
    const std::string textFiles = m_session->locations().textFilesPath;
    std::vector<NoteNode*> vanished;
    for (NoteNode* n : m_tree->nodesInOrder()) {
        const auto it = m_forFile.find(n->record.fileName);
        if (it == m_forFile.end() || pathExists(textFiles + n->record.fileName))
            continue;
        // Renamed, given children or typed into here: the user's now.
        const bool touched = n->caption() != it->second || n->childCount() > 0
                             || (n == m_session->heldNode() && m_session->heldNoteEdited());
        if (!touched)
            vanished.push_back(n);
        m_forFile.erase(it);
    }
    if (vanished.empty())
        return;
    std::vector<TreeRow> rows;
    std::unordered_set<const NoteNode*> drop(vanished.begin(), vanished.end());
    const std::vector<NoteNode*> nodes = m_tree->nodesInOrder();
    const std::vector<TreeRow> all = m_tree->rows();
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!drop.count(nodes[i]))
            rows.push_back(all[i]);
    std::unordered_set<std::string> names;
    for (const NoteNode* n : vanished)
        names.insert(n->record.fileName);
    const std::vector<TreeRow>& base = m_session->treeStore().base();
    const bool onDisk = std::any_of(base.begin(), base.end(), [&](const TreeRow& r) { return names.count(r.fileName); });
    applyRows(rows);
    if (onDisk)
        m_session->saveTree();
}

void NotebookSync::applyRows(const std::vector<TreeRow>& rows)
{
    NoteNode* held = m_session->heldNode();
    NoteNode* selected = m_tree->selected();
    std::vector<DetachedNode> gone;
    {
        const QSignalBlocker quiet(m_tree);
        gone = m_tree->reshape(rows);
    }
    const auto removed = [&gone](const NoteNode* n) {
        return n && std::any_of(gone.begin(), gone.end(), [n](const DetachedNode& g) { return g.get() == n; });
    };
    // The held note's text was saved before if it was typed into; a note
    // that left the tree takes nothing along.
    if (removed(held))
        m_session->dropHeldNode();
    if (removed(selected) || (!m_tree->currentItem() && m_tree->topLevelItemCount() > 0)) {
        // Another note is shown the ordinary way.
        if (m_tree->topLevelItemCount() > 0)
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
    }
}
