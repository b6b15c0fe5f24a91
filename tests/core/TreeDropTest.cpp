// The drag decisions at their boundaries: the cursor inside a row, the edge
// zones, and the place of a drop.
#include "core/tree/TreeDrop.h"

#include <gtest/gtest.h>

TEST(TreeDrop, TheTopSixPixelRowsOfARowMeanBefore)
{
    const struct {
        int y, rowTop;
        short cursor;
    } cases[] = {
        {40, 40, CursorNodeInsert}, {45, 40, CursorNodeInsert}, {46, 40, CursorNodeChild},
        {57, 40, CursorNodeChild},  {0, 0, CursorNodeInsert},   {6, 0, CursorNodeChild},
        {-3, -8, CursorNodeInsert}, // a row partly scrolled out at the top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Y " << c.y << " row top " << c.rowTop);
        EXPECT_EQ(dropCursorAt(c.y, c.rowTop), c.cursor);
    }
}

TEST(TreeDrop, EdgeZonesOfATree200PixelsHigh)
{
    const struct {
        int y;
        ScrollZone zone;
    } cases[] = {
        {-1, ScrollZone::None}, // the leave call
        {-2, ScrollZone::Top},     {0, ScrollZone::Top},      {17, ScrollZone::Top},
        {18, ScrollZone::None},    {166, ScrollZone::None},   {167, ScrollZone::Bottom},
        {199, ScrollZone::Bottom}, {400, ScrollZone::Bottom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Y " << c.y);
        EXPECT_EQ(scrollZoneAt(c.y, 200), c.zone);
    }
    // A tree lower than both zones together: the top zone wins where they meet.
    EXPECT_EQ(scrollZoneAt(10, 30), ScrollZone::Top);
    EXPECT_EQ(scrollZoneAt(20, 30), ScrollZone::Bottom);
}

TEST(TreeDrop, PlaceOfADrop)
{
    EXPECT_EQ(dropPlaceFor(false, CursorNodeChild), DropPlace::EndOfTopLevel);
    EXPECT_EQ(dropPlaceFor(false, CursorNodeInsert), DropPlace::EndOfTopLevel);
    EXPECT_EQ(dropPlaceFor(true, CursorNodeChild), DropPlace::LastChild);
    EXPECT_EQ(dropPlaceFor(true, CursorNodeInsert), DropPlace::Before);
    // Any other cursor, the default one included, puts the node before the target.
    EXPECT_EQ(dropPlaceFor(true, CursorDefault), DropPlace::Before);
    EXPECT_EQ(dropPlaceFor(true, CursorNo), DropPlace::Before);
}
