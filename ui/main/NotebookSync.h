// Keeps the notebook whole when other programs write it too (a sync tool
// bringing another machine's changes, a file restored from the desktop's
// trash, a second machine's Quillet):
//   - a tree file put in place by another program is merged with Quillet's
//     tree (mergeTrees) before anything is written over it, and the merged
//     tree is shown;
//   - the tree file's conflict copies a sync tool leaves are merged in and go
//     to the trash;
//   - every note file no node names gets a node in the top-level folder
//     "Found Notes";
//   - a node kept or found only because its file was there goes again when
//     the file goes while nobody touched the node.
// Changes are taken once the folders have been quiet for a moment, and never
// while a caption is edited, a node is dragged or a box is open.
#pragma once
#include "core/tree/NameTable.h"

#include <QElapsedTimer>
#include <QObject>

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

class QTimer;
class QWidget;
class NoteSession;
class NoteTree;
struct TreeRow;

class NotebookSync : public QObject {
    Q_OBJECT
public:
    NotebookSync(QWidget* window, NoteSession* session, NoteTree* tree);

    // Right after the tree was loaded: the tree's conflict copies and the
    // note files no node names.
    void startUp();
    // Trees kept in rescue files at an earlier forced end, merged in.
    void mergeRescuedTrees(const std::vector<std::string>& paths);

    // Merges a tree another program put into the tree file since Quillet last
    // read or wrote it. Called before every write.
    enum class DiskTree {
        Same,       // the file is as Quillet last read or wrote it (or gone)
        Taken,      // another program's tree was merged in
        Unreadable, // another program's file cannot be read whole now
    };
    DiskTree takeDiskTree();
    // Gives every note file no node names its node under "Found Notes", and
    // writes the tree when there were such files.
    void findNotes();

    // The watch saw an entry of the notebook folder change, or one of the
    // notes folder (name, or empty when anything may have changed): the work
    // is done once the folders are quiet. A change to a file a node names
    // (every save of Quillet's own) or to a hidden file asks for none.
    void notebookEntryChanged(const std::string& name);
    void noteFilesChanged(const std::string& name = {});
    // Does the work a change asked for now, as the quiet moment would.
    void settleNow();

    // How long the folders must be quiet before a change is taken, and the
    // longest a change waits while they are not.
    static constexpr int quietMs = 400;
    static constexpr int longestWaitMs = 3000;

private:
    bool busy() const;
    void schedule();
    void settle();
    void mergeConflictCopies();
    void dropVanishedNodes();
    // Shows rows as the tree, keeping every node that stays as it is.
    void applyRows(const std::vector<TreeRow>& rows);
    // Remembers the names the tree held as last read or written.
    void noteNamesHeld();
    // The nodes of these file names, where the files exist, go again once
    // their files go while nobody touched them: nodes kept only for their
    // files, and nodes ours kept that the other tree lacked.
    void watchForFiles(const std::vector<std::string>& names);
    // Writes the tree (the file it replaces kept as ztree.dat.bak when asked);
    // a failure is left for the next save to meet again.
    void writeMerged(bool keepReplaced);

    QWidget* m_window;
    NoteSession* m_session;
    NoteTree* m_tree;
    QTimer* m_quiet;
    QElapsedTimer m_waiting; // since the first change not yet taken
    bool m_treeDue = false;
    bool m_notesDue = false;
    bool m_working = false;
    // Nodes there only for their files: file name to the caption they got.
    std::unordered_map<std::string, std::string> m_forFile;
    // Every file name a tree held as read or written in this run: a tree
    // from elsewhere that names one of them without its file names a note
    // removed or renamed here since.
    NameTable m_namesHeld;               // over m_heldNames
    std::deque<std::string> m_heldNames; // in place while the table points at them
    unsigned m_namesGeneration = ~0u;
};
