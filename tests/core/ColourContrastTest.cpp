// Contrast ratios as the accessibility guidelines give them for well-known
// pairs, and where the About box's fixed colours stop being readable.
#include "core/layout/ColourContrast.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourContrast, KnownPairsAndTheReadableLimit)
{
    const struct {
        const char* name;
        uint32_t text, background;
        double ratio; // the guidelines' own figure, where they give one
        bool readable;
    } cases[] = {
        {"black on white", 0x000000, 0xFFFFFF, 21.0, true},
        {"white on black, either way round", 0xFFFFFF, 0x000000, 21.0, true},
        {"a colour on itself", 0x336699, 0x336699, 1.0, false},
        {"grey 777777 on white", 0x777777, 0xFFFFFF, 4.48, true},
        {"navy on a light button face", 0x000080, 0xEFEFEF, 0, true},
        {"teal on a light button face", 0x008080, 0xEFEFEF, 0, true},
        {"teal on the classic button face", 0x008080, 0xD4D0C8, 0, true},
        {"navy on a dark button face", 0x000080, 0x353535, 0, false},
        {"teal on a dark button face", 0x008080, 0x353535, 0, false},
        {"light blue link on a dark button face", 0x2A82DA, 0x353535, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ratio > 0) {
            EXPECT_NEAR(contrastRatio(c.text, c.background), c.ratio, 0.01);
        }
        EXPECT_EQ(readableOn(c.text, c.background), c.readable);
    }
}

} // namespace
