// Margins as the page setup dialog shows and reads them.
#include "core/print/MarginText.h"
#include <gtest/gtest.h>

namespace {

// Sets just the two resolutions. The tests pass 600 across and 300 down, so a conversion that
// takes the wrong axis shows up as a wrong number.
PrinterMetrics metrics(int dpiX, int dpiY)
{
    PrinterMetrics m;
    m.dpiX = dpiX;
    m.dpiY = dpiY;
    return m;
}

// The decimal filter drops all but ASCII digits and points, so a comma or a minus sign vanishes:
// "2,5" becomes 25, not 2.5. The integer filter stops at the first point, hence "12.7" gives 12.
// When nothing is left they return "0.0" and "0".
TEST(PageSetupText, FiltersKeepOnlyWhatANumberIsMadeOf)
{
    // "x." leaves a lone point, which is not empty and so is not replaced by "0.0"; readMargin
    // reports it later as no number.
    struct Case { const char* text; const char* decimal; const char* integer; } cases[] = {
        {"2,5", "25", "25"},        {"-1", "1", "1"},         {"abc", "0.0", "0"},
        {"", "0.0", "0"},           {"12.7", "12.7", "12"},   {"1,000", "1000", "1000"},
        {" 0.5 in", "0.5", "0"},    {".5", ".5", "0"},        {"1.2.3", "1.2.3", "1"},
        {"x.", ".", "0"},           {"\u00BD 3", "3", "3"},   {"\u0663", "0.0", "0"}, // Arabic-Indic three is no ASCII digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(keepDecimalChars(QString::fromUtf8(c.text)), QString::fromLatin1(c.decimal));
        EXPECT_EQ(keepIntegerDigits(QString::fromUtf8(c.text)), QString::fromLatin1(c.integer));
    }
}

TEST(PageSetupText, MarginsShowWithTwoDecimalsAndAPointOrAsWholePixels)
{
    const PrinterMetrics m = metrics(600, 300);
    // Inches are pixels divided by the axis resolution: 100 / 600 = 0.1667, shown as 0.17.
    // Centimetres multiply that by 2.54, so 300 pixels across are 0.5 * 2.54 = 1.27.
    struct Case { int32_t pixels; bool horizontal; int unit; const char* shown; } cases[] = {
        {300, true, MarginUnit::Inches, "0.50"},       {300, false, MarginUnit::Inches, "1.00"},
        {100, true, MarginUnit::Inches, "0.17"},       {7200, true, MarginUnit::Inches, "12.00"},
        {300, true, MarginUnit::Centimeters, "1.27"},  {300, false, MarginUnit::Centimeters, "2.54"},
        {1234567, true, MarginUnit::Inches, "2057.61"}, // no group separators
        {-300, true, MarginUnit::Inches, "-0.50"},
        {102, true, MarginUnit::Pixels, "102"},        {-1, false, MarginUnit::Pixels, "-1"},
        {150, true, -1, "150"},              {150, true, 7, "150"}, // no selection: pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixels) + " unit " + std::to_string(c.unit));
        EXPECT_EQ(marginText(m, c.pixels, c.horizontal, c.unit), QString::fromLatin1(c.shown));
    }
    EXPECT_EQ(marginText(PrinterMetrics{}, 300, true, MarginUnit::Inches), "0.00"); // no printer
}

TEST(PageSetupText, ReadingConvertsWithTheAxisOfTheMarginOrGivesTheUsersMessage)
{
    const PrinterMetrics m = metrics(600, 300);
    // The text passes the filters first, so "2,5" inches is 25 * 600 = 15000 pixels and "1e9" in
    // pixels is 19. An error message quotes the filtered text, not the typed one. A huge value in
    // inches is clamped to 2147483647, whereas one pixel more than that is an error.
    struct Case { const char* text; bool horizontal; int unit; int32_t pixels; const char* error; } cases[] = {
        {"0.17", true, MarginUnit::Inches, 102, ""},
        {"0.17", false, MarginUnit::Inches, 51, ""},
        {"2,5", true, MarginUnit::Inches, 15000, ""},
        {"letters", true, MarginUnit::Inches, 0, ""},
        {"-1", true, MarginUnit::Inches, 600, ""},
        {"5.", true, MarginUnit::Inches, 3000, ""},
        {"2.54", true, MarginUnit::Centimeters, 600, ""},
        {"0", true, MarginUnit::Centimeters, 0, ""},
        {"12.7", true, MarginUnit::Pixels, 12, ""},
        {"1,000", false, MarginUnit::Pixels, 1000, ""},
        {"2147483647", true, MarginUnit::Pixels, 2147483647, ""},
        {"1e9", true, -1, 19, ""}, // no selection reads pixels
        {"99999999999999999999999999999999999999999999", true, MarginUnit::Inches, 2147483647, ""},
        {"1.2.3", true, MarginUnit::Inches, 0, "'1.2.3' is not a valid floating point value"},
        {"x.", true, MarginUnit::Centimeters, 0, "'.' is not a valid floating point value"},
        {"2147483648", true, MarginUnit::Pixels, 0, "'2147483648' is not a valid integer value"},
        {"-99,999,999,999", true, MarginUnit::Pixels, 0, "'99999999999' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        // The unit is part of the trace because the same text can stand in the table under more
        // than one unit.
        SCOPED_TRACE(std::string(c.text) + " unit " + std::to_string(c.unit));
        const MarginRead r = readMargin(m, QString::fromLatin1(c.text), c.horizontal, c.unit);
        EXPECT_EQ(r.error, QString::fromLatin1(c.error));
        // Pixels count only for a successful read; the 0 in the error rows is a filler that is not
        // compared.
        if (r.ok()) {
            EXPECT_EQ(r.pixels, c.pixels);
        }
    }
    // Without a printer inches and centimetres read as 0, whatever was typed.
    EXPECT_EQ(readMargin(PrinterMetrics{}, "3.5", true, MarginUnit::Inches).pixels, 0);
    EXPECT_EQ(readMargin(PrinterMetrics{}, "3.5", false, MarginUnit::Centimeters).pixels, 0);
}

} // namespace
