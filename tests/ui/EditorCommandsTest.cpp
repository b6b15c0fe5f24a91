// The editor's commands in the main window: deleting a line with Ctrl+Y, plain
// pasting from every format the clipboard may hold, Delete All, the font
// dialog's Apply, the toolbar's visibility, and the states of the toolbar
// buttons and menu items.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/GlyphButton.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/QuestionBox.h"
#include "ui/main/EditorCommands.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NoteSession.h"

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

// Builds a main window over a temporary directory and drives it through real key presses, action
// triggers and button clicks, so the checks see what a user would see. SetUp writes the tree and
// one note before the window is made, and the tests then reach widgets by object name or through
// the window's members. Members are built top to bottom and destroyed in reverse, so the paths can
// use the directory, and the window goes before the options and directory it was built from.
class EditorCommands : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;

    void SetUp() override
    {
        // The tree file must be there before the window is constructed. Note B is listed but gets
        // no text file, while A's text is what the editor shows at the start of a test.
        writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
        dir.write("Text Files/A.txt", "old text");
        w = std::make_unique<MainWindow>(l, options, QStringList());
        w->show();
        QCoreApplication::processEvents();
    }
    QPlainTextEdit* editor() { return w->m_editor; }
    // Returns null when no action has this object name, and callers use the result directly, so
    // the names here must match those set in the window.
    QAction* action(const char* name) { return w->findChild<QAction*>(QString::fromLatin1(name)); }
    QToolButton* button(const char* name) { return w->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // The first setPosition moves anchor and caret together, the second the caret alone. So start
    // equal to end gives a bare caret, and end below start a backward selection. textCursor()
    // returns a copy, hence the setTextCursor at the end.
    void select(int start, int end)
    {
        QTextCursor c = editor()->textCursor();
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        editor()->setTextCursor(c);
    }
    // The clipboard takes ownership of the data.
    static void setClipboard(QMimeData* data) { QApplication::clipboard()->setMimeData(data); }
    static void setClipboardText(const QString& text)
    {
        auto* data = new QMimeData;
        data->setText(text);
        setClipboard(data);
    }
    // Sends the event straight to the window, so the handler has run by the time this returns and
    // no window manager is involved.
    void activate()
    {
        QEvent e(QEvent::WindowActivate);
        QApplication::sendEvent(w.get(), &e);
    }
};

TEST_F(EditorCommands, CtrlYRemovesTheLineThatHoldsTheEndOfTheSelection)
{
    const struct {
        const char* name;
        const char* text;
        int anchor, position;
        const char* result;
    } cases[] = {
        {"caret on line 2 of 3", "one\ntwo\nthree", 5, 5, "one\nthree"},
        {"caret at the start of line 2", "one\ntwo\nthree", 4, 4, "one\nthree"},
        {"last line without a final break", "one\ntwo", 5, 5, "one\n"},
        {"empty note", "", 0, 0, ""},
        {"selection from line 1 into line 3", "one\ntwo\nthree", 1, 10, "one\ntwo\n"},
        {"the same selection made backwards", "one\ntwo\nthree", 10, 1, "one\ntwo\n"},
        {"line 2 selected with its break", "one\ntwo\nthree", 4, 8, "one\ntwo\n"},
        {"empty last line: nothing", "one\n", 4, 4, "one\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor()->setPlainText(QString::fromLatin1(c.text));
        editor()->document()->setModified(false);
        select(c.anchor, c.position);
        QTest::keyClick(editor(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(editor()->toPlainText(), QString::fromLatin1(c.result));
        // The note may become modified only if its text changed, so the two cases with nothing to
        // remove must leave the flag clear.
        EXPECT_EQ(editor()->document()->isModified(), QString::fromLatin1(c.text) != QString::fromLatin1(c.result));
    }
}

// Ctrl+Y's removal and Insert Date are one step each on the undo stack:
// Ctrl+Z takes each back, the typing before them stays undoable, and Redo
// does them again.
TEST_F(EditorCommands, CtrlYAndInsertDateAreEachOneUndoStep)
{
    // Typing "x" at offset 4 gives "one\nxtwo\nthree" with the caret at 5. Ctrl+Y then removes the
    // whole of "xtwo" with its break, while Insert Date puts the date and one space between "x"
    // and "two".
    const struct {
        const char* name;
        std::function<void()> command;
        QString after; // typed "x" at the start of line 2, then the command
    } cases[] = {
        {"Ctrl+Y", [&] { QTest::keyClick(editor(), Qt::Key_Y, Qt::ControlModifier); }, QStringLiteral("one\nthree")},
        {"Insert Date", [&] { action("insertDateAction")->trigger(); }, QStringLiteral("one\nx03/02/2001 two\nthree")},
    };
    // A fixed clock makes the expected text constant: 3 February 2001 under dd/mm/yyyy is
    // 03/02/2001. The date pattern uses no time fields, so none are set.
    w->editorCommands()->m_clock = [] {
        Moment m;
        m.year = 2001;
        m.month = 2;
        m.day = 3;
        return m;
    };
    options.insertMode = 0;
    options.datePattern = "dd/mm/yyyy";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // setPlainText also clears the undo history, so the second case starts without the steps
        // of the first.
        editor()->setPlainText(QStringLiteral("one\ntwo\nthree"));
        editor()->setFocus();
        select(4, 4);
        QTest::keyClicks(editor(), QStringLiteral("x"));
        c.command();
        EXPECT_EQ(editor()->toPlainText(), c.after);
        // This undo must bring back exactly the state after typing. A command split into several
        // steps would be only partly undone, and one merged with the typing would take the "x"
        // away too.
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor()->toPlainText(), QStringLiteral("one\nxtwo\nthree"));
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor()->toPlainText(), QStringLiteral("one\ntwo\nthree"));
        // Two redos are needed, the first for the typing and the second for the command.
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(editor()->toPlainText(), c.after);
        // The Edit menu's Undo takes it back too.
        action("undoAction")->trigger();
        EXPECT_EQ(editor()->toPlainText(), QStringLiteral("one\nxtwo\nthree"));
    }
    // Ctrl+Y works also when the window itself has the keys.
    editor()->setPlainText(QStringLiteral("one\ntwo"));
    w->setFocus();
    QTest::keyClick(w.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("two"));
    // But not when another control had them and passed them on.
    w->m_tree->setFocus();
    // Had the window acted on this key, the one remaining line would be gone and the editor empty.
    QTest::keyClick(w->m_tree, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("two"));
}

TEST_F(EditorCommands, EveryPasteTakesThePlainTextAndNothingElse)
{
    enum ClipboardData { Html, MarkdownFirst, PictureOnly, Empty };
    const struct {
        const char* name;
        ClipboardData data;
        const char* result; // pasted over "cd" in "abcdef"
    } cases[] = {
        {"formatted text", Html, "abbold and plainef"},
        {"Markdown offered first", MarkdownFirst, "ab**bold** _it_ef"},
        {"a picture only", PictureOnly, "abcdef"},
        {"nothing", Empty, "abcdef"},
    };
    // The first two ways go through the window's action and button, the others through keys sent
    // to the editor itself. click() does nothing on a disabled button, so the toolbar way also
    // depends on the button's state being current.
    const struct {
        const char* name;
        std::function<void(MainWindow*)> paste;
    } ways[] = {
        {"Edit > Paste", [](MainWindow* m) { m->findChild<QAction*>(QStringLiteral("pasteAction"))->trigger(); }},
        {"toolbar", [](MainWindow* m) { m->findChild<QToolButton*>(QStringLiteral("pasteButton"))->click(); }},
        {"Shift+Insert", [](MainWindow* m) { QTest::keyClick(m->m_editor, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"Ctrl+Shift+Insert",
         [](MainWindow* m) { QTest::keyClick(m->m_editor, Qt::Key_Insert, Qt::ShiftModifier | Qt::ControlModifier); }},
        {"the editor's Ctrl+V", [](MainWindow* m) { QTest::keyClick(m->m_editor, Qt::Key_V, Qt::ControlModifier); }},
    };
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            // A new object for each combination, since the clipboard owns and deletes the one it
            // was given before.
            auto* data = new QMimeData;
            if (c.data == Html) {
                data->setHtml(QStringLiteral("<b>bold</b> and <i>plain</i>"));
                data->setText(QStringLiteral("bold and plain"));
            } else if (c.data == MarkdownFirst) {
                // Added before the plain text so that it comes first in the list of formats. A
                // paste that took the first or richest format would be caught here.
                data->setData(QStringLiteral("text/markdown"), "**bold** _it_");
                data->setText(QStringLiteral("**bold** _it_"));
            } else if (c.data == PictureOnly) {
                QImage picture(8, 8, QImage::Format_RGB32);
                picture.fill(Qt::red);
                data->setImageData(picture);
            }
            setClipboard(data);
            // The toolbar button follows the clipboard when the window is activated.
            activate();
            editor()->setPlainText(QStringLiteral("abcdef"));
            select(2, 4);
            way.paste(w.get());
            EXPECT_EQ(editor()->toPlainText(), QString::fromLatin1(c.result));
            // Where there is no text to paste, the selection must survive as well: "cd" may be
            // neither replaced nor deselected.
            if (QString::fromLatin1(c.result) == QStringLiteral("abcdef")) {
                EXPECT_EQ(editor()->textCursor().selectedText(), QStringLiteral("cd"));
            }
        }
    }
}

// The clipboard gets the characters themselves, a no-break space and a line
// separator included, and no formatted text.
TEST_F(EditorCommands, CutAndCopyPutTheCharactersAndNoFormattedText)
{
    // Both special characters are ones that Qt's toPlainText() changes: the no-break space becomes
    // a space and the line separator a line break. A copy made that way would fail the comparison
    // below.
    const QString text = QStringLiteral("one\u00A0two\u2028three\nfour");
    editor()->setPlainText(text);
    select(0, int(text.size()));
    action("copyAction")->trigger();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->hasText());
    EXPECT_FALSE(clip->hasHtml());
    EXPECT_FALSE(clip->formats().contains(QStringLiteral("text/markdown")));
    EXPECT_EQ(clip->text(), text);
    // Offsets 0 to 7 cover "one", the no-break space and "two", so the line separator becomes the
    // first character left. The clipboard's data is fetched anew after the cut because the earlier
    // pointer belongs to the replaced contents.
    select(0, 7);
    action("cutAction")->trigger();
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\u00A0two"));
    // Read through the session rather than toPlainText(), which would show the line separator as
    // an ordinary break.
    EXPECT_EQ(w->noteSession()->editorNoteText(), QStringLiteral("\u2028three\nfour"));
}

TEST_F(EditorCommands, DeleteAllEmptiesTheEditorOnYesAndLeavesTheFileUntilTheNextSave)
{
    ASSERT_EQ(editor()->toPlainText(), QStringLiteral("old text"));
    QString title, question;
    // No comes first, so the text is still there for Yes to delete.
    for (const int answer : {2, 1}) {
        // Set up before the trigger, because the command waits for an answer while the box is
        // open. Title and question are copied out for checking after it has closed.
        onNextModal([&](QWidget* box) {
            auto* QuestionBoxTest = qobject_cast<QuestionBox*>(box);
            ASSERT_NE(QuestionBoxTest, nullptr);
            title = QuestionBoxTest->windowTitle();
            question = QuestionBoxTest->m_question->text();
            (answer == 1 ? QuestionBoxTest->m_yesButton : QuestionBoxTest->m_noButton)->click();
        });
        action("deleteAllAction")->trigger();
        EXPECT_EQ(title, QStringLiteral("Quillet - Delete All"));
        EXPECT_EQ(question, QStringLiteral("Delete all text in the file?"));
        EXPECT_EQ(editor()->toPlainText(), answer == 1 ? QString() : QStringLiteral("old text"));
        // Holds after Yes too: the editor is emptied without being marked as modified, and the
        // autosave check below rests on that.
        EXPECT_FALSE(editor()->document()->isModified());
        EXPECT_EQ(dir.read("Text Files/A.txt"), "old text");
    }
    // Not modified, so the autosave passes it by; Save writes the empty note.
    w->noteSession()->autosave();
    EXPECT_EQ(dir.read("Text Files/A.txt"), "old text");
    w->saveNote();
    EXPECT_EQ(dir.read("Text Files/A.txt"), "");
}

TEST_F(EditorCommands, AFontAppliedInTheDialogStaysWhenTheDialogIsCancelled)
{
    const struct {
        const char* name;
        const char* action;
        bool ok;
    } cases[] = {
        {"text font, Apply then Cancel", "textFontAction", false},
        {"tree font, Apply then Cancel", "treeFontAction", false},
        {"text font, OK", "textFontAction", true},
    };
    // Raised before each use, giving 16, 17 and 18, so no case can pass on a font left by the one
    // before.
    int size = 15;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast gives both branches of the conditional one type, as the editor and the tree are
        // different widget classes.
        QWidget* target = std::string(c.action) == "textFontAction" ? static_cast<QWidget*>(editor()) : w->m_tree;
        QWidget* other = target == editor() ? static_cast<QWidget*>(w->m_tree) : editor();
        const QFont otherFont = other->font();
        const QFont chosen(QStringLiteral("Liberation Serif"), ++size);
        bool effectsHidden = false, sampleShown = false;
        QFont afterApply;
        onNextModal([&](QWidget* dlg) {
            auto* fonts = qobject_cast<QFontDialog*>(dlg);
            ASSERT_NE(fonts, nullptr);
            // The dialog's group boxes are told apart by content, not by title, which may be
            // translated: the one with check boxes holds the effects, the one without the sample.
            // Visibility has to be read here, while the dialog is open.
            for (QGroupBox* box : fonts->findChildren<QGroupBox*>()) {
                if (box->findChildren<QCheckBox*>().isEmpty())
                    sampleShown = box->isVisible();
                else
                    effectsHidden = !box->isVisible();
            }
            fonts->setCurrentFont(chosen);
            if (c.ok) {
                fonts->accept();
                return;
            }
            fonts->findChild<QPushButton*>(QStringLiteral("fontApplyButton"))->click();
            // Read before reject(), so it shows that Apply works while the dialog is still open.
            // The check after the trigger then shows that Cancel does not take the font back.
            afterApply = target->font();
            fonts->reject();
        });
        action(c.action)->trigger();
        EXPECT_TRUE(effectsHidden);
        EXPECT_TRUE(sampleShown);
        if (!c.ok) {
            EXPECT_EQ(afterApply.pointSize(), size); // applied at once
        }
        EXPECT_EQ(target->font().pointSize(), size);
        EXPECT_EQ(other->font(), otherFont);
    }
}

TEST_F(EditorCommands, ToolBarOffAndOnChangesTheOuterHeightAndKeepsThePanes)
{
    // Lets pending layout work finish, as the sizes taken next are the baseline for all later
    // comparisons.
    QCoreApplication::processEvents();
    const int height = w->frameGeometry().height();
    const QSize tree = w->m_tree->size(), editorSize = editor()->size();
    ASSERT_TRUE(w->m_toolBar->isVisible());
    action("toolBarAction")->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(action("toolBarAction")->isChecked());
    EXPECT_FALSE(w->m_toolBar->isVisible());
    // The window itself shrinks by 25 pixels, which is why the tree and the editor keep their
    // sizes instead of growing into the freed space.
    EXPECT_EQ(w->frameGeometry().height(), height - 25);
    EXPECT_EQ(w->m_tree->size(), tree);
    EXPECT_EQ(editor()->size(), editorSize);
    action("toolBarAction")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(action("toolBarAction")->isChecked());
    EXPECT_TRUE(w->m_toolBar->isVisible());
    EXPECT_EQ(w->frameGeometry().height(), height);
    EXPECT_EQ(w->m_tree->size(), tree);
    EXPECT_EQ(editor()->size(), editorSize);
}

TEST_F(EditorCommands, ToolbarButtonsFollowTheSelectionAtOnceAndTheClipboardAtTheirOwnMoments)
{
    QToolButton *cut = button("cutButton"), *copy = button("copyButton"), *paste = button("pasteButton"),
                *remove = button("deleteButton");
    // One character each for Cut, Copy and Delete, with "-" for disabled: "CCD" means all three
    // are enabled. The empty std::string in front makes the + join strings rather than add
    // pointers.
    auto selectionButtons = [&] {
        return std::string() + (cut->isEnabled() ? "C" : "-") + (copy->isEnabled() ? "C" : "-")
               + (remove->isEnabled() ? "D" : "-");
    };
    EXPECT_EQ(selectionButtons(), "---");
    // No events are processed between the selection and the check, so the buttons have to change
    // within the selection call itself.
    select(0, 3);
    EXPECT_EQ(selectionButtons(), "CCD");
    select(2, 2);
    EXPECT_EQ(selectionButtons(), "---");
    editor()->selectAll();
    EXPECT_EQ(selectionButtons(), "CCD");
    // Loading another note drops the selection.
    w->m_tree->setCurrentItem(w->m_tree->nodesInOrder().at(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(selectionButtons(), "---");

    // Clearing and then activating puts the Paste button in a known disabled state for the steps
    // that follow.
    QApplication::clipboard()->clear();
    activate();
    EXPECT_FALSE(paste->isEnabled());
    setClipboardText(QStringLiteral("elsewhere"));
    editor()->setPlainText(QStringLiteral("some text"));
    select(0, 4);
    EXPECT_FALSE(paste->isEnabled()); // neither the clipboard nor the selection moves it
    action("copyAction")->trigger();
    EXPECT_TRUE(paste->isEnabled());
    // The button stays enabled though the clipboard is now empty. It catches up at the next
    // command, here Delete, which puts nothing on the clipboard and so leaves it disabled.
    QApplication::clipboard()->clear();
    EXPECT_TRUE(paste->isEnabled());
    action("deleteTextAction")->trigger();
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral(" text"));
    // Selects the space left in front of "text". Cutting it fills the clipboard again, and a
    // single space is enough to enable Paste.
    select(0, 1);
    cut->click();
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("text"));
    QApplication::clipboard()->clear();
    activate();
    EXPECT_FALSE(paste->isEnabled());
}

TEST_F(EditorCommands, MenuItemsAreSetEachTimeTheirMenuOpens)
{
    auto* editMenu = w->findChild<QMenu*>(QStringLiteral("editMenu"));
    auto* editorMenu = w->findChild<QMenu*>(QStringLiteral("editorMenu"));
    // The Edit menu as it drops down, the editor's menu as a right click opens it.
    auto states = [&](QMenu* menu, std::initializer_list<const char*> names) {
        // The Edit menu's signal is emitted directly, so its items are updated without the menu
        // being shown. The editor's menu is requested through the signal that a right click
        // raises.
        if (menu == editMenu)
            emit menu->aboutToShow();
        else
            emit editor()->customContextMenuRequested(QPoint(5, 5));
        menu->close();
        // One digit per name in the order given, so a failing comparison shows which item is wrong
        // by its position.
        std::string s;
        for (const char* n : names)
            s += action(n)->isEnabled() ? "1" : "0";
        return s;
    };
    editor()->setPlainText(QStringLiteral("abc"));
    QApplication::clipboard()->clear();
    // A freshly set text has no undo history and no selection, and the clipboard is empty, which
    // leaves just Select All and Delete All.
    EXPECT_EQ(states(editMenu, {"undoAction", "cutAction", "copyAction", "pasteAction", "deleteTextAction", "selectAllAction", "deleteAllAction"}), "0000011");
    EXPECT_EQ(states(editorMenu, {"editorCutAction", "editorCopyAction", "editorPasteAction", "editorDeleteAction", "editorSelectAllAction"}), "00001");
    select(0, 2);
    // Typing over "ab" leaves "xc" and one step to undo. It also drops the selection, so "x" is
    // selected afterwards to enable Cut, Copy and Delete.
    QTest::keyClicks(editor(), QStringLiteral("x"));
    select(0, 1);
    setClipboardText(QStringLiteral("t"));
    EXPECT_EQ(states(editMenu, {"undoAction", "cutAction", "copyAction", "pasteAction", "deleteTextAction", "selectAllAction", "deleteAllAction"}), "1111111");
    EXPECT_EQ(states(editorMenu, {"editorCutAction", "editorCopyAction", "editorPasteAction", "editorDeleteAction", "editorSelectAllAction"}), "11111");
}

TEST_F(EditorCommands, WordWrapFromTheMenuAndTheToolbarAlwaysAgree)
{
    QAction* menu = action("wordWrapAction");
    QToolButton* toggle = button("wordWrapButton");
    const bool start = menu->isChecked();
    // In the order menu, button, button, menu, each control switches the wrap once in either
    // direction, whatever the starting state, and the last step returns to that state.
    const std::function<void()> ways[] = {[&] { menu->trigger(); }, [&] { toggle->click(); },
                                          [&] { toggle->click(); }, [&] { menu->trigger(); }};
    bool on = start;
    for (const auto& toggleWordWrap : ways) {
        toggleWordWrap();
        on = !on;
        EXPECT_EQ(menu->isChecked(), on);
        EXPECT_EQ(toggle->isChecked(), on);
        EXPECT_EQ(editor()->lineWrapMode(), on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }
}

} // namespace
