// The find dialog through the real main window: searching one note, walking
// every note in tree order with the switching of notes, the history, the
// dialog's place, and a walk cut short by what runs between two notes.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/storage/DataLocations.h"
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

#include <functional>
#include <memory>

namespace {

const QString found = QStringLiteral(" text found");
const QString notInFile = QStringLiteral(" text not found - searched entire file");
const QString notInFiles = QStringLiteral(" text not found - searched all files");
const QString stopped = QStringLiteral(" search stopped");

class FindDialogTest : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;
    FindDialog* f = nullptr;
    std::vector<std::string> switches;      // the caption of each node selected
    std::vector<bool> leftNoteWasWritten;   // for each switch: the note left has its file
    std::function<void()> onSwitch;         // run between notes, when events are handled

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
                         [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                             switches.push_back(current ? NoteTree::nodeOf(current)->caption() : std::string());
                             leftNoteWasWritten.push_back(
                                 previous && dir.exists("Text Files/" + NoteTree::nodeOf(previous)->record.fileName));
                             if (onSwitch)
                                 QMetaObject::invokeMethod(qApp, std::exchange(onSwitch, nullptr),
                                                           Qt::QueuedConnection);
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
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {1, "B1", "B1.txt"}, {2, "B1a", "B1a.txt"}, {0, "C", "C.txt"}},
          {{"A.txt", "needle first"}, {"B1a.txt", "hay\nhay needle"}, {"C.txt", "needle"}});
    ASSERT_FALSE(w->m_tree->topLevelItem(1)->isExpanded());
    f->m_allFilesBox->setChecked(true);
    setText(QStringLiteral("needle first"), 3, 3); // in A, after its own match

    find(QStringLiteral("needle"));
    EXPECT_EQ(switches, (std::vector<std::string>{"B", "B1", "B1a"}));
    EXPECT_EQ(selectedCaption(), "B1a");
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("hay\nhay needle"));
    EXPECT_EQ(selection(), std::make_pair(8, 6));
    EXPECT_EQ(f->statusText(), found);

    // From the last node the walk wraps to the first; the note at hand is searched first.
    find(QStringLiteral("needle"));
    find(QStringLiteral("needle"));
    EXPECT_EQ(switches, (std::vector<std::string>{"B", "B1", "B1a", "C", "A"}));
    EXPECT_EQ(selection(), std::make_pair(0, 6));
    EXPECT_EQ(note("A.txt"), "needle first"); // every note left was saved unchanged
}

TEST_F(FindDialogTest, AllNotesWithoutAMatchSelectsEachNoteOnceAndEndsOnTheStartingOne)
{
    // No note has a file yet: each gets one when it is left.
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {1, "B1", "B1.txt"}, {1, "B2", "B2.txt"}, {0, "C", "C.txt"}});
    w->m_tree->setCurrentItem(w->m_tree->nodesInOrder()[2]);
    QCoreApplication::processEvents();
    switches.clear();
    leftNoteWasWritten.clear();
    f->m_allFilesBox->setChecked(true);
    setText(QStringLiteral("typed in B1, not saved yet"), 5, 5);

    find(QStringLiteral("needle"));
    EXPECT_EQ(switches, (std::vector<std::string>{"B2", "C", "A", "B", "B1"}));
    EXPECT_EQ(leftNoteWasWritten, std::vector<bool>(5, true));
    EXPECT_EQ(f->statusText(), notInFiles);
    EXPECT_EQ(selectedCaption(), "B1");
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("typed in B1, not saved yet"));
    EXPECT_EQ(note("B1.txt"), "typed in B1, not saved yet");
    for (const char* name : {"A.txt", "B.txt", "B2.txt", "C.txt"})
        EXPECT_TRUE(dir.exists(std::string("Text Files/") + name)) << name;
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

// What runs between two notes of a walk.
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
        {"the dialog is closed", [](MainWindow&, FindDialog& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switches.clear();
        start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}}, {{"B.txt", "hay"}, {"C.txt", "needle"}});
        f->m_allFilesBox->setChecked(true);
        onSwitch = [this, &c] { c.act(*w, *f); };
        find(QStringLiteral("needle"));
        EXPECT_EQ(switches, std::vector<std::string>{"B"});
        EXPECT_EQ(selectedCaption(), "B");
        EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("hay"));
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
    onSwitch = [this] { w->close(); };
    find(QStringLiteral("needle"));
    EXPECT_TRUE(w->closing());
    EXPECT_EQ(switches, std::vector<std::string>{"B"});
    w.reset();
    EXPECT_EQ(note("A.txt"), "typed in A");
    EXPECT_EQ(note("C.txt"), "needle");
    EXPECT_TRUE(dir.exists("ztree.dat"));

    // Destroyed with the dialog while the walk waits between notes.
    switches.clear();
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}}, {{"C.txt", "needle"}});
    f->m_allFilesBox->setChecked(true);
    QPointer<FindDialog> dialog(f);
    onSwitch = [this] { w.reset(); };
    f->m_findNextButton->click();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(switches, std::vector<std::string>{"B"});
    EXPECT_EQ(note("C.txt"), "needle");
}

TEST_F(FindDialogTest, FindNextDuringAWalkEndsItAndRunsTheNewSearch)
{
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}, {0, "D", "D.txt"}},
          {{"B.txt", "hay"}, {"C.txt", "hay"}, {"D.txt", "needle"}});
    f->m_allFilesBox->setChecked(true);
    // At the first step the user searches for "hay" instead: found at once in B.
    onSwitch = [this] { find(QStringLiteral("hay")); };
    find(QStringLiteral("needle"));
    EXPECT_EQ(switches, std::vector<std::string>{"B"});
    EXPECT_EQ(selectedCaption(), "B");
    EXPECT_EQ(selection(), std::make_pair(0, 3));
    EXPECT_EQ(f->statusText(), found);
    EXPECT_EQ(f->m_searchBox->currentText(), QStringLiteral("hay"));
}

TEST_F(FindDialogTest, ANoteThatCannotBeSavedEndsTheWalk)
{
    start({{0, "A", "A.txt"}, {0, "B", "B.txt"}});
    f->m_allFilesBox->setChecked(true);
    w->m_editor->setPlainText(QStringLiteral("precious"));
    // A folder where A's file should be: no save can succeed, also as root.
    QDir().mkpath(QString::fromStdString(l.textFilesPath + "A.txt/x"));
    QString message;
    dismissNextMessageBox(&message);
    find(QStringLiteral("needle"));
    EXPECT_EQ(message, QString::fromStdString("Cannot create file " + l.textFilesPath + "A.txt"));
    EXPECT_EQ(selectedCaption(), "A");
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("precious"));
    EXPECT_EQ(f->statusText(), stopped);
    QDir(QString::fromStdString(l.textFilesPath + "A.txt")).removeRecursively();
    w.reset();
    EXPECT_EQ(note("A.txt"), "precious");
}

} // namespace
