// Window placement arithmetic: keeping rectangles and windows on the desktop.
#include "storage/NOptions.h"

#include <algorithm>

void FitRectToDesktop(TRect32& R, const TDesktopRect& D)
{
    const int32_t W = std::min(R.Width(), D.Width);
    const int32_t H = std::min(R.Height(), D.Height);
    R.Left = std::max(std::min(R.Left, D.Left + D.Width - W), D.Left);
    R.Top = std::max(std::min(R.Top, D.Top + D.Height - H), D.Top);
    R.Right = R.Left + W;
    R.Bottom = R.Top + H;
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
