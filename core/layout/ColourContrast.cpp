/*
 * Reduces each colour to a luminance, a weighted sum of its linearised channels, then divides the
 * lighter by the darker, so argument order does not matter.
 */
#include "core/layout/ColourContrast.h"

#include <algorithm>
#include <cmath>

namespace {

// The light a screen gives for one sRGB channel, 0 to 1.
double linear(uint32_t channel)
{
    // The mask drops the higher channels that luminance leaves in after shifting.
    const double c = double(channel & 0xFF) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(uint32_t rgb)
{
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

} // namespace

double contrastRatio(uint32_t a, uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
