// Dialogs as the window manager shows them: where their outer frames are,
// and the titles in their title bars (read from the X server, not from Qt).
#include "desktop/Desktop.h"

#include "core/find/FindRules.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.start())
            GTEST_SKIP() << desktop.problem().toStdString();
    }
    // The outer bounds a dialog centred over the main window has.
    QRect centredOverMain(const QRect& dialog) const
    {
        const QRect main = desktop.frameGeometry(run->mainWindow());
        return QRect(main.left() + (main.width() - dialog.width()) / 2,
                     main.top() + (main.height() - dialog.height()) / 2, dialog.width(), dialog.height());
    }
    Desktop desktop;
    std::optional<QuilletRun> run;
};

TEST_F(Dialogs, SitWhereTheyArePlacedWithTheirOwnTitles)
{
    run.emplace(desktop);
    ASSERT_TRUE(run->start());
    EXPECT_EQ(desktop.title(run->mainWindow()), QStringLiteral("Quillet"));
    const QRect main = desktop.frameGeometry(run->mainWindow());

    // Search > Find...
    run->key(QStringLiteral("alt+s Return"));
    auto find = run->waitForWindow(QStringLiteral("Find"));
    ASSERT_TRUE(find);
    EXPECT_EQ(find->title, QStringLiteral("Quillet - Find Text"));
    const QRect findFrame = desktop.frameGeometry(find->id);
    EXPECT_EQ(findFrame.topLeft(), firstFindPlace(main, findFrame.size(), desktop.screenSize()));
    run->activate(find->id);
    run->key(QStringLiteral("alt+F4")); // Esc does not close it
    ASSERT_TRUE(waitUntil([&] { return !desktop.isMapped(find->id); }));

    // Help > About...
    run->key(QStringLiteral("alt+h Down Return"));
    auto about = run->waitForWindow(QStringLiteral("About"));
    ASSERT_TRUE(about);
    EXPECT_EQ(about->title, QStringLiteral("About Quillet"));
    const QRect aboutFrame = desktop.frameGeometry(about->id);
    EXPECT_EQ(aboutFrame, centredOverMain(aboutFrame));
    run->activate(about->id);
    run->key(QStringLiteral("Return")); // OK
    ASSERT_TRUE(waitUntil([&] { return !desktop.isMapped(about->id); }));

    // File > Delete on the first note, "ToDo": a short question, the narrowest box.
    run->key(QStringLiteral("alt+f Down Down Down Return"));
    auto question = run->waitForWindow(QStringLiteral("Delete"));
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title, QStringLiteral("Quillet - Delete"));
    const QRect questionFrame = desktop.frameGeometry(question->id);
    EXPECT_EQ(questionFrame.width(), 225);
    EXPECT_EQ(questionFrame, centredOverMain(questionFrame));
    run->activate(question->id);
    run->key(QStringLiteral("Escape")); // "No"
    ASSERT_TRUE(waitUntil([&] { return !desktop.isMapped(question->id); }));
    ASSERT_TRUE(run->close());
}

// The options file cannot be written (a folder stands in its place): the box
// that says so at exit has no owner left, and no minimise or maximise box.
TEST_F(Dialogs, TheOptionsErrorBoxOffersOnlyClosing)
{
    run.emplace(desktop);
    QDir().mkpath(QString::fromStdString(run->dir.file("zoptions.dat")));
    ASSERT_TRUE(run->start());
    run->activate(run->mainWindow());
    run->key(QStringLiteral("alt+F4"));
    auto box = run->waitForWindow(QStringLiteral("Problem"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, QStringLiteral("Quillet - Problem"));
    const QStringList actions = desktop.property(box->id, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << actions.join(' ').toStdString();
    // The buttons it asks for: a title, a border and the menu, no minimise or
    // maximise box.
    const QStringList hints = desktop.property(box->id, "_MOTIF_WM_HINTS"); // flags, functions, decorations, ...
    ASSERT_GE(hints.size(), 3);
    const int decorationsGiven = 2, minimiseBox = 0x20, maximiseBox = 0x40;
    EXPECT_TRUE(hints[0].toInt(nullptr, 16) & decorationsGiven);
    EXPECT_EQ(hints[2].toInt(nullptr, 16) & (minimiseBox | maximiseBox), 0) << hints.join(' ').toStdString();
    // What the window manager lets the user do with it, from its menu and keys too.
    for (const char* offered : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_FALSE(actions.contains(QLatin1String(offered))) << offered << ": " << actions.join(' ').toStdString();
    run->activate(box->id);
    run->key(QStringLiteral("Return"));
    EXPECT_TRUE(run->waitForExit());
}

} // namespace
