// What a drag in the tree decides, apart from the widgets: the cursor a point
// on a row stands for, the edge zones that scroll, and where a drop puts the
// dragged node.
#pragma once

// Cursor numbers of the application's cursor: the default, the "no" cursor,
// the tree's two drop cursors, and the mark that a drag-over chose none.
constexpr short CursorDefault = 0;
constexpr short CursorNo = -18;
constexpr short CursorNodeInsert = 7;
constexpr short CursorNodeChild = 8;
constexpr short CursorUnchosen = 99;

// The cursor of a drag-over at height Y on a row whose top is rowTop: the top
// six pixel rows mean "before the node", the rest "as its last child".
short dropCursorAt(int y, int rowTop);

enum class ScrollZone { None, Top, Bottom };

// The edge zone of a drag-over at height Y in a tree H pixels high (outer
// height). Y = -1 is the call that says the drag has left the tree: no zone.
ScrollZone scrollZoneAt(int y, int h);

enum class DropPlace {
    EndOfTopLevel, // dropped on empty space
    LastChild,     // as the target's last child
    Before,        // just before the target, among its siblings
};

// Where a drop puts the dragged node, from whether there is a target node and
// the cursor shown at the drop.
DropPlace dropPlaceFor(bool hasTarget, short cursor);
