// The main window through its real widgets: start-up on an empty folder and on
// an existing notebook, what reaches the disk at exit, the switching of notes,
// encodings, the autosave and the state kept between runs.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/RescueFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/NoteTree.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>

#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/mount.h>
#include <unistd.h>

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;

    void start(const QStringList& args = {})
    {
        w = std::make_unique<MainWindow>(l, options, args);
        w->show();
        QCoreApplication::processEvents();
    }
    // Ends the run as the program does: close, destroy, then write the options.
    void exit()
    {
        w->close();
        w.reset();
        saveOptions(l.optionsPath, options);
    }
    NoteNode* node(int index) { return w->m_tree->nodesInOrder().at(size_t(index)); }
    void select(int index)
    {
        w->m_tree->setCurrentItem(node(index));
        QCoreApplication::processEvents();
    }
    std::string note(const std::string& name) { return dir.read("Text Files/" + name); }
};

TEST_F(MainWindowTest, FirstStartShowsTheDefaultsAndWritesNothingUntilExit)
{
    start();
    std::vector<std::string> captions;
    for (const NoteNode* n : w->m_tree->nodesInOrder())
        captions.push_back(n->caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"ToDo", "ISP Accounts", "Email Accounts", "Message Boards",
                                                  "Addresses", "Misc"}));
    EXPECT_EQ(w->m_tree->selected(), node(0));
    EXPECT_EQ(w->m_editor->toPlainText(), QString());
    EXPECT_EQ(w->statusText(), QString::fromStdString(l.textFilesPath + "ToDo.txt"));
    EXPECT_FALSE(dir.exists("ztree.dat"));
    EXPECT_FALSE(dir.exists("zoptions.dat"));
    EXPECT_FALSE(dir.exists("Text Files"));

    exit();
    EXPECT_EQ(readTreeFile(l.treePath).rows.size(), 6u);
    EXPECT_TRUE(dir.exists("zoptions.dat"));
    EXPECT_TRUE(dir.exists("Text Files/ToDo.txt"));
    EXPECT_FALSE(dir.exists("Text Files/Misc.txt"));
}

TEST_F(MainWindowTest, AnUneditedRunLeavesEveryFileAsItWas)
{
    writeTreeFile(l.treePath, {{0, "ToDo", "ToDo.txt"}, {1, "Work", "Work.txt"}, {0, "Misc", "Misc.txt"}});
    dir.write("Text Files/ToDo.txt", "first line\r\nsecond\r\n");
    dir.write("Text Files/Work.txt", "w\r\n");
    dir.write("Text Files/Misc.txt", "");
    start(); // a first run makes the options file as the program writes it
    exit();
    const std::string tree = dir.read("ztree.dat"), opts = dir.read("zoptions.dat");

    // Ended by the close box, then by a forced close (end of session, SIGTERM).
    for (const bool forced : {false, true}) {
        ASSERT_TRUE(loadOptions(l.optionsPath, options, {{0, 0, 1024, 768}, "", ""}));
        start();
        select(1);
        select(2);
        select(0);
        if (forced)
            w->forceClose();
        exit();
        EXPECT_EQ(dir.read("ztree.dat"), tree);
        EXPECT_EQ(dir.read("zoptions.dat"), opts);
        EXPECT_EQ(note("ToDo.txt"), "first line\r\nsecond\r\n");
        EXPECT_EQ(note("Work.txt"), "w\r\n");
        EXPECT_EQ(note("Misc.txt"), "");
    }
}

TEST_F(MainWindowTest, SwitchingSavesTheNoteLeftAndLoadsTheNextOnlyWhenTheMessageIsHandled)
{
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}});
    dir.write("Text Files/B.txt", "bee");
    start();
    EXPECT_FALSE(dir.exists("Text Files/A.txt")); // a note is written when it is left, not before

    w->m_tree->setCurrentItem(node(1));
    EXPECT_TRUE(dir.exists("Text Files/A.txt")); // unmodified, but written all the same
    EXPECT_EQ(w->m_editor->toPlainText(), QString());  // B's load is still posted
    QCoreApplication::processEvents();
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("bee"));
    EXPECT_EQ(w->statusText(), QString::fromStdString(l.textFilesPath + "B.txt"));

    // A node without a file shows an empty editor and gets its file when it is left.
    select(2);
    EXPECT_EQ(w->m_editor->toPlainText(), QString());
    EXPECT_FALSE(dir.exists("Text Files/C.txt"));
    w->m_editor->setPlainText(QStringLiteral("one\ntwo\tthree"));
    select(0);
    EXPECT_EQ(note("C.txt"), "one\r\ntwo\tthree");

    // The wait cursor shows until the load has run, and a window that goes while
    // a load is still posted leaves none behind.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    w->m_tree->setCurrentItem(node(1));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    exit();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, NotesAndCaptionsKeepTheirBytesInEitherEncoding)
{
    // "Café" as Windows-1252 and as UTF-8.
    // A notebook made on Windows names its files in Windows-1252 too.
    writeTreeFile(l.treePath, {{0, "Caf\xE9", "Caf\xE9.txt"}, {0, "Caf\xC3\xA9", "utf8.txt"}});
    dir.write("Text Files/Caf\xE9.txt", "caf\xE9\r\nna\xEFve\r\n");
    dir.write("Text Files/utf8.txt", "caf\xC3\xA9\r\n");
    start();
    EXPECT_EQ(node(0)->text(0), QStringLiteral("Caf\u00E9"));
    EXPECT_EQ(node(1)->text(0), QStringLiteral("Caf\u00E9"));
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("caf\u00E9\nna\u00EFve\n"));
    select(1);
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("caf\u00E9\n"));
    exit();
    EXPECT_EQ(note("Caf\xE9.txt"), "caf\xE9\r\nna\xEFve\r\n");
    EXPECT_EQ(note("utf8.txt"), "caf\xC3\xA9\r\n");
    const auto rows = readTreeFile(l.treePath).rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].caption, "Caf\xE9");
    EXPECT_EQ(rows[1].caption, "Caf\xC3\xA9");
}

TEST_F(MainWindowTest, AutosaveWritesAModifiedNoteAndNeverAnUnmodifiedOne)
{
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}});
    start();
    // Every ten minutes, running from the start.
    EXPECT_EQ(w->m_autosaveTimer->interval(), 600000);
    EXPECT_TRUE(w->m_autosaveTimer->isActive());
    w->m_autosaveTimer->setInterval(20);
    QTest::qWait(80);
    EXPECT_FALSE(dir.exists("Text Files/A.txt"));
    w->m_editor->insertPlainText(QStringLiteral("typed"));
    EXPECT_TRUE(waitUntil([&] { return QString::fromStdString(note("A.txt")) == QStringLiteral("typed"); }, 2000));
    EXPECT_EQ(QString::fromStdString(note("A.txt")), QStringLiteral("typed"));
    EXPECT_FALSE(w->m_editor->document()->isModified());
    dir.write("Text Files/A.txt", "changed elsewhere");
    QTest::qWait(80);
    EXPECT_EQ(note("A.txt"), "changed elsewhere");
}

TEST_F(MainWindowTest, TheStateOfTheWindowSurvivesARestart)
{
    start();
    w->setGeometry(120, 90, 640, 480);
    w->findChild<QSplitter*>(QStringLiteral("splitter"))->setSizes({210, 427});
    w->m_editor->setFont(QFont(QStringLiteral("Liberation Mono"), 12));
    QFont tree(QStringLiteral("Liberation Sans"), 9);
    tree.setItalic(true);
    w->m_tree->setFont(tree);
    w->findChild<QAction*>(QStringLiteral("wordWrapAction"))->trigger();
    w->findChild<QAction*>(QStringLiteral("toolBarAction"))->trigger();
    QCoreApplication::processEvents();
    const QRect bounds = w->frameGeometry();
    exit();

    ASSERT_TRUE(loadOptions(l.optionsPath, options, {{0, 0, 1024, 768}, "", ""}));
    EXPECT_EQ(options.windowRect, (Rect32{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1}));
    EXPECT_EQ(options.treeWidth, 210);
    EXPECT_EQ(options.textFontName, "Liberation Mono");
    EXPECT_EQ(options.textFontSize, 12);
    EXPECT_EQ(options.treeFontName, "Liberation Sans");
    EXPECT_EQ(options.treeFontStyle, FontStyleItalic);
    EXPECT_EQ(options.wordWrap, 0);
    EXPECT_EQ(options.toolBar, 0);

    start();
    EXPECT_EQ(w->frameGeometry(), bounds);
    EXPECT_EQ(w->m_tree->width(), 210);
    EXPECT_EQ(w->m_editor->font().family(), QStringLiteral("Liberation Mono"));
    EXPECT_TRUE(w->m_tree->font().italic());
    EXPECT_EQ(w->m_editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(w->m_toolBar->isVisible());
}

TEST_F(MainWindowTest, UnsafeFileNamesFromTheTreeFileNeverReachTheFileSystem)
{
    writeTreeFile(l.treePath, {{0, "Evil", "../../outside.txt"}, {0, "Abs", "/etc/passwd"}, {0, "Dot", ".."},
                               {0, "Fine", "Fine.txt"}, {0, "Empty", ""}});
    start();
    std::vector<std::string> names;
    for (const NoteNode* n : w->m_tree->nodesInOrder()) {
        EXPECT_TRUE(isSafeFileName(n->record.fileName)) << n->record.fileName;
        names.push_back(n->record.fileName);
    }
    EXPECT_EQ(names[0], "Evil.txt");
    EXPECT_EQ(names[3], "Fine.txt");
    EXPECT_EQ(node(2)->caption(), "Dot");
}

TEST_F(MainWindowTest, ATreeFileNotReadToItsEndIsKeptBeforeItIsReplaced)
{
    std::string bytes = encodeTree({{0, "One", "One.txt"}, {0, "Two", "Two.txt"}, {0, "Three", "Three.txt"}});
    bytes.resize(bytes.size() - 3);
    dir.write("ztree.dat", bytes);
    start();
    EXPECT_EQ(w->m_tree->nodesInOrder().size(), 2u);
    exit();
    EXPECT_EQ(dir.read("ztree.dat.bak"), bytes);
    EXPECT_EQ(readTreeFile(l.treePath).rows.size(), 2u);
}

TEST_F(MainWindowTest, ClosingWithAnUnsaveableNoteKeepsTheWindowAndItsText)
{
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}});
    start();
    w->m_editor->setPlainText(QStringLiteral("precious"));
    // A folder where the note's file should be: no save can succeed, also as root.
    QDir().mkpath(QString::fromStdString(l.textFilesPath + "A.txt/x"));
    QString message;
    dismissNextMessageBox(&message);
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("precious"));
    EXPECT_EQ(message, QString::fromStdString("Cannot create file " + l.textFilesPath + "A.txt"));
    // A forced close (end of session, SIGTERM) ends all the same, keeps the
    // text in a rescue file and still writes the tree.
    w->forceClose();
    w.reset();
    EXPECT_TRUE(dir.exists("ztree.dat"));
    const std::vector<std::string> rescued = takeRescueNotices(l.notebookDir);
    ASSERT_EQ(rescued.size(), 1u);
    EXPECT_EQ(rescued.front().rfind(rescueFolder(), 0), 0u) << rescued.front();
    EXPECT_EQ(readFileBytes(rescued.front()), "precious");
}

// A small disk of the test's own (a tmpfs mounted over a scratch folder, as
// root), which can be filled and emptied again; unmounted with the object.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder) : m_folder(folder)
    {
        m_mounted = ::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    void fill() { std::ofstream(m_folder + "filler", std::ios::binary) << std::string(1 << 20, 'x'); }
    void empty() { std::filesystem::remove(m_folder + "filler"); }

private:
    std::string m_folder;
    bool m_mounted = false;
};

// An Exit whose tree cannot be saved (a full disk) is refused with the error
// box, as one whose note cannot be saved is; once there is room again, the
// next Exit saves the tree with every node added in the session.
TEST_F(MainWindowTest, AnExitWhoseTreeCannotBeSavedIsRefusedUntilThereIsRoom)
{
    TempDir mountPoint;
    SmallDisk disk(mountPoint.path());
    if (!disk.mounted())
        GTEST_SKIP() << "no small disk can be mounted here (needs root)";
    l = locationsFor(mountPoint.path());
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}});
    start();
    disk.fill();
    w->findChild<QAction*>(QStringLiteral("newAction"))->trigger();
    ASSERT_TRUE(w->m_tree->captionEditor());
    w->m_tree->captionEditor()->setText(QStringLiteral("Fresh"));
    QTest::keyClick(w->m_tree->captionEditor(), Qt::Key_Return); // its tree save fails without a word
    QCoreApplication::processEvents();

    QString message;
    dismissNextMessageBox(&message);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(message.startsWith(QString::fromStdString("Cannot create file " + l.treePath + "\n\n")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Make room"))) << message.toStdString();
    EXPECT_EQ(readTreeFile(l.treePath).rows.size(), 1u); // the old tree, whole

    disk.empty();
    EXPECT_TRUE(w->close());
    w.reset();
    const TreeLoad tree = readTreeFile(l.treePath);
    ASSERT_EQ(tree.rows.size(), 2u);
    EXPECT_EQ(tree.rows[1].caption, "Fresh");
}

TEST_F(MainWindowTest, StartMinimisedHidesInTheTrayOnlyWhenThereIsOne)
{
    // The offscreen platform has no notification area: with the tray icon off
    // and with it on, the window is minimised to the task bar, never hidden
    // where nothing could bring it back.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    for (const bool tray : {false, true}) {
        SCOPED_TRACE(tray ? "tray icon on" : "tray icon off");
        options.trayIcon = tray;
        start({QStringLiteral("/StartMin")});
        EXPECT_TRUE(waitUntil([&] { return w->isMinimized(); }, 2000));
        EXPECT_TRUE(w->isVisible());
        w.reset();
    }
    options.trayIcon = false;
    start({QStringLiteral("x"), QStringLiteral("startmin")});
    QTest::qWait(50);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
}

} // namespace
