// The find dialog's rules without a window: the history, the order of the
// all-notes walk and the first place of the dialog.
#include "core/find/FindRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FindHistory, TheLatestSearchGoesOnTopWithoutDuplicates)
{
    QStringList h;
    for (const char* t : {"abc", "ABC", "x", "", "abc", "x"})
        h = enterHistory(h, QString::fromLatin1(t));
    // An existing entry moves to the top; one differing in case is a separate entry; empty counts too.
    EXPECT_EQ(h, (QStringList{"x", "abc", "", "ABC"}));
    EXPECT_EQ(enterHistory(h, QStringLiteral("x")), h);
    EXPECT_EQ(enterHistory({}, QStringLiteral("a")), QStringList{QStringLiteral("a")});
}

TEST(FindWalk, VisitsEveryOtherNoteInTreeOrderThenTheStartingOne)
{
    struct Case {
        int start, count;
        std::vector<int> order;
    };
    const Case cases[] = {
        {0, 1, {0}},
        {0, 3, {1, 2, 0}},
        {2, 3, {0, 1, 2}},
        {1, 4, {2, 3, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " of " << c.count);
        FindWalk walk(c.start, c.count);
        std::vector<int> got;
        for (int i = walk.next(); i >= 0 && got.size() < 10; i = walk.next())
            got.push_back(i);
        EXPECT_EQ(got, c.order);
        EXPECT_EQ(walk.next(), -1); // and it stays ended
    }
}

TEST(FindPlace, RightOfTheMainWindowAndKeptOnTheScreen)
{
    struct Case {
        const char* name;
        QRect main;
        QPoint expected;
    };
    const QSize dialog(361, 138), screen(1024, 768);
    const Case cases[] = {
        {"room beside", {100, 80, 500, 400}, {600, 130}},
        {"clipped at the right and bottom", {300, 700, 800, 400}, {1024 - 361, 768 - 138}},
        {"off the left and top", {-900, -200, 500, 400}, {0, 0}},
        {"main window wider than the screen", {-10, -60, 2000, 400}, {1024 - 361, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstFindPlace(c.main, dialog, screen), c.expected);
    }
}

} // namespace
