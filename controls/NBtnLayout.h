// Where a push button puts its glyph and caption inside its content area. Kept
// free of widgets so the arithmetic can be checked on its own.
#pragma once

// Where the glyph stands relative to the caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

struct TBtnLayoutIn {
    int CW = 0, CH = 0; // content area
    int GW = 0, GH = 0; // one state image of the glyph, 0 x 0 without a glyph
    int TW = 0, TH = 0; // the caption as measured, 0 x 0 when empty
    TButtonLayout Layout = blGlyphLeft;
    int Margin = -1;  // -1: centre the glyph-and-caption block
    int Spacing = 4;  // -1: spread the free space evenly
};

// Positions relative to the content area's top-left corner.
struct TBtnLayoutOut {
    int GlyphX = 0, GlyphY = 0;
    int TextX = 0, TextY = 0;
    bool operator==(const TBtnLayoutOut&) const = default;
};

// Every division truncates toward zero (C++ '/' on int), which the positions
// of odd-sized content rely on.
constexpr TBtnLayoutOut LayoutGlyphAndCaption(const TBtnLayoutIn& In)
{
    TBtnLayoutOut Out;
    const bool Across = In.Layout == blGlyphLeft || In.Layout == blGlyphRight;
    if (Across) {
        Out.GlyphY = (In.CH - In.GH + 1) / 2;
        Out.TextY = (In.CH - In.TH + 1) / 2;
    } else {
        Out.GlyphX = (In.CW - In.GW + 1) / 2;
        Out.TextX = (In.CW - In.TW + 1) / 2;
    }
    const int C = Across ? In.CW : In.CH;
    const int G = Across ? In.GW : In.GH;
    const int T = Across ? In.TW : In.TH;

    int Margin = In.Margin;
    int Spacing = In.Spacing;
    // With only one of the two there is nothing to space apart.
    if (In.TW == 0 || In.GW == 0)
        Spacing = 0;
    if (Margin == -1) {
        if (Spacing == -1) {
            Margin = (C - (G + T)) / 3;
            Spacing = Margin;
        } else {
            Margin = (C - (G + Spacing + T) + 1) / 2;
        }
    } else if (Spacing == -1) {
        Spacing = ((C - Margin - G) - T) / 2;
    }

    switch (In.Layout) {
    case blGlyphLeft:
        Out.GlyphX = Margin;
        Out.TextX = Out.GlyphX + In.GW + Spacing;
        break;
    case blGlyphRight:
        Out.GlyphX = In.CW - Margin - In.GW;
        Out.TextX = Out.GlyphX - Spacing - In.TW;
        break;
    case blGlyphTop:
        Out.GlyphY = Margin;
        Out.TextY = Out.GlyphY + In.GH + Spacing;
        break;
    case blGlyphBottom:
        Out.GlyphY = In.CH - Margin - In.GH;
        Out.TextY = Out.GlyphY - Spacing - In.TH;
        break;
    }
    return Out;
}
