// The margins of the page setup dialog as text: shown in inches, centimetres
// or printer pixels, and read back from what the user typed. Margins are kept
// in printer pixels; the unit is only how they are shown.
#pragma once
#include "print/NPrint.h"

#include <QString>
#include <cstdint>

// Index of the unit list; any other index (no selection) shows pixels.
enum TMarginUnit { muInches = 0, muCentimeters = 1, muPixels = 2 };

// The digits and points of S, in order; "0.0" when none are left.
QString KeepDecimalChars(const QString& S);
// The digits of S before its first point; "0" when none are left.
QString KeepIntegerDigits(const QString& S);

// A margin of Pixels as its edit shows it: two decimals with a point in inches
// and centimetres, a whole number in pixels. Horizontal margins (left, right)
// convert with DpiX, the others with DpiY.
QString MarginText(const TPrinterMetrics& M, int32_t Pixels, bool Horizontal, int Unit);

struct TMarginRead {
    int32_t Pixels = 0;
    QString Error; // empty when the text could be read
    bool Ok() const { return Error.isEmpty(); }
};

// Reads a margin typed in Unit. Signs, letters and blanks are dropped first,
// so a margin read here is never negative; a text that still is no number
// ("1.2.3", or more pixels than 32 bits hold) gives the message for the user.
TMarginRead ReadMargin(const TPrinterMetrics& M, const QString& Text, bool Horizontal, int Unit);
