// A modal box and the window it blocks, where a window manager lets one be
// minimised alone, come back together, whichever is brought back. The
// desktop tests check what openbox allows and does.
#include "support/UiHelpers.h"

#include "ui/dialogs/QuestionBox.h"
#include "ui/WindowHelpers.h"

#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DialogWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUpDialogWindows();
        main.resize(400, 300);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }
    QMainWindow main;
};

TEST_F(DialogWindows, AModalBoxAndItsWindowComeBackTogether)
{
    // Either one brought back first.
    for (const bool boxFirst : {true, false}) {
        SCOPED_TRACE(boxFirst ? "the box brought back" : "the window brought back");
        bool bothBack = false;
        onNextModal([&](QWidget* box) {
            main.setWindowState(Qt::WindowMinimized);
            box->setWindowState(Qt::WindowMinimized);
            QApplication::processEvents();
            QWidget* restored = boxFirst ? box : static_cast<QWidget*>(&main);
            restored->setWindowState(Qt::WindowNoState);
            bothBack = QTest::qWaitFor([&] { return !main.isMinimized() && !box->isMinimized(); }, 2000);
            box->close();
        });
        QuestionBox question(&main);
        question.m_host = &main;
        question.exec();
        EXPECT_TRUE(bothBack);
        main.setWindowState(Qt::WindowNoState);
    }
}

} // namespace
