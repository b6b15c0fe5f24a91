// Insert Date and the Date Format dialog through the real main window, with a
// fixed moment and fixed regional settings: what goes into the note and where,
// the undo history, the trimming of the stored patterns, and the dialog's
// controls, sample, answers and place.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "app/NPaths.h"
#include "controls/NBtn.h"
#include "controls/NTreeCtl.h"
#include "storage/NOptions.h"
#include "ui/WCommon.h"
#include "ui/dialogs/WDateTimeFormat.h"
#include "ui/dialogs/WHelp.h"
#include "ui/main/WMain.h"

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
constexpr TMoment Fixed{2001, 2, 3, 9, 5, 7, 250, 6};

class DateTime : public ::testing::Test {
protected:
    TTempDir Dir;
    TDataLocations L = LocationsFor(Dir.Path());
    TOptions Options = DefaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    TFormatSettings Formats; // "m/d/yy", "hh:mm:ss", "/" and ":", English names
    std::unique_ptr<TFMain> W;

    void Start()
    {
        W = std::make_unique<TFMain>(L, Options, QStringList(), Formats);
        W->Clock = [] { return Fixed; };
        W->show();
        QCoreApplication::processEvents();
    }
    // The editor holds Text with the selection [From, To).
    void Edit(const QString& Text, int From, int To)
    {
        W->RE->setPlainText(Text);
        W->RE->document()->setModified(false);
        QTextCursor C = W->RE->textCursor();
        C.setPosition(From);
        C.setPosition(To, QTextCursor::KeepAnchor);
        W->RE->setTextCursor(C);
        W->TV->setFocus();
    }
    int Caret() const { return W->RE->textCursor().position(); }

    // Opens Date Format...; Act runs once the dialog is up and active. A
    // dialog Act left open is cancelled, and Closed tells whether it was.
    void FormatDialog(const std::function<void(TFDateTimeFormat*)>& Act)
    {
        Closed = true;
        OnNextModal([this, Act](QWidget* M) {
            auto* Dlg = qobject_cast<TFDateTimeFormat*>(M);
            ASSERT_NE(Dlg, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(Dlg));
            // Under load the activation of the main window can still be on
            // its way; the dialog's first focus is what the test looks at.
            EXPECT_TRUE(QTest::qWaitFor([Dlg] { return Dlg->isAncestorOf(QApplication::focusWidget()); }, 3000));
            Act(Dlg);
            QApplication::processEvents();
            if (Dlg->isVisible()) {
                Closed = false;
                Dlg->done(2);
            }
        });
        W->DateFormatClick();
    }
    bool Closed = true;
};

// The names of the controls Tab reaches from the focus, once round.
QStringList TabWalk()
{
    QStringList Names;
    const QWidget* Start = QApplication::focusWidget();
    for (int K = 0; K < 20; ++K) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Names << QApplication::focusWidget()->objectName();
        if (QApplication::focusWidget() == Start)
            break;
    }
    return Names;
}

TEST_F(DateTime, InsertsByModeAtTheCaretOutsideTheUndoHistory)
{
    Options.DatePattern = "dd/mm/yyyy";
    Options.TimePattern = "hh:nn:ss";
    Start();
    const struct {
        uint8_t Mode;
        const char* Inserted;
    } Cases[] = {{0, "03/02/2001 "}, {1, "09:05:07 "}, {2, "03/02/2001 09:05:07 "}, {3, ""}, {255, ""}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(int(C.Mode));
        Options.InsertMode = C.Mode;
        Edit(QStringLiteral("abcd"), 2, 2);
        W->RE->insertPlainText(QStringLiteral("x")); // something Undo could take back
        W->InsertDate1Click();
        const QString Inserted = QString::fromLatin1(C.Inserted);
        EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("abx") + Inserted + QStringLiteral("cd"));
        EXPECT_EQ(Caret(), 3 + Inserted.size());
        EXPECT_EQ(W->focusWidget(), W->RE);
        W->Undo1Click();
        if (!Inserted.isEmpty()) {
            EXPECT_TRUE(W->RE->toPlainText().contains(QStringLiteral("abx") + Inserted));
        }
        EXPECT_EQ(Options.InsertMode, C.Mode);
    }
}

TEST_F(DateTime, ASelectionIsKeptAfterTheInsertedText)
{
    Options.InsertMode = 0;
    Start();
    Edit(QStringLiteral("hello world"), 11, 6); // selected backwards: the start is still the left end
    W->InsertDate1Click();
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("hello 03/02/2001 world"));
    EXPECT_EQ(Caret(), 17);
    EXPECT_FALSE(W->RE->textCursor().hasSelection());
    EXPECT_TRUE(W->RE->document()->isModified());
}

TEST_F(DateTime, PatternsAreTrimmedForGoodAndABlankOneReadsAsC)
{
    Options.DatePattern = "  \t ";
    Options.TimePattern = "\x01 hh:nn \r\n";
    Options.InsertMode = 2;
    Start();
    Edit(QString(), 0, 0);
    W->InsertDate1Click();
    // c: the short date and, the time not being midnight, the long time.
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("2/3/01 09:05:07 09:05 "));
    EXPECT_EQ(Options.DatePattern, "");
    EXPECT_EQ(Options.TimePattern, "hh:nn");
}

TEST_F(DateTime, DialogControlsAndTheirOrder)
{
    Options.DatePattern = " dd/mm/yyyy ";
    Options.TimePattern = "hh:nn:ss";
    Options.InsertMode = 1;
    Start();
    FormatDialog([](TFDateTimeFormat* Dlg) {
        EXPECT_EQ(Dlg->windowTitle(), QStringLiteral("Quillet - Format Date/Time"));
        EXPECT_EQ(Dlg->size(), QSize(264, 166));
        EXPECT_EQ(Dlg->minimumSize(), Dlg->maximumSize());
        EXPECT_EQ(Dlg->font().pixelSize(), 11);
        const struct {
            const char* Name;
            QRect Bounds;
            const char* Caption;
        } Controls[] = {
            {"Edit1", {4, 21, 157, 21}, nullptr},        {"Edit2", {4, 64, 156, 21}, nullptr},
            {"Edit3", {4, 108, 256, 21}, nullptr},       {"RadioButton1", {177, 26, 84, 17}, "Insert date."},
            {"RadioButton2", {177, 50, 84, 17}, "Insert time."}, {"RadioButton3", {177, 74, 84, 17}, "Insert both."},
            {"Btn1", {25, 137, 75, 25}, "OK"},           {"Btn2", {105, 137, 75, 25}, "Cancel"},
            {"Btn3", {185, 137, 75, 25}, "Help"},
        };
        for (const auto& C : Controls) {
            SCOPED_TRACE(C.Name);
            auto* Ctl = Dlg->findChild<QWidget*>(QString::fromLatin1(C.Name));
            ASSERT_NE(Ctl, nullptr);
            EXPECT_EQ(Ctl->geometry(), C.Bounds);
            if (C.Caption) {
                EXPECT_EQ(Ctl->property("text").toString(), QString::fromLatin1(C.Caption));
            }
        }
        const struct {
            const char* Name;
            QPoint At;
            const char* Caption;
        } Labels[] = {{"Label1", {4, 5}, "Date Format (d/m/y):"},
                      {"Label2", {4, 48}, "Time Format (h:n:s):"},
                      {"Label3", {4, 92}, "Output:"}};
        for (const auto& C : Labels) {
            SCOPED_TRACE(C.Name);
            auto* Lbl = Dlg->findChild<QLabel*>(QString::fromLatin1(C.Name));
            ASSERT_NE(Lbl, nullptr);
            EXPECT_EQ(Lbl->pos(), C.At);
            EXPECT_EQ(Lbl->text(), QString::fromLatin1(C.Caption));
        }
        for (TBtn* B : {Dlg->Btn1, Dlg->Btn2, Dlg->Btn3}) {
            EXPECT_FALSE(B->Default());
            EXPECT_FALSE(B->Cancel());
        }
        EXPECT_EQ(Dlg->Btn1->ModalResult(), 1);
        EXPECT_EQ(Dlg->Btn2->ModalResult(), 2);
        EXPECT_EQ(Dlg->Btn3->ModalResult(), 0);

        // Filled as stored: untrimmed patterns, the mode's radio, its sample.
        EXPECT_EQ(Dlg->Edit1->text(), QStringLiteral(" dd/mm/yyyy "));
        EXPECT_EQ(Dlg->Edit2->text(), QStringLiteral("hh:nn:ss"));
        EXPECT_TRUE(Dlg->RadioButton2->isChecked());
        EXPECT_EQ(Dlg->Edit3->text(), QStringLiteral("09:05:07 "));
        EXPECT_TRUE(Dlg->Edit3->isReadOnly());

        // Tab walks Cancel, Help, the patterns, the radios and OK; the sample is skipped.
        EXPECT_EQ(QApplication::focusWidget(), Dlg->Btn2);
        // The radio group is one stop, at its checked button.
        EXPECT_EQ(TabWalk(), (QStringList{"Btn3", "Edit1", "Edit2", "RadioButton2", "Btn1", "Btn2"}));
    });
}

TEST_F(DateTime, SampleFollowsEveryEditAndRadioClick)
{
    Options.DatePattern = "d/m/y";
    Options.TimePattern = "h:m";
    Options.InsertMode = 2;
    Start();
    FormatDialog([](TFDateTimeFormat* Dlg) {
        EXPECT_EQ(Dlg->Edit3->text(), QStringLiteral("3/2/01 9:5 "));
        Dlg->Edit1->setFocus();
        QTest::keyClicks(Dlg->Edit1, QStringLiteral(" mmmm "));
        EXPECT_EQ(Dlg->Edit3->text(), QStringLiteral("3/2/01 February  9:5 "));
        Dlg->Edit2->setFocus();
        QTest::keyClick(Dlg->Edit2, Qt::Key_Backspace);
        QTest::keyClick(Dlg->Edit2, Qt::Key_Backspace);
        EXPECT_EQ(Dlg->Edit3->text(), QStringLiteral("3/2/01 February  9 "));
        QTest::mouseClick(Dlg->RadioButton2, Qt::LeftButton);
        EXPECT_EQ(Dlg->Edit3->text(), QStringLiteral("9 "));
        QTest::mouseClick(Dlg->RadioButton1, Qt::LeftButton);
        EXPECT_EQ(Dlg->Edit3->text(), QStringLiteral("3/2/01 February  "));
        EXPECT_FALSE(Dlg->RadioButton2->isChecked());
    });
}

TEST_F(DateTime, OkStoresThePatternsAsTypedAndTheMode)
{
    Options.InsertMode = 2;
    Start();
    FormatDialog([](TFDateTimeFormat* Dlg) {
        Dlg->Edit1->setText(QStringLiteral(" dddd, d. mmmm \u00E0 "));
        Dlg->Edit2->clear();
        QTest::mouseClick(Dlg->RadioButton1, Qt::LeftButton);
        QTest::mouseClick(Dlg->Btn1, Qt::LeftButton);
    });
    EXPECT_TRUE(Closed);
    EXPECT_EQ(Options.DatePattern, " dddd, d. mmmm \xC3\xA0 ");
    EXPECT_EQ(Options.TimePattern, "");
    EXPECT_EQ(Options.InsertMode, 0);
    EXPECT_FALSE(Dir.Exists("zoptions.dat"));
}

TEST_F(DateTime, OkKeepsTheBytesOfAPatternLeftAsItWas)
{
    Options.DatePattern = "dd\xE9mm"; // Windows-1252 from an old options file
    Start();
    FormatDialog([](TFDateTimeFormat* Dlg) { QTest::mouseClick(Dlg->Btn1, Qt::LeftButton); });
    EXPECT_EQ(Options.DatePattern, "dd\xE9mm");
}

TEST_F(DateTime, AnythingButOkChangesNothingAndEscIsIgnored)
{
    Options.DatePattern = " dd/mm/yyyy";
    Options.TimePattern = "hh:nn:ss ";
    Options.InsertMode = 1;
    Start();
    auto Change = [](TFDateTimeFormat* Dlg) {
        Dlg->Edit1->setText(QStringLiteral("y"));
        Dlg->Edit2->setText(QStringLiteral("h"));
        QTest::mouseClick(Dlg->RadioButton3, Qt::LeftButton);
    };
    const struct {
        const char* Name;
        std::function<void(TFDateTimeFormat*)> Act;
        bool Closes;
    } Cases[] = {
        {"Cancel", [&](TFDateTimeFormat* Dlg) { Change(Dlg); QTest::mouseClick(Dlg->Btn2, Qt::LeftButton); }, true},
        {"close box", [&](TFDateTimeFormat* Dlg) { Change(Dlg); Dlg->close(); }, true},
        {"Enter at once",
         [](TFDateTimeFormat*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, true},
        {"Esc",
         [&](TFDateTimeFormat* Dlg) {
             Change(Dlg);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             Dlg->Edit1->setFocus();
             QTest::keyClick(Dlg->Edit1, Qt::Key_Escape);
         },
         false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        FormatDialog(C.Act);
        EXPECT_EQ(Closed, C.Closes);
        EXPECT_EQ(Options.DatePattern, " dd/mm/yyyy");
        EXPECT_EQ(Options.TimePattern, "hh:nn:ss ");
        EXPECT_EQ(Options.InsertMode, 1);
    }
}

TEST_F(DateTime, AModeOutsideTheRadiosOpensWithNoneCheckedAndOkKeepsIt)
{
    Options.InsertMode = 7;
    Start();
    FormatDialog([](TFDateTimeFormat* Dlg) {
        EXPECT_FALSE(Dlg->RadioButton1->isChecked());
        EXPECT_FALSE(Dlg->RadioButton2->isChecked());
        EXPECT_FALSE(Dlg->RadioButton3->isChecked());
        EXPECT_EQ(Dlg->Edit3->text(), QString());
        EXPECT_EQ(TabWalk(), (QStringList{"Btn3", "Edit1", "Edit2", "RadioButton1", "Btn1", "Btn2"}));
        Dlg->Edit2->setText(QStringLiteral("nn"));
        QTest::mouseClick(Dlg->Btn1, Qt::LeftButton);
    });
    EXPECT_EQ(Options.InsertMode, 7);
    EXPECT_EQ(Options.TimePattern, "nn");
}

TEST_F(DateTime, DialogIsCentredOverTheMainWindowAndKeptOnTheDesktop)
{
    Start();
    const TDesktopRect D = VirtualDesktop();
    const struct {
        const char* Name;
        QPoint At; // the main window's place, relative to the desktop's corner
        QSize Size;
        bool AtCorner; // the centred place lies off the desktop's top left
    } Cases[] = {
        {"small main window", {300, 200}, {120, 60}, false},
        {"small main window at the corner", {0, 0}, {120, 60}, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        W->setMinimumSize(0, 0);
        W->resize(C.Size);
        W->move(D.Left + C.At.x(), D.Top + C.At.y());
        QCoreApplication::processEvents();
        const QRect Main = W->frameGeometry();
        FormatDialog([&](TFDateTimeFormat* Dlg) {
            const QRect F = Dlg->frameGeometry();
            if (C.AtCorner) {
                EXPECT_EQ(F.topLeft(), QPoint(D.Left, D.Top));
            } else {
                // Halves truncated toward zero: the dialog overhangs on both sides.
                EXPECT_EQ(F.left(), Main.left() + (Main.width() - F.width()) / 2);
                EXPECT_EQ(F.top(), Main.top() + (Main.height() - F.height()) / 2);
                EXPECT_LT(F.left(), Main.left());
            }
        });
    }
}

TEST_F(DateTime, HelpOpensItsTopicInAWindowTheDialogDoesNotBlock)
{
    std::filesystem::copy_file(
        (std::filesystem::path(__FILE__).parent_path() / "../../resources/Quillet.hlp").lexically_normal(),
        L.HelpPath);
    // Windows the modal dialog blocks are told so.
    struct TBlockedSpy : QObject {
        QList<QObject*> Blocked;
        bool eventFilter(QObject* O, QEvent* E) override
        {
            if (E->type() == QEvent::WindowBlocked)
                Blocked.append(O);
            return false;
        }
    } Spy;
    qApp->installEventFilter(&Spy);
    Start();
    QPointer<TFHelp> Help;
    FormatDialog([&](TFDateTimeFormat* Dlg) {
        QTest::mouseClick(Dlg->Btn3, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(Dlg->isVisible());
        for (QWidget* Top : QApplication::topLevelWidgets())
            if (auto* H = qobject_cast<TFHelp*>(Top); H && H->isVisible())
                Help = H;
        ASSERT_TRUE(Help);
        EXPECT_EQ(Help->Browser()->source().fragment(), QStringLiteral("101"));
        EXPECT_FALSE(Spy.Blocked.contains(Help->windowHandle()));
        EXPECT_TRUE(Spy.Blocked.contains(W->windowHandle()));
    });
    qApp->removeEventFilter(&Spy);
    ASSERT_TRUE(Help);
    EXPECT_TRUE(Help->isVisible()); // it outlives the dialog
    Help->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Help);
}

} // namespace
