// The main window on a damaged notebook: notes whose files are folders or
// links to nothing, and a text folder that is not a folder. Every failure is
// reported as the window reports it, the user can still move on, nothing
// outside the notebook is written and no readable note changes.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/layout/DesktopFit.h"
#include "core/layout/LongLines.h"
#include "core/platform/FileSystem.h"
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/RescueFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/NoteEditor.h"
#include "ui/controls/NoteTree.h"
#include "ui/main/EditorCommands.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NoteSession.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class HostileNotebookWindow : public ::testing::Test {
protected:
    TempDir root; // the notebook is "nb/"; "outside/" beside it must stay empty
    DataLocations l = locationsFor(root.file("nb/"));
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;

    void SetUp() override
    {
        fs::create_directories(root.file("outside"));
        fs::create_directories(l.textFilesPath);
    }
    void start()
    {
        w = std::make_unique<MainWindow>(l, options, QStringList());
        w->show();
        QCoreApplication::processEvents();
    }
    NoteNode* node(int index) { return w->m_tree->nodesInOrder().at(size_t(index)); }
    // Selects a node and returns the text of the error box it brought up, if
    // any. The watch ends with the call, so it never answers a later box.
    QString select(int index)
    {
        auto message = std::make_shared<QString>();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [message] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *message = box->text();
                box->accept();
            }
        });
        watch.start(10);
        w->m_tree->setCurrentItem(node(index));
        QCoreApplication::processEvents();
        return *message;
    }
    std::string note(const std::string& name)
    {
        std::string b;
        readWholeFile(l.textFilesPath + name, b);
        return b;
    }
    bool outsideIsEmpty() { return fs::is_empty(root.file("outside")); }
};

TEST_F(HostileNotebookWindow, UnreadableNotesAreReportedAndNeverTakeAnotherNotesText)
{
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "Folder", "Folder.txt"}, {0, "Dangling", "Dangling.txt"},
                               {0, "C", "C.txt"}});
    root.write("nb/Text Files/A.txt", "alpha");
    root.write("nb/Text Files/C.txt", "gamma");
    fs::create_directory(l.textFilesPath + "Folder.txt");
    const std::string dangling = l.textFilesPath + "Dangling.txt";
    ASSERT_EQ(::symlink(root.file("outside/x.txt").c_str(), dangling.c_str()), 0);
    start();
    ASSERT_EQ(w->m_editor->toPlainText(), QStringLiteral("alpha"));
    w->m_editor->insertPlainText(QStringLiteral("edited "));

    for (int unreadable : {1, 2}) {
        const std::string path = l.textFilesPath + node(unreadable)->record.fileName;
        SCOPED_TRACE(path);
        // Reported; the selection goes back to the note left, with its text.
        EXPECT_EQ(select(unreadable), QString::fromStdString("Cannot open file " + path));
        EXPECT_EQ(w->m_tree->selected(), node(0));
        EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("edited alpha"));
        EXPECT_EQ(w->statusText(), QString::fromStdString(l.textFilesPath + "A.txt"));
    }
    EXPECT_EQ(note("A.txt"), "edited alpha"); // saved when it was left
    EXPECT_EQ(select(3), QString());
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("gamma"));

    w->close();
    w.reset();
    EXPECT_EQ(note("A.txt"), "edited alpha");
    EXPECT_EQ(note("C.txt"), "gamma");
    EXPECT_TRUE(fs::is_directory(l.textFilesPath + "Folder.txt"));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_TRUE(outsideIsEmpty());
}

// "Text Files" is a link to nothing, or a plain file: no note can be saved,
// each attempt says so, and nothing is created where the link points.
TEST_F(HostileNotebookWindow, TextFolderThatIsNoFolder)
{
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link to nothing" : "plain file");
        fs::remove_all(root.file("nb/Text Files"));
        if (link)
            ASSERT_EQ(::symlink(root.file("outside/texts").c_str(), root.file("nb/Text Files").c_str()), 0);
        else
            root.write("nb/Text Files", "not a folder");
        writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
        start();
        EXPECT_EQ(w->m_editor->toPlainText(), QString());
        w->m_editor->insertPlainText(QStringLiteral("typed"));
        EXPECT_EQ(select(1), QString::fromStdString("Cannot create file " + l.textFilesPath + "A.txt"));
        EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("typed"));
        w->forceClose();
        w.reset();
        EXPECT_TRUE(outsideIsEmpty());
        EXPECT_EQ(readTreeFile(l.treePath).rows.size(), 2u);
        // The typed text went to a rescue file of its own.
        const std::vector<std::string> rescued = takeRescueNotices(l.notebookDir);
        ASSERT_EQ(rescued.size(), 1u);
        EXPECT_EQ(readFileBytes(rescued.front()), "typed");
    }
    EXPECT_EQ(root.read("nb/Text Files"), "not a folder");
}

// Found by fuzzing the options file: numbers at the 32-bit limits overflowed
// the window's placement and the split between tree and editor.
TEST_F(HostileNotebookWindow, OptionsAtTheLimitsStillGiveAWorkingWindow)
{
    options.windowRect = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    options.treeWidth = INT32_MIN;
    options.textFontSize = INT32_MIN;
    options.treeFontName = "Liberation Sans";
    options.treeFontSize = INT32_MAX;
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}});
    start();
    EXPECT_TRUE(w->isVisible());
    EXPECT_GT(w->m_editor->width(), 0);
    w->m_editor->insertPlainText(QStringLiteral("typed"));
    w->close();
    w.reset();
    EXPECT_EQ(note("A.txt"), "typed");
    EXPECT_GE(options.windowRect.width(), 0);
}

} // namespace

// A first note that cannot be read (a FIFO, which as root is also what stands
// in for a file without read permission) leaves no note to go back to: it stays
// selected, shown empty and read-only, the status line says why, and nothing
// typed or inserted can reach the editor until another note is chosen.
TEST_F(HostileNotebookWindow, AnUnreadableFirstNoteIsShownReadOnly)
{
    writeTreeFile(l.treePath, {{0, "Fifo", "Fifo.txt"}, {0, "B", "B.txt"}});
    const std::string fifo = l.textFilesPath + "Fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    root.write("nb/Text Files/B.txt", "bee");
    QString message;
    dismissNextMessageBox(&message);
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 2000));
    EXPECT_EQ(message, QString::fromStdString("Cannot open file " + fifo));
    EXPECT_EQ(w->m_tree->selected(), node(0));
    EXPECT_TRUE(w->m_editor->isReadOnly());
    EXPECT_EQ(w->statusText(), QString::fromStdString("Cannot open file " + fifo + " (not a regular file)"));

    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    w->m_editor->setFocus();
    QTest::keyClicks(w->m_editor, QStringLiteral("typed"));
    QTest::keyClick(w->m_editor, Qt::Key_Return);
    QTest::keyClick(w->m_editor, Qt::Key_Y, Qt::ControlModifier);
    for (const char* action : {"pasteAction", "insertDateAction", "undoAction"})
        w->findChild<QAction*>(QString::fromLatin1(action))->trigger();
    EXPECT_EQ(w->m_editor->toPlainText(), QString());
    EXPECT_FALSE(w->m_editor->document()->isModified());

    // Another note is editable again; the unreadable one is never written.
    EXPECT_EQ(select(1), QString());
    EXPECT_FALSE(w->m_editor->isReadOnly());
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("bee"));
    QTest::keyClicks(w->m_editor, QStringLiteral("x"));
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("xbee"));
    w->close();
    w.reset();
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(note("B.txt"), "xbee");
}

// A tree width stored in a damaged options file is fitted to the window: the
// tree and a usable editor both show, and the fitted width is the one saved.
TEST_F(HostileNotebookWindow, AnyStoredTreeWidthGivesAUsableWindow)
{
    // In a window 640 wide the tree may take 517: 3 for the splitter and 120
    // for the editor are left. A negative width gives the tree no room of its
    // own; it keeps the smallest width the tree takes (-1 here), and that is
    // what is kept.
    const struct {
        int32_t stored, fitted;
    } widths[] = {{INT32_MAX, 517}, {INT32_MIN, -1}, {-1, -1}, {5000, 517}, {517, 517}, {516, 516}};
    for (const auto [stored, fitted] : widths) {
        SCOPED_TRACE(stored);
        options.treeWidth = stored;
        options.windowRect = {100, 100, 740, 580};
        start();
        QTest::qWait(50);
        const int inner = w->centralWidget()->width();
        const int shownTree = w->m_tree->width();
        EXPECT_GT(w->m_tree->width(), 0);
        EXPECT_GE(w->m_editor->width(), UsableEditorWidth - 20); // less the frame, which the stored width cannot know
        EXPECT_LE(w->m_tree->width() + w->m_editor->width(), inner);
        w->close();
        w.reset();
        EXPECT_GE(options.treeWidth, 0);
        EXPECT_LE(options.treeWidth, 740 - SplitterWidth - UsableEditorWidth);
        if (fitted < 0) {
            EXPECT_EQ(options.treeWidth, shownTree);
            EXPECT_LT(shownTree, 200); // no more than the tree's own smallest width
        } else {
            EXPECT_EQ(options.treeWidth, fitted);
        }
    }
}

// A note of one line of megabytes with no blank loads about as fast as
// ordinary lines of the same size, and is saved back exactly as edited.
TEST_F(HostileNotebookWindow, AGiantLineLoadsFastAndSavesExactly)
{
    std::string line(3'000'000, 'x');
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = char('a' + i % 26);
    const std::string crlfTail = "\r\nend";
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "Giant", "Giant.txt"}});
    root.write("nb/Text Files/Giant.txt", line + crlfTail);
    start();

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(select(1), QString());
    w->m_editor->repaint();
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(w->statusText(), QString::fromStdString(l.textFilesPath + "Giant.txt"));

    // Edited at its end, by keys, then saved by a switch.
    w->m_editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->m_editor, QStringLiteral("!?"));
    QTest::keyClick(w->m_editor, Qt::Key_Backspace);
    EXPECT_EQ(select(0), QString());
    EXPECT_EQ(note("Giant.txt"), line + crlfTail + "!");
    EXPECT_EQ(select(1), QString());
    w->m_editor->moveCursor(QTextCursor::End);
    QTest::keyClick(w->m_editor, Qt::Key_Backspace);
    w->close();
    w.reset();
    EXPECT_EQ(note("Giant.txt"), line + crlfTail);
}

// Edits where a long line is cut into blocks: each gives the text it would
// give in the one line the note holds, and so does undoing it. The text is
// the one that is saved; a no-break space and a line separator stand just
// before the first joint, where a text taken as plain text would lose them.
TEST_F(HostileNotebookWindow, EditsAtTheJointsOfALongLineKeepItsText)
{
    QString letters;
    for (int i = 0; i < 3 * LongLineBlockLength + 100; ++i)
        letters += QChar(u'a' + i % 26);
    const int joint = 6 + LongLineBlockLength; // the first joint, as a place in the note
    QString special = letters;
    special[joint - 6 - 4] = QChar::Nbsp;
    special[joint - 6 - 2] = QChar::LineSeparator;
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}});
    start();
    QTextDocument* doc = w->m_editor->document();
    NoteSession* session = w->noteSession();
    for (const QString& line : {letters, special}) {
        SCOPED_TRACE(line == letters ? "letters" : "a no-break space and U+2028 before the joint");
        const QString original = QStringLiteral("first\n") + line + QStringLiteral("\nlast");
        // Through the print path's plain text too, where the text allows.
        const bool plain = line == letters;
        setNoteText(w->m_editor, original);
        ASSERT_EQ(session->editorNoteText(), original);
        if (plain) {
            ASSERT_EQ(noteText(doc), original);
        }
        ASSERT_GT(doc->blockCount(), 3);
        // The editor's place for a place in the note: one more for each joint before it.
        auto place = [&](int noteAt) { return noteAt + (noteAt >= joint ? 1 : 0); };
        auto cursorAt = [&](int noteAt, int selectTo = -1) {
            QTextCursor c(doc);
            c.setPosition(place(noteAt));
            if (selectTo >= 0)
                c.setPosition(place(selectTo), QTextCursor::KeepAnchor);
            w->m_editor->setTextCursor(c);
        };
        QApplication::clipboard()->setText(QStringLiteral("p1\np2"));
        struct Edit {
            const char* name;
            std::function<void()> act;
            QString expected;
        };
        const Edit edits[] = {
            {"Enter after the joint",
             [&] { cursorAt(joint + 2), QTest::keyClick(w->m_editor, Qt::Key_Return); },
             original.left(joint + 2) + u'\n' + original.mid(joint + 2)},
            {"Enter at the joint",
             [&] { cursorAt(joint), QTest::keyClick(w->m_editor, Qt::Key_Return); },
             original.left(joint) + u'\n' + original.mid(joint)},
            {"Backspace at the joint",
             [&] { cursorAt(joint), QTest::keyClick(w->m_editor, Qt::Key_Backspace); },
             original.left(joint - 1) + original.mid(joint)},
            {"Delete before the joint",
             [&] {
                 QTextCursor c(doc);
                 c.setPosition(joint); // the end of the block before the joint
                 w->m_editor->setTextCursor(c);
                 QTest::keyClick(w->m_editor, Qt::Key_Delete);
             },
             original.left(joint) + original.mid(joint + 1)},
            {"paste of two lines after the joint",
             [&] { cursorAt(joint + 1), w->m_editor->paste(); },
             original.left(joint + 1) + QStringLiteral("p1\np2") + original.mid(joint + 1)},
            {"typing over a selection across the joint",
             [&] { cursorAt(joint - 3, joint + 3), QTest::keyClicks(w->m_editor, QStringLiteral("Z")); },
             original.left(joint - 3) + u'Z' + original.mid(joint + 3)},
            {"removing from the long line's start into its second block",
             [&] { cursorAt(6, joint + 3), QTest::keyClick(w->m_editor, Qt::Key_Delete); },
             original.left(6) + original.mid(joint + 3)},
            {"Ctrl+Y in the long line",
             [&] { cursorAt(joint + 5), QTest::keyClick(w->m_editor, Qt::Key_Y, Qt::ControlModifier); },
             QStringLiteral("first\nlast")},
        };
        for (const Edit& e : edits) {
            SCOPED_TRACE(e.name);
            e.act();
            EXPECT_EQ(session->editorNoteText(), e.expected);
            if (plain) {
                EXPECT_EQ(noteText(doc), e.expected);
            }
            EXPECT_TRUE(doc->isUndoAvailable());
            w->m_editor->undo();
            EXPECT_EQ(session->editorNoteText(), original);
            w->m_editor->redo();
            EXPECT_EQ(session->editorNoteText(), e.expected);
            setNoteText(w->m_editor, original);
        }

        // Copying across the joint gives the note's characters, without the joint.
        cursorAt(joint - 4, joint + 2);
        w->m_editor->copy();
        EXPECT_EQ(QApplication::clipboard()->text(), original.mid(joint - 4, 6));
        // Pasted back over itself, nothing changes.
        w->m_editor->paste();
        EXPECT_EQ(session->editorNoteText(), original);
    }

    // The next note loaded in the same editor carries no mark from this one.
    const QString lines = QStringLiteral("x\ny\n\nz");
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    w->m_editor->setTextCursor(end);
    setNoteText(w->m_editor, lines);
    EXPECT_EQ(noteText(doc), lines);
    EXPECT_EQ(session->editorNoteText(), lines);
}

// The keys that move the cursor, select and delete by characters, words and
// lines take no extra step where a long line is cut into blocks: from every
// place near a joint each lands where it lands in the same line held whole.
TEST_F(HostileNotebookWindow, KeysMoveThroughTheJointsOfALongLineAsThroughOneLine)
{
    const int block = LongLineBlockLength;
    // Words of letters; no blank in the last quarter of a block, so each
    // block ends at the block length, inside a long word.
    QString line;
    for (int i = 0; i < 2 * block + 300; ++i)
        line += i % block < block * 3 / 4 && i % 7 == 6 ? QChar(u' ') : QChar(u'a' + i % 26);
    line[2 * block - 1] = u'.'; // a word separator just before the second joint
    const QString text = QStringLiteral("first\n") + line + QStringLiteral("\nlast");
    const std::vector<int> joints = {6 + block, 6 + 2 * block};
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}});
    start();
    QPlainTextEdit* editor = w->m_editor;
    NoteSession* session = w->noteSession();
    setNoteText(editor, text);
    ASSERT_EQ(editor->document()->blockCount(), 5);
    QPlainTextEdit whole; // the same text held in one piece
    whole.setLineWrapMode(QPlainTextEdit::NoWrap);
    whole.setPlainText(text);
    // Places in the editor and in the note: the editor's has one more for each joint before it.
    const JointPlaces places{joints};
    const auto editorPlace = [&](int note) { return places.editorPlace(note); };
    const auto notePlace = [&](int editor) { return places.notePlace(editor); };
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool wrapToo; // the same with word wrap on; line ends on screen differ there
    } keys[] = {
        {"Right", Qt::Key_Right, Qt::NoModifier, true},
        {"Left", Qt::Key_Left, Qt::NoModifier, true},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, true},
        {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, true},
        {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier, true},
        {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, true},
        {"Ctrl+Shift+Right", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"Ctrl+Shift+Left", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"Home", Qt::Key_Home, Qt::NoModifier, false},
        {"End", Qt::Key_End, Qt::NoModifier, false},
        {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier, false},
        {"Shift+End", Qt::Key_End, Qt::ShiftModifier, false},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, true},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, true},
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, true},
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, true},
    };
    for (const bool wrap : {false, true}) {
        w->editorCommands()->setWordWrap(wrap);
        for (const auto& k : keys) {
            if (wrap && !k.wrapToo)
                continue;
            for (const int j : joints) {
                for (int d = -3; d <= 3; ++d) {
                    const int from = j + d;
                    SCOPED_TRACE(std::string(k.name) + (wrap ? ", word wrap" : "") + ", from " + std::to_string(from));
                    whole.setPlainText(text);
                    QTextCursor wc(whole.document());
                    wc.setPosition(from);
                    whole.setTextCursor(wc);
                    QTest::keyClick(&whole, k.key, k.modifiers);
                    setNoteText(editor, text);
                    QTextCursor ec(editor->document());
                    ec.setPosition(editorPlace(from));
                    editor->setTextCursor(ec);
                    QTest::keyClick(editor, k.key, k.modifiers);
                    EXPECT_EQ(session->editorNoteText(), whole.toPlainText());
                    if (session->editorNoteText() != whole.toPlainText())
                        continue; // the places below are then in different texts
                    EXPECT_EQ(notePlace(editor->textCursor().position()), whole.textCursor().position());
                    EXPECT_EQ(notePlace(editor->textCursor().anchor()), whole.textCursor().anchor());
                }
            }
        }
    }
    // A word that crosses a joint is selected whole by a double click.
    w->editorCommands()->setWordWrap(false);
    setNoteText(editor, text);
    QTextCursor ec(editor->document());
    ec.setPosition(editorPlace(joints[0] - 2));
    editor->setTextCursor(ec);
    const QRect at = editor->cursorRect();
    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
    QTextCursor wc(whole.document());
    wc.setPosition(joints[0] - 2);
    wc.select(QTextCursor::WordUnderCursor);
    EXPECT_EQ(notePlace(editor->textCursor().selectionStart()), wc.selectionStart());
    EXPECT_EQ(notePlace(editor->textCursor().selectionEnd()), wc.selectionEnd());
}
