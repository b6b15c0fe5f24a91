// A note's file changes only when its text was changed in Quillet: every byte
// of an unedited note stays, an edited one keeps every character not edited,
// and a change another program makes to the file is followed or, when the
// note was edited here too, never overwritten without the user's choice.
#include "support/ByteCases.h"
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/platform/FileSystem.h"
#include "core/platform/FileWatch.h"
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/NoteTree.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NoteSession.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {

class NoteIntegrity : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;

    void start()
    {
        w = std::make_unique<MainWindow>(l, options, QStringList());
        w->show();
        QCoreApplication::processEvents();
    }
    void exit()
    {
        w->close();
        w.reset();
    }
    NoteNode* node(int index) { return w->m_tree->nodesInOrder().at(size_t(index)); }
    void select(int index)
    {
        w->m_tree->setCurrentItem(node(index));
        QCoreApplication::processEvents();
    }
    std::string note(const std::string& name) { return dir.read("Text Files/" + name); }
    std::set<std::string> noteFiles()
    {
        std::set<std::string> out;
        for (const QString& f : QDir(QString::fromStdString(l.textFilesPath)).entryList(QDir::Files))
            out.insert(QFile::encodeName(f).toStdString());
        return out;
    }
    // Another program saves the file as most editors do: aside, then renamed over it.
    void saveElsewhere(const std::string& name, const std::string& bytes)
    {
        dir.write("elsewhere.tmp", bytes);
        ASSERT_EQ(std::rename(dir.file("elsewhere.tmp").c_str(), (l.textFilesPath + name).c_str()), 0);
    }
};

TEST_F(NoteIntegrity, NotesKeepTheirBytesUneditedAndEveryCharacterNotEdited)
{
    std::vector<TreeRow> rows;
    for (size_t i = 0; i < std::size(byteCases); ++i)
        rows.push_back({0, byteCases[i].name, std::to_string(i) + ".txt"});
    auto writeNotes = [&] {
        for (size_t i = 0; i < rows.size(); ++i)
            dir.write("Text Files/" + rows[i].fileName, byteCases[i].bytes);
    };
    writeTreeFile(l.treePath, rows);
    writeNotes();
    start();
    // Each opened and left unedited, then Save, and the exit.
    for (size_t i = 0; i < rows.size(); ++i)
        select(int(i));
    select(0);
    w->findChild<QAction*>(QStringLiteral("saveAction"))->trigger();
    exit();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(byteCases[i].name);
        EXPECT_EQ(note(rows[i].fileName), byteCases[i].bytes);
    }

    // The whole text cut, as the system clipboard then holds it, and pasted
    // back: every character comes back.
    start();
    auto trigger = [this](const char* name) { w->findChild<QAction*>(QString::fromLatin1(name))->trigger(); };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(byteCases[i].name);
        select(int(i));
        trigger("selectAllAction");
        trigger("cutAction");
        // Decoded with its byte-order mark, which fromUtf8 would drop.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        EXPECT_EQ(QApplication::clipboard()->text(), QString(utf8(QByteArray::fromStdString(byteCases[i].chars))));
        EXPECT_TRUE(w->m_editor->toPlainText().isEmpty());
        trigger("pasteAction");
    }
    select(0);
    exit();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(byteCases[i].name);
        EXPECT_EQ(note(rows[i].fileName), byteCases[i].pasted);
    }

    // Typed at: what was not edited survives.
    writeNotes();
    start();
    for (size_t i = 0; i < rows.size(); ++i) {
        select(int(i));
        w->m_editor->moveCursor(QTextCursor::End);
        QTest::keyClick(w->m_editor, Qt::Key_X);
    }
    select(0);
    exit();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(byteCases[i].name);
        EXPECT_EQ(note(rows[i].fileName), byteCases[i].edited);
    }
}

// A note another program keeps adding to, as a log grows: it is read again
// once a second at most, and then only what was added is read and added to
// the editor. A CR that ends one addition and the LF that begins the next are
// one line end; a character cut between two additions waits for its rest.
TEST_F(NoteIntegrity, ANoteThatGrowsOutsideIsFollowedByWhatWasAdded)
{
    writeTreeFile(l.treePath, {{0, "Log", "Log.txt"}});
    std::string bytes;
    for (int i = 0; bytes.size() < 100000; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    dir.write("Text Files/Log.txt", bytes);
    start();
    const std::string path = l.textFilesPath + "Log.txt";
    const auto add = [&](const std::string& more) {
        std::ofstream(path, std::ios::binary | std::ios::app) << more;
        bytes += more;
    };
    const auto shown = [&] { return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'); };
    NoteSession* session = w->noteSession();
    const int readsBefore = session->outsideReads(), wholeBefore = session->wholeOutsideReads();

    // Cut after a CR, then after the first byte of "é".
    add("cut after a CR\r");
    EXPECT_TRUE(waitUntil([&] { return w->m_editor->toPlainText() == shown(); }, 3000));
    EXPECT_EQ(w->m_editor->toPlainText(), shown());
    QTest::qWait(1100);
    add("\ncaf\xC3");
    QTest::qWait(1100);
    EXPECT_EQ(w->m_editor->toPlainText(), shown().chopped(1)); // the cut character is not shown yet
    add("\xA9\r\n");
    EXPECT_TRUE(waitUntil([&] { return w->m_editor->toPlainText() == shown(); }, 3000));
    EXPECT_EQ(w->m_editor->toPlainText(), shown());

    // A hundred additions in two seconds.
    QElapsedTimer writing;
    writing.start();
    const int readsThen = session->outsideReads();
    for (int i = 0; i < 100; ++i) {
        add("entry " + std::to_string(i) + " \xE2\x82\xAC\r\n");
        QTest::qWait(20);
    }
    EXPECT_TRUE(waitUntil([&] { return w->m_editor->toPlainText() == shown(); }, 3000));
    EXPECT_EQ(w->m_editor->toPlainText(), shown());
    EXPECT_LE(session->outsideReads() - readsThen, int(writing.elapsed() / NoteSession::outsideReadIntervalMs) + 2);
    EXPECT_EQ(session->wholeOutsideReads(), wholeBefore) << "read whole although only bytes were added";
    EXPECT_GT(session->outsideReads(), readsBefore);
    EXPECT_FALSE(w->m_editor->document()->isModified());

    // What was added keeps its line ends when the note is then edited: the CR
    // LF made of a CR and an LF added apart, and an LF among CR LFs.
    add("an LF line\n");
    EXPECT_TRUE(waitUntil([&] { return w->m_editor->toPlainText() == shown(); }, 3000));
    EXPECT_EQ(session->wholeOutsideReads(), wholeBefore);
    w->m_editor->moveCursor(QTextCursor::End);
    QTest::keyClick(w->m_editor, Qt::Key_X);
    w->findChild<QAction*>(QStringLiteral("saveAction"))->trigger();
    bytes += "x";
    EXPECT_EQ(note("Log.txt"), bytes);

    // An old byte changed as well: the note is read whole.
    std::string changed = bytes;
    changed[changed.size() - 7] = 'X'; // the last digit of "entry 99"
    dir.write("Text Files/Log.txt", changed + "more\r\n");
    bytes = changed + "more\r\n";
    EXPECT_TRUE(waitUntil([&] { return w->m_editor->toPlainText() == shown(); }, 3000));
    EXPECT_EQ(w->m_editor->toPlainText(), shown());
    EXPECT_EQ(session->wholeOutsideReads(), wholeBefore + 1);

    // Followed, not edited: the exit leaves the file as the other program wrote it.
    exit();
    EXPECT_EQ(note("Log.txt"), bytes);
}

TEST_F(NoteIntegrity, AnUneditedNoteFollowsItsFileAndNeverOverwritesIt)
{
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
    dir.write("Text Files/A.txt", "one\r\ntwo\r\n");
    dir.write("Text Files/B.txt", "bee");
    start();
    QTextCursor c = w->m_editor->textCursor();
    c.setPosition(5);
    w->m_editor->setTextCursor(c);

    // Rewritten in place, then replaced by another program's save.
    dir.write("Text Files/A.txt", "one\r\nTWO\r\nthree\r\n");
    EXPECT_TRUE(waitUntil([&] { return w->m_editor->toPlainText() == QStringLiteral("one\nTWO\nthree\n"); }, 5000));
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("one\nTWO\nthree\n"));
    EXPECT_EQ(w->m_editor->textCursor().position(), 5);
    saveElsewhere("A.txt", "1\r\n");
    EXPECT_TRUE(waitUntil([&] { return w->m_editor->toPlainText() == QStringLiteral("1\n"); }, 5000));
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("1\n"));
    EXPECT_EQ(w->m_editor->textCursor().position(), 2); // kept where it can be

    // Changed and left before the watch reported it: still not written.
    saveElsewhere("A.txt", "latest");
    select(1);
    EXPECT_EQ(note("A.txt"), "latest");
    select(0);
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("latest"));
    saveElsewhere("A.txt", "at exit");
    exit();
    EXPECT_EQ(note("A.txt"), "at exit");
    EXPECT_EQ(noteFiles(), (std::set<std::string>{"A.txt", "B.txt"}));
}

TEST_F(NoteIntegrity, ChangedOnBothSidesNeitherTextIsLostWhateverTheAnswer)
{
    const struct {
        const char* name;
        const char* button; // nullptr: a forced close, where nobody can answer
        std::string kept, copyName, copy;
    } cases[] = {
        // A copy of that name is there already: the new one takes the next name.
        {"keep Quillet's", "keepQuilletTextButton", "mine: original", "A (changed outside Quillet)2.txt", "theirs"},
        {"load the file's", "loadFileTextButton", "theirs", "A (Quillet's text).txt", "mine: original"},
        {"forced close", nullptr, "theirs", "A (Quillet's text).txt", "mine: original"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QString::fromStdString(l.textFilesPath)).removeRecursively();
        writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
        dir.write("Text Files/A.txt", "original");
        dir.write("Text Files/A (changed outside Quillet).txt", "an older copy, kept");
        start();
        w->m_editor->moveCursor(QTextCursor::Start);
        w->m_editor->insertPlainText(QStringLiteral("mine: "));
        QSignalSpy reported(w->noteSession()->watch(), &FileWatch::changed);
        saveElsewhere("A.txt", "theirs");
        // The watch has reported it, and the check it leads to has run: an
        // edited note is not reloaded.
        ASSERT_TRUE(reported.wait(5000));
        w->noteSession()->checkOutsideChange();
        EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("mine: original"));

        QString title, text;
        if (c.button) {
            onNextModal([&](QWidget* m) {
                auto* box = qobject_cast<QMessageBox*>(m);
                ASSERT_TRUE(box);
                title = box->windowTitle();
                text = box->text();
                box->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
            });
            select(1);
            EXPECT_EQ(title, QStringLiteral("Quillet"));
            EXPECT_TRUE(text.startsWith(QString::fromStdString(l.textFilesPath + "A.txt")));
            EXPECT_EQ(w->m_tree->selected(), node(1));
        } else {
            w->forceClose();
        }
        exit();
        EXPECT_EQ(note("A.txt"), c.kept);
        EXPECT_EQ(note(c.copyName), c.copy);
        EXPECT_EQ(note("A (changed outside Quillet).txt"), "an older copy, kept");
    }
}

// Another program's write that lands right after Quillet's own save is that
// program's, not Quillet's: Quillet's fingerprint is of the bytes it wrote.
TEST_F(NoteIntegrity, AWriteRightAfterQuilletsSaveIsAnOutsideChange)
{
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
    dir.write("Text Files/A.txt", "original");
    start();
    bool raced = false;
    setAfterReplaceHook([&](const std::string& path) {
        if (raced || path != l.textFilesPath + "A.txt")
            return;
        raced = true;
        saveElsewhere("A.txt", "theirs, just after");
    });
    w->m_editor->moveCursor(QTextCursor::End);
    w->m_editor->insertPlainText(QStringLiteral(" and mine"));
    w->findChild<QAction*>(QStringLiteral("saveAction"))->trigger();
    setAfterReplaceHook({});
    ASSERT_TRUE(raced);
    // Typed at again before the watch reported the write: the next save asks.
    w->m_editor->insertPlainText(QStringLiteral(" and more"));
    bool asked = false;
    onNextModal([&asked](QWidget* m) {
        if (auto* box = qobject_cast<QMessageBox*>(m)) {
            asked = true;
            box->findChild<QPushButton*>(QStringLiteral("keepQuilletTextButton"))->click();
        }
    });
    w->findChild<QAction*>(QStringLiteral("saveAction"))->trigger();
    EXPECT_TRUE(asked);
    exit();
    EXPECT_EQ(note("A.txt"), "original and mine and more");
    EXPECT_EQ(note("A (changed outside Quillet).txt"), "theirs, just after");
}

// The watch works on byte paths: in a folder whose name is not UTF-8 the
// shown note follows another program's change too.
TEST_F(NoteIntegrity, ANoteInAFolderNamedInOtherBytesFollowsItsFile)
{
    const std::string folder = dir.path() + "caf\xE9 notes/";
    l = locationsFor(folder);
    dir.write("caf\xE9 notes/Text Files/A.txt", "before");
    writeTreeFile(folder + "ztree.dat", {{0, "A", "A.txt"}});
    start();
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("before"));
    dir.write("caf\xE9 notes/Text Files/A.txt", "after");
    EXPECT_TRUE(waitUntil([&] { return w->m_editor->toPlainText() == QStringLiteral("after"); }, 5000));
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("after"));
    exit();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored); // the scratch folder's own clean-up skips such names
}

} // namespace
