// The page setup dialog: its layout, the margins it shows in each unit, what
// OK stores from what was typed, the font picked through the main window's
// font dialog, and the errors of the store.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/storage/DataLocations.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/GlyphButton.h"
#include "ui/dialogs/PageSetupDialog.h"
#include "ui/main/FontChooser.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PrintCommands.h"
#include "ui/print/PrinterDevice.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

// Checks how print margins travel from PrintOptions through the dialog's text fields and back, and
// how a font choice reaches the options. Some tests load the dialog with invented printer metrics
// and call its store directly, without running it modally. Others run the main window's page setup
// command, which blocks until its dialog closes, so the handler that presses the buttons must be
// queued before the call. The fixture's options are shared with the window: tests set
// options.print, run the command and read the result there.
inline void printTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Runs Act once on the next modal window of type T, waiting up to 5 s for
// one; other modal windows in between are left alone.
template <class T>
void onNextModalOf(std::function<void(T*)> act)
{
    // The caller is about to block in a modal event loop, so act has to come from a timer that
    // this loop serves. Owned by the application, the timer outlives the calling scope.
    auto* timer = new QTimer(qApp);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act), ticks] {
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        // The timer fires every 10 ms, so 500 ticks make up the 5 s. When they run out, the timer
        // stops and act is never called.
        if (d || ++*ticks > 500) {
            // Stopped before act runs: act may open another modal loop, in which a live timer
            // would fire again and call act a second time. The deletion is deferred because the
            // running lambda belongs to this timer's connection.
            timer->stop();
            timer->deleteLater();
        }
        if (d)
            act(d);
    });
    timer->start(10);
}

// A 600 dpi printer that cannot print on the outer 50 pixels of the page.
PrinterMetrics metrics600()
{
    // At 600 dpi the page is 8.5 by 11 inches, and the parts add up: 50 + 5000 + 50 = 5100 across
    // and 50 + 6500 + 50 = 6600 down. Half an inch is 300 pixels, the border 0.08 inch.
    PrinterMetrics m;
    m.dpiX = m.dpiY = 600;
    m.pageWidth = 5100;
    m.pageHeight = 6600;
    m.offsetX = m.offsetY = 50;
    m.printableWidth = 5000;
    m.printableHeight = 6500;
    m.unprintableRight = m.unprintableBottom = 50;
    return m;
}

using MarginTexts = std::vector<QString>; // left, top, right, bottom

// The window is declared last and so destroyed first, before the options and the directory it
// works with. TearDown already drops it earlier.
class PageSetup : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;

    void SetUp() override
    {
        w = std::make_unique<MainWindow>(l, options, QStringList());
        w->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // A printer set with setPrinterForRun is not held by the fixture, so it is dropped here
        // lest the next test start with it.
        forgetPrinter();
        w.reset();
    }
    // The dialog is filled but not shown. It takes the window's own font chooser, the one the font
    // commands use.
    std::unique_ptr<PageSetupDialog> open(const PrintOptions& opt, const PrinterMetrics& m)
    {
        auto d = std::make_unique<PageSetupDialog>(w.get(), w->fontChooser());
        d->loadPageSetup(opt, m);
        return d;
    }
    static MarginTexts shown(const PageSetupDialog& d)
    {
        return {d.m_leftEdit->text(), d.m_topEdit->text(), d.m_rightEdit->text(), d.m_bottomEdit->text()};
    }
    static QString firstLine(const PageSetupDialog& d) { return d.m_fontDescription->document()->firstBlock().text(); }
    // Margins are pixels in the order left, top, right, bottom, and -1 stands for not set. The
    // font fields keep their defaults, Courier New at 10 points, which later checks rely on.
    static PrintOptions withMargins(int32_t l, int32_t T, int32_t r, int32_t b, uint8_t units)
    {
        PrintOptions o;
        o.margins[0] = l;
        o.margins[1] = T;
        o.margins[2] = r;
        o.margins[3] = b;
        o.units = units;
        return o;
    }
};

TEST_F(PageSetup, LayoutCaptionsAndTabOrder)
{
    auto d = open(PrintOptions{}, metrics600());
    EXPECT_EQ(d->windowTitle(), "Quillet - Page Setup");
    EXPECT_EQ(d->size(), QSize(388, 194));
    EXPECT_EQ(d->m_fontGroup->title(), "Font");
    EXPECT_EQ(d->m_fontGroup->geometry(), QRect(4, 2, 237, 158));
    EXPECT_EQ(d->m_marginsGroup->title(), "Margins");
    EXPECT_EQ(d->m_marginsGroup->geometry(), QRect(247, 2, 138, 158));
    EXPECT_EQ(d->m_fontDescription->geometry(), QRect(8, 16, 220, 103));
    EXPECT_TRUE(d->m_fontDescription->isReadOnly());
    // A geometry is relative to the parent widget, so the parent is checked along with it; the
    // same numbers under another parent would be another place.
    EXPECT_EQ(d->m_bottomEdit->parentWidget(), d->m_marginsGroup);
    EXPECT_EQ(d->m_bottomEdit->geometry(), QRect(72, 79, 58, 21));
    EXPECT_EQ(d->m_unitsBox->geometry(), QRect(8, 125, 123, 21));
    EXPECT_EQ(d->m_pickFontButton->geometry(), QRect(137, 125, 92, 25));
    EXPECT_EQ(d->m_okButton->geometry(), QRect(148, 166, 75, 25));
    // Help ends flush with the Margins group: 310 + 75 = 385 = 247 + 138.
    EXPECT_EQ(d->m_helpButton->geometry(), QRect(310, 166, 75, 25));
    const std::vector<QString> texts{d->m_leftLabel->text(), d->m_rightLabel->text(), d->m_topLabel->text(), d->m_bottomLabel->text(),
                                     d->m_unitsLabel->text(), d->m_pickFontButton->text(), d->m_okButton->text(), d->m_cancelButton->text(),
                                     d->m_helpButton->text()};
    EXPECT_EQ(texts, (std::vector<QString>{"Left:", "Right:", "Top:", "Bottom:", "Unit of measure:", "Pick Font...",
                                           "OK", "Cancel", "Help"}));
    EXPECT_FALSE(d->m_unitsBox->isEditable());
    EXPECT_EQ(d->m_unitsBox->count(), 3);
    EXPECT_EQ(d->m_unitsBox->itemText(1), "Centimeters");

    // The focus chain is a ring through all widgets of the window, so the walk ends when it is
    // back at Cancel. Labels and the like drop out for want of tab focus, and the dialog itself
    // because it is not its own ancestor.
    std::vector<QWidget*> chain;
    QWidget* start = d->m_cancelButton;
    QWidget* it = start;
    do {
        if ((it->focusPolicy() & Qt::TabFocus) && d->isAncestorOf(it))
            chain.push_back(it);
        it = it->nextInFocusChain();
    } while (it != start);
    // Tab goes left, right, top, bottom, unlike the stored order of left, top, right, bottom.
    EXPECT_EQ(chain, (std::vector<QWidget*>{d->m_cancelButton, d->m_helpButton, d->m_pickFontButton, d->m_leftEdit, d->m_rightEdit, d->m_topEdit, d->m_bottomEdit,
                                            d->m_unitsBox, d->m_okButton}));

    // Help has no action, and no button is the Cancel button, so Esc has
    // nothing to press: the dialog stays open.
    d->show();
    d->m_helpButton->click();
    for (QWidget* focus : {static_cast<QWidget*>(d->m_cancelButton), static_cast<QWidget*>(d->m_leftEdit)}) {
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
    }
    // The visibility is the telling check: 0 is both the result of a dialog not yet finished and
    // that of a rejected one.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->result(), 0);
}

TEST_F(PageSetup, OpensWithTheResolvedMarginsInTheStoredUnit)
{
    // The height still adds up: 400 + 6150 + 50 = 6600. The border of 400 pixels beats the default
    // 300, so the top shows 400 / 600 = 0.67.
    PrinterMetrics wideTop = metrics600();
    wideTop.offsetY = 400; // more than half an inch
    wideTop.printableHeight = 6150;
    // A left margin of -1 alone makes all four count as unset, hence 1.27 cm beside stored zeros.
    // A set margin is raised to the border: a top of 20 becomes 50, shown as 50 / 600 = 0.08.
    // Without a printer there is no resolution to divide by, so inches show as 0.00 while pixels
    // show as stored.
    struct Case {
        const char* name;
        PrintOptions opt;
        PrinterMetrics m;
        // -1 means that no unit is selected, as for the stored unit 7; the margins then show as
        // pixels.
        int index;
        MarginTexts texts;
    } cases[] = {
        {"first use, inches", withMargins(-1, -1, -1, -1, 0), metrics600(), 0, {"0.50", "0.50", "0.50", "0.50"}},
        {"first use, centimetres", withMargins(-1, 0, 0, 0, 1), metrics600(), 1, {"1.27", "1.27", "1.27", "1.27"}},
        {"first use, pixels", withMargins(-1, -1, -1, -1, 2), metrics600(), 2, {"300", "300", "300", "300"}},
        {"the border wins", withMargins(-1, -1, -1, -1, 0), wideTop, 0, {"0.50", "0.67", "0.50", "0.50"}},
        {"set margins", withMargins(100, 20, 700, 60, 0), metrics600(), 0, {"0.17", "0.08", "1.17", "0.10"}},
        {"no printer, inches", withMargins(100, 100, 100, 100, 0), PrinterMetrics{}, 0, {"0.00", "0.00", "0.00", "0.00"}},
        {"no printer, unset", withMargins(-1, -1, -1, -1, 2), PrinterMetrics{}, 2, {"0", "0", "0", "0"}},
        {"no printer, set", withMargins(100, 20, 700, 60, 2), PrinterMetrics{}, 2, {"100", "20", "700", "60"}},
        {"unknown unit", withMargins(100, 200, 300, 400, 7), metrics600(), -1, {"100", "200", "300", "400"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = open(c.opt, c.m);
        EXPECT_EQ(d->m_unitsBox->currentIndex(), c.index);
        EXPECT_EQ(shown(*d), c.texts);
    }
    auto d = open(PrintOptions{}, metrics600());
    EXPECT_EQ(firstLine(*d), "Courier New - 10 pt.");
    EXPECT_EQ(d->m_fontDescription->document()->blockCount(), 3);
    EXPECT_EQ(d->m_fontDescription->font().family(), "Courier New");
}

TEST_F(PageSetup, OkStoresWhatWasTypedInTheSelectedUnit)
{
    // Margins of 100 pixels on every side, wider than the printer's border.
    struct Case {
        const char* name;
        uint8_t units;
        const char* left; // typed into the left margin; the others are left as shown
        // Untyped margins are read back from their rounded text: 100 pixels show as 0.17 inch, and
        // 0.17 * 600 = 102; as 0.42 cm they give 0.42 / 2.54 * 600 = 99. Characters dropped from a
        // typed number can change it: "2,5" reads as 25, so 25 * 600 = 15000. The 0 from "abc"
        // shows that the store does not raise a margin to the border.
        int32_t stored[4];
        // With no unit selected the index is -1, which becomes 255 in the unsigned byte.
        uint8_t storedUnits;
    } cases[] = {
        {"as shown, inches", 0, nullptr, {102, 102, 102, 102}, 0},
        {"comma dropped", 0, "2,5", {15000, 102, 102, 102}, 0},
        {"letters only", 0, "abc", {0, 102, 102, 102}, 0},
        {"minus dropped", 0, "-1", {600, 102, 102, 102}, 0},
        {"centimetres", 1, "2.54", {600, 99, 99, 99}, 1}, // 100 px show as 0.42 cm
        {"pixels, point ends the number", 2, "12.7", {12, 100, 100, 100}, 2},
        {"pixels, group separator", 2, "1,000", {1000, 100, 100, 100}, 2},
        {"unknown unit reads pixels", 9, "12.7", {12, 100, 100, 100}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintOptions opt = withMargins(100, 100, 100, 100, c.units);
        auto d = open(opt, metrics600());
        if (c.left)
            d->m_leftEdit->setText(QString::fromLatin1(c.left));
        EXPECT_TRUE(d->storePageSetup(opt));
        EXPECT_EQ(std::vector<int32_t>(opt.margins, opt.margins + 4), std::vector<int32_t>(c.stored, c.stored + 4));
        EXPECT_EQ(opt.units, c.storedUnits);
        EXPECT_EQ(opt.fontName, "Courier New");
        EXPECT_EQ(opt.fontSize, 10);
        EXPECT_EQ(opt.fontStyle, 0);
    }

    // Once rounded to what the dialog shows, a margin stays put.
    PrintOptions opt = withMargins(100, 100, 100, 100, 0);
    // The second round opens on what the first one stored: 102 / 600 is again 0.17, which reads
    // back as 102.
    for (int round = 0; round < 2; ++round) {
        auto d = open(opt, metrics600());
        EXPECT_EQ(d->m_leftEdit->text(), "0.17");
        EXPECT_TRUE(d->storePageSetup(opt));
        EXPECT_EQ(opt.margins[0], 102);
    }
}

TEST_F(PageSetup, ChangingTheUnitShowsTheOpeningMarginsAgain)
{
    PrintOptions opt = withMargins(100, 100, 100, 100, 0);
    auto d = open(opt, metrics600());
    // The 9 is lost with the change of unit, because the fields are refilled from the margins of
    // the opening and not converted from their texts.
    d->m_leftEdit->setText(QStringLiteral("9"));
    d->m_unitsBox->setCurrentIndex(1);
    EXPECT_EQ(shown(*d), (MarginTexts{"0.42", "0.42", "0.42", "0.42"}));
    for (int i = 0; i < 3; ++i) { // back and forth: nothing drifts
        d->m_unitsBox->setCurrentIndex(0);
        EXPECT_EQ(shown(*d), (MarginTexts{"0.17", "0.17", "0.17", "0.17"}));
        d->m_unitsBox->setCurrentIndex(1);
        EXPECT_EQ(shown(*d), (MarginTexts{"0.42", "0.42", "0.42", "0.42"}));
    }
    d->m_unitsBox->setCurrentIndex(2);
    EXPECT_EQ(shown(*d), (MarginTexts{"100", "100", "100", "100"}));
    // The stored 100 shows that the pixels come from the opening margins: by way of the rounded
    // texts they would have become 102 or 99.
    EXPECT_TRUE(d->storePageSetup(opt));
    EXPECT_EQ(std::vector<int32_t>(opt.margins, opt.margins + 4), (std::vector<int32_t>{100, 100, 100, 100}));
    EXPECT_EQ(opt.units, 2);
}

// Through the real command: a PDF printer at 1200 dpi, a margin that is no
// number, and the error box after the dialog has closed.
TEST_F(PageSetup, AnUnreadableMarginStopsTheStoreWhereItFails)
{
    // Printing to a PDF file gives the command a printer whatever is installed on the machine.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(QString::fromStdString(dir.file("out.pdf")));
    setPrinterForRun(pdf);
    options.print = withMargins(-1, -1, -1, -1, 2); // shown as 600 pixels each
    QString message;
    bool dialogGone = false;
    onNextModalOf<PageSetupDialog>([&](PageSetupDialog* d) {
        // The unit has to come first, since changing it refills the margin fields and would wipe
        // out the typed texts.
        d->m_unitsBox->setCurrentIndex(0);
        d->m_leftEdit->setText(QStringLiteral("1"));
        d->m_topEdit->setText(QStringLiteral("1.2.3"));
        d->m_rightEdit->setText(QStringLiteral("2"));
        // Queued before OK is clicked, as the box blocks once it opens. The dialog pointer is
        // captured by value because this handler can run after the outer one has returned, when
        // its parameter is gone.
        onNextModalOf<QMessageBox>([&, d](QMessageBox* box) {
            message = box->text();
            dialogGone = !d->isVisible();
            box->accept();
        });
        d->m_okButton->click();
    });
    w->printCommands()->pageSetup();
    EXPECT_EQ(message, "'1.2.3' is not a valid floating point value");
    EXPECT_TRUE(dialogGone);
    // The unit is stored although a margin failed. The 2 typed for the right margin would have
    // given 2400, so the 600 found below shows that reading stopped at the top one.
    EXPECT_EQ(options.print.units, 0);
    // Left was read; top failed; right and bottom keep the margins of the opening.
    EXPECT_EQ(std::vector<int32_t>(options.print.margins, options.print.margins + 4),
              (std::vector<int32_t>{1200, 600, 600, 600}));

    // A pixel count beyond 32 bits, read straight from the dialog.
    PrintOptions opt = withMargins(100, 100, 100, 100, 2);
    auto d = open(opt, metrics600());
    d->m_rightEdit->setText(QStringLiteral("99999999999"));
    // Here the store itself shows the box and blocks, so the handler is queued first. The text
    // differs from the earlier one because pixels are read as whole numbers and inches as
    // decimals.
    dismissNextMessageBox(&message);
    EXPECT_FALSE(d->storePageSetup(opt));
    EXPECT_EQ(message, "'99999999999' is not a valid integer value");
}

// Without a printer the margins are shown on the default page, and OK keeps
// every margin the user did not type into exactly as it was stored.
TEST_F(PageSetup, WithoutAPrinterUntypedMarginsKeepTheirStoredValues)
{
    const PrinterMetrics page = defaultPageMetrics();
    const bool letter = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    EXPECT_EQ(page.dpiX, 1200);
    EXPECT_EQ(page.dpiY, 1200);
    // Points become pixels by 1200 / 72: 612 gives 10200, and 595 gives 9916.7, rounded to 9917.
    EXPECT_EQ(page.pageWidth, letter ? 10200 : 9917); // 612 or 595 points
    EXPECT_EQ(page.pageHeight, letter ? 13200 : 14033);
    // The border of the default page is not fixed by this test, so the texts expected for it are
    // built from the metrics.
    const auto px = [](int32_t v) { return QString::number(v); };

    struct Case {
        const char* name;
        PrintOptions opt;
        MarginTexts typed; // empty: nothing typed
        MarginTexts shown;
        // Odd values reveal a round trip through the text: 301 pixels show as 0.64 cm, which would
        // read back as 302. In "left typed" the other three fields are set to the text they
        // already show, and their -1 stays, so a field counts as typed only when its text differs.
        std::vector<int32_t> stored;
    } cases[] = {
        {"set, inches", withMargins(300, 300, 300, 300, 0), {}, {"0.25", "0.25", "0.25", "0.25"}, {300, 300, 300, 300}},
        {"unset, inches", withMargins(-1, -1, -1, -1, 0), {}, {"0.50", "0.50", "0.50", "0.50"}, {-1, -1, -1, -1}},
        {"odd pixels, centimetres", withMargins(301, 500, 1000, 5000, 1), {}, {"0.64", "1.06", "2.12", "10.58"},
         {301, 500, 1000, 5000}},
        {"inside the border, pixels", withMargins(0, 0, 0, 0, 2), {},
         {px(page.offsetX), px(page.offsetY), px(page.unprintableRight), px(page.unprintableBottom)}, {0, 0, 0, 0}},
        {"left typed", withMargins(-1, -1, -1, -1, 0), {"1", "0.50", "0.50", "0.50"}, {"0.50", "0.50", "0.50", "0.50"},
         {1200, -1, -1, -1}},
        {"bottom typed in pixels", withMargins(300, 300, 300, 300, 2), {"300", "300", "300", "77"},
         {"300", "300", "300", "300"}, {300, 300, 300, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = std::make_unique<PageSetupDialog>(w.get(), w->fontChooser());
        // The last argument marks the metrics as those of the default page, not of a printer. With
        // it left out, as in open(), untyped margins are stored as their rounded text reads.
        d->loadPageSetup(c.opt, page, true);
        EXPECT_EQ(shown(*d), c.shown);
        if (!c.typed.empty()) {
            d->m_leftEdit->setText(c.typed[0]);
            d->m_topEdit->setText(c.typed[1]);
            d->m_rightEdit->setText(c.typed[2]);
            d->m_bottomEdit->setText(c.typed[3]);
        }
        // The store writes into a copy, so that the case still holds the original for the
        // comparison of all the options below.
        PrintOptions opt = c.opt;
        EXPECT_TRUE(d->storePageSetup(opt));
        EXPECT_EQ(std::vector<int32_t>(opt.margins, opt.margins + 4), c.stored);
        if (c.typed.empty()) {
            EXPECT_EQ(opt, c.opt);
        }
    }

    // Through the command, when this machine has no print queue: the options
    // file's bytes stay the same after OK with nothing typed.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a print queue is installed";
    forgetPrinter();
    options.print = withMargins(300, 300, 300, 300, 0);
    const std::string before = encodeOptions(options);
    MarginTexts seen;
    onNextModalOf<PageSetupDialog>([&](PageSetupDialog* d) {
        seen = shown(*d);
        d->m_okButton->click();
    });
    w->printCommands()->pageSetup();
    EXPECT_EQ(seen, (MarginTexts{"0.25", "0.25", "0.25", "0.25"}));
    EXPECT_EQ(encodeOptions(options), before);
}

// The font is picked with the main window's font dialog, without its Apply
// button, and reaches the options only on OK.
TEST_F(PageSetup, APickedFontIsStoredOnOkOnly)
{
    // Any installed family will do, provided it is not the default one; otherwise a stored pick
    // could not be told from no change.
    QString family;
    for (const QString& f : QFontDatabase::families())
        if (f != QLatin1String("Courier New") && !QFontDatabase::isPrivateFamily(f)) {
            family = f;
            break;
        }
    ASSERT_FALSE(family.isEmpty());
    auto* apply = w->fontChooser()->dialog()->findChild<QPushButton*>(QStringLiteral("fontApplyButton"));
    ASSERT_TRUE(apply);

    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        options.print = PrintOptions{};
        const PrintOptions before = options.print;
        // Both start as true, so the checks below fail if the font dialog never opened and nothing
        // was recorded.
        bool applyShown = true, handler = true;
        QFont picked;
        QString line, offered;
        // Leaves a handler behind as a font command might; page setup has to clear it before it
        // shows the same font dialog.
        w->fontChooser()->setApplyHandler([](const QFont&) {});
        onNextModalOf<PageSetupDialog>([&](PageSetupDialog* d) {
            // The click on Pick Font returns only when the font dialog has closed, so its handler
            // is queued first and the description can be read right after.
            onNextModalOf<QFontDialog>([&](QFontDialog* f) {
                applyShown = apply->isVisible();
                handler = w->fontChooser()->hasApplyHandler();
                offered = f->currentFont().family();
                f->setCurrentFont(QFont(family, 14));
                // Read back from the dialog, which may settle on another font than the one asked
                // for; the checks compare with this one.
                picked = f->currentFont();
                f->accept();
            });
            d->m_pickFontButton->click();
            line = firstLine(*d);
            ok ? d->m_okButton->click() : d->m_cancelButton->click();
        });
        w->printCommands()->pageSetup();
        EXPECT_FALSE(applyShown);
        EXPECT_FALSE(handler);
        // Asks for isHidden because the font dialog is closed by now: isVisible would be false for
        // the button either way.
        EXPECT_FALSE(apply->isHidden()); // back for the font commands
        // "Courier New" is only a substitute's name: the dialog offers the face that draws it.
        EXPECT_EQ(offered, QFontInfo(QFont(QStringLiteral("Courier New"))).family());
        EXPECT_EQ(line, QStringLiteral("%1 - %2 pt.").arg(picked.family()).arg(picked.pointSize()));
        // After Cancel the description had already shown the new font, yet the options must equal
        // their earlier state.
        if (!ok) {
            EXPECT_EQ(options.print, before);
            continue;
        }
        EXPECT_EQ(options.print.fontName, picked.family().toStdString());
        EXPECT_EQ(options.print.fontSize, picked.pointSize());
        EXPECT_EQ(options.print.fontSize, 14);
    }
}

// OK in the font dialog without a change keeps the stored name, though the
// dialog shows the face that stands in for it.
TEST_F(PageSetup, AnUnchangedFontKeepsItsStoredName)
{
    options.print = PrintOptions{};
    ASSERT_EQ(options.print.fontName, "Courier New");
    QString line;
    onNextModalOf<PageSetupDialog>([&](PageSetupDialog* d) {
        // Accepts at once, leaving the dialog on the substitute's face. Storing that face's family
        // would replace the name Courier New in the options.
        onNextModalOf<QFontDialog>([](QFontDialog* f) { f->accept(); });
        d->m_pickFontButton->click();
        line = firstLine(*d);
        d->m_okButton->click();
    });
    w->printCommands()->pageSetup();
    EXPECT_EQ(line, "Courier New - 10 pt.");
    EXPECT_EQ(options.print.fontName, "Courier New");
    EXPECT_EQ(options.print.fontSize, 10);
}

} // namespace
