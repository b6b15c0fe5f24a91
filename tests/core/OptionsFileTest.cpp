// The options file, its defaults, and keeping windows on the desktop.
#include "core/storage/OptionsFile.h"
#include "core/storage/RecordFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

namespace {

// Checks the options from three sides: the values a fresh start gets, the bytes a save writes and
// a load reads, and the placing of windows on a desktop. The file tests share one path in a
// temporary folder; most write the file there, then load into an Options already holding other
// values, so a field left untouched shows up. A refused load returns false with the full defaults,
// while a failed save returns a message and leaves what was on disk. The desktop tests use no file
// and run tables of rectangles through the two fitting functions.
const OptionDefaults screen1024 = {{0, 0, 1024, 768}, "dd/MM/yyyy", "HH:mm:ss"};

// Every field differs from its default and from its neighbours.
Options sample()
{
    Options o;
    o.windowRect = {-5, 10, 1200, 900};
    o.treeWidth = 211;
    o.textFontName = "Arial";
    o.textFontSize = 12;
    o.textFontStyle = FontStyleBold | FontStyleItalic;
    o.treeFontName = "Tahoma";
    o.treeFontSize = 9;
    o.treeFontStyle = FontStyleUnderline;
    o.datePattern = "yyyy-MM-dd";
    o.timePattern = "h:mm AP";
    o.wordWrap = 0;
    o.print.fontName = "Caf\xE9";
    o.print.fontSize = 11;
    o.print.fontStyle = FontStyleStrikeOut;
    o.print.units = 1;
    o.print.margins[0] = 100;
    o.print.margins[1] = 200;
    o.print.margins[2] = 300;
    o.print.margins[3] = 400;
    o.insertMode = 1;
    o.trayIcon = 1;
    o.toolBar = 0;
    return o;
}

class OptionsFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order they
    // are declared. No file exists at this path until a test writes one.
    std::string p = dir.file("zoptions.dat");
};

TEST_F(OptionsFileTest, DefaultsPlaceTheWindowFromThePrimaryScreensOrigin)
{
    const Options o = defaultOptions(screen1024);
    // The window is 620 by 460. Left is (1024 - 640) / 2 = 192 and top is (768 - 460) / 2 = 154,
    // so it sits 10 left of the exact middle.
    EXPECT_EQ(o.windowRect, (Rect32{192, 154, 812, 614}));
    EXPECT_EQ(o.treeWidth, 170);
    EXPECT_EQ(o.textFontName, "Courier New");
    EXPECT_EQ(o.textFontSize, 10);
    EXPECT_EQ(o.textFontStyle, 0);
    EXPECT_EQ(o.treeFontName, "");
    EXPECT_EQ(o.treeFontSize, 0);
    EXPECT_EQ(o.treeFontStyle, 0);
    EXPECT_EQ(o.datePattern, "dd/MM/yyyy");
    EXPECT_EQ(o.timePattern, "HH:mm:ss");
    EXPECT_EQ(o.wordWrap, 1);
    EXPECT_EQ(o.print.fontName, "Courier New");
    EXPECT_EQ(o.print.fontSize, 10);
    EXPECT_EQ(o.print.fontStyle, 0);
    EXPECT_EQ(o.print.units, 0);
    for (int32_t m : o.print.margins)
        EXPECT_EQ(m, -1);
    EXPECT_EQ(o.insertMode, 2);
    EXPECT_EQ(o.trayIcon, 0);
    EXPECT_EQ(o.toolBar, 1);

    // In the second case both (639 - 640) / 2 and (459 - 460) / 2 are -0.5 and must give 0, not
    // -1. In the third, left is (3200 - 640) / 2 = 1280, with the desktop's -1280 not added. A
    // default may start off screen, as -20 does in the first case.
    const struct {
        DesktopRect desktop;
        Rect32 rect;
    } cases[] = {
        {{0, 0, 600, 480}, {-20, 10, 600, 470}},
        {{0, 0, 639, 459}, {0, 0, 620, 460}},       // halves rounded toward zero
        {{-1280, -200, 3200, 1224}, {1280, 382, 1900, 842}}, // not shifted by the desktop's corner
    };
    for (const auto& c : cases) {
        const Options d = defaultOptions({c.desktop, "", ""});
        EXPECT_EQ(d.windowRect, c.rect) << c.desktop.width << "x" << c.desktop.height;
    }
}

TEST_F(OptionsFileTest, FileHoldsTheFieldsInOrderAndNothingElse)
{
    const Options o = sample();
    // Lowest byte first. The cast to unsigned comes before the shift, so -5 gives FB FF FF FF.
    auto int32Bytes = [](int32_t v) {
        std::string s;
        for (int shift = 0; shift < 32; shift += 8)
            s.push_back(char(uint32_t(v) >> shift));
        return s;
    };
    auto str = [&](const std::string& s) { return int32Bytes(int32_t(s.size())) + s; };
    // Spelled out by hand rather than taken from the encoder, so a changed order or width of a
    // field fails here. A zero byte needs std::string(1, '\0'), since a literal "\0" would append
    // nothing.
    const std::string expected = int32Bytes(-5) + int32Bytes(10) + int32Bytes(1200) + int32Bytes(900) +
                                 int32Bytes(211) + str("Arial") + int32Bytes(12) + "\x03" + str("Tahoma") +
                                 int32Bytes(9) + "\x04" + str("yyyy-MM-dd") + str("h:mm AP") + std::string(1, '\0') +
                                 str("Caf\xE9") + int32Bytes(11) + "\x08" + "\x01" + int32Bytes(100) +
                                 int32Bytes(200) + int32Bytes(300) + int32Bytes(400) + "\x01" + "\x01" +
                                 std::string(1, '\0');
    // Lengths of the five strings in file order: Arial, Tahoma, the date pattern, the time pattern
    // and the print font.
    const size_t n = 5 + 6 + 10 + 7 + 4;
    // The 76 fixed bytes are 17 numbers of four bytes, counting the five string lengths, and 8
    // single bytes.
    ASSERT_EQ(expected.size(), 76 + n);
    EXPECT_EQ(encodeOptions(o), expected);

    EXPECT_EQ(saveOptions(p, o), std::nullopt);
    EXPECT_EQ(dir.read("zoptions.dat"), expected);

    Options back;
    EXPECT_TRUE(loadOptions(p, back, screen1024));
    EXPECT_EQ(back, o);

    // Defaults and empty strings round-trip too.
    const Options d = defaultOptions(screen1024);
    EXPECT_EQ(saveOptions(p, d), std::nullopt);
    EXPECT_EQ(dir.read("zoptions.dat").size(), 76u + 11 + 0 + 10 + 8 + 11);
    // back still holds the sample here, so the empty tree font name must replace "Tahoma".
    EXPECT_TRUE(loadOptions(p, back, screen1024));
    EXPECT_EQ(back, d);
}

// A file is trusted only when it ends exactly after its last field.
TEST_F(OptionsFileTest, AnyOtherLengthGivesTheFullDefaults)
{
    const std::string good = encodeOptions(sample());
    const Options defaults = defaultOptions(screen1024);
    // The sample takes 108 bytes, so this tries 0 to 107 and then 109, cutting inside each field
    // as well as between fields.
    for (size_t len = 0; len <= good.size() + 1; ++len) {
        if (len == good.size())
            continue;
        SCOPED_TRACE(len);
        dir.write("zoptions.dat", len < good.size() ? good.substr(0, len) : good + "\x01");
        // Filled afresh on each round, so values read before the cut cannot pass for defaults.
        Options o = sample();
        EXPECT_FALSE(loadOptions(p, o, screen1024));
        EXPECT_EQ(o, defaults);
    }
}

TEST_F(OptionsFileTest, UnreadableFilesGiveTheFullDefaults)
{
    const Options defaults = defaultOptions(screen1024);
    Options o = sample();
    EXPECT_FALSE(loadOptions(p, o, screen1024));
    EXPECT_EQ(o, defaults);
    EXPECT_FALSE(dir.exists("zoptions.dat")); // loading creates nothing

    // A string length the reader refuses.
    std::string bad = encodeOptions(sample());
    // Offset 20 follows the window's four numbers and the tree width, so this overwrites the
    // length of the text font name with 60000 (EA60, low byte first).
    bad.replace(20, 4, std::string("\x60\xEA\0\0", 4));
    dir.write("zoptions.dat", bad);
    o = sample();
    EXPECT_FALSE(loadOptions(p, o, screen1024));
    EXPECT_EQ(o, defaults);

    // Locked by another copy of the program.
    dir.write("zoptions.dat", encodeOptions(sample()));
    {
        // The lock has to hold against a second open in the same process. The inner block closes
        // the holder, which lets the load after it succeed.
        RecordFile holder;
        holder.open(p);
        o = sample();
        EXPECT_FALSE(loadOptions(p, o, screen1024));
        EXPECT_EQ(o, defaults);
    }
    EXPECT_TRUE(loadOptions(p, o, screen1024));
}

// The text is compared whole, so the spaces before the line breaks count.
std::string saveFailureText(const std::string& message)
{
    return "Quillet was unable to save your options. \n\nIs the hard disk full? \nAre you trying to run Quillet "
           "from a read-only CD-ROM?\n\n" +
           message;
}

TEST_F(OptionsFileTest, SaveFailureIsReportedAndTheFileKept)
{
    // Root ignores permission bits, so the file that cannot be written is a folder.
    QDir().mkpath(QString::fromStdString(p));
    EXPECT_EQ(saveOptions(p, sample()), saveFailureText("NFile.Open  '" + p + "' Error " + std::to_string(EISDIR)));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(p)).isDir()); // only files are deleted
    QDir().rmdir(QString::fromStdString(p));

    dir.write("zoptions.dat", encodeOptions(sample()));
    {
        RecordFile holder;
        holder.open(p);
        // Saves the defaults, not the sample already in the file, so a write that got through
        // would change the bytes compared below.
        EXPECT_EQ(saveOptions(p, defaultOptions(screen1024)),
                  saveFailureText("NFile.Open  '" + p + "' Error " + std::to_string(EWOULDBLOCK)));
    }
    EXPECT_EQ(dir.read("zoptions.dat"), encodeOptions(sample()));

    // A read-only file is read, never replaced nor removed, even by root.
    ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
    Options read;
    EXPECT_TRUE(loadOptions(p, read, screen1024));
    EXPECT_EQ(read, sample());
    // For root the system's own permission check would let the write through, so EACCES must then
    // come from the saving side looking at the mode.
    EXPECT_EQ(saveOptions(p, defaultOptions(screen1024)),
              saveFailureText("NFile.Open  '" + p + "' Error " + std::to_string(EACCES)));
    EXPECT_EQ(dir.read("zoptions.dat"), encodeOptions(sample()));

    const std::string noFolder = dir.file("missing/zoptions.dat");
    // Saving does not create the folder: a missing one is reported as ENOENT.
    EXPECT_EQ(saveOptions(noFolder, sample()), saveFailureText("NFile.Open  '" + noFolder + "' Error " + std::to_string(ENOENT)));
}

TEST(Desktop, FitRectToDesktop)
{
    const DesktopRect primary = {0, 0, 1024, 768};
    const DesktopRect two = {-1280, 0, 2304, 1024}; // a monitor left of the primary
    // A rectangle is moved with its size kept, and cut only where it is larger than the desktop:
    // 620 wide at 2000 ends at 1024 and so starts at 404. A negative size becomes zero at the left
    // and top given, which are then brought inside. With edges at the limits the width is
    // 4294967295, too large for 32 bits.
    const struct {
        const char* name;
        DesktopRect desktop;
        Rect32 in, out;
    } cases[] = {
        {"fits: unchanged", primary, {192, 154, 812, 614}, {192, 154, 812, 614}},
        {"on a detached monitor right", primary, {2000, 100, 2620, 560}, {404, 100, 1024, 560}},
        {"on a detached monitor left", primary, {-1500, -40, -880, 420}, {0, 0, 620, 460}},
        {"hanging over the bottom", primary, {10, 600, 630, 1060}, {10, 308, 630, 768}},
        {"larger than the desktop", primary, {-50, -50, 2000, 1000}, {0, 0, 1024, 768}},
        {"narrow desktop default", {0, 0, 600, 480}, {-20, 10, 600, 470}, {0, 10, 600, 470}},
        {"left monitor kept", two, {-1000, 100, -380, 560}, {-1000, 100, -380, 560}},
        {"beyond the left monitor", two, {-2000, 100, -1380, 560}, {-1280, 100, -660, 560}},
        // Found by fuzzing the options file: sizes that overflow, or are negative.
        {"edges at the limits", primary, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 1024, 768}},
        {"inside out", primary, {500, 400, 100, 100}, {500, 400, 500, 400}},
        {"inside out at the limits", two, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, {1024, 1024, 1024, 1024}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rect32 r = c.in;
        fitRectToDesktop(r, c.desktop);
        EXPECT_EQ(r, c.out);
    }
}

TEST(Desktop, FitWindowToDesktop)
{
    const DesktopRect primary = {0, 0, 1024, 768};
    // Here only the position changes. A window too large for the desktop keeps its right or bottom
    // edge on the desktop's, and its left or top goes outside: 1024 - 1200 = -176 and 768 - 800 =
    // -32. With the desktop off the origin, the limits are its own corner, not 0.
    const struct {
        const char* name;
        DesktopRect desktop;
        int32_t left, top, width, height, outLeft, outTop;
    } cases[] = {
        {"inside", primary, 100, 100, 300, 200, 100, 100},
        {"30 over the right edge", primary, 754, 100, 300, 200, 724, 100},
        {"above and left", primary, -10, -20, 300, 200, 0, 0},
        {"over the bottom", primary, 100, 700, 300, 200, 100, 568},
        {"wider than the desktop", primary, 10, 10, 1200, 200, -176, 10},
        {"taller than the desktop", primary, 10, 10, 300, 800, 10, -32},
        {"desktop off the origin", {-1280, -100, 2304, 1024}, -1300, -150, 300, 200, -1280, -100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies, because the call changes both in place and the table is const.
        int32_t left = c.left, top = c.top;
        fitWindowToDesktop(left, top, c.width, c.height, c.desktop);
        EXPECT_EQ(left, c.outLeft);
        EXPECT_EQ(top, c.outTop);
    }
}

} // namespace
