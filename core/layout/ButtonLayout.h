// Where a push button puts its glyph and caption inside its content area. Kept
// free of widgets so the arithmetic can be checked on its own.
#pragma once

// Where the glyph stands relative to the caption.
enum class GlyphPlacement { Left, Right, Top, Bottom };

struct ButtonLayoutInput {
    int contentWidth = 0, contentHeight = 0; // content area
    int glyphWidth = 0, glyphHeight = 0; // one state image of the glyph, 0 x 0 without a glyph
    int textWidth = 0, textHeight = 0; // the caption as measured, 0 x 0 when empty
    GlyphPlacement layout = GlyphPlacement::Left;
    int margin = -1;  // -1: centre the glyph-and-caption block
    int spacing = 4;  // -1: spread the free space evenly
};

// Positions relative to the content area's top-left corner.
struct ButtonLayoutResult {
    int glyphX = 0, glyphY = 0;
    int textX = 0, textY = 0;
    bool operator==(const ButtonLayoutResult&) const = default;
};

// Every division truncates toward zero (C++ '/' on int), which the positions
// of odd-sized content rely on.
constexpr ButtonLayoutResult layoutGlyphAndCaption(const ButtonLayoutInput& in)
{
    ButtonLayoutResult out;
    const bool across = in.layout == GlyphPlacement::Left || in.layout == GlyphPlacement::Right;
    if (across) {
        out.glyphY = (in.contentHeight - in.glyphHeight + 1) / 2;
        out.textY = (in.contentHeight - in.textHeight + 1) / 2;
    } else {
        out.glyphX = (in.contentWidth - in.glyphWidth + 1) / 2;
        out.textX = (in.contentWidth - in.textWidth + 1) / 2;
    }
    const int c = across ? in.contentWidth : in.contentHeight;
    const int g = across ? in.glyphWidth : in.glyphHeight;
    const int t = across ? in.textWidth : in.textHeight;

    int margin = in.margin;
    int spacing = in.spacing;
    // With only one of the two there is nothing to space apart.
    if (in.textWidth == 0 || in.glyphWidth == 0)
        spacing = 0;
    if (margin == -1) {
        if (spacing == -1) {
            margin = (c - (g + t)) / 3;
            spacing = margin;
        } else {
            margin = (c - (g + spacing + t) + 1) / 2;
        }
    } else if (spacing == -1) {
        spacing = ((c - margin - g) - t) / 2;
    }

    switch (in.layout) {
    case GlyphPlacement::Left:
        out.glyphX = margin;
        out.textX = out.glyphX + in.glyphWidth + spacing;
        break;
    case GlyphPlacement::Right:
        out.glyphX = in.contentWidth - margin - in.glyphWidth;
        out.textX = out.glyphX - spacing - in.textWidth;
        break;
    case GlyphPlacement::Top:
        out.glyphY = margin;
        out.textY = out.glyphY + in.glyphHeight + spacing;
        break;
    case GlyphPlacement::Bottom:
        out.glyphY = in.contentHeight - margin - in.glyphHeight;
        out.textY = out.glyphY - spacing - in.textHeight;
        break;
    }
    return out;
}
