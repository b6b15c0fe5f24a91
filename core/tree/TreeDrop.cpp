#include "core/tree/TreeDrop.h"

namespace {
constexpr int topZone = 18;    // rows above this scroll up
constexpr int bottomZone = 34; // rows lower than the outer height less this scroll down
constexpr int beforeRows = 5;  // pixel rows below a row's top that still mean "before"
}

short dropCursorAt(int y, int rowTop)
{
    return y > rowTop + beforeRows ? CursorNodeChild : CursorNodeInsert;
}

ScrollZone scrollZoneAt(int y, int h)
{
    if (y == -1)
        return ScrollZone::None;
    if (y < topZone)
        return ScrollZone::Top;
    if (y > h - bottomZone)
        return ScrollZone::Bottom;
    return ScrollZone::None;
}

DropPlace dropPlaceFor(bool hasTarget, short cursor)
{
    if (!hasTarget)
        return DropPlace::EndOfTopLevel;
    return cursor == CursorNodeChild ? DropPlace::LastChild : DropPlace::Before;
}
