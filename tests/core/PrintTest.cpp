#include "print/NPrint.h"
#include "storage/NNoteText.h"
#include "support/TempDir.h"
#include "support/TestPrintDevice.h"
#include <gtest/gtest.h>

#include <limits>

namespace {

TPrinterMetrics Metrics600x300()
{
    TPrinterMetrics M;
    M.DpiX = 600;
    M.DpiY = 300;
    M.PageWidth = 5100;
    M.PageHeight = 3300;
    M.OffsetX = 30;
    M.OffsetY = 40;
    M.PrintableWidth = 5050;   // 20 unprintable on the right
    M.PrintableHeight = 3010;  // 250 at the bottom, more than half an inch
    M.UnprintableRight = 20;
    M.UnprintableBottom = 250;
    return M;
}

TEST(PrintUnits, ConversionsRoundHalfToEvenWithTheirOwnAxis)
{
    TPrinterMetrics M;
    struct Case { int DpiX; float Inches; int32_t Pixels; } Cases[] = {
        {601, 0.5f, 300}, {603, 0.5f, 302}, {600, 0.5f, 300}, {600, 0.17f, 102},
        {72, 0.5f, 36}, {600, -0.5f, -300}, {600, 0.0f, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Inches) + " in at " + std::to_string(C.DpiX));
        M.DpiX = C.DpiX;
        M.DpiY = 7; // the X conversion must not look at it
        EXPECT_EQ(InchesToPixelsX(M, C.Inches), C.Pixels);
        std::swap(M.DpiX, M.DpiY);
        EXPECT_EQ(InchesToPixelsY(M, C.Inches), C.Pixels);
    }

    M = Metrics600x300();
    EXPECT_EQ(CmToPixelsX(M, 2.54f), 600);
    EXPECT_EQ(CmToPixelsY(M, 2.54f), 300);
    EXPECT_EQ(CmToPixelsX(M, 1.27f), 300);
    EXPECT_EQ(CmToPixelsX(M, 0.0f), 0);
    EXPECT_EQ(CmToPixelsY(M, -1.0f), 0);

    EXPECT_FLOAT_EQ(PixelsToInchesX(M, 100), 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(PixelsToInchesY(M, 150), 0.5f);
    EXPECT_FLOAT_EQ(PixelsToCmX(M, 300), 1.27f);
    EXPECT_FLOAT_EQ(PixelsToCmY(M, 300), 2.54f);

    // A margin shown as 0.17 in at 600 dpi is stored as 102 px, and 102 px
    // shows as 0.17 again, so a second OK keeps it.
    EXPECT_EQ(InchesToPixelsX(M, 0.17f), 102);
    EXPECT_NEAR(PixelsToInchesX(M, 102), 0.17, 0.005);

    TPrinterMetrics None;
    EXPECT_EQ(PixelsToInchesX(None, 100), 0.0f);
    EXPECT_EQ(PixelsToCmY(None, 100), 0.0f);
    EXPECT_EQ(InchesToPixelsX(None, 3.0f), 0);

    // Margins typed far too large stay within 32 bits.
    EXPECT_EQ(InchesToPixelsX(M, 1e30f), std::numeric_limits<int32_t>::max());
}

TEST(PrintMargins, ResolveAndPrintRect)
{
    const TPrinterMetrics M = Metrics600x300();
    struct Case { const char* Name; int32_t In[4]; int32_t Out[4]; } Cases[] = {
        {"unset: half an inch, raised to the bottom border", {-1, -1, -1, -1}, {300, 150, 300, 250}},
        {"only the left margin decides", {-1, 500, 500, 500}, {300, 150, 300, 250}},
        {"left set: the others become the borders", {100, -1, -1, -1}, {100, 40, 20, 250}},
        {"set margins inside the border are raised", {10, 10, 10, 10}, {30, 40, 20, 250}},
        {"set margins are kept", {700, 800, 900, 1000}, {700, 800, 900, 1000}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        int32_t Mg[4] = {C.In[0], C.In[1], C.In[2], C.In[3]};
        ResolveMargins(M, Mg);
        EXPECT_EQ(std::vector<int32_t>(Mg, Mg + 4), std::vector<int32_t>(C.Out, C.Out + 4));
    }

    TPrinterMetrics Wide = M;
    Wide.OffsetX = 400;
    int32_t Mg[4] = {-1, -1, -1, -1};
    ResolveMargins(Wide, Mg);
    EXPECT_EQ(Mg[0], 400);

    const int32_t Resolved[4] = {700, 800, 900, 1000};
    EXPECT_EQ(MarginsToPrintRect(M, Resolved), (TRect32{670, 760, 5050 - 880, 3010 - 750}));
}

TEST(PrintMetrics, UnprintableBordersComeFromThePageGeometry)
{
    TTestPrintDevice D;
    D.Metrics.OffsetX = 25;
    D.Metrics.OffsetY = 30;
    D.Metrics.PrintableWidth = 560;
    D.Metrics.PrintableHeight = 700;
    TPrinterMetrics M = ReadPrinterMetrics(D);
    EXPECT_EQ(M.DpiX, 72);
    EXPECT_EQ(M.PageWidth, 612);
    EXPECT_EQ(M.UnprintableRight, 612 - 25 - 560);
    EXPECT_EQ(M.UnprintableBottom, 792 - 30 - 700);
}

TEST(PrintWrap, PieceIsNeverEmptyNorSplitsASurrogatePair)
{
    auto Fit = [](int F) { return [F](const QString&, int) { return F; }; };
    EXPECT_EQ(NextPieceLength(QString(), 100, Fit(5)), 0);
    EXPECT_EQ(NextPieceLength("abc", 100, Fit(0)), 1);
    EXPECT_EQ(NextPieceLength("abc", 100, Fit(-3)), 1);
    EXPECT_EQ(NextPieceLength("abc", 100, Fit(9)), 3);
    EXPECT_EQ(NextPieceLength(" bc", 100, Fit(0)), 1);

    const QString Clef = QString::fromUtf8("a\xF0\x9D\x84\x9E" "b"); // a, U+1D11E, b
    ASSERT_EQ(Clef.size(), 4);
    EXPECT_EQ(NextPieceLength(Clef, 100, Fit(2)), 1);
    EXPECT_EQ(NextPieceLength(Clef.mid(1), 100, Fit(1)), 2);
}

// Layout on the test device: 72 dpi, 10 pt font, so a line is 10 + 2 pixels
// high; every character is 10 pixels wide.
class PrintJob : public ::testing::Test {
protected:
    static constexpr int Left = 54, Top = 54, H = 12;
    TTempDir Dir;
    TTestPrintDevice Dev;
    TTestProgress Progress;
    TOptPrn Opt;

    // A print rectangle at (54, 54), WidthChars characters wide (right - left
    // + 1 is the line width) and Height pixels high (bottom - top).
    void SetRect(int WidthChars, int Height)
    {
        const int Right = Left + WidthChars * 10 - 1, Bottom = Top + Height;
        Opt.Margins[0] = Left + 18;
        Opt.Margins[1] = Top + 18;
        Opt.Margins[2] = 594 - Right;
        Opt.Margins[3] = 774 - Bottom;
    }
    TPrintOutcome Print(const std::string& Bytes, const std::string& Caption = "Note")
    {
        Dir.Write("note.txt", Bytes);
        return PrintNoteFile(Dir.File("note.txt"), Caption, Opt, &Dev, Progress);
    }
    static TDrawnPiece At(int Page, int Row, const char* Text)
    {
        return {Page, Left, Top + Row * H, QString::fromUtf8(Text)};
    }
};

TEST_F(PrintJob, Layout)
{
    struct Case {
        const char* Name;
        std::string Note;
        int WidthChars, Height;
        std::vector<TDrawnPiece> Expected;
        int Pages;
    };
    const Case Cases[] = {
        {"fits exactly", "abcdefghij", 10, 600, {At(1, 0, "abcdefghij")}, 1},
        {"one too long, cut after the break character", "abc,defghij", 10, 600,
         {At(1, 0, "abc,"), At(1, 1, "defghij")}, 1},
        {"one too long, no break character", "abcdefghijk", 10, 600,
         {At(1, 0, "abcdefghij"), At(1, 1, "k")}, 1},
        {"two words break after the blank", "hello world", 10, 600,
         {At(1, 0, "hello "), At(1, 1, "world")}, 1},
        {"hyphenated word breaks after its hyphen", "twenty-three", 10, 600,
         {At(1, 0, "twenty-"), At(1, 1, "three")}, 1},
        {"a tab is a break character", "abc\tdefghijk", 10, 600,
         {At(1, 0, "abc\t"), At(1, 1, "defghijk")}, 1},
        {"next piece keeps its leading blank", "abcdefghi  jk", 10, 600,
         {At(1, 0, "abcdefghi "), At(1, 1, " jk")}, 1},
        {"long last line prints in full", "first\r\nabcdefghijklmnopqrstuvwxy", 10, 600,
         {At(1, 0, "first"), At(1, 1, "abcdefghij"), At(1, 2, "klmnopqrst"), At(1, 3, "uvwxy")}, 1},
        {"blank lines advance one line each", "a\r\n\r\n\r\nb\r\n", 10, 600,
         {At(1, 0, "a"), At(1, 3, "b")}, 1},
        {"CR LF, LF and lone CR end lines", "a\r\nb\rc\n\r\nd", 10, 600,
         {At(1, 0, "a"), At(1, 1, "b"), At(1, 2, "c"), At(1, 4, "d")}, 1},
        {"rectangle lower than a line: one line per page", "a\nbcdefghijklm\nc", 10, 5,
         {At(1, 0, "a"), At(2, 0, "bcdefghijk"), At(3, 0, "lm"), At(4, 0, "c")}, 4},
        {"a line ending exactly on the bottom still fits", "a\nb\nc", 10, 24,
         {At(1, 0, "a"), At(1, 1, "b"), At(2, 0, "c")}, 2},
        {"empty note prints one blank page", "", 10, 600, {}, 1},
        {"no width at all still prints every character", "ab", 0, 600,
         {At(1, 0, "a"), At(1, 1, "b")}, 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Dev = TTestPrintDevice();
        SetRect(C.WidthChars, C.Height);
        EXPECT_EQ(Print(C.Note), TPrintOutcome::Printed);
        EXPECT_EQ(Dev.Pieces, C.Expected);
        EXPECT_EQ(Dev.Pages, C.Pages);
        ASSERT_FALSE(Dev.Calls.empty());
        EXPECT_EQ(Dev.Calls.back(), "EndDoc");
    }
}

TEST_F(PrintJob, CharacterWiderThanTheLineTakesALineOfItsOwn)
{
    Dev.Widths[u'W'] = 150;
    SetRect(10, 600);
    Print("aWb");
    EXPECT_EQ(Dev.Pieces, (std::vector<TDrawnPiece>{At(1, 0, "a"), At(1, 1, "W"), At(1, 2, "b")}));
}

// Found by fuzzing the options file: margins at the 32-bit limit put the
// rectangle's edges there, and moving down one line overflowed.
TEST_F(PrintJob, MarginsAtTheLimitGiveALineAPageWithoutOverflow)
{
    for (int32_t& M : Opt.Margins)
        M = std::numeric_limits<int32_t>::max();
    Print("ab");
    const int Edge = std::numeric_limits<int32_t>::max() - 18;
    EXPECT_EQ(Dev.Pieces, (std::vector<TDrawnPiece>{{1, Edge, Edge, QStringLiteral("a")},
                                                     {2, Edge, Edge, QStringLiteral("b")}}));
}

TEST_F(PrintJob, LongNotePaginates)
{
    SetRect(10, 120); // rows at 0, 12, ... 108: ten lines a page
    std::string Note;
    for (int I = 1; I <= 25; ++I)
        Note += "line " + std::to_string(I) + "\r\n";
    Print(Note);
    EXPECT_EQ(Dev.Pages, 3);
    ASSERT_EQ(Dev.Pieces.size(), 25u);
    EXPECT_EQ(Dev.Pieces[9], At(1, 9, "line 10"));
    EXPECT_EQ(Dev.Pieces[10], At(2, 0, "line 11"));
    EXPECT_EQ(Dev.Pieces[24], At(3, 4, "line 25"));
    const std::vector<std::string> Expected = {
        "StartDoc", "StartPage", "SelectFont", "TextMetrics", "EndPage",
        "StartPage", "SelectFont", "EndPage", "StartPage", "SelectFont", "EndPage", "EndDoc"};
    EXPECT_EQ(Dev.Calls, Expected);
}

TEST_F(PrintJob, UnsetMarginsFontDocumentNameAndProgress)
{
    Opt.FontName = "Courier New";
    Opt.FontSize = 9;
    Opt.FontStyle = fsBold | fsItalic | fsStrikeOut;
    Dev.Metrics.DpiY = 100; // 9 pt = 12.5 px, rounded away from zero
    Dev.CharWidth = 100;    // five characters in the 541 px line
    SetRect(10, 600);
    Opt.Margins[0] = -1;    // unset: half an inch, but no less than the 18 px border
    Print("one\r\nabcdefgh\r\n", "Caf\xE9");

    EXPECT_EQ(Dev.DocName, QString::fromUtf8("Quillet - Caf\xC3\xA9"));
    ASSERT_FALSE(Dev.Fonts.empty());
    EXPECT_EQ(Dev.Fonts[0], (TPrintFont{"Courier New", -13, 700, true, false, true}));
    // 0.5 in at 72 dpi across, at 100 dpi down; the origin is the printable area.
    const int LineH = 13 + 2;
    EXPECT_EQ(Dev.Pieces, (std::vector<TDrawnPiece>{{1, 36 - 18, 50 - 18, "one"},
                                                    {1, 18, 32 + LineH, "abcde"},
                                                    {1, 18, 32 + 2 * LineH, "fgh"}}));
    // One update per source line read, none for the wrapped pieces.
    EXPECT_EQ(Progress.Calls, (std::vector<std::string>{"Open 2", "Update 1 2", "Update 2 2", "Close"}));
}

TEST_F(PrintJob, CancelEndsThePageAndAbortsTheDocument)
{
    SetRect(10, 600);
    for (int K : {0, 1, 3}) {
        SCOPED_TRACE("cancel after line " + std::to_string(K));
        Dev = TTestPrintDevice();
        Progress = TTestProgress();
        Progress.CancelAtTest = K + 1;
        EXPECT_EQ(Print("l1\nl2\nl3\nl4\nl5\n"), TPrintOutcome::Cancelled);
        EXPECT_EQ(Dev.Pieces.size(), size_t(K));
        ASSERT_GE(Dev.Calls.size(), 2u);
        EXPECT_EQ(Dev.Calls[Dev.Calls.size() - 2], "EndPage");
        EXPECT_EQ(Dev.Calls.back(), "AbortDoc");
        std::vector<std::string> Expected = {"Open 5"};
        for (int I = 1; I <= K; ++I)
            Expected.push_back("Update " + std::to_string(I) + " 5");
        Expected.push_back("Close");
        EXPECT_EQ(Progress.Calls, Expected);
    }
}

TEST_F(PrintJob, NoPrinterShowsProgressOnlyAndMissingFileIsCreated)
{
    Dir.Write("two.txt", "a\r\nb");
    EXPECT_EQ(PrintNoteFile(Dir.File("two.txt"), "x", Opt, nullptr, Progress), TPrintOutcome::NoPrinter);
    EXPECT_EQ(Progress.Calls, (std::vector<std::string>{"Open 2", "Close"}));

    Progress = TTestProgress();
    ASSERT_FALSE(Dir.Exists("new.txt"));
    EXPECT_EQ(PrintNoteFile(Dir.File("new.txt"), "x", Opt, &Dev, Progress), TPrintOutcome::Printed);
    EXPECT_TRUE(Dir.Exists("new.txt"));
    EXPECT_EQ(Dir.Read("new.txt"), "");
    EXPECT_EQ(Dev.Pages, 1);
    EXPECT_TRUE(Dev.Pieces.empty());
    EXPECT_EQ(Progress.Calls, (std::vector<std::string>{"Open 0", "Close"}));
}

TEST_F(PrintJob, DocumentThatCannotStartPrintsNothing)
{
    Dev.StartDocFails = true;
    EXPECT_EQ(Print("a\n"), TPrintOutcome::NoPrinter);
    EXPECT_EQ(Dev.Calls, (std::vector<std::string>{"StartDoc"}));
    EXPECT_EQ(Progress.Calls, (std::vector<std::string>{"Open 1", "Close"}));
}

TEST_F(PrintJob, UnreadableFileIsAnErrorBeforeAnythingStarts)
{
    Dir.Write("folder/inside.txt", "x"); // "folder" is a directory, not a note
    const std::string Folder = Dir.File("folder");
    try {
        PrintNoteFile(Folder, "x", Opt, &Dev, Progress);
        FAIL() << "no error";
    } catch (const ENoteFile& E) {
        EXPECT_EQ(std::string(E.what()), "Cannot open file " + Folder);
    }
    const std::string Nowhere = Dir.File("missing/note.txt");
    try {
        PrintNoteFile(Nowhere, "x", Opt, &Dev, Progress);
        FAIL() << "no error";
    } catch (const ENoteFile& E) {
        EXPECT_EQ(std::string(E.what()), "Cannot create file " + Nowhere);
    }
    EXPECT_TRUE(Progress.Calls.empty());
    EXPECT_TRUE(Dev.Calls.empty());
}

TEST(PrintRead, OneEncodingForTheWholeFile)
{
    TTempDir Dir;
    struct Case { const char* Name; std::string Bytes; std::vector<QString> Lines; } Cases[] = {
        {"UTF-8", "caf\xC3\xA9\r\n\xE2\x82\xAC", {QString::fromUtf8("caf\xC3\xA9"), QString::fromUtf8("\xE2\x82\xAC")}},
        {"Windows-1252", "caf\xE9\r\n\x80", {QString::fromUtf8("caf\xC3\xA9"), QString::fromUtf8("\xE2\x82\xAC")}},
        // The first line alone would pass as UTF-8; the file as a whole does not.
        {"mixed", "\xC3\xA9\n\xE9", {QString::fromUtf8("\xC3\x83\xC2\xA9"), QString::fromUtf8("\xC3\xA9")}},
        {"line end at the end adds no line", "\r\n", {QString()}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Dir.Write("n.txt", C.Bytes);
        EXPECT_EQ(ReadPrintLines(Dir.File("n.txt")), C.Lines);
    }
}

} // namespace
