// Window placement arithmetic: rectangles as the options file stores them,
// keeping windows on the desktop and centring a dialog over its owner.
#pragma once
#include <cstdint>

struct Rect32 {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const Rect32&) const = default;
};

// The virtual desktop: left, top, width, height.
struct DesktopRect {
    int32_t left = 0, top = 0, width = 0, height = 0;
};

// Keeps a rectangle wholly on the desktop, shrinking it to the desktop's size
// when it is larger; one whose right or bottom edge lies before its left or top
// gets no width or height.
void fitRectToDesktop(Rect32& r, const DesktopRect& d);

// Moves a window (left, top, width, height; outer bounds) onto the desktop
// without resizing it; a window larger than the desktop ends with its right and
// bottom edges on the desktop's.
void fitWindowToDesktop(int32_t& left, int32_t& top, int32_t width, int32_t height, const DesktopRect& d);

// The main window's splitter between the tree and the editor, and the least
// width that leaves the editor usable.
constexpr int32_t SplitterWidth = 3;
constexpr int32_t UsableEditorWidth = 120;

// A stored tree width fitted to a window of the given inner width: never
// negative, and at most what leaves the splitter and a usable editor beside it
// (no tree at all in a window too narrow for both).
int32_t fitTreeWidth(int32_t treeWidth, int32_t innerWidth);

// Left or top that centres a size over an owner's span: the signed half of the
// difference, rounded toward zero.
inline int32_t centreOver(int32_t ownerPos, int32_t ownerSize, int32_t size)
{
    return ownerPos + (ownerSize - size) / 2;
}
