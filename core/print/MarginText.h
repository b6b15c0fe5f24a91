// The margins of the page setup dialog as text: shown in inches, centimetres
// or printer pixels, and read back from what the user typed. Margins are kept
// in printer pixels; the unit is only how they are shown.
#pragma once
#include "core/print/PrintJob.h"

#include <QString>
#include <cstdint>

// Index of the unit list; any other index (no selection) shows pixels.
namespace MarginUnit {
constexpr int Inches = 0;
constexpr int Centimeters = 1;
constexpr int Pixels = 2;
} // namespace MarginUnit

// The digits and points of S, in order; "0.0" when none are left.
QString keepDecimalChars(const QString& s);
// The digits of S before its first point; "0" when none are left.
QString keepIntegerDigits(const QString& s);

// A margin of pixels as its edit shows it: two decimals with a point in inches
// and centimetres, a whole number in pixels. Horizontal margins (left, right)
// convert with dpiX, the others with dpiY.
QString marginText(const PrinterMetrics& m, int32_t pixels, bool horizontal, int unit);

struct MarginRead {
    int32_t pixels = 0;
    QString error; // empty when the text could be read
    bool ok() const { return error.isEmpty(); }
};

// Reads a margin typed in unit. Signs, letters and blanks are dropped first,
// so a margin read here is never negative; a text that still is no number
// ("1.2.3", or more pixels than 32 bits hold) gives the message for the user.
MarginRead readMargin(const PrinterMetrics& m, const QString& text, bool horizontal, int unit);
