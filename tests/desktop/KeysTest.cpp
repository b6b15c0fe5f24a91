// The menu commands' keys as a real desktop delivers them, where the focus
// is the window manager's: Ctrl+F and F3 in the main window and in the find
// window, and Delete, which asks about the note only while the tree has the
// focus and deletes a character in the text. And the text's own keys with
// what they write: Shift+Enter, and a cut and paste of a no-break space and
// a line separator within one Quillet and into another. And Alt+F4 while a
// Delete of many notes runs.
#include "desktop/Desktop.h"

#include "core/storage/DataLocations.h"
#include "core/storage/TreeFile.h"

#include <gtest/gtest.h>

#include <QThread>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

// Shift+Enter ends a line with the note's own line end (LF here), and the
// clipboard carries the characters: a no-break space and a line separator
// cut in one Quillet are pasted back, and pasted into a second Quillet, as
// themselves, saved byte for byte.
TEST_F(DesktopKeys, ShiftEnterAndTheClipboardWriteTheNotesOwnBytes)
{
    const std::string chars = "a\xC2\xA0" "b\xE2\x80\xA8" "c";
    run.emplace(desktop);
    writeTreeFile(locationsFor(run->dir.path()).treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
    run->dir.write("Text Files/A.txt", chars + "\nsecond\n");
    ASSERT_TRUE(run->start());
    const QPoint inEditor = run->inClient({400, 200});
    run->click(inEditor);
    run->key(QStringLiteral("ctrl+End shift+Return"));
    run->type(QStringLiteral("x"));
    run->key(QStringLiteral("ctrl+s"));
    const std::string typed = chars + "\nsecond\n\nx";
    EXPECT_TRUE(waitUntil([&] { return run->dir.read("Text Files/A.txt") == typed; })) << run->dir.read("Text Files/A.txt");

    run->key(QStringLiteral("ctrl+a ctrl+x ctrl+s"));
    EXPECT_TRUE(waitUntil([&] { return run->dir.read("Text Files/A.txt").empty(); })) << run->dir.read("Text Files/A.txt");

    // A second Quillet, of another notebook, takes what the first cut: a new
    // note's line ends are CR LF.
    QuilletRun second(desktop);
    writeTreeFile(locationsFor(second.dir.path()).treePath, {{0, "C", "C.txt"}});
    ASSERT_TRUE(second.start());
    second.click(second.inClient({400, 200}));
    second.key(QStringLiteral("ctrl+v ctrl+s"));
    EXPECT_TRUE(waitUntil([&] { return second.dir.read("Text Files/C.txt") == chars + "\r\nsecond\r\n\r\nx"; }))
        << second.dir.read("Text Files/C.txt");
    EXPECT_TRUE(second.close());

    // Pasted back into the first: the note as it was.
    run->activate(run->mainWindow());
    run->click(inEditor);
    run->key(QStringLiteral("ctrl+v ctrl+s"));
    EXPECT_TRUE(waitUntil([&] { return run->dir.read("Text Files/A.txt") == typed; })) << run->dir.read("Text Files/A.txt");
    EXPECT_TRUE(run->close());
}

// Alt+F4 while a Delete of many notes moves their files to the trash ends the
// program once the Delete is over, the window manager's close taken as the
// user gave it: every note of the Delete in the trash, the tree naming only
// the note that stays.
TEST_F(DesktopKeys, AltF4DuringALongDeleteEndsTheProgramOnceItIsOver)
{
    run.emplace(desktop);
    constexpr int notes = 30000;
    std::vector<TreeRow> rows{{0, "Gone", "Gone.txt"}};
    for (int i = 1; i < notes; ++i)
        rows.push_back({1, "Gone " + std::to_string(i), "Gone " + std::to_string(i) + ".txt"});
    rows.push_back({0, "Kept", "Kept.txt"});
    writeTreeFile(locationsFor(run->dir.path()).treePath, rows);
    for (const TreeRow& r : rows)
        run->dir.write("Text Files/" + r.fileName, r.caption);
    const std::string trash = desktop.home() + ".local/share/Trash/files";
    const auto trashed = [&trash] {
        std::error_code e;
        std::filesystem::directory_iterator it(trash, e);
        return e ? 0 : int(std::distance(it, std::filesystem::directory_iterator()));
    };
    ASSERT_TRUE(run->start());

    run->click(run->inClient({40, 300})); // the tree's empty space: the focus, "Gone" stays selected
    run->key(QStringLiteral("Delete"));
    auto question = run->waitForWindow(QStringLiteral("Delete"));
    ASSERT_TRUE(question);
    run->activate(question->id);
    run->key(QStringLiteral("Tab Return")); // Yes
    ASSERT_TRUE(waitUntil([&] { return trashed() > 0; }, 30000));
    run->key(QStringLiteral("alt+F4"));
    // A second on, the Delete still runs, the window is still there, and the
    // tree file still names only the note that stays (a close taken at once
    // would have written the whole tree again).
    QThread::msleep(1000);
    EXPECT_TRUE(desktop.isMapped(run->mainWindow()));
    EXPECT_EQ(readTreeFile(locationsFor(run->dir.path()).treePath).rows.size(), 1u);
    EXPECT_LT(trashed(), notes) << "the Delete was over too soon to tell";

    ASSERT_TRUE(run->waitForExit(180000)) << "the close was lost";
    EXPECT_EQ(trashed(), notes);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(run->dir.file("Text Files")))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"Kept.txt"});
    const auto tree = readTreeFile(locationsFor(run->dir.path()).treePath).rows;
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].caption, "Kept");
}

} // namespace
