#include "print/QtPrintDevice.h"
#include <QDialogButtonBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>

namespace {

// What Printer Setup hands on to later jobs; plain values, so nothing tied to
// the print system outlives the application object.
struct TPrinterChoice {
    bool ToPdf = false;
    QString PrinterName; // CUPS queue
    QString OutputFile;  // PDF file
    QPageLayout Layout;
    int Copies = 1;
    QPrinter::DuplexMode Duplex = QPrinter::DuplexNone;
    QPrinter::ColorMode Color = QPrinter::Color;
};

std::optional<TPrinterChoice> KeptPrinter;

TPrinterChoice ChoiceFrom(const QPrinter& P)
{
    TPrinterChoice C;
    C.ToPdf = P.outputFormat() == QPrinter::PdfFormat;
    C.PrinterName = C.ToPdf ? QString() : P.printerName();
    C.OutputFile = C.ToPdf ? P.outputFileName() : QString();
    C.Layout = P.pageLayout();
    C.Copies = P.copyCount();
    C.Duplex = P.duplex();
    C.Color = P.colorMode();
    return C;
}

void ApplyChoice(const TPrinterChoice& C, QPrinter& P)
{
    if (C.ToPdf) {
        P.setOutputFormat(QPrinter::PdfFormat);
        P.setOutputFileName(C.OutputFile);
    } else {
        P.setOutputFormat(QPrinter::NativeFormat);
        P.setPrinterName(C.PrinterName);
    }
    // Paper and orientation chosen in Printer Setup apply to the jobs too.
    if (C.Layout.isValid())
        P.setPageLayout(C.Layout);
    P.setCopyCount(C.Copies);
    P.setDuplex(C.Duplex);
    P.setColorMode(C.Color);
}

// Tabs are drawn like any other character, one blank wide, rather than
// stretched to a tab stop, and they measure the same.
QString Printable(const QString& Text)
{
    QString T = Text;
    T.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return T;
}

} // namespace

TQtPrintDevice::TQtPrintDevice(std::unique_ptr<QPrinter> Printer)
    : FPrinter(std::move(Printer)), FMetrics(FFont, FPrinter.get())
{
}

TQtPrintDevice::~TQtPrintDevice() = default;

QRect TQtPrintDevice::PaintRect() const { return FPrinter->pageRect(QPrinter::DevicePixel).toRect(); }

QRect TQtPrintDevice::PaperRect() const { return FPrinter->paperRect(QPrinter::DevicePixel).toRect(); }

QSize TQtPrintDevice::Resolution() { return {FPrinter->logicalDpiX(), FPrinter->logicalDpiY()}; }

QSize TQtPrintDevice::PrintableArea() { return PaintRect().size(); }

QSize TQtPrintDevice::PhysicalPage() { return PaperRect().size(); }

QPoint TQtPrintDevice::PrintingOffset() { return PaintRect().topLeft() - PaperRect().topLeft(); }

void TQtPrintDevice::SelectFont(const TPrintFont& Font)
{
    QFont F(Font.Face);
    // A negative height asks for the character height, which is Qt's pixel size.
    F.setPixelSize(std::max(1, std::abs(Font.Height)));
    F.setWeight(QFont::Weight(std::clamp(Font.Weight, 1, 1000)));
    F.setItalic(Font.Italic);
    F.setUnderline(Font.Underline);
    F.setStrikeOut(Font.StrikeOut);
    FFont = F;
    FMetrics = QFontMetrics(FFont, FPrinter.get());
}

TPrintTextMetrics TQtPrintDevice::TextMetrics()
{
    return {FMetrics.height(), std::max(0, FMetrics.leading())};
}

int TQtPrintDevice::FittedCount(const QString& Text, int MaxWidth)
{
    const QString T = Printable(Text);
    if (FMetrics.horizontalAdvance(T) <= MaxWidth)
        return int(T.size());
    // The widest prefix that fits: Lo fits, Hi does not.
    int Lo = 0, Hi = int(T.size());
    while (Hi - Lo > 1) {
        int Mid = Lo + (Hi - Lo) / 2;
        if (FMetrics.horizontalAdvance(T, Mid) <= MaxWidth)
            Lo = Mid;
        else
            Hi = Mid;
    }
    return Lo;
}

void TQtPrintDevice::TextOut(int X, int Y, const QString& Text)
{
    if (FPages.empty())
        FPages.emplace_back();
    FPages.back().push_back({QPoint(X, Y), Printable(Text), FFont});
}

bool TQtPrintDevice::StartDoc(const QString& DocName)
{
    if (FInDoc || (FPrinter->outputFormat() == QPrinter::PdfFormat && FPrinter->outputFileName().isEmpty()))
        return false;
    FPrinter->setDocName(DocName);
    FPages.clear();
    FInDoc = true;
    return true;
}

void TQtPrintDevice::StartPage()
{
    FPages.emplace_back();
}

void TQtPrintDevice::EndPage() {}

void TQtPrintDevice::EndDoc()
{
    if (!FInDoc)
        return;
    FInDoc = false;
    QPainter P;
    if (!P.begin(FPrinter.get())) {
        qWarning("Quillet: the printer could not be started");
        FPages.clear();
        return;
    }
    P.setPen(Qt::black);
    P.setBackgroundMode(Qt::TransparentMode);
    for (std::size_t Page = 0; Page < FPages.size(); ++Page) {
        if (Page > 0)
            FPrinter->newPage();
        for (const TPiece& Piece : FPages[Page]) {
            P.setFont(Piece.Font);
            // Pieces are placed by the top of their cell; Qt draws at the baseline.
            P.drawText(Piece.Pos + QPoint(0, P.fontMetrics().ascent()), Piece.Text);
        }
    }
    P.end();
    FPages.clear();
}

void TQtPrintDevice::AbortDoc()
{
    // Nothing has reached the printer yet, so dropping the pages is the abort.
    FPages.clear();
    FInDoc = false;
}

bool ChoosePrinter(bool ShowDialog, QWidget* Owner)
{
    if (!ShowDialog) {
        const QPrinterInfo Default = QPrinterInfo::defaultPrinter();
        if (Default.isNull())
            return false;
        QPrinter P(Default, QPrinter::HighResolution);
        KeptPrinter = ChoiceFrom(P);
        return true;
    }
    QPrinter P(QPrinter::HighResolution);
    if (KeptPrinter)
        ApplyChoice(*KeptPrinter, P);
    QPrintDialog Dlg(&P, Owner);
    Dlg.setWindowTitle(QStringLiteral("Quillet - Printer Setup"));
    // Setup only: the printer and its paper, no page range; the job prints the whole note.
    Dlg.setOptions(QAbstractPrintDialog::PrintToFile);
    // The dialog chooses, it does not print.
    if (auto* Box = Dlg.findChild<QDialogButtonBox*>())
        if (QPushButton* Ok = Box->button(QDialogButtonBox::Ok))
            Ok->setText(QStringLiteral("OK"));
    if (Dlg.exec() != QDialog::Accepted)
        return false;
    KeptPrinter = ChoiceFrom(P);
    return true;
}

void SetPrinterForRun(const QPrinter& Settings) { KeptPrinter = ChoiceFrom(Settings); }

void ForgetPrinter() { KeptPrinter.reset(); }

std::unique_ptr<TPrintDevice> OpenPrinterContext(bool InfoOnly)
{
    (void)InfoOnly;
    if (!KeptPrinter)
        ChoosePrinter(false, nullptr);
    if (!KeptPrinter)
        return nullptr;
    if (KeptPrinter->ToPdf ? KeptPrinter->OutputFile.isEmpty() : QPrinterInfo::printerInfo(KeptPrinter->PrinterName).isNull())
        return nullptr;
    auto P = std::make_unique<QPrinter>(QPrinter::HighResolution);
    ApplyChoice(*KeptPrinter, *P);
    if (!P->isValid())
        return nullptr;
    return std::make_unique<TQtPrintDevice>(std::move(P));
}
