/*
 * Checks printing from single calculations up to whole jobs. The first tests feed fixed printer
 * metrics or a fake measuring function to the unit, margin and wrapping functions. The job tests
 * write a note into a temporary folder, print it through a device that records calls and drawn
 * pieces, and compare those records, the progress calls and the outcome with exact expectations.
 * Device and progress records pile up across jobs, so a test that prints more than once replaces
 * them where it checks them again.
 */
#include "core/print/PrintJob.h"
#include "core/storage/NoteFile.h"
#include "support/TempDir.h"
#include "support/TestPrintDevice.h"
#include <gtest/gtest.h>

#include <limits>

namespace {

PrinterMetrics metrics600x300()
{
    // The parts add up to the page: 30 + 5050 + 20 = 5100 across and 40 + 3010 + 250 = 3300 down.
    // Changing one value means changing its neighbours.
    PrinterMetrics m;
    m.dpiX = 600;
    m.dpiY = 300;
    m.pageWidth = 5100;
    m.pageHeight = 3300;
    m.offsetX = 30;
    m.offsetY = 40;
    m.printableWidth = 5050;   // 20 unprintable on the right
    m.printableHeight = 3010;  // 250 at the bottom, more than half an inch
    m.unprintableRight = 20;
    m.unprintableBottom = 250;
    return m;
}

TEST(PrintUnits, ConversionsRoundHalfToEvenWithTheirOwnAxis)
{
    PrinterMetrics m;
    // 601 and 603 dpi pin the rounding: 300.5 goes down to 300 and 301.5 goes up to 302, so
    // neither plain half-up nor truncation would pass both.
    struct Case { int dpiX; float inches; int32_t pixels; } cases[] = {
        {601, 0.5f, 300}, {603, 0.5f, 302}, {600, 0.5f, 300}, {600, 0.17f, 102},
        {72, 0.5f, 36}, {600, -0.5f, -300}, {600, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inches) + " in at " + std::to_string(c.dpiX));
        m.dpiX = c.dpiX;
        m.dpiY = 7; // the X conversion must not look at it
        EXPECT_EQ(inchesToPixelsX(m, c.inches), c.pixels);
        // Swapping puts the tested resolution on the Y axis and the 7 on X, so the same expected
        // value shows that the Y conversion ignores dpiX.
        std::swap(m.dpiX, m.dpiY);
        EXPECT_EQ(inchesToPixelsY(m, c.inches), c.pixels);
    }

    m = metrics600x300();
    EXPECT_EQ(cmToPixelsX(m, 2.54f), 600);
    EXPECT_EQ(cmToPixelsY(m, 2.54f), 300);
    EXPECT_EQ(cmToPixelsX(m, 1.27f), 300);
    EXPECT_EQ(cmToPixelsX(m, 0.0f), 0);
    // Negative centimetres give 0, while negative inches above keep their sign: -0.5 in gives
    // -300.
    EXPECT_EQ(cmToPixelsY(m, -1.0f), 0);

    EXPECT_FLOAT_EQ(pixelsToInchesX(m, 100), 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(pixelsToInchesY(m, 150), 0.5f);
    EXPECT_FLOAT_EQ(pixelsToCmX(m, 300), 1.27f);
    EXPECT_FLOAT_EQ(pixelsToCmY(m, 300), 2.54f);

    // A margin shown as 0.17 in at 600 dpi is stored as 102 px, and 102 px
    // shows as 0.17 again, so a second OK keeps it.
    EXPECT_EQ(inchesToPixelsX(m, 0.17f), 102);
    EXPECT_NEAR(pixelsToInchesX(m, 102), 0.17, 0.005);

    // Default metrics must give 0 in both directions, not the infinity a division by a zero
    // resolution would produce.
    PrinterMetrics none;
    EXPECT_EQ(pixelsToInchesX(none, 100), 0.0f);
    EXPECT_EQ(pixelsToCmY(none, 100), 0.0f);
    EXPECT_EQ(inchesToPixelsX(none, 3.0f), 0);

    // Margins typed far too large stay within 32 bits.
    EXPECT_EQ(inchesToPixelsX(m, 1e30f), std::numeric_limits<int32_t>::max());
}

TEST(PrintMargins, ResolveAndPrintRect)
{
    const PrinterMetrics m = metrics600x300();
    // The order is left, top, right, bottom. A left margin of -1 discards the other three, even
    // the 500s, and puts half an inch everywhere: 300 px across and 150 down, with the bottom
    // raised to its 250 px border. With left set, each margin is raised to its own border, which
    // is how -1 elsewhere ends as 40, 20 or 250.
    struct Case { const char* name; int32_t in[4]; int32_t out[4]; } cases[] = {
        {"unset: half an inch, raised to the bottom border", {-1, -1, -1, -1}, {300, 150, 300, 250}},
        {"only the left margin decides", {-1, 500, 500, 500}, {300, 150, 300, 250}},
        {"left set: the others become the borders", {100, -1, -1, -1}, {100, 40, 20, 250}},
        {"set margins inside the border are raised", {10, 10, 10, 10}, {30, 40, 20, 250}},
        {"set margins are kept", {700, 800, 900, 1000}, {700, 800, 900, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // resolveMargins writes its result into the array it is given, so it gets a copy and the
        // table stays intact.
        int32_t margins[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        resolveMargins(m, margins);
        EXPECT_EQ(std::vector<int32_t>(margins, margins + 4), std::vector<int32_t>(c.out, c.out + 4));
    }

    PrinterMetrics wide = m;
    // A left border of 400 px is wider than the half inch of 300 px, so the default is raised on
    // this side as well.
    wide.offsetX = 400;
    int32_t margins[4] = {-1, -1, -1, -1};
    resolveMargins(wide, margins);
    EXPECT_EQ(margins[0], 400);

    const int32_t resolved[4] = {700, 800, 900, 1000};
    // Margins count from the paper's edge, the rectangle from the printable area's corner. Left is
    // 700 - 30 = 670 and top 800 - 40 = 760; right loses 900 - 20 = 880 and bottom 1000 - 250 =
    // 750.
    EXPECT_EQ(marginsToPrintRect(m, resolved), (Rect32{670, 760, 5050 - 880, 3010 - 750}));
}

TEST(PrintMetrics, UnprintableBordersComeFromThePageGeometry)
{
    TestPrintDevice d;
    d.metrics.offsetX = 25;
    d.metrics.offsetY = 30;
    d.metrics.printableWidth = 560;
    d.metrics.printableHeight = 700;
    PrinterMetrics m = readPrinterMetrics(d);
    EXPECT_EQ(m.dpiX, 72);
    EXPECT_EQ(m.pageWidth, 612);
    // What remains of the page after offset and printable size is the far border: 27 px on the
    // right and 62 at the bottom.
    EXPECT_EQ(m.unprintableRight, 612 - 25 - 560);
    EXPECT_EQ(m.unprintableBottom, 792 - 30 - 700);
}

TEST(PrintWrap, PieceIsNeverEmptyNorSplitsASurrogatePair)
{
    // Stands in for text measuring: it reports f characters as fitting, whatever the text and
    // width, so the cases can also try counts that are zero, negative or too large.
    auto fit = [](int f) { return [f](QStringView, int) { return f; }; };
    EXPECT_EQ(nextPieceLength(QStringView(), 100, fit(5)), 0);
    // At least one character is taken even when none fits; a piece of length 0 would leave a loop
    // over the line stuck at the same place.
    EXPECT_EQ(nextPieceLength(u"abc", 100, fit(0)), 1);
    EXPECT_EQ(nextPieceLength(u"abc", 100, fit(-3)), 1);
    EXPECT_EQ(nextPieceLength(u"abc", 100, fit(9)), 3);
    EXPECT_EQ(nextPieceLength(u" bc", 100, fit(0)), 1);

    // The literal is split before b because a hex escape takes in every hex digit that follows.
    // U+1D11E takes two UTF-16 units, hence the size of 4.
    const QString clef = QString::fromUtf8("a\xF0\x9D\x84\x9E" "b"); // a, U+1D11E, b
    ASSERT_EQ(clef.size(), 4);
    // Two units would end between the halves of the pair, so the piece shrinks to the a alone. In
    // the next check the pair comes first and shrinking would leave nothing, so the piece grows to
    // 2.
    EXPECT_EQ(nextPieceLength(clef, 100, fit(2)), 1);
    EXPECT_EQ(nextPieceLength(clef.mid(1), 100, fit(1)), 2);
}

// Layout on the test device: 72 dpi, 10 pt font, so a line is 10 + 2 pixels
// high; every character is 10 pixels wide.
class PrintJobTest : public ::testing::Test {
protected:
    static constexpr int left = 54, top = 54, lineHeight = 12;
    TempDir dir;
    TestPrintDevice dev;
    TestProgress progress;
    PrintOptions opt;

    // A print rectangle at (54, 54), widthChars characters wide (right - left
    // + 1 is the line width) and height pixels high (bottom - top).
    void setRect(int widthChars, int height)
    {
        // Ten characters give right = 54 + 100 - 1 = 153, and 153 - 54 + 1 is the 100 px line.
        const int right = left + widthChars * 10 - 1, bottom = top + height;
        // Margins include the 18 px unprintable border, so it is added on the left and top. On the
        // far sides 594 and 774 are the 612 by 792 page less that border.
        opt.margins[0] = left + 18;
        opt.margins[1] = top + 18;
        opt.margins[2] = 594 - right;
        opt.margins[3] = 774 - bottom;
    }
    PrintOutcome print(const std::string& bytes, const std::string& caption = "Note")
    {
        dir.write("note.txt", bytes);
        return printNoteFile(dir.file("note.txt"), caption, opt, &dev, progress);
    }
    // Builds the expected piece for a row counted from 0 at the top of its page; blank lines take
    // up a row too.
    static DrawnPiece at(int page, int row, const char* text)
    {
        return {page, left, top + row * lineHeight, QString::fromUtf8(text)};
    }
};

TEST_F(PrintJobTest, Layout)
{
    struct Case {
        const char* name;
        std::string note;
        int widthChars, height;
        std::vector<DrawnPiece> expected;
        int pages;
    };
    // A line that is too long is cut after the last break character among those that fit, or at
    // the full width if there is none. In "abc,defghij" ten characters fit and the comma is the
    // fourth, so the pieces have 4 and 7 characters. Blank lines draw no piece but use a row,
    // which is why b stands on row 3. A height of 24 holds exactly two 12 px rows, so the third
    // line opens page 2.
    const Case cases[] = {
        {"fits exactly", "abcdefghij", 10, 600, {at(1, 0, "abcdefghij")}, 1},
        {"one too long, cut after the break character", "abc,defghij", 10, 600,
         {at(1, 0, "abc,"), at(1, 1, "defghij")}, 1},
        {"one too long, no break character", "abcdefghijk", 10, 600,
         {at(1, 0, "abcdefghij"), at(1, 1, "k")}, 1},
        {"two words break after the blank", "hello world", 10, 600,
         {at(1, 0, "hello "), at(1, 1, "world")}, 1},
        {"hyphenated word breaks after its hyphen", "twenty-three", 10, 600,
         {at(1, 0, "twenty-"), at(1, 1, "three")}, 1},
        {"a tab is a break character", "abc\tdefghijk", 10, 600,
         {at(1, 0, "abc\t"), at(1, 1, "defghijk")}, 1},
        {"next piece keeps its leading blank", "abcdefghi  jk", 10, 600,
         {at(1, 0, "abcdefghi "), at(1, 1, " jk")}, 1},
        {"long last line prints in full", "first\r\nabcdefghijklmnopqrstuvwxy", 10, 600,
         {at(1, 0, "first"), at(1, 1, "abcdefghij"), at(1, 2, "klmnopqrst"), at(1, 3, "uvwxy")}, 1},
        {"blank lines advance one line each", "a\r\n\r\n\r\nb\r\n", 10, 600,
         {at(1, 0, "a"), at(1, 3, "b")}, 1},
        {"CR LF, LF and lone CR end lines", "a\r\nb\rc\n\r\nd", 10, 600,
         {at(1, 0, "a"), at(1, 1, "b"), at(1, 2, "c"), at(1, 4, "d")}, 1},
        {"rectangle lower than a line: one line per page", "a\nbcdefghijklm\nc", 10, 5,
         {at(1, 0, "a"), at(2, 0, "bcdefghijk"), at(3, 0, "lm"), at(4, 0, "c")}, 4},
        {"a line ending exactly on the bottom still fits", "a\nb\nc", 10, 24,
         {at(1, 0, "a"), at(1, 1, "b"), at(2, 0, "c")}, 2},
        {"empty note prints one blank page", "", 10, 600, {}, 1},
        {"no width at all still prints every character", "ab", 0, 600,
         {at(1, 0, "a"), at(1, 1, "b")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev = TestPrintDevice();
        setRect(c.widthChars, c.height);
        EXPECT_EQ(print(c.note), PrintOutcome::Printed);
        EXPECT_EQ(dev.pieces, c.expected);
        EXPECT_EQ(dev.pages, c.pages);
        ASSERT_FALSE(dev.calls.empty());
        EXPECT_EQ(dev.calls.back(), "EndDoc");
    }
}

TEST_F(PrintJobTest, CharacterWiderThanTheLineTakesALineOfItsOwn)
{
    // At 150 px the W exceeds the 100 px line. It cannot join the a, still prints because a piece
    // has at least one character, and leaves no room for the b.
    dev.widths[u'W'] = 150;
    setRect(10, 600);
    print("aWb");
    EXPECT_EQ(dev.pieces, (std::vector<DrawnPiece>{at(1, 0, "a"), at(1, 1, "W"), at(1, 2, "b")}));
}

// Found by fuzzing the options file: margins at the 32-bit limit put the
// rectangle's edges there, and moving down one line overflowed.
TEST_F(PrintJobTest, MarginsAtTheLimitGiveALineAPageWithoutOverflow)
{
    for (int32_t& m : opt.margins)
        m = std::numeric_limits<int32_t>::max();
    print("ab");
    // The 18 px border is taken off both near margins. The huge right and bottom margins leave no
    // width and no height, so each piece is one character and each line gets its own page.
    const int edge = std::numeric_limits<int32_t>::max() - 18;
    EXPECT_EQ(dev.pieces, (std::vector<DrawnPiece>{{1, edge, edge, QStringLiteral("a")},
                                                     {2, edge, edge, QStringLiteral("b")}}));
}

TEST_F(PrintJobTest, LongNotePaginates)
{
    setRect(10, 120); // rows at 0, 12, ... 108: ten lines a page
    std::string note;
    for (int i = 1; i <= 25; ++i)
        note += "line " + std::to_string(i) + "\r\n";
    print(note);
    EXPECT_EQ(dev.pages, 3);
    ASSERT_EQ(dev.pieces.size(), 25u);
    EXPECT_EQ(dev.pieces[9], at(1, 9, "line 10"));
    EXPECT_EQ(dev.pieces[10], at(2, 0, "line 11"));
    EXPECT_EQ(dev.pieces[24], at(3, 4, "line 25"));
    // The font is selected anew after each StartPage, but the text metrics are read once, on the
    // first page. Drawn text appears in pieces, not in this list.
    const std::vector<std::string> expected = {
        "StartDoc", "StartPage", "SelectFont", "TextMetrics", "EndPage",
        "StartPage", "SelectFont", "EndPage", "StartPage", "SelectFont", "EndPage", "EndDoc"};
    EXPECT_EQ(dev.calls, expected);
}

TEST_F(PrintJobTest, UnsetMarginsFontDocumentNameAndProgress)
{
    opt.fontName = "Courier New";
    opt.fontSize = 9;
    opt.fontStyle = FontStyleBold | FontStyleItalic | FontStyleStrikeOut;
    dev.metrics.dpiY = 100; // 9 pt = 12.5 px, rounded away from zero
    dev.charWidth = 100;    // five characters in the 541 px line
    setRect(10, 600);
    // With the left margin unset, the other margins from setRect are dropped as well. Both sides
    // become 36 px, so the line is 612 - 72 + 1 = 541 px wide.
    opt.margins[0] = -1;    // unset: half an inch, but no less than the 18 px border
    print("one\r\nabcdefgh\r\n", "Caf\xE9");

    // The single byte E9 is not valid UTF-8, so the caption is read as Windows-1252 and comes out
    // as é.
    EXPECT_EQ(dev.docName, QString::fromUtf8("Quillet - Caf\xC3\xA9"));
    ASSERT_FALSE(dev.fonts.empty());
    // 12.5 becomes 13 here, whereas the margin conversions round halves to even and would give 12.
    EXPECT_EQ(dev.fonts[0], (PrintFont{"Courier New", -13, 700, true, false, true}));
    // 0.5 in at 72 dpi across, at 100 dpi down; the origin is the printable area.
    const int lineH = 13 + 2;
    EXPECT_EQ(dev.pieces, (std::vector<DrawnPiece>{{1, 36 - 18, 50 - 18, "one"},
                                                    {1, 18, 32 + lineH, "abcde"},
                                                    {1, 18, 32 + 2 * lineH, "fgh"}}));
    // One update per source line read, none for the wrapped pieces.
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"Open 2", "Update 1 2", "Update 2 2", "Close"}));
}

TEST_F(PrintJobTest, CancelEndsThePageAndAbortsTheDocument)
{
    setRect(10, 600);
    for (int k : {0, 1, 3}) {
        SCOPED_TRACE("cancel after line " + std::to_string(k));
        dev = TestPrintDevice();
        progress = TestProgress();
        // Cancel is asked for before each line, so a yes at test k + 1 leaves k lines printed.
        // With k = 0 the page is already open but empty, and it must still be ended before the
        // abort.
        progress.cancelAtTest = k + 1;
        EXPECT_EQ(print("l1\nl2\nl3\nl4\nl5\n"), PrintOutcome::Cancelled);
        EXPECT_EQ(dev.pieces.size(), size_t(k));
        ASSERT_GE(dev.calls.size(), 2u);
        EXPECT_EQ(dev.calls[dev.calls.size() - 2], "EndPage");
        EXPECT_EQ(dev.calls.back(), "AbortDoc");
        std::vector<std::string> expected = {"Open 5"};
        for (int i = 1; i <= k; ++i)
            expected.push_back("Update " + std::to_string(i) + " 5");
        expected.push_back("Close");
        EXPECT_EQ(progress.calls, expected);
    }
}

TEST_F(PrintJobTest, NoPrinterShowsProgressOnlyAndMissingFileIsCreated)
{
    dir.write("two.txt", "a\r\nb");
    // Without a device the note is still read, and progress opens with its 2 lines and closes
    // without an update.
    EXPECT_EQ(printNoteFile(dir.file("two.txt"), "x", opt, nullptr, progress), PrintOutcome::NoPrinter);
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"Open 2", "Close"}));

    progress = TestProgress();
    ASSERT_FALSE(dir.exists("new.txt"));
    // A missing note is created empty and then printed like any empty one: one blank page, with
    // progress opened for 0 lines.
    EXPECT_EQ(printNoteFile(dir.file("new.txt"), "x", opt, &dev, progress), PrintOutcome::Printed);
    EXPECT_TRUE(dir.exists("new.txt"));
    EXPECT_EQ(dir.read("new.txt"), "");
    EXPECT_EQ(dev.pages, 1);
    EXPECT_TRUE(dev.pieces.empty());
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"Open 0", "Close"}));
}

TEST_F(PrintJobTest, OutputThatCannotStartOrFinishIsAFailure)
{
    dev.startDocFails = true;
    EXPECT_EQ(print("a\n"), PrintOutcome::Failed);
    // After a failed StartDoc neither EndDoc nor AbortDoc follows, as no document was begun.
    // Progress was opened before that, so it still has to be closed.
    EXPECT_EQ(dev.calls, (std::vector<std::string>{"StartDoc"}));
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"Open 1", "Close"}));

    dev = TestPrintDevice();
    progress = TestProgress();
    dev.endDocFails = true;
    EXPECT_EQ(print("a\n"), PrintOutcome::Failed);
    EXPECT_EQ(dev.calls.back(), "EndDoc");
    EXPECT_EQ(progress.calls.back(), "Close");
}

TEST_F(PrintJobTest, UnreadableFileIsAnErrorBeforeAnythingStarts)
{
    dir.write("folder/inside.txt", "x"); // "folder" is a directory, not a note
    const std::string folder = dir.file("folder");
    try {
        printNoteFile(folder, "x", opt, &dev, progress);
        // FAIL leaves the test at once, so a missing exception cannot slip past the checks at the
        // end.
        FAIL() << "no error";
    } catch (const NoteFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + folder);
    }
    // The parent folder does not exist, so creating the missing note fails too and the message
    // says "create" instead of "open".
    const std::string nowhere = dir.file("missing/note.txt");
    try {
        printNoteFile(nowhere, "x", opt, &dev, progress);
        FAIL() << "no error";
    } catch (const NoteFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + nowhere);
    }
    // The note is read before progress opens or the device is touched, so an error leaves nothing
    // to close or abort.
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_TRUE(dev.calls.empty());
}

TEST(PrintRead, OneEncodingForTheWholeFile)
{
    TempDir dir;
    // One byte that is invalid as UTF-8 turns the whole file into Windows-1252. In "mixed" the E9
    // on line two makes C3 A9 on line one read as two characters instead of é. A lone line end
    // gives one empty line, not two.
    struct Case { const char* name; std::string bytes; std::vector<QString> lines; } cases[] = {
        {"UTF-8", "caf\xC3\xA9\r\n\xE2\x82\xAC", {QString::fromUtf8("caf\xC3\xA9"), QString::fromUtf8("\xE2\x82\xAC")}},
        {"Windows-1252", "caf\xE9\r\n\x80", {QString::fromUtf8("caf\xC3\xA9"), QString::fromUtf8("\xE2\x82\xAC")}},
        // The first line alone would pass as UTF-8; the file as a whole does not.
        {"mixed", "\xC3\xA9\n\xE9", {QString::fromUtf8("\xC3\x83\xC2\xA9"), QString::fromUtf8("\xC3\xA9")}},
        {"line end at the end adds no line", "\r\n", {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("n.txt", c.bytes);
        EXPECT_EQ(readPrintLines(dir.file("n.txt")), c.lines);
    }
}

} // namespace
