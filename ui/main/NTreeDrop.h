// What a drag in the tree decides, apart from the widgets: the cursor a point
// on a row stands for, the edge zones that scroll, and where a drop puts the
// dragged node.
#pragma once

// Cursor numbers of the application's cursor: the default, the "no" cursor,
// the tree's two drop cursors, and the mark that a drag-over chose none.
constexpr short crDefault = 0;
constexpr short crNo = -18;
constexpr short crNodeInsert = 7;
constexpr short crNodeChild = 8;
constexpr short crUnchosen = 99;

// The cursor of a drag-over at height Y on a row whose top is RowTop: the top
// six pixel rows mean "before the node", the rest "as its last child".
short DropCursorAt(int Y, int RowTop);

enum class TScrollZone { None, Top, Bottom };

// The edge zone of a drag-over at height Y in a tree H pixels high (outer
// height). Y = -1 is the call that says the drag has left the tree: no zone.
TScrollZone ScrollZoneAt(int Y, int H);

enum class TDropPlace {
    EndOfTopLevel, // dropped on empty space
    LastChild,     // as the target's last child
    Before,        // just before the target, among its siblings
};

// Where a drop puts the dragged node, from whether there is a target node and
// the cursor shown at the drop.
TDropPlace DropPlaceFor(bool HasTarget, short Cursor);
