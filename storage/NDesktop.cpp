// Window placement arithmetic: keeping rectangles and windows on the desktop.
#include "storage/NOptions.h"

#include <algorithm>

void FitRectToDesktop(TRect32& R, const TDesktopRect& D)
{
    // In 64 bits, since the rectangle may come from a damaged options file;
    // one turned inside out gets no size rather than a negative one.
    const int64_t W = std::clamp<int64_t>(int64_t(R.Right) - R.Left, 0, std::max(D.Width, 0));
    const int64_t H = std::clamp<int64_t>(int64_t(R.Bottom) - R.Top, 0, std::max(D.Height, 0));
    R.Left = int32_t(std::max<int64_t>(std::min<int64_t>(R.Left, int64_t(D.Left) + D.Width - W), D.Left));
    R.Top = int32_t(std::max<int64_t>(std::min<int64_t>(R.Top, int64_t(D.Top) + D.Height - H), D.Top));
    R.Right = int32_t(R.Left + W);
    R.Bottom = int32_t(R.Top + H);
}

void FitFormToDesktop(int32_t& Left, int32_t& Top, int32_t Width, int32_t Height, const TDesktopRect& D)
{
    // Each step works on what the step before left, so an oversized window ends
    // with its right and bottom edges on the desktop's.
    if (Top < D.Top)
        Top = D.Top;
    if (Left < D.Left)
        Left = D.Left;
    if (Top + Height > D.Top + D.Height)
        Top = D.Top + D.Height - Height;
    if (Left + Width > D.Left + D.Width)
        Left = D.Left + D.Width - Width;
}
