// The options file, its defaults, and keeping windows on the desktop.
#include "storage/NFile.h"
#include "storage/NOptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Checks that the program's options survive a trip through their binary file and that windows are
// brought back onto the desktop. Sample() supplies options unlike the defaults; EncodeOptions and
// SaveOptions turn them into a file in a temporary folder, and LoadOptions must return either that
// whole set or the full DefaultOptions, without mixing the two. The desktop tests need no file and
// run tables of positions through FitRectToDesktop and FitFormToDesktop.
const TOptionDefaults Screen1024 = {{0, 0, 1024, 768}, "dd/MM/yyyy", "HH:mm:ss"};

// Every field differs from its default and from its neighbours.
TOptions Sample()
{
    TOptions O;
    O.WindowRect = {-5, 10, 1200, 900};
    O.TreeWidth = 211;
    O.TextFontName = "Arial";
    O.TextFontSize = 12;
    O.TextFontStyle = fsBold | fsItalic;
    O.TreeFontName = "Tahoma";
    O.TreeFontSize = 9;
    O.TreeFontStyle = fsUnderline;
    O.DatePattern = "yyyy-MM-dd";
    O.TimePattern = "h:mm AP";
    O.WordWrap = 0;
    // \xE9 is one byte and not valid UTF-8 here, so this name shows that strings are stored byte
    // for byte.
    O.Print.FontName = "Caf\xE9";
    O.Print.FontSize = 11;
    O.Print.FontStyle = fsStrikeOut;
    O.Print.Units = 1;
    O.Print.Margins[0] = 100;
    O.Print.Margins[1] = 200;
    O.Print.Margins[2] = 300;
    O.Print.Margins[3] = 400;
    O.InsertMode = 1;
    O.TrayIcon = 1;
    O.ToolBar = 0;
    return O;
}

class NOptionsTest : public ::testing::Test {
protected:
    // Must stay above P: members are initialised in the order of declaration, and P asks Dir for
    // its path.
    TTempDir Dir;
    std::string P = Dir.File("zoptions.dat");
};

TEST_F(NOptionsTest, DefaultsPlaceTheWindowFromThePrimaryScreensOrigin)
{
    const TOptions O = DefaultOptions(Screen1024);
    // The expected place follows left = (width - 640) / 2 and top = (height - 460) / 2 for a
    // window of 620 x 460. On 1024 x 768 that gives 384 / 2 = 192 and 308 / 2 = 154.
    EXPECT_EQ(O.WindowRect, (TRect32{192, 154, 812, 614}));
    EXPECT_EQ(O.TreeWidth, 170);
    EXPECT_EQ(O.TextFontName, "Courier New");
    EXPECT_EQ(O.TextFontSize, 10);
    EXPECT_EQ(O.TextFontStyle, 0);
    EXPECT_EQ(O.TreeFontName, "");
    EXPECT_EQ(O.TreeFontSize, 0);
    EXPECT_EQ(O.TreeFontStyle, 0);
    EXPECT_EQ(O.DatePattern, "dd/MM/yyyy");
    EXPECT_EQ(O.TimePattern, "HH:mm:ss");
    EXPECT_EQ(O.WordWrap, 1);
    EXPECT_EQ(O.Print.FontName, "Courier New");
    EXPECT_EQ(O.Print.FontSize, 10);
    EXPECT_EQ(O.Print.FontStyle, 0);
    EXPECT_EQ(O.Print.Units, 0);
    for (int32_t M : O.Print.Margins)
        EXPECT_EQ(M, -1);
    EXPECT_EQ(O.InsertMode, 2);
    EXPECT_EQ(O.TrayIcon, 0);
    EXPECT_EQ(O.ToolBar, 1);

    // On 639 x 459 both halves are -1 / 2, which C++ cuts to 0 where rounding down would give -1.
    // In the last row only the size counts: (3200 - 640) / 2 = 1280, although that desktop begins
    // at -1280.
    const struct {
        TDesktopRect Desktop;
        TRect32 Rect;
    } Cases[] = {
        {{0, 0, 600, 480}, {-20, 10, 600, 470}},
        {{0, 0, 639, 459}, {0, 0, 620, 460}},       // halves rounded toward zero
        {{-1280, -200, 3200, 1224}, {1280, 382, 1900, 842}}, // not shifted by the desktop's corner
    };
    for (const auto& C : Cases) {
        const TOptions D = DefaultOptions({C.Desktop, "", ""});
        EXPECT_EQ(D.WindowRect, C.Rect) << C.Desktop.Width << "x" << C.Desktop.Height;
    }
}

TEST_F(NOptionsTest, FileHoldsTheFieldsInOrderAndNothingElse)
{
    const TOptions O = Sample();
    auto I32 = [](int32_t V) {
        std::string S;
        for (int Shift = 0; Shift < 32; Shift += 8)
            S.push_back(char(uint32_t(V) >> Shift));
        return S;
    };
    auto Str = [&](const std::string& S) { return I32(int32_t(S.size())) + S; };
    const std::string Expected = I32(-5) + I32(10) + I32(1200) + I32(900) + I32(211) + Str("Arial") + I32(12) + "\x03" +
                                 Str("Tahoma") + I32(9) + "\x04" + Str("yyyy-MM-dd") + Str("h:mm AP") +
                                 std::string(1, '\0') + Str("Caf\xE9") + I32(11) + "\x08" + "\x01" + I32(100) + I32(200) +
                                 I32(300) + I32(400) + "\x01" + "\x01" + std::string(1, '\0');
    // The fixed part is 12 integers of 4 bytes, 5 string lengths of 4 bytes and 8 single bytes, 76
    // in all. N adds the characters of the five strings, 32 here, so the file has 108 bytes.
    const size_t N = 5 + 6 + 10 + 7 + 4;
    ASSERT_EQ(Expected.size(), 76 + N);
    EXPECT_EQ(EncodeOptions(O), Expected);

    EXPECT_EQ(SaveOptions(P, O), std::nullopt);
    EXPECT_EQ(Dir.Read("zoptions.dat"), Expected);

    TOptions Back;
    EXPECT_TRUE(LoadOptions(P, Back, Screen1024));
    EXPECT_EQ(Back, O);

    // Defaults and empty strings round-trip too.
    const TOptions D = DefaultOptions(Screen1024);
    EXPECT_EQ(SaveOptions(P, D), std::nullopt);
    EXPECT_EQ(Dir.Read("zoptions.dat").size(), 76u + 11 + 0 + 10 + 8 + 11);
    EXPECT_TRUE(LoadOptions(P, Back, Screen1024));
    EXPECT_EQ(Back, D);
}

// A file is trusted only when it ends exactly after its last field.
TEST_F(NOptionsTest, AnyOtherLengthGivesTheFullDefaults)
{
    const std::string Good = EncodeOptions(Sample());
    const TOptions Defaults = DefaultOptions(Screen1024);
    // With 108 good bytes this tries 0 to 107 and then 109, where one byte follows the last field.
    for (size_t Len = 0; Len <= Good.size() + 1; ++Len) {
        if (Len == Good.size())
            continue;
        SCOPED_TRACE(Len);
        Dir.Write("zoptions.dat", Len < Good.size() ? Good.substr(0, Len) : Good + "\x01");
        // O starts with values other than the defaults, so a field that a failed load leaves
        // untouched or half read breaks the comparison.
        TOptions O = Sample();
        EXPECT_FALSE(LoadOptions(P, O, Screen1024));
        EXPECT_EQ(O, Defaults);
    }
}

TEST_F(NOptionsTest, UnreadableFilesGiveTheFullDefaults)
{
    const TOptions Defaults = DefaultOptions(Screen1024);
    TOptions O = Sample();
    EXPECT_FALSE(LoadOptions(P, O, Screen1024));
    EXPECT_EQ(O, Defaults);
    EXPECT_FALSE(Dir.Exists("zoptions.dat")); // loading creates nothing

    // A string length the reader refuses.
    std::string Bad = EncodeOptions(Sample());
    // Offset 20 is the length of TextFontName, after four window edges and TreeWidth at 4 bytes
    // each. The new bytes, low byte first, read as 0xEA60 = 60000, far more than the file holds.
    Bad.replace(20, 4, std::string("\x60\xEA\0\0", 4));
    Dir.Write("zoptions.dat", Bad);
    O = Sample();
    EXPECT_FALSE(LoadOptions(P, O, Screen1024));
    EXPECT_EQ(O, Defaults);

    // Locked by another copy of the program.
    Dir.Write("zoptions.dat", EncodeOptions(Sample()));
    {
        TNFile Holder;
        Holder.Open(P);
        O = Sample();
        EXPECT_FALSE(LoadOptions(P, O, Screen1024));
        EXPECT_EQ(O, Defaults);
    }
    // Holder has gone out of scope and let go of the file. The same bytes now load, so the failure
    // above came from the lock and not from the content.
    EXPECT_TRUE(LoadOptions(P, O, Screen1024));
}

std::string SaveFailureText(const std::string& Message)
{
    return "Quillet was unable to save your options. \n\nIs the hard disk full? \nAre you trying to run Quillet "
           "from a read-only CD-ROM?\n\n" +
           Message;
}

TEST_F(NOptionsTest, SaveFailureIsReportedAndTheFileRemoved)
{
    // Root ignores permission bits, so the file that cannot be written is a folder.
    QDir().mkpath(QString::fromStdString(P));
    // SaveOptions gives nullopt on success and otherwise the complete message for the user, which
    // ends with the file error and its errno value.
    EXPECT_EQ(SaveOptions(P, Sample()), SaveFailureText("NFile.Open  '" + P + "' Error " + std::to_string(EISDIR)));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(P)).isDir()); // only files are deleted
    QDir().rmdir(QString::fromStdString(P));

    Dir.Write("zoptions.dat", EncodeOptions(Sample()));
    {
        TNFile Holder;
        Holder.Open(P);
        EXPECT_EQ(SaveOptions(P, DefaultOptions(Screen1024)),
                  SaveFailureText("NFile.Open  '" + P + "' Error " + std::to_string(EWOULDBLOCK)));
    }
    // The failed save removed the file even though it was held elsewhere; a load after this finds
    // no file and gives the defaults.
    EXPECT_FALSE(Dir.Exists("zoptions.dat"));

    const std::string NoFolder = Dir.File("missing/zoptions.dat");
    EXPECT_EQ(SaveOptions(NoFolder, Sample()), SaveFailureText("NFile.Open  '" + NoFolder + "' Error " + std::to_string(ENOENT)));
}

TEST(Desktop, FitRectToDesktop)
{
    const TDesktopRect D1024 = {0, 0, 1024, 768};
    const TDesktopRect Two = {-1280, 0, 2304, 1024}; // a monitor left of the primary
    // The size is settled first, then the position. A window 620 wide at 2000 moves to 1024 - 620
    // = 404, and one larger than the desktop is cut to its size. A negative width or height counts
    // as 0, so {500, 400, 100, 100} keeps its corner and becomes empty. From INT32_MIN to
    // INT32_MAX the width is 4294967295, so it needs more than 32 bits.
    const struct {
        const char* Name;
        TDesktopRect Desktop;
        TRect32 In, Out;
    } Cases[] = {
        {"fits: unchanged", D1024, {192, 154, 812, 614}, {192, 154, 812, 614}},
        {"on a detached monitor right", D1024, {2000, 100, 2620, 560}, {404, 100, 1024, 560}},
        {"on a detached monitor left", D1024, {-1500, -40, -880, 420}, {0, 0, 620, 460}},
        {"hanging over the bottom", D1024, {10, 600, 630, 1060}, {10, 308, 630, 768}},
        {"larger than the desktop", D1024, {-50, -50, 2000, 1000}, {0, 0, 1024, 768}},
        {"narrow desktop default", {0, 0, 600, 480}, {-20, 10, 600, 470}, {0, 10, 600, 470}},
        {"left monitor kept", Two, {-1000, 100, -380, 560}, {-1000, 100, -380, 560}},
        {"beyond the left monitor", Two, {-2000, 100, -1380, 560}, {-1280, 100, -660, 560}},
        // Found by fuzzing the options file: sizes that overflow, or are negative.
        {"edges at the limits", D1024, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 1024, 768}},
        {"inside out", D1024, {500, 400, 100, 100}, {500, 400, 500, 400}},
        {"inside out at the limits", Two, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, {1024, 1024, 1024, 1024}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRect32 R = C.In;
        FitRectToDesktop(R, C.Desktop);
        EXPECT_EQ(R, C.Out);
    }
}

TEST(Desktop, FitFormToDesktop)
{
    const TDesktopRect D1024 = {0, 0, 1024, 768};
    // Only the position changes here, not the size, and the right and bottom edges win over the
    // left and top ones. A form 1200 wide at 10 ends at 1210, which is 186 too far, so it moves to
    // -176 and its left part lies off the desktop.
    const struct {
        const char* Name;
        TDesktopRect Desktop;
        int32_t Left, Top, Width, Height, OutLeft, OutTop;
    } Cases[] = {
        {"inside", D1024, 100, 100, 300, 200, 100, 100},
        {"30 over the right edge", D1024, 754, 100, 300, 200, 724, 100},
        {"above and left", D1024, -10, -20, 300, 200, 0, 0},
        {"over the bottom", D1024, 100, 700, 300, 200, 100, 568},
        {"wider than the desktop", D1024, 10, 10, 1200, 200, -176, 10},
        {"taller than the desktop", D1024, 10, 10, 300, 800, 10, -32},
        {"desktop off the origin", {-1280, -100, 2304, 1024}, -1300, -150, 300, 200, -1280, -100},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        int32_t Left = C.Left, Top = C.Top;
        FitFormToDesktop(Left, Top, C.Width, C.Height, C.Desktop);
        EXPECT_EQ(Left, C.OutLeft);
        EXPECT_EQ(Top, C.OutTop);
    }
}

} // namespace
