// Insert Date and the Date Format dialog through the real main window, with a
// fixed moment and fixed regional settings: what goes into the note and where,
// one step of the undo history, the trimming of the stored patterns, and the dialog's
// controls, sample, answers and place.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "ui/controls/GlyphButton.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/DateFormatDialog.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/main/EditorCommands.h"
#include "ui/main/MainWindow.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Saturday, 3 February 2001, 09:05:07.250.
constexpr Moment fixed{2001, 2, 3, 9, 5, 7, 250, 6};

// Runs the commands on a real main window whose files lie in a temporary directory. The window
// works on the fixture's own options object, so a test may change it after start() and read back
// what a command or the dialog stored there. The usual order is to set the options, call start(),
// put text into the editor with edit() or open the dialog with formatDialog(), and then check.
class DateTime : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    FormatSettings formats; // "m/d/yy", "hh:mm:ss", "/" and ":", English names
    // Declared after the directory, options and formats it is built from, so it is destroyed
    // before them.
    std::unique_ptr<MainWindow> w;

    void start()
    {
        w = std::make_unique<MainWindow>(l, options, QStringList(), formats);
        // The clock is replaced once the window exists and before any command runs, so stamps and
        // samples come from the fixed moment.
        w->editorCommands()->m_clock = [] { return fixed; };
        w->show();
        QCoreApplication::processEvents();
    }
    // The editor holds Text with the selection [From, To).
    void edit(const QString& text, int from, int to)
    {
        // setPlainText also clears the undo history, so each call starts with nothing to undo.
        w->m_editor->setPlainText(text);
        // Lets a test see that the insertion itself marks the note as changed.
        w->m_editor->document()->setModified(false);
        QTextCursor c = w->m_editor->textCursor();
        // The first position becomes the anchor and the second the caret, so passing the larger
        // number first gives a selection made backwards.
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        w->m_editor->setTextCursor(c);
        // The focus is put elsewhere on purpose, so that a test can see the command bring it to
        // the editor.
        w->m_tree->setFocus();
    }
    int caret() const { return w->m_editor->textCursor().position(); }

    // Opens Date Format...; Act runs once the dialog is up and active. A
    // dialog Act left open is cancelled, and Closed tells whether it was.
    void formatDialog(const std::function<void(DateFormatDialog*)>& act)
    {
        closed = true;
        // The handler has to be in place before editDateFormat opens the dialog. An ASSERT inside
        // it leaves only the handler, not the test.
        onNextModal([this, act](QWidget* m) {
            auto* dlg = qobject_cast<DateFormatDialog*>(m);
            ASSERT_NE(dlg, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
            // Under load the activation of the main window can still be on
            // its way; the dialog's first focus is what the test looks at.
            EXPECT_TRUE(QTest::qWaitFor([dlg] { return dlg->isAncestorOf(QApplication::focusWidget()); }, 3000));
            act(dlg);
            // A close that is still queued takes effect before the dialog is checked for being
            // open.
            QApplication::processEvents();
            if (dlg->isVisible()) {
                closed = false;
                // 2 is the Cancel button's result, so ending the dialog here stores nothing.
                dlg->done(2);
            }
        });
        w->editorCommands()->editDateFormat();
    }
    bool closed = true;
};

// The names of the controls Tab reaches from the focus, once round.
QStringList tabWalk()
{
    // Presses Tab until the focus is back where it began. The starting control is therefore the
    // last name in the list, and the limit of 20 steps ends the walk if the focus never returns to
    // it.
    QStringList names;
    const QWidget* start = QApplication::focusWidget();
    for (int k = 0; k < 20; ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        names << QApplication::focusWidget()->objectName();
        if (QApplication::focusWidget() == start)
            break;
    }
    return names;
}

TEST_F(DateTime, InsertsByModeAtTheCaretAsOneUndoStep)
{
    options.datePattern = "dd/mm/yyyy";
    options.timePattern = "hh:nn:ss";
    start();
    const struct {
        uint8_t mode;
        const char* inserted;
    } cases[] = {{0, "03/02/2001 "}, {1, "09:05:07 "}, {2, "03/02/2001 09:05:07 "}, {3, ""}, {255, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        options.insertMode = c.mode;
        edit(QStringLiteral("abcd"), 2, 2);
        w->m_editor->insertPlainText(QStringLiteral("x")); // something Undo could take back
        w->editorCommands()->insertDate();
        const QString inserted = QString::fromLatin1(c.inserted);
        // In mode 0, "abcd" with the caret at 2 becomes "abx" after typing, and the stamp of 11
        // characters follows at 3, which leaves the caret at 14, before "cd".
        EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("abx") + inserted + QStringLiteral("cd"));
        EXPECT_EQ(caret(), 3 + inserted.size());
        EXPECT_EQ(w->focusWidget(), w->m_editor);
        // Undo takes the stamp away, and then what was typed before it.
        if (!inserted.isEmpty()) {
            w->editorCommands()->undo();
            EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("abxcd"));
        }
        w->editorCommands()->undo();
        EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("abcd"));
        // Inserting does not correct a mode outside the known range.
        EXPECT_EQ(options.insertMode, c.mode);
    }
}

TEST_F(DateTime, ASelectionIsKeptAfterTheInsertedText)
{
    options.insertMode = 0;
    start();
    edit(QStringLiteral("hello world"), 11, 6); // selected backwards: the start is still the left end
    w->editorCommands()->insertDate();
    // The selection covers 6 to 11. The stamp goes in at 6 without replacing "world", and its 11
    // characters put the caret at 6 + 11 = 17, with nothing selected.
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("hello 03/02/2001 world"));
    EXPECT_EQ(caret(), 17);
    EXPECT_FALSE(w->m_editor->textCursor().hasSelection());
    EXPECT_TRUE(w->m_editor->document()->isModified());
}

TEST_F(DateTime, PatternsAreTrimmedForGoodAndABlankOneReadsAsC)
{
    options.datePattern = "  \t ";
    // The control character at the front is trimmed like the blanks and line ends.
    options.timePattern = "\x01 hh:nn \r\n";
    options.insertMode = 2;
    start();
    edit(QString(), 0, 0);
    w->editorCommands()->insertDate();
    // c: the short date and, the time not being midnight, the long time.
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("2/3/01 09:05:07 09:05 "));
    // Inserting writes the trimmed patterns back to the options; the blank one is stored as empty,
    // not as "c".
    EXPECT_EQ(options.datePattern, "");
    EXPECT_EQ(options.timePattern, "hh:nn");
}

TEST_F(DateTime, DialogControlsAndTheirOrder)
{
    // The blanks round the pattern show that opening the dialog does not trim it, unlike
    // inserting.
    options.datePattern = " dd/mm/yyyy ";
    options.timePattern = "hh:nn:ss";
    options.insertMode = 1;
    start();
    formatDialog([](DateFormatDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Quillet - Format Date/Time"));
        EXPECT_EQ(dlg->size(), QSize(264, 166));
        // Equal limits mean that the user cannot resize the dialog.
        EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
        EXPECT_EQ(dlg->font().pixelSize(), 11);
        const struct {
            const char* name;
            QRect bounds;
            const char* caption;
        } controls[] = {
            {"dateEdit", {4, 21, 157, 21}, nullptr},        {"timeEdit", {4, 64, 156, 21}, nullptr},
            {"sampleEdit", {4, 108, 256, 21}, nullptr},       {"insertDateRadio", {177, 26, 84, 17}, "Insert date."},
            {"insertTimeRadio", {177, 50, 84, 17}, "Insert time."}, {"insertBothRadio", {177, 74, 84, 17}, "Insert both."},
            {"okButton", {25, 137, 75, 25}, "OK"},           {"cancelButton", {105, 137, 75, 25}, "Cancel"},
            {"helpButton", {185, 137, 75, 25}, "Help"},
        };
        for (const auto& c : controls) {
            SCOPED_TRACE(c.name);
            auto* ctl = dlg->findChild<QWidget*>(QString::fromLatin1(c.name));
            ASSERT_NE(ctl, nullptr);
            EXPECT_EQ(ctl->geometry(), c.bounds);
            // The edits have no fixed caption, so only their place is checked. Radios and buttons
            // are both read through the "text" property, which spares a cast to each type.
            if (c.caption) {
                EXPECT_EQ(ctl->property("text").toString(), QString::fromLatin1(c.caption));
            }
        }
        const struct {
            const char* name;
            QPoint at;
            const char* caption;
        } labels[] = {{"dateLabel", {4, 5}, "Date Format (d/m/y):"},
                      {"timeLabel", {4, 48}, "Time Format (h:n:s):"},
                      {"sampleLabel", {4, 92}, "Output:"}};
        for (const auto& c : labels) {
            SCOPED_TRACE(c.name);
            auto* lbl = dlg->findChild<QLabel*>(QString::fromLatin1(c.name));
            ASSERT_NE(lbl, nullptr);
            EXPECT_EQ(lbl->pos(), c.at);
            EXPECT_EQ(lbl->text(), QString::fromLatin1(c.caption));
        }
        // With no default and no cancel button, Enter acts on the focused button and Esc does
        // nothing; AnythingButOkChangesNothingAndEscIsIgnored relies on both.
        for (GlyphButton* b : {dlg->m_okButton, dlg->m_cancelButton, dlg->m_helpButton}) {
            EXPECT_FALSE(b->isDefaultButton());
            EXPECT_FALSE(b->isCancelButton());
        }
        EXPECT_EQ(dlg->m_okButton->modalResult(), 1);
        EXPECT_EQ(dlg->m_cancelButton->modalResult(), 2);
        // A result of 0 keeps the dialog open when Help is pressed.
        EXPECT_EQ(dlg->m_helpButton->modalResult(), 0);

        // Filled as stored: untrimmed patterns, the mode's radio, its sample.
        EXPECT_EQ(dlg->m_dateEdit->text(), QStringLiteral(" dd/mm/yyyy "));
        EXPECT_EQ(dlg->m_timeEdit->text(), QStringLiteral("hh:nn:ss"));
        EXPECT_TRUE(dlg->m_insertTimeRadio->isChecked());
        EXPECT_EQ(dlg->m_sampleEdit->text(), QStringLiteral("09:05:07 "));
        EXPECT_TRUE(dlg->m_sampleEdit->isReadOnly());

        // Tab walks Cancel, Help, the patterns, the radios and OK; the sample is skipped.
        EXPECT_EQ(QApplication::focusWidget(), dlg->m_cancelButton);
        // The radio group is one stop, at its checked button.
        EXPECT_EQ(tabWalk(), (QStringList{"helpButton", "dateEdit", "timeEdit", "insertTimeRadio", "okButton", "cancelButton"}));
    });
}

TEST_F(DateTime, SampleFollowsEveryEditAndRadioClick)
{
    options.datePattern = "d/m/y";
    options.timePattern = "h:m";
    options.insertMode = 2;
    start();
    formatDialog([](DateFormatDialog* dlg) {
        EXPECT_EQ(dlg->m_sampleEdit->text(), QStringLiteral("3/2/01 9:5 "));
        dlg->m_dateEdit->setFocus();
        QTest::keyClicks(dlg->m_dateEdit, QStringLiteral(" mmmm "));
        // The text typed at the end makes the pattern "d/m/y mmmm ". Its own last blank and the
        // one added after the date part give the two blanks before the time.
        EXPECT_EQ(dlg->m_sampleEdit->text(), QStringLiteral("3/2/01 February  9:5 "));
        dlg->m_timeEdit->setFocus();
        QTest::keyClick(dlg->m_timeEdit, Qt::Key_Backspace);
        QTest::keyClick(dlg->m_timeEdit, Qt::Key_Backspace);
        // Two backspaces cut "h:m" down to "h", so only the hour is left.
        EXPECT_EQ(dlg->m_sampleEdit->text(), QStringLiteral("3/2/01 February  9 "));
        QTest::mouseClick(dlg->m_insertTimeRadio, Qt::LeftButton);
        EXPECT_EQ(dlg->m_sampleEdit->text(), QStringLiteral("9 "));
        QTest::mouseClick(dlg->m_insertDateRadio, Qt::LeftButton);
        // The time part goes, but both blanks after the month remain: the pattern's own and the
        // one that ends the stamp.
        EXPECT_EQ(dlg->m_sampleEdit->text(), QStringLiteral("3/2/01 February  "));
        EXPECT_FALSE(dlg->m_insertTimeRadio->isChecked());
    });
}

TEST_F(DateTime, OkStoresThePatternsAsTypedAndTheMode)
{
    options.insertMode = 2;
    start();
    formatDialog([](DateFormatDialog* dlg) {
        dlg->m_dateEdit->setText(QStringLiteral(" dddd, d. mmmm \u00E0 "));
        // An empty pattern is accepted and stored as it is.
        dlg->m_timeEdit->clear();
        QTest::mouseClick(dlg->m_insertDateRadio, Qt::LeftButton);
        QTest::mouseClick(dlg->m_okButton, Qt::LeftButton);
    });
    EXPECT_TRUE(closed);
    // The blanks at both ends are kept, and the accented letter is stored as its two UTF-8 bytes.
    EXPECT_EQ(options.datePattern, " dddd, d. mmmm \xC3\xA0 ");
    EXPECT_EQ(options.timePattern, "");
    EXPECT_EQ(options.insertMode, 0);
    // OK changes the options in memory only; this file is not written by it.
    EXPECT_FALSE(dir.exists("zoptions.dat"));
}

TEST_F(DateTime, OkKeepsTheBytesOfAPatternLeftAsItWas)
{
    // A single E9 byte followed by m is not valid UTF-8. Converting the edit's text back would
    // store other bytes, so a pattern the user did not touch has to keep its original ones.
    options.datePattern = "dd\xE9mm"; // Windows-1252 from an old options file
    start();
    formatDialog([](DateFormatDialog* dlg) { QTest::mouseClick(dlg->m_okButton, Qt::LeftButton); });
    EXPECT_EQ(options.datePattern, "dd\xE9mm");
}

TEST_F(DateTime, AnythingButOkChangesNothingAndEscIsIgnored)
{
    options.datePattern = " dd/mm/yyyy";
    options.timePattern = "hh:nn:ss ";
    options.insertMode = 1;
    start();
    // Changes both patterns and the mode, so that a value stored by mistake shows in at least one
    // of the checks below.
    auto change = [](DateFormatDialog* dlg) {
        dlg->m_dateEdit->setText(QStringLiteral("y"));
        dlg->m_timeEdit->setText(QStringLiteral("h"));
        QTest::mouseClick(dlg->m_insertBothRadio, Qt::LeftButton);
    };
    const struct {
        const char* name;
        std::function<void(DateFormatDialog*)> act;
        bool closes;
    } cases[] = {
        {"Cancel", [&](DateFormatDialog* dlg) { change(dlg); QTest::mouseClick(dlg->m_cancelButton, Qt::LeftButton); }, true},
        {"close box", [&](DateFormatDialog* dlg) { change(dlg); dlg->close(); }, true},
        {"Enter at once",
         [](DateFormatDialog*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, true},
        {"Esc",
         [&](DateFormatDialog* dlg) {
             change(dlg);
             // Esc is tried from where the radio click left the focus and then from an edit. The
             // dialog stays open both times, and formatDialog ends it and sets closed to false.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             dlg->m_dateEdit->setFocus();
             QTest::keyClick(dlg->m_dateEdit, Qt::Key_Escape);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        formatDialog(c.act);
        EXPECT_EQ(closed, c.closes);
        // The blanks at the ends of the patterns are still there too, so opening and leaving the
        // dialog has not trimmed them.
        EXPECT_EQ(options.datePattern, " dd/mm/yyyy");
        EXPECT_EQ(options.timePattern, "hh:nn:ss ");
        EXPECT_EQ(options.insertMode, 1);
    }
}

TEST_F(DateTime, AModeOutsideTheRadiosOpensWithNoneCheckedAndOkKeepsIt)
{
    options.insertMode = 7;
    start();
    formatDialog([](DateFormatDialog* dlg) {
        EXPECT_FALSE(dlg->m_insertDateRadio->isChecked());
        EXPECT_FALSE(dlg->m_insertTimeRadio->isChecked());
        EXPECT_FALSE(dlg->m_insertBothRadio->isChecked());
        // With no radio checked there is no part to show, so the sample is empty.
        EXPECT_EQ(dlg->m_sampleEdit->text(), QString());
        // With none of the radios checked, Tab stops at the first of the group.
        EXPECT_EQ(tabWalk(), (QStringList{"helpButton", "dateEdit", "timeEdit", "insertDateRadio", "okButton", "cancelButton"}));
        dlg->m_timeEdit->setText(QStringLiteral("nn"));
        QTest::mouseClick(dlg->m_okButton, Qt::LeftButton);
    });
    // As no radio was chosen, OK stores the new time pattern but leaves the unknown mode alone.
    EXPECT_EQ(options.insertMode, 7);
    EXPECT_EQ(options.timePattern, "nn");
}

TEST_F(DateTime, DialogIsCentredOverTheMainWindowAndKeptOnTheDesktop)
{
    start();
    const DesktopRect d = virtualDesktop();
    const struct {
        const char* name;
        QPoint at; // the main window's place, relative to the desktop's corner
        QSize size;
        bool atCorner; // the centred place lies off the desktop's top left
    } cases[] = {
        {"small main window", {300, 200}, {120, 60}, false},
        {"small main window at the corner", {0, 0}, {120, 60}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the window's own minimum size could keep it from shrinking below the
        // dialog.
        w->setMinimumSize(0, 0);
        w->resize(c.size);
        w->move(d.left + c.at.x(), d.top + c.at.y());
        QCoreApplication::processEvents();
        const QRect main = w->frameGeometry();
        formatDialog([&](DateFormatDialog* dlg) {
            const QRect f = dlg->frameGeometry();
            if (c.atCorner) {
                // Centring would give negative offsets here, so the dialog is moved back to the
                // desktop's corner.
                EXPECT_EQ(f.topLeft(), QPoint(d.left, d.top));
            } else {
                // Halves truncated toward zero: the dialog overhangs on both sides.
                EXPECT_EQ(f.left(), main.left() + (main.width() - f.width()) / 2);
                EXPECT_EQ(f.top(), main.top() + (main.height() - f.height()) / 2);
                // Confirms that the dialog really is wider than the window, so the case does test
                // a negative offset.
                EXPECT_LT(f.left(), main.left());
            }
        });
    }
}

TEST_F(DateTime, HelpOpensItsTopicInAWindowTheDialogDoesNotBlock)
{
    // The help file is taken from the source tree, found relative to this source file, and put
    // where the program looks for it.
    std::filesystem::copy_file(
        (std::filesystem::path(__FILE__).parent_path() / "../../resources/Quillet.hlp").lexically_normal(),
        l.helpPath);
    // Windows the modal dialog blocks are told so.
    struct BlockedSpy : QObject {
        QList<QObject*> blocked;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::WindowBlocked)
                blocked.append(o);
            // Returning false passes each event on, so watching does not change what the windows
            // do.
            return false;
        }
    } spy;
    qApp->installEventFilter(&spy);
    start();
    // A QPointer becomes null when its object is deleted, which is how the end of the test sees
    // the window go.
    QPointer<HelpWindow> help;
    formatDialog([&](DateFormatDialog* dlg) {
        QTest::mouseClick(dlg->m_helpButton, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(dlg->isVisible());
        // The help window is searched for among the top-level windows of the application, because
        // it must not depend on the dialog.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<HelpWindow*>(top); h && h->isVisible())
                help = h;
        ASSERT_TRUE(help);
        EXPECT_EQ(help->browser()->source().fragment(), QStringLiteral("101"));
        EXPECT_FALSE(spy.blocked.contains(help->windowHandle()));
        // The main window has to be on the list; otherwise the check above would pass even if the
        // filter saw no event at all.
        EXPECT_TRUE(spy.blocked.contains(w->windowHandle()));
    });
    qApp->removeEventFilter(&spy);
    // Checked again because a failed ASSERT in the handler does not stop the test itself.
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible()); // it outlives the dialog
    help->close();
    // The closed window is deleted through a posted event, which is delivered here explicitly
    // because the test does not return to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(help);
}

} // namespace
