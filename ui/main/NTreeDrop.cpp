#include "ui/main/NTreeDrop.h"

namespace {
constexpr int TopZone = 18;    // rows above this scroll up
constexpr int BottomZone = 34; // rows lower than the outer height less this scroll down
constexpr int BeforeRows = 5;  // pixel rows below a row's top that still mean "before"
}

short DropCursorAt(int Y, int RowTop)
{
    return Y > RowTop + BeforeRows ? crNodeChild : crNodeInsert;
}

TScrollZone ScrollZoneAt(int Y, int H)
{
    if (Y == -1)
        return TScrollZone::None;
    if (Y < TopZone)
        return TScrollZone::Top;
    if (Y > H - BottomZone)
        return TScrollZone::Bottom;
    return TScrollZone::None;
}

TDropPlace DropPlaceFor(bool HasTarget, short Cursor)
{
    if (!HasTarget)
        return TDropPlace::EndOfTopLevel;
    return Cursor == crNodeChild ? TDropPlace::LastChild : TDropPlace::Before;
}
