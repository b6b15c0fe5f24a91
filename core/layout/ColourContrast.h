// How well one colour reads on another: the contrast ratio of the web's
// accessibility guidelines, from 1 (the same) to 21 (black on white). Colours
// are 0xRRGGBB in sRGB.
#pragma once
#include <cstdint>

double contrastRatio(uint32_t a, uint32_t b);

// Text of a fixed colour stays readable on a background from this ratio on,
// the guidelines' figure for large text and for marks such as links' lines.
inline constexpr double readableContrast = 3.0;

inline bool readableOn(uint32_t text, uint32_t background)
{
    return contrastRatio(text, background) >= readableContrast;
}
