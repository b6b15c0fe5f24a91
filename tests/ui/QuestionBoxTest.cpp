// The question box: its width for the question, its place over the host window
// and on the desktop, and the answers of the keys and the close box.
#include "ui/dialogs/QuestionBox.h"

#include "ui/controls/GlyphButton.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets a fresh host and box, so width, place and answers don't carry over between tests.
// The host is never shown; it only supplies a geometry to centre on.
class QuestionBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const DesktopRect d = virtualDesktop();
        // Offsets are taken from the desktop's own origin, which need not be 0,0 when there are
        // several screens.
        host.setGeometry(d.left + 100, d.top + 100, 400, 300);
        dlg.m_host = &host;
        dlg.setWindowTitle(QStringLiteral("Quillet - Delete"));
    }

    // Runs the box modally; Act runs once it is up. A box left open ends with -1.
    int exec(const std::function<void()>& act)
    {
        // exec() blocks, so the work is queued first and runs inside the box's own event loop.
        // Capturing by reference holds because act and this frame outlive that loop.
        QTimer::singleShot(0, &dlg, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
            // Read before act runs, since act may move the focus or close the box.
            firstFocus = QApplication::focusWidget();
            act();
            QApplication::processEvents();
            // An act that answered has already hidden the box. Otherwise -1, which is neither Yes
            // (1) nor No (2), ends the loop so the test fails instead of hanging.
            if (dlg.isVisible())
                dlg.done(-1);
        });
        return dlg.exec();
    }

    // Declared before dlg so that it is destroyed after it: a parent destroyed first would delete
    // its child, which is a member here and not on the heap.
    QWidget host;
    QuestionBox dlg{&host};
    QWidget* firstFocus = nullptr;
};

TEST_F(QuestionBoxTest, ControlsAndRoles)
{
    EXPECT_EQ(dlg.findChild<GlyphButton*>(QStringLiteral("noButton")), dlg.m_noButton);
    EXPECT_EQ(dlg.findChild<GlyphButton*>(QStringLiteral("yesButton")), dlg.m_yesButton);
    EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("question")), dlg.m_question);
    EXPECT_EQ(dlg.m_noButton->text(), QStringLiteral("No"));
    EXPECT_TRUE(dlg.m_noButton->isCancelButton());
    EXPECT_EQ(dlg.m_noButton->modalResult(), 2);
    EXPECT_EQ(dlg.m_yesButton->text(), QStringLiteral("Yes"));
    EXPECT_TRUE(dlg.m_yesButton->isDefaultButton());
    EXPECT_EQ(dlg.m_yesButton->modalResult(), 1);
    // The size before any show; showing the box fits its width to the question.
    EXPECT_EQ(dlg.size(), QSize(290, 76));
    EXPECT_EQ(dlg.m_question->font().pixelSize(), 13);
    EXPECT_EQ(dlg.font().pixelSize(), 11);
    ASSERT_FALSE(dlg.m_icon->pixmap().isNull());
    const QImage pic = dlg.m_icon->pixmap().toImage();
    EXPECT_EQ(pic.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(pic.pixel(0, 0)), 0); // white ground left out
}

TEST_F(QuestionBoxTest, WidthFollowsTheQuestion)
{
    // One box serves both questions, so the second pass also proves that the width is worked out
    // again at each show.
    for (const char* question : {"a", "Delete the note \"Shopping list for the whole of next week\" and all its sub-notes?"}) {
        SCOPED_TRACE(question);
        dlg.m_question->setText(QString::fromUtf8(question));
        dlg.show();
        const int labelW = dlg.m_question->width();
        EXPECT_GE(labelW, QFontMetrics(dlg.m_question->font()).horizontalAdvance(dlg.m_question->text()));
        const int outer = dlg.frameGeometry().width();
        // The floor of 225 holds while the label is narrower than 162, as 63 + 162 = 225.
        EXPECT_EQ(outer, std::max(63 + labelW, 225));
        EXPECT_EQ(dlg.height(), 76);
        // Anchored to the right and bottom edges.
        EXPECT_EQ(dlg.m_noButton->geometry().right() + 1, dlg.width() - 4);
        // QRect::right() is left + width - 1, hence the + 1 to get the true edge.
        EXPECT_EQ(dlg.m_yesButton->geometry().right() + 1, dlg.width() - 85);
        EXPECT_EQ(dlg.m_noButton->geometry().bottom() + 1, dlg.height() - 4);
        EXPECT_EQ(dlg.m_yesButton->y(), dlg.m_noButton->y());
        dlg.hide();
    }
    EXPECT_EQ(questionBoxOuterWidth(43 + 5, 75), 225);
    // 343 + 20 = 363 is above the floor, while 48 + 20 = 68 above is raised to 225.
    EXPECT_EQ(questionBoxOuterWidth(43 + 300, 75), 363);
}

TEST_F(QuestionBoxTest, CentredOverTheHostAndKeptOnTheDesktop)
{
    const DesktopRect d = virtualDesktop();
    dlg.m_question->setText(QStringLiteral("a"));
    struct Case {
        const char* name;
        QRect host;
        // Expected outer left and top, given the box's outer size.
        std::function<QPoint(int w, int h)> want;
    };
    // r and b lie one past the last pixel, so r - w sets the box flush with the right edge.
    const int l = d.left, t = d.top, r = d.left + d.width, b = d.top + d.height;
    const Case cases[] = {
        {"inside", {l + 100, t + 100, 400, 300}, [&](int w, int h) { return QPoint(l + 100 + (400 - w) / 2, t + 100 + (300 - h) / 2); }},
        // Smaller than the box (outer width 225): it overhangs equally, the
        // halves truncated toward zero: (101 - 225) / 2 = -62.
        {"small host", {l + 300, t + 300, 101, 41}, [&](int, int h) { return QPoint(l + 238, t + 300 + (41 - h) / 2); }},
        {"off the top left", {l - 300, t - 250, 400, 300}, [&](int, int) { return QPoint(l, t); }},
        {"off the bottom right", {r - 100, b - 50, 400, 300}, [&](int w, int h) { return QPoint(r - w, b - h); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set while the box is hidden, because the place is taken when it is shown. With an outer
        // width of 225, the host off the left centres the box at l - 300 + 87 = l - 213, which is
        // pulled back to l.
        host.setGeometry(c.host);
        dlg.show();
        const QRect f = dlg.frameGeometry();
        EXPECT_EQ(f.topLeft(), c.want(f.width(), f.height()));
        dlg.hide();
    }
}

TEST_F(QuestionBoxTest, KeysAndCloseBoxAnswer)
{
    dlg.m_question->setText(QStringLiteral("Delete file \"ToDo\"?"));
    // Enter answers No although Yes is the default button, because the focused button takes the
    // key.
    EXPECT_EQ(exec([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }), 2);
    EXPECT_EQ(firstFocus, dlg.m_noButton);

    EXPECT_EQ(exec([] {
                  // The focus is looked up again for the next key, so Return reaches the button
                  // that Tab moved to.
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
              }),
              1);

    // Created after the earlier runs, so the count covers Escape alone: it must click No once, not
    // merely end the box.
    QSignalSpy noClicked(dlg.m_noButton, &QPushButton::clicked);
    EXPECT_EQ(exec([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }), 2);
    EXPECT_EQ(noClicked.count(), 1);

    // Closing gives No's 2, not the 0 of a plain QDialog rejection.
    EXPECT_EQ(exec([this] { dlg.close(); }), 2);
    EXPECT_EQ(exec([this] { QTest::mouseClick(dlg.m_yesButton, Qt::LeftButton); }), 1);
}

} // namespace
