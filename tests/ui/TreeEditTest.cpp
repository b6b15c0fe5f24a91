// Tree editing through the real main window: the in-place caption edit and
// the file name it gives, New, Delete with its question, and the switches of
// notes that must never put one note's text into another's file.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "app/NPaths.h"
#include "controls/NBtn.h"
#include "controls/NTreeCtl.h"
#include "storage/NOptions.h"
#include "storage/NTreeData.h"
#include "ui/dialogs/WMsg.h"
#include "ui/main/WMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

class TreeEdit : public ::testing::Test {
protected:
    TTempDir Dir;
    TDataLocations L = LocationsFor(Dir.Path());
    TOptions Options = DefaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<TFMain> W;

    void Start()
    {
        W = std::make_unique<TFMain>(L, Options, QStringList());
        W->show();
        W->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
        QCoreApplication::processEvents();
    }
    void Exit()
    {
        W->close();
        W.reset();
    }
    TNode* Node(int Index) { return W->TV->NodesInOrder().at(size_t(Index)); }
    void Select(int Index)
    {
        W->TV->setCurrentItem(Node(Index));
        QCoreApplication::processEvents();
    }
    void Run(const char* Action) { W->findChild<QAction*>(QString::fromLatin1(Action))->trigger(); }
    std::string Note(const std::string& Name) { return Dir.Read("Text Files/" + Name); }
    bool HasNote(const std::string& Name) { return Dir.Exists("Text Files/" + Name); }
    std::string Path(const std::string& Name) { return L.TextFilesPath + Name; }
    QString ScreenPath(const std::string& Name) { return QString::fromStdString(Path(Name)); }
    std::set<std::string> NoteFiles()
    {
        std::set<std::string> Out;
        for (const QString& F : QDir(QString::fromStdString(L.TextFilesPath)).entryList(QDir::Files))
            Out.insert(F.toStdString());
        return Out;
    }
    std::vector<std::string> Captions()
    {
        std::vector<std::string> Out;
        for (const TNode* N : W->TV->NodesInOrder())
            Out.push_back(N->Caption());
        return Out;
    }
    std::vector<std::string> TreeFileCaptions()
    {
        std::vector<std::string> Out;
        for (const TTreeRow& R : ReadTreeFile(L.TreePath).Rows)
            Out.push_back(R.Caption);
        return Out;
    }

    // Types as a keyboard does; letters beyond ASCII come as the text of a key
    // without a key code, as an input method gives them.
    static void Type(QWidget* Target, const QString& Text)
    {
        for (const QChar C : Text) {
            if (C.unicode() < 128) {
                QTest::keyClick(Target, C.toLatin1());
                continue;
            }
            QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(C));
            QKeyEvent Release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(C));
            QCoreApplication::sendEvent(Target, &Press);
            QCoreApplication::sendEvent(Target, &Release);
        }
    }
    // The in-place editor the tree opened (closed ones linger until deferred deletes run).
    QLineEdit* Editor()
    {
        if (!W->TV->IsEditing())
            return nullptr;
        for (QLineEdit* Line : W->TV->viewport()->findChildren<QLineEdit*>())
            if (Line->isVisible())
                return Line;
        return nullptr;
    }
    // Renames the selected node as a user does: File > Rename, type, then Enter (or another key).
    void Rename(const QString& Typed, Qt::Key End = Qt::Key_Return)
    {
        Run("Rename2");
        QLineEdit* Line = Editor();
        ASSERT_TRUE(Line);
        Line->selectAll();
        if (Typed.isEmpty())
            QTest::keyClick(Line, Qt::Key_Delete);
        else
            Type(Line, Typed);
        EndEdit(End);
    }
    // Ends the edit in progress with a key. The editor commits through a queued call.
    void EndEdit(Qt::Key Key)
    {
        QLineEdit* Line = Editor();
        ASSERT_TRUE(Line);
        QTest::keyClick(Line, Key);
        QCoreApplication::processEvents();
        EXPECT_FALSE(W->TV->IsEditing());
    }
};

TEST_F(TreeEdit, ARenameGivesTheNoteItsFileNameFromTheNewCaption)
{
    const struct {
        QString Typed;
        std::string Caption, FileName;
    } Cases[] = {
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
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed.toStdString());
        QDir(QString::fromStdString(L.TextFilesPath)).removeRecursively();
        WriteTreeFile(L.TreePath, {{0, "Note", "Note.txt"}, {0, "Misc", "Misc.txt"}, {0, "Draft", "Draft.txt"}});
        Dir.Write("Text Files/Note.txt", "the text");
        Dir.Write("Text Files/Misc.txt", "misc");
        Start();
        Rename(C.Typed);
        EXPECT_EQ(Node(0)->Caption(), C.Caption);
        EXPECT_EQ(Node(0)->text(0), QString::fromStdString(C.Caption));
        EXPECT_EQ(Node(0)->Data.FileName, C.FileName);
        EXPECT_EQ(NoteFiles(), (std::set<std::string>{C.FileName, "Misc.txt"}));
        EXPECT_EQ(Note(C.FileName), "the text");
        EXPECT_EQ(Note("Misc.txt"), "misc");
        EXPECT_EQ(W->StatusText(), ScreenPath(C.FileName));
        const auto Rows = ReadTreeFile(L.TreePath).Rows;
        ASSERT_EQ(Rows.size(), 3u);
        EXPECT_EQ(Rows[0], (TTreeRow{0, C.Caption, C.FileName}));
        W.reset();
    }
}

TEST_F(TreeEdit, ConfirmingAnUnchangedCaptionMovesTheNoteToTheNextFreeNameAndBack)
{
    // "Café" as Windows-1252: a caption left as it was keeps its bytes.
    WriteTreeFile(L.TreePath, {{0, "Addresses", "Addresses.txt"}, {0, "Caf\xE9", "old.txt"}});
    Dir.Write("Text Files/Addresses.txt", "street");
    Dir.Write("Text Files/old.txt", "menu");
    Start();
    Run("Rename2");
    EndEdit(Qt::Key_Return); // the caption as it was
    EXPECT_EQ(Node(0)->Data.FileName, "Addresses2.txt");
    EXPECT_EQ(Note("Addresses2.txt"), "street");
    EXPECT_FALSE(HasNote("Addresses.txt"));
    EXPECT_EQ(ReadTreeFile(L.TreePath).Rows.at(0).FileName, "Addresses2.txt");

    Run("Rename2");
    EndEdit(Qt::Key_Return);
    EXPECT_EQ(Node(0)->Data.FileName, "Addresses.txt");
    EXPECT_EQ(Note("Addresses.txt"), "street");
    EXPECT_FALSE(HasNote("Addresses2.txt"));
    EXPECT_EQ(ReadTreeFile(L.TreePath).Rows.at(0).FileName, "Addresses.txt");

    Select(1);
    Run("Rename2");
    EndEdit(Qt::Key_Return);
    EXPECT_EQ(Node(1)->Caption(), "Caf\xE9");
    EXPECT_EQ(Note("Caf\xE9.txt"), "menu"); // the file name keeps the caption's bytes
    EXPECT_EQ(ReadTreeFile(L.TreePath).Rows.at(1), (TTreeRow{0, "Caf\xE9", "Caf\xE9.txt"}));
    Select(0);
    EXPECT_EQ(Note("Caf\xE9.txt"), "menu");
}

TEST_F(TreeEdit, ACancelledEditOrANeverSavedNoteTouchesNoFile)
{
    WriteTreeFile(L.TreePath, {{0, "Kept", "Kept.txt"}, {0, "Fresh", "Fresh.txt"}});
    Dir.Write("Text Files/Kept.txt", "kept");
    const std::string Tree = Dir.Read("ztree.dat");
    Start();
    Rename(QStringLiteral("Other"), Qt::Key_Escape);
    EXPECT_EQ(Node(0)->Caption(), "Kept");
    EXPECT_EQ(Node(0)->text(0), QStringLiteral("Kept"));
    EXPECT_EQ(Node(0)->Data.FileName, "Kept.txt");
    EXPECT_EQ(NoteFiles(), std::set<std::string>{"Kept.txt"});
    EXPECT_EQ(Dir.Read("ztree.dat"), Tree);

    // Leaving Kept writes it, unchanged; Fresh has no file and gets none from a rename.
    Select(1);
    Rename(QStringLiteral("Renamed"));
    EXPECT_EQ(Node(1)->Data.FileName, "Renamed.txt");
    EXPECT_EQ(NoteFiles(), std::set<std::string>{"Kept.txt"});
    EXPECT_EQ(TreeFileCaptions(), (std::vector<std::string>{"Kept", "Renamed"}));
}

TEST_F(TreeEdit, AnEditConfirmedBySelectingAnotherNoteKeepsEachTextInItsOwnFile)
{
    WriteTreeFile(L.TreePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
    Dir.Write("Text Files/A.txt", "aaa");
    Dir.Write("Text Files/B.txt", "bbb");
    Start();
    W->RE->setPlainText(QStringLiteral("aaa edited"));
    Run("Rename2");
    Editor()->setText(QStringLiteral("A1"));
    // A click on B commits the edit once the selection has moved.
    const QRect B = W->TV->visualItemRect(Node(1));
    QTest::mouseClick(W->TV->viewport(), Qt::LeftButton, {}, B.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(W->TV->Selected(), Node(1));
    EXPECT_EQ(Node(0)->Caption(), "A1");
    EXPECT_EQ(NoteFiles(), (std::set<std::string>{"A1.txt", "B.txt"}));
    EXPECT_EQ(Note("A1.txt"), "aaa edited");
    EXPECT_EQ(Note("B.txt"), "bbb");
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("bbb"));
    EXPECT_EQ(W->StatusText(), ScreenPath("B.txt"));
}

TEST_F(TreeEdit, NewAddsAnEmptyNoteAndStartsItsCaptionEdit)
{
    Dir.Write("ztree.dat", ""); // an empty tree
    Start();
    ASSERT_EQ(W->TV->topLevelItemCount(), 0);
    W->RE->setPlainText(QStringLiteral("typed with no note")); // saved nowhere
    Run("New1");
    ASSERT_EQ(Captions(), std::vector<std::string>{"New Folder"});
    TNode* First = Node(0);
    EXPECT_EQ(First->Data.FileName, "New Folder.txt");
    EXPECT_EQ(W->TV->Selected(), First);
    EXPECT_EQ(W->RE->toPlainText(), QString());
    EXPECT_FALSE(W->RE->document()->isModified());
    ASSERT_TRUE(Editor());
    EXPECT_EQ(Editor()->text(), QStringLiteral("New Folder"));
    EndEdit(Qt::Key_Escape);
    EXPECT_EQ(W->StatusText(), ScreenPath("New Folder.txt"));
    EXPECT_TRUE(NoteFiles().empty());
    EXPECT_EQ(Dir.Read("ztree.dat"), ""); // New leaves the tree file alone

    // Under the selected node: New Folder.txt has no file yet, but First holds it.
    W->RE->setPlainText(QStringLiteral("first's text"));
    Run("New2");
    ASSERT_EQ(First->childCount(), 1);
    TNode* Child = TNTreeCtrl::NodeOf(First->child(0));
    EXPECT_TRUE(First->isExpanded());
    EXPECT_EQ(Child->Data.FileName, "New Folder2.txt");
    EXPECT_EQ(W->TV->Selected(), Child);
    EXPECT_EQ(Note("New Folder.txt"), "first's text");
    EXPECT_EQ(W->RE->toPlainText(), QString());
    Type(Editor(), QStringLiteral("Child"));
    EndEdit(Qt::Key_Return);
    EXPECT_EQ(Child->Data.FileName, "Child.txt");
    EXPECT_EQ(TreeFileCaptions(), (std::vector<std::string>{"New Folder", "Child"}));
    EXPECT_EQ(NoteFiles(), std::set<std::string>{"New Folder.txt"});

    // Leaving the new note writes its file, empty as it is.
    Select(0);
    EXPECT_EQ(NoteFiles(), (std::set<std::string>{"New Folder.txt", "Child.txt"}));
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("first's text"));
}

TEST_F(TreeEdit, SwitchingAgainBeforeTheLoadRanNeverSavesOneNoteIntoAnother)
{
    WriteTreeFile(L.TreePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}});
    Dir.Write("Text Files/A.txt", "aaa");
    Dir.Write("Text Files/B.txt", "bbb");
    Start();
    W->RE->setPlainText(QStringLiteral("aaa edited"));
    // Two changes in one go, as a quick pair of key presses gives them.
    W->TV->setCurrentItem(Node(1));
    W->TV->setCurrentItem(Node(2));
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("aaa edited")); // no load yet
    Run("Save1");
    QCoreApplication::processEvents();
    EXPECT_EQ(Note("A.txt"), "aaa edited");
    EXPECT_EQ(Note("B.txt"), "bbb");
    EXPECT_FALSE(HasNote("C.txt"));
    EXPECT_EQ(W->RE->toPlainText(), QString());
    EXPECT_EQ(W->StatusText(), ScreenPath("C.txt"));
}

TEST_F(TreeEdit, ANoteThatCannotBeSavedOrLoadedKeepsTheSelectionAndTheText)
{
    WriteTreeFile(L.TreePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}});
    Dir.Write("Text Files/B.txt", "bbb");
    Start();
    W->RE->setPlainText(QStringLiteral("precious"));
    // A folder where a note's file should be: no save can succeed, also as root.
    QDir().mkpath(ScreenPath("A.txt/x"));
    QString Message;
    DismissNextMessageBox(&Message);
    W->TV->setCurrentItem(Node(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(Message, ScreenPath("A.txt").prepend(QStringLiteral("Cannot create file ")));
    EXPECT_EQ(W->TV->Selected(), Node(0));
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("precious"));
    EXPECT_EQ(W->StatusText(), ScreenPath("A.txt"));
    // New cannot leave A either: the new node goes again.
    DismissNextMessageBox();
    Run("New1");
    QCoreApplication::processEvents();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(W->TV->Selected(), Node(0));
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("precious"));

    // A note that cannot be read sends the selection back to the note shown.
    QDir(ScreenPath("A.txt")).removeRecursively();
    QDir().mkpath(ScreenPath("C.txt/x"));
    Message.clear();
    DismissNextMessageBox(&Message);
    Select(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Message.isEmpty(); }, 2000));
    EXPECT_EQ(Message, ScreenPath("C.txt").prepend(QStringLiteral("Cannot open file ")));
    EXPECT_EQ(W->TV->Selected(), Node(0));
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("precious"));
    EXPECT_EQ(W->StatusText(), ScreenPath("A.txt"));
    Select(1);
    EXPECT_EQ(Note("A.txt"), "precious");
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("bbb"));
}

class TreeDelete : public TreeEdit {
protected:
    void SetUp() override
    {
        WriteTreeFile(L.TreePath, {{0, "ToDo", "ToDo.txt"}, {1, "Work", "Work.txt"}, {2, "Deep", "Deep.txt"},
                                   {1, "Home", "Home.txt"}, {0, "Misc", "Misc.txt"}});
        for (const char* Name : {"ToDo", "Work", "Deep", "Home", "Misc"})
            Dir.Write(std::string("Text Files/") + Name + ".txt", Name);
        Tree = Dir.Read("ztree.dat");
        Start();
    }
    // Runs Delete and answers the question with Answer; returns the question asked.
    QString Delete(std::function<void(TFMsg*)> Answer)
    {
        QString Question;
        OnNextModal([&Question, this, Answer](QWidget* M) {
            auto* Dlg = qobject_cast<TFMsg*>(M);
            if (!Dlg) {
                M->close();
                return;
            }
            EXPECT_EQ(Dlg->windowTitle(), QStringLiteral("Quillet - Delete"));
            EXPECT_EQ(Dlg->HostForm, W.get());
            EXPECT_TRUE(QTest::qWaitForWindowActive(Dlg));
            Question = Dlg->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            Answer(Dlg);
        });
        Run("Delete1");
        QCoreApplication::processEvents();
        return Question;
    }
    static void Click(TFMsg* Dlg, const char* Button)
    {
        QTest::mouseClick(Dlg->findChild<TBtn*>(QString::fromLatin1(Button)), Qt::LeftButton);
    }
    std::string Tree;
};

TEST_F(TreeDelete, OnlyYesDeletesTheNoteWithEveryNoteInsideIt)
{
    const std::set<std::string> All{"ToDo.txt", "Work.txt", "Deep.txt", "Home.txt", "Misc.txt"};
    W->RE->setPlainText(QStringLiteral("edited"));
    const std::pair<const char*, std::function<void(TFMsg*)>> Refusals[] = {
        {"No", [](TFMsg* D) { Click(D, "Btn1"); }},
        {"Esc", [](TFMsg* D) { QTest::keyClick(D, Qt::Key_Escape); }},
        {"close box", [](TFMsg* D) { D->close(); }},
        {"Enter on the first focus", [](TFMsg*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
    };
    for (const auto& [Name, Answer] : Refusals) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(Delete(Answer), QStringLiteral("Delete file \"ToDo\" and all files inside it?"));
        EXPECT_EQ(Captions().size(), 5u);
        EXPECT_EQ(W->TV->Selected(), Node(0));
        EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("edited"));
        EXPECT_EQ(NoteFiles(), All);
    }

    EXPECT_EQ(Delete([](TFMsg* D) { Click(D, "Btn2"); }),
              QStringLiteral("Delete file \"ToDo\" and all files inside it?"));
    EXPECT_EQ(Captions(), std::vector<std::string>{"Misc"});
    EXPECT_EQ(NoteFiles(), std::set<std::string>{"Misc.txt"}); // the edited text went with its note
    EXPECT_EQ(W->TV->Selected(), Node(0));
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("Misc"));
    EXPECT_EQ(W->StatusText(), ScreenPath("Misc.txt"));
    EXPECT_EQ(Dir.Read("ztree.dat"), Tree); // still lists them until the next confirmed edit

    EXPECT_EQ(Delete([](TFMsg* D) { Click(D, "Btn1"); }), QStringLiteral("Delete file \"Misc\"?"));
    Rename(QStringLiteral("Rest"));
    EXPECT_EQ(TreeFileCaptions(), std::vector<std::string>{"Rest"});
}

TEST_F(TreeDelete, DeletingALeafOrTheLastNoteLeavesTheRestAlone)
{
    Select(3); // Home, a leaf
    EXPECT_EQ(Delete([](TFMsg* D) { Click(D, "Btn2"); }), QStringLiteral("Delete file \"Home\"?"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"ToDo", "Work", "Deep", "Misc"}));
    EXPECT_FALSE(HasNote("Home.txt"));
    ASSERT_TRUE(W->TV->Selected());
    EXPECT_EQ(W->StatusText(), ScreenPath(W->TV->Selected()->Data.FileName));

    // Deleting every note: the editor and the status line stay as they were.
    Select(0);
    Delete([](TFMsg* D) { Click(D, "Btn2"); });
    W->RE->setPlainText(QStringLiteral("last words"));
    Delete([](TFMsg* D) { Click(D, "Btn2"); });
    EXPECT_EQ(W->TV->topLevelItemCount(), 0);
    EXPECT_EQ(W->TV->Selected(), nullptr);
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("last words"));
    EXPECT_EQ(W->StatusText(), ScreenPath("Misc.txt"));
    EXPECT_TRUE(NoteFiles().empty());

    // With no node Delete asks nothing.
    bool Asked = false;
    QTimer::singleShot(0, W.get(), [&Asked] {
        if (QWidget* M = QApplication::activeModalWidget()) {
            Asked = true;
            M->close();
        }
    });
    Run("Delete1");
    QCoreApplication::processEvents();
    EXPECT_FALSE(Asked);
    Exit();
    EXPECT_TRUE(NoteFiles().empty()); // the text typed with no note is saved nowhere
    EXPECT_EQ(Dir.Read("ztree.dat"), "");
}

TEST_F(TreeDelete, AFileAnotherNoteStillNamesIsKept)
{
    W.reset();
    WriteTreeFile(L.TreePath, {{0, "One", "Shared.txt"}, {1, "Child", "Child.txt"}, {0, "Two", "Shared.txt"}});
    Dir.Write("Text Files/Shared.txt", "shared");
    Dir.Write("Text Files/Child.txt", "child");
    Start();
    W->RE->setPlainText(QStringLiteral("One's edit")); // discarded with One, never saved over Two's text
    Delete([](TFMsg* D) { Click(D, "Btn2"); });
    EXPECT_EQ(Captions(), std::vector<std::string>{"Two"});
    EXPECT_EQ(Note("Shared.txt"), "shared");
    EXPECT_FALSE(HasNote("Child.txt"));
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("shared"));
    Delete([](TFMsg* D) { Click(D, "Btn2"); });
    EXPECT_FALSE(HasNote("Shared.txt"));
}

TEST_F(TreeDelete, TheTeardownAtExitDeletesNoFile)
{
    Select(4);
    Exit();
    EXPECT_EQ(NoteFiles(), (std::set<std::string>{"ToDo.txt", "Work.txt", "Deep.txt", "Home.txt", "Misc.txt"}));
    EXPECT_EQ(ReadTreeFile(L.TreePath).Rows.size(), 5u);
}

// Not a check: with QUILLET_SCREENSHOT set to a file name, saves a picture of
// the window with the Delete question over it. Made for docs/ on a virtual
// display with a window manager, from the build folder:
//   xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'openbox & sleep 1;
//     QT_QPA_PLATFORM=xcb QUILLET_SCREENSHOT=../docs/delete-question.png
//     tests/quillet_ui_tests --gtest_filter=TreeDelete.Screenshot'
TEST_F(TreeDelete, Screenshot)
{
    const QString Out = qEnvironmentVariable("QUILLET_SCREENSHOT");
    if (Out.isEmpty())
        GTEST_SKIP() << "QUILLET_SCREENSHOT not set";
    W->setGeometry(112, 84, 800, 560);
    W->TV->expandAll();
    W->RE->setPlainText(QStringLiteral("Call the plumber\nBuy stamps\n"));
    QTest::qWait(300);
    bool Saved = false;
    Delete([&](TFMsg* D) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(D));
        QTest::qWait(300);
        Saved = QGuiApplication::primaryScreen()->grabWindow(0).save(Out);
        Click(D, "Btn1");
    });
    EXPECT_TRUE(Saved);
}

} // namespace
