#include "ui/main/NoteSession.h"

#include "core/platform/Encoding.h"
#include "core/platform/FileSystem.h"
#include "core/platform/FileWatch.h"
#include "core/platform/MemoryReserve.h"
#include "core/storage/NoteFile.h"
#include "core/storage/RecordFile.h"
#include "core/storage/RescueFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/NoteEditor.h"
#include "ui/controls/NoteTree.h"
#include "ui/main/NotebookSync.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The notes a new notebook starts with, named in the user's language.
const char* const defaultFolders[] = {QT_TRANSLATE_NOOP("NoteSession", "ToDo"),
                                      QT_TRANSLATE_NOOP("NoteSession", "ISP Accounts"),
                                      QT_TRANSLATE_NOOP("NoteSession", "Email Accounts"),
                                      QT_TRANSLATE_NOOP("NoteSession", "Message Boards"),
                                      QT_TRANSLATE_NOOP("NoteSession", "Addresses"),
                                      QT_TRANSLATE_NOOP("NoteSession", "Misc")};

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
      m_locations(locations), m_treeStore(locations.treePath)
{
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &NoteSession::currentNodeChanged);
    m_watch = new FileWatch(this);
    connect(m_watch, &FileWatch::changed, this, &NoteSession::fileChanged);
    m_outsideTimer = new QTimer(this);
    m_outsideTimer->setObjectName(QStringLiteral("outsideChangeTimer"));
    m_outsideTimer->setSingleShot(true);
    connect(m_outsideTimer, &QTimer::timeout, this, &NoteSession::checkOutsideChange);
    watchNotebook();
}

NoteSession::~NoteSession()
{
    // A switch still waiting for its load leaves no wait cursor behind.
    setWaitCursor(false);
    if (readOnly())
        refuseWrites(false);
}

std::string NoteSession::notePath(const NoteNode* node) const
{
    return m_locations.textFilesPath + node->record.fileName;
}

bool NoteSession::fileNameHeldByOtherNode(const std::string& name, const NoteNode* except) const
{
    return m_tree->fileNameHeldByOtherNode(name, except);
}

NoteNode* NoteSession::addNote(NoteNode* parent, const std::string& caption)
{
    // A name another node holds counts as taken, so two nodes never share a file.
    const std::string name = freeFileName(caption, m_locations.textFilesPath,
                                          [this](const std::string& s) { return m_tree->nodesNaming(s) > 0; });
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
        TreeLoad load = m_treeStore.load();
        treeOpenError = load.openError;
        m_treeNeedsBackup = !load.complete;
        makeFileNamesSafe(load.rows, m_locations.textFilesPath);
        m_tree->setRows(load.rows);
    } else {
        for (const char* caption : defaultFolders)
            addNote(nullptr, screenToBytes(tr(caption)));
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
    try {
        writeTree();
    } catch (const RecordFileError& e) {
        // A failed tree save is not shown here; the tree in memory is unaffected.
        if (e.code() == 0)
            return std::string(e.what()); // already the user's message
        return userMessage(QCoreApplication::translate("NoteFile", "Cannot create file %1"), {m_locations.treePath})
               + "\n\n" + std::strerror(e.code()) + ".";
    }
    return std::nullopt;
}

std::optional<std::string> NoteSession::saveTreeRows(std::vector<TreeRow> rows)
{
    if (readOnly())
        return std::nullopt;
    try {
        if (m_treeNeedsBackup) {
            if (const auto problem = backUpTreeFile(m_locations.treePath))
                return problem;
            m_treeNeedsBackup = false;
        }
        m_treeStore.write(std::move(rows));
    } catch (const RecordFileError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

void NoteSession::writeTree()
{
    if (readOnly())
        return;
    // What another program wrote there since is merged in, never written
    // over; a file of theirs that cannot be read is kept as the backup.
    const NotebookSync::DiskTree disk = m_sync ? m_sync->takeDiskTree() : NotebookSync::DiskTree::Same;
    std::vector<TreeRow> rows = m_tree->rows();
    if (disk != NotebookSync::DiskTree::Unreadable && !m_treeStore.needsWrite(rows) && pathExists(m_locations.treePath))
        return;
    if (m_treeNeedsBackup || disk == NotebookSync::DiskTree::Unreadable) {
        // The tree file was not read whole: its bytes are kept before the
        // first save replaces them, and without a copy nothing replaces them.
        if (const auto problem = backUpTreeFile(m_locations.treePath)) {
            if (!m_forcedClose)
                showErrorBox(m_window, bytesToScreen(*problem));
            throw RecordFileError(*problem);
        }
        m_treeNeedsBackup = false;
    }
    m_treeStore.write(std::move(rows));
}

void NoteSession::loadNoteText(const std::string& path)
{
    NoteText note;
    readNoteFile(path, note);
    showNote(note);
    watchNote(path);
}

void NoteSession::showNote(const NoteText& note)
{
    // Editable again after an unreadable note, unless the whole notebook is read-only.
    m_editor->setReadOnly(readOnly());
    setNoteText(m_editor, note);
    m_noteIsCp1252 = note.cp1252;
    m_noteIsUtf16 = note.utf16;
    m_lineEnd = note.lineEnd;
    // Unedited, the document gives the bytes read again; a note without a
    // file is empty.
    m_heldDigest = note.fingerprint.exists ? note.fingerprint : noteDigest(noteTextSource(note), NoteEncoding::Utf8);
    m_heldFile = note.fingerprint;
    m_heldRevision = m_editor->document()->revision();
    m_editor->document()->setModified(false);
}

QString NoteSession::editorNoteText() const
{
    // Not toPlainText(): it turns no-break spaces into spaces and U+2028 into
    // line breaks, and knows nothing of the pieces a long line is held in.
    return documentText(m_editor->document());
}

NoteTextSource NoteSession::editorNoteSource() const
{
    return documentNoteText(m_editor->document(), m_lineEnd);
}

NoteEncoding NoteSession::heldEncoding(const NoteTextSource& source) const
{
    return noteEncoding(source, m_noteIsCp1252, m_noteIsUtf16);
}

NoteFingerprint NoteSession::editorDigest(const NoteTextSource& source, std::optional<NoteEncoding>& encoding) const
{
    // Nothing was changed since: no need to look at the text.
    if (m_editor->document()->revision() == m_heldRevision)
        return m_heldDigest;
    if (!encoding)
        encoding = heldEncoding(source);
    return noteDigest(source, *encoding);
}

bool NoteSession::editedSince(const NoteFingerprint& digest) const
{
    return !digest.sameContent(m_heldDigest);
}

void NoteSession::saveNoteText(const std::string& path, bool mayAsk)
{
    if (readOnly())
        return;
    // The text is streamed from the editor's document for every step below,
    // and never copied whole.
    const NoteTextSource source = editorNoteSource();
    const bool revised = m_editor->document()->revision() != m_heldRevision;
    // A note is written only when its text was changed here; one without a
    // file gets its file. Nor is a file another program removed since (a
    // delete or a rename on another machine) made again unchanged.
    if (!revised && (pathExists(path) || m_heldFile.exists)) {
        m_editor->document()->setModified(false);
        return;
    }
    const NoteEncoding encoding = heldEncoding(source);
    const NoteFingerprint disk = noteFingerprint(path);
    // Whether the text really changed (and not typed and undone) is found by
    // the write itself, which hashes what it streams; only when another
    // program changed or removed the file is it found first, to know whether
    // to ask.
    const bool changedOutside = disk.exists ? !disk.sameContent(m_heldFile) : m_heldFile.exists;
    if (revised && changedOutside) {
        if (!editedSince(noteDigest(source, encoding))) {
            m_editor->document()->setModified(false);
            return;
        }
        if (disk.exists && !keepEditedText(path, mayAsk, source, encoding))
            return;
    }
    NoteFingerprint written;
    try {
        // The fingerprint is of the bytes written: another program's write
        // just after this one is still seen as a change. Bytes the file
        // already holds replace nothing.
        written = writeNoteFile(path, source, encoding, disk);
    } catch (const NoteFileError&) {
        // A file that may not be written needs no write when nothing changed.
        if (!disk.exists || editedSince(noteDigest(source, encoding)))
            throw;
        written = disk;
    }
    m_heldFile = written;
    m_heldDigest = written;
    m_heldRevision = m_editor->document()->revision();
    m_editor->document()->setModified(false);
    watchNote(path);
}

bool NoteSession::keepEditedText(const std::string& path, bool mayAsk, const NoteTextSource& source,
                                 NoteEncoding encoding)
{
    // Changed here and by another program: the version not chosen is kept
    // as a new file beside the note.
    const bool keepOurs = mayAsk ? askKeepQuilletText(path) : false;
    std::string name = path.substr(m_locations.textFilesPath.size());
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
        name.resize(name.size() - 4);
    const auto taken = [this](const std::string& s) { return fileNameHeldByOtherNode(s, nullptr); };
    if (keepOurs) {
        std::string theirs;
        if (readWholeFile(path, theirs) != 0)
            throw NoteFileError::cannotOpen(path);
        writeNewNoteFile(m_locations.textFilesPath,
                         fileNameBaseWithSuffix(name, screenToBytes(tr("(changed outside Quillet)"))), theirs, taken);
        if (m_sync)
            m_sync->noteFilesChanged(); // the copy gets its node in "Found Notes"
        return true;
    }
    writeNewNoteFile(m_locations.textFilesPath, fileNameBaseWithSuffix(name, screenToBytes(tr("(Quillet's text)"))),
                     source, encoding, taken);
    if (m_sync)
        m_sync->noteFilesChanged();
    const int caret = m_editor->textCursor().position();
    loadNoteText(path);
    QTextCursor c = m_editor->textCursor();
    c.setPosition(std::min(caret, m_editor->document()->characterCount() - 1));
    m_editor->setTextCursor(c);
    return false;
}

bool NoteSession::askKeepQuilletText(const std::string& path)
{
    const QScopedValueRollback asking(m_asking, true);
    setWaitCursor(false);
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(appTitle),
                    tr("%1\n\nThis note was changed by another program after Quillet loaded it, and its text was "
                       "also changed here.\n\nKeep Quillet's text, or load the file's? The text not kept is saved "
                       "beside the note as a copy.")
                        .arg(bytesToScreen(path)),
                    QMessageBox::NoButton, m_window);
    QPushButton* ours = box.addButton(tr("Keep Quillet's Text"), QMessageBox::AcceptRole);
    ours->setObjectName(QStringLiteral("keepQuilletTextButton"));
    QPushButton* theirs = box.addButton(tr("Load the File's Text"), QMessageBox::RejectRole);
    theirs->setObjectName(QStringLiteral("loadFileTextButton"));
    box.setDefaultButton(ours);
    box.setEscapeButton(ours);
    box.exec();
    return box.clickedButton() != theirs;
}

void NoteSession::watchNotebook()
{
    // The notebook folder shows a tree file put in place by a rename and the
    // notes folder being made; the notes folder every note file made, written,
    // replaced or removed.
    if (!m_watch->watching(m_locations.notebookDir))
        m_watch->watchFolder(m_locations.notebookDir);
    if (!m_watch->watching(m_locations.textFilesPath))
        m_watch->watchFolder(m_locations.textFilesPath);
}

void NoteSession::watchNote(const std::string& path)
{
    watchNotebook();
    // The file itself too: a link's target lies outside the notes folder.
    if (path != m_watchedPath && !m_watchedPath.empty())
        m_watch->unwatch(m_watchedPath);
    m_watchedPath = path;
    if (!m_watch->watching(path))
        m_watch->watchFile(path);
}

void NoteSession::fileChanged(const std::string& path, const std::string& name)
{
    if (path == m_locations.notebookDir) {
        if (name.empty() || name == "Text Files")
            watchNotebook();
        if (m_sync)
            m_sync->notebookEntryChanged(name);
        return;
    }
    if (path == m_locations.textFilesPath) {
        if (name.empty())
            watchNotebook(); // the folder itself went away or was made again
        if (m_sync)
            m_sync->noteFilesChanged(name);
        if (m_heldNode && !name.empty() && name != m_heldNode->record.fileName)
            return;
    }
    checkOutsideChange();
}

bool NoteSession::heldNoteEdited() const
{
    if (!m_heldNode)
        return false;
    const NoteTextSource source = editorNoteSource();
    std::optional<NoteEncoding> encoding;
    return editedSince(editorDigest(source, encoding));
}

void NoteSession::checkOutsideChange()
{
    if (m_longCommands > 0) {
        m_outsideCheckDue = true;
        return;
    }
    if (m_asking || m_switching || !m_heldNode || m_tree->selected() != m_heldNode)
        return;
    const std::string path = notePath(m_heldNode);
    watchNote(path);
    // The same file, size and time: nothing to read.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && m_heldFile.sameStatus(st))
        return;
    // A file that keeps changing is read once a second, not at every write.
    if (m_lastOutsideRead.isValid() && m_lastOutsideRead.elapsed() < outsideReadIntervalMs) {
        if (!m_outsideTimer->isActive())
            m_outsideTimer->start(int(outsideReadIntervalMs - m_lastOutsideRead.elapsed()));
        return;
    }
    m_outsideTimer->stop();
    // An edited note is asked about at its next save; a removed file leaves
    // the text in the editor. Unedited, the check costs no look at the text.
    if (heldNoteEdited())
        return;
    m_lastOutsideRead.start();
    ++m_outsideReads;
    if (S_ISREG(st.st_mode) && followGrowth(path, st))
        return;
    NoteText note;
    try {
        if (!readNoteFile(path, note))
            return;
        checkRoomFor(note);
    } catch (const NoteFileError&) {
        return; // unreadable for now: the text shown stays
    } catch (const std::bad_alloc&) {
        return; // no room for the new text: the text shown stays
    }
    ++m_wholeOutsideReads;
    if (note.fingerprint.sameContent(m_heldFile)) {
        m_heldFile = note.fingerprint; // the same bytes, newly stamped
        return;
    }
    const int caret = m_editor->textCursor().position();
    const int scroll = m_editor->verticalScrollBar()->value();
    showNote(note);
    QTextCursor c = m_editor->textCursor();
    c.setPosition(std::min(caret, m_editor->document()->characterCount() - 1));
    m_editor->setTextCursor(c);
    m_editor->verticalScrollBar()->setValue(scroll);
}

bool NoteSession::followGrowth(const std::string& path, const struct stat& st)
{
    // Only the same file, grown, of a note read as UTF-8: the added bytes
    // then decode alone as they would with the rest.
    if (m_noteIsCp1252 || m_noteIsUtf16 || !m_heldFile.exists || uint64_t(st.st_dev) != m_heldFile.device
        || uint64_t(st.st_ino) != m_heldFile.inode || int64_t(st.st_size) <= m_heldFile.size)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd == -1)
        return false;
    struct stat now {};
    // From the start of the last block of the old bytes (at least their last
    // byte, for a CR there) to the end.
    const int64_t blockStart = lastBlockStart(m_heldFile);
    const int64_t from = m_heldFile.size > 0 ? std::min(blockStart, m_heldFile.size - 1) : 0;
    std::string bytes;
    bool read = ::fstat(fd, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino
                && int64_t(now.st_size) > m_heldFile.size;
    if (read) {
        bytes.resize(size_t(int64_t(now.st_size) - from));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(from + int64_t(done)));
            if (n == -1 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        bytes.resize(done);
        read = int64_t(done) > m_heldFile.size - from;
    }
    ::close(fd);
    if (!read)
        return false;
    const size_t oldPart = size_t(m_heldFile.size - from);
    const std::string_view newBytes = std::string_view(bytes).substr(oldPart);
    // A character cut at the end waits for its other bytes.
    size_t cut = 0;
    for (size_t i = newBytes.size(); i > 0 && newBytes.size() - i < 4; --i) {
        const auto c = static_cast<unsigned char>(newBytes[i - 1]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (newBytes.size() - (i - 1) < need)
            cut = newBytes.size() - (i - 1);
        break;
    }
    const std::string added(newBytes.substr(0, newBytes.size() - cut));
    if (!isValidUtf8(added))
        return false; // the whole file is no longer UTF-8: a load decides
    if (added.empty())
        return true;
    FileFingerprint grown = m_heldFile;
    if (!extendFingerprint(grown, now, std::string_view(bytes).substr(size_t(blockStart - from), oldPart - size_t(blockStart - from) + added.size())))
        return false; // the old bytes changed too
    const NoteText tail = decodeNote(added);
    // A CR that ended the old bytes and an LF that begins the new are one line end.
    const bool joinsCr = oldPart > 0 && bytes[oldPart - 1] == '\r' && added.front() == '\n';
    if (!appendNoteText(m_editor, tail, m_lineEnd, joinsCr))
        return false;
    // The editor holds the file's bytes again, unedited.
    m_heldFile = grown;
    m_heldDigest = grown;
    m_heldRevision = m_editor->document()->revision();
    m_editor->document()->setModified(false);
    return true;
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
    } catch (const std::bad_alloc&) {
        rescueAfterAllocationFailure(notePath(n));
        return false;
    }
}

void NoteSession::autosave()
{
    if (m_longCommands > 0) {
        m_autosaveDue = true;
        return;
    }
    if (m_tree->selected() && m_editor->document()->isModified())
        saveCurrentNote();
}

void NoteSession::beginLongCommand()
{
    ++m_longCommands;
}

void NoteSession::endLongCommand()
{
    if (m_longCommands == 0 || --m_longCommands > 0)
        return;
    // What waited runs once the command is back in the event loop, on the
    // tree as the command left it.
    if (std::exchange(m_autosaveDue, false))
        QTimer::singleShot(0, this, &NoteSession::autosave);
    if (std::exchange(m_outsideCheckDue, false))
        QTimer::singleShot(0, this, &NoteSession::checkOutsideChange);
}

bool NoteSession::saveAtClose()
{
    if (!m_heldNode || m_tree->selected() != m_heldNode)
        return true;
    try {
        // Nobody may be there to answer: a note changed on both sides keeps
        // the file's text, and Quillet's goes beside it.
        saveNoteText(notePath(m_heldNode), false);
        return true;
    } catch (const NoteFileError& e) {
        // Only a close that could not be refused gets here with a failing save.
        std::fprintf(stderr, "Quillet: %s\n", e.what());
    } catch (const std::bad_alloc&) {
        releaseMemoryReserve();
        std::fprintf(stderr, "Quillet: out of memory while saving %s\n", notePath(m_heldNode).c_str());
    }
    rescueHeldNote();
    return false;
}

std::string NoteSession::rescueHeldNote()
{
    const std::string path = m_heldNode ? notePath(m_heldNode) : std::string("(no note)");
    const std::string fileName = m_heldNode ? m_heldNode->record.fileName : std::string("note.txt");
    // Streamed from the document: rescuing needs no copy of the text, and so
    // works where memory ran out.
    const NoteTextSource source = editorNoteSource();
    const NoteEncoding encoding = heldEncoding(source);
    try {
        const std::string rescue = rescueNoteText(
            m_locations.notebookDir, fileName,
            [&source, encoding](const ByteWriter& write) { return encodeNote(source, encoding, write); },
            std::time(nullptr));
        std::fprintf(stderr, "Quillet: the text of note %s was saved in %s\n", path.c_str(), rescue.c_str());
        std::fflush(stderr);
        return rescue;
    } catch (const std::exception& e) {
        // The last place left: the text itself goes to stderr, which a
        // session's log keeps.
        std::fprintf(stderr, "Quillet: %s\nQuillet: the text of note %s follows, between the lines of dashes\n"
                     "----------\n", e.what(), path.c_str());
        encodeNote(source, encoding, [](const char* data, size_t size) {
            return std::fwrite(data, 1, size, stderr) == size ? 0 : EIO;
        });
        std::fprintf(stderr, "\n----------\n");
        std::fflush(stderr);
    }
    return {};
}

void NoteSession::rescueAfterAllocationFailure(const std::string& path)
{
    releaseMemoryReserve();
    // Failures that follow one another (every repaint of a window out of
    // memory) rescue the same text once.
    const int revision = m_editor->document()->revision();
    if (m_rescued && m_rescuedRevision == revision) {
        std::fprintf(stderr, "Quillet: out of memory again; the text of %s was rescued already\n", path.c_str());
        restoreMemoryReserve();
        return;
    }
    m_rescued = true;
    m_rescuedRevision = revision;
    const std::string rescue = rescueHeldNote();
    if (m_forcedClose)
        return; // nobody may be there to answer a box
    try {
        const QString text
            = rescue.empty()
                  ? tr("Quillet ran out of memory. The text of the note %1 was written to the error output.")
                        .arg(bytesToScreen(path))
                  : tr("Quillet ran out of memory. The text of the note %1 was saved in %2.")
                        .arg(bytesToScreen(path), bytesToScreen(rescue));
        showErrorBox(m_window, text);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Quillet: out of memory with the note %s\n", path.c_str());
    }
    restoreMemoryReserve();
}

void NoteSession::holdEmptyNote(NoteNode* node)
{
    showNote(NoteText());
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
    if (node == m_heldNode)
        watchNote(notePath(node));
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
    } catch (const std::bad_alloc&) {
        setWaitCursor(false);
        rescueAfterAllocationFailure(notePath(leaving));
        return false;
    }
}

void NoteSession::showSelectedNote()
{
    if (NoteNode* n = m_tree->selected()) {
        const std::string path = notePath(n);
        const auto noMemory = [&path] {
            return NoteFileError(userMessage(tr("There was not enough memory to open %1."), {path}));
        };
        try {
            NoteText note;
            try {
                readNoteFile(path, note);
                checkRoomFor(note);
            } catch (const std::bad_alloc&) {
                // The editor still holds the note left.
                throw noMemory();
            }
            try {
                showNote(note);
            } catch (const std::bad_alloc&) {
                // The editor holds part of this note: nothing in it may be
                // saved anywhere. The note left was saved when it was left, and
                // this one stays in its file, shown as one that cannot be read.
                note = NoteText();
                releaseMemoryReserve();
                m_heldNode = nullptr;
                const NoteFileError e = noMemory();
                setWaitCursor(false);
                showUnreadableNote(e);
                showErrorBox(m_window, bytesToScreen(e.what()));
                restoreMemoryReserve();
                return;
            }
            watchNote(path);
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
