// The main window on a damaged notebook: notes whose files are folders or
// links to nothing, and a text folder that is not a folder. Every failure is
// reported as the window reports it, the user can still move on, nothing
// outside the notebook is written and no readable note changes.
#include "support/TempDir.h"

#include "app/NPaths.h"
#include "controls/NTreeCtl.h"
#include "platform/NFileSys.h"
#include "storage/NOptions.h"
#include "storage/NTreeData.h"
#include "ui/main/WMain.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class HostileNotebookWindow : public ::testing::Test {
protected:
    TTempDir Root; // the notebook is "nb/"; "outside/" beside it must stay empty
    TDataLocations L = LocationsFor(Root.File("nb/"));
    TOptions Options = DefaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<TFMain> W;

    void SetUp() override
    {
        fs::create_directories(Root.File("outside"));
        fs::create_directories(L.TextFilesPath);
    }
    void Start()
    {
        W = std::make_unique<TFMain>(L, Options, QStringList());
        W->show();
        QCoreApplication::processEvents();
    }
    TNode* Node(int Index) { return W->TV->NodesInOrder().at(size_t(Index)); }
    // Selects a node and returns the text of the error box it brought up, if
    // any. The watch ends with the call, so it never answers a later box.
    QString Select(int Index)
    {
        auto Message = std::make_shared<QString>();
        QTimer Watch;
        QObject::connect(&Watch, &QTimer::timeout, [Message] {
            if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *Message = Box->text();
                Box->accept();
            }
        });
        Watch.start(10);
        W->TV->setCurrentItem(Node(Index));
        QCoreApplication::processEvents();
        return *Message;
    }
    std::string Note(const std::string& Name)
    {
        std::string B;
        ReadWholeFile(L.TextFilesPath + Name, B);
        return B;
    }
    bool OutsideIsEmpty() { return fs::is_empty(Root.File("outside")); }
};

TEST_F(HostileNotebookWindow, UnreadableNotesAreReportedAndNeverTakeAnotherNotesText)
{
    WriteTreeFile(L.TreePath, {{0, "A", "A.txt"}, {0, "Folder", "Folder.txt"}, {0, "Dangling", "Dangling.txt"},
                               {0, "C", "C.txt"}});
    Root.Write("nb/Text Files/A.txt", "alpha");
    Root.Write("nb/Text Files/C.txt", "gamma");
    fs::create_directory(L.TextFilesPath + "Folder.txt");
    const std::string Dangling = L.TextFilesPath + "Dangling.txt";
    ASSERT_EQ(::symlink(Root.File("outside/x.txt").c_str(), Dangling.c_str()), 0);
    Start();
    ASSERT_EQ(W->RE->toPlainText(), QStringLiteral("alpha"));
    W->RE->insertPlainText(QStringLiteral("edited "));

    for (int Unreadable : {1, 2}) {
        const std::string Path = L.TextFilesPath + Node(Unreadable)->Data.FileName;
        SCOPED_TRACE(Path);
        // Reported; the selection goes back to the note left, with its text.
        EXPECT_EQ(Select(Unreadable), QString::fromStdString("Cannot open file " + Path));
        EXPECT_EQ(W->TV->Selected(), Node(0));
        EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("edited alpha"));
        EXPECT_EQ(W->StatusText(), QString::fromStdString(L.TextFilesPath + "A.txt"));
    }
    EXPECT_EQ(Note("A.txt"), "edited alpha"); // saved when it was left
    EXPECT_EQ(Select(3), QString());
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("gamma"));

    W->close();
    W.reset();
    EXPECT_EQ(Note("A.txt"), "edited alpha");
    EXPECT_EQ(Note("C.txt"), "gamma");
    EXPECT_TRUE(fs::is_directory(L.TextFilesPath + "Folder.txt"));
    EXPECT_TRUE(fs::is_symlink(Dangling));
    EXPECT_TRUE(OutsideIsEmpty());
}

// "Text Files" is a link to nothing, or a plain file: no note can be saved,
// each attempt says so, and nothing is created where the link points.
TEST_F(HostileNotebookWindow, TextFolderThatIsNoFolder)
{
    for (const bool Link : {true, false}) {
        SCOPED_TRACE(Link ? "link to nothing" : "plain file");
        fs::remove_all(Root.File("nb/Text Files"));
        if (Link)
            ASSERT_EQ(::symlink(Root.File("outside/texts").c_str(), Root.File("nb/Text Files").c_str()), 0);
        else
            Root.Write("nb/Text Files", "not a folder");
        WriteTreeFile(L.TreePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
        Start();
        EXPECT_EQ(W->RE->toPlainText(), QString());
        W->RE->insertPlainText(QStringLiteral("typed"));
        EXPECT_EQ(Select(1), QString::fromStdString("Cannot create file " + L.TextFilesPath + "A.txt"));
        EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("typed"));
        W->ForceClose();
        W.reset();
        EXPECT_TRUE(OutsideIsEmpty());
        EXPECT_EQ(ReadTreeFile(L.TreePath).Rows.size(), 2u);
    }
    EXPECT_EQ(Root.Read("nb/Text Files"), "not a folder");
}

// Found by fuzzing the options file: numbers at the 32-bit limits overflowed
// the window's placement and the split between tree and editor.
TEST_F(HostileNotebookWindow, OptionsAtTheLimitsStillGiveAWorkingWindow)
{
    Options.WindowRect = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    Options.TreeWidth = INT32_MIN;
    Options.TextFontSize = INT32_MIN;
    Options.TreeFontName = "Liberation Sans";
    Options.TreeFontSize = INT32_MAX;
    WriteTreeFile(L.TreePath, {{0, "A", "A.txt"}});
    Start();
    EXPECT_TRUE(W->isVisible());
    EXPECT_GT(W->RE->width(), 0);
    W->RE->insertPlainText(QStringLiteral("typed"));
    W->close();
    W.reset();
    EXPECT_EQ(Note("A.txt"), "typed");
    EXPECT_GE(Options.WindowRect.Width(), 0);
}

} // namespace
