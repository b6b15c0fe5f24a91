// Window placement arithmetic: keeping rectangles and windows on the desktop.
#include "core/layout/DesktopFit.h"

#include <algorithm>

void fitRectToDesktop(Rect32& r, const DesktopRect& d)
{
    // In 64 bits, since the rectangle may come from a damaged options file;
    // one turned inside out gets no size rather than a negative one.
    const int64_t w = std::clamp<int64_t>(int64_t(r.right) - r.left, 0, std::max(d.width, 0));
    const int64_t h = std::clamp<int64_t>(int64_t(r.bottom) - r.top, 0, std::max(d.height, 0));
    r.left = int32_t(std::max<int64_t>(std::min<int64_t>(r.left, int64_t(d.left) + d.width - w), d.left));
    r.top = int32_t(std::max<int64_t>(std::min<int64_t>(r.top, int64_t(d.top) + d.height - h), d.top));
    r.right = int32_t(r.left + w);
    r.bottom = int32_t(r.top + h);
}

void fitWindowToDesktop(int32_t& left, int32_t& top, int32_t width, int32_t height, const DesktopRect& d)
{
    // Each step works on what the step before left, so an oversized window ends
    // with its right and bottom edges on the desktop's.
    if (top < d.top)
        top = d.top;
    if (left < d.left)
        left = d.left;
    if (top + height > d.top + d.height)
        top = d.top + d.height - height;
    if (left + width > d.left + d.width)
        left = d.left + d.width - width;
}

int32_t fitTreeWidth(int32_t treeWidth, int32_t innerWidth)
{
    const int64_t room = int64_t(innerWidth) - SplitterWidth - UsableEditorWidth;
    return int32_t(std::clamp<int64_t>(treeWidth, 0, std::max<int64_t>(room, 0)));
}
