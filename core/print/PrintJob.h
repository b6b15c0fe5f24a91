// Printing a note: printer geometry, margins and their units, word wrap,
// pagination and the print job itself. Everything here works against the
// abstract PrintDevice, so layout is exact and testable without a printer.
#pragma once
#include "core/storage/OptionsFile.h"
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Geometry of the printer opened last, in printer pixels.
struct PrinterMetrics {
    int32_t dpiX = 0, dpiY = 0;
    int32_t printableWidth = 0, printableHeight = 0;
    int32_t pageWidth = 0, pageHeight = 0;
    int32_t offsetX = 0, offsetY = 0; // page edge to the printable area
    int32_t unprintableRight = 0, unprintableBottom = 0;
    bool operator==(const PrinterMetrics&) const = default;
};

// The font the job asks the printer for. height is negative: a character
// height in device pixels, as font mapping expects it.
struct PrintFont {
    QString face;
    int32_t height = 0;
    int32_t weight = 400; // 700 bold
    bool italic = false, underline = false, strikeOut = false;
    bool operator==(const PrintFont&) const = default;
};

struct PrintTextMetrics {
    int32_t height = 0;          // ascent + descent
    int32_t externalLeading = 0; // extra space the font wants between lines
};

// A printer as the job sees it. Coordinates are device pixels with the origin
// at the top-left corner of the printable area.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    virtual QSize resolution() = 0;    // pixels per inch, x and y
    virtual QSize printableArea() = 0;
    virtual QSize physicalPage() = 0;  // zero when the printer does not say
    virtual QPoint printingOffset() = 0; // likewise
    // Creates the font and makes it the one text is measured and drawn with.
    virtual void selectFont(const PrintFont& font) = 0;
    virtual PrintTextMetrics textMetrics() = 0;
    // How many leading characters of text fit into maxWidth pixels. Called
    // once for each printed line with the whole rest of a source line, so its
    // cost must follow what fits, not the length of text.
    virtual int fittedCount(QStringView text, int maxWidth) = 0;
    // Draws Text with its cell's top-left corner at (X, Y).
    virtual void textOut(int x, int y, const QString& text) = 0;
    // False when the document cannot be started; nothing else is then called.
    virtual bool startDoc(const QString& docName) = 0;
    virtual void startPage() = 0;
    virtual void endPage() = 0;
    // False when the output failed; errorString() then says why.
    virtual bool endDoc() = 0;
    virtual void abortDoc() = 0;
    // Why startDoc or endDoc failed, in the system's words where it gave any.
    virtual QString errorString() const { return {}; }
};

// What the job shows while it runs. The job asks about a cancel once before
// each line it sets.
class PrintProgress {
public:
    virtual ~PrintProgress() = default;
    virtual void open(int total) = 0;
    virtual void update(int current, int total) = 0;
    virtual bool cancelRequested() = 0;
    virtual void close() = 0;
};

// For a job laid out at once, with nothing to show and no way to cancel (the
// print preview's pages).
class NoPrintProgress : public PrintProgress {
public:
    void open(int) override {}
    void update(int, int) override {}
    bool cancelRequested() override { return false; }
    void close() override {}
};

PrinterMetrics readPrinterMetrics(PrintDevice& device);

// margins are left, top, right, bottom in printer pixels from the page edges;
// a left margin below 0 means none were set, and all four become half an inch.
// No margin ends up inside the border the printer cannot print on.
void resolveMargins(const PrinterMetrics& m, int32_t (&margins)[4]);
// The print rectangle in the printable area's coordinates, from resolved margins.
Rect32 marginsToPrintRect(const PrinterMetrics& m, const int32_t (&margins)[4]);

// Pixel results are rounded to the nearest integer, halves to the even one,
// and kept within 32 bits.
int32_t inchesToPixelsX(const PrinterMetrics& m, float inches);
int32_t inchesToPixelsY(const PrinterMetrics& m, float inches);
int32_t cmToPixelsX(const PrinterMetrics& m, float cm); // 0 for cm <= 0
int32_t cmToPixelsY(const PrinterMetrics& m, float cm);
float pixelsToInchesX(const PrinterMetrics& m, int32_t pixels); // 0 for dpi <= 0
float pixelsToInchesY(const PrinterMetrics& m, int32_t pixels);
float pixelsToCmX(const PrinterMetrics& m, int32_t pixels);
float pixelsToCmY(const PrinterMetrics& m, int32_t pixels);

// The print font of the options on a printer of this resolution.
PrintFont printFontFor(const PrintOptions& opt, const PrinterMetrics& m);

using FittedCountFunction = std::function<int(QStringView text, int maxWidth)>;

// Length of the next piece of pending on a line lineWidth pixels wide: what
// fits, cut after the last break character when the rest does not fit. A
// piece is never empty (while pending is not), so every line gets printed.
qsizetype nextPieceLength(QStringView pending, int lineWidth, const FittedCountFunction& fitted);

// Text split into lines as the job prints them: CR LF, LF and a lone CR end a
// line, and a line end at the very end adds no empty line.
std::vector<QString> splitPrintLines(const QString& text);

// The note's lines as they will print: CR LF, LF and a lone CR end a line, a
// line end at the very end adds no empty line, and the whole file is read as
// UTF-8 when it is valid UTF-8, else as Windows-1252. A missing file is
// created empty first. Throws NoteFileError when the file cannot be made or read.
std::vector<QString> readPrintLines(const std::string& path);

// Failed: the device could not start or finish the output (errorString() of
// the device says why); nothing, or not all of it, was printed.
enum class PrintOutcome { NoPrinter, Printed, Cancelled, Failed };

// The name of a note's print job: "Quillet - " + caption.
QString printJobName(const std::string& caption);

// Sets lines on device (none: nothing is printed) in the print font inside the
// margins of opt, under the document name printJobName(caption).
PrintOutcome printLines(const std::vector<QString>& lines, const std::string& caption,
                         const PrintOptions& opt, PrintDevice* device, PrintProgress& progress);

// The whole job for one note file: readPrintLines, then printLines.
PrintOutcome printNoteFile(const std::string& path, const std::string& caption,
                            const PrintOptions& opt, PrintDevice* device, PrintProgress& progress);
