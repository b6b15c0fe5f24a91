// The keys of the menu commands, pressed in the real main window: each one
// does what its menu item does, the editor's and the tree's own keys still do
// theirs, a read-only notebook ignores the keys as it ignores the items, and
// the help file lists every key the menus show.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/GlyphButton.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/FindDialog.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/dialogs/QuestionBox.h"
#include "ui/main/MainWindow.h"
#include "ui/print/PrinterDevice.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Counts the question boxes that open and answers each with No.
class QuestionWatch : public QObject {
public:
    // The question texts in the order the boxes were shown; an empty list proves that no question
    // came up while the watch was alive.
    std::vector<QString> asked;
    // Installed on the application object, the filter sees the events of widgets throughout the
    // program, so a test needs no pointer to a box that does not exist yet. A watch has to be made
    // before the key press it observes.
    QuestionWatch() { qApp->installEventFilter(this); }
    ~QuestionWatch() override { qApp->removeEventFilter(this); }

protected:
    // The Show event passes here before the box itself handles it, so the click on No is put off
    // with a zero timer until control is back in an event loop. The box is the timer's context
    // object, which drops the click if the box is destroyed first. Returning false lets the event
    // go on, so the box still opens as usual.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (auto* box = qobject_cast<QuestionBox*>(o); box && e->type() == QEvent::Show) {
            asked.push_back(box->m_question->text());
            QTimer::singleShot(0, box, [box] { QTest::mouseClick(box->m_noButton, Qt::LeftButton); });
        }
        return false;
    }
};

// Searches the application's top-level windows instead of asking the main window. A help window
// that exists but is hidden does not count.
bool helpWindowShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<HelpWindow*>(w) && w->isVisible())
            return true;
    return false;
}

class Keys : public ::testing::Test {
protected:
    // Declared first on purpose: the locations below are computed from its path, and members are
    // destroyed in reverse order, so the folder outlives the window.
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;
    // Not owned here: the window is its parent and deletes it, so the pointer is null before
    // start() and dangles once w is reset.
    FindDialog* f = nullptr;

    // The numbers are the levels in the tree: A1 lies inside A, and B stands beside A. The window
    // is not made here, so a test can still change the files or their permissions before start()
    // reads them.
    void SetUp() override
    {
        writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {1, "A1", "A1.txt"}, {0, "B", "B.txt"}});
        dir.write("Text Files/A.txt", "one two one\r\n");
        dir.write("Text Files/A1.txt", "inner\r\n");
        dir.write("Text Files/B.txt", "bee ONE\r\n");
    }
    // The printer set by printToPdf() is dropped so that it does not reach the next test. The
    // window is destroyed while the folder still exists; resetting it again after a test has
    // already done so is harmless.
    void TearDown() override
    {
        forgetPrinter();
        w.reset();
    }
    // Must run before the helpers below, which reach through w. Waiting for the window to become
    // active matters because menu shortcuts are matched against the active window. A failed ASSERT
    // leaves only this function, not the test that called it.
    void start()
    {
        w = std::make_unique<MainWindow>(l, options, QStringList{});
        w->m_findDialog = f = new FindDialog(w.get()); // owned by the window, as at start-up
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QCoreApplication::processEvents();
    }
    // Print prints into a PDF file in the scratch folder; returns its path.
    QString printToPdf()
    {
        // Nothing is printed here; the settings are only stored for the next print command. The
        // file's existence therefore tells whether a print command really ran.
        const QString pdf = QString::fromStdString(dir.file("out.pdf"));
        QPrinter settings(QPrinter::HighResolution);
        settings.setOutputFormat(QPrinter::PdfFormat);
        settings.setOutputFileName(pdf);
        setPrinterForRun(settings);
        return pdf;
    }
    // Presses a key with the focus in target, as a user does.
    void press(QWidget* target, QKeyCombination key)
    {
        // The click goes through Qt's shortcut handling before the widget gets it as an ordinary
        // key, so a menu command can take it. Events are processed afterwards so that queued work
        // is done before the caller checks the result.
        target->setFocus();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        QCoreApplication::processEvents();
    }
    QWidget* tree() { return w->m_tree; }
    QPlainTextEdit* editor() { return w->m_editor; }
    // Lists nested notes too, a parent before its children, so the size counts the whole tree and
    // not just the top level.
    std::vector<std::string> captions()
    {
        std::vector<std::string> out;
        for (const NoteNode* n : w->m_tree->nodesInOrder())
            out.push_back(n->caption());
        return out;
    }
    std::string selectedCaption() { return w->m_tree->selected() ? w->m_tree->selected()->caption() : ""; }
    QLineEdit* captionEditor() { return w->m_tree->captionEditor(); }
    // The caret moves with the anchor kept, so equal positions give a bare caret and different
    // ones a selection. Setting plain text also clears the undo history, so an undo in a test
    // cannot reach back to the earlier text.
    void setText(const QString& text, int anchor, int caret)
    {
        editor()->setPlainText(text);
        QTextCursor c = editor()->textCursor();
        c.setPosition(anchor);
        c.setPosition(caret, QTextCursor::KeepAnchor);
        editor()->setTextCursor(c);
    }
    // Returns start and length, not start and end: {8, 3} covers positions 8 to 10. The direction
    // of the selection is lost.
    std::pair<int, int> selection()
    {
        const QTextCursor c = editor()->textCursor();
        return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
    }
    // Reads the file on disk, not the editor, so it shows what has really been saved.
    std::string note(const std::string& name) { return dir.read("Text Files/" + name); }
    QString mainStatusMessage() { return w->m_statusBar->currentMessage(); }
};

// The cases share one window and one folder and depend on their order: the rename makes the
// Renamed.txt that later cases read, and the letters typed for saving, printing and quitting add
// up in it.
TEST_F(Keys, EachKeyRunsItsMenuCommand)
{
    start();
    const QString pdf = printToPdf();

    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<void()> check;
    } cases[] = {
        {"Ctrl+N in the editor adds a note under the selected one and opens its caption",
         [&] { press(editor(), Qt::CTRL | Qt::Key_N); },
         [&] {
             EXPECT_EQ(captions(), (std::vector<std::string>{"A", "A1", "New Folder", "B"}));
             EXPECT_EQ(selectedCaption(), "New Folder");
             ASSERT_TRUE(captionEditor());
             // Escape ends only the caption edit. The added note stays, which is why the Delete
             // case counts four notes.
             QTest::keyClick(captionEditor(), Qt::Key_Escape);
             EXPECT_FALSE(w->m_tree->isEditing());
         }},
        {"F2 on the tree renames the note and its file, once, however often it is pressed",
         [&] {
             // The case before left the new note selected, so the selection goes back to A first.
             w->m_tree->setCurrentItem(w->m_tree->topLevelItem(0));
             QCoreApplication::processEvents();
             press(tree(), Qt::Key_F2);
             ASSERT_TRUE(captionEditor());
             captionEditor()->selectAll();
             QTest::keyClicks(captionEditor(), QStringLiteral("Re"));
             // The name is typed in two halves around this second F2. They join to "Renamed" only
             // if the key neither ends the edit nor selects the text, since a selected "Re" would
             // be replaced by "named".
             QTest::keyClick(captionEditor(), Qt::Key_F2); // the edit goes on
             QTest::keyClicks(captionEditor(), QStringLiteral("named"));
             QTest::keyClick(captionEditor(), Qt::Key_Return);
             QCoreApplication::processEvents();
         },
         [&] {
             EXPECT_FALSE(w->m_tree->isEditing());
             EXPECT_EQ(w->m_tree->topLevelItem(0)->text(0), QStringLiteral("Renamed"));
             EXPECT_EQ(note("Renamed.txt"), "one two one\r\n");
             EXPECT_FALSE(dir.exists("Text Files/A.txt"));
             EXPECT_FALSE(dir.exists("Text Files/Renamed2.txt"));
             // The tree file must hold the new name already, before a save command or a close.
             EXPECT_EQ(readTreeFile(l.treePath).rows.at(0).fileName, "Renamed.txt");
         }},
        {"Delete on the tree asks, and No keeps the note",
         [&] {
             QuestionWatch watch;
             press(tree(), Qt::Key_Delete);
             const QString question = QStringLiteral("Delete file \"Renamed\" and all files inside it?");
             EXPECT_EQ(watch.asked, std::vector<QString>{question});
         },
         [&] {
             EXPECT_EQ(captions().size(), 4u);
             EXPECT_TRUE(dir.exists("Text Files/Renamed.txt"));
         }},
        {"Ctrl+S writes the edited note",
         [&] {
             // The caret goes to the start so that x lands before "one". It then stands after the
             // x, so the y and z typed by later steps give "xyone" and "xyzone".
             editor()->moveCursor(QTextCursor::Start);
             press(editor(), Qt::Key_X);
             press(editor(), Qt::CTRL | Qt::Key_S);
         },
         [&] {
             EXPECT_EQ(note("Renamed.txt"), "xone two one\r\n");
             EXPECT_FALSE(editor()->document()->isModified());
         }},
        {"Ctrl+P saves and prints the note",
         [&] {
             press(editor(), Qt::Key_Y);
             // Pressed with the focus in the tree although the change was made in the editor: the
             // command must save the shown note wherever the focus is.
             press(tree(), Qt::CTRL | Qt::Key_P);
         },
         [&] {
             EXPECT_EQ(note("Renamed.txt"), "xyone two one\r\n");
             EXPECT_TRUE(QFile::exists(pdf));
         }},
        {"Ctrl+F shows the find dialog with the focus in its text", [&] { press(editor(), Qt::CTRL | Qt::Key_F); },
         [&] {
             EXPECT_TRUE(f->isVisible());
             EXPECT_EQ(f->focusWidget(), f->m_searchBox);
             EXPECT_EQ(f->statusText(), QString());
             f->closeDialog();
         }},
        {"F1 shows the help", [&] { press(tree(), Qt::Key_F1); }, [&] { EXPECT_TRUE(helpWindowShown()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The find dialog or the help window may have become the active window, and the next key
        // would then miss the main window's shortcuts.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        c.act();
        c.check();
    }

    // Ctrl+Q: the ordinary close, with the note saved.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    press(editor(), Qt::Key_Z);
    press(editor(), Qt::CTRL | Qt::Key_Q);
    // Closing hides the window but does not delete it, as w still owns it, so it can be asked
    // here.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(note("Renamed.txt"), "xyzone two one\r\n");
}

TEST_F(Keys, F3RepeatsTheDialogsSearchWithoutShowingIt)
{
    start();
    setText(QStringLiteral("one two one"), 0, 0);
    // No text to find yet: the dialog opens.
    press(editor(), Qt::Key_F3);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(selection(), std::make_pair(0, 0));
    f->m_searchBox->setEditText(QStringLiteral("one"));
    f->closeDialog();

    // Each case starts from the selection and dialog settings the one before left. In "one two
    // one" the matches are at 0 and 8: from the caret at 0 the search finds 0, from 3 it finds 8,
    // and from 11 it goes round to 0. "ONE" is missing from A, so the selection stays; over all
    // notes it is found at 4 in "bee ONE". "ON" is there only as part of a word, so nothing moves.
    const struct {
        const char* name;
        std::function<void()> options;
        std::pair<int, int> selection;
        const char* note;       // the note shown afterwards
        const char* notFound;   // the status line's message, if any
    } cases[] = {
        {"the first match", [] {}, {0, 3}, "A", ""},
        {"the next one, from just after the selection", [] {}, {8, 3}, "A", ""},
        {"round to the first again", [] {}, {0, 3}, "A", ""},
        {"case sensitive, as the dialog holds it",
         [&] {
             f->m_caseSensitiveBox->setChecked(true);
             f->m_searchBox->setEditText(QStringLiteral("ONE"));
         },
         {0, 3}, "A", "text not found - searched entire file"},
        {"all notes, as the dialog holds it", [&] { f->m_allFilesBox->setChecked(true); }, {4, 3}, "B", ""},
        {"whole words, nowhere", [&] {
             f->m_wholeWordsBox->setChecked(true);
             f->m_searchBox->setEditText(QStringLiteral("ON"));
         },
         {4, 3}, "B", "text not found - searched all files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.options();
        // Cleared so that a message from an earlier case cannot pass for this one's; a successful
        // search is expected to leave the line empty.
        w->m_statusBar->clearMessage();
        press(editor(), Qt::Key_F3);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(selection(), c.selection);
        EXPECT_EQ(selectedCaption(), c.note);
        EXPECT_EQ(mainStatusMessage(), QString::fromLatin1(c.notFound));
    }
    // Each search entered its text in the history, as Find Next does.
    EXPECT_EQ(f->m_searchBox->itemText(0), QStringLiteral("ON"));
    // Three entries for six searches: "one", "ONE" and "ON". A repeated text is not added again,
    // but texts that differ in case are kept apart.
    EXPECT_EQ(f->m_searchBox->count(), 3);

    // In the dialog the key presses Find Next.
    w->showFindDialog();
    // Whole words goes off, while case sensitivity and all notes stay on from the cases above. The
    // match at the start of B lies before the selection they left at 4.
    f->m_wholeWordsBox->setChecked(false);
    f->m_searchBox->setEditText(QStringLiteral("bee"));
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::keyClick(f->m_searchBox->lineEdit(), Qt::Key_F3);
    EXPECT_EQ(selection(), std::make_pair(0, 3));
    EXPECT_EQ(f->statusText(), QStringLiteral(" text found"));
}

TEST_F(Keys, TheEditorsAndTheTreesOwnKeysStillDoTheirOwnThing)
{
    start();
    QuestionWatch watch;
    const QString text = QStringLiteral("one\ntwo\nthree");
    // Positions in the text: "one" is 0 to 2, "two" 4 to 6 and "three" 8 to 12, with line breaks
    // at 3 and 7, so selecting everything gives {0, 13}. The text is set afresh for each case, so
    // these do not build on one another.
    const struct {
        const char* name;
        int anchor, caret;
        std::function<void()> keys;
        const char* result; // the editor's text afterwards
        std::pair<int, int> selection;
    } cases[] = {
        {"Delete deletes a character", 4, 4, [&] { press(editor(), Qt::Key_Delete); }, "one\nwo\nthree", {4, 0}},
        {"Ctrl+Y deletes the line", 5, 5, [&] { press(editor(), Qt::CTRL | Qt::Key_Y); }, "one\nthree", {4, 0}},
        {"Ctrl+A selects everything", 5, 5, [&] { press(editor(), Qt::CTRL | Qt::Key_A); }, "one\ntwo\nthree", {0, 13}},
        {"Ctrl+Z undoes", 0, 0,
         [&] {
             press(editor(), Qt::Key_Q);
             press(editor(), Qt::CTRL | Qt::Key_Z);
         },
         "one\ntwo\nthree", {0, 0}},
        {"Ctrl+X, Ctrl+C and Ctrl+V", 0, 3,
         [&] {
             press(editor(), Qt::CTRL | Qt::Key_C);
             press(editor(), Qt::Key_End);
             press(editor(), Qt::CTRL | Qt::Key_V);
             QTextCursor c = editor()->textCursor();
             // Pasting "one" at the end of the first line moves "two" from 4 to 7, so 7 to 10
             // selects it. Cutting it leaves an empty line with the caret at 7.
             c.setPosition(7);
             c.setPosition(10, QTextCursor::KeepAnchor);
             editor()->setTextCursor(c);
             press(editor(), Qt::CTRL | Qt::Key_X);
             EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("two"));
         },
         "oneone\n\nthree", {7, 0}},
        {"Shift+Insert pastes once", 0, 0,
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("P"));
             // If both the editor and a second handler acted on the key, the text would begin with
             // "PP".
             press(editor(), Qt::SHIFT | Qt::Key_Insert);
         },
         "Pone\ntwo\nthree", {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setText(text, c.anchor, c.caret);
        c.keys();
        EXPECT_EQ(editor()->toPlainText(), QString::fromLatin1(c.result));
        EXPECT_EQ(selection(), c.selection);
        // An unchanged tree, no open caption and no find dialog show that the key did not also run
        // a menu command.
        EXPECT_EQ(captions().size(), 3u);
        EXPECT_FALSE(w->m_tree->isEditing());
        EXPECT_FALSE(f->isVisible());
    }
    EXPECT_TRUE(watch.asked.empty());

    // A note shown read-only (its file could not be read) leaves Delete to
    // nobody: the key still does not reach the tree's command.
    editor()->setReadOnly(true);
    press(editor(), Qt::Key_Delete);
    EXPECT_TRUE(watch.asked.empty());
    editor()->setReadOnly(false);

    // The tree's own keys: the arrows move the selection, and Delete in a
    // caption being edited deletes a character of it.
    w->m_tree->setCurrentItem(w->m_tree->topLevelItem(0));
    QCoreApplication::processEvents();
    // A is still collapsed, so Down passes over A1 to B. After Right has opened A, the same key
    // reaches A1.
    press(tree(), Qt::Key_Down);
    EXPECT_EQ(selectedCaption(), "B");
    press(tree(), Qt::Key_Up);
    EXPECT_EQ(selectedCaption(), "A");
    press(tree(), Qt::Key_Right);
    press(tree(), Qt::Key_Down);
    EXPECT_EQ(selectedCaption(), "A1");
    press(tree(), Qt::Key_F2);
    ASSERT_TRUE(captionEditor());
    // With the cursor at the front, Delete takes the "A" of "A1" and leaves "1", the caption
    // expected below.
    captionEditor()->setCursorPosition(0);
    QTest::keyClick(captionEditor(), Qt::Key_Delete);
    QTest::keyClick(captionEditor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(captions(), (std::vector<std::string>{"A", "1", "B"}));
    EXPECT_TRUE(watch.asked.empty());
}

// A notebook opened read-only ignores New, Rename and Delete from their keys as
// it does from the menus.
TEST_F(Keys, AReadOnlyNotebookIgnoresTheKeysThatWouldChangeIt)
{
    // Done before start(), so that the window finds the tree file write-protected when it opens
    // the notebook.
    ASSERT_EQ(::chmod(l.treePath.c_str(), 0444), 0);
    start();
    ASSERT_TRUE(w->notebookReadOnly());
    // The box is found by its object name and accepted if present, because the keys below need the
    // main window to be active.
    if (auto* box = w->findChild<QMessageBox*>(QStringLiteral("readOnlyBox")))
        box->accept();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QuestionWatch watch;
    const std::string before = dir.read("ztree.dat");
    for (const QKeyCombination key : {QKeyCombination(Qt::CTRL | Qt::Key_N), QKeyCombination(Qt::Key_F2),
                                      QKeyCombination(Qt::Key_Delete), QKeyCombination(Qt::CTRL | Qt::Key_S)}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        press(tree(), key);
        EXPECT_EQ(captions().size(), 3u);
        EXPECT_FALSE(w->m_tree->isEditing());
        EXPECT_TRUE(watch.asked.empty());
    }
    // The window is closed and destroyed before the comparison, so a write during shutdown would
    // be noticed too.
    w->close();
    w.reset();
    EXPECT_EQ(dir.read("ztree.dat"), before);
    EXPECT_EQ(note("A.txt"), "one two one\r\n");
}

// With no note at all, the keys of the commands that need one do nothing,
// and Ctrl+N adds the first note.
TEST_F(Keys, WithoutANoteOnlyNewDoesAnything)
{
    start();
    // The tree is emptied after start-up, as the fixture's notebook always begins with three
    // notes.
    w->m_tree->clear();
    QCoreApplication::processEvents();
    const QString pdf = printToPdf();
    QuestionWatch watch;
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_F2), QKeyCombination(Qt::Key_Delete),
                                      QKeyCombination(Qt::CTRL | Qt::Key_S), QKeyCombination(Qt::CTRL | Qt::Key_P)}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        press(tree(), key);
        EXPECT_TRUE(captions().empty());
        EXPECT_FALSE(w->m_tree->isEditing());
    }
    EXPECT_TRUE(watch.asked.empty());
    EXPECT_FALSE(QFile::exists(pdf));
    press(tree(), Qt::CTRL | Qt::Key_N);
    EXPECT_EQ(captions(), std::vector<std::string>{"New Folder"});
    EXPECT_TRUE(captionEditor());
}

// The help file's Keys section lists every key the menus show, and the
// contents line leads to it.
TEST_F(Keys, TheHelpFileListsEveryKeyOfTheMenus)
{
    start();
    // The path is built from this source file's own location, so the test needs the source tree in
    // place when it runs.
    QFile file(QString::fromStdString(
        (std::filesystem::path(__FILE__).parent_path() / "../../resources/Quillet.hlp").lexically_normal().string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(help.contains(QStringLiteral("<a href=\"#keys\">Keys</a>")));
    const qsizetype from = help.indexOf(QStringLiteral("<a name=\"keys\"></a>"));
    ASSERT_NE(from, -1);
    // The section runs from its anchor to the next tag that begins with "<h", so a key mentioned
    // elsewhere in the help does not count.
    const QString keys = help.mid(from, help.indexOf(QStringLiteral("<h"), from) - from);
    int shown = 0;
    for (QAction* menu : w->menuBar()->actions())
        for (QAction* item : menu->menu()->actions()) {
            // Separators and items without a key are passed over. Only the direct items of each
            // menu are visited, and each entry of the menu bar must have a menu.
            if (item->shortcut().isEmpty())
                continue;
            ++shown;
            const QString key = item->shortcut().toString(QKeySequence::NativeText);
            // The whole table cell is compared, so a longer key name that merely contains this one
            // is no match.
            EXPECT_TRUE(keys.contains(QStringLiteral("<td>") + key + QStringLiteral("</td>"))) << key.toStdString();
        }
    // Keeps the loop from passing without having checked anything. The number has to change
    // whenever a menu item gains or loses its key.
    EXPECT_EQ(shown, 10);
}

} // namespace
