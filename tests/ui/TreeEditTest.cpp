// Tree editing through the real main window: the in-place caption edit and
// the file name it gives, New, Delete with its question, and the switches of
// notes that must never put one note's text into another's file.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include <unistd.h>

#include "core/platform/Encoding.h"
#include "core/platform/Trash.h"
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/GlyphButton.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/QuestionBox.h"
#include "ui/main/LongCommand.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NoteSession.h"
#include "ui/main/NotebookSync.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSpontaneKeyEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {

class TreeEdit : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;

    void start()
    {
        w = std::make_unique<MainWindow>(l, options, QStringList());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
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
    void run(const char* action) { w->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
    std::string note(const std::string& name) { return dir.read("Text Files/" + name); }
    bool hasNote(const std::string& name) { return dir.exists("Text Files/" + name); }
    std::string path(const std::string& name) { return l.textFilesPath + name; }
    QString screenPath(const std::string& name) { return QString::fromStdString(path(name)); }
    std::set<std::string> noteFiles()
    {
        std::set<std::string> out;
        for (const QString& f : QDir(QString::fromStdString(l.textFilesPath)).entryList(QDir::Files))
            out.insert(f.toStdString());
        return out;
    }
    std::vector<std::string> captions()
    {
        std::vector<std::string> out;
        for (const NoteNode* n : w->m_tree->nodesInOrder())
            out.push_back(n->caption());
        return out;
    }
    std::vector<std::string> treeFileCaptions()
    {
        std::vector<std::string> out;
        for (const TreeRow& r : readTreeFile(l.treePath).rows)
            out.push_back(r.caption);
        return out;
    }

    // Types as a keyboard does; letters beyond ASCII come as the text of a key
    // without a key code, as an input method gives them.
    static void type(QWidget* target, const QString& text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(target, c.toLatin1());
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(target, &press);
            QCoreApplication::sendEvent(target, &release);
        }
    }
    // The in-place editor the tree has open.
    QLineEdit* editor() { return w->m_tree->captionEditor(); }
    // Renames the selected node as a user does: File > Rename, type, then Enter (or another key).
    void rename(const QString& typed, Qt::Key end = Qt::Key_Return)
    {
        run("renameAction");
        QLineEdit* line = editor();
        ASSERT_TRUE(line);
        line->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(line, Qt::Key_Delete);
        else
            type(line, typed);
        endEdit(end);
    }
    // Ends the edit in progress with a key. The editor commits through a queued call.
    void endEdit(Qt::Key key)
    {
        QLineEdit* line = editor();
        ASSERT_TRUE(line);
        QTest::keyClick(line, key);
        QCoreApplication::processEvents();
        EXPECT_FALSE(w->m_tree->isEditing());
    }
};

TEST_F(TreeEdit, ARenameGivesTheNoteItsFileNameFromTheNewCaption)
{
    const struct {
        QString typed;
        std::string caption, fileName;
    } cases[] = {
        {QStringLiteral("a/b:c"), "a/b:c", "abc.txt"},
        {QStringLiteral("notes.2020"), "notes.2020", "notes2020.txt"},
        {QStringLiteral("..."), "...", "New Folder.txt"},
        {QStringLiteral("AUX"), "AUX", "New Folder.txt"},
        {QStringLiteral("Con"), "Con", "New Folder.txt"},
        {QStringLiteral("aux1"), "aux1", "aux1.txt"},
        {QString(), "New Folder", "New Folder.txt"},
        {QStringLiteral("Misc"), "Misc", "Misc2.txt"},   // Misc.txt exists
        {QStringLiteral("Draft"), "Draft", "Draft2.txt"}, // no file yet, but another node holds the name
        {QStringLiteral("Caf\u00E9 cr\u00E8me"), "Caf\xC3\xA9 cr\xC3\xA8me", "Caf\xC3\xA9 cr\xC3\xA8me.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QDir(QString::fromStdString(l.textFilesPath)).removeRecursively();
        writeTreeFile(l.treePath, {{0, "Note", "Note.txt"}, {0, "Misc", "Misc.txt"}, {0, "Draft", "Draft.txt"}});
        dir.write("Text Files/Note.txt", "the text");
        dir.write("Text Files/Misc.txt", "misc");
        start();
        rename(c.typed);
        EXPECT_EQ(node(0)->caption(), c.caption);
        EXPECT_EQ(node(0)->text(0), QString::fromStdString(c.caption));
        EXPECT_EQ(node(0)->record.fileName, c.fileName);
        EXPECT_EQ(noteFiles(), (std::set<std::string>{c.fileName, "Misc.txt"}));
        EXPECT_EQ(note(c.fileName), "the text");
        EXPECT_EQ(note("Misc.txt"), "misc");
        EXPECT_EQ(w->statusText(), screenPath(c.fileName));
        const auto rows = readTreeFile(l.treePath).rows;
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], (TreeRow{0, c.caption, c.fileName}));
        w.reset();
    }
}

TEST_F(TreeEdit, ConfirmingAnUnchangedCaptionMovesTheNoteToTheNextFreeNameAndBack)
{
    // "Café" as Windows-1252: a caption left as it was keeps its bytes.
    writeTreeFile(l.treePath, {{0, "Addresses", "Addresses.txt"}, {0, "Caf\xE9", "old.txt"}});
    dir.write("Text Files/Addresses.txt", "street");
    dir.write("Text Files/old.txt", "menu");
    start();
    run("renameAction");
    endEdit(Qt::Key_Return); // the caption as it was
    EXPECT_EQ(node(0)->record.fileName, "Addresses2.txt");
    EXPECT_EQ(note("Addresses2.txt"), "street");
    EXPECT_FALSE(hasNote("Addresses.txt"));
    EXPECT_EQ(readTreeFile(l.treePath).rows.at(0).fileName, "Addresses2.txt");

    run("renameAction");
    endEdit(Qt::Key_Return);
    EXPECT_EQ(node(0)->record.fileName, "Addresses.txt");
    EXPECT_EQ(note("Addresses.txt"), "street");
    EXPECT_FALSE(hasNote("Addresses2.txt"));
    EXPECT_EQ(readTreeFile(l.treePath).rows.at(0).fileName, "Addresses.txt");

    select(1);
    run("renameAction");
    endEdit(Qt::Key_Return);
    EXPECT_EQ(node(1)->caption(), "Caf\xE9");
    EXPECT_EQ(note("Caf\xE9.txt"), "menu"); // the file name keeps the caption's bytes
    EXPECT_EQ(readTreeFile(l.treePath).rows.at(1), (TreeRow{0, "Caf\xE9", "Caf\xE9.txt"}));
    select(0);
    EXPECT_EQ(note("Caf\xE9.txt"), "menu");
}

TEST_F(TreeEdit, ACancelledEditOrANeverSavedNoteTouchesNoFile)
{
    writeTreeFile(l.treePath, {{0, "Kept", "Kept.txt"}, {0, "Fresh", "Fresh.txt"}});
    dir.write("Text Files/Kept.txt", "kept");
    const std::string tree = dir.read("ztree.dat");
    start();
    rename(QStringLiteral("Other"), Qt::Key_Escape);
    EXPECT_EQ(node(0)->caption(), "Kept");
    EXPECT_EQ(node(0)->text(0), QStringLiteral("Kept"));
    EXPECT_EQ(node(0)->record.fileName, "Kept.txt");
    EXPECT_EQ(noteFiles(), std::set<std::string>{"Kept.txt"});
    EXPECT_EQ(dir.read("ztree.dat"), tree);

    // Leaving Kept writes it, unchanged; Fresh has no file and gets none from a rename.
    select(1);
    rename(QStringLiteral("Renamed"));
    EXPECT_EQ(node(1)->record.fileName, "Renamed.txt");
    EXPECT_EQ(noteFiles(), std::set<std::string>{"Kept.txt"});
    EXPECT_EQ(treeFileCaptions(), (std::vector<std::string>{"Kept", "Renamed"}));
}

TEST_F(TreeEdit, AnEditConfirmedBySelectingAnotherNoteKeepsEachTextInItsOwnFile)
{
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
    dir.write("Text Files/A.txt", "aaa");
    dir.write("Text Files/B.txt", "bbb");
    start();
    w->m_editor->setPlainText(QStringLiteral("aaa edited"));
    run("renameAction");
    editor()->setText(QStringLiteral("A1"));
    // A click on B commits the edit once the selection has moved.
    const QRect b = w->m_tree->visualItemRect(node(1));
    QTest::mouseClick(w->m_tree->viewport(), Qt::LeftButton, {}, b.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(w->m_tree->selected(), node(1));
    EXPECT_EQ(node(0)->caption(), "A1");
    EXPECT_EQ(noteFiles(), (std::set<std::string>{"A1.txt", "B.txt"}));
    EXPECT_EQ(note("A1.txt"), "aaa edited");
    EXPECT_EQ(note("B.txt"), "bbb");
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("bbb"));
    EXPECT_EQ(w->statusText(), screenPath("B.txt"));
}

TEST_F(TreeEdit, NewAddsAnEmptyNoteAndStartsItsCaptionEdit)
{
    dir.write("ztree.dat", ""); // an empty tree
    start();
    ASSERT_EQ(w->m_tree->topLevelItemCount(), 0);
    w->m_editor->setPlainText(QStringLiteral("typed with no note")); // saved nowhere
    run("newAction");
    ASSERT_EQ(captions(), std::vector<std::string>{"New Folder"});
    NoteNode* first = node(0);
    EXPECT_EQ(first->record.fileName, "New Folder.txt");
    EXPECT_EQ(w->m_tree->selected(), first);
    EXPECT_EQ(w->m_editor->toPlainText(), QString());
    EXPECT_FALSE(w->m_editor->document()->isModified());
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->text(), QStringLiteral("New Folder"));
    endEdit(Qt::Key_Escape);
    EXPECT_EQ(w->statusText(), screenPath("New Folder.txt"));
    EXPECT_TRUE(noteFiles().empty());
    EXPECT_EQ(dir.read("ztree.dat"), ""); // New leaves the tree file alone

    // Under the selected node: New Folder.txt has no file yet, but First holds it.
    w->m_editor->setPlainText(QStringLiteral("first's text"));
    run("treeNewAction");
    ASSERT_EQ(first->childCount(), 1);
    NoteNode* child = NoteTree::nodeOf(first->child(0));
    EXPECT_TRUE(first->isExpanded());
    EXPECT_EQ(child->record.fileName, "New Folder2.txt");
    EXPECT_EQ(w->m_tree->selected(), child);
    EXPECT_EQ(note("New Folder.txt"), "first's text");
    EXPECT_EQ(w->m_editor->toPlainText(), QString());
    type(editor(), QStringLiteral("Child"));
    endEdit(Qt::Key_Return);
    EXPECT_EQ(child->record.fileName, "Child.txt");
    EXPECT_EQ(treeFileCaptions(), (std::vector<std::string>{"New Folder", "Child"}));
    EXPECT_EQ(noteFiles(), std::set<std::string>{"New Folder.txt"});

    // Leaving the new note writes its file, empty as it is.
    select(0);
    EXPECT_EQ(noteFiles(), (std::set<std::string>{"New Folder.txt", "Child.txt"}));
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("first's text"));
}

TEST_F(TreeEdit, SwitchingAgainBeforeTheLoadRanNeverSavesOneNoteIntoAnother)
{
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}});
    dir.write("Text Files/A.txt", "aaa");
    dir.write("Text Files/B.txt", "bbb");
    start();
    w->m_editor->setPlainText(QStringLiteral("aaa edited"));
    // Two changes in one go, as a quick pair of key presses gives them.
    w->m_tree->setCurrentItem(node(1));
    w->m_tree->setCurrentItem(node(2));
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("aaa edited")); // no load yet
    run("saveAction");
    QCoreApplication::processEvents();
    EXPECT_EQ(note("A.txt"), "aaa edited");
    EXPECT_EQ(note("B.txt"), "bbb");
    EXPECT_FALSE(hasNote("C.txt"));
    EXPECT_EQ(w->m_editor->toPlainText(), QString());
    EXPECT_EQ(w->statusText(), screenPath("C.txt"));
}

TEST_F(TreeEdit, ANoteThatCannotBeSavedOrLoadedKeepsTheSelectionAndTheText)
{
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}});
    dir.write("Text Files/B.txt", "bbb");
    start();
    w->m_editor->setPlainText(QStringLiteral("precious"));
    // A folder where a note's file should be: no save can succeed, also as root.
    QDir().mkpath(screenPath("A.txt/x"));
    QString message;
    dismissNextMessageBox(&message);
    w->m_tree->setCurrentItem(node(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(message, screenPath("A.txt").prepend(QStringLiteral("Cannot create file ")));
    EXPECT_EQ(w->m_tree->selected(), node(0));
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("precious"));
    EXPECT_EQ(w->statusText(), screenPath("A.txt"));
    // New cannot leave A either: the new node goes again.
    dismissNextMessageBox();
    run("newAction");
    QCoreApplication::processEvents();
    EXPECT_EQ(captions(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(w->m_tree->selected(), node(0));
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("precious"));

    // A note that cannot be read sends the selection back to the note shown.
    QDir(screenPath("A.txt")).removeRecursively();
    QDir().mkpath(screenPath("C.txt/x"));
    message.clear();
    dismissNextMessageBox(&message);
    select(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 2000));
    EXPECT_EQ(message, screenPath("C.txt").prepend(QStringLiteral("Cannot open file ")));
    EXPECT_EQ(w->m_tree->selected(), node(0));
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("precious"));
    EXPECT_EQ(w->statusText(), screenPath("A.txt"));
    select(1);
    EXPECT_EQ(note("A.txt"), "precious");
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("bbb"));
}

TEST_F(TreeEdit, ACaptionPastedPastTheTreeFilesLimitIsCutAndTheTreeReadsBackWhole)
{
    writeTreeFile(l.treePath, {{0, "Note", "Note.txt"}, {0, "After", "After.txt"}});
    start();
    // 60,000 bytes: 20,000 three-byte characters, as pasted.
    QString pasted;
    for (int i = 0; i < 20000; ++i)
        pasted += QChar(0x20AC);
    QApplication::clipboard()->setText(pasted);
    run("renameAction");
    QLineEdit* line = editor();
    ASSERT_TRUE(line);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(line->text().size(), 19999); // 59,997 bytes: a whole character more would not fit
    EXPECT_EQ(QToolTip::text(), NoteTree::captionCutNotice);
    endEdit(Qt::Key_Return);

    const TreeLoad load = readTreeFile(l.treePath);
    EXPECT_TRUE(load.complete);
    ASSERT_EQ(load.rows.size(), 2u);
    EXPECT_EQ(load.rows[0].caption, screenToBytes(pasted.left(19999)));
    EXPECT_EQ(load.rows[1], (TreeRow{0, "After", "After.txt"}));
}

// Two nodes naming one file (a tree file written elsewhere): the one renamed
// gets a file of its own and the other keeps the text.
TEST_F(TreeEdit, RenamingOneOfTwoNodesSharingAFileKeepsTheOthersText)
{
    writeTreeFile(l.treePath, {{0, "One", "Shared.txt"}, {0, "Two", "Shared.txt"}});
    dir.write("Text Files/Shared.txt", "shared text");
    start();
    rename(QStringLiteral("Mine"));
    EXPECT_EQ(node(0)->record.fileName, "Mine.txt");
    EXPECT_EQ(noteFiles(), (std::set<std::string>{"Mine.txt", "Shared.txt"}));
    w->m_editor->insertPlainText(QStringLiteral("edited "));
    select(1);
    EXPECT_EQ(note("Mine.txt"), "edited shared text");
    EXPECT_EQ(note("Shared.txt"), "shared text");
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("shared text"));
    const auto rows = readTreeFile(l.treePath).rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].fileName, "Mine.txt");
    EXPECT_EQ(rows[1].fileName, "Shared.txt");
}

class TreeDelete : public TreeEdit {
protected:
    void SetUp() override
    {
        writeTreeFile(l.treePath, {{0, "ToDo", "ToDo.txt"}, {1, "Work", "Work.txt"}, {2, "Deep", "Deep.txt"},
                                   {1, "Home", "Home.txt"}, {0, "Misc", "Misc.txt"}});
        for (const char* name : {"ToDo", "Work", "Deep", "Home", "Misc"})
            dir.write(std::string("Text Files/") + name + ".txt", name);
        tree = dir.read("ztree.dat");
        start();
    }
    // Runs Delete and answers the question with Answer; returns the question asked.
    QString remove(std::function<void(QuestionBox*)> answer)
    {
        QString question;
        onNextModal([&question, this, answer](QWidget* m) {
            auto* dlg = qobject_cast<QuestionBox*>(m);
            if (!dlg) {
                m->close();
                return;
            }
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Quillet - Delete"));
            EXPECT_EQ(dlg->m_host, w.get());
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
            question = dlg->findChild<QLabel*>(QStringLiteral("question"))->text();
            answer(dlg);
        });
        run("deleteNoteAction");
        QCoreApplication::processEvents();
        return question;
    }
    static void click(QuestionBox* dlg, const char* button)
    {
        QTest::mouseClick(dlg->findChild<GlyphButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    std::string tree;
};

TEST_F(TreeDelete, OnlyYesDeletesTheNoteWithEveryNoteInsideIt)
{
    const std::set<std::string> all{"ToDo.txt", "Work.txt", "Deep.txt", "Home.txt", "Misc.txt"};
    w->m_editor->setPlainText(QStringLiteral("edited"));
    const std::pair<const char*, std::function<void(QuestionBox*)>> refusals[] = {
        {"No", [](QuestionBox* d) { click(d, "noButton"); }},
        {"Esc", [](QuestionBox* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close box", [](QuestionBox* d) { d->close(); }},
        {"Enter on the first focus", [](QuestionBox*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
    };
    for (const auto& [name, answer] : refusals) {
        SCOPED_TRACE(name);
        EXPECT_EQ(remove(answer), QStringLiteral("Delete file \"ToDo\" and all files inside it?"));
        EXPECT_EQ(captions().size(), 5u);
        EXPECT_EQ(w->m_tree->selected(), node(0));
        EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("edited"));
        EXPECT_EQ(noteFiles(), all);
    }

    EXPECT_EQ(remove([](QuestionBox* d) { click(d, "yesButton"); }),
              QStringLiteral("Delete file \"ToDo\" and all files inside it?"));
    EXPECT_EQ(captions(), std::vector<std::string>{"Misc"});
    EXPECT_EQ(noteFiles(), std::set<std::string>{"Misc.txt"}); // the edited text went with its note
    EXPECT_EQ(w->m_tree->selected(), node(0));
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("Misc"));
    EXPECT_EQ(w->statusText(), screenPath("Misc.txt"));
    // The tree file stops naming them at once, so a crash cannot make them
    // again as empty notes over what the trash holds.
    EXPECT_EQ(treeFileCaptions(), std::vector<std::string>{"Misc"});
    EXPECT_NE(dir.read("ztree.dat"), tree);

    EXPECT_EQ(remove([](QuestionBox* d) { click(d, "noButton"); }), QStringLiteral("Delete file \"Misc\"?"));
    rename(QStringLiteral("Rest"));
    EXPECT_EQ(treeFileCaptions(), std::vector<std::string>{"Rest"});
}

TEST_F(TreeDelete, DeletingALeafOrTheLastNoteLeavesTheRestAlone)
{
    select(3); // Home, a leaf
    EXPECT_EQ(remove([](QuestionBox* d) { click(d, "yesButton"); }), QStringLiteral("Delete file \"Home\"?"));
    EXPECT_EQ(captions(), (std::vector<std::string>{"ToDo", "Work", "Deep", "Misc"}));
    EXPECT_FALSE(hasNote("Home.txt"));
    ASSERT_TRUE(w->m_tree->selected());
    EXPECT_EQ(w->statusText(), screenPath(w->m_tree->selected()->record.fileName));

    // Deleting every note: the editor and the status line stay as they were.
    select(0);
    remove([](QuestionBox* d) { click(d, "yesButton"); });
    w->m_editor->setPlainText(QStringLiteral("last words"));
    remove([](QuestionBox* d) { click(d, "yesButton"); });
    EXPECT_EQ(w->m_tree->topLevelItemCount(), 0);
    EXPECT_EQ(w->m_tree->selected(), nullptr);
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("last words"));
    EXPECT_EQ(w->statusText(), screenPath("Misc.txt"));
    EXPECT_TRUE(noteFiles().empty());

    // With no node Delete asks nothing.
    bool asked = false;
    QTimer::singleShot(0, w.get(), [&asked] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            asked = true;
            m->close();
        }
    });
    run("deleteNoteAction");
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
    exit();
    EXPECT_TRUE(noteFiles().empty()); // the text typed with no note is saved nowhere
    EXPECT_EQ(dir.read("ztree.dat"), "");
}

TEST_F(TreeDelete, AFileAnotherNoteStillNamesIsKept)
{
    w.reset();
    QDir(QString::fromStdString(l.textFilesPath)).removeRecursively();
    writeTreeFile(l.treePath, {{0, "One", "Shared.txt"}, {1, "Child", "Child.txt"}, {0, "Two", "Shared.txt"}});
    dir.write("Text Files/Shared.txt", "shared");
    dir.write("Text Files/Child.txt", "child");
    start();
    w->m_editor->setPlainText(QStringLiteral("One's edit")); // discarded with One, never saved over Two's text
    remove([](QuestionBox* d) { click(d, "yesButton"); });
    EXPECT_EQ(captions(), std::vector<std::string>{"Two"});
    EXPECT_EQ(note("Shared.txt"), "shared");
    EXPECT_FALSE(hasNote("Child.txt"));
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("shared"));
    remove([](QuestionBox* d) { click(d, "yesButton"); });
    EXPECT_FALSE(hasNote("Shared.txt"));
}

// While a Delete works through its files the window is served, but nothing
// may touch the tree it is taking apart: a click, and the note another program
// put there (which would be added to the tree, and the tree file written with
// the notes being deleted in it again), wait until it is over.
TEST_F(TreeDelete, WhileALongDeleteRunsTheWindowIsServedAndNothingElseTouchesTheTree)
{
    const QScopedValueRollback everyStep(LongCommand::servedEveryMs, 0);
    int served = 0;
    bool clickedAway = false;
    QTimer during;
    during.setInterval(0);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!w->noteSession()->longCommandRunning())
            return; // not yet at the files, or already past them
        if (++served > 1)
            return;
        EXPECT_EQ(captions().size(), 5u);
        dir.write("Text Files/Outside.txt", "from elsewhere");
        w->notebookSync()->noteFilesChanged();
        w->notebookSync()->settleNow();
        EXPECT_EQ(captions().size(), 5u);
        QTest::mouseClick(w->m_tree->viewport(), Qt::LeftButton, {}, w->m_tree->visualItemRect(node(4)).center());
        clickedAway = w->m_tree->selected() != node(0);
    });
    during.start();
    remove([](QuestionBox* d) { click(d, "yesButton"); });
    during.stop();
    EXPECT_GE(served, 2); // once for each file at least, with the first doing the checks
    EXPECT_FALSE(clickedAway);
    EXPECT_EQ(captions(), std::vector<std::string>{"Misc"});
    EXPECT_EQ(treeFileCaptions(), std::vector<std::string>{"Misc"});
    // The other program's note comes in once the Delete is over.
    EXPECT_TRUE(waitUntil([&] { return w->m_tree->nodesNaming("Outside.txt") == 1; }));
    EXPECT_EQ(captions().size(), 3u); // Misc, and the found note in its folder
    EXPECT_EQ(treeFileCaptions().size(), 3u);
    EXPECT_EQ(noteFiles(), (std::set<std::string>{"Misc.txt", "Outside.txt"}));
    EXPECT_EQ(note("Outside.txt"), "from elsewhere");
}

// A close from outside (the close box, Alt+F4) while a Delete's files go
// would take the tree apart under it; it is done once the Delete is over.
TEST_F(TreeDelete, AWindowClosedWhileALongDeleteRunsClosesOnceItIsOver)
{
    const QScopedValueRollback everyStep(LongCommand::servedEveryMs, 0);
    bool closedDuring = false, asked = false;
    QTimer during;
    during.setInterval(0);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!w->noteSession()->longCommandRunning())
            return;
        if (!asked) {
            asked = true;
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            // Delivered as the window system's close is: spontaneous, through notify
            // (sendEvent would mark it as the program's own).
            qApp->notify(w->windowHandle(), &close);
        }
        closedDuring = closedDuring || !w->isVisible();
    });
    during.start();
    remove([](QuestionBox* d) { click(d, "yesButton"); });
    during.stop();
    ASSERT_TRUE(asked);
    EXPECT_FALSE(closedDuring);
    EXPECT_TRUE(waitUntil([&] { return !w->isVisible(); }));
    EXPECT_EQ(treeFileCaptions(), std::vector<std::string>{"Misc"});
    EXPECT_EQ(noteFiles(), std::set<std::string>{"Misc.txt"});
    EXPECT_EQ(note("Misc.txt"), "Misc");
}

// Deleted notes go to the desktop's trash (the tests' own, see UiMain.cpp),
// each with the information that puts it back.
TEST_F(TreeDelete, DeletedNotesGoToTheTrashAndCanBePutBack)
{
    const std::string trash = homeTrashPath();
    std::filesystem::remove_all(trash);
    remove([](QuestionBox* d) { click(d, "yesButton"); });
    EXPECT_EQ(noteFiles(), std::set<std::string>{"Misc.txt"});
    for (const char* name : {"ToDo", "Work", "Deep", "Home"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string(name) + ".txt";
        std::ifstream info(trash + "/info/" + file + ".trashinfo");
        std::string line, from;
        while (std::getline(info, line))
            if (line.rfind("Path=", 0) == 0)
                from = QByteArray::fromPercentEncoding(QByteArray::fromStdString(line.substr(5))).toStdString();
        EXPECT_EQ(from, path(file));
        ASSERT_EQ(std::rename((trash + "/files/" + file).c_str(), from.c_str()), 0);
        EXPECT_EQ(note(file), name);
    }
}

// XDG_DATA_HOME pointed at a folder of the test's own while it lives.
class DataHome {
public:
    explicit DataHome(const std::string& path) : m_old(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(path));
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", m_old); }

private:
    QByteArray m_old;
};

// Where no trash can take a note, Delete asks before it deletes for good, and
// a "No" keeps every note with its file. A trash that is a link is no trash.
TEST_F(TreeDelete, WithoutATrashNothingIsDeletedForGoodWithoutTheQuestion)
{
    TempDir data, elsewhere;
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), data.file("Trash").c_str()), 0);
    const DataHome home(data.path());
    const std::set<std::string> all = noteFiles();
    for (const bool forGood : {false, true}) {
        SCOPED_TRACE(forGood);
        QString second;
        remove([&](QuestionBox* d) {
            onNextModal([&](QWidget* m) {
                auto* again = qobject_cast<QuestionBox*>(m);
                ASSERT_TRUE(again);
                EXPECT_EQ(again->windowTitle(), QStringLiteral("Quillet - Delete"));
                second = again->m_question->text();
                click(again, forGood ? "yesButton" : "noButton");
            });
            click(d, "yesButton");
        });
        EXPECT_EQ(second, QStringLiteral("The notes of \"ToDo\" cannot be moved to the trash. Delete them for good?"));
        if (!forGood) {
            EXPECT_EQ(captions(), (std::vector<std::string>{"ToDo", "Work", "Deep", "Home", "Misc"}));
            EXPECT_EQ(noteFiles(), all);
            EXPECT_EQ(treeFileCaptions(), captions());
        }
    }
    EXPECT_EQ(captions(), std::vector<std::string>{"Misc"});
    EXPECT_EQ(noteFiles(), std::set<std::string>{"Misc.txt"});
    EXPECT_EQ(treeFileCaptions(), captions());
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

// A note whose file its folder does not let go (another user's folder)
// keeps its node, and a message says why.
TEST_F(TreeDelete, ANoteWhoseFileCannotBeRemovedStaysAndTheUserIsTold)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // The notebook is nobody's, its notes folder root's: nobody may write the
    // notebook but not remove a note from it.
    w.reset();
    ::chmod(dir.path().c_str(), 0755);
    for (const std::string& p : {dir.path(), l.treePath})
        ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
    QString told;
    {
        struct AsNobody {
            AsNobody() { m_ok = ::setegid(65534) == 0 && ::seteuid(65534) == 0; }
            ~AsNobody()
            {
                (void)!::seteuid(0);
                (void)!::setegid(0);
            }
            bool m_ok = false;
        } nobody;
        ASSERT_TRUE(nobody.m_ok);
        start();
        select(3); // Home
        remove([&told](QuestionBox* d) {
            dismissNextMessageBox(&told);
            click(d, "yesButton");
        });
        EXPECT_EQ(captions(), (std::vector<std::string>{"ToDo", "Work", "Deep", "Home", "Misc"}));
        EXPECT_EQ(w->m_tree->selected(), node(3));
        w.reset();
    }
    EXPECT_TRUE(hasNote("Home.txt"));
    EXPECT_TRUE(told.startsWith(QStringLiteral("Cannot delete file ") + screenPath("Home.txt") + QStringLiteral(": ")))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("Their notes stay in the tree."))) << told.toStdString();
    EXPECT_EQ(readTreeFile(l.treePath).rows.size(), 5u);
}

// A deleted note is out of the tree file before its file goes: killed right
// after the delete, the next start never makes the note again as an empty
// file, and the trash can still put the text back.
TEST_F(TreeDelete, AfterADeleteAndAKillTheNoteIsNotMadeAgain)
{
    const std::string trash = homeTrashPath();
    std::filesystem::remove_all(trash);
    select(3); // Home
    remove([](QuestionBox* d) { click(d, "yesButton"); });
    // What a kill at this moment leaves on disk.
    TempDir after;
    std::filesystem::copy(dir.path(), after.path(), std::filesystem::copy_options::recursive
                                                        | std::filesystem::copy_options::overwrite_existing);
    w.reset();
    l = locationsFor(after.path());
    start();
    for (int i = 0; i < int(w->m_tree->nodesInOrder().size()); ++i)
        select(i);
    exit();
    EXPECT_FALSE(after.exists("Text Files/Home.txt"));
    EXPECT_EQ(std::rename((trash + "/files/Home.txt").c_str(), (l.textFilesPath + "Home.txt").c_str()), 0);
    EXPECT_EQ(after.read("Text Files/Home.txt"), "Home");
}

TEST_F(TreeDelete, TheTeardownAtExitDeletesNoFile)
{
    select(4);
    exit();
    EXPECT_EQ(noteFiles(), (std::set<std::string>{"ToDo.txt", "Work.txt", "Deep.txt", "Home.txt", "Misc.txt"}));
    EXPECT_EQ(readTreeFile(l.treePath).rows.size(), 5u);
}

// Not a check: with QUILLET_SCREENSHOT set to a file name, saves a picture of
// the window with the Delete question over it. Made for docs/ on a virtual
// display with a window manager, from the build folder:
//   xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'openbox & sleep 1;
//     QT_QPA_PLATFORM=xcb QUILLET_SCREENSHOT=../docs/delete-question.png
//     tests/quillet_ui_tests --gtest_filter=TreeDelete.Screenshot'
TEST_F(TreeDelete, Screenshot)
{
    const QString out = qEnvironmentVariable("QUILLET_SCREENSHOT");
    if (out.isEmpty())
        GTEST_SKIP() << "QUILLET_SCREENSHOT not set";
    w->setGeometry(112, 84, 800, 560);
    w->m_tree->expandAll();
    w->m_editor->setPlainText(QStringLiteral("Call the plumber\nBuy stamps\n"));
    QTest::qWait(300);
    bool saved = false;
    remove([&](QuestionBox* d) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        QTest::qWait(300);
        saved = QGuiApplication::primaryScreen()->grabWindow(0).save(out);
        click(d, "noButton");
    });
    EXPECT_TRUE(saved);
}

} // namespace
