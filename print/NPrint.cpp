#include "print/NPrint.h"
#include "platform/NEncoding.h"
#include "platform/NFileSys.h"
#include "storage/NNoteText.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Nearest integer with halves to the even neighbour (the default rounding
// mode), clamped so huge typed margins cannot overflow.
int32_t RoundPixels(double V)
{
    if (std::isnan(V))
        return 0;
    V = std::nearbyint(V);
    if (V >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (V <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(V);
}

// The inputs are single precision; the arithmetic is not, so 0.17 in at
// 600 dpi is 102 px and not 101.99999.
int32_t InchesToPixels(float Inches, int32_t Dpi) { return RoundPixels(double(Inches) * Dpi); }

int32_t CmToPixels(float Cm, int32_t Dpi) { return Cm > 0 ? RoundPixels(double(Cm) / 2.54 * Dpi) : 0; }

float PixelsToInches(int32_t Pixels, int32_t Dpi) { return Dpi > 0 ? float(double(Pixels) / Dpi) : 0.0f; }

float PixelsToCm(int32_t Pixels, int32_t Dpi) { return Dpi > 0 ? float(double(Pixels) / Dpi * 2.54) : 0.0f; }

// A * B / C with halves rounded away from zero; -1 when C is 0 or the result
// does not fit, as the classic font-height formula expects.
int32_t MulDiv(int32_t A, int32_t B, int32_t C)
{
    if (C == 0)
        return -1;
    int64_t P = int64_t(A) * B;
    if (C < 0) {
        P = -P;
        C = -C;
    }
    int64_t R = P >= 0 ? (P + C / 2) / C : (P - C / 2) / C;
    if (R > std::numeric_limits<int32_t>::max() || R < -std::numeric_limits<int32_t>::max())
        return -1;
    return int32_t(R);
}

bool IsBreakChar(QChar C)
{
    switch (C.unicode()) {
    case u' ': case u'-': case u'/': case u'\\': case u',':
    case u'.': case u'?': case u'!': case u'\t':
        return true;
    default:
        return false;
    }
}

std::vector<QString> SplitLines(const QString& Text)
{
    std::vector<QString> Lines;
    qsizetype Start = 0;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        QChar C = Text[I];
        if (C != u'\r' && C != u'\n')
            continue;
        Lines.push_back(Text.mid(Start, I - Start));
        if (C == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
            ++I;
        Start = I + 1;
    }
    if (Start < Text.size())
        Lines.push_back(Text.mid(Start));
    return Lines;
}

// One running job: the device, its print rectangle and the line position.
class TPrintJob {
public:
    TPrintJob(TPrintDevice& Device, const TPrintFont& Font, const TRect32& Rect)
        : Dev(Device), Font(Font), Rect(Rect) {}

    void BeginPrintPage()
    {
        Dev.StartPage();
        Dev.SelectFont(Font);
        Y = Rect.Top;
    }
    void EndPrintPage() { Dev.EndPage(); }

    bool Run(const std::vector<QString>& Lines, TPrintProgress& Progress)
    {
        const int Total = int(Lines.size());
        BeginPrintPage();
        TPrintTextMetrics TM = Dev.TextMetrics();
        // In 64 bits: margins typed or stored near the 32-bit limits put the
        // rectangle's edges there, and one more line must not overflow.
        const int64_t H = int64_t(TM.Height) + TM.ExternalLeading;
        const int Width = int(std::clamp<int64_t>(int64_t(Rect.Right) - Rect.Left + 1, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
        const TFittedCount Fitted = [this](const QString& T, int W) { return Dev.FittedCount(T, W); };
        bool Cancelled = false;
        std::size_t Next = 0;
        int Printed = 0;
        QString Pending;
        while (Next < Lines.size() || !Pending.isEmpty()) {
            // A page that holds nothing yet is never given up, so a print
            // rectangle lower than one line still gets one line a page.
            if (Y > int64_t(Rect.Bottom) - H && Y != Rect.Top) {
                EndPrintPage();
                BeginPrintPage();
            }
            if (Progress.CancelRequested()) {
                Cancelled = true;
                break;
            }
            if (Pending.isEmpty()) {
                Pending = Lines[Next++];
                Progress.Update(++Printed, Total);
            }
            if (!Pending.isEmpty()) {
                qsizetype K = NextPieceLength(Pending, Width, Fitted);
                QString Piece = Pending.left(K);
                Pending.remove(0, K);
                // Either the page's first line or one that fits: within 32 bits.
                Dev.TextOut(Rect.Left, int(Y), Piece);
            }
            Y += H;
        }
        EndPrintPage();
        return Cancelled;
    }

private:
    TPrintDevice& Dev;
    TPrintFont Font;
    TRect32 Rect;
    int64_t Y = 0;
};

// Closes the progress display however the job ends.
class TProgressGuard {
public:
    TProgressGuard(TPrintProgress& P, int Total) : Progress(P) { Progress.Open(Total); }
    ~TProgressGuard() { Progress.Close(); }
    TProgressGuard(const TProgressGuard&) = delete;
    TProgressGuard& operator=(const TProgressGuard&) = delete;

private:
    TPrintProgress& Progress;
};

} // namespace

TPrinterMetrics ReadPrinterMetrics(TPrintDevice& Device)
{
    TPrinterMetrics M;
    QSize Dpi = Device.Resolution(), Area = Device.PrintableArea(), Page = Device.PhysicalPage();
    QPoint Off = Device.PrintingOffset();
    M.DpiX = Dpi.width();
    M.DpiY = Dpi.height();
    M.PrintableWidth = Area.width();
    M.PrintableHeight = Area.height();
    M.PageWidth = Page.width();
    M.PageHeight = Page.height();
    M.OffsetX = Off.x();
    M.OffsetY = Off.y();
    M.UnprintableRight = M.PageWidth - M.OffsetX - M.PrintableWidth;
    M.UnprintableBottom = M.PageHeight - M.OffsetY - M.PrintableHeight;
    return M;
}

void ResolveMargins(const TPrinterMetrics& M, int32_t (&Margins)[4])
{
    // Only the left margin tells whether margins were ever set.
    if (Margins[0] < 0) {
        Margins[0] = Margins[2] = InchesToPixelsX(M, 0.5f);
        Margins[1] = Margins[3] = InchesToPixelsY(M, 0.5f);
    }
    Margins[0] = std::max(Margins[0], M.OffsetX);
    Margins[1] = std::max(Margins[1], M.OffsetY);
    Margins[2] = std::max(Margins[2], M.UnprintableRight);
    Margins[3] = std::max(Margins[3], M.UnprintableBottom);
}

TRect32 MarginsToPrintRect(const TPrinterMetrics& M, const int32_t (&Margins)[4])
{
    TRect32 R;
    R.Left = Margins[0] - M.OffsetX;
    R.Top = Margins[1] - M.OffsetY;
    R.Right = M.PrintableWidth - (Margins[2] - M.UnprintableRight);
    R.Bottom = M.PrintableHeight - (Margins[3] - M.UnprintableBottom);
    return R;
}

int32_t InchesToPixelsX(const TPrinterMetrics& M, float Inches) { return InchesToPixels(Inches, M.DpiX); }
int32_t InchesToPixelsY(const TPrinterMetrics& M, float Inches) { return InchesToPixels(Inches, M.DpiY); }
int32_t CmToPixelsX(const TPrinterMetrics& M, float Cm) { return CmToPixels(Cm, M.DpiX); }
int32_t CmToPixelsY(const TPrinterMetrics& M, float Cm) { return CmToPixels(Cm, M.DpiY); }
float PixelsToInchesX(const TPrinterMetrics& M, int32_t Pixels) { return PixelsToInches(Pixels, M.DpiX); }
float PixelsToInchesY(const TPrinterMetrics& M, int32_t Pixels) { return PixelsToInches(Pixels, M.DpiY); }
float PixelsToCmX(const TPrinterMetrics& M, int32_t Pixels) { return PixelsToCm(Pixels, M.DpiX); }
float PixelsToCmY(const TPrinterMetrics& M, int32_t Pixels) { return PixelsToCm(Pixels, M.DpiY); }

TPrintFont PrintFontFor(const TOptPrn& Opt, const TPrinterMetrics& M)
{
    TPrintFont F;
    F.Face = BytesToScreen(Opt.FontName);
    F.Height = -MulDiv(Opt.FontSize, M.DpiY, 72);
    F.Weight = (Opt.FontStyle & fsBold) ? 700 : 400;
    F.Italic = Opt.FontStyle & fsItalic;
    F.Underline = Opt.FontStyle & fsUnderline;
    F.StrikeOut = Opt.FontStyle & fsStrikeOut;
    return F;
}

qsizetype NextPieceLength(const QString& Pending, int LineWidth, const TFittedCount& Fitted)
{
    const qsizetype L = Pending.size();
    if (L == 0)
        return 0;
    // At least one character per piece: a line where nothing fits would
    // otherwise never end.
    qsizetype F = std::clamp<qsizetype>(Fitted(Pending, LineWidth), 1, L);
    if (F < L) {
        for (qsizetype K = F; K > 0; --K)
            if (IsBreakChar(Pending[K - 1])) {
                F = K;
                break;
            }
    }
    // Never part the two halves of a surrogate pair.
    if (F < L && Pending[F - 1].isHighSurrogate() && Pending[F].isLowSurrogate())
        F = F > 1 ? F - 1 : F + 1;
    return F;
}

std::vector<QString> ReadPrintLines(const std::string& Path)
{
    // The path's bytes go to the system unchanged, as for every note file.
    if (!PathExists(Path) && ReplaceFileContents(Path, std::string()) != 0)
        throw ENoteFile("Cannot create file " + Path);
    std::string Bytes;
    if (ReadWholeFile(Path, Bytes) != 0)
        throw ENoteFile("Cannot open file " + Path);
    // Line ends are ASCII in both encodings, so the file is decoded whole and
    // split afterwards; one encoding holds for all its lines.
    return SplitLines(BytesToScreen(Bytes));
}

TPrintOutcome PrintLines(const std::vector<QString>& Lines, const std::string& Caption,
                         const TOptPrn& Opt, TPrintDevice* Device, TPrintProgress& Progress)
{
    TProgressGuard Guard(Progress, int(Lines.size()));
    if (!Device)
        return TPrintOutcome::NoPrinter;
    const TPrinterMetrics M = ReadPrinterMetrics(*Device);
    int32_t Margins[4] = {Opt.Margins[0], Opt.Margins[1], Opt.Margins[2], Opt.Margins[3]};
    ResolveMargins(M, Margins);
    const TRect32 Rect = MarginsToPrintRect(M, Margins);
    if (!Device->StartDoc(QStringLiteral("Quillet - ") + BytesToScreen(Caption)))
        return TPrintOutcome::NoPrinter;
    TPrintJob Job(*Device, PrintFontFor(Opt, M), Rect);
    if (Job.Run(Lines, Progress)) {
        Device->AbortDoc();
        return TPrintOutcome::Cancelled;
    }
    Device->EndDoc();
    return TPrintOutcome::Printed;
}

TPrintOutcome PrintNoteFile(const std::string& Path, const std::string& Caption,
                            const TOptPrn& Opt, TPrintDevice* Device, TPrintProgress& Progress)
{
    return PrintLines(ReadPrintLines(Path), Caption, Opt, Device, Progress);
}
