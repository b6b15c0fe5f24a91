// Printing a note: printer geometry, margins and their units, word wrap,
// pagination and the print job itself. Everything here works against the
// abstract TPrintDevice, so layout is exact and testable without a printer.
#pragma once
#include "storage/NOptions.h"
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Geometry of the printer opened last, in printer pixels.
struct TPrinterMetrics {
    int32_t DpiX = 0, DpiY = 0;
    int32_t PrintableWidth = 0, PrintableHeight = 0;
    int32_t PageWidth = 0, PageHeight = 0;
    int32_t OffsetX = 0, OffsetY = 0; // page edge to the printable area
    int32_t UnprintableRight = 0, UnprintableBottom = 0;
    bool operator==(const TPrinterMetrics&) const = default;
};

// The font the job asks the printer for. Height is negative: a character
// height in device pixels, as font mapping expects it.
struct TPrintFont {
    QString Face;
    int32_t Height = 0;
    int32_t Weight = 400; // 700 bold
    bool Italic = false, Underline = false, StrikeOut = false;
    bool operator==(const TPrintFont&) const = default;
};

struct TPrintTextMetrics {
    int32_t Height = 0;          // ascent + descent
    int32_t ExternalLeading = 0; // extra space the font wants between lines
};

// A printer as the job sees it. Coordinates are device pixels with the origin
// at the top-left corner of the printable area.
class TPrintDevice {
public:
    virtual ~TPrintDevice() = default;
    virtual QSize Resolution() = 0;    // pixels per inch, x and y
    virtual QSize PrintableArea() = 0;
    virtual QSize PhysicalPage() = 0;  // zero when the printer does not say
    virtual QPoint PrintingOffset() = 0; // likewise
    // Creates the font and makes it the one text is measured and drawn with.
    virtual void SelectFont(const TPrintFont& Font) = 0;
    virtual TPrintTextMetrics TextMetrics() = 0;
    // How many leading characters of Text fit into MaxWidth pixels.
    virtual int FittedCount(const QString& Text, int MaxWidth) = 0;
    // Draws Text with its cell's top-left corner at (X, Y).
    virtual void TextOut(int X, int Y, const QString& Text) = 0;
    // False when the document cannot be started; nothing else is then called.
    virtual bool StartDoc(const QString& DocName) = 0;
    virtual void StartPage() = 0;
    virtual void EndPage() = 0;
    virtual void EndDoc() = 0;
    virtual void AbortDoc() = 0;
};

// What the job shows while it runs. The job asks about a cancel once before
// each line it sets.
class TPrintProgress {
public:
    virtual ~TPrintProgress() = default;
    virtual void Open(int Total) = 0;
    virtual void Update(int Current, int Total) = 0;
    virtual bool CancelRequested() = 0;
    virtual void Close() = 0;
};

TPrinterMetrics ReadPrinterMetrics(TPrintDevice& Device);

// Margins are left, top, right, bottom in printer pixels from the page edges;
// a left margin below 0 means none were set, and all four become half an inch.
// No margin ends up inside the border the printer cannot print on.
void ResolveMargins(const TPrinterMetrics& M, int32_t (&Margins)[4]);
// The print rectangle in the printable area's coordinates, from resolved margins.
TRect32 MarginsToPrintRect(const TPrinterMetrics& M, const int32_t (&Margins)[4]);

// Pixel results are rounded to the nearest integer, halves to the even one,
// and kept within 32 bits.
int32_t InchesToPixelsX(const TPrinterMetrics& M, float Inches);
int32_t InchesToPixelsY(const TPrinterMetrics& M, float Inches);
int32_t CmToPixelsX(const TPrinterMetrics& M, float Cm); // 0 for cm <= 0
int32_t CmToPixelsY(const TPrinterMetrics& M, float Cm);
float PixelsToInchesX(const TPrinterMetrics& M, int32_t Pixels); // 0 for dpi <= 0
float PixelsToInchesY(const TPrinterMetrics& M, int32_t Pixels);
float PixelsToCmX(const TPrinterMetrics& M, int32_t Pixels);
float PixelsToCmY(const TPrinterMetrics& M, int32_t Pixels);

// The print font of the options on a printer of this resolution.
TPrintFont PrintFontFor(const TOptPrn& Opt, const TPrinterMetrics& M);

using TFittedCount = std::function<int(const QString& Text, int MaxWidth)>;

// Length of the next piece of Pending on a line LineWidth pixels wide: what
// fits, cut after the last break character when the rest does not fit. A
// piece is never empty (while Pending is not), so every line gets printed.
qsizetype NextPieceLength(const QString& Pending, int LineWidth, const TFittedCount& Fitted);

// The note's lines as they will print: CR LF, LF and a lone CR end a line, a
// line end at the very end adds no empty line, and the whole file is read as
// UTF-8 when it is valid UTF-8, else as Windows-1252. A missing file is
// created empty first. Throws ENoteFile when the file cannot be made or read.
std::vector<QString> ReadPrintLines(const std::string& Path);

enum class TPrintOutcome { NoPrinter, Printed, Cancelled };

// Sets Lines on Device (none: nothing is printed) in the print font inside the
// margins of Opt, under the document name "Quillet - " + Caption.
TPrintOutcome PrintLines(const std::vector<QString>& Lines, const std::string& Caption,
                         const TOptPrn& Opt, TPrintDevice* Device, TPrintProgress& Progress);

// The whole job for one note file: ReadPrintLines, then PrintLines.
TPrintOutcome PrintNoteFile(const std::string& Path, const std::string& Caption,
                            const TOptPrn& Opt, TPrintDevice* Device, TPrintProgress& Progress);
