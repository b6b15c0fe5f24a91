#include "ui/main/NoteSession.h"

#include "core/platform/Encoding.h"
#include "core/platform/FileSystem.h"
#include "core/storage/NoteFile.h"
#include "core/storage/RecordFile.h"
#include "core/storage/RescueFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/NoteEditor.h"
#include "ui/controls/NoteTree.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_set>

#include <unistd.h>

namespace {

const char* const defaultFolders[] = {"ToDo", "ISP Accounts", "Email Accounts", "Message Boards", "Addresses", "Misc"};

// With QUILLET_REPORT_STARTUP set, the first note load that has been handled is
// reported once on stderr, timed from the process start (the kernel's start
// time, so loading the libraries counts too). scripts/perf-notebook.py waits for
// this line; otherwise it costs one test of a flag.
void reportFirstNoteShown()
{
    static bool pending = qEnvironmentVariableIsSet("QUILLET_REPORT_STARTUP");
    if (!pending)
        return;
    pending = false;
    long long startTicks = -1;
    if (std::FILE* f = std::fopen("/proc/self/stat", "r")) {
        // The start time is field 22; the name in field 2 may hold blanks, so
        // the fields are counted from its closing parenthesis.
        char buf[1024] = {};
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        if (const char* p = std::strrchr(buf, ')'); p && size_t(p - buf) < n)
            std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %lld",
                        &startTicks);
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ms = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6
                      - double(startTicks) * 1e3 / double(sysconf(_SC_CLK_TCK));
    std::fprintf(stderr, "first note shown after %.0f ms\n", startTicks < 0 ? -1.0 : ms);
    std::fflush(stderr);
}

} // namespace

NoteSession::NoteSession(QWidget* window, NoteTree* tree, QPlainTextEdit* editor, QLabel* statusLabel,
                         const DataLocations& locations)
    : QObject(window), m_window(window), m_tree(tree), m_editor(editor), m_statusLabel(statusLabel),
      m_locations(locations)
{
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &NoteSession::currentNodeChanged);
}

NoteSession::~NoteSession()
{
    if (readOnly())
        refuseWrites(false);
}

std::string NoteSession::notePath(const NoteNode* node) const
{
    return m_locations.textFilesPath + node->record.fileName;
}

bool NoteSession::fileNameHeldByOtherNode(const std::string& name, const NoteNode* except) const
{
    for (const NoteNode* n : m_tree->nodesInOrder())
        if (n != except && n->record.fileName == name)
            return true;
    return false;
}

NoteNode* NoteSession::addNote(NoteNode* parent, const std::string& caption)
{
    // A name another node holds counts as taken, so two nodes never share a file.
    std::unordered_set<std::string> held;
    for (const NoteNode* n : m_tree->nodesInOrder())
        held.insert(n->record.fileName);
    const std::string name
        = freeFileName(caption, m_locations.textFilesPath, [&held](const std::string& s) { return held.count(s) > 0; });
    auto* node = new NoteNode(caption, name); // owned by the tree from here on
    if (parent)
        parent->addChild(node);
    else
        m_tree->addTopLevelItem(node);
    return node;
}

void NoteSession::loadTree()
{
    int treeOpenError = 0;
    if (pathExists(m_locations.treePath)) {
        TreeLoad load = readTreeFile(m_locations.treePath);
        treeOpenError = load.openError;
        m_treeNeedsBackup = !load.complete;
        makeFileNamesSafe(load.rows, m_locations.textFilesPath);
        m_tree->setRows(load.rows);
    } else {
        for (const char* caption : defaultFolders)
            addNote(nullptr, caption);
    }
    // A notebook that cannot be written is shown as it is and never written:
    // saving would replace files whose bytes could not be kept.
    m_readOnlyReason = notebookReadOnlyReason(m_locations, treeOpenError);
    if (!m_readOnlyReason.empty()) {
        refuseWrites(true);
        m_editor->setReadOnly(true);
    }
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

std::optional<std::string> NoteSession::saveTree()
{
    if (readOnly())
        return std::nullopt;
    if (m_treeNeedsBackup) {
        // The tree file was not read whole: its bytes are kept before the
        // first save replaces them, and without a copy nothing replaces them.
        if (const auto problem = backUpTreeFile(m_locations.treePath)) {
            if (!m_forcedClose)
                showErrorBox(m_window, bytesToScreen(*problem));
            return problem;
        }
        m_treeNeedsBackup = false;
    }
    try {
        writeTreeFile(m_locations.treePath, m_tree->rows());
    } catch (const RecordFileError& e) {
        // A failed tree save is not shown; the tree in memory is unaffected.
        return std::string(e.what());
    }
    return std::nullopt;
}

void NoteSession::loadNoteText(const std::string& path)
{
    NoteText note;
    readNoteFile(path, note);
    // Editable again after an unreadable note, unless the whole notebook is read-only.
    m_editor->setReadOnly(readOnly());
    setNoteText(m_editor, note.text);
    m_noteIsCp1252 = note.cp1252;
    m_editor->document()->setModified(false);
}

void NoteSession::saveNoteText(const std::string& path)
{
    if (readOnly())
        return;
    writeNoteFile(path, encodeNote(noteText(m_editor->document()), m_noteIsCp1252));
    m_editor->document()->setModified(false);
}

bool NoteSession::saveCurrentNote()
{
    NoteNode* n = m_tree->selected();
    if (!n || n != m_heldNode)
        return true; // the note's load is still posted: the editor holds the note left, already saved
    try {
        saveNoteText(notePath(n));
        return true;
    } catch (const NoteFileError& e) {
        showErrorBox(m_window, bytesToScreen(e.what()));
        return false;
    }
}

void NoteSession::autosave()
{
    if (m_tree->selected() && m_editor->document()->isModified())
        saveCurrentNote();
}

bool NoteSession::saveAtClose()
{
    if (!m_heldNode || m_tree->selected() != m_heldNode)
        return true;
    try {
        saveNoteText(notePath(m_heldNode));
        return true;
    } catch (const NoteFileError& e) {
        // Only a close that could not be refused gets here with a failing save.
        std::fprintf(stderr, "Quillet: %s\n", e.what());
    }
    const std::string bytes = encodeNote(noteText(m_editor->document()), m_noteIsCp1252);
    try {
        const std::string rescue
            = rescueNoteText(m_locations.programDir, m_heldNode->record.fileName, bytes, std::time(nullptr));
        std::fprintf(stderr, "Quillet: the text of note %s was saved in %s\n", notePath(m_heldNode).c_str(),
                     rescue.c_str());
    } catch (const RescueFileError& e) {
        // The last place left: the text itself goes to stderr, which a
        // session's log keeps.
        std::fprintf(stderr, "Quillet: %s\nQuillet: the text of note %s follows, between the lines of dashes\n"
                     "----------\n", e.what(), notePath(m_heldNode).c_str());
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        std::fprintf(stderr, "\n----------\n");
    }
    std::fflush(stderr);
    return false;
}

void NoteSession::holdEmptyNote(NoteNode* node)
{
    m_editor->setReadOnly(readOnly());
    m_editor->clear();
    m_noteIsCp1252 = false;
    m_editor->document()->setModified(false);
    m_heldNode = node;
}

void NoteSession::releaseNodes(const std::vector<NoteNode*>& nodes)
{
    if (std::find(nodes.begin(), nodes.end(), m_heldNode) != nodes.end())
        m_heldNode = nullptr; // the editor's text for a removed note is discarded, not saved
}

void NoteSession::showNotePath(const NoteNode* node)
{
    m_statusLabel->setText(bytesToScreen(notePath(node)));
}

void NoteSession::deliverPendingLoad()
{
    QCoreApplication::sendPostedEvents(this, NoteSelectedEventType);
}

void NoteSession::setWaitCursor(bool on)
{
    if (on == m_waitCursor)
        return;
    m_waitCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool NoteSession::event(QEvent* e)
{
    if (e->type() == NoteSelectedEventType) {
        showSelectedNote();
        reportFirstNoteShown();
        return true;
    }
    return QObject::event(e);
}

void NoteSession::currentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (m_switching)
        return;
    if (!leaveNote(NoteTree::nodeOf(previous))) {
        // The note being left could not be saved: the selection stays on it,
        // with its text still in the editor.
        const QScopedValueRollback quiet(m_switching, true);
        m_tree->setCurrentItem(previous);
        setWaitCursor(false);
        return;
    }
    Q_UNUSED(current);
    // Nothing is loaded yet: the load runs when the posted event is handled.
    QCoreApplication::postEvent(this, new QEvent(NoteSelectedEventType));
}

bool NoteSession::leaveNote(NoteNode* leaving)
{
    setWaitCursor(true);
    // Only the text the editor holds for the node being left is saved. While an
    // earlier load is still posted the editor holds the note before (saved when
    // it was left), and a removed note's text is discarded.
    if (!leaving || leaving != m_heldNode)
        return true;
    try {
        saveNoteText(notePath(leaving));
        return true;
    } catch (const NoteFileError& e) {
        setWaitCursor(false);
        showErrorBox(m_window, bytesToScreen(e.what()));
        return false;
    }
}

void NoteSession::showSelectedNote()
{
    if (NoteNode* n = m_tree->selected()) {
        const std::string path = notePath(n);
        try {
            loadNoteText(path);
        } catch (const NoteFileError& e) {
            setWaitCursor(false);
            showErrorBox(m_window, bytesToScreen(e.what()));
            if (m_tree->selected() != n)
                return;
            if (m_heldNode) {
                // The editor still shows the note left: the selection goes back
                // to it, so that text is never saved over the file that could
                // not be read.
                const QScopedValueRollback quiet(m_switching, true);
                m_tree->setCurrentItem(m_heldNode);
                return;
            }
            // No note to go back to: the unreadable one stays selected, shown
            // empty and read-only until another note is chosen, so nothing can
            // be typed that would have nowhere to go.
            showUnreadableNote(e);
            return;
        }
        m_heldNode = n;
        m_statusLabel->setText(bytesToScreen(path));
    }
    setWaitCursor(false);
}

void NoteSession::showUnreadableNote(const NoteFileError& error)
{
    m_editor->clear();
    m_editor->setReadOnly(true);
    m_noteIsCp1252 = false;
    m_editor->document()->setModified(false);
    std::string why = error.what();
    if (!error.reason().empty())
        why += " (" + error.reason() + ")";
    m_statusLabel->setText(bytesToScreen(why));
}
