#include "ui/print/PrinterDevice.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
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
    : m_ownedPrinter(std::move(printer)), m_printer(m_ownedPrinter.get()), m_metrics(m_font, m_printer)
{
}

PrinterDevice::PrinterDevice(QPrinter& printer) : m_printer(&printer), m_metrics(m_font, m_printer) {}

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
    m_metrics = QFontMetrics(m_font, m_printer);
}

PrintTextMetrics PrinterDevice::textMetrics()
{
    return {m_metrics.height(), std::max(0, m_metrics.leading())};
}

bool PrinterDevice::fits(QStringView text, qsizetype count, int maxWidth) const
{
    // Only the prefix is handed over: Qt lays out the whole string it is
    // given, even when asked for the width of its start.
    return m_metrics.horizontalAdvance(printable(text.left(count).toString())) <= maxWidth;
}

int PrinterDevice::fittedCount(QStringView text, int maxWidth)
{
    // The widest prefix that fits, found from a guess by the average
    // character width: the gap is doubled until it brackets the answer and
    // then halved, so the work follows what fits on a line, never the length
    // of the rest of the source line.
    const qsizetype len = text.size();
    if (len == 0)
        return 0;
    const int average = std::max(1, m_metrics.averageCharWidth());
    qsizetype guess = std::clamp<qsizetype>(maxWidth / average, 1, len);
    qsizetype lo = 0, hi = 0; // lo fits, hi does not
    qsizetype step = std::max<qsizetype>(guess / 8, 4);
    if (fits(text, guess, maxWidth)) {
        lo = guess;
        for (;;) {
            if (lo == len)
                return int(len);
            const qsizetype next = std::min(len, lo + step);
            if (!fits(text, next, maxWidth)) {
                hi = next;
                break;
            }
            lo = next;
            step *= 2;
        }
    } else {
        hi = guess;
        for (;;) {
            const qsizetype next = std::max<qsizetype>(0, hi - step);
            if (next == 0 || fits(text, next, maxWidth)) {
                lo = next;
                break;
            }
            hi = next;
            step *= 2;
        }
    }
    while (hi - lo > 1) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (fits(text, mid, maxWidth))
            lo = mid;
        else
            hi = mid;
    }
    return int(lo);
}

void PrinterDevice::textOut(int x, int y, const QString& text)
{
    if (m_pages.empty())
        m_pages.emplace_back();
    m_pages.back().push_back({QPoint(x, y), printable(text), m_font});
}

bool PrinterDevice::startDoc(const QString& docName)
{
    m_error.clear();
    if (m_inDoc)
        return false;
    if (m_printer->outputFormat() == QPrinter::PdfFormat && m_printer->outputFileName().isEmpty()) {
        m_error = QCoreApplication::translate("PrinterDevice", "No file was chosen for the PDF output.");
        return false;
    }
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

QString PrinterDevice::outputFailure() const
{
    if (m_printer->outputFormat() == QPrinter::PdfFormat) {
        // Qt does not say why; the file opened the way it opens it does.
        const QString file = m_printer->outputFileName();
        const bool existed = QFile::exists(file);
        QFile probe(file);
        QString reason = QCoreApplication::translate("PrinterDevice", "the output failed");
        if (!probe.open(QIODevice::Append))
            reason = probe.errorString();
        else if (!existed)
            probe.remove();
        return QCoreApplication::translate("PrinterDevice", "Cannot write the PDF file %1: %2.").arg(file, reason);
    }
    return QCoreApplication::translate("PrinterDevice", "The printer %1 could not print the document.")
        .arg(m_printer->printerName());
}

bool PrinterDevice::endDoc()
{
    if (!m_inDoc)
        return false;
    m_inDoc = false;
    const std::vector<std::vector<SpooledPiece>> pages = std::move(m_pages);
    m_pages.clear();
    QPainter p;
    if (!p.begin(m_printer)) {
        m_error = outputFailure();
        return false;
    }
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);
    bool ok = true;
    for (std::size_t page = 0; page < pages.size() && ok; ++page) {
        if (page > 0)
            ok = m_printer->newPage();
        for (const SpooledPiece& piece : pages[page]) {
            p.setFont(piece.font);
            // Pieces are placed by the top of their cell; Qt draws at the baseline.
            p.drawText(piece.pos + QPoint(0, p.fontMetrics().ascent()), piece.text);
        }
    }
    ok = p.end() && ok && m_printer->printerState() != QPrinter::Error;
    if (!ok)
        m_error = outputFailure();
    return ok;
}

void PrinterDevice::abortDoc()
{
    // Nothing has reached the printer yet, so dropping the pages is the abort.
    m_pages.clear();
    m_inDoc = false;
}

namespace {

// The system's print dialog, opened on the choice in force. Qt's dialog moves
// its printer to the system's default queue while it builds itself, and so it
// would open on that queue (and its paper) rather than on a PDF file or
// another queue chosen before; the choice is put back just before it shows.
class PrinterSetupDialog : public QPrintDialog {
public:
    PrinterSetupDialog(QPrinter* printer, QWidget* owner, std::optional<PrinterChoice> shown)
        : QPrintDialog(printer, owner), m_shown(std::move(shown))
    {
    }

    void setVisible(bool visible) override
    {
        if (visible && m_shown)
            applyChoice(*m_shown, *printer());
        QPrintDialog::setVisible(visible);
        if (!visible || !m_shown)
            return;
        auto* printers = findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!printers)
            return;
        if (m_shown->toPdf) {
            // The file item is the last one.
            printers->setCurrentIndex(printers->count() - 1);
            if (file)
                file->setText(m_shown->outputFile);
        } else {
            const int i = printers->findText(m_shown->printerName);
            if (i >= 0)
                printers->setCurrentIndex(i);
        }
        // Changing the item gives the printer that queue's defaults: the
        // paper and orientation of the choice go back on it.
        if (m_shown->layout.isValid())
            printer()->setPageLayout(m_shown->layout);
        m_shown.reset(); // once: a second showing keeps what the user did
    }

private:
    std::optional<PrinterChoice> m_shown;
};

} // namespace

bool choosePrinter(bool showDialog, QWidget* owner)
{
    if (!showDialog) {
        const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
        if (defaultPrinter.isNull())
            return false;
        QPrinter p(defaultPrinter, QPrinter::HighResolution);
        keptPrinter = choiceFrom(p);
        return true;
    }
    QPrinter p(QPrinter::HighResolution);
    if (keptPrinter)
        applyChoice(*keptPrinter, p);
    PrinterSetupDialog dlg(&p, owner, keptPrinter);
    dlg.setWindowTitle(QCoreApplication::translate("PrinterDevice", "Quillet - Printer Setup"));
    // Setup only: the printer, a PDF file, the paper and its orientation; no
    // page range, the job prints the whole note.
    dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The dialog chooses, it does not print.
    if (auto* box = dlg.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QCoreApplication::translate("PrinterDevice", "OK"));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    keptPrinter = choiceFrom(p);
    return true;
}

void setPrinterForRun(const QPrinter& settings) { keptPrinter = choiceFrom(settings); }

void forgetPrinter() { keptPrinter.reset(); }

std::unique_ptr<QPrinter> openChosenPrinter()
{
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
    return p;
}

std::unique_ptr<PrintDevice> openPrinterContext(bool infoOnly)
{
    (void)infoOnly;
    std::unique_ptr<QPrinter> p = openChosenPrinter();
    if (!p)
        return nullptr;
    return std::make_unique<PrinterDevice>(std::move(p));
}

PrinterMetrics defaultPageMetrics()
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    const bool inches = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    p->setPageSize(QPageSize(inches ? QPageSize::Letter : QPageSize::A4));
    PrinterDevice dev(std::move(p));
    return readPrinterMetrics(dev);
}
