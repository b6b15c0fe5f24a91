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
#include "ui/main/MainWindow.h"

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
// give in the one line the note holds, and so does undoing it.
TEST_F(HostileNotebookWindow, EditsAtTheJointsOfALongLineKeepItsText)
{
    QString line;
    for (int i = 0; i < 3 * LongLineBlockLength + 100; ++i)
        line += QChar(u'a' + i % 26);
    const QString original = QStringLiteral("first\n") + line + QStringLiteral("\nlast");
    const int joint = 6 + LongLineBlockLength; // the first joint, as a place in the note
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}});
    root.write("nb/Text Files/A.txt", original.toStdString());
    start();
    QTextDocument* doc = w->m_editor->document();
    ASSERT_EQ(noteText(doc), original);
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
        {"Ctrl+Y in the long line", [&] { cursorAt(joint + 5), QTest::keyClick(w->m_editor, Qt::Key_Y, Qt::ControlModifier); },
         QStringLiteral("first\nlast")},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        e.act();
        EXPECT_EQ(noteText(doc), e.expected);
        if (doc->isUndoAvailable()) {
            w->m_editor->undo();
            EXPECT_EQ(noteText(doc), original);
            w->m_editor->redo();
            EXPECT_EQ(noteText(doc), e.expected);
        }
        setNoteText(w->m_editor, original);
    }

    // Copying across the joint gives the note's characters, without the joint.
    cursorAt(joint - 2, joint + 2);
    w->m_editor->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), original.mid(joint - 2, 4));

    // The next note loaded in the same editor carries no mark from this one.
    const QString lines = QStringLiteral("x\ny\n\nz");
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    w->m_editor->setTextCursor(end);
    setNoteText(w->m_editor, lines);
    EXPECT_EQ(noteText(doc), lines);
}
