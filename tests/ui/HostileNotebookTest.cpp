// The main window on a damaged notebook: notes whose files are folders or
// links to nothing, and a text folder that is not a folder. Every failure is
// reported as the window reports it, the user can still move on, nothing
// outside the notebook is written and no readable note changes.
#include "support/TempDir.h"

#include "core/platform/FileSystem.h"
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/NoteTree.h"
#include "ui/main/MainWindow.h"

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
