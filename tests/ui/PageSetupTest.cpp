// The page setup dialog: its layout, the margins it shows in each unit, what
// OK stores from what was typed, the font picked through the main window's
// font dialog, and the errors of the store.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "app/NPaths.h"
#include "controls/NBtn.h"
#include "print/QtPrintDevice.h"
#include "storage/NTreeData.h"
#include "ui/dialogs/WPageSetup.h"
#include "ui/main/WMain.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }

namespace {

// Runs Act once on the next modal window of type T, waiting up to 5 s for
// one; other modal windows in between are left alone.
template <class T>
void OnNextModalOf(std::function<void(T*)> Act)
{
    auto* Timer = new QTimer(qApp);
    auto Ticks = std::make_shared<int>(0);
    QObject::connect(Timer, &QTimer::timeout, Timer, [Timer, Act = std::move(Act), Ticks] {
        auto* D = qobject_cast<T*>(QApplication::activeModalWidget());
        if (D || ++*Ticks > 500) {
            Timer->stop();
            Timer->deleteLater();
        }
        if (D)
            Act(D);
    });
    Timer->start(10);
}

// A 600 dpi printer that cannot print on the outer 50 pixels of the page.
TPrinterMetrics Metrics600()
{
    TPrinterMetrics M;
    M.DpiX = M.DpiY = 600;
    M.PageWidth = 5100;
    M.PageHeight = 6600;
    M.OffsetX = M.OffsetY = 50;
    M.PrintableWidth = 5000;
    M.PrintableHeight = 6500;
    M.UnprintableRight = M.UnprintableBottom = 50;
    return M;
}

using TTexts = std::vector<QString>; // left, top, right, bottom

class PageSetup : public ::testing::Test {
protected:
    TTempDir Dir;
    TDataLocations L = LocationsFor(Dir.Path());
    TOptions Options = DefaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<TFMain> W;

    void SetUp() override
    {
        W = std::make_unique<TFMain>(L, Options, QStringList());
        W->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        ForgetPrinter();
        W.reset();
    }
    std::unique_ptr<TFPageSetup> Open(const TOptPrn& Opt, const TPrinterMetrics& M)
    {
        auto D = std::make_unique<TFPageSetup>(W.get());
        D->LoadPageSetup(Opt, M);
        return D;
    }
    static TTexts Shown(const TFPageSetup& D)
    {
        return {D.Edit3->text(), D.Edit4->text(), D.Edit5->text(), D.Edit6->text()};
    }
    static QString FirstLine(const TFPageSetup& D) { return D.Memo1->document()->firstBlock().text(); }
    static TOptPrn WithMargins(int32_t L, int32_t T, int32_t R, int32_t B, uint8_t Units)
    {
        TOptPrn O;
        O.Margins[0] = L;
        O.Margins[1] = T;
        O.Margins[2] = R;
        O.Margins[3] = B;
        O.Units = Units;
        return O;
    }
};

TEST_F(PageSetup, LayoutCaptionsAndTabOrder)
{
    auto D = Open(TOptPrn{}, Metrics600());
    EXPECT_EQ(D->windowTitle(), "Quillet - Page Setup");
    EXPECT_EQ(D->size(), QSize(388, 194));
    EXPECT_EQ(D->GroupBox1->title(), "Font");
    EXPECT_EQ(D->GroupBox1->geometry(), QRect(4, 2, 237, 158));
    EXPECT_EQ(D->GroupBox4->title(), "Margins");
    EXPECT_EQ(D->GroupBox4->geometry(), QRect(247, 2, 138, 158));
    EXPECT_EQ(D->Memo1->geometry(), QRect(8, 16, 220, 103));
    EXPECT_TRUE(D->Memo1->isReadOnly());
    EXPECT_EQ(D->Edit6->parentWidget(), D->GroupBox4);
    EXPECT_EQ(D->Edit6->geometry(), QRect(72, 79, 58, 21));
    EXPECT_EQ(D->ComboBox1->geometry(), QRect(8, 125, 123, 21));
    EXPECT_EQ(D->Btn1->geometry(), QRect(137, 125, 92, 25));
    EXPECT_EQ(D->Btn11->geometry(), QRect(148, 166, 75, 25));
    EXPECT_EQ(D->Btn9->geometry(), QRect(310, 166, 75, 25));
    const std::vector<QString> Texts{D->Label4->text(), D->Label6->text(), D->Label5->text(), D->Label7->text(),
                                     D->Label3->text(), D->Btn1->text(), D->Btn11->text(), D->Btn10->text(),
                                     D->Btn9->text()};
    EXPECT_EQ(Texts, (std::vector<QString>{"Left:", "Right:", "Top:", "Bottom:", "Unit of measure:", "Pick Font...",
                                           "OK", "Cancel", "Help"}));
    EXPECT_FALSE(D->ComboBox1->isEditable());
    EXPECT_EQ(D->ComboBox1->count(), 3);
    EXPECT_EQ(D->ComboBox1->itemText(1), "Centimeters");

    std::vector<QWidget*> Chain;
    QWidget* Start = D->Btn10;
    QWidget* It = Start;
    do {
        if ((It->focusPolicy() & Qt::TabFocus) && D->isAncestorOf(It))
            Chain.push_back(It);
        It = It->nextInFocusChain();
    } while (It != Start);
    EXPECT_EQ(Chain, (std::vector<QWidget*>{D->Btn10, D->Btn9, D->Btn1, D->Edit3, D->Edit5, D->Edit4, D->Edit6,
                                            D->ComboBox1, D->Btn11}));

    // Help has no action: the dialog stays open.
    D->show();
    D->Btn9->click();
    EXPECT_TRUE(D->isVisible());
    EXPECT_EQ(D->result(), 0);
}

TEST_F(PageSetup, OpensWithTheResolvedMarginsInTheStoredUnit)
{
    TPrinterMetrics WideTop = Metrics600();
    WideTop.OffsetY = 400; // more than half an inch
    WideTop.PrintableHeight = 6150;
    struct Case {
        const char* Name;
        TOptPrn Opt;
        TPrinterMetrics M;
        int Index;
        TTexts Texts;
    } Cases[] = {
        {"first use, inches", WithMargins(-1, -1, -1, -1, 0), Metrics600(), 0, {"0.50", "0.50", "0.50", "0.50"}},
        {"first use, centimetres", WithMargins(-1, 0, 0, 0, 1), Metrics600(), 1, {"1.27", "1.27", "1.27", "1.27"}},
        {"first use, pixels", WithMargins(-1, -1, -1, -1, 2), Metrics600(), 2, {"300", "300", "300", "300"}},
        {"the border wins", WithMargins(-1, -1, -1, -1, 0), WideTop, 0, {"0.50", "0.67", "0.50", "0.50"}},
        {"set margins", WithMargins(100, 20, 700, 60, 0), Metrics600(), 0, {"0.17", "0.08", "1.17", "0.10"}},
        {"no printer, inches", WithMargins(100, 100, 100, 100, 0), TPrinterMetrics{}, 0, {"0.00", "0.00", "0.00", "0.00"}},
        {"no printer, unset", WithMargins(-1, -1, -1, -1, 2), TPrinterMetrics{}, 2, {"0", "0", "0", "0"}},
        {"no printer, set", WithMargins(100, 20, 700, 60, 2), TPrinterMetrics{}, 2, {"100", "20", "700", "60"}},
        {"unknown unit", WithMargins(100, 200, 300, 400, 7), Metrics600(), -1, {"100", "200", "300", "400"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto D = Open(C.Opt, C.M);
        EXPECT_EQ(D->ComboBox1->currentIndex(), C.Index);
        EXPECT_EQ(Shown(*D), C.Texts);
    }
    auto D = Open(TOptPrn{}, Metrics600());
    EXPECT_EQ(FirstLine(*D), "Courier New - 10 pt.");
    EXPECT_EQ(D->Memo1->document()->blockCount(), 3);
    EXPECT_EQ(D->Memo1->font().family(), "Courier New");
}

TEST_F(PageSetup, OkStoresWhatWasTypedInTheSelectedUnit)
{
    // Margins of 100 pixels on every side, wider than the printer's border.
    struct Case {
        const char* Name;
        uint8_t Units;
        const char* Left; // typed into the left margin; the others are left as shown
        int32_t Stored[4];
        uint8_t StoredUnits;
    } Cases[] = {
        {"as shown, inches", 0, nullptr, {102, 102, 102, 102}, 0},
        {"comma dropped", 0, "2,5", {15000, 102, 102, 102}, 0},
        {"letters only", 0, "abc", {0, 102, 102, 102}, 0},
        {"minus dropped", 0, "-1", {600, 102, 102, 102}, 0},
        {"centimetres", 1, "2.54", {600, 99, 99, 99}, 1}, // 100 px show as 0.42 cm
        {"pixels, point ends the number", 2, "12.7", {12, 100, 100, 100}, 2},
        {"pixels, group separator", 2, "1,000", {1000, 100, 100, 100}, 2},
        {"unknown unit reads pixels", 9, "12.7", {12, 100, 100, 100}, 255},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TOptPrn Opt = WithMargins(100, 100, 100, 100, C.Units);
        auto D = Open(Opt, Metrics600());
        if (C.Left)
            D->Edit3->setText(QString::fromLatin1(C.Left));
        EXPECT_TRUE(D->StorePageSetup(Opt));
        EXPECT_EQ(std::vector<int32_t>(Opt.Margins, Opt.Margins + 4), std::vector<int32_t>(C.Stored, C.Stored + 4));
        EXPECT_EQ(Opt.Units, C.StoredUnits);
        EXPECT_EQ(Opt.FontName, "Courier New");
        EXPECT_EQ(Opt.FontSize, 10);
        EXPECT_EQ(Opt.FontStyle, 0);
    }

    // Once rounded to what the dialog shows, a margin stays put.
    TOptPrn Opt = WithMargins(100, 100, 100, 100, 0);
    for (int Round = 0; Round < 2; ++Round) {
        auto D = Open(Opt, Metrics600());
        EXPECT_EQ(D->Edit3->text(), "0.17");
        EXPECT_TRUE(D->StorePageSetup(Opt));
        EXPECT_EQ(Opt.Margins[0], 102);
    }
}

TEST_F(PageSetup, ChangingTheUnitShowsTheOpeningMarginsAgain)
{
    TOptPrn Opt = WithMargins(100, 100, 100, 100, 0);
    auto D = Open(Opt, Metrics600());
    D->Edit3->setText(QStringLiteral("9"));
    D->ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(Shown(*D), (TTexts{"0.42", "0.42", "0.42", "0.42"}));
    for (int I = 0; I < 3; ++I) { // back and forth: nothing drifts
        D->ComboBox1->setCurrentIndex(0);
        EXPECT_EQ(Shown(*D), (TTexts{"0.17", "0.17", "0.17", "0.17"}));
        D->ComboBox1->setCurrentIndex(1);
        EXPECT_EQ(Shown(*D), (TTexts{"0.42", "0.42", "0.42", "0.42"}));
    }
    D->ComboBox1->setCurrentIndex(2);
    EXPECT_EQ(Shown(*D), (TTexts{"100", "100", "100", "100"}));
    EXPECT_TRUE(D->StorePageSetup(Opt));
    EXPECT_EQ(std::vector<int32_t>(Opt.Margins, Opt.Margins + 4), (std::vector<int32_t>{100, 100, 100, 100}));
    EXPECT_EQ(Opt.Units, 2);
}

// Through the real command: a PDF printer at 1200 dpi, a margin that is no
// number, and the error box after the dialog has closed.
TEST_F(PageSetup, AnUnreadableMarginStopsTheStoreWhereItFails)
{
    QPrinter Pdf(QPrinter::HighResolution);
    Pdf.setOutputFormat(QPrinter::PdfFormat);
    Pdf.setOutputFileName(QString::fromStdString(Dir.File("out.pdf")));
    SetPrinterForRun(Pdf);
    Options.Print = WithMargins(-1, -1, -1, -1, 2); // shown as 600 pixels each
    QString Message;
    bool DialogGone = false;
    OnNextModalOf<TFPageSetup>([&](TFPageSetup* D) {
        D->ComboBox1->setCurrentIndex(0);
        D->Edit3->setText(QStringLiteral("1"));
        D->Edit4->setText(QStringLiteral("1.2.3"));
        D->Edit5->setText(QStringLiteral("2"));
        OnNextModalOf<QMessageBox>([&, D](QMessageBox* Box) {
            Message = Box->text();
            DialogGone = !D->isVisible();
            Box->accept();
        });
        D->Btn11->click();
    });
    W->PageSetup1Click();
    EXPECT_EQ(Message, "'1.2.3' is not a valid floating point value");
    EXPECT_TRUE(DialogGone);
    EXPECT_EQ(Options.Print.Units, 0);
    // Left was read; top failed; right and bottom keep the margins of the opening.
    EXPECT_EQ(std::vector<int32_t>(Options.Print.Margins, Options.Print.Margins + 4),
              (std::vector<int32_t>{1200, 600, 600, 600}));

    // A pixel count beyond 32 bits, read straight from the dialog.
    TOptPrn Opt = WithMargins(100, 100, 100, 100, 2);
    auto D = Open(Opt, Metrics600());
    D->Edit5->setText(QStringLiteral("99999999999"));
    DismissNextMessageBox(&Message);
    EXPECT_FALSE(D->StorePageSetup(Opt));
    EXPECT_EQ(Message, "'99999999999' is not a valid integer value");
}

TEST_F(PageSetup, WithoutAPrinterMarginsShowAndStoreAsNothing)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a print queue is installed";
    ForgetPrinter();
    Options.Print = WithMargins(-1, -1, -1, -1, 0);
    TTexts Seen;
    OnNextModalOf<TFPageSetup>([&](TFPageSetup* D) {
        Seen = Shown(*D);
        D->Edit3->setText(QStringLiteral("5"));
        D->Btn11->click();
    });
    W->PageSetup1Click();
    EXPECT_EQ(Seen, (TTexts{"0.00", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(std::vector<int32_t>(Options.Print.Margins, Options.Print.Margins + 4),
              (std::vector<int32_t>{0, 0, 0, 0}));
}

// The font is picked with the main window's font dialog, without its Apply
// button, and reaches the options only on OK.
TEST_F(PageSetup, APickedFontIsStoredOnOkOnly)
{
    QString Family;
    for (const QString& F : QFontDatabase::families())
        if (F != QLatin1String("Courier New") && !QFontDatabase::isPrivateFamily(F)) {
            Family = F;
            break;
        }
    ASSERT_FALSE(Family.isEmpty());
    auto* Apply = W->FontDialog->findChild<QPushButton*>(QStringLiteral("FontApply"));
    ASSERT_TRUE(Apply);

    for (const bool Ok : {false, true}) {
        SCOPED_TRACE(Ok ? "OK" : "Cancel");
        Options.Print = TOptPrn{};
        const TOptPrn Before = Options.Print;
        bool ApplyShown = true, Handler = true;
        QFont Picked;
        QString Line, Offered;
        W->FontApply = [](const QFont&) {};
        OnNextModalOf<TFPageSetup>([&](TFPageSetup* D) {
            OnNextModalOf<QFontDialog>([&](QFontDialog* F) {
                ApplyShown = Apply->isVisible();
                Handler = bool(W->FontApply);
                Offered = F->currentFont().family();
                F->setCurrentFont(QFont(Family, 14));
                Picked = F->currentFont();
                F->accept();
            });
            D->Btn1->click();
            Line = FirstLine(*D);
            Ok ? D->Btn11->click() : D->Btn10->click();
        });
        W->PageSetup1Click();
        EXPECT_FALSE(ApplyShown);
        EXPECT_FALSE(Handler);
        EXPECT_FALSE(Apply->isHidden()); // back for the font commands
        // "Courier New" is only a substitute's name: the dialog offers the face that draws it.
        EXPECT_EQ(Offered, QFontInfo(QFont(QStringLiteral("Courier New"))).family());
        EXPECT_EQ(Line, QStringLiteral("%1 - %2 pt.").arg(Picked.family()).arg(Picked.pointSize()));
        if (!Ok) {
            EXPECT_EQ(Options.Print, Before);
            continue;
        }
        EXPECT_EQ(Options.Print.FontName, Picked.family().toStdString());
        EXPECT_EQ(Options.Print.FontSize, Picked.pointSize());
        EXPECT_EQ(Options.Print.FontSize, 14);
    }
}

} // namespace
