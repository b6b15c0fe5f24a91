// Glyph-and-caption layout of the push button.
#include "core/layout/ButtonLayout.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    const char* name;
    ButtonLayoutInput in;
    ButtonLayoutResult want;
};

// Content areas as a default 75 x 25 button gives them: 79 x 25 (marginH -4).
const LayoutCase layoutCases[] = {
    // 16 x 16 glyph, margin -1, spacing 4: the block of 16 + 4 + 30 is centred,
    // the odd pixel going before it: 15 | block 50 | 14.
    {"CentredBlock", {79, 25, 16, 16, 30, 13, GlyphPlacement::Left, -1, 4}, {15, 5, 35, 6}},
    // spacing -1 as well: (79 - 48) / 3 = 10 before, 10 between, 11 after.
    {"SpreadEvenly", {79, 25, 16, 16, 32, 13, GlyphPlacement::Left, -1, -1}, {10, 5, 36, 6}},
    // A fixed margin with spacing -1 centres the caption in what is left.
    {"FixedMarginSpread", {79, 25, 16, 16, 30, 13, GlyphPlacement::Left, 2, -1}, {2, 5, 33, 6}},
    {"FixedBoth", {79, 25, 16, 16, 30, 13, GlyphPlacement::Left, 3, 2}, {3, 5, 21, 6}},
    // Without a glyph spacing counts nothing: the caption alone is centred.
    {"CaptionOnly", {79, 25, 0, 0, 30, 13, GlyphPlacement::Left, -1, 4}, {25, 13, 25, 6}},
    // Without a caption the glyph alone is centred.
    {"GlyphOnly", {79, 25, 16, 16, 0, 0, GlyphPlacement::Left, -1, 4}, {32, 5, 48, 13}},
    {"GlyphRight", {79, 25, 16, 16, 30, 13, GlyphPlacement::Right, -1, 4}, {48, 5, 14, 6}},
    {"GlyphTop", {79, 60, 16, 16, 30, 13, GlyphPlacement::Top, -1, 4}, {32, 14, 25, 34}},
    {"GlyphBottom", {79, 60, 16, 16, 30, 13, GlyphPlacement::Bottom, -1, 4}, {32, 30, 25, 13}},
    // A block wider than the area: halves truncate toward zero, -29 / 2 = -14.
    {"Overflow", {20, 25, 16, 16, 30, 13, GlyphPlacement::Left, -1, 4}, {-14, 5, 6, 6}},
    // Odd differences round up: (24 - 15 + 1) / 2 = 5, (24 - 13 + 1) / 2 = 6.
    {"OddHeight", {79, 24, 16, 15, 30, 13, GlyphPlacement::Left, -1, 4}, {15, 5, 35, 6}},
};

class GlyphButtonLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(GlyphButtonLayout, Positions)
{
    const LayoutCase& c = GetParam();
    const ButtonLayoutResult got = layoutGlyphAndCaption(c.in);
    EXPECT_EQ(got.glyphX, c.want.glyphX);
    EXPECT_EQ(got.glyphY, c.want.glyphY);
    EXPECT_EQ(got.textX, c.want.textX);
    EXPECT_EQ(got.textY, c.want.textY);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlyphButtonLayout, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
