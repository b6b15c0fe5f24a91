// Glyph-and-caption layout of the push button.
#include "controls/NBtnLayout.h"

#include <gtest/gtest.h>

namespace {

struct TLayoutCase {
    const char* Name;
    TBtnLayoutIn In;
    TBtnLayoutOut Want;
};

// Content areas as a default 75 x 25 button gives them: 79 x 25 (MarginH -4).
const TLayoutCase LayoutCases[] = {
    // 16 x 16 glyph, Margin -1, Spacing 4: the block of 16 + 4 + 30 is centred,
    // the odd pixel going before it: 15 | block 50 | 14.
    {"CentredBlock", {79, 25, 16, 16, 30, 13, blGlyphLeft, -1, 4}, {15, 5, 35, 6}},
    // Spacing -1 as well: (79 - 48) / 3 = 10 before, 10 between, 11 after.
    {"SpreadEvenly", {79, 25, 16, 16, 32, 13, blGlyphLeft, -1, -1}, {10, 5, 36, 6}},
    // A fixed margin with Spacing -1 centres the caption in what is left.
    {"FixedMarginSpread", {79, 25, 16, 16, 30, 13, blGlyphLeft, 2, -1}, {2, 5, 33, 6}},
    {"FixedBoth", {79, 25, 16, 16, 30, 13, blGlyphLeft, 3, 2}, {3, 5, 21, 6}},
    // Without a glyph spacing counts nothing: the caption alone is centred.
    {"CaptionOnly", {79, 25, 0, 0, 30, 13, blGlyphLeft, -1, 4}, {25, 13, 25, 6}},
    // Without a caption the glyph alone is centred.
    {"GlyphOnly", {79, 25, 16, 16, 0, 0, blGlyphLeft, -1, 4}, {32, 5, 48, 13}},
    {"GlyphRight", {79, 25, 16, 16, 30, 13, blGlyphRight, -1, 4}, {48, 5, 14, 6}},
    {"GlyphTop", {79, 60, 16, 16, 30, 13, blGlyphTop, -1, 4}, {32, 14, 25, 34}},
    {"GlyphBottom", {79, 60, 16, 16, 30, 13, blGlyphBottom, -1, 4}, {32, 30, 25, 13}},
    // A block wider than the area: halves truncate toward zero, -29 / 2 = -14.
    {"Overflow", {20, 25, 16, 16, 30, 13, blGlyphLeft, -1, 4}, {-14, 5, 6, 6}},
    // Odd differences round up: (24 - 15 + 1) / 2 = 5, (24 - 13 + 1) / 2 = 6.
    {"OddHeight", {79, 24, 16, 15, 30, 13, blGlyphLeft, -1, 4}, {15, 5, 35, 6}},
};

class BtnLayout : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(BtnLayout, Positions)
{
    const TLayoutCase& C = GetParam();
    const TBtnLayoutOut Got = LayoutGlyphAndCaption(C.In);
    EXPECT_EQ(Got.GlyphX, C.Want.GlyphX);
    EXPECT_EQ(Got.GlyphY, C.Want.GlyphY);
    EXPECT_EQ(Got.TextX, C.Want.TextX);
    EXPECT_EQ(Got.TextY, C.Want.TextY);
}

INSTANTIATE_TEST_SUITE_P(Cases, BtnLayout, ::testing::ValuesIn(LayoutCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
