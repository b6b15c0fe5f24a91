// The main window through its real widgets: start-up on an empty folder and on
// an existing notebook, what reaches the disk at exit, the switching of notes,
// encodings, the autosave and the state kept between runs.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "app/NPaths.h"
#include "controls/NTreeCtl.h"
#include "storage/NOptions.h"
#include "storage/NTreeData.h"
#include "ui/main/WMain.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainWindow : public ::testing::Test {
protected:
    TTempDir Dir;
    TDataLocations L = LocationsFor(Dir.Path());
    TOptions Options = DefaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<TFMain> W;

    void Start(const QStringList& Args = {})
    {
        W = std::make_unique<TFMain>(L, Options, Args);
        W->show();
        QCoreApplication::processEvents();
    }
    // Ends the run as the program does: close, destroy, then write the options.
    void Exit()
    {
        W->close();
        W.reset();
        SaveOptions(L.OptionsPath, Options);
    }
    TNode* Node(int Index) { return W->TV->NodesInOrder().at(size_t(Index)); }
    void Select(int Index)
    {
        W->TV->setCurrentItem(Node(Index));
        QCoreApplication::processEvents();
    }
    std::string Note(const std::string& Name) { return Dir.Read("Text Files/" + Name); }
};

TEST_F(MainWindow, FirstStartShowsTheDefaultsAndWritesNothingUntilExit)
{
    Start();
    std::vector<std::string> Captions;
    for (const TNode* N : W->TV->NodesInOrder())
        Captions.push_back(N->Caption());
    EXPECT_EQ(Captions, (std::vector<std::string>{"ToDo", "ISP Accounts", "Email Accounts", "Message Boards",
                                                  "Addresses", "Misc"}));
    EXPECT_EQ(W->TV->Selected(), Node(0));
    EXPECT_EQ(W->RE->toPlainText(), QString());
    EXPECT_EQ(W->StatusText(), QString::fromStdString(L.TextFilesPath + "ToDo.txt"));
    EXPECT_FALSE(Dir.Exists("ztree.dat"));
    EXPECT_FALSE(Dir.Exists("zoptions.dat"));
    EXPECT_FALSE(Dir.Exists("Text Files"));

    Exit();
    EXPECT_EQ(ReadTreeFile(L.TreePath).Rows.size(), 6u);
    EXPECT_TRUE(Dir.Exists("zoptions.dat"));
    EXPECT_TRUE(Dir.Exists("Text Files/ToDo.txt"));
    EXPECT_FALSE(Dir.Exists("Text Files/Misc.txt"));
}

TEST_F(MainWindow, AnUneditedRunLeavesEveryFileAsItWas)
{
    WriteTreeFile(L.TreePath, {{0, "ToDo", "ToDo.txt"}, {1, "Work", "Work.txt"}, {0, "Misc", "Misc.txt"}});
    Dir.Write("Text Files/ToDo.txt", "first line\r\nsecond\r\n");
    Dir.Write("Text Files/Work.txt", "w\r\n");
    Dir.Write("Text Files/Misc.txt", "");
    Start(); // a first run makes the options file as the program writes it
    Exit();
    const std::string Tree = Dir.Read("ztree.dat"), Opts = Dir.Read("zoptions.dat");

    // Ended by the close box, then by a forced close (end of session, SIGTERM).
    for (const bool Forced : {false, true}) {
        ASSERT_TRUE(LoadOptions(L.OptionsPath, Options, {{0, 0, 1024, 768}, "", ""}));
        Start();
        Select(1);
        Select(2);
        Select(0);
        if (Forced)
            W->ForceClose();
        Exit();
        EXPECT_EQ(Dir.Read("ztree.dat"), Tree);
        EXPECT_EQ(Dir.Read("zoptions.dat"), Opts);
        EXPECT_EQ(Note("ToDo.txt"), "first line\r\nsecond\r\n");
        EXPECT_EQ(Note("Work.txt"), "w\r\n");
        EXPECT_EQ(Note("Misc.txt"), "");
    }
}

TEST_F(MainWindow, SwitchingSavesTheNoteLeftAndLoadsTheNextOnlyWhenTheMessageIsHandled)
{
    WriteTreeFile(L.TreePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}});
    Dir.Write("Text Files/B.txt", "bee");
    Start();
    EXPECT_FALSE(Dir.Exists("Text Files/A.txt")); // a note is written when it is left, not before

    W->TV->setCurrentItem(Node(1));
    EXPECT_TRUE(Dir.Exists("Text Files/A.txt")); // unmodified, but written all the same
    EXPECT_EQ(W->RE->toPlainText(), QString());  // B's load is still posted
    QCoreApplication::processEvents();
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("bee"));
    EXPECT_EQ(W->StatusText(), QString::fromStdString(L.TextFilesPath + "B.txt"));

    // A node without a file shows an empty editor and gets its file when it is left.
    Select(2);
    EXPECT_EQ(W->RE->toPlainText(), QString());
    EXPECT_FALSE(Dir.Exists("Text Files/C.txt"));
    W->RE->setPlainText(QStringLiteral("one\ntwo\tthree"));
    Select(0);
    EXPECT_EQ(Note("C.txt"), "one\r\ntwo\tthree");
}

TEST_F(MainWindow, NotesAndCaptionsKeepTheirBytesInEitherEncoding)
{
    // "Café" as Windows-1252 and as UTF-8.
    // A notebook made on Windows names its files in Windows-1252 too.
    WriteTreeFile(L.TreePath, {{0, "Caf\xE9", "Caf\xE9.txt"}, {0, "Caf\xC3\xA9", "utf8.txt"}});
    Dir.Write("Text Files/Caf\xE9.txt", "caf\xE9\r\nna\xEFve\r\n");
    Dir.Write("Text Files/utf8.txt", "caf\xC3\xA9\r\n");
    Start();
    EXPECT_EQ(Node(0)->text(0), QStringLiteral("Caf\u00E9"));
    EXPECT_EQ(Node(1)->text(0), QStringLiteral("Caf\u00E9"));
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("caf\u00E9\nna\u00EFve\n"));
    Select(1);
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("caf\u00E9\n"));
    Exit();
    EXPECT_EQ(Note("Caf\xE9.txt"), "caf\xE9\r\nna\xEFve\r\n");
    EXPECT_EQ(Note("utf8.txt"), "caf\xC3\xA9\r\n");
    const auto Rows = ReadTreeFile(L.TreePath).Rows;
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(Rows[0].Caption, "Caf\xE9");
    EXPECT_EQ(Rows[1].Caption, "Caf\xC3\xA9");
}

TEST_F(MainWindow, AutosaveWritesAModifiedNoteAndNeverAnUnmodifiedOne)
{
    WriteTreeFile(L.TreePath, {{0, "A", "A.txt"}});
    Start();
    W->Timer1->setInterval(20);
    QTest::qWait(80);
    EXPECT_FALSE(Dir.Exists("Text Files/A.txt"));
    W->RE->insertPlainText(QStringLiteral("typed"));
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(Note("A.txt")), QStringLiteral("typed"), 2000);
    EXPECT_FALSE(W->RE->document()->isModified());
    Dir.Write("Text Files/A.txt", "changed elsewhere");
    QTest::qWait(80);
    EXPECT_EQ(Note("A.txt"), "changed elsewhere");
}

TEST_F(MainWindow, TheStateOfTheWindowSurvivesARestart)
{
    Start();
    W->setGeometry(120, 90, 640, 480);
    W->findChild<QSplitter*>(QStringLiteral("Splitter1"))->setSizes({210, 427});
    W->RE->setFont(QFont(QStringLiteral("Liberation Mono"), 12));
    QFont Tree(QStringLiteral("Liberation Sans"), 9);
    Tree.setItalic(true);
    W->TV->setFont(Tree);
    W->findChild<QAction*>(QStringLiteral("WordWrap1"))->trigger();
    W->findChild<QAction*>(QStringLiteral("ToolBar1"))->trigger();
    QCoreApplication::processEvents();
    const QRect Bounds = W->frameGeometry();
    Exit();

    ASSERT_TRUE(LoadOptions(L.OptionsPath, Options, {{0, 0, 1024, 768}, "", ""}));
    EXPECT_EQ(Options.WindowRect, (TRect32{Bounds.left(), Bounds.top(), Bounds.right() + 1, Bounds.bottom() + 1}));
    EXPECT_EQ(Options.TreeWidth, 210);
    EXPECT_EQ(Options.TextFontName, "Liberation Mono");
    EXPECT_EQ(Options.TextFontSize, 12);
    EXPECT_EQ(Options.TreeFontName, "Liberation Sans");
    EXPECT_EQ(Options.TreeFontStyle, fsItalic);
    EXPECT_EQ(Options.WordWrap, 0);
    EXPECT_EQ(Options.ToolBar, 0);

    Start();
    EXPECT_EQ(W->frameGeometry(), Bounds);
    EXPECT_EQ(W->TV->width(), 210);
    EXPECT_EQ(W->RE->font().family(), QStringLiteral("Liberation Mono"));
    EXPECT_TRUE(W->TV->font().italic());
    EXPECT_EQ(W->RE->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(W->Panel1->isVisible());
}

TEST_F(MainWindow, UnsafeFileNamesFromTheTreeFileNeverReachTheFileSystem)
{
    WriteTreeFile(L.TreePath, {{0, "Evil", "../../outside.txt"}, {0, "Abs", "/etc/passwd"}, {0, "Dot", ".."},
                               {0, "Fine", "Fine.txt"}, {0, "Empty", ""}});
    Start();
    std::vector<std::string> Names;
    for (const TNode* N : W->TV->NodesInOrder()) {
        EXPECT_TRUE(IsSafeFileName(N->Data.FileName)) << N->Data.FileName;
        Names.push_back(N->Data.FileName);
    }
    EXPECT_EQ(Names[0], "Evil.txt");
    EXPECT_EQ(Names[3], "Fine.txt");
    EXPECT_EQ(Node(2)->Caption(), "Dot");
}

TEST_F(MainWindow, ATreeFileNotReadToItsEndIsKeptBeforeItIsReplaced)
{
    std::string Bytes = EncodeTree({{0, "One", "One.txt"}, {0, "Two", "Two.txt"}, {0, "Three", "Three.txt"}});
    Bytes.resize(Bytes.size() - 3);
    Dir.Write("ztree.dat", Bytes);
    Start();
    EXPECT_EQ(W->TV->NodesInOrder().size(), 2u);
    Exit();
    EXPECT_EQ(Dir.Read("ztree.dat.bak"), Bytes);
    EXPECT_EQ(ReadTreeFile(L.TreePath).Rows.size(), 2u);
}

TEST_F(MainWindow, ClosingWithAnUnsaveableNoteKeepsTheWindowAndItsText)
{
    WriteTreeFile(L.TreePath, {{0, "A", "A.txt"}});
    Start();
    W->RE->setPlainText(QStringLiteral("precious"));
    // A folder where the note's file should be: no save can succeed, also as root.
    QDir().mkpath(QString::fromStdString(L.TextFilesPath + "A.txt/x"));
    QString Message;
    DismissNextMessageBox(&Message);
    W->close();
    EXPECT_TRUE(W->isVisible());
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("precious"));
    EXPECT_EQ(Message, QString::fromStdString("Cannot create file " + L.TextFilesPath + "A.txt"));
    // A forced close (end of session, SIGTERM) ends all the same and still writes the tree.
    W->ForceClose();
    W.reset();
    EXPECT_TRUE(Dir.Exists("ztree.dat"));
}

TEST_F(MainWindow, StartMinimisedHidesInTheTrayOnlyWhenThereIsOne)
{
    Start({QStringLiteral("/StartMin")});
    QTRY_VERIFY_WITH_TIMEOUT(W->isMinimized() || !W->isVisible(), 2000);
    W.reset();
    Start({QStringLiteral("x"), QStringLiteral("startmin")});
    QTest::qWait(50);
    EXPECT_FALSE(W->isMinimized());
    EXPECT_TRUE(W->isVisible());
}

} // namespace
