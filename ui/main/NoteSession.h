// Which note the editor holds, and the protocol that keeps each note's text in
// its own file: the note left is saved before another is selected, the next
// one is loaded only when the posted load event is handled, and only the text
// loaded for a node is ever saved into that node's file. Also the tree file's
// load and save, and the autosave.
#pragma once
#include "core/storage/DataLocations.h"
#include "core/storage/NoteFile.h"
#include "core/storage/TreeStore.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <optional>
#include <string>
#include <vector>

class FileWatch;
class NotebookSync;
class QLabel;
class QPlainTextEdit;
class QTimer;
struct stat;
class QTreeWidgetItem;
class QWidget;
class NoteFileError;
class NoteNode;
class NoteTree;

// Posted when the selection has moved to another note; its text is loaded
// when the event is handled, not before.
constexpr QEvent::Type NoteSelectedEventType = QEvent::Type(1125);

class NoteSession : public QObject {
    Q_OBJECT
public:
    // window is the parent of the error boxes. The widgets stay the window's.
    NoteSession(QWidget* window, NoteTree* tree, QPlainTextEdit* editor, QLabel* statusLabel,
                const DataLocations& locations);
    ~NoteSession() override; // a read-only notebook's refusal of writes ends with its session

    const DataLocations& locations() const { return m_locations; }
    std::string notePath(const NoteNode* node) const;

    // The node whose text the editor holds: the selected node once its load has
    // run; none after its removal.
    NoteNode* heldNode() const { return m_heldNode; }

    // The window is closing: no note file is removed from here on.
    bool closing() const { return m_closing; }
    void setClosing(bool closing) { m_closing = closing; }
    // A close that cannot be refused: nobody may be there to answer a box.
    void setForcedClose() { m_forcedClose = true; }

    // Reads the tree file, or makes the default folders when there is none,
    // and selects the first node. A notebook that cannot be written is made
    // read-only here (readOnlyReason).
    void loadTree();
    // Writes the tree file when it needs it (the tree differs from the file,
    // or the file is missing). A failed write is not shown, only returned as
    // its message. A tree file that was not read whole is first kept in its
    // backup; when that fails the tree file is not replaced and the user is
    // told (the caller alone tells it during a forced close).
    std::optional<std::string> saveTree();
    // Why the notebook was opened read-only (the message for the user), or
    // empty; while read-only, no note, tree or other file is written.
    const std::string& readOnlyReason() const { return m_readOnlyReason; }
    bool readOnly() const { return !m_readOnlyReason.empty(); }
    // Writes rows as the tree file, as they are (a delete writes the tree
    // without the notes it removes before their files go). A failure is
    // returned as its message.
    std::optional<std::string> saveTreeRows(std::vector<TreeRow> rows);
    // Writes the tree file, unless it already holds this tree; a tree another
    // program put there since is merged in first. Throws RecordFileError.
    void writeTree();
    // The tree file as last read or written.
    TreeStore& treeStore() { return m_treeStore; }
    // The part that keeps the tree in step with other programs' changes;
    // none until the window sets it.
    void setSync(NotebookSync* sync) { m_sync = sync; }
    NotebookSync* sync() const { return m_sync; }
    // The watch on the notebook folder, its notes folder and the held note.
    FileWatch* watch() const { return m_watch; }
    // Adds a node with a free file name for caption, as the last child of
    // parent or at the end of the top level.
    NoteNode* addNote(NoteNode* parent, const std::string& caption);
    bool fileNameHeldByOtherNode(const std::string& name, const NoteNode* except) const;

    void loadNoteText(const std::string& path);
    // Writes the editor's text into the file at path only when it was changed
    // in Quillet since it was loaded or saved, or when no file is there yet.
    // A file changed on disk since then as well is never overwritten unasked:
    // the user chooses which text stays (with mayAsk false, the file's), and
    // the other is kept as a new file beside it. Throws NoteFileError.
    void saveNoteText(const std::string& path, bool mayAsk = true);
    // The note's text as the editor holds it, every character kept.
    QString editorNoteText() const;
    // The same as it is written: each line end of its kind.
    NoteTextSource editorNoteSource() const;
    // Whether the editor holds text typed since the held note was loaded or saved.
    bool heldNoteEdited() const;
    // The held node leaves the tree without its text being saved: another
    // program removed it and its file, and the text was not changed here.
    void dropHeldNode() { m_heldNode = nullptr; }
    // The held note's file on disk is checked, as its watch does: an unedited
    // note follows a change made by another program, at most once a second
    // (a file that keeps changing is read again after the second is over);
    // bytes only added at its end are read alone and added to the editor.
    void checkOutsideChange();
    // How often outside changes made the held note be read again, and how
    // often of those it was read whole.
    int outsideReads() const { return m_outsideReads; }
    int wholeOutsideReads() const { return m_wholeOutsideReads; }
    static constexpr int outsideReadIntervalMs = 1000;
    // Saves the note in the editor into the selected node's file. False when
    // the save failed; the error has been shown.
    bool saveCurrentNote();
    // After an allocation failed while the held note was worked on (a save
    // of path, a command): its text goes to a rescue file, or to stderr when
    // even that fails, and the user is told.
    void rescueAfterAllocationFailure(const std::string& path);
    // The ten-minute save: only a changed note is written.
    void autosave();
    // A command that keeps the window served while it works on the tree and
    // its files (a Delete of many notes) runs between these: meanwhile the
    // autosave, the outside-change check of the held note and the merges of
    // other programs' changes wait, and run once it is over. They nest.
    void beginLongCommand();
    void endLongCommand();
    bool longCommandRunning() const { return m_longCommands > 0; }
    // At a close that may not be refused: the held note is saved when it is
    // still the selected one. When that fails its text goes to a rescue file,
    // what happened is written on stderr (nobody may be there to answer a box),
    // and false is returned.
    bool saveAtClose();

    // A new, empty note just made and selected: the editor is emptied and
    // holds it, so leaving it saves its empty text even before its load runs.
    void holdEmptyNote(NoteNode* node);
    // node and its subtree are about to leave the tree: the editor's text is
    // discarded if it belongs to one of them.
    void releaseNodes(const std::vector<NoteNode*>& nodes);
    // Shows the held note's path again after its file was renamed.
    void showNotePath(const NoteNode* node);

    // Delivers a posted note load now, without handling other events.
    void deliverPendingLoad();

protected:
    bool event(QEvent* e) override;

private:
    void currentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    bool leaveNote(NoteNode* leaving);
    void showSelectedNote();
    void showUnreadableNote(const NoteFileError& error);
    void setWaitCursor(bool on);
    void showNote(const NoteText& note);
    void watchNote(const std::string& path);
    void watchNotebook();
    void fileChanged(const std::string& path, const std::string& name);
    // Adds what was added at the end of the held note's file, whose status
    // is st; false when it cannot be told as such (a full read decides).
    bool followGrowth(const std::string& path, const struct stat& st);
    // Asks whether Quillet's text or the file's stays; true for Quillet's.
    bool askKeepQuilletText(const std::string& path);
    // A note edited here whose file another program changed too: the text
    // not kept goes beside the note. True when Quillet's text is then to be
    // written over the file; false when the file's text was loaded instead.
    bool keepEditedText(const std::string& path, bool mayAsk, const NoteTextSource& source, NoteEncoding encoding);
    NoteEncoding heldEncoding(const NoteTextSource& source) const;
    // The held note's bytes as the editor holds it now, as a digest (the
    // encoding found on the way, when it had to be), and whether they differ
    // from the ones last loaded or saved.
    NoteFingerprint editorDigest(const NoteTextSource& source, std::optional<NoteEncoding>& encoding) const;
    bool editedSince(const NoteFingerprint& digest) const;
    // The held note's text into a rescue file, or onto stderr when even that
    // fails (the rescue file's path then empty), as it is said on stderr.
    std::string rescueHeldNote();

    QWidget* m_window;
    NoteTree* m_tree;
    QPlainTextEdit* m_editor;
    QLabel* m_statusLabel;
    DataLocations m_locations;

    NoteNode* m_heldNode = nullptr;
    bool m_closing = false;
    bool m_forcedClose = false;
    bool m_switching = false;       // a selection change of our own is under way
    bool m_waitCursor = false;
    bool m_noteIsCp1252 = false;    // the note in the editor was read as Windows-1252
    bool m_noteIsUtf16 = false;     // or as UTF-16LE
    LineEnd m_lineEnd = LineEnd::CrLf; // the note's own line end, which typed line breaks get
    NoteFingerprint m_heldDigest;   // the size and hash of the note's bytes as last loaded or saved
    int m_heldRevision = 0;         // the document's revision then: unchanged, nothing was typed since
    NoteFingerprint m_heldFile;     // its file then
    FileWatch* m_watch;             // the notebook folder, its notes folder and the held note's file
    std::string m_watchedPath;      // the held note's file that is watched
    bool m_asking = false;          // the question about an outside change is open
    int m_longCommands = 0;         // long commands running (beginLongCommand)
    bool m_autosaveDue = false;     // an autosave came while one ran
    bool m_outsideCheckDue = false; // and an outside-change check
    QTimer* m_outsideTimer;         // a change that came within a second of the last read
    QElapsedTimer m_lastOutsideRead;
    int m_outsideReads = 0;
    int m_wholeOutsideReads = 0;
    bool m_treeNeedsBackup = false; // the tree file was not read whole: keep its bytes before replacing it
    TreeStore m_treeStore;
    NotebookSync* m_sync = nullptr;
    std::string m_readOnlyReason;   // why the notebook is read-only; empty when it may be written
    bool m_rescued = false;         // the text was rescued after an allocation failed,
    int m_rescuedRevision = 0;      // as the document held it at this revision
};
