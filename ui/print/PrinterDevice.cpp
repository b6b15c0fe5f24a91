#include "ui/print/PrinterDevice.h"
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
struct PrinterChoice {
    bool toPdf = false;
    QString printerName; // CUPS queue
    QString outputFile;  // PDF file
    QPageLayout layout;
    int copies = 1;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPrinter::ColorMode color = QPrinter::Color;
};

std::optional<PrinterChoice> keptPrinter;

PrinterChoice choiceFrom(const QPrinter& p)
{
    PrinterChoice c;
    c.toPdf = p.outputFormat() == QPrinter::PdfFormat;
    c.printerName = c.toPdf ? QString() : p.printerName();
    c.outputFile = c.toPdf ? p.outputFileName() : QString();
    c.layout = p.pageLayout();
    c.copies = p.copyCount();
    c.duplex = p.duplex();
    c.color = p.colorMode();
    return c;
}

void applyChoice(const PrinterChoice& c, QPrinter& p)
{
    if (c.toPdf) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(c.outputFile);
    } else {
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(c.printerName);
    }
    // Paper and orientation chosen in Printer Setup apply to the jobs too.
    if (c.layout.isValid())
        p.setPageLayout(c.layout);
    p.setCopyCount(c.copies);
    p.setDuplex(c.duplex);
    p.setColorMode(c.color);
}

// Tabs are drawn like any other character, one blank wide, rather than
// stretched to a tab stop, and they measure the same.
QString printable(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return t;
}

} // namespace

PrinterDevice::PrinterDevice(std::unique_ptr<QPrinter> printer)
    : m_printer(std::move(printer)), m_metrics(m_font, m_printer.get())
{
}

PrinterDevice::~PrinterDevice() = default;

QRect PrinterDevice::paintRect() const { return m_printer->pageRect(QPrinter::DevicePixel).toRect(); }

QRect PrinterDevice::paperRect() const { return m_printer->paperRect(QPrinter::DevicePixel).toRect(); }

QSize PrinterDevice::resolution() { return {m_printer->logicalDpiX(), m_printer->logicalDpiY()}; }

QSize PrinterDevice::printableArea() { return paintRect().size(); }

QSize PrinterDevice::physicalPage() { return paperRect().size(); }

QPoint PrinterDevice::printingOffset() { return paintRect().topLeft() - paperRect().topLeft(); }

void PrinterDevice::selectFont(const PrintFont& font)
{
    QFont f(font.face);
    // A negative height asks for the character height, which is Qt's pixel size.
    f.setPixelSize(std::max(1, std::abs(font.height)));
    f.setWeight(QFont::Weight(std::clamp(font.weight, 1, 1000)));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    m_font = f;
    m_metrics = QFontMetrics(m_font, m_printer.get());
}

PrintTextMetrics PrinterDevice::textMetrics()
{
    return {m_metrics.height(), std::max(0, m_metrics.leading())};
}

int PrinterDevice::fittedCount(const QString& text, int maxWidth)
{
    const QString t = printable(text);
    if (m_metrics.horizontalAdvance(t) <= maxWidth)
        return int(t.size());
    // The widest prefix that fits: lo fits, hi does not.
    int lo = 0, hi = int(t.size());
    while (hi - lo > 1) {
        int mid = lo + (hi - lo) / 2;
        if (m_metrics.horizontalAdvance(t, mid) <= maxWidth)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

void PrinterDevice::textOut(int x, int y, const QString& text)
{
    if (m_pages.empty())
        m_pages.emplace_back();
    m_pages.back().push_back({QPoint(x, y), printable(text), m_font});
}

bool PrinterDevice::startDoc(const QString& docName)
{
    if (m_inDoc || (m_printer->outputFormat() == QPrinter::PdfFormat && m_printer->outputFileName().isEmpty()))
        return false;
    m_printer->setDocName(docName);
    m_pages.clear();
    m_inDoc = true;
    return true;
}

void PrinterDevice::startPage()
{
    m_pages.emplace_back();
}

void PrinterDevice::endPage() {}

void PrinterDevice::endDoc()
{
    if (!m_inDoc)
        return;
    m_inDoc = false;
    QPainter p;
    if (!p.begin(m_printer.get())) {
        qWarning("Quillet: the printer could not be started");
        m_pages.clear();
        return;
    }
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);
    for (std::size_t page = 0; page < m_pages.size(); ++page) {
        if (page > 0)
            m_printer->newPage();
        for (const SpooledPiece& piece : m_pages[page]) {
            p.setFont(piece.font);
            // Pieces are placed by the top of their cell; Qt draws at the baseline.
            p.drawText(piece.pos + QPoint(0, p.fontMetrics().ascent()), piece.text);
        }
    }
    p.end();
    m_pages.clear();
}

void PrinterDevice::abortDoc()
{
    // Nothing has reached the printer yet, so dropping the pages is the abort.
    m_pages.clear();
    m_inDoc = false;
}

bool choosePrinter(bool showDialog, QWidget* owner)
{
    if (!showDialog) {
        const QPrinterInfo isDefaultButton = QPrinterInfo::defaultPrinter();
        if (isDefaultButton.isNull())
            return false;
        QPrinter p(isDefaultButton, QPrinter::HighResolution);
        keptPrinter = choiceFrom(p);
        return true;
    }
    QPrinter p(QPrinter::HighResolution);
    if (keptPrinter)
        applyChoice(*keptPrinter, p);
    QPrintDialog dlg(&p, owner);
    dlg.setWindowTitle(QStringLiteral("Quillet - Printer Setup"));
    // Setup only: the printer and its paper, no page range; the job prints the whole note.
    dlg.setOptions(QAbstractPrintDialog::PrintToFile);
    // The dialog chooses, it does not print.
    if (auto* box = dlg.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    keptPrinter = choiceFrom(p);
    return true;
}

void setPrinterForRun(const QPrinter& settings) { keptPrinter = choiceFrom(settings); }

void forgetPrinter() { keptPrinter.reset(); }

std::unique_ptr<PrintDevice> openPrinterContext(bool infoOnly)
{
    (void)infoOnly;
    if (!keptPrinter)
        choosePrinter(false, nullptr);
    if (!keptPrinter)
        return nullptr;
    if (keptPrinter->toPdf ? keptPrinter->outputFile.isEmpty() : QPrinterInfo::printerInfo(keptPrinter->printerName).isNull())
        return nullptr;
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    applyChoice(*keptPrinter, *p);
    if (!p->isValid())
        return nullptr;
    return std::make_unique<PrinterDevice>(std::move(p));
}
