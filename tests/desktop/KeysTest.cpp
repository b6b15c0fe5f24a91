// The menu commands' keys as a real desktop delivers them, where the focus
// is the window manager's: Ctrl+F and F3 in the main window and in the find
// window, and Delete, which asks about the note only while the tree has the
// focus and deletes a character in the text.
#include "desktop/Desktop.h"

#include "core/storage/DataLocations.h"
#include "core/storage/TreeFile.h"

#include <gtest/gtest.h>

namespace {

class DesktopKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.start())
            GTEST_SKIP() << desktop.problem().toStdString();
    }
    Desktop desktop;
    std::optional<QuilletRun> run;
};

TEST_F(DesktopKeys, FindNextAndDeleteWorkWhereTheFocusIs)
{
    run.emplace(desktop);
    writeTreeFile(locationsFor(run->dir.path()).treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
    run->dir.write("Text Files/A.txt", "one two one\r\n");
    ASSERT_TRUE(run->start());
    const QPoint inEditor = run->inClient({400, 200});
    const QPoint belowTheNotes = run->inClient({40, 300}); // the tree's empty space

    run->click(inEditor);
    run->key(QStringLiteral("ctrl+Home ctrl+f"));
    auto find = run->waitForWindow(QStringLiteral("Find"));
    ASSERT_TRUE(find);
    EXPECT_EQ(find->title, QStringLiteral("Quillet - Find Text"));
    run->activate(find->id);
    run->type(QStringLiteral("one"));
    run->key(QStringLiteral("F3")); // Find Next in the dialog: the first "one"
    run->activate(run->mainWindow());
    run->key(QStringLiteral("F3")); // again from the main window: the second one
    run->type(QStringLiteral("X")); // replaces the match
    run->key(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(waitUntil([&] { return run->dir.read("Text Files/A.txt") == "one two X\r\n"; }))
        << run->dir.read("Text Files/A.txt");

    // Delete in the text deletes a character and asks nothing.
    run->click(inEditor);
    run->key(QStringLiteral("ctrl+Home Delete ctrl+s"));
    EXPECT_TRUE(waitUntil([&] { return run->dir.read("Text Files/A.txt") == "ne two X\r\n"; }))
        << run->dir.read("Text Files/A.txt");
    EXPECT_FALSE(run->waitForWindow(QStringLiteral("Delete"), 1000));

    // In the tree it asks about the selected note; Esc answers No.
    run->click(belowTheNotes);
    run->key(QStringLiteral("Delete"));
    auto question = run->waitForWindow(QStringLiteral("Delete"));
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title, QStringLiteral("Quillet - Delete"));
    run->activate(question->id);
    run->key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntil([&] { return !desktop.isMapped(question->id); }));
    EXPECT_TRUE(run->dir.exists("Text Files/A.txt"));

    // Ctrl+Q ends the program as closing it does.
    run->activate(run->mainWindow());
    run->key(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(run->waitForExit(20000));
    EXPECT_TRUE(run->dir.exists("zoptions.dat"));
}

} // namespace
