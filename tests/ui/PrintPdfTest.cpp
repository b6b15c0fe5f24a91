#include "print/QtPrintDevice.h"
#include "support/TempDir.h"
#include <QApplication>
#include <QDialogButtonBox>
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

inline void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }

namespace {

class TQuietProgress : public TPrintProgress {
public:
    int CancelAtTest = 0;
    int Tests = 0;
    int LastUpdate = -1;
    void Open(int) override {}
    void Update(int Current, int) override { LastUpdate = Current; }
    bool CancelRequested() override { return ++Tests == CancelAtTest; }
    void Close() override {}
};

QString RunTool(const QString& Tool, const QStringList& Args)
{
    QProcess P;
    P.start(QStandardPaths::findExecutable(Tool), Args);
    if (!P.waitForFinished(30000) || P.exitCode() != 0)
        return {};
    return QString::fromUtf8(P.readAllStandardOutput());
}

// Prints to a PDF file in a scratch folder, A4 with 10 pt unprintable borders.
class PrintPdf : public ::testing::Test {
protected:
    TTempDir Dir;
    TOptPrn Opt;
    QString Pdf;

    void SetUp() override
    {
        for (const char* Tool : {"pdftotext", "pdfinfo"})
            if (QStandardPaths::findExecutable(Tool).isEmpty())
                GTEST_SKIP() << Tool << " is not installed";
        Pdf = QString::fromStdString(Dir.File("out.pdf"));
        QPrinter Settings(QPrinter::HighResolution);
        Settings.setOutputFormat(QPrinter::PdfFormat);
        Settings.setOutputFileName(Pdf);
        Settings.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                           QMarginsF(10, 10, 10, 10), QPageLayout::Point));
        SetPrinterForRun(Settings);
    }
    void TearDown() override { ForgetPrinter(); }
};

TEST_F(PrintPdf, MultiPageNoteReachesThePdf)
{
    std::string Note;
    const int Lines = 150;
    for (int I = 1; I <= Lines; ++I)
        Note += "Line " + std::to_string(I) + " of the note\r\n";
    Dir.Write("note.txt", Note);

    std::unique_ptr<TPrintDevice> Dev = OpenPrinterContext(false);
    ASSERT_TRUE(Dev);
    // The page count the layout rule gives on this device's own metrics.
    const TPrinterMetrics M = ReadPrinterMetrics(*Dev);
    EXPECT_EQ(M.DpiX, 1200);
    int32_t Mg[4] = {-1, -1, -1, -1};
    ResolveMargins(M, Mg);
    const TRect32 R = MarginsToPrintRect(M, Mg);
    Dev->SelectFont(PrintFontFor(Opt, M));
    const TPrintTextMetrics TM = Dev->TextMetrics();
    const int H = TM.Height + TM.ExternalLeading;
    ASSERT_GT(H, 0);
    const int PerPage = (R.Bottom - R.Top - H) / H + 1;
    const int Pages = (Lines + PerPage - 1) / PerPage;
    ASSERT_GT(Pages, 1);

    TQuietProgress Progress;
    EXPECT_EQ(PrintNoteFile(Dir.File("note.txt"), "Caption", Opt, Dev.get(), Progress), TPrintOutcome::Printed);
    EXPECT_EQ(Progress.LastUpdate, Lines);
    Dev.reset();

    const QString Info = RunTool("pdfinfo", {Pdf});
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(Pages)))) << Info.toStdString();
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Title:\\s+Quillet - Caption\\n")))) << Info.toStdString();

    const QStringList PageTexts = RunTool("pdftotext", {Pdf, "-"}).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(PageTexts.size(), Pages);
    EXPECT_TRUE(PageTexts[0].startsWith("Line 1 of the note\n"));
    EXPECT_TRUE(PageTexts[1].startsWith(QStringLiteral("Line %1 of the note\n").arg(PerPage + 1)));
    EXPECT_TRUE(PageTexts.back().contains(QStringLiteral("Line %1 of the note").arg(Lines)));

    // Unset margins are half an inch from the paper's edge (36 pt), more than
    // the 10 pt the printer cannot print on.
    const QString Box = RunTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", Pdf, "-"});
    QRegularExpressionMatch Word =
        QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"")).match(Box);
    ASSERT_TRUE(Word.hasMatch()) << Box.toStdString();
    EXPECT_NEAR(Word.captured(1).toDouble(), 36.0, 1.0);
    EXPECT_GE(Word.captured(2).toDouble(), 35.5);
    EXPECT_LE(Word.captured(2).toDouble(), 36.0 + 10.0);
}

TEST_F(PrintPdf, CancelledJobWritesNothing)
{
    Dir.Write("note.txt", "one\ntwo\nthree\n");
    std::unique_ptr<TPrintDevice> Dev = OpenPrinterContext(false);
    ASSERT_TRUE(Dev);
    TQuietProgress Progress;
    Progress.CancelAtTest = 2;
    EXPECT_EQ(PrintNoteFile(Dir.File("note.txt"), "x", Opt, Dev.get(), Progress), TPrintOutcome::Cancelled);
    Dev.reset();
    EXPECT_FALSE(Dir.Exists("out.pdf"));
}

// Printer Setup keeps what the user confirms and nothing else.
TEST_F(PrintPdf, PrinterSetupKeepsOnlyAConfirmedChoice)
{
    for (bool Confirm : {false, true}) {
        SCOPED_TRACE(Confirm ? "OK" : "Cancel");
        const QString Other = QString::fromStdString(Dir.File(Confirm ? "ok.pdf" : "cancel.pdf"));
        QString Title, OkText;
        QTimer::singleShot(0, [&] {
            auto* Dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!Dlg)
                return;
            Title = Dlg->windowTitle();
            if (auto* Box = Dlg->findChild<QDialogButtonBox*>())
                OkText = Box->button(QDialogButtonBox::Ok)->text();
            // The user types another output file.
            auto* File = Dlg->findChild<QLineEdit*>("filename");
            if (File)
                File->setText(Other);
            Confirm ? Dlg->accept() : Dlg->reject();
        });
        EXPECT_EQ(ChoosePrinter(true, nullptr), Confirm);
        EXPECT_EQ(Title, "Quillet - Printer Setup");
        EXPECT_EQ(OkText, "OK");
        std::unique_ptr<TPrintDevice> Dev = OpenPrinterContext(true);
        auto* Qt = dynamic_cast<TQtPrintDevice*>(Dev.get());
        ASSERT_TRUE(Qt);
        EXPECT_EQ(Qt->Printer().outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(Qt->Printer().outputFileName(), Confirm ? Other : Pdf);
    }
}

TEST(PrintPrinter, NoPrinterWithoutAChoiceOrAQueue)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a print queue is installed";
    ForgetPrinter();
    EXPECT_FALSE(ChoosePrinter(false, nullptr));
    EXPECT_FALSE(OpenPrinterContext(true));
    EXPECT_FALSE(OpenPrinterContext(false));
}

} // namespace
