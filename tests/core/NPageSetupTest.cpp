// Margins as the page setup dialog shows and reads them.
#include "ui/dialogs/NPageSetup.h"
#include <gtest/gtest.h>

namespace {

// Checks the text filters and unit conversions behind the margin fields of the page setup dialog.
// Margins are held in printer pixels: MarginText turns them into inches, centimetres or pixels to
// show, and ReadMargin filters the typed text and converts it back or returns an error message.
// Both use the resolution of the margin's own axis, so the printers built here can differ in X and
// Y.
TPrinterMetrics Metrics(int DpiX, int DpiY)
{
    TPrinterMetrics M;
    M.DpiX = DpiX;
    M.DpiY = DpiY;
    return M;
}

TEST(PageSetupText, FiltersKeepOnlyWhatANumberIsMadeOf)
{
    // Both filters drop signs and commas, so "2,5" becomes 25 and not 2.5. The integer filter also
    // stops at the first point. With nothing left they give "0.0" and "0", but a lone point is
    // enough for the decimal filter to keep it.
    struct Case { const char* Text; const char* Decimal; const char* Integer; } Cases[] = {
        {"2,5", "25", "25"},        {"-1", "1", "1"},         {"abc", "0.0", "0"},
        {"", "0.0", "0"},           {"12.7", "12.7", "12"},   {"1,000", "1000", "1000"},
        {" 0.5 in", "0.5", "0"},    {".5", ".5", "0"},        {"1.2.3", "1.2.3", "1"},
        {"x.", ".", "0"},           {"\u00BD 3", "3", "3"},   {"\u0663", "0.0", "0"}, // Arabic-Indic three is no ASCII digit
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(KeepDecimalChars(QString::fromUtf8(C.Text)), QString::fromLatin1(C.Decimal));
        EXPECT_EQ(KeepIntegerDigits(QString::fromUtf8(C.Text)), QString::fromLatin1(C.Integer));
    }
}

TEST(PageSetupText, MarginsShowWithTwoDecimalsAndAPointOrAsWholePixels)
{
    const TPrinterMetrics M = Metrics(600, 300);
    struct Case { int32_t Pixels; bool Horizontal; int Unit; const char* Shown; } Cases[] = {
        {300, true, muInches, "0.50"},       {300, false, muInches, "1.00"},
        {100, true, muInches, "0.17"},       {7200, true, muInches, "12.00"},
        {300, true, muCentimeters, "1.27"},  {300, false, muCentimeters, "2.54"},
        {1234567, true, muInches, "2057.61"}, // no group separators
        {-300, true, muInches, "-0.50"},
        {102, true, muPixels, "102"},        {-1, false, muPixels, "-1"},
        {150, true, -1, "150"},              {150, true, 7, "150"}, // no selection: pixels
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Pixels) + " unit " + std::to_string(C.Unit));
        EXPECT_EQ(MarginText(M, C.Pixels, C.Horizontal, C.Unit), QString::fromLatin1(C.Shown));
    }
    EXPECT_EQ(MarginText(TPrinterMetrics{}, 300, true, muInches), "0.00"); // no printer
}

TEST(PageSetupText, ReadingConvertsWithTheAxisOfTheMarginOrGivesTheUsersMessage)
{
    const TPrinterMetrics M = Metrics(600, 300);
    // The filter runs before the conversion and the error quotes its result, so "x." is reported
    // as '.'. Numbers that are too large depend on the unit: inches stop at 2147483647, pixels
    // give an error. 0.17 inches read as 0.17 * 600 = 102 pixels, so a margin of 100, which shows
    // as 0.17, does not read back as 100.
    struct Case { const char* Text; bool Horizontal; int Unit; int32_t Pixels; const char* Error; } Cases[] = {
        {"0.17", true, muInches, 102, ""},
        {"0.17", false, muInches, 51, ""},
        {"2,5", true, muInches, 15000, ""},
        {"letters", true, muInches, 0, ""},
        {"-1", true, muInches, 600, ""},
        {"5.", true, muInches, 3000, ""},
        {"2.54", true, muCentimeters, 600, ""},
        {"0", true, muCentimeters, 0, ""},
        {"12.7", true, muPixels, 12, ""},
        {"1,000", false, muPixels, 1000, ""},
        {"2147483647", true, muPixels, 2147483647, ""},
        {"1e9", true, -1, 19, ""}, // no selection reads pixels
        {"99999999999999999999999999999999999999999999", true, muInches, 2147483647, ""},
        {"1.2.3", true, muInches, 0, "'1.2.3' is not a valid floating point value"},
        {"x.", true, muCentimeters, 0, "'.' is not a valid floating point value"},
        {"2147483648", true, muPixels, 0, "'2147483648' is not a valid integer value"},
        {"-99,999,999,999", true, muPixels, 0, "'99999999999' is not a valid integer value"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Text) + " unit " + std::to_string(C.Unit));
        const TMarginRead R = ReadMargin(M, QString::fromLatin1(C.Text), C.Horizontal, C.Unit);
        EXPECT_EQ(R.Error, QString::fromLatin1(C.Error));
        // Pixels is compared only after a successful read; the 0 in the error rows is not checked.
        if (R.Ok()) {
            EXPECT_EQ(R.Pixels, C.Pixels);
        }
    }
    // Without a printer inches and centimetres read as 0, whatever was typed.
    EXPECT_EQ(ReadMargin(TPrinterMetrics{}, "3.5", true, muInches).Pixels, 0);
    EXPECT_EQ(ReadMargin(TPrinterMetrics{}, "3.5", false, muCentimeters).Pixels, 0);
}

} // namespace
