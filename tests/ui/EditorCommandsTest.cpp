// The editor's commands in the main window: deleting a line with Ctrl+Y, plain
// pasting from every format the clipboard may hold, Delete All, the font
// dialog's Apply, the toolbar's visibility, and the states of the toolbar
// buttons and menu items.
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
#include <QCheckBox>
#include <QClipboard>
#include <QFontDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class EditorCommands : public ::testing::Test {
protected:
    TTempDir Dir;
    TDataLocations L = LocationsFor(Dir.Path());
    TOptions Options = DefaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<TFMain> W;

    void SetUp() override
    {
        WriteTreeFile(L.TreePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
        Dir.Write("Text Files/A.txt", "old text");
        W = std::make_unique<TFMain>(L, Options, QStringList());
        W->show();
        QCoreApplication::processEvents();
    }
    QPlainTextEdit* RE() { return W->RE; }
    QAction* Action(const char* Name) { return W->findChild<QAction*>(QString::fromLatin1(Name)); }
    QToolButton* Button(const char* Name) { return W->findChild<QToolButton*>(QString::fromLatin1(Name)); }
    void Select(int Start, int End)
    {
        QTextCursor C = RE()->textCursor();
        C.setPosition(Start);
        C.setPosition(End, QTextCursor::KeepAnchor);
        RE()->setTextCursor(C);
    }
    // The clipboard takes ownership of the data.
    static void SetClipboard(QMimeData* Data) { QApplication::clipboard()->setMimeData(Data); }
    static void SetClipboardText(const QString& Text)
    {
        auto* Data = new QMimeData;
        Data->setText(Text);
        SetClipboard(Data);
    }
    void Activate()
    {
        QEvent E(QEvent::WindowActivate);
        QApplication::sendEvent(W.get(), &E);
    }
};

TEST_F(EditorCommands, CtrlYRemovesTheLineThatHoldsTheEndOfTheSelection)
{
    const struct {
        const char* Name;
        const char* Text;
        int Anchor, Position;
        const char* Result;
    } Cases[] = {
        {"caret on line 2 of 3", "one\ntwo\nthree", 5, 5, "one\nthree"},
        {"caret at the start of line 2", "one\ntwo\nthree", 4, 4, "one\nthree"},
        {"last line without a final break", "one\ntwo", 5, 5, "one\n"},
        {"empty note", "", 0, 0, ""},
        {"selection from line 1 into line 3", "one\ntwo\nthree", 1, 10, "one\ntwo\n"},
        {"the same selection made backwards", "one\ntwo\nthree", 10, 1, "one\ntwo\n"},
        {"line 2 selected with its break", "one\ntwo\nthree", 4, 8, "one\ntwo\n"},
        {"empty last line: nothing", "one\n", 4, 4, "one\n"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        RE()->setPlainText(QString::fromLatin1(C.Text));
        RE()->document()->setModified(false);
        Select(C.Anchor, C.Position);
        QTest::keyClick(RE(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(RE()->toPlainText(), QString::fromLatin1(C.Result));
        EXPECT_EQ(RE()->document()->isModified(), QString::fromLatin1(C.Text) != QString::fromLatin1(C.Result));
    }
}

TEST_F(EditorCommands, ALineRemovedWithCtrlYCannotBeUndone)
{
    RE()->setPlainText(QStringLiteral("one\ntwo"));
    Select(0, 0);
    QTest::keyClicks(RE(), QStringLiteral("x"));
    ASSERT_TRUE(RE()->document()->isUndoAvailable());
    QTest::keyClick(RE(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(RE()->toPlainText(), QStringLiteral("two"));
    Action("Undo1")->trigger();
    EXPECT_EQ(RE()->toPlainText(), QStringLiteral("two"));
    // The command works also when the window itself has the keys.
    RE()->setPlainText(QStringLiteral("one\ntwo"));
    W->setFocus();
    QTest::keyClick(W.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(RE()->toPlainText(), QStringLiteral("two"));
    // But not when another control had them and passed them on.
    W->TV->setFocus();
    QTest::keyClick(W->TV, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(RE()->toPlainText(), QStringLiteral("two"));
}

TEST_F(EditorCommands, EveryPasteTakesThePlainTextAndNothingElse)
{
    enum TData { Html, MarkdownFirst, PictureOnly, Empty };
    const struct {
        const char* Name;
        TData Data;
        const char* Result; // pasted over "cd" in "abcdef"
    } Cases[] = {
        {"formatted text", Html, "abbold and plainef"},
        {"Markdown offered first", MarkdownFirst, "ab**bold** _it_ef"},
        {"a picture only", PictureOnly, "abcdef"},
        {"nothing", Empty, "abcdef"},
    };
    const struct {
        const char* Name;
        std::function<void(TFMain*)> Paste;
    } Ways[] = {
        {"Edit > Paste", [](TFMain* M) { M->findChild<QAction*>(QStringLiteral("Paste1"))->trigger(); }},
        {"toolbar", [](TFMain* M) { M->findChild<QToolButton*>(QStringLiteral("SpeedButton8"))->click(); }},
        {"Shift+Insert", [](TFMain* M) { QTest::keyClick(M->RE, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"Ctrl+Shift+Insert",
         [](TFMain* M) { QTest::keyClick(M->RE, Qt::Key_Insert, Qt::ShiftModifier | Qt::ControlModifier); }},
        {"the editor's Ctrl+V", [](TFMain* M) { QTest::keyClick(M->RE, Qt::Key_V, Qt::ControlModifier); }},
    };
    for (const auto& Way : Ways) {
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(Way.Name) + ", " + C.Name);
            auto* Data = new QMimeData;
            if (C.Data == Html) {
                Data->setHtml(QStringLiteral("<b>bold</b> and <i>plain</i>"));
                Data->setText(QStringLiteral("bold and plain"));
            } else if (C.Data == MarkdownFirst) {
                Data->setData(QStringLiteral("text/markdown"), "**bold** _it_");
                Data->setText(QStringLiteral("**bold** _it_"));
            } else if (C.Data == PictureOnly) {
                QImage Picture(8, 8, QImage::Format_RGB32);
                Picture.fill(Qt::red);
                Data->setImageData(Picture);
            }
            SetClipboard(Data);
            // The toolbar button follows the clipboard when the window is activated.
            Activate();
            RE()->setPlainText(QStringLiteral("abcdef"));
            Select(2, 4);
            Way.Paste(W.get());
            EXPECT_EQ(RE()->toPlainText(), QString::fromLatin1(C.Result));
            if (QString::fromLatin1(C.Result) == QStringLiteral("abcdef")) {
                EXPECT_EQ(RE()->textCursor().selectedText(), QStringLiteral("cd"));
            }
        }
    }
}

TEST_F(EditorCommands, CutAndCopyPutPlainTextOnly)
{
    RE()->setPlainText(QStringLiteral("one\ntwo"));
    Select(0, 7);
    Action("Copy1")->trigger();
    const QMimeData* Clip = QApplication::clipboard()->mimeData();
    ASSERT_NE(Clip, nullptr);
    EXPECT_EQ(Clip->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(Clip->text(), QStringLiteral("one\ntwo"));
    Select(0, 3);
    Action("Cut1")->trigger();
    EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(RE()->toPlainText(), QStringLiteral("\ntwo"));
}

TEST_F(EditorCommands, DeleteAllEmptiesTheEditorOnYesAndLeavesTheFileUntilTheNextSave)
{
    ASSERT_EQ(RE()->toPlainText(), QStringLiteral("old text"));
    QString Title, Question;
    for (const int Answer : {2, 1}) {
        OnNextModal([&](QWidget* Box) {
            auto* Msg = qobject_cast<TFMsg*>(Box);
            ASSERT_NE(Msg, nullptr);
            Title = Msg->windowTitle();
            Question = Msg->Label1->text();
            (Answer == 1 ? Msg->Btn2 : Msg->Btn1)->click();
        });
        Action("DeleteAll1")->trigger();
        EXPECT_EQ(Title, QStringLiteral("Quillet - Delete All"));
        EXPECT_EQ(Question, QStringLiteral("Delete all text in the file?"));
        EXPECT_EQ(RE()->toPlainText(), Answer == 1 ? QString() : QStringLiteral("old text"));
        EXPECT_FALSE(RE()->document()->isModified());
        EXPECT_EQ(Dir.Read("Text Files/A.txt"), "old text");
    }
    // Not modified, so the autosave passes it by; Save writes the empty note.
    W->Timer1Timer();
    EXPECT_EQ(Dir.Read("Text Files/A.txt"), "old text");
    W->Save1Click();
    EXPECT_EQ(Dir.Read("Text Files/A.txt"), "");
}

TEST_F(EditorCommands, AFontAppliedInTheDialogStaysWhenTheDialogIsCancelled)
{
    const struct {
        const char* Name;
        void (TFMain::*Command)();
        bool Ok;
    } Cases[] = {
        {"text font, Apply then Cancel", &TFMain::Font1Click, false},
        {"tree font, Apply then Cancel", &TFMain::SetTreeFont1Click, false},
        {"text font, OK", &TFMain::Font1Click, true},
    };
    int Size = 15;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        QWidget* Target = C.Command == &TFMain::Font1Click ? static_cast<QWidget*>(RE()) : W->TV;
        QWidget* Other = Target == RE() ? static_cast<QWidget*>(W->TV) : RE();
        const QFont OtherFont = Other->font();
        const QFont Chosen(QStringLiteral("Liberation Serif"), ++Size);
        bool EffectsHidden = false, SampleShown = false;
        QFont AfterApply;
        OnNextModal([&](QWidget* Dlg) {
            auto* Fonts = qobject_cast<QFontDialog*>(Dlg);
            ASSERT_NE(Fonts, nullptr);
            for (QGroupBox* Box : Fonts->findChildren<QGroupBox*>()) {
                if (Box->findChildren<QCheckBox*>().isEmpty())
                    SampleShown = Box->isVisible();
                else
                    EffectsHidden = !Box->isVisible();
            }
            Fonts->setCurrentFont(Chosen);
            if (C.Ok) {
                Fonts->accept();
                return;
            }
            Fonts->findChild<QPushButton*>(QStringLiteral("FontApply"))->click();
            AfterApply = Target->font();
            Fonts->reject();
        });
        (W.get()->*C.Command)();
        EXPECT_TRUE(EffectsHidden);
        EXPECT_TRUE(SampleShown);
        if (!C.Ok) {
            EXPECT_EQ(AfterApply.pointSize(), Size); // applied at once
        }
        EXPECT_EQ(Target->font().pointSize(), Size);
        EXPECT_EQ(Other->font(), OtherFont);
    }
}

TEST_F(EditorCommands, ToolBarOffAndOnChangesTheOuterHeightAndKeepsThePanes)
{
    QCoreApplication::processEvents();
    const int Height = W->frameGeometry().height();
    const QSize Tree = W->TV->size(), Editor = RE()->size();
    ASSERT_TRUE(W->Panel1->isVisible());
    Action("ToolBar1")->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Action("ToolBar1")->isChecked());
    EXPECT_FALSE(W->Panel1->isVisible());
    EXPECT_EQ(W->frameGeometry().height(), Height - 25);
    EXPECT_EQ(W->TV->size(), Tree);
    EXPECT_EQ(RE()->size(), Editor);
    Action("ToolBar1")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Action("ToolBar1")->isChecked());
    EXPECT_TRUE(W->Panel1->isVisible());
    EXPECT_EQ(W->frameGeometry().height(), Height);
    EXPECT_EQ(W->TV->size(), Tree);
    EXPECT_EQ(RE()->size(), Editor);
}

TEST_F(EditorCommands, ToolbarButtonsFollowTheSelectionAtOnceAndTheClipboardAtTheirOwnMoments)
{
    QToolButton *Cut = Button("SpeedButton9"), *Copy = Button("SpeedButton7"), *Paste = Button("SpeedButton8"),
                *Delete = Button("SpeedButton10");
    auto SelectionButtons = [&] {
        return std::string() + (Cut->isEnabled() ? "C" : "-") + (Copy->isEnabled() ? "C" : "-")
               + (Delete->isEnabled() ? "D" : "-");
    };
    EXPECT_EQ(SelectionButtons(), "---");
    Select(0, 3);
    EXPECT_EQ(SelectionButtons(), "CCD");
    Select(2, 2);
    EXPECT_EQ(SelectionButtons(), "---");
    RE()->selectAll();
    EXPECT_EQ(SelectionButtons(), "CCD");
    // Loading another note drops the selection.
    W->TV->setCurrentItem(W->TV->NodesInOrder().at(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(SelectionButtons(), "---");

    QApplication::clipboard()->clear();
    Activate();
    EXPECT_FALSE(Paste->isEnabled());
    SetClipboardText(QStringLiteral("elsewhere"));
    RE()->setPlainText(QStringLiteral("some text"));
    Select(0, 4);
    EXPECT_FALSE(Paste->isEnabled()); // neither the clipboard nor the selection moves it
    Action("Copy1")->trigger();
    EXPECT_TRUE(Paste->isEnabled());
    QApplication::clipboard()->clear();
    EXPECT_TRUE(Paste->isEnabled());
    Action("Delete2")->trigger();
    EXPECT_FALSE(Paste->isEnabled());
    EXPECT_EQ(RE()->toPlainText(), QStringLiteral(" text"));
    Select(0, 1);
    Cut->click();
    EXPECT_TRUE(Paste->isEnabled());
    EXPECT_EQ(RE()->toPlainText(), QStringLiteral("text"));
    QApplication::clipboard()->clear();
    Activate();
    EXPECT_FALSE(Paste->isEnabled());
}

TEST_F(EditorCommands, MenuItemsAreSetEachTimeTheirMenuOpens)
{
    auto* Edit1 = W->findChild<QMenu*>(QStringLiteral("Edit1"));
    auto* PM1 = W->findChild<QMenu*>(QStringLiteral("PM1"));
    // The Edit menu as it drops down, the editor's menu as a right click opens it.
    auto States = [&](QMenu* Menu, std::initializer_list<const char*> Names) {
        if (Menu == Edit1)
            emit Menu->aboutToShow();
        else
            emit RE()->customContextMenuRequested(QPoint(5, 5));
        Menu->close();
        std::string S;
        for (const char* N : Names)
            S += Action(N)->isEnabled() ? "1" : "0";
        return S;
    };
    RE()->setPlainText(QStringLiteral("abc"));
    QApplication::clipboard()->clear();
    EXPECT_EQ(States(Edit1, {"Undo1", "Cut1", "Copy1", "Paste1", "Delete2", "SelectAll1", "DeleteAll1"}), "0000011");
    EXPECT_EQ(States(PM1, {"Cut2", "Copy2", "Paste2", "Delete3", "SelectAll2"}), "00001");
    Select(0, 2);
    QTest::keyClicks(RE(), QStringLiteral("x"));
    Select(0, 1);
    SetClipboardText(QStringLiteral("t"));
    EXPECT_EQ(States(Edit1, {"Undo1", "Cut1", "Copy1", "Paste1", "Delete2", "SelectAll1", "DeleteAll1"}), "1111111");
    EXPECT_EQ(States(PM1, {"Cut2", "Copy2", "Paste2", "Delete3", "SelectAll2"}), "11111");
}

TEST_F(EditorCommands, WordWrapFromTheMenuAndTheToolbarAlwaysAgree)
{
    QAction* Menu = Action("WordWrap1");
    QToolButton* Toggle = Button("SpeedButton13");
    const bool Start = Menu->isChecked();
    const std::function<void()> Ways[] = {[&] { Menu->trigger(); }, [&] { Toggle->click(); },
                                          [&] { Toggle->click(); }, [&] { Menu->trigger(); }};
    bool On = Start;
    for (const auto& Toggle1 : Ways) {
        Toggle1();
        On = !On;
        EXPECT_EQ(Menu->isChecked(), On);
        EXPECT_EQ(Toggle->isChecked(), On);
        EXPECT_EQ(RE()->lineWrapMode(), On ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }
}

} // namespace
