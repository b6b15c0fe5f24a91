#include "core/print/PrintJob.h"

#include "core/platform/Encoding.h"
#include "core/platform/FileSystem.h"
#include "core/storage/NoteFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Nearest integer with halves to the even neighbour (the default rounding
// mode), clamped so huge typed margins cannot overflow.
int32_t roundPixels(double v)
{
    if (std::isnan(v))
        return 0;
    v = std::nearbyint(v);
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// The inputs are single precision; the arithmetic is not, so 0.17 in at
// 600 dpi is 102 px and not 101.99999.
int32_t inchesToPixels(float inches, int32_t dpi) { return roundPixels(double(inches) * dpi); }

int32_t cmToPixels(float cm, int32_t dpi) { return cm > 0 ? roundPixels(double(cm) / 2.54 * dpi) : 0; }

float pixelsToInches(int32_t pixels, int32_t dpi) { return dpi > 0 ? float(double(pixels) / dpi) : 0.0f; }

float pixelsToCm(int32_t pixels, int32_t dpi) { return dpi > 0 ? float(double(pixels) / dpi * 2.54) : 0.0f; }

// A * B / C with halves rounded away from zero; -1 when C is 0 or the result
// does not fit, as the classic font-height formula expects.
int32_t mulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    int64_t p = int64_t(a) * b;
    if (c < 0) {
        p = -p;
        c = -c;
    }
    int64_t r = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
    if (r > std::numeric_limits<int32_t>::max() || r < -std::numeric_limits<int32_t>::max())
        return -1;
    return int32_t(r);
}

bool isBreakChar(QChar c)
{
    switch (c.unicode()) {
    case u' ': case u'-': case u'/': case u'\\': case u',':
    case u'.': case u'?': case u'!': case u'\t':
        return true;
    default:
        return false;
    }
}

} // namespace

std::vector<QString> splitPrintLines(const QString& text)
{
    std::vector<QString> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.push_back(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.mid(start));
    return lines;
}

namespace {

// One running job: the device, its print rectangle and the line position.
class PrintJobCase {
public:
    PrintJobCase(PrintDevice& device, const PrintFont& font, const Rect32& rect)
        : dev(device), font(font), rect(rect) {}

    void beginPrintPage()
    {
        dev.startPage();
        dev.selectFont(font);
        y = rect.top;
    }
    void endPrintPage() { dev.endPage(); }

    bool run(const std::vector<QString>& lines, PrintProgress& progress)
    {
        const int total = int(lines.size());
        beginPrintPage();
        PrintTextMetrics tm = dev.textMetrics();
        // In 64 bits: margins typed or stored near the 32-bit limits put the
        // rectangle's edges there, and one more line must not overflow.
        const int64_t h = int64_t(tm.height) + tm.externalLeading;
        const int width = int(std::clamp<int64_t>(int64_t(rect.right) - rect.left + 1, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
        const FittedCountFunction fitted = [this](QStringView t, int w) { return dev.fittedCount(t, w); };
        bool cancelled = false;
        std::size_t next = 0;
        int printed = 0;
        // What is left of the current source line: a view into it that moves
        // on by each piece, so a long line is never copied or shifted.
        QStringView pending;
        while (next < lines.size() || !pending.isEmpty()) {
            // A page that holds nothing yet is never given up, so a print
            // rectangle lower than one line still gets one line a page.
            if (y > int64_t(rect.bottom) - h && y != rect.top) {
                endPrintPage();
                beginPrintPage();
            }
            if (progress.cancelRequested()) {
                cancelled = true;
                break;
            }
            if (pending.isEmpty()) {
                pending = lines[next++];
                progress.update(++printed, total);
            }
            if (!pending.isEmpty()) {
                const qsizetype k = nextPieceLength(pending, width, fitted);
                const QString piece = pending.left(k).toString();
                pending = pending.mid(k);
                // Either the page's first line or one that fits: within 32 bits.
                dev.textOut(rect.left, int(y), piece);
            }
            y += h;
        }
        endPrintPage();
        return cancelled;
    }

private:
    PrintDevice& dev;
    PrintFont font;
    Rect32 rect;
    int64_t y = 0;
};

// Closes the progress display however the job ends.
class ProgressGuard {
public:
    ProgressGuard(PrintProgress& p, int total) : progress(p) { progress.open(total); }
    ~ProgressGuard() { progress.close(); }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;

private:
    PrintProgress& progress;
};

} // namespace

PrinterMetrics readPrinterMetrics(PrintDevice& device)
{
    PrinterMetrics m;
    QSize dpi = device.resolution(), area = device.printableArea(), page = device.physicalPage();
    QPoint off = device.printingOffset();
    m.dpiX = dpi.width();
    m.dpiY = dpi.height();
    m.printableWidth = area.width();
    m.printableHeight = area.height();
    m.pageWidth = page.width();
    m.pageHeight = page.height();
    m.offsetX = off.x();
    m.offsetY = off.y();
    m.unprintableRight = m.pageWidth - m.offsetX - m.printableWidth;
    m.unprintableBottom = m.pageHeight - m.offsetY - m.printableHeight;
    return m;
}

void resolveMargins(const PrinterMetrics& m, int32_t (&margins)[4])
{
    // Only the left margin tells whether margins were ever set.
    if (margins[0] < 0) {
        margins[0] = margins[2] = inchesToPixelsX(m, 0.5f);
        margins[1] = margins[3] = inchesToPixelsY(m, 0.5f);
    }
    margins[0] = std::max(margins[0], m.offsetX);
    margins[1] = std::max(margins[1], m.offsetY);
    margins[2] = std::max(margins[2], m.unprintableRight);
    margins[3] = std::max(margins[3], m.unprintableBottom);
}

Rect32 marginsToPrintRect(const PrinterMetrics& m, const int32_t (&margins)[4])
{
    Rect32 r;
    r.left = margins[0] - m.offsetX;
    r.top = margins[1] - m.offsetY;
    r.right = m.printableWidth - (margins[2] - m.unprintableRight);
    r.bottom = m.printableHeight - (margins[3] - m.unprintableBottom);
    return r;
}

int32_t inchesToPixelsX(const PrinterMetrics& m, float inches) { return inchesToPixels(inches, m.dpiX); }
int32_t inchesToPixelsY(const PrinterMetrics& m, float inches) { return inchesToPixels(inches, m.dpiY); }
int32_t cmToPixelsX(const PrinterMetrics& m, float cm) { return cmToPixels(cm, m.dpiX); }
int32_t cmToPixelsY(const PrinterMetrics& m, float cm) { return cmToPixels(cm, m.dpiY); }
float pixelsToInchesX(const PrinterMetrics& m, int32_t pixels) { return pixelsToInches(pixels, m.dpiX); }
float pixelsToInchesY(const PrinterMetrics& m, int32_t pixels) { return pixelsToInches(pixels, m.dpiY); }
float pixelsToCmX(const PrinterMetrics& m, int32_t pixels) { return pixelsToCm(pixels, m.dpiX); }
float pixelsToCmY(const PrinterMetrics& m, int32_t pixels) { return pixelsToCm(pixels, m.dpiY); }

PrintFont printFontFor(const PrintOptions& opt, const PrinterMetrics& m)
{
    PrintFont f;
    f.face = bytesToScreen(opt.fontName);
    f.height = -mulDiv(opt.fontSize, m.dpiY, 72);
    f.weight = (opt.fontStyle & FontStyleBold) ? 700 : 400;
    f.italic = opt.fontStyle & FontStyleItalic;
    f.underline = opt.fontStyle & FontStyleUnderline;
    f.strikeOut = opt.fontStyle & FontStyleStrikeOut;
    return f;
}

qsizetype nextPieceLength(QStringView pending, int lineWidth, const FittedCountFunction& fitted)
{
    const qsizetype l = pending.size();
    if (l == 0)
        return 0;
    // At least one character per piece: a line where nothing fits would
    // otherwise never end.
    qsizetype f = std::clamp<qsizetype>(fitted(pending, lineWidth), 1, l);
    if (f < l) {
        for (qsizetype k = f; k > 0; --k)
            if (isBreakChar(pending[k - 1])) {
                f = k;
                break;
            }
    }
    // Never part the two halves of a surrogate pair.
    if (f < l && pending[f - 1].isHighSurrogate() && pending[f].isLowSurrogate())
        f = f > 1 ? f - 1 : f + 1;
    return f;
}

std::vector<QString> readPrintLines(const std::string& path)
{
    // The path's bytes go to the system unchanged, as for every note file.
    if (!pathExists(path) && replaceFileContents(path, std::string()) != 0)
        throw NoteFileError::cannotCreate(path);
    std::string bytes;
    if (readWholeFile(path, bytes) != 0)
        throw NoteFileError::cannotOpen(path);
    // Line ends are ASCII in both encodings, so the file is decoded whole and
    // split afterwards; one encoding holds for all its lines.
    return splitPrintLines(bytesToScreen(bytes));
}

PrintOutcome printLines(const std::vector<QString>& lines, const std::string& caption,
                         const PrintOptions& opt, PrintDevice* device, PrintProgress& progress)
{
    ProgressGuard guard(progress, int(lines.size()));
    if (!device)
        return PrintOutcome::NoPrinter;
    const PrinterMetrics m = readPrinterMetrics(*device);
    int32_t margins[4] = {opt.margins[0], opt.margins[1], opt.margins[2], opt.margins[3]};
    resolveMargins(m, margins);
    const Rect32 rect = marginsToPrintRect(m, margins);
    if (!device->startDoc(printJobName(caption)))
        return PrintOutcome::Failed;
    PrintJobCase job(*device, printFontFor(opt, m), rect);
    if (job.run(lines, progress)) {
        device->abortDoc();
        return PrintOutcome::Cancelled;
    }
    return device->endDoc() ? PrintOutcome::Printed : PrintOutcome::Failed;
}

QString printJobName(const std::string& caption) { return QStringLiteral("Quillet - ") + bytesToScreen(caption); }

PrintOutcome printNoteFile(const std::string& path, const std::string& caption,
                            const PrintOptions& opt, PrintDevice* device, PrintProgress& progress)
{
    return printLines(readPrintLines(path), caption, opt, device, progress);
}
