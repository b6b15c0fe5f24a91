// The question box: its width for the question, its place over the host window
// and on the desktop, and the answers of the keys and the close box.
#include "ui/dialogs/WMsg.h"

#include "controls/NBtn.h"
#include "ui/WCommon.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets its own hidden host and its own box; Exec() drives the box modally, while the
// size and place tests show it without a modal loop.
class Msg : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The desktop's left and top need not be 0, so the host is placed relative to them.
        const TDesktopRect D = VirtualDesktop();
        Host.setGeometry(D.Left + 100, D.Top + 100, 400, 300);
        Dlg.HostForm = &Host;
        Dlg.setWindowTitle(QStringLiteral("Quillet - Delete"));
    }

    // Runs the box modally; Act runs once it is up. A box left open ends with -1.
    int Exec(const std::function<void()>& Act)
    {
        // The zero timer can fire only once exec() below runs its event loop, so the steps act on
        // an open box. exec() blocks until then, which keeps the captured references alive.
        QTimer::singleShot(0, &Dlg, [&] {
            // QApplication::focusWidget() is null until a window of the program is active, and the
            // key tests send their keys to it.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&Dlg));
            FirstFocus = QApplication::focusWidget();
            Act();
            QApplication::processEvents();
            // An answer has already hidden the box, so its result stands; -1 is neither button's
            // result.
            if (Dlg.isVisible())
                Dlg.done(-1);
        });
        return Dlg.exec();
    }

    // Declared before Dlg, so it is destroyed after it: a parent that went first would delete a
    // child that is a member, not a heap object.
    QWidget Host;
    TFMsg Dlg{&Host};
    QWidget* FirstFocus = nullptr;
};

TEST_F(Msg, ControlsAndRoles)
{
    EXPECT_EQ(Dlg.findChild<TBtn*>(QStringLiteral("Btn1")), Dlg.Btn1);
    EXPECT_EQ(Dlg.findChild<TBtn*>(QStringLiteral("Btn2")), Dlg.Btn2);
    EXPECT_EQ(Dlg.findChild<QLabel*>(QStringLiteral("Label1")), Dlg.Label1);
    EXPECT_EQ(Dlg.Btn1->text(), QStringLiteral("No"));
    EXPECT_TRUE(Dlg.Btn1->Cancel());
    EXPECT_EQ(Dlg.Btn1->ModalResult(), 2);
    EXPECT_EQ(Dlg.Btn2->text(), QStringLiteral("Yes"));
    EXPECT_TRUE(Dlg.Btn2->Default());
    EXPECT_EQ(Dlg.Btn2->ModalResult(), 1);
    EXPECT_EQ(Dlg.size(), QSize(290, 76));
    EXPECT_EQ(Dlg.Label1->font().pixelSize(), 13);
    EXPECT_EQ(Dlg.font().pixelSize(), 11);
    ASSERT_FALSE(Dlg.Image1->pixmap().isNull());
    const QImage Pic = Dlg.Image1->pixmap().toImage();
    EXPECT_EQ(Pic.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(Pic.pixel(0, 0)), 0); // white ground left out
}

TEST_F(Msg, WidthFollowsTheQuestion)
{
    for (const char* Question : {"a", "Delete the note \"Shopping list for the whole of next week\" and all its sub-notes?"}) {
        SCOPED_TRACE(Question);
        Dlg.Label1->setText(QString::fromUtf8(Question));
        // The width is settled on showing: until then the box has the 290 x 76 checked in
        // ControlsAndRoles.
        Dlg.show();
        const int LabelW = Dlg.Label1->width();
        EXPECT_GE(LabelW, QFontMetrics(Dlg.Label1->font()).horizontalAdvance(Dlg.Label1->text()));
        const int Outer = Dlg.frameGeometry().width();
        EXPECT_EQ(Outer, std::max(63 + LabelW, 225));
        EXPECT_EQ(Dlg.height(), 76);
        // Anchored to the right and bottom edges.
        EXPECT_EQ(Dlg.Btn1->geometry().right() + 1, Dlg.width() - 4);
        // QRect::right() is left + width - 1, hence the + 1. The two right edges lie 85 - 4 = 81
        // pixels apart.
        EXPECT_EQ(Dlg.Btn2->geometry().right() + 1, Dlg.width() - 85);
        EXPECT_EQ(Dlg.Btn1->geometry().bottom() + 1, Dlg.height() - 4);
        EXPECT_EQ(Dlg.Btn2->y(), Dlg.Btn1->y());
        // show() does nothing on a visible box, so the next question needs it hidden first.
        Dlg.hide();
    }
    // 20 is added to the first argument, and 225 is the least: 48 + 20 = 68 gives 225, 343 + 20
    // gives 363.
    EXPECT_EQ(MsgOuterWidth(43 + 5, 75), 225);
    EXPECT_EQ(MsgOuterWidth(43 + 300, 75), 363);
}

TEST_F(Msg, CentredOverTheHostAndKeptOnTheDesktop)
{
    const TDesktopRect D = VirtualDesktop();
    Dlg.Label1->setText(QStringLiteral("a"));
    struct TCase {
        const char* Name;
        QRect Host;
        // Expected outer left and top, given the box's outer size.
        std::function<QPoint(int W, int H)> Want;
    };
    // R and B lie one past the last pixel, so R - W sets the box flush with the right edge.
    const int L = D.Left, T = D.Top, R = D.Left + D.Width, B = D.Top + D.Height;
    const TCase Cases[] = {
        {"inside", {L + 100, T + 100, 400, 300}, [&](int W, int H) { return QPoint(L + 100 + (400 - W) / 2, T + 100 + (300 - H) / 2); }},
        // Smaller than the box (outer width 225): it overhangs equally, the
        // halves truncated toward zero: (101 - 225) / 2 = -62.
        {"small host", {L + 300, T + 300, 101, 41}, [&](int, int H) { return QPoint(L + 238, T + 300 + (41 - H) / 2); }},
        {"off the top left", {L - 300, T - 250, 400, 300}, [&](int, int) { return QPoint(L, T); }},
        {"off the bottom right", {R - 100, B - 50, 400, 300}, [&](int W, int H) { return QPoint(R - W, B - H); }},
    };
    // With an outer width of 225, centring alone would give L - 300 + 87 = L - 213 for the top
    // left case, which is moved to L.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Host.setGeometry(C.Host);
        Dlg.show();
        const QRect F = Dlg.frameGeometry();
        EXPECT_EQ(F.topLeft(), C.Want(F.width(), F.height()));
        Dlg.hide();
    }
}

TEST_F(Msg, KeysAndCloseBoxAnswer)
{
    Dlg.Label1->setText(QStringLiteral("Delete file \"ToDo\"?"));
    // The focused button takes Return, so the answer is No although Yes is the default button.
    EXPECT_EQ(Exec([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }), 2);
    EXPECT_EQ(FirstFocus, Dlg.Btn1);

    EXPECT_EQ(Exec([] {
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
              }),
              1);

    // Made after the runs above, so the count of 1 is Escape's alone: the key answers by clicking
    // No.
    QSignalSpy NoClicked(Dlg.Btn1, &QPushButton::clicked);
    EXPECT_EQ(Exec([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }), 2);
    EXPECT_EQ(NoClicked.count(), 1);

    EXPECT_EQ(Exec([this] { Dlg.close(); }), 2);
    EXPECT_EQ(Exec([this] { QTest::mouseClick(Dlg.Btn2, Qt::LeftButton); }), 1);
}

} // namespace
