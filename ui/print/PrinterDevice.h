// The real printer behind the print job: a QPrinter (a CUPS queue or a PDF
// file), and the printer the user chose, kept until the program ends.
#pragma once
#include "core/print/PrintJob.h"
#include <QFont>
#include <QFontMetrics>
#include <QPrinter>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

// Pages are spooled and only reach the printer when the document ends, so
// a cancelled job sends nothing at all: Qt cannot take back a CUPS job once
// its painter has been started.
class PrinterDevice : public PrintDevice {
public:
    explicit PrinterDevice(std::unique_ptr<QPrinter> printer);
    // Draws on a printer someone else owns (the print preview's).
    explicit PrinterDevice(QPrinter& printer);
    ~PrinterDevice() override;
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    QPrinter& printer() { return *m_printer; }

    QSize resolution() override;
    QSize printableArea() override;
    QSize physicalPage() override;
    QPoint printingOffset() override;
    void selectFont(const PrintFont& font) override;
    PrintTextMetrics textMetrics() override;
    int fittedCount(QStringView text, int maxWidth) override;
    void textOut(int x, int y, const QString& text) override;
    bool startDoc(const QString& docName) override;
    void startPage() override;
    void endPage() override;
    bool endDoc() override;
    void abortDoc() override;
    QString errorString() const override { return m_error; }

private:
    struct SpooledPiece {
        QPoint pos;
        QString text;
        QFont font;
    };
    QRect paintRect() const;
    QRect paperRect() const;
    bool fits(QStringView text, qsizetype count, int maxWidth) const;
    QString outputFailure() const;

    std::unique_ptr<QPrinter> m_ownedPrinter;
    QPrinter* m_printer;
    QFont m_font;
    QFontMetrics m_metrics;
    std::vector<std::vector<SpooledPiece>> m_pages;
    bool m_inDoc = false;
    QString m_error;
};

// Printer Setup: with the dialog the user picks a CUPS printer or a PDF file,
// its paper and orientation, and the dialog opens on the choice in force;
// without it the system's default printer is taken. Returns false when
// nothing was chosen; what was kept before then stays.
bool choosePrinter(bool showDialog, QWidget* owner);
// Keeps the printer, output and paper of settings as the run's choice, as a
// confirmed Printer Setup would.
void setPrinterForRun(const QPrinter& settings);
// Drops the choice, as at start.
void forgetPrinter();
// A device for the chosen printer (the default one when none was chosen yet),
// or none when there is no printer to be had. infoOnly asks only for metrics;
// a QPrinter gives both from the same object.
std::unique_ptr<PrintDevice> openPrinterContext(bool infoOnly);
// A printer set up as the chosen one (the default one when none was chosen
// yet), or none when there is no printer to be had.
std::unique_ptr<QPrinter> openChosenPrinter();
// The page a PDF file gets when nothing else is known: A4, or Letter where
// the system's locale measures in inches, at the resolution of every printer
// here. What the page setup converts margins with when there is no printer.
PrinterMetrics defaultPageMetrics();
