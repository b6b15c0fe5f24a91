// The find dialog through the real main window: searching one note, walking
// every note in tree order with the switching of notes, the history, the
// dialog's place, and a walk cut short by what runs between two notes.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "app/NPaths.h"
#include "controls/NBtn.h"
#include "controls/NTreeCtl.h"
#include "storage/NOptions.h"
#include "storage/NTreeData.h"
#include "ui/dialogs/WFind.h"
#include "ui/main/WMain.h"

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

const QString Found = QStringLiteral(" text found");
const QString NotInFile = QStringLiteral(" text not found - searched entire file");
const QString NotInFiles = QStringLiteral(" text not found - searched all files");
const QString Stopped = QStringLiteral(" search stopped");

class FindDialog : public ::testing::Test {
protected:
    TTempDir Dir;
    TDataLocations L = LocationsFor(Dir.Path());
    TOptions Options = DefaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<TFMain> W;
    TFFind* F = nullptr;
    std::vector<std::string> Switches;      // the caption of each node selected
    std::vector<bool> LeftNoteWasWritten;   // for each switch: the note left has its file
    std::function<void()> OnSwitch;         // run between notes, when events are handled

    // The tree as rows; the notes' texts by file name.
    void Start(const std::vector<TTreeRow>& Rows, const std::vector<std::pair<std::string, std::string>>& Notes = {})
    {
        WriteTreeFile(L.TreePath, Rows);
        for (const auto& [Name, Text] : Notes)
            Dir.Write("Text Files/" + Name, Text);
        W = std::make_unique<TFMain>(L, Options, QStringList{});
        W->FFind = F = new TFFind(W.get()); // owned by the window, as at start-up
        W->show();
        QCoreApplication::processEvents();
        // Connected after the window's own handler, which saves the note left first.
        QObject::connect(W->TV, &QTreeWidget::currentItemChanged, W.get(),
                         [this](QTreeWidgetItem* Current, QTreeWidgetItem* Previous) {
                             Switches.push_back(Current ? TNTreeCtrl::NodeOf(Current)->Caption() : std::string());
                             LeftNoteWasWritten.push_back(
                                 Previous && Dir.Exists("Text Files/" + TNTreeCtrl::NodeOf(Previous)->Data.FileName));
                             if (OnSwitch)
                                 QMetaObject::invokeMethod(qApp, std::exchange(OnSwitch, nullptr),
                                                           Qt::QueuedConnection);
                         });
        W->Find1Click();
    }
    void SetText(const QString& Text, int Anchor = 0, int Caret = 0)
    {
        W->RE->setPlainText(Text);
        QTextCursor C = W->RE->textCursor();
        C.setPosition(Anchor);
        C.setPosition(Caret, QTextCursor::KeepAnchor);
        W->RE->setTextCursor(C);
    }
    void Find(const QString& T)
    {
        F->TextBox->setEditText(T);
        QTest::mouseClick(F->Btn1, Qt::LeftButton);
    }
    // The editor's selection as start and length.
    std::pair<int, int> Selection() const
    {
        const QTextCursor C = W->RE->textCursor();
        return {C.selectionStart(), C.selectionEnd() - C.selectionStart()};
    }
    std::string SelectedCaption() const { return W->TV->Selected() ? W->TV->Selected()->Caption() : std::string(); }
    std::string Note(const std::string& Name) { return Dir.Read("Text Files/" + Name); }
};

TEST_F(FindDialog, IsBuiltAsDesigned)
{
    Start({{0, "A", "A.txt"}});
    EXPECT_EQ(F->windowTitle(), QStringLiteral("Quillet - Find Text"));
    EXPECT_EQ(F->size(), QSize(355, 109));
    EXPECT_TRUE(F->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(F->windowType(), Qt::Tool);
    EXPECT_EQ(F->parentWidget(), W.get());
    EXPECT_FALSE(F->isModal());
    struct TPlace {
        const char* Name;
        QRect Rect;
        const char* Text;
    };
    const TPlace Controls[] = {
        {"Label1", {4, 4, 56, 13}, "Text to find:"},  {"TextBox", {4, 21, 265, 21}, nullptr},
        {"Btn1", {276, 18, 75, 25}, "Find Next"},     {"BtnClose", {276, 53, 75, 25}, "Close"},
        {"CB1", {4, 47, 94, 17}, "Case sensitive"},   {"CB2", {4, 67, 91, 17}, "Whole words"},
        {"CB3", {106, 47, 97, 17}, "Search all files"}, {"SB", {0, 88, 355, 21}, nullptr},
    };
    for (const TPlace& C : Controls) {
        SCOPED_TRACE(C.Name);
        auto* Child = F->findChild<QWidget*>(QString::fromLatin1(C.Name));
        ASSERT_TRUE(Child);
        EXPECT_EQ(Child->geometry(), C.Rect);
        if (C.Text) {
            EXPECT_EQ(Child->property("text").toString(), QString::fromLatin1(C.Text));
        }
    }
    for (QCheckBox* B : {F->CB1, F->CB2, F->CB3})
        EXPECT_FALSE(B->isChecked());
    // Tab order from the search text, and the focus starts there.
    EXPECT_EQ(F->focusWidget(), F->TextBox);
    QWidget* Expected[] = {F->Btn1, F->BtnClose, F->CB1, F->CB2, F->CB3};
    QWidget* Now = F->TextBox;
    for (QWidget* Next : Expected) {
        Now = Now->nextInFocusChain();
        while (Now->focusPolicy() == Qt::NoFocus || Now->parentWidget() == F->TextBox)
            Now = Now->nextInFocusChain();
        EXPECT_EQ(Now, Next);
    }
    EXPECT_FALSE(F->Btn1->Default() || F->BtnClose->Default() || F->Btn1->Cancel() || F->BtnClose->Cancel());
}

TEST_F(FindDialog, OneNoteSearchStartsAfterTheSelectionOrAtTheCaretThenFromTheTop)
{
    Start({{0, "A", "A.txt"}});
    struct TCase {
        const char* Name;
        const char* Text;
        int Anchor, Caret;
        const char* T;
        bool MatchCase, WholeWord;
        int Start; // -1: not found, the selection left as it was
    };
    const TCase Cases[] = {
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
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetText(QString::fromLatin1(C.Text), C.Anchor, C.Caret);
        const auto Before = Selection();
        F->CB1->setChecked(C.MatchCase);
        F->CB2->setChecked(C.WholeWord);
        Find(QString::fromLatin1(C.T));
        if (C.Start < 0) {
            EXPECT_EQ(F->StatusText(), NotInFile);
            EXPECT_EQ(Selection(), Before);
        } else {
            EXPECT_EQ(F->StatusText(), Found);
            EXPECT_EQ(Selection(), std::make_pair(C.Start, int(qstrlen(C.T))));
        }
    }
    EXPECT_TRUE(Switches.empty());
}

TEST_F(FindDialog, RepeatedFindNextStepsThroughAndComesBack)
{
    Start({{0, "A", "A.txt"}});
    struct TCase {
        const char* Text;
        const char* T;
        std::vector<int> Starts;
    };
    // Overlapping occurrences are skipped: from just after "aa" at 0 there is none at 2.
    const TCase Cases[] = {{"aaa", "aa", {0, 0, 0}}, {"foo bar foo", "foo", {0, 8, 0, 8}}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        SetText(QString::fromLatin1(C.Text));
        std::vector<int> Got;
        for (size_t I = 0; I < C.Starts.size(); ++I) {
            Find(QString::fromLatin1(C.T));
            EXPECT_EQ(F->StatusText(), Found);
            Got.push_back(Selection().first);
        }
        EXPECT_EQ(Got, C.Starts);
    }
}

TEST_F(FindDialog, HistoryMovesARepeatedTextToTheTopAndKeepsCaseVariantsApart)
{
    Start({{0, "A", "A.txt"}});
    for (const char* T : {"abc", "ABC", "x", "abc"})
        Find(QString::fromLatin1(T));
    QStringList Items;
    for (int I = 0; I < F->TextBox->count(); ++I)
        Items.append(F->TextBox->itemText(I));
    EXPECT_EQ(Items, (QStringList{"abc", "x", "ABC"}));
    EXPECT_EQ(F->TextBox->currentText(), QStringLiteral("abc"));

    // Enter in the box changes neither the list nor the text.
    F->TextBox->setEditText(QStringLiteral("Abc"));
    QTest::keyClick(F->TextBox->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(F->TextBox->count(), 3);
    EXPECT_EQ(F->TextBox->currentText(), QStringLiteral("Abc"));
}

TEST_F(FindDialog, AllNotesFindsTheNextMatchInTreeOrderInsideCollapsedFolders)
{
    Start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {1, "B1", "B1.txt"}, {2, "B1a", "B1a.txt"}, {0, "C", "C.txt"}},
          {{"A.txt", "needle first"}, {"B1a.txt", "hay\nhay needle"}, {"C.txt", "needle"}});
    ASSERT_FALSE(W->TV->topLevelItem(1)->isExpanded());
    F->CB3->setChecked(true);
    SetText(QStringLiteral("needle first"), 3, 3); // in A, after its own match

    Find(QStringLiteral("needle"));
    EXPECT_EQ(Switches, (std::vector<std::string>{"B", "B1", "B1a"}));
    EXPECT_EQ(SelectedCaption(), "B1a");
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("hay\nhay needle"));
    EXPECT_EQ(Selection(), std::make_pair(8, 6));
    EXPECT_EQ(F->StatusText(), Found);

    // From the last node the walk wraps to the first; the note at hand is searched first.
    Find(QStringLiteral("needle"));
    Find(QStringLiteral("needle"));
    EXPECT_EQ(Switches, (std::vector<std::string>{"B", "B1", "B1a", "C", "A"}));
    EXPECT_EQ(Selection(), std::make_pair(0, 6));
    EXPECT_EQ(Note("A.txt"), "needle first"); // every note left was saved unchanged
}

TEST_F(FindDialog, AllNotesWithoutAMatchSelectsEachNoteOnceAndEndsOnTheStartingOne)
{
    // No note has a file yet: each gets one when it is left.
    Start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {1, "B1", "B1.txt"}, {1, "B2", "B2.txt"}, {0, "C", "C.txt"}});
    W->TV->setCurrentItem(W->TV->NodesInOrder()[2]);
    QCoreApplication::processEvents();
    Switches.clear();
    LeftNoteWasWritten.clear();
    F->CB3->setChecked(true);
    SetText(QStringLiteral("typed in B1, not saved yet"), 5, 5);

    Find(QStringLiteral("needle"));
    EXPECT_EQ(Switches, (std::vector<std::string>{"B2", "C", "A", "B", "B1"}));
    EXPECT_EQ(LeftNoteWasWritten, std::vector<bool>(5, true));
    EXPECT_EQ(F->StatusText(), NotInFiles);
    EXPECT_EQ(SelectedCaption(), "B1");
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("typed in B1, not saved yet"));
    EXPECT_EQ(Note("B1.txt"), "typed in B1, not saved yet");
    for (const char* Name : {"A.txt", "B.txt", "B2.txt", "C.txt"})
        EXPECT_TRUE(Dir.Exists(std::string("Text Files/") + Name)) << Name;
}

TEST_F(FindDialog, AllNotesInAOneNodeTreeSearchesItTwiceAndSelectsNothingElse)
{
    Start({{0, "A", "A.txt"}});
    F->CB3->setChecked(true);
    SetText(QStringLiteral("foo bar"), 5, 5);
    Find(QStringLiteral("foo"));
    EXPECT_EQ(F->StatusText(), Found);
    EXPECT_EQ(Selection(), std::make_pair(0, 3));
    Find(QStringLiteral("zzz"));
    EXPECT_EQ(F->StatusText(), NotInFiles);
    EXPECT_TRUE(Switches.empty());
}

TEST_F(FindDialog, AnEmptyTreeSearchesNothing)
{
    Start({});
    ASSERT_EQ(W->TV->topLevelItemCount(), 0);
    W->RE->setPlainText(QStringLiteral("needle"));
    for (const bool All : {false, true}) {
        F->CB3->setChecked(All);
        Find(QStringLiteral("needle"));
        EXPECT_EQ(F->StatusText(), NotInFile);
        EXPECT_FALSE(W->RE->textCursor().hasSelection());
    }
}

TEST_F(FindDialog, OpensRightOfTheMainWindowOnceAndThenKeepsItsPlace)
{
    // Start has shown the dialog for the first time.
    Start({{0, "A", "A.txt"}});
    const QSize Screen = QGuiApplication::primaryScreen()->geometry().size();
    const QRect Main = W->frameGeometry();
    const QSize Outer = F->frameGeometry().size();
    EXPECT_EQ(F->pos(), QPoint(std::min(Screen.width() - Outer.width(), std::max(0, Main.right() + 1)),
                               std::min(Screen.height() - Outer.height(), std::max(0, Main.top() + 50))));

    F->SetStatus(QStringLiteral(" old"));
    F->move(40, 30);
    W->move(W->x() + 7, W->y());
    QTest::mouseClick(F->BtnClose, Qt::LeftButton);
    EXPECT_FALSE(F->isVisible());
    W->Find1Click();
    EXPECT_TRUE(F->isVisible());
    EXPECT_EQ(F->pos(), QPoint(40, 30));
    EXPECT_EQ(F->StatusText(), QString());

    // The close box only hides; the history and the boxes stay.
    Find(QStringLiteral("kept"));
    F->CB2->setChecked(true);
    F->close();
    EXPECT_FALSE(F->isVisible());
    W->Find1Click();
    EXPECT_EQ(F->TextBox->currentText(), QStringLiteral("kept"));
    EXPECT_TRUE(F->CB2->isChecked());
}

TEST_F(FindDialog, TheSelectionStaysVisibleInTheEditorWhileTheDialogIsOpen)
{
    // A platform that paints an unfocused selection apart from a focused one.
    struct TAppPalette {
        QPalette Saved = QApplication::palette();
        ~TAppPalette() { QApplication::setPalette(Saved); }
    } Guard;
    QPalette Platform = Guard.Saved;
    Platform.setColor(QPalette::Active, QPalette::Highlight, Qt::darkBlue);
    Platform.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    Platform.setColor(QPalette::Inactive, QPalette::Highlight, Qt::lightGray);
    Platform.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    QApplication::setPalette(Platform);

    Start({{0, "A", "A.txt"}});
    EXPECT_EQ(W->RE->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::darkBlue));
    EXPECT_EQ(W->RE->palette().color(QPalette::Inactive, QPalette::HighlightedText), QColor(Qt::white));

    QTest::mouseClick(F->BtnClose, Qt::LeftButton);
    EXPECT_EQ(W->focusWidget(), W->RE);
    EXPECT_EQ(W->RE->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::lightGray));
    EXPECT_EQ(W->RE->palette().color(QPalette::Inactive, QPalette::HighlightedText), QColor(Qt::black));
}

// What runs between two notes of a walk.
TEST_F(FindDialog, AWalkEndsCleanlyWhenTheTreeChangesOrTheDialogCloses)
{
    struct TCase {
        const char* Name;
        std::function<void(TFMain&, TFFind&)> Act;
    };
    const TCase Cases[] = {
        {"a node not yet searched is deleted",
         [](TFMain& M, TFFind&) { std::unique_ptr<QTreeWidgetItem>(M.TV->takeTopLevelItem(2)); }},
        {"a node is moved",
         [](TFMain& M, TFFind&) { M.TV->insertTopLevelItem(0, M.TV->takeTopLevelItem(2)); }},
        {"a node is added", [](TFMain& M, TFFind&) { M.AddNote(nullptr, "D"); }},
        {"the dialog is closed", [](TFMain&, TFFind& D) { D.close(); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Switches.clear();
        Start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}}, {{"B.txt", "hay"}, {"C.txt", "needle"}});
        F->CB3->setChecked(true);
        OnSwitch = [this, &C] { C.Act(*W, *F); };
        Find(QStringLiteral("needle"));
        EXPECT_EQ(Switches, std::vector<std::string>{"B"});
        EXPECT_EQ(SelectedCaption(), "B");
        EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("hay"));
        EXPECT_EQ(F->StatusText(), Stopped);
        W.reset();
        EXPECT_EQ(Note("C.txt"), "needle");
    }
}

TEST_F(FindDialog, AWalkEndsWhenTheMainWindowClosesOrIsDestroyed)
{
    Start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}}, {{"C.txt", "needle"}});
    F->CB3->setChecked(true);
    W->RE->setPlainText(QStringLiteral("typed in A"));
    OnSwitch = [this] { W->close(); };
    Find(QStringLiteral("needle"));
    EXPECT_TRUE(W->Closing());
    EXPECT_EQ(Switches, std::vector<std::string>{"B"});
    W.reset();
    EXPECT_EQ(Note("A.txt"), "typed in A");
    EXPECT_EQ(Note("C.txt"), "needle");
    EXPECT_TRUE(Dir.Exists("ztree.dat"));

    // Destroyed with the dialog while the walk waits between notes.
    Switches.clear();
    Start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}}, {{"C.txt", "needle"}});
    F->CB3->setChecked(true);
    QPointer<TFFind> Dialog(F);
    OnSwitch = [this] { W.reset(); };
    F->Btn1->click();
    EXPECT_FALSE(Dialog);
    EXPECT_EQ(Switches, std::vector<std::string>{"B"});
    EXPECT_EQ(Note("C.txt"), "needle");
}

TEST_F(FindDialog, FindNextDuringAWalkEndsItAndRunsTheNewSearch)
{
    Start({{0, "A", "A.txt"}, {0, "B", "B.txt"}, {0, "C", "C.txt"}, {0, "D", "D.txt"}},
          {{"B.txt", "hay"}, {"C.txt", "hay"}, {"D.txt", "needle"}});
    F->CB3->setChecked(true);
    // At the first step the user searches for "hay" instead: found at once in B.
    OnSwitch = [this] { Find(QStringLiteral("hay")); };
    Find(QStringLiteral("needle"));
    EXPECT_EQ(Switches, std::vector<std::string>{"B"});
    EXPECT_EQ(SelectedCaption(), "B");
    EXPECT_EQ(Selection(), std::make_pair(0, 3));
    EXPECT_EQ(F->StatusText(), Found);
    EXPECT_EQ(F->TextBox->currentText(), QStringLiteral("hay"));
}

TEST_F(FindDialog, ANoteThatCannotBeSavedEndsTheWalk)
{
    Start({{0, "A", "A.txt"}, {0, "B", "B.txt"}});
    F->CB3->setChecked(true);
    W->RE->setPlainText(QStringLiteral("precious"));
    // A folder where A's file should be: no save can succeed, also as root.
    QDir().mkpath(QString::fromStdString(L.TextFilesPath + "A.txt/x"));
    QString Message;
    DismissNextMessageBox(&Message);
    Find(QStringLiteral("needle"));
    EXPECT_EQ(Message, QString::fromStdString("Cannot create file " + L.TextFilesPath + "A.txt"));
    EXPECT_EQ(SelectedCaption(), "A");
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("precious"));
    EXPECT_EQ(F->StatusText(), Stopped);
    QDir(QString::fromStdString(L.TextFilesPath + "A.txt")).removeRecursively();
    W.reset();
    EXPECT_EQ(Note("A.txt"), "precious");
}

} // namespace
