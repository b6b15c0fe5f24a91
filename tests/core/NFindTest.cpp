// The find dialog's rules without a window: the history, the order of the
// all-notes walk and the first place of the dialog.
#include "ui/dialogs/NFind.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FindHistory, TheLatestSearchGoesOnTopWithoutDuplicates)
{
    QStringList H;
    for (const char* T : {"abc", "ABC", "x", "", "abc", "x"})
        H = EnterHistory(H, QString::fromLatin1(T));
    // An existing entry moves to the top; one differing in case is a separate entry; empty counts too.
    EXPECT_EQ(H, (QStringList{"x", "abc", "", "ABC"}));
    EXPECT_EQ(EnterHistory(H, QStringLiteral("x")), H);
    EXPECT_EQ(EnterHistory({}, QStringLiteral("a")), QStringList{QStringLiteral("a")});
}

TEST(FindWalk, VisitsEveryOtherNoteInTreeOrderThenTheStartingOne)
{
    struct TCase {
        int Start, Count;
        std::vector<int> Order;
    };
    const TCase Cases[] = {
        {0, 1, {0}},
        {0, 3, {1, 2, 0}},
        {2, 3, {0, 1, 2}},
        {1, 4, {2, 3, 0, 1}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << "start " << C.Start << " of " << C.Count);
        TFindWalk Walk(C.Start, C.Count);
        std::vector<int> Got;
        for (int I = Walk.Next(); I >= 0 && Got.size() < 10; I = Walk.Next())
            Got.push_back(I);
        EXPECT_EQ(Got, C.Order);
        EXPECT_EQ(Walk.Next(), -1); // and it stays ended
    }
}

TEST(FindPlace, RightOfTheMainWindowAndKeptOnTheScreen)
{
    struct TCase {
        const char* Name;
        QRect Main;
        QPoint Expected;
    };
    const QSize Dialog(361, 138), Screen(1024, 768);
    const TCase Cases[] = {
        {"room beside", {100, 80, 500, 400}, {600, 130}},
        {"clipped at the right and bottom", {300, 700, 800, 400}, {1024 - 361, 768 - 138}},
        {"off the left and top", {-900, -200, 500, 400}, {0, 0}},
        {"main window wider than the screen", {-10, -60, 2000, 400}, {1024 - 361, 0}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(FirstFindPlace(C.Main, Dialog, Screen), C.Expected);
    }
}

} // namespace
