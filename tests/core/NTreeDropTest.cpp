// The drag decisions at their boundaries: the cursor inside a row, the edge
// zones, and the place of a drop.
#include "ui/main/NTreeDrop.h"

#include <gtest/gtest.h>

TEST(TreeDrop, TheTopSixPixelRowsOfARowMeanBefore)
{
    const struct {
        int Y, RowTop;
        short Cursor;
    } Cases[] = {
        {40, 40, crNodeInsert}, {45, 40, crNodeInsert}, {46, 40, crNodeChild},
        {57, 40, crNodeChild},  {0, 0, crNodeInsert},   {6, 0, crNodeChild},
        {-3, -8, crNodeInsert}, // a row partly scrolled out at the top
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "Y " << C.Y << " row top " << C.RowTop);
        EXPECT_EQ(DropCursorAt(C.Y, C.RowTop), C.Cursor);
    }
}

TEST(TreeDrop, EdgeZonesOfATree200PixelsHigh)
{
    const struct {
        int Y;
        TScrollZone Zone;
    } Cases[] = {
        {-1, TScrollZone::None}, // the leave call
        {-2, TScrollZone::Top},     {0, TScrollZone::Top},      {17, TScrollZone::Top},
        {18, TScrollZone::None},    {166, TScrollZone::None},   {167, TScrollZone::Bottom},
        {199, TScrollZone::Bottom}, {400, TScrollZone::Bottom},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "Y " << C.Y);
        EXPECT_EQ(ScrollZoneAt(C.Y, 200), C.Zone);
    }
    // A tree lower than both zones together: the top zone wins where they meet.
    EXPECT_EQ(ScrollZoneAt(10, 30), TScrollZone::Top);
    EXPECT_EQ(ScrollZoneAt(20, 30), TScrollZone::Bottom);
}

TEST(TreeDrop, PlaceOfADrop)
{
    EXPECT_EQ(DropPlaceFor(false, crNodeChild), TDropPlace::EndOfTopLevel);
    EXPECT_EQ(DropPlaceFor(false, crNodeInsert), TDropPlace::EndOfTopLevel);
    EXPECT_EQ(DropPlaceFor(true, crNodeChild), TDropPlace::LastChild);
    EXPECT_EQ(DropPlaceFor(true, crNodeInsert), TDropPlace::Before);
    // Any other cursor, the default one included, puts the node before the target.
    EXPECT_EQ(DropPlaceFor(true, crDefault), TDropPlace::Before);
    EXPECT_EQ(DropPlaceFor(true, crNo), TDropPlace::Before);
}
