// The real printer behind the print job: a QPrinter (a CUPS queue or a PDF
// file), and the printer the user chose, kept until the program ends.
#pragma once
#include "print/NPrint.h"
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
class TQtPrintDevice : public TPrintDevice {
public:
    explicit TQtPrintDevice(std::unique_ptr<QPrinter> Printer);
    ~TQtPrintDevice() override;
    TQtPrintDevice(const TQtPrintDevice&) = delete;
    TQtPrintDevice& operator=(const TQtPrintDevice&) = delete;

    QPrinter& Printer() { return *FPrinter; }

    QSize Resolution() override;
    QSize PrintableArea() override;
    QSize PhysicalPage() override;
    QPoint PrintingOffset() override;
    void SelectFont(const TPrintFont& Font) override;
    TPrintTextMetrics TextMetrics() override;
    int FittedCount(const QString& Text, int MaxWidth) override;
    void TextOut(int X, int Y, const QString& Text) override;
    bool StartDoc(const QString& DocName) override;
    void StartPage() override;
    void EndPage() override;
    void EndDoc() override;
    void AbortDoc() override;

private:
    struct TPiece {
        QPoint Pos;
        QString Text;
        QFont Font;
    };
    QRect PaintRect() const;
    QRect PaperRect() const;

    std::unique_ptr<QPrinter> FPrinter;
    QFont FFont;
    QFontMetrics FMetrics;
    std::vector<std::vector<TPiece>> FPages;
    bool FInDoc = false;
};

// Printer Setup: with the dialog the user picks a CUPS printer or a PDF file;
// without it the system's default printer is taken. Returns false when
// nothing was chosen; what was kept before then stays.
bool ChoosePrinter(bool ShowDialog, QWidget* Owner);
// Keeps the printer, output and paper of Settings as the run's choice, as a
// confirmed Printer Setup would.
void SetPrinterForRun(const QPrinter& Settings);
// Drops the choice, as at start.
void ForgetPrinter();
// A device for the chosen printer (the default one when none was chosen yet),
// or none when there is no printer to be had. InfoOnly asks only for metrics;
// a QPrinter gives both from the same object.
std::unique_ptr<TPrintDevice> OpenPrinterContext(bool InfoOnly);
