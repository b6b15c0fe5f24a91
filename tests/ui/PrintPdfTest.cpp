/*
 * Runs real print jobs into PDF files and reads the results back with pdfinfo and pdftotext. The
 * PrintPdf fixture stores a PDF printer as the choice for the run, openPrinterContext turns that
 * choice into a device, and printNoteFile draws a note on it while QuietProgress stands in for the
 * progress window. A test releases the device before it examines the file. The Printer Setup tests
 * drive the modal dialog from a timer and then open a device to see which choice was kept. The
 * choice outlives a single test, so the fixture forgets it at the end.
 */
#include "support/TempDir.h"
#include "ui/print/PrinterDevice.h"
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <climits>

inline void printTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Progress without a window: it records the last line reported and can cancel the job at a chosen
// request.
class QuietProgress : public PrintProgress {
public:
    // Counted from 1. The default 0 is not reached, because tests is raised before it is compared,
    // so the job runs to its end.
    int cancelAtTest = 0;
    int tests = 0;
    int lastUpdate = -1;
    void open(int) override {}
    void update(int current, int) override { lastUpdate = current; }
    // Answers true for one request alone: with cancelAtTest at 2, the first gives false, the
    // second true and a third false again.
    bool cancelRequested() override { return ++tests == cancelAtTest; }
    void close() override {}
};

// A tool that is missing, fails or takes longer than 30 seconds gives an empty string, so the
// caller's check of the contents fails rather than the helper.
QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Prints to a PDF file in a scratch folder, A4 with 10 pt unprintable borders.
class PrintPdf : public ::testing::Test {
protected:
    TempDir dir;
    PrintOptions opt;
    QString pdf;

    void SetUp() override
    {
        // A skip in SetUp leaves the test body out, but TearDown still runs, so forgetPrinter must
        // cope with no printer having been set.
        for (const char* tool : {"pdftotext", "pdfinfo"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        pdf = QString::fromStdString(dir.file("out.pdf"));
        QPrinter settings(QPrinter::HighResolution);
        settings.setOutputFormat(QPrinter::PdfFormat);
        settings.setOutputFileName(pdf);
        // The margins are in points, 1/72 inch: 10 pt is about 167 dots at 1200 dpi.
        settings.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                           QMarginsF(10, 10, 10, 10), QPageLayout::Point));
        setPrinterForRun(settings);
    }
    void TearDown() override { forgetPrinter(); }
};

TEST_F(PrintPdf, MultiPageNoteReachesThePdf)
{
    std::string note;
    const int lines = 150;
    for (int i = 1; i <= lines; ++i)
        note += "Line " + std::to_string(i) + " of the note\r\n";
    dir.write("note.txt", note);

    std::unique_ptr<PrintDevice> dev = openPrinterContext(false);
    ASSERT_TRUE(dev);
    // The page count the layout rule gives on this device's own metrics.
    const PrinterMetrics m = readPrinterMetrics(*dev);
    EXPECT_EQ(m.dpiX, 1200);
    // -1 marks a margin as unset; resolveMargins replaces it with the default that the position
    // check at the end relies on.
    int32_t mg[4] = {-1, -1, -1, -1};
    resolveMargins(m, mg);
    const Rect32 r = marginsToPrintRect(m, mg);
    // The font has to be selected before textMetrics is asked, since the line height is that of
    // the current font.
    dev->selectFont(printFontFor(opt, m));
    const PrintTextMetrics tm = dev->textMetrics();
    const int h = tm.height + tm.externalLeading;
    // The next line divides by h.
    ASSERT_GT(h, 0);
    // One line needs h, and each further h of space holds one more. A rectangle 1050 high with h
    // at 100 gives 950 / 100 + 1 = 10 lines, the last 50 staying empty.
    const int perPage = (r.bottom - r.top - h) / h + 1;
    // Rounds up so that a part-filled last page counts: at 60 lines a page, (150 + 59) / 60 gives
    // 3.
    const int pages = (lines + perPage - 1) / perPage;
    // The second page's text is examined below, so there must be one.
    ASSERT_GT(pages, 1);

    QuietProgress progress;
    EXPECT_EQ(printNoteFile(dir.file("note.txt"), "Caption", opt, dev.get(), progress), PrintOutcome::Printed);
    EXPECT_EQ(progress.lastUpdate, lines);
    dev.reset();

    const QString info = runTool("pdfinfo", {pdf});
    // The line end in the pattern keeps an expected 3 from matching 30 or more pages.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages)))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Quillet - Caption\\n")))) << info.toStdString();

    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page, which is skipped.
    const QStringList pageTexts = runTool("pdftotext", {pdf, "-"}).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    EXPECT_TRUE(pageTexts[0].startsWith("Line 1 of the note\n"));
    EXPECT_TRUE(pageTexts[1].startsWith(QStringLiteral("Line %1 of the note\n").arg(perPage + 1)));
    EXPECT_TRUE(pageTexts.back().contains(QStringLiteral("Line %1 of the note").arg(lines)));

    // Unset margins are half an inch from the paper's edge (36 pt), more than
    // the 10 pt the printer cannot print on.
    const QString box = runTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    QRegularExpressionMatch word =
        QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"")).match(box);
    ASSERT_TRUE(word.hasMatch()) << box.toStdString();
    EXPECT_NEAR(word.captured(1).toDouble(), 36.0, 1.0);
    // The range downwards is wider than the one across, 35.5 to 46 pt, because a word's box need
    // not begin right at the top of its line.
    EXPECT_GE(word.captured(2).toDouble(), 35.5);
    EXPECT_LE(word.captured(2).toDouble(), 36.0 + 10.0);
}

TEST_F(PrintPdf, CancelledJobWritesNothing)
{
    dir.write("note.txt", "one\ntwo\nthree\n");
    std::unique_ptr<PrintDevice> dev = openPrinterContext(false);
    ASSERT_TRUE(dev);
    QuietProgress progress;
    // The job may go on after the first request and is stopped at the second, before all three
    // lines are done.
    progress.cancelAtTest = 2;
    EXPECT_EQ(printNoteFile(dir.file("note.txt"), "x", opt, dev.get(), progress), PrintOutcome::Cancelled);
    // The device is gone before the check, so a file written as late as its destruction would be
    // noticed too.
    dev.reset();
    EXPECT_FALSE(dir.exists("out.pdf"));
}

// Printer Setup keeps what the user confirms and nothing else.
TEST_F(PrintPdf, PrinterSetupKeepsOnlyAConfirmedChoice)
{
    // Cancel comes first, while the fixture's file is still the choice. After the OK round the
    // choice is ok.pdf, and a Cancel would then keep that instead of pdf.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        const QString other = QString::fromStdString(dir.file(confirm ? "ok.pdf" : "cancel.pdf"));
        QString title, okText;
        // choosePrinter blocks in the dialog's own event loop, so the answer is queued beforehand
        // and runs inside that loop. The captured locals are still alive then.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            title = dlg->windowTitle();
            if (auto* box = dlg->findChild<QDialogButtonBox*>())
                okText = box->button(QDialogButtonBox::Ok)->text();
            // The user types another output file.
            auto* file = dlg->findChild<QLineEdit*>("filename");
            if (file)
                file->setText(other);
            confirm ? dlg->accept() : dlg->reject();
        });
        EXPECT_EQ(choosePrinter(true, nullptr), confirm);
        // Both strings stay empty if the timer did not find the dialog, so these checks also prove
        // that it was opened.
        EXPECT_EQ(title, "Quillet - Printer Setup");
        EXPECT_EQ(okText, "OK");
        std::unique_ptr<PrintDevice> dev = openPrinterContext(true);
        auto* Qt = dynamic_cast<PrinterDevice*>(dev.get());
        ASSERT_TRUE(Qt);
        EXPECT_EQ(Qt->printer().outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(Qt->printer().outputFileName(), confirm ? other : pdf);
    }
}

// The widest prefix that fits, whatever the text: words, one unbroken run,
// tabs, narrow and wide characters, and widths from nothing to everything.
TEST_F(PrintPdf, FittedCountIsTheLongestPrefixThatFits)
{
    std::unique_ptr<PrintDevice> dev = openPrinterContext(false);
    ASSERT_TRUE(dev);
    dev->selectFont(printFontFor(opt, readPrinterMetrics(*dev)));
    // A second font whose letters differ in width, so that the count cannot be had by dividing the
    // width by one character's.
    PrintOptions proportional;
    proportional.fontName = "Liberation Serif";
    const QString texts[] = {
        QString(QStringLiteral("word ")).repeated(400),
        QString(2000, QLatin1Char('x')),
        QStringLiteral("a\tb\tc\td").repeated(50),
        QStringLiteral("iiiiWWWW.,;mmmm").repeated(100),
    };
    for (int font = 0; font < 2; ++font) {
        if (font == 1)
            dev->selectFont(printFontFor(proportional, readPrinterMetrics(*dev)));
        for (const QString& t : texts) {
            // 0 leaves room for nothing, and INT_MAX must take the whole text without the sums
            // overflowing.
            for (int width : {0, 1, 150, 2000, 9000, 40000, INT_MAX}) {
                SCOPED_TRACE(t.left(12).toStdString() + " at " + std::to_string(width) + ", font " + std::to_string(font));
                const int f = dev->fittedCount(t, width);
                // The count must lie within the text before it is used to cut it:
                // QStringView::left requires a length in range.
                ASSERT_GE(f, 0);
                ASSERT_LE(f, t.size());
                // What fits, fits whole; one character more does not.
                EXPECT_EQ(dev->fittedCount(QStringView(t).left(f), width), f);
                // When the whole text fits there is no longer prefix to try.
                if (f < t.size()) {
                    EXPECT_EQ(dev->fittedCount(QStringView(t).left(f + 1), width), f);
                }
            }
        }
    }
}

// A note of one 100,000-character line: every word reaches the paper, and
// fast (measuring each piece against the whole rest of the line took tens of
// seconds here).
TEST_F(PrintPdf, AHundredThousandCharacterLinePrintsWholeAndQuickly)
{
    const std::string word = "quill ";
    std::string line;
    // Whole words are added until the length reaches 100,000: 16,667 words of 6 characters make
    // 100,002.
    while (line.size() < 100000)
        line += word;
    dir.write("note.txt", line);
    std::unique_ptr<PrintDevice> dev = openPrinterContext(false);
    ASSERT_TRUE(dev);
    QuietProgress progress;
    // Started after the note is written and the device opened, so the printing alone is timed.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(printNoteFile(dir.file("note.txt"), "Long", opt, dev.get(), progress), PrintOutcome::Printed);
    // Well under a second on an idle machine (docs/PERFORMANCE.md); the bound
    // leaves room for a loaded one.
    EXPECT_LT(timer.elapsed(), 10000);
    dev.reset();
    const QString text = runTool("pdftotext", {pdf, "-"});
    // The space is left out of the search because a line may break there. A word cut in two by a
    // break would be missing from the count of 16,667.
    EXPECT_EQ(text.count(QStringLiteral("quill")), qsizetype(line.size() / word.size()));
}

// Printer Setup opens on the choice in force: the PDF file, or the queue,
// with the paper and orientation chosen before; OK without a change keeps
// them, and Cancel keeps what was there.
TEST_F(PrintPdf, PrinterSetupOpensOnTheChoiceInForce)
{
    // A5 landscape differs from the fixture's A4 portrait, so a dialog that fell back to either
    // default could not pass.
    QPrinter settings(QPrinter::HighResolution);
    settings.setOutputFormat(QPrinter::PdfFormat);
    settings.setOutputFileName(pdf);
    settings.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5),
                                       QPageLayout::Millimeter));
    setPrinterForRun(settings);
    struct Seen {
        QString item, file;
        int items = 0;
    };
    // Opens Printer Setup, notes what it shows before change touches it, then confirms or cancels.
    // Without a change the dialog is answered as it stands.
    auto open = [](bool confirm, std::function<void(QPrintDialog*)> change = nullptr) {
        Seen seen;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            if (auto* printers = dlg->findChild<QComboBox*>("printers")) {
                seen.item = printers->currentText();
                seen.items = printers->count();
            }
            if (auto* file = dlg->findChild<QLineEdit*>("filename"))
                seen.file = file->text();
            if (change)
                change(dlg);
            confirm ? dlg->accept() : dlg->reject();
        });
        EXPECT_EQ(choosePrinter(true, nullptr), confirm);
        return seen;
    };
    // Copies the kept choice into a printer of its own, because the device that holds it is
    // destroyed on return. The lambda returns a value, so it cannot use ASSERT_TRUE; the test of
    // device below guards the pointer instead.
    auto kept = [] {
        std::unique_ptr<PrintDevice> dev = openPrinterContext(true);
        auto* device = dynamic_cast<PrinterDevice*>(dev.get());
        EXPECT_TRUE(device);
        std::unique_ptr<QPrinter> p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (device) {
            p->setOutputFormat(device->printer().outputFormat());
            // Sets either the file name or the queue name, whichever belongs to the format, since
            // setting the other one can switch a QPrinter's output format.
            if (device->printer().outputFormat() == QPrinter::PdfFormat)
                p->setOutputFileName(device->printer().outputFileName());
            else
                p->setPrinterName(device->printer().printerName());
            p->setPageLayout(device->printer().pageLayout());
        }
        return p;
    };

    // The choice should be the same after both rounds, so here their order does not matter.
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        const Seen seen = open(confirm);
        EXPECT_EQ(seen.item, "Print to File (PDF)");
        EXPECT_EQ(seen.file, pdf);
        std::unique_ptr<QPrinter> p = kept();
        EXPECT_EQ(p->outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(p->outputFileName(), pdf);
        EXPECT_EQ(p->pageLayout().pageSize().id(), QPageSize::A5);
        EXPECT_EQ(p->pageLayout().orientation(), QPageLayout::Landscape);
    }

    // The next job goes to that file, on that paper.
    dir.write("note.txt", "first line\r\nsecond line\r\n");
    {
        // The block ends the device's life before pdfinfo opens the file.
        std::unique_ptr<PrintDevice> dev = openPrinterContext(false);
        ASSERT_TRUE(dev);
        QuietProgress progress;
        EXPECT_EQ(printNoteFile(dir.file("note.txt"), "Chosen", opt, dev.get(), progress), PrintOutcome::Printed);
    }
    const QString info = runTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("(A5)"))) << info.toStdString();
    // Just the first two lines are compared, as the page's closing form feed comes after them.
    EXPECT_EQ(runTool("pdftotext", {pdf, "-"}).split(QLatin1Char('\n')).mid(0, 2), (QStringList{"first line", "second line"}));

    // With a print queue: the queue is chosen, shown again, and a PDF file
    // chosen in its place is shown the next time.
    const QStringList queues = QPrinterInfo::availablePrinterNames();
    // The rest needs a real queue. Without one the test ends here as passed, not as skipped,
    // because the PDF part has been checked.
    if (queues.isEmpty())
        return;
    const QString queue = queues.first();
    Seen seen = open(true, [&](QPrintDialog* dlg) {
        auto* printers = dlg->findChild<QComboBox*>("printers");
        printers->setCurrentIndex(printers->findText(queue));
    });
    EXPECT_EQ(kept()->outputFormat(), QPrinter::NativeFormat);
    EXPECT_EQ(kept()->printerName(), queue);
    // Opening and cancelling is used to read what the dialog starts with, without changing the
    // choice.
    seen = open(false);
    EXPECT_EQ(seen.item, queue);
    EXPECT_EQ(kept()->printerName(), queue);
    const QString other = QString::fromStdString(dir.file("other.pdf"));
    open(true, [&](QPrintDialog* dlg) {
        auto* printers = dlg->findChild<QComboBox*>("printers");
        // The PDF entry is the last in the list, after the queues. It is selected before the file
        // name is typed.
        printers->setCurrentIndex(printers->count() - 1);
        dlg->findChild<QLineEdit*>("filename")->setText(other);
    });
    seen = open(false);
    EXPECT_EQ(seen.item, "Print to File (PDF)");
    EXPECT_EQ(seen.file, other);
    EXPECT_EQ(kept()->outputFileName(), other);
}

// Does not use the fixture, which would store a PDF printer and so make a choice.
TEST(PrintPrinter, NoPrinterWithoutAChoiceOrAQueue)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a print queue is installed";
    // Clears a choice that may be left from before, so that neither a stored printer nor a queue
    // is there to open.
    forgetPrinter();
    EXPECT_FALSE(choosePrinter(false, nullptr));
    EXPECT_FALSE(openPrinterContext(true));
    EXPECT_FALSE(openPrinterContext(false));
}

} // namespace
