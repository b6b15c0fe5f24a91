// Printing from the main window: the progress window through a whole job, a
// press on its Cancel button (and presses that must not cancel), a job
// without a printer, and the Print command with a PDF printer.
#include "support/TempDir.h"
#include "support/TestPrintDevice.h"
#include "support/UiHelpers.h"

#include "app/NPaths.h"
#include "controls/NBtn.h"
#include "controls/NTreeCtl.h"
#include "print/QtPrintDevice.h"
#include "storage/NTreeData.h"
#include "ui/dialogs/WPrinting.h"
#include "ui/main/WMain.h"

#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The test device, with a way to act while the job runs: just after the
// progress window opened, and after each piece is drawn.
class TActingDevice : public TTestPrintDevice {
public:
    std::function<void()> OnOpen;
    std::function<void()> OnDraw;
    std::function<void()> OnEndDoc;

    QSize Resolution() override
    {
        // The job asks for the metrics first, right after opening the window.
        if (OnOpen)
            std::exchange(OnOpen, nullptr)();
        return TTestPrintDevice::Resolution();
    }
    void TextOut(int X, int Y, const QString& Text) override
    {
        TTestPrintDevice::TextOut(X, Y, Text);
        if (OnDraw)
            OnDraw();
    }
    void EndDoc() override
    {
        TTestPrintDevice::EndDoc();
        if (OnEndDoc)
            OnEndDoc();
    }
};

// Notes every showing of a progress window with its text at that moment.
class TProgressWatch : public QObject {
public:
    std::vector<QString> Shown;
    int Hidden = 0;
    TProgressWatch() { qApp->installEventFilter(this); }
    ~TProgressWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* O, QEvent* E) override
    {
        if (auto* D = qobject_cast<TFPrinting*>(O)) {
            if (E->type() == QEvent::Show)
                Shown.push_back(D->Label1->text());
            else if (E->type() == QEvent::Hide)
                ++Hidden;
        }
        return false;
    }
};

QString RunTool(const QString& Tool, const QStringList& Args)
{
    QProcess P;
    P.start(QStandardPaths::findExecutable(Tool), Args);
    if (!P.waitForFinished(30000) || P.exitCode() != 0)
        return {};
    return QString::fromUtf8(P.readAllStandardOutput());
}

class Printing : public ::testing::Test {
protected:
    TTempDir Dir;
    TDataLocations L = LocationsFor(Dir.Path());
    TOptions Options = DefaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<TFMain> W;

    void SetUp() override
    {
        WriteTreeFile(L.TreePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
        Dir.Write("Text Files/A.txt", "alpha\r\n");
        W = std::make_unique<TFMain>(L, Options, QStringList());
        W->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        ForgetPrinter();
        W.reset();
    }
    // Deletes the windows whose release is due.
    static void ReleaseClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(Printing, TheWindowCountsSourceLinesFromNoneToAll)
{
    TPrintingProgress Progress(W.get());
    TActingDevice Dev;
    TOptPrn Opt;
    std::vector<QString> Seen;
    auto Look = [&] {
        TFPrinting* D = Progress.Dialog();
        ASSERT_TRUE(D);
        EXPECT_TRUE(D->isVisible());
        Seen.push_back(D->Label1->text() + QStringLiteral(" | %1/%2").arg(D->ProgressBar1->value()).arg(D->ProgressBar1->maximum()));
    };
    Dev.OnOpen = [&] {
        TFPrinting* D = Progress.Dialog();
        ASSERT_TRUE(D);
        EXPECT_EQ(D->windowTitle(), "Quillet - Printing");
        EXPECT_EQ(D->size(), QSize(243, 78));
        EXPECT_TRUE(D->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(D->parentWidget(), W.get());
        const QRect O = W->frameGeometry(), F = D->frameGeometry();
        EXPECT_EQ(F.left(), O.left() + (O.width() - F.width()) / 2);
        EXPECT_EQ(F.top(), O.top() + (O.height() - F.height()) / 2);
        Look();
    };
    Dev.OnDraw = Look;
    Dev.OnEndDoc = Look;
    // The second line is wider than the print rectangle and prints as two pieces.
    const QString Long = QString(QStringLiteral("word ")).repeated(20);
    EXPECT_EQ(PrintLines({"one", Long, "", "four"}, "A", Opt, &Dev, Progress), TPrintOutcome::Printed);
    EXPECT_EQ(Seen, (std::vector<QString>{"Printing line 0 of 4 | 0/4", "Printing line 1 of 4 | 1/4",
                                          "Printing line 2 of 4 | 2/4", "Printing line 2 of 4 | 2/4",
                                          "Printing line 4 of 4 | 4/4", "Printing line 4 of 4 | 4/4"}));
    EXPECT_EQ(Dev.Pieces.size(), 4u);

    EXPECT_EQ(Progress.Dialog(), nullptr);
    ReleaseClosed();
    EXPECT_EQ(W->findChild<TFPrinting*>(), nullptr);

    // An empty note: nothing counted, and an empty bar rather than a busy one.
    Seen.clear();
    Dev.OnOpen = [&] {
        Look();
        EXPECT_GT(Progress.Dialog()->ProgressBar1->maximum(), 0);
    };
    EXPECT_EQ(PrintLines({}, "A", Opt, &Dev, Progress), TPrintOutcome::Printed);
    EXPECT_EQ(Seen, (std::vector<QString>{"Printing line 0 of 0 | 0/1", "Printing line 0 of 0 | 0/1"}));
    ReleaseClosed();
}

// A press on Cancel, whether still waiting or delivered through the window,
// ends the job after the line being printed.
TEST_F(Printing, ALeftPressOnCancelAbortsAfterTheLineInProgress)
{
    struct Case {
        const char* Name;
        std::function<void(TFPrinting*)> Press;
    } Cases[] = {
        {"waiting for the button",
         [](TFPrinting* D) {
             const QPoint At = D->Btn1->rect().center();
             QCoreApplication::postEvent(D->Btn1, new QMouseEvent(QEvent::MouseButtonPress, At, D->Btn1->mapToGlobal(At),
                                                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
         }},
        {"through the window",
         [](TFPrinting* D) {
             QTest::mousePress(D->windowHandle(), Qt::LeftButton, {}, D->Btn1->geometry().center());
             QTest::mouseRelease(D->windowHandle(), Qt::LeftButton, {}, D->Btn1->geometry().center());
         }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TPrintingProgress Progress(W.get());
        TActingDevice Dev;
        Dev.OnDraw = [&] {
            if (Dev.Pieces.size() == 2)
                C.Press(Progress.Dialog());
        };
        EXPECT_EQ(PrintLines({"one", "two", "three", "four"}, "A", TOptPrn{}, &Dev, Progress), TPrintOutcome::Cancelled);
        EXPECT_EQ(Dev.Pieces.size(), 2u);
        ASSERT_GE(Dev.Calls.size(), 2u);
        EXPECT_EQ(Dev.Calls[Dev.Calls.size() - 2], "EndPage");
        EXPECT_EQ(Dev.Calls.back(), "AbortDoc");
        EXPECT_EQ(Progress.Dialog(), nullptr);
        ReleaseClosed();
        EXPECT_EQ(W->findChild<TFPrinting*>(), nullptr);
    }
}

// Other input neither cancels nor reaches any window while the job runs.
TEST_F(Printing, OtherInputIsSwallowedAndDoesNotCancel)
{
    auto Post = [](QWidget* To, QEvent::Type T, Qt::MouseButton B, QPoint At) {
        QCoreApplication::postEvent(To, new QMouseEvent(T, At, To->mapToGlobal(At), B, B, Qt::NoModifier));
    };
    auto Key = [](QWidget* To, int K, const QString& Text) {
        QCoreApplication::postEvent(To, new QKeyEvent(QEvent::KeyPress, K, Qt::NoModifier, Text));
    };
    struct Case {
        const char* Name;
        std::function<void(TFPrinting*)> Act;
    } Cases[] = {
        {"right button on Cancel",
         [&](TFPrinting* D) { Post(D->Btn1, QEvent::MouseButtonPress, Qt::RightButton, D->Btn1->rect().center()); }},
        {"left press on the text", [](TFPrinting* D) {
             QTest::mousePress(D->windowHandle(), Qt::LeftButton, {}, D->Label1->geometry().center());
             QTest::mouseRelease(D->windowHandle(), Qt::LeftButton, {}, D->Label1->geometry().center());
         }},
        {"left press on another note",
         [&, this](TFPrinting*) {
             QWidget* V = W->TV->viewport();
             const QPoint At = W->TV->visualItemRect(W->TV->topLevelItem(1)).center();
             Post(V, QEvent::MouseButtonPress, Qt::LeftButton, At);
             Post(V, QEvent::MouseButtonRelease, Qt::LeftButton, At);
         }},
        {"keys", [&, this](TFPrinting* D) {
             Key(D, Qt::Key_Escape, {}); // would close the window
             Key(D->Btn1, Qt::Key_Space, QStringLiteral(" "));
             Key(W->RE, Qt::Key_X, QStringLiteral("x"));
         }},
        {"close boxes", [this](TFPrinting* D) {
             // As the window manager asks it.
             D->windowHandle()->close();
             W->windowHandle()->close();
         }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TPrintingProgress Progress(W.get());
        TActingDevice Dev;
        bool StillShown = false;
        Dev.OnDraw = [&] {
            if (Dev.Pieces.size() == 1)
                C.Act(Progress.Dialog());
            if (Dev.Pieces.size() == 3)
                StillShown = Progress.Dialog() && Progress.Dialog()->isVisible();
        };
        EXPECT_EQ(PrintLines({"one", "two", "three"}, "A", TOptPrn{}, &Dev, Progress), TPrintOutcome::Printed);
        EXPECT_EQ(Dev.Pieces.size(), 3u);
        EXPECT_EQ(Dev.Calls.back(), "EndDoc");
        EXPECT_TRUE(StillShown);
        QCoreApplication::processEvents();
        EXPECT_EQ(W->TV->Selected(), W->TV->topLevelItem(0));
        EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("alpha\n"));
        EXPECT_TRUE(W->isVisible());
        ReleaseClosed();
    }
}

// A message box that opens while the job runs (the autosave failing) takes input as usual.
TEST_F(Printing, ABoxOpenedMidJobCanStillBeAnswered)
{
    TPrintingProgress Progress(W.get());
    TActingDevice Dev;
    bool Answered = false;
    Dev.OnDraw = [&] {
        if (Dev.Pieces.size() != 1)
            return;
        QMessageBox Box(QMessageBox::Critical, "Quillet", "Cannot create file x", QMessageBox::Ok, W.get());
        OnNextModal([](QWidget* M) { QTest::keyClick(M, Qt::Key_Escape); });
        // Should the key never arrive, the box is closed all the same so the test ends.
        QTimer::singleShot(3000, &Box, [&Box] { Box.done(-1); });
        Answered = Box.exec() != -1;
    };
    EXPECT_EQ(PrintLines({"one", "two"}, "A", TOptPrn{}, &Dev, Progress), TPrintOutcome::Printed);
    EXPECT_TRUE(Answered);
    ReleaseClosed();
}

TEST_F(Printing, WithoutAPrinterTheWindowOpensAndClosesAndThatIsAll)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a print queue is installed";
    ForgetPrinter();
    TProgressWatch Watch;
    W->Print1Click(); // an error box would stop the test here
    EXPECT_EQ(Watch.Shown, std::vector<QString>{"Printing line 0 of 1"});
    EXPECT_EQ(Watch.Hidden, 1);
    ReleaseClosed();
    EXPECT_EQ(W->findChild<TFPrinting*>(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Printing, NothingHappensWithoutASelectedNote)
{
    W->TV->clear();
    QCoreApplication::processEvents();
    ASSERT_EQ(W->TV->Selected(), nullptr);
    TProgressWatch Watch;
    W->Print1Click();
    EXPECT_TRUE(Watch.Shown.empty());
}

class PrintingToPdf : public Printing {
protected:
    QString Pdf;
    void SetUp() override
    {
        for (const char* Tool : {"pdftotext", "pdfinfo"})
            if (QStandardPaths::findExecutable(Tool).isEmpty())
                GTEST_SKIP() << Tool << " is not installed";
        Printing::SetUp();
        Pdf = QString::fromStdString(Dir.File("out.pdf"));
        QPrinter Settings(QPrinter::HighResolution);
        Settings.setOutputFormat(QPrinter::PdfFormat);
        Settings.setOutputFileName(Pdf);
        SetPrinterForRun(Settings);
    }
};

TEST_F(PrintingToPdf, PrintSavesTheEditorFirstAndPrintsWhatItShows)
{
    // Typed but not saved; the accents must survive to the paper.
    W->RE->setPlainText(QStringLiteral("Cr\u00E8me br\u00FBl\u00E9e\nna\u00EFve line"));
    TProgressWatch Watch;
    W->Print1Click();
    EXPECT_EQ(Dir.Read("Text Files/A.txt"), "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e\r\nna\xC3\xAFve line");
    EXPECT_FALSE(W->RE->document()->isModified());
    EXPECT_EQ(Watch.Shown, std::vector<QString>{"Printing line 0 of 2"});
    const QString Text = RunTool("pdftotext", {Pdf, "-"});
    EXPECT_TRUE(Text.contains(QStringLiteral("Cr\u00E8me br\u00FBl\u00E9e\nna\u00EFve line"))) << Text.toStdString();
    EXPECT_TRUE(RunTool("pdfinfo", {Pdf}).contains(QStringLiteral("Quillet - A\n")));
}

TEST_F(PrintingToPdf, ANoteThatCannotBeSavedIsNotPrinted)
{
    W->RE->setPlainText(QStringLiteral("precious"));
    // A folder where the note's file should be: no save can succeed, also as root.
    QFile::remove(QString::fromStdString(L.TextFilesPath + "A.txt"));
    QDir().mkpath(QString::fromStdString(L.TextFilesPath + "A.txt/x"));
    QString Message;
    DismissNextMessageBox(&Message);
    TProgressWatch Watch;
    W->Print1Click();
    EXPECT_EQ(Message, QString::fromStdString("Cannot create file " + L.TextFilesPath + "A.txt"));
    EXPECT_TRUE(Watch.Shown.empty());
    EXPECT_FALSE(QFileInfo::exists(Pdf));
    EXPECT_EQ(W->RE->toPlainText(), QStringLiteral("precious"));
    QDir(QString::fromStdString(L.TextFilesPath + "A.txt")).removeRecursively();
}

TEST_F(Printing, PrinterSetupOpensTheSystemsDialogOverTheWindow)
{
    QWidget* Parent = nullptr;
    QString Title;
    OnNextModal([&](QWidget* M) {
        if (auto* D = qobject_cast<QPrintDialog*>(M)) {
            Parent = D->parentWidget();
            Title = D->windowTitle();
            D->reject();
        }
    });
    W->PrintSetup1Click();
    EXPECT_EQ(Parent, W.get());
    EXPECT_EQ(Title, "Quillet - Printer Setup");
}

} // namespace
