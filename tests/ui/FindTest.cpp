// The find dialog through the real main window: searching one note, walking
// every note in tree order (read from the files, only the note with the match
// shown), the history, the dialog's place, a walk cut short by what runs while
// it handles events, and the in-memory match against the editor's find.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/find/NoteSearch.h"
#include "core/layout/LongLines.h"
#include "core/storage/DataLocations.h"
#include "core/storage/NoteFile.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/GlyphButton.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/FindDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NoteSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace {

const QString found = QStringLiteral(" text found");
const QString notInFile = QStringLiteral(" text not found - searched entire file");
const QString notInFiles = QStringLiteral(" text not found - searched all files");
const QString stopped = QStringLiteral(" search stopped");

// One of the four combinations of the options (bit 0 match case, bit 1 whole
// words), and the same as the flags of QTextDocument::find.
FindOptions findOptionsOf(int flags)
{
    FindOptions options;
    options.matchCase = flags & 1;
    options.wholeWords = flags & 2;
    return options;
}

QTextDocument::FindFlags documentFlagsOf(const FindOptions& options)
{
    QTextDocument::FindFlags flags;
    if (options.matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options.wholeWords)
        flags |= QTextDocument::FindWholeWords;
    return flags;
}

class FindDialogTest : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;
    FindDialog* f = nullptr;
    std::vector<std::string> switches;      // the caption of each node selected

    // The tree as rows; the notes' texts by file name.
    void start(const std::vector<TreeRow>& rows, const std::vector<std::pair<std::string, std::string>>& notes = {})
    {
        writeTreeFile(l.treePath, rows);
        for (const auto& [name, text] : notes)
            dir.write("Text Files/" + name, text);
        w = std::make_unique<MainWindow>(l, options, QStringList{});
        w->m_findDialog = f = new FindDialog(w.get()); // owned by the window, as at start-up
        w->show();
        QCoreApplication::processEvents();
        // Connected after the window's own handler, which saves the note left first.
        QObject::connect(w->m_tree, &QTreeWidget::currentItemChanged, w.get(),
                         [this](QTreeWidgetItem* current) {
                             switches.push_back(current ? NoteTree::nodeOf(current)->caption() : std::string());
                         });
        w->showFindDialog();
    }
    void setText(const QString& text, int anchor = 0, int caret = 0)
    {
        w->m_editor->setPlainText(text);
        QTextCursor c = w->m_editor->textCursor();
        c.setPosition(anchor);
        c.setPosition(caret, QTextCursor::KeepAnchor);
        w->m_editor->setTextCursor(c);
    }
    void find(const QString& t)
    {
        f->m_searchBox->setEditText(t);
        QTest::mouseClick(f->m_findNextButton, Qt::LeftButton);
    }
    // Find Next, with act run the first time the search handles events.
    void findThen(const QString& t, std::function<void()> act)
    {
        f->m_searchBox->setEditText(t);
        QMetaObject::invokeMethod(qApp, std::move(act), Qt::QueuedConnection);
        f->m_findNextButton->click();
    }
    // The editor's selection as start and length.
    std::pair<int, int> selection() const
    {
        const QTextCursor c = w->m_editor->textCursor();
        return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
    }
    std::string selectedCaption() const { return w->m_tree->selected() ? w->m_tree->selected()->caption() : std::string(); }
    std::string note(const std::string& name) { return dir.read("Text Files/" + name); }
};

TEST_F(FindDialogTest, IsBuiltAsDesigned)
{
    start({{0, "A", "A.txt"}});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Quillet - Find Text"));
    EXPECT_EQ(f->size(), QSize(355, 109));
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f->windowType(), Qt::Tool);
    EXPECT_EQ(f->parentWidget(), w.get());
    EXPECT_FALSE(f->isModal());
    struct Place {
        const char* name;
        QRect rect;
        const char* text;
    };
    const Place controls[] = {
        {"findLabel", {4, 4, 56, 13}, "Text to find:"},  {"searchBox", {4, 21, 265, 21}, nullptr},
        {"findNextButton", {276, 18, 75, 25}, "Find Next"},     {"closeButton", {276, 53, 75, 25}, "Close"},
        {"caseSensitiveBox", {4, 47, 94, 17}, "Case sensitive"},   {"wholeWordsBox", {4, 67, 91, 17}, "Whole words"},
        {"allFilesBox", {106, 47, 97, 17}, "Search all files"}, {"statusBar", {0, 88, 355, 21}, nullptr},
    };
    for (const Place& c : controls) {
        SCOPED_TRACE(c.name);
        auto* child = f->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_TRUE(child);
        EXPECT_EQ(child->geometry(), c.rect);
        if (c.text) {
            EXPECT_EQ(child->property("text").toString(), QString::fromLatin1(c.text));
        }
    }
    for (QCheckBox* b : {f->m_caseSensitiveBox, f->m_wholeWordsBox, f->m_allFilesBox})
        EXPECT_FALSE(b->isChecked());
    // Tab order from the search text, and the focus starts there.
    EXPECT_EQ(f->focusWidget(), f->m_searchBox);
    QWidget* expected[] = {f->m_findNextButton, f->m_closeButton, f->m_caseSensitiveBox, f->m_wholeWordsBox, f->m_allFilesBox};
    QWidget* now = f->m_searchBox;
    for (QWidget* next : expected) {
        now = now->nextInFocusChain();
        while (now->focusPolicy() == Qt::NoFocus || now->parentWidget() == f->m_searchBox)
            now = now->nextInFocusChain();
        EXPECT_EQ(now, next);
    }
    EXPECT_FALSE(f->m_findNextButton->isDefaultButton() || f->m_closeButton->isDefaultButton() || f->m_findNextButton->isCancelButton() || f->m_closeButton->isCancelButton());
}

TEST_F(FindDialogTest, OneNoteSearchStartsAfterTheSelectionOrAtTheCaretThenFromTheTop)
{
    start({{0, "A", "A.txt"}});
    struct Case {
        const char* name;
        const char* text;
        int anchor, caret;
        const char* t;
        bool matchCase, wholeWord;
        int start; // -1: not found, the selection left as it was
    };
    const Case cases[] = {
        {"from the caret", "foo bar foo", 1, 1, "foo", false, false, 8},
        {"just after a selected match", "foo foo foo", 4, 7, "foo", false, false, 8},
        {"a backward selection counts from its end", "foo foo foo", 7, 4, "foo", false, false, 8},
        {"a match at the caret", "xx abc", 3, 3, "abc", false, false, 3},
        {"only before the caret: the second pass", "abc def", 5, 5, "abc", false, false, 0},
        {"at the very end, nothing after it", "abc", 3, 3, "abc", false, false, 0},
        {"letter case ignored", "ABC abc", 0, 0, "abc", false, false, 0},
        {"letter case kept", "ABC abc", 0, 0, "abc", true, false, 4},
        {"parts of words allowed", "abcd abc", 0, 0, "abc", false, false, 0},
        {"whole words only", "abcd abc", 0, 0, "abc", false, true, 5},
        {"whole word and case", "Abc abcd abc", 0, 0, "abc", true, true, 9},
        {"over a line end", "one\ntwo", 0, 0, "two", false, false, 4},
        {"absent", "abc", 1, 1, "xyz", false, false, -1},
        {"case makes it absent", "ABC", 0, 0, "abc", true, false, -1},
        {"an empty text finds nothing", "abc", 1, 1, "", false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setText(QString::fromLatin1(c.text), c.anchor, c.caret);
        const auto before = selection();
        f->m_caseSensitiveBox->setChecked(c.matchCase);
        f->m_wholeWordsBox->setChecked(c.wholeWord);
        find(QString::fromLatin1(c.t));
        if (c.start < 0) {
            EXPECT_EQ(f->statusText(), notInFile);
            EXPECT_EQ(selection(), before);
        } else {
            EXPECT_EQ(f->statusText(), found);
            EXPECT_EQ(selection(), std::make_pair(c.start, int(qstrlen(c.t))));
        }
    }
    EXPECT_TRUE(switches.empty());
}

TEST_F(FindDialogTest, RepeatedFindNextStepsThroughAndComesBack)
{
    start({{0, "A", "A.txt"}});
    struct Case {
        const char* text;
        const char* t;
        std::vector<int> starts;
    };
    // Overlapping occurrences are skipped: from just after "aa" at 0 there is none at 2.
    const Case cases[] = {{"aaa", "aa", {0, 0, 0}}, {"foo bar foo", "foo", {0, 8, 0, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setText(QString::fromLatin1(c.text));
        std::vector<int> got;
        for (size_t i = 0; i < c.starts.size(); ++i) {
            find(QString::fromLatin1(c.t));
            EXPECT_EQ(f->statusText(), found);
            got.push_back(selection().first);
        }
        EXPECT_EQ(got, c.starts);
    }
}

TEST_F(FindDialogTest, HistoryMovesARepeatedTextToTheTopAndKeepsCaseVariantsApart)
{
    start({{0, "A", "A.txt"}});
    for (const char* t : {"abc", "ABC", "x", "abc"})
        find(QString::fromLatin1(t));
    QStringList items;
    for (int i = 0; i < f->m_searchBox->count(); ++i)
        items.append(f->m_searchBox->itemText(i));
    EXPECT_EQ(items, (QStringList{"abc", "x", "ABC"}));
    EXPECT_EQ(f->m_searchBox->currentText(), QStringLiteral("abc"));

    // Enter in the box changes neither the list nor the text.
    f->m_searchBox->setEditText(QStringLiteral("Abc"));
    QTest::keyClick(f->m_searchBox->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(f->m_searchBox->count(), 3);
    EXPECT_EQ(f->m_searchBox->currentText(), QStringLiteral("Abc"));
}

TEST_F(FindDialogTest, AllNotesFindsTheNextMatchInTreeOrderInsideCollapsedFolders)
{
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {1, "B1", "B1.txt"}, {2, "B1a", "B1a.txt"}, {0, "C", "C.txt"},
           {0, "D", "D.txt"}, {1, "D1", "D1.txt"}},
          {{"A.txt", "needle first"}, {"B1a.txt", "hay\r\nhay needle"}, {"C.txt", "needle"}, {"D1.txt", "hay"}});
    ASSERT_FALSE(w->m_tree->topLevelItem(1)->isExpanded());
    f->m_allFilesBox->setChecked(true);
    setText(QStringLiteral("needle first"), 3, 3); // in A, after its own match

    // The notes between are read, not shown: only the note with the match is
    // selected, and only the folders above it are opened.
    find(QStringLiteral("needle"));
    EXPECT_EQ(switches, (std::vector<std::string>{"B1a"}));
    EXPECT_EQ(selectedCaption(), "B1a");
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("hay\nhay needle"));
    EXPECT_EQ(selection(), std::make_pair(8, 6));
    EXPECT_EQ(f->statusText(), found);
    EXPECT_TRUE(w->m_tree->topLevelItem(1)->isExpanded());
    EXPECT_TRUE(w->m_tree->topLevelItem(1)->child(0)->isExpanded());

    // From the last node the walk wraps to the first, past a collapsed folder
    // that stays collapsed; the note at hand is searched first.
    find(QStringLiteral("needle"));
    find(QStringLiteral("needle"));
    EXPECT_EQ(switches, (std::vector<std::string>{"B1a", "C", "A"}));
    EXPECT_EQ(selection(), std::make_pair(0, 6));
    EXPECT_FALSE(w->m_tree->topLevelItem(3)->isExpanded());
    EXPECT_EQ(note("A.txt"), "needle first"); // every note left was saved unchanged
    EXPECT_EQ(note("B1a.txt"), "hay\r\nhay needle");
    for (const char* unread : {"B.txt", "B1.txt", "D.txt"})
        EXPECT_FALSE(dir.exists(std::string("Text Files/") + unread)) << unread;
}

TEST_F(FindDialogTest, AllNotesFindsAMatchOnlyBeforeTheCaretLastOfAll)
{
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}}, {{"A.txt", "needle here"}, {"B.txt", "hay"}});
    f->m_allFilesBox->setChecked(true);
    setText(QStringLiteral("needle here"), 8, 8);
    find(QStringLiteral("needle"));
    EXPECT_TRUE(switches.empty());
    EXPECT_EQ(selectedCaption(), "A");
    EXPECT_EQ(selection(), std::make_pair(0, 6));
    EXPECT_EQ(f->statusText(), found);
}

TEST_F(FindDialogTest, AllNotesSavesAnEditedNoteFirstAndSearchesItsEditedText)
{
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {1, "B1", "B1.txt"}, {1, "B2", "B2.txt"}, {0, "C", "C.txt"}},
          {{"B1.txt", "old"}, {"C.txt", "hay"}});
    w->m_tree->setCurrentItem(w->m_tree->nodesInOrder()[2]);
    QCoreApplication::processEvents();
    switches.clear();
    f->m_allFilesBox->setChecked(true);
    w->m_editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->m_editor, QStringLiteral(" needle typed"));
    ASSERT_TRUE(w->m_editor->document()->isModified());

    // At the walk's first handling of events the other notes are being read:
    // the edited note is on disk by then.
    std::string savedDuringWalk;
    findThen(QStringLiteral("needle"), [&] { savedDuringWalk = note("B1.txt"); });
    EXPECT_EQ(savedDuringWalk, "old needle typed");
    EXPECT_TRUE(switches.empty());
    EXPECT_EQ(selectedCaption(), "B1");
    EXPECT_EQ(selection(), std::make_pair(4, 6)); // found in the edited text, from its beginning
    EXPECT_EQ(f->statusText(), found);

    find(QStringLiteral("absent"));
    EXPECT_EQ(f->statusText(), notInFiles);
    EXPECT_TRUE(switches.empty());
    EXPECT_EQ(selectedCaption(), "B1");
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("old needle typed"));
    for (const char* name : {"B.txt", "B2.txt"}) // read as empty notes, never written
        EXPECT_FALSE(dir.exists(std::string("Text Files/") + name)) << name;
}

TEST_F(FindDialogTest, AllNotesFindingNothingWritesNoNoteFile)
{
    // Notes whose bytes a save would change: LF and lone CR line ends, no final
    // line end, Windows-1252, a byte-order mark. The shown note is one of them.
    const std::vector<std::pair<std::string, std::string>> notes = {
        {"A.txt", "lf\nonly\n"}, {"B.txt", "cr\ronly"}, {"C.txt", "caf\xe9\r\nna\xefve"},
        {"D.txt", "\xef\xbb\xbfwith a mark\r\n"}, {"E.txt", "mixed\r\nends\nhere\r"}};
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {1, "C", "C.txt"}, {0, "D", "D.txt"}, {0, "E", "E.txt"}}, notes);
    struct Stamp {
        std::string bytes;
        std::filesystem::file_time_type time;
        bool operator==(const Stamp&) const = default;
    };
    auto snapshot = [this] {
        std::map<std::string, Stamp> files;
        for (const auto& e : std::filesystem::directory_iterator(dir.file("Text Files")))
            files[e.path().filename().string()] = {dir.read("Text Files/" + e.path().filename().string()),
                                                   e.last_write_time()};
        return files;
    };
    const auto before = snapshot();
    ASSERT_EQ(before.size(), notes.size());
    f->m_allFilesBox->setChecked(true);
    for (const bool matchCase : {false, true}) {
        f->m_caseSensitiveBox->setChecked(matchCase);
        find(QStringLiteral("absent"));
        EXPECT_EQ(f->statusText(), notInFiles);
    }
    EXPECT_TRUE(switches.empty());
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(FindDialogTest, AllNotesReadsANoteAsItsLoadWould)
{
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}, {0, "D", "D.txt"}},
          {{"B.txt", "hay"}, {"D.txt", "d\xe9j\xe0 vu\r\n\x93quoted\x94"}});
    // A folder where C's file should be: it cannot be read, also as root.
    QDir().mkpath(QString::fromStdString(l.textFilesPath + "C.txt/x"));
    f->m_allFilesBox->setChecked(true);
    QString message;
    dismissNextMessageBox(&message);
    find(QString::fromUtf8("\xe2\x80\x9cQUOTED"));
    // The unreadable note was passed over and reported after the search.
    EXPECT_EQ(message, QString::fromStdString("Cannot open file " + l.textFilesPath + "C.txt"));
    EXPECT_EQ(switches, std::vector<std::string>{"D"});
    EXPECT_EQ(w->m_editor->toPlainText(), QString::fromUtf8("d\xc3\xa9j\xc3\xa0 vu\n\xe2\x80\x9cquoted\xe2\x80\x9d"));
    EXPECT_EQ(selection(), std::make_pair(8, 7));
    EXPECT_EQ(f->statusText(), found);
    QDir(QString::fromStdString(l.textFilesPath + "C.txt")).removeRecursively();
    w.reset();
    EXPECT_EQ(note("D.txt"), "d\xe9j\xe0 vu\r\n\x93quoted\x94");
}

TEST_F(FindDialogTest, AllNotesInAOneNodeTreeSearchesItTwiceAndSelectsNothingElse)
{
    start({{0, "A", "A.txt"}});
    f->m_allFilesBox->setChecked(true);
    setText(QStringLiteral("foo bar"), 5, 5);
    find(QStringLiteral("foo"));
    EXPECT_EQ(f->statusText(), found);
    EXPECT_EQ(selection(), std::make_pair(0, 3));
    find(QStringLiteral("zzz"));
    EXPECT_EQ(f->statusText(), notInFiles);
    EXPECT_TRUE(switches.empty());
}

TEST_F(FindDialogTest, AnEmptyTreeSearchesNothing)
{
    start({});
    ASSERT_EQ(w->m_tree->topLevelItemCount(), 0);
    w->m_editor->setPlainText(QStringLiteral("needle"));
    for (const bool all : {false, true}) {
        f->m_allFilesBox->setChecked(all);
        find(QStringLiteral("needle"));
        EXPECT_EQ(f->statusText(), notInFile);
        EXPECT_FALSE(w->m_editor->textCursor().hasSelection());
    }
}

TEST_F(FindDialogTest, OpensRightOfTheMainWindowOnceAndThenKeepsItsPlace)
{
    // Start has shown the dialog for the first time.
    start({{0, "A", "A.txt"}});
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QRect main = w->frameGeometry();
    const QSize outer = f->frameGeometry().size();
    EXPECT_EQ(f->pos(), QPoint(std::min(screen.width() - outer.width(), std::max(0, main.right() + 1)),
                               std::min(screen.height() - outer.height(), std::max(0, main.top() + 50))));

    f->setStatus(QStringLiteral(" old"));
    f->move(40, 30);
    w->move(w->x() + 7, w->y());
    QTest::mouseClick(f->m_closeButton, Qt::LeftButton);
    EXPECT_FALSE(f->isVisible());
    w->showFindDialog();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->pos(), QPoint(40, 30));
    EXPECT_EQ(f->statusText(), QString());

    // The close box only hides; the history and the boxes stay.
    find(QStringLiteral("kept"));
    f->m_wholeWordsBox->setChecked(true);
    f->close();
    EXPECT_FALSE(f->isVisible());
    w->showFindDialog();
    EXPECT_EQ(f->m_searchBox->currentText(), QStringLiteral("kept"));
    EXPECT_TRUE(f->m_wholeWordsBox->isChecked());
}

// The first place, on the offscreen screen of 800 x 800, for a dialog of
// 355 x 109 (359 x 113 with the frame that platform gives a dialog; the main
// window gets none): just right of the window and 50 below its top, kept on
// the screen.
TEST_F(FindDialogTest, TheFirstPlaceIsRightOfTheWindowAndOnTheScreen)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
    const struct {
        const char* name;
        QRect window;
        QPoint dialog;
    } cases[] = {
        {"room on the right", {10, 20, 300, 200}, {310, 70}},
        {"past the right and bottom edges", {300, 650, 400, 150}, {441, 687}},
        // (The platform moves a window off the screen by a few pixels more.)
        {"a window moved off the top left", {-250, -80, 200, 150}, {0, 0}},
    };
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w = std::make_unique<MainWindow>(l, options, QStringList{});
        w->show();
        QCoreApplication::processEvents(); // the window takes its stored place first
        // Placed by its outer bounds; the frame the platform gives a shown
        // window is 2 pixels wide.
        w->move(c.window.topLeft());
        w->resize(c.window.size() - QSize(4, 4));
        QCoreApplication::processEvents();
        if (c.window.left() >= 0)
            ASSERT_EQ(w->frameGeometry(), c.window);
        else
            ASSERT_TRUE(w->frameGeometry().right() < 0 && w->frameGeometry().top() < -50);
        w->m_findDialog = f = new FindDialog(w.get());
        w->showFindDialog();
        ASSERT_EQ(f->frameGeometry().size(), QSize(359, 113));
        EXPECT_EQ(f->pos(), c.dialog);
        w.reset();
    }
}

TEST_F(FindDialogTest, TheSelectionStaysVisibleInTheEditorWhileTheDialogIsOpen)
{
    // A platform that paints an unfocused selection apart from a focused one.
    struct AppPalette {
        QPalette saved = QApplication::palette();
        ~AppPalette() { QApplication::setPalette(saved); }
    } guard;
    QPalette platform = guard.saved;
    platform.setColor(QPalette::Active, QPalette::Highlight, Qt::darkBlue);
    platform.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    platform.setColor(QPalette::Inactive, QPalette::Highlight, Qt::lightGray);
    platform.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    QApplication::setPalette(platform);

    start({{0, "A", "A.txt"}});
    EXPECT_EQ(w->m_editor->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::darkBlue));
    EXPECT_EQ(w->m_editor->palette().color(QPalette::Inactive, QPalette::HighlightedText), QColor(Qt::white));

    QTest::mouseClick(f->m_closeButton, Qt::LeftButton);
    EXPECT_EQ(w->focusWidget(), w->m_editor);
    EXPECT_EQ(w->m_editor->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::lightGray));
    EXPECT_EQ(w->m_editor->palette().color(QPalette::Inactive, QPalette::HighlightedText), QColor(Qt::black));
}

// What runs while a walk handles events.
TEST_F(FindDialogTest, AWalkEndsCleanlyWhenTheTreeChangesOrTheDialogCloses)
{
    struct Case {
        const char* name;
        std::function<void(MainWindow&, FindDialog&)> act;
    };
    const Case cases[] = {
        {"a node not yet searched is deleted",
         [](MainWindow& m, FindDialog&) { std::unique_ptr<QTreeWidgetItem>(m.m_tree->takeTopLevelItem(2)); }},
        {"a node is moved",
         [](MainWindow& m, FindDialog&) { m.m_tree->insertTopLevelItem(0, m.m_tree->takeTopLevelItem(2)); }},
        {"a node is added", [](MainWindow& m, FindDialog&) { m.noteSession()->addNote(nullptr, "D"); }},
        {"a caption is changed", [](MainWindow& m, FindDialog&) { m.m_tree->nodesInOrder()[2]->setCaption("Z"); }},
        {"another node is selected", [](MainWindow& m, FindDialog&) { m.m_tree->setCurrentItem(m.m_tree->topLevelItem(1)); }},
        {"the dialog is closed", [](MainWindow&, FindDialog& d) { d.close(); }},
        {"Close is pressed", [](MainWindow&, FindDialog& d) { d.m_closeButton->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switches.clear();
        start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}}, {{"B.txt", "hay"}, {"C.txt", "needle"}});
        f->m_allFilesBox->setChecked(true);
        const std::string selectedBefore = c.name == std::string("another node is selected") ? "B" : "A";
        findThen(QStringLiteral("needle"), [this, &c] { c.act(*w, *f); });
        EXPECT_EQ(selectedCaption(), selectedBefore);
        EXPECT_FALSE(w->m_editor->textCursor().hasSelection());
        EXPECT_EQ(f->statusText(), stopped);
        w.reset();
        EXPECT_EQ(note("C.txt"), "needle");
    }
}

TEST_F(FindDialogTest, AWalkEndsWhenTheMainWindowClosesOrIsDestroyed)
{
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}}, {{"C.txt", "needle"}});
    f->m_allFilesBox->setChecked(true);
    w->m_editor->setPlainText(QStringLiteral("typed in A"));
    findThen(QStringLiteral("needle"), [this] { w->close(); });
    EXPECT_TRUE(w->closing());
    EXPECT_TRUE(switches.empty());
    EXPECT_EQ(f->statusText(), stopped);
    w.reset();
    EXPECT_EQ(note("A.txt"), "typed in A");
    EXPECT_EQ(note("C.txt"), "needle");
    EXPECT_TRUE(dir.exists("ztree.dat"));

    // Destroyed with the dialog while the walk handles events.
    switches.clear();
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}}, {{"C.txt", "needle"}});
    f->m_allFilesBox->setChecked(true);
    QPointer<FindDialog> dialog(f);
    findThen(QStringLiteral("needle"), [this] { w.reset(); });
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(switches.empty());
    EXPECT_EQ(note("C.txt"), "needle");
}

TEST_F(FindDialogTest, FindNextDuringAWalkEndsItAndRunsTheNewSearch)
{
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}, {0, "D", "D.txt"}},
          {{"B.txt", "hay"}, {"C.txt", "hay"}, {"D.txt", "needle"}});
    f->m_allFilesBox->setChecked(true);
    // While the first walk handles events the user searches for "hay" instead: found in B.
    findThen(QStringLiteral("needle"), [this] { find(QStringLiteral("hay")); });
    EXPECT_EQ(switches, std::vector<std::string>{"B"});
    EXPECT_EQ(selectedCaption(), "B");
    EXPECT_EQ(selection(), std::make_pair(0, 3));
    EXPECT_EQ(f->statusText(), found);
    EXPECT_EQ(f->m_searchBox->currentText(), QStringLiteral("hay"));
}

TEST_F(FindDialogTest, AnEditedNoteThatCannotBeSavedEndsTheSearchBeforeItReadsAnyFile)
{
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}}, {{"B.txt", "needle"}});
    f->m_allFilesBox->setChecked(true);
    QTest::keyClicks(w->m_editor, QStringLiteral("precious"));
    // A folder where A's file should be: no save can succeed, also as root.
    QDir().mkpath(QString::fromStdString(l.textFilesPath + "A.txt/x"));
    QString message;
    dismissNextMessageBox(&message);
    find(QStringLiteral("needle"));
    EXPECT_EQ(message, QString::fromStdString("Cannot create file " + l.textFilesPath + "A.txt"));
    EXPECT_TRUE(switches.empty());
    EXPECT_EQ(selectedCaption(), "A");
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("precious"));
    EXPECT_EQ(f->statusText(), stopped);
    QDir(QString::fromStdString(l.textFilesPath + "A.txt")).removeRecursively();
    w.reset();
    EXPECT_EQ(note("A.txt"), "precious");
}

// A line longer than a block is searched as the one line it is: in the note
// shown and across all notes, with every option, Find Next selects what the
// editor's find selects in the same text held in one piece, and so does the
// in-memory match the walk uses. The line holds words that cross its joints.
TEST_F(FindDialogTest, ALineCutIntoBlocksIsSearchedAsOneLine)
{
    const int block = LongLineBlockLength;
    QString line;
    for (int i = 0; i < 3 * block + 200; ++i)
        line += QChar(u'a' + i % 26); // no blank: each block ends at the block length
    // "(kiwi)" with the first joint between "ki" and "wi"; "kiwixyz" with the
    // second joint after "kiwi"; "a b" with a no-break space before the third.
    line.replace(block - 3, 6, QStringLiteral("(kiwi)"));
    line.replace(2 * block - 5, 9, QStringLiteral("(kiwixyz)"));
    line.replace(3 * block - 2, 3, QStringLiteral("a\u00A0b"));
    const QString text = QStringLiteral("first\n") + line + QStringLiteral("\nlast Kiwi");
    const std::string bytes = QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString();
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}}, {{"A.txt", "nothing here"}, {"B.txt", bytes}});
    QTextDocument whole; // the same text held in one piece
    whole.setPlainText(text);
    const std::vector<int> joints = {6 + block, 6 + 2 * block, 6 + 3 * block};

    // Places in the editor and in the note: the editor's has one more for each joint before it.
    const JointPlaces places{joints};
    const auto editorPlace = [&](int note) { return places.editorPlace(note); };
    const auto notePlace = [&](int editor) { return places.notePlace(editor); };
    w->m_tree->setCurrentItem(w->m_tree->nodesInOrder()[1]);
    QCoreApplication::processEvents();
    ASSERT_EQ(w->m_editor->document()->blockCount(), 6);

    const QString probes[] = {QStringLiteral("kiwi"), QStringLiteral("KIWI"), QStringLiteral("(kiwi)"),
                              QStringLiteral("wi)"),  QStringLiteral("kiwixyz"), QStringLiteral("a b"),
                              QStringLiteral("xyz)")};
    for (const int flags : {0, 1, 2, 3}) {
        const FindOptions options = findOptionsOf(flags);
        const QTextDocument::FindFlags wholeFlags = documentFlagsOf(options);
        f->m_caseSensitiveBox->setChecked(options.matchCase);
        f->m_wholeWordsBox->setChecked(options.wholeWords);
        for (const QString& t : probes) {
            SCOPED_TRACE(t.toStdString() + ", options " + std::to_string(flags));
            // The match in the text held whole, from a place on, wrapping to the top.
            auto expected = [&](int from) {
                QTextCursor m = whole.find(t, from, wholeFlags);
                if (m.isNull())
                    m = whole.find(t, 0, wholeFlags);
                return m.isNull() ? std::make_pair(-1, 0) : std::make_pair(m.selectionStart(), int(t.size()));
            };
            // One note, from the top, around each joint, and after each match.
            f->m_allFilesBox->setChecked(false);
            std::vector<int> starts = {0};
            for (const int j : joints)
                for (int d = -6; d <= 6; ++d)
                    starts.push_back(j + d);
            for (const int from : starts) {
                SCOPED_TRACE(from);
                const QTextCursor m = whole.find(t, from, wholeFlags);
                EXPECT_EQ(findInText(text, from, t, options), m.isNull() ? -1 : m.selectionStart());
                QTextCursor c(w->m_editor->document());
                c.setPosition(editorPlace(from));
                w->m_editor->setTextCursor(c);
                find(t);
                const auto [start, length] = expected(from);
                if (start < 0) {
                    EXPECT_EQ(f->statusText(), notInFile);
                    continue;
                }
                EXPECT_EQ(f->statusText(), found);
                const std::pair<int, int> got = selection();
                EXPECT_EQ(std::make_pair(notePlace(got.first), notePlace(got.first + got.second) - notePlace(got.first)),
                          std::make_pair(start, length));
            }
            // All notes, from the other note: the long one is read from its file.
            f->m_allFilesBox->setChecked(true);
            w->m_tree->setCurrentItem(w->m_tree->nodesInOrder()[0]);
            QCoreApplication::processEvents();
            find(t);
            const auto [start, length] = expected(0);
            if (start < 0) {
                EXPECT_EQ(f->statusText(), notInFiles);
            } else {
                EXPECT_EQ(f->statusText(), found);
                EXPECT_EQ(selectedCaption(), "B");
                const std::pair<int, int> got = selection();
                EXPECT_EQ(std::make_pair(notePlace(got.first), notePlace(got.first + got.second) - notePlace(got.first)),
                          std::make_pair(start, length));
            }
            w->m_tree->setCurrentItem(w->m_tree->nodesInOrder()[1]);
            QCoreApplication::processEvents();
        }
    }
    w.reset();
    EXPECT_EQ(note("B.txt"), bytes);
}

// The all-notes walk matches notes in memory; the note in the editor is
// searched by the editor's own find. Both give the same positions for every
// start, with and without each option.
TEST(FindMatch, InMemoryMatchGivesTheEditorsPositions)
{
    struct Case {
        const char* name;
        const char* bytes; // the note file
        const char* t;     // UTF-8
        int first;         // from 0, letter case folded
        int firstWhole;    // from 0, letter case folded, whole words
    };
    const Case cases[] = {
        {"accents", "Caf\xc3\xa9 CAF\xc3\x89 cafe", "caf\xc3\xa9", 0, 0},
        {"a decomposed accent is not the composed one", "cafe\xcc\x81 caf\xc3\xa9", "caf\xc3\xa9", 6, 6},
        {"a ligature is not its letters", "\xef\xac\x81le file", "file", 4, 4},
        {"sharp s is not ss", "Stra\xc3\x9f" "e STRASSE", "strasse", 7, 7},
        {"final sigma", "\xce\x9f\xce\x94\xce\x9f\xce\xa3 \xce\xbf\xce\xb4\xce\xbf\xcf\x82", "\xce\xbf\xce\xb4\xce\xbf\xcf\x83", 0, 0},
        {"dotted capital I", "\xc4\xb0stanbul istanbul", "istanbul", 9, 9},
        {"letters beyond 16 bits", "x\xf0\x90\x90\x80y \xf0\x90\x90\xa8", "\xf0\x90\x90\xa8", 1, 5},
        {"digits join words", "abc1 1abc abc", "abc", 0, 10},
        {"punctuation parts words", "(abc),abc.", "abc", 1, 1},
        {"an underscore parts words", "foo_bar foobar", "foo", 0, 0},
        {"CR LF", "one\r\ntwo\r\n", "two", 4, 4},
        {"at the start and at the end", "end mid end", "end", 0, 0},
        {"a word split by a line end", "foo\r\nbar", "foobar", -1, -1},
        {"a search text with a line end", "foo\r\nbar", "foo\nbar", -1, -1},
        {"a no-break space is a blank", "a\xc2\xa0" "b", "a b", 0, 0},
        {"a no-break space is never matched itself", "a\xc2\xa0" "b", "a\xc2\xa0" "b", -1, -1},
        {"a paragraph separator parts lines", "ab\xe2\x80\xa9" "cd", "b\xe2\x80\xa9" "c", -1, -1},
        {"a line separator does not", "ab\xe2\x80\xa8" "cd", "b\xe2\x80\xa8" "c", 1, -1},
        {"a rejected whole word skips the next character", "ba.a. a.", "a.", 1, 6},
        {"a tab parts words", "a\tb c", "\tb", 1, -1},
        {"overlapping", "aaaa", "aa", 0, -1},
        {"Windows-1252", "Na\xefve \x93na\xcfve\x94", "NA\xc3\x8fVE", 0, 0},
        {"an empty note", "", "x", -1, -1},
        {"an empty search text", "abc", "", -1, -1},
    };
    QPlainTextEdit editor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = decodeNote(c.bytes).text; // as a load reads the file
        editor.setPlainText(text);
        QTextDocument* doc = editor.document();
        ASSERT_EQ(doc->characterCount() - 1, text.size());
        const QString t = QString::fromUtf8(c.t);
        for (const int flags : {0, 1, 2, 3}) {
            const FindOptions options = findOptionsOf(flags);
            const QTextDocument::FindFlags editorFlags = documentFlagsOf(options);
            for (qsizetype from = 0; from <= text.size(); ++from) {
                const QTextCursor m = doc->find(t, int(from), editorFlags);
                const qsizetype editorAt = m.isNull() ? -1 : m.selectionStart();
                EXPECT_EQ(findInText(text, from, t, options), editorAt) << "options " << flags << " from " << from;
            }
        }
        EXPECT_EQ(findInText(text, 0, t, {}), c.first);
        EXPECT_EQ(findInText(text, 0, t, {false, true}), c.firstWhole);
    }
}

} // namespace
