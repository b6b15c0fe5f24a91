// Printing from the main window: the progress window through a whole job, a
// press on its Cancel button (and presses that must not cancel), a job
// without a printer, and the Print command with a PDF printer.
#include "support/TempDir.h"
#include "support/TestPrintDevice.h"
#include "support/UiHelpers.h"

#include "core/storage/DataLocations.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/GlyphButton.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/PrintProgressDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PrintCommands.h"
#include "ui/print/PrinterDevice.h"

#include <QAction>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

inline void printTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The test device, with a way to act while the job runs: just after the
// progress window opened, and after each piece is drawn.
class ActingDevice : public TestPrintDevice {
public:
    std::function<void()> onOpen;
    std::function<void()> onDraw;
    std::function<void()> onEndDoc;

    QSize resolution() override
    {
        // The job asks for the metrics first, right after opening the window.
        if (onOpen)
            std::exchange(onOpen, nullptr)();
        return TestPrintDevice::resolution();
    }
    void textOut(int x, int y, const QString& text) override
    {
        TestPrintDevice::textOut(x, y, text);
        if (onDraw)
            onDraw();
    }
    bool endDoc() override
    {
        const bool done = TestPrintDevice::endDoc();
        if (onEndDoc)
            onEndDoc();
        return done;
    }
};

// Notes every showing of a progress window with its text at that moment.
class ProgressWatch : public QObject {
public:
    std::vector<QString> shown;
    int hidden = 0;
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (auto* d = qobject_cast<PrintProgressDialog*>(o)) {
            if (e->type() == QEvent::Show)
                shown.push_back(d->m_lineLabel->text());
            else if (e->type() == QEvent::Hide)
                ++hidden;
        }
        return false;
    }
};

QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Printing : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;

    void SetUp() override
    {
        writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
        dir.write("Text Files/A.txt", "alpha\r\n");
        w = std::make_unique<MainWindow>(l, options, QStringList());
        w->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        forgetPrinter();
        w.reset();
    }
    // Deletes the windows whose release is due.
    static void releaseClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(Printing, TheWindowCountsSourceLinesFromNoneToAll)
{
    DialogPrintProgress progress(w.get());
    ActingDevice dev;
    PrintOptions opt;
    std::vector<QString> seen;
    auto look = [&] {
        PrintProgressDialog* d = progress.dialog();
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->isVisible());
        seen.push_back(d->m_lineLabel->text() + QStringLiteral(" | %1/%2").arg(d->m_progressBar->value()).arg(d->m_progressBar->maximum()));
    };
    dev.onOpen = [&] {
        PrintProgressDialog* d = progress.dialog();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), "Quillet - Printing");
        EXPECT_EQ(d->size(), QSize(243, 78));
        EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(d->parentWidget(), w.get());
        const QRect o = w->frameGeometry(), f = d->frameGeometry();
        EXPECT_EQ(f.left(), o.left() + (o.width() - f.width()) / 2);
        EXPECT_EQ(f.top(), o.top() + (o.height() - f.height()) / 2);
        look();
    };
    dev.onDraw = look;
    dev.onEndDoc = look;
    // The second line is wider than the print rectangle and prints as two pieces.
    const QString longForm = QString(QStringLiteral("word ")).repeated(20);
    EXPECT_EQ(printLines({"one", longForm, "", "four"}, "A", opt, &dev, progress), PrintOutcome::Printed);
    EXPECT_EQ(seen, (std::vector<QString>{"Printing line 0 of 4 | 0/4", "Printing line 1 of 4 | 1/4",
                                          "Printing line 2 of 4 | 2/4", "Printing line 2 of 4 | 2/4",
                                          "Printing line 4 of 4 | 4/4", "Printing line 4 of 4 | 4/4"}));
    EXPECT_EQ(dev.pieces.size(), 4u);

    EXPECT_EQ(progress.dialog(), nullptr);
    releaseClosed();
    EXPECT_EQ(w->findChild<PrintProgressDialog*>(), nullptr);

    // An empty note: nothing counted, and an empty bar rather than a busy one.
    seen.clear();
    dev.onOpen = [&] {
        look();
        EXPECT_GT(progress.dialog()->m_progressBar->maximum(), 0);
    };
    EXPECT_EQ(printLines({}, "A", opt, &dev, progress), PrintOutcome::Printed);
    EXPECT_EQ(seen, (std::vector<QString>{"Printing line 0 of 0 | 0/1", "Printing line 0 of 0 | 0/1"}));
    releaseClosed();
}

// A press on Cancel, whether still waiting or delivered through the window,
// ends the job after the line being printed.
TEST_F(Printing, ALeftPressOnCancelAbortsAfterTheLineInProgress)
{
    struct Case {
        const char* name;
        std::function<void(PrintProgressDialog*)> press;
    } cases[] = {
        {"waiting for the button",
         [](PrintProgressDialog* d) {
             const QPoint at = d->m_cancelButton->rect().center();
             QCoreApplication::postEvent(d->m_cancelButton, new QMouseEvent(QEvent::MouseButtonPress, at, d->m_cancelButton->mapToGlobal(at),
                                                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
         }},
        {"through the window",
         [](PrintProgressDialog* d) {
             QTest::mousePress(d->windowHandle(), Qt::LeftButton, {}, d->m_cancelButton->geometry().center());
             QTest::mouseRelease(d->windowHandle(), Qt::LeftButton, {}, d->m_cancelButton->geometry().center());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogPrintProgress progress(w.get());
        ActingDevice dev;
        dev.onDraw = [&] {
            if (dev.pieces.size() == 2)
                c.press(progress.dialog());
        };
        EXPECT_EQ(printLines({"one", "two", "three", "four"}, "A", PrintOptions{}, &dev, progress), PrintOutcome::Cancelled);
        EXPECT_EQ(dev.pieces.size(), 2u);
        ASSERT_GE(dev.calls.size(), 2u);
        EXPECT_EQ(dev.calls[dev.calls.size() - 2], "EndPage");
        EXPECT_EQ(dev.calls.back(), "AbortDoc");
        EXPECT_EQ(progress.dialog(), nullptr);
        releaseClosed();
        EXPECT_EQ(w->findChild<PrintProgressDialog*>(), nullptr);
    }
}

// Other input neither cancels nor reaches any window while the job runs.
TEST_F(Printing, OtherInputIsSwallowedAndDoesNotCancel)
{
    auto post = [](QWidget* to, QEvent::Type t, Qt::MouseButton b, QPoint at) {
        QCoreApplication::postEvent(to, new QMouseEvent(t, at, to->mapToGlobal(at), b, b, Qt::NoModifier));
    };
    auto key = [](QWidget* to, int k, const QString& text) {
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, text));
    };
    struct Case {
        const char* name;
        std::function<void(PrintProgressDialog*)> act;
    } cases[] = {
        {"right button on Cancel",
         [&](PrintProgressDialog* d) { post(d->m_cancelButton, QEvent::MouseButtonPress, Qt::RightButton, d->m_cancelButton->rect().center()); }},
        {"left press on the text", [](PrintProgressDialog* d) {
             QTest::mousePress(d->windowHandle(), Qt::LeftButton, {}, d->m_lineLabel->geometry().center());
             QTest::mouseRelease(d->windowHandle(), Qt::LeftButton, {}, d->m_lineLabel->geometry().center());
         }},
        {"left press on another note",
         [&, this](PrintProgressDialog*) {
             QWidget* v = w->m_tree->viewport();
             const QPoint at = w->m_tree->visualItemRect(w->m_tree->topLevelItem(1)).center();
             post(v, QEvent::MouseButtonPress, Qt::LeftButton, at);
             post(v, QEvent::MouseButtonRelease, Qt::LeftButton, at);
         }},
        {"keys", [&, this](PrintProgressDialog* d) {
             key(d, Qt::Key_Escape, {}); // would close the window
             key(d->m_cancelButton, Qt::Key_Space, QStringLiteral(" "));
             key(w->m_editor, Qt::Key_X, QStringLiteral("x"));
         }},
        {"close boxes", [this](PrintProgressDialog* d) {
             // As the window manager asks it.
             d->windowHandle()->close();
             w->windowHandle()->close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogPrintProgress progress(w.get());
        ActingDevice dev;
        bool stillShown = false;
        dev.onDraw = [&] {
            if (dev.pieces.size() == 1)
                c.act(progress.dialog());
            if (dev.pieces.size() == 3)
                stillShown = progress.dialog() && progress.dialog()->isVisible();
        };
        EXPECT_EQ(printLines({"one", "two", "three"}, "A", PrintOptions{}, &dev, progress), PrintOutcome::Printed);
        EXPECT_EQ(dev.pieces.size(), 3u);
        EXPECT_EQ(dev.calls.back(), "EndDoc");
        EXPECT_TRUE(stillShown);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->m_tree->selected(), w->m_tree->topLevelItem(0));
        EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("alpha\n"));
        EXPECT_TRUE(w->isVisible());
        releaseClosed();
    }
}

// A message box that opens while the job runs (the autosave failing) takes input as usual.
TEST_F(Printing, ABoxOpenedMidJobCanStillBeAnswered)
{
    DialogPrintProgress progress(w.get());
    ActingDevice dev;
    bool answered = false;
    dev.onDraw = [&] {
        if (dev.pieces.size() != 1)
            return;
        QMessageBox box(QMessageBox::Critical, "Quillet", "Cannot create file x", QMessageBox::Ok, w.get());
        onNextModal([](QWidget* m) { QTest::keyClick(m, Qt::Key_Escape); });
        // Should the key never arrive, the box is closed all the same so the test ends.
        QTimer::singleShot(3000, &box, [&box] { box.done(-1); });
        answered = box.exec() != -1;
    };
    EXPECT_EQ(printLines({"one", "two"}, "A", PrintOptions{}, &dev, progress), PrintOutcome::Printed);
    EXPECT_TRUE(answered);
    releaseClosed();
}

// Without any printer, Print and Print Preview say so and do nothing else.
TEST_F(Printing, WithoutAPrinterPrintSaysSoAndDoesNothingElse)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a print queue is installed";
    forgetPrinter();
    w->m_editor->setPlainText(QStringLiteral("typed, not saved"));
    for (auto command : {&PrintCommands::printNote, &PrintCommands::printPreview}) {
        ProgressWatch watch;
        QString text, caption;
        onNextModal([&](QWidget* m) {
            if (auto* box = qobject_cast<QMessageBox*>(m)) {
                text = box->text();
                caption = box->windowTitle();
                box->accept();
            }
        });
        (w->printCommands()->*command)();
        EXPECT_EQ(caption, "Quillet");
        EXPECT_EQ(text, "No printer is installed.\n\nTo print to a PDF file, choose \"Print to File (PDF)\" in "
                        "Printer Setup...");
        EXPECT_TRUE(watch.shown.empty());
        EXPECT_EQ(dir.read("Text Files/A.txt"), "alpha\r\n");
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(Printing, NothingHappensWithoutASelectedNote)
{
    w->m_tree->clear();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->m_tree->selected(), nullptr);
    ProgressWatch watch;
    w->printCommands()->printNote();
    EXPECT_TRUE(watch.shown.empty());
}

class PrintingToPdf : public Printing {
protected:
    QString pdf;
    void SetUp() override
    {
        for (const char* tool : {"pdftotext", "pdfinfo"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        Printing::SetUp();
        pdf = QString::fromStdString(dir.file("out.pdf"));
        QPrinter settings(QPrinter::HighResolution);
        settings.setOutputFormat(QPrinter::PdfFormat);
        settings.setOutputFileName(pdf);
        setPrinterForRun(settings);
    }
};

TEST_F(PrintingToPdf, PrintSavesTheEditorFirstAndPrintsWhatItShows)
{
    // Typed but not saved; the accents must survive to the paper.
    w->m_editor->setPlainText(QStringLiteral("Cr\u00E8me br\u00FBl\u00E9e\nna\u00EFve line"));
    ProgressWatch watch;
    w->printCommands()->printNote();
    EXPECT_EQ(dir.read("Text Files/A.txt"), "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e\r\nna\xC3\xAFve line");
    EXPECT_FALSE(w->m_editor->document()->isModified());
    EXPECT_EQ(watch.shown, std::vector<QString>{"Printing line 0 of 2"});
    const QString text = runTool("pdftotext", {pdf, "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("Cr\u00E8me br\u00FBl\u00E9e\nna\u00EFve line"))) << text.toStdString();
    EXPECT_TRUE(runTool("pdfinfo", {pdf}).contains(QStringLiteral("Quillet - A\n")));
}

TEST_F(PrintingToPdf, ANoteThatCannotBeSavedIsNotPrinted)
{
    w->m_editor->setPlainText(QStringLiteral("precious"));
    // A folder where the note's file should be: no save can succeed, also as root.
    QFile::remove(QString::fromStdString(l.textFilesPath + "A.txt"));
    QDir().mkpath(QString::fromStdString(l.textFilesPath + "A.txt/x"));
    QString message;
    dismissNextMessageBox(&message);
    ProgressWatch watch;
    w->printCommands()->printNote();
    EXPECT_EQ(message, QString::fromStdString("Cannot create file " + l.textFilesPath + "A.txt"));
    EXPECT_TRUE(watch.shown.empty());
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(w->m_editor->toPlainText(), QStringLiteral("precious"));
    QDir(QString::fromStdString(l.textFilesPath + "A.txt")).removeRecursively();
}

// A PDF file that cannot be written is reported with the system's reason;
// the note was saved first all the same.
TEST_F(PrintingToPdf, AnOutputThatCannotBeWrittenIsReported)
{
    const QString gone = QString::fromStdString(dir.file("gone/out.pdf"));
    QPrinter settings(QPrinter::HighResolution);
    settings.setOutputFormat(QPrinter::PdfFormat);
    settings.setOutputFileName(gone);
    setPrinterForRun(settings);
    w->m_editor->setPlainText(QStringLiteral("kept"));
    QString message;
    ProgressWatch watch;
    dismissNextMessageBox(&message);
    w->printCommands()->printNote();
    EXPECT_EQ(message, QStringLiteral("Cannot write the PDF file %1: No such file or directory.").arg(gone));
    EXPECT_EQ(watch.shown.size(), 1u);
    EXPECT_EQ(dir.read("Text Files/A.txt"), "kept");
    EXPECT_FALSE(QFileInfo::exists(gone));
}

// The pages of a rendered PDF, each as its text lines without blank ones.
std::vector<QStringList> pdfPages(const QString& file)
{
    std::vector<QStringList> pages;
    for (const QString& page : runTool("pdftotext", {"-layout", file, "-"}).split(QLatin1Char('\f'))) {
        QStringList lines;
        for (const QString& l : page.split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                lines << l.trimmed();
        if (!lines.isEmpty())
            pages.push_back(lines);
    }
    return pages;
}

// Print Preview lays the editor's text out as the job would (the same pages,
// each beginning and ending on the same lines as the printed PDF), saves
// nothing, and its Print button runs the ordinary job into that PDF.
TEST_F(PrintingToPdf, PrintPreviewShowsThePagesThePrintGives)
{
    QString note;
    for (int i = 1; i <= 130; ++i) {
        note += QStringLiteral("Line %1 of the note").arg(i);
        if (i % 40 == 0) // a line that wraps
            note += QString(QStringLiteral(" and then some more words")).repeated(8);
        note += QLatin1Char('\n');
    }
    w->m_editor->setPlainText(note);
    const QString previewPdf = QString::fromStdString(dir.file("preview.pdf"));
    int previewPages = -1;
    bool noteUntouched = false, printButton = false;
    QString title;
    onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<QPrintPreviewDialog*>(m);
        if (!d)
            return;
        title = d->windowTitle();
        noteUntouched = dir.read("Text Files/A.txt") == "alpha\r\n";
        auto* preview = d->findChild<QPrintPreviewWidget*>();
        auto* view = preview ? preview->findChild<QGraphicsView*>() : nullptr;
        if (view) {
            previewPages = preview->pageCount();
            // Each page as the preview draws it, into a PDF of its own, so its
            // text can be read back.
            QList<QGraphicsItem*> items = view->scene()->items();
            std::sort(items.begin(), items.end(), [](QGraphicsItem* a, QGraphicsItem* b) { return a->pos().y() < b->pos().y(); });
            QPdfWriter writer(previewPdf);
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            // The preview keeps its pages as pictures, which scale themselves
            // to the device they are played on; at their own resolution they
            // keep the preview's proportions.
            writer.setResolution(QPicture().logicalDpiX());
            QPainter painter(&writer);
            bool first = true;
            for (QGraphicsItem* item : items) {
                if (!first)
                    writer.newPage();
                first = false;
                item->setCacheMode(QGraphicsItem::NoCache); // drawn as text, not as a cached picture
                view->scene()->render(&painter, QRectF(0, 0, writer.width(), writer.height()), item->sceneBoundingRect());
            }
        }
        if (QAction* print = d->findChild<QAction*>(QStringLiteral("previewPrintAction"))) {
            printButton = true;
            print->trigger();
        } else {
            d->reject();
        }
    });
    w->printCommands()->printPreview();
    EXPECT_EQ(title, "Quillet - Print Preview");
    EXPECT_TRUE(noteUntouched);
    ASSERT_TRUE(printButton);
    // The Print button ran the ordinary job: the note saved, then printed.
    EXPECT_EQ(dir.read("Text Files/A.txt").substr(0, 20), "Line 1 of the note\r\n");
    const QString info = runTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("Quillet - A\n"))) << info.toStdString();
    const std::vector<QStringList> printed = pdfPages(pdf);
    const std::vector<QStringList> previewed = pdfPages(previewPdf);
    ASSERT_GT(printed.size(), 2u);
    EXPECT_EQ(int(printed.size()), previewPages);
    ASSERT_EQ(previewed.size(), printed.size());
    for (std::size_t i = 0; i < printed.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_EQ(previewed[i].first(), printed[i].first());
        EXPECT_EQ(previewed[i].last(), printed[i].last());
    }
}

TEST_F(Printing, PrinterSetupOpensTheSystemsDialogOverTheWindow)
{
    QWidget* parent = nullptr;
    QString title;
    onNextModal([&](QWidget* m) {
        if (auto* d = qobject_cast<QPrintDialog*>(m)) {
            parent = d->parentWidget();
            title = d->windowTitle();
            d->reject();
        }
    });
    w->printCommands()->printerSetup();
    EXPECT_EQ(parent, w.get());
    EXPECT_EQ(title, "Quillet - Printer Setup");
}

} // namespace
