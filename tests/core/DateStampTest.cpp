// Date and time patterns: every element over fixed English settings, the
// rules that tie elements together (m after h, the 12-hour look-ahead,
// quotes, nesting of system patterns, the 256-byte cut), eras, and the
// conversion of locale pictures into patterns.
#include "core/datetime/DateStamp.h"
#include "core/datetime/LocalePatterns.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// Saturday 3 February 2001.
constexpr Moment morning{2001, 2, 3, 9, 5, 7, 42, 6};
// The fields run year, month, day, hour, minute, second, millisecond, weekday, with Sunday as 0
// and Saturday as 6. Hour 21 tells the clocks apart: 21 or 21 - 12 = 9.
constexpr Moment evening{2001, 2, 3, 21, 5, 0, 0, 6};
// Hour 0 is written 12 on the 12-hour clock and 00 on the 24-hour clock.
constexpr Moment halfPastMidnight{2001, 2, 3, 0, 30, 0, 0, 6};
constexpr Moment noon{2001, 2, 3, 12, 0, 0, 0, 6};
constexpr Moment midnight{2001, 2, 3, 0, 0, 0, 0, 6};
// Milliseconds do not count as a time of day for c: this moment gives the date alone, just as
// midnight does.
constexpr Moment midnightAndAHalfSecond{2001, 2, 3, 0, 0, 0, 500, 6};

// "/" and ":" as separators, English names, marks unlike the am/pm element's.
FormatSettings english()
{
    // Day and month names are not set here, so the English ones the tests expect are those a new
    // FormatSettings starts with.
    FormatSettings s;
    s.shortDatePattern = "d/m/yyyy";
    s.longDatePattern = "dddd, d mmmm yyyy";
    s.shortTimePattern = "h:mm AMPM";
    s.longTimePattern = "hh:mm:ss";
    s.dateSeparator = "/";
    s.timeSeparator = ":";
    s.timeAMString = "a.m.";
    s.timePMString = "p.m.";
    return s;
}

// Both texts are borrowed pointers. A row may take one from a temporary string, as the era rows
// do, because such a string lives until the checkStamps call holding it has ended.
struct StampCase {
    const char* pattern;
    Moment m;
    const char* out;
};

void checkStamps(const std::vector<StampCase>& cases, const FormatSettings& s)
{
    for (const StampCase& c : cases) {
        SCOPED_TRACE(std::string("pattern [") + c.pattern + "]");
        EXPECT_EQ(formatStamp(c.pattern, c.m, s), c.out);
    }
}

TEST(FormatStampTest, EveryElement)
{
    // A run longer than an element's longest form acts as that form, so sss gives what ss gives.
    // The year has two widths: y acts as yy, yyy as yyyy. For z the count is a minimum width: 42
    // stays 42 for zz and becomes 042 for zzz. Without eras g writes nothing and e is the
    // Gregorian year, for year 5 written 5, 05 and 0005.
    checkStamps({{"d", morning, "3"},
                 {"dd", morning, "03"},
                 {"ddd", morning, "Sat"},
                 {"dddd", morning, "Saturday"},
                 {"ddddd", morning, "3/2/2001"},
                 {"dddddd", morning, "Saturday, 3 February 2001"},
                 {"dddddddd", morning, "Saturday, 3 February 2001"},
                 {"m", morning, "2"},
                 {"mm", morning, "02"},
                 {"mmm", morning, "Feb"},
                 {"mmmm", morning, "February"},
                 {"mmmmmmm", morning, "February"},
                 {"y", morning, "01"},
                 {"yy", morning, "01"},
                 {"yyy", morning, "2001"},
                 {"yyyy", morning, "2001"},
                 {"yyyyyy", morning, "2001"},
                 {"yy yyyy", {5, 1, 1, 0, 0, 0, 0, 0}, "05 0005"},
                 {"h", morning, "9"},
                 {"hh", morning, "09"},
                 {"hhhh", morning, "09"},
                 {"n", morning, "5"},
                 {"nn", morning, "05"},
                 {"nnnn", morning, "05"},
                 {"s", morning, "7"},
                 {"ss", morning, "07"},
                 {"sss", morning, "07"},
                 {"z", morning, "42"},
                 {"zz", morning, "42"},
                 {"zzz", morning, "042"},
                 {"zzzzz", morning, "042"},
                 {"z zz zzz", {2001, 2, 3, 9, 5, 7, 7, 6}, "7 07 007"},
                 {"t", morning, "9:05 a.m."},
                 {"t", evening, "9:05 p.m."},
                 {"tt", morning, "09:05:07"},
                 {"ttt", evening, "21:05:00"},
                 {"c", morning, "3/2/2001 09:05:07"},
                 {"cc", morning, "3/2/2001 09:05:07"},
                 {"c", midnight, "3/2/2001"},
                 {"am/pm", morning, "am"},
                 {"am/pm", evening, "pm"},
                 {"a/p", morning, "a"},
                 {"a/p", evening, "p"},
                 {"ampm", morning, "a.m."},
                 {"ampm", evening, "p.m."},
                 {"aaa", morning, "Sat"},
                 {"aaaa", morning, "Saturday"},
                 {"e ee eee", morning, "2001 01 2001"},
                 {"e ee eee", {5, 1, 1, 0, 0, 0, 0, 0}, "5 05 0005"},
                 {"[g][gg]", morning, "[][]"},
                 {"/", morning, "/"},
                 {":", morning, ":"},
                 {"x-q! 9", morning, "x-q! 9"}},
                english());
}

TEST(FormatStampTest, EverydayPatterns)
{
    // After h an m is minutes at any run length, so hh:mmmm gives 21:05 where mmmm alone gives
    // February. In the row with 'h' the quoted letter ends the search for a mark, so the hour
    // stays 21 although a/p follows.
    checkStamps({{"dd/mm/yyyy", morning, "03/02/2001"},
                 {"hh:nn:ss", morning, "09:05:07"},
                 {"d/m/y", morning, "3/2/01"},
                 {"h:m", morning, "9:5"},
                 {"h:m am/pm", evening, "9:5 pm"},
                 {"HH AM/PM", halfPastMidnight, "12 AM"},
                 {"hh", evening, "21"},
                 {"hh 'h' a/p", evening, "21 h p"},
                 {"hh:mmmm", evening, "21:05"},
                 {"mmmm", evening, "February"}},
                english());
}

TEST(FormatStampTest, LetterCaseAndRunsOfOneByte)
{
    // Elements are found in either case. The marks am/pm and a/p are copied as the pattern spells
    // them, while ampm takes its text from the settings. In am/p no mark is complete, so a is
    // written as itself, m is read as the month, / as the separator and p as itself: a2/p.
    checkStamps({{"D/M/Y", morning, "3/2/01"},
                 {"DDDD MMMM YYYY", morning, "Saturday February 2001"},
                 {"HH:NN:SS.ZZZ", morning, "09:05:07.042"},
                 {"TT C", morning, "09:05:07 3/2/2001 09:05:07"},
                 {"AM/PM A/P AMPM AAA AAAA", morning, "AM A a.m. Sat Saturday"},
                 {"Am/pM", morning, "Am"},
                 {"Am/pM", evening, "pM"},
                 {"aA/P", morning, "aA"},
                 {"AaAa", morning, "Saturday"},
                 // A run is one repeated byte: Dd is two d elements, not dd.
                 {"Dd", morning, "33"},
                 {"ddD", morning, "033"},
                 {"Mm", morning, "22"},
                 // An a that starts no element is itself, and the text after it is read afresh.
                 {"aaaaa", morning, "Saturdaya"},
                 {"ab a/", morning, "ab a/"},
                 {"am/p", morning, "a2/p"}},
                english());
}

TEST(FormatStampTest, MAfterHIsMinutes)
{
    // An h is remembered across blanks, punctuation and quoted text until a letter, another
    // element or an m uses it up. In h:m:m the first m takes the 5 minutes and the second is the
    // month, 2.
    checkStamps({{"hh:mm", morning, "09:05"},
                 {"h:mm:ss", morning, "9:05:07"},
                 {"Hm", morning, "95"},
                 {"hM", morning, "95"},
                 {"h 'x' \"y\" m", morning, "9 x y 5"},
                 {"h - m", morning, "9 - 5"},
                 // Any letter breaks the connection, and so does the m read as minutes.
                 {"hxm", morning, "9x2"},
                 {"h d m", morning, "9 3 2"},
                 {"h:m:m", morning, "9:5:2"},
                 {"m h", morning, "2 9"},
                 {"t m", morning, "9:05 a.m. 2"}},
                english());
}

TEST(FormatStampTest, TwelveHourClock)
{
    // Each h looks ahead for a mark and stops at the next h. In hh h am/pm the first meets the
    // second h and writes 21; the second meets the mark and writes 21 - 12 = 9. A mark inside an
    // unclosed quote is text, so the last row stays at 21.
    checkStamps({{"hh", evening, "21"},
                 {"hh a/p", evening, "09 p"},
                 {"h:nn AM/PM", evening, "9:05 PM"},
                 {"hh ampm", evening, "09 p.m."},
                 {"h am/pm", morning, "9 am"},
                 {"h am/pm", noon, "12 pm"},
                 {"h:nn a/p", halfPastMidnight, "12:30 a"},
                 {"hh:nn", halfPastMidnight, "00:30"},
                 // A mark already written holds for the rest of the pattern.
                 {"ampm hh", evening, "p.m. 09"},
                 {"a/p h hh", evening, "p 9 09"},
                 // The day-name a elements do not count, nor does an a that starts nothing.
                 {"hh aaaa", evening, "21 Saturday"},
                 {"hh ab a/p", evening, "21 ab p"},
                 // Quoted a's are skipped by the look-ahead, a quoted h ends it.
                 {"hh 'a/p' a/p", evening, "09 a/p p"},
                 {"hh \"h\" am/pm", evening, "21 h pm"},
                 {"hh h am/pm", evening, "21 9 pm"},
                 {"hh \"it's\" a/p", evening, "09 it's p"},
                 {"hh 'a/p", evening, "21 a/p"}},
                english());
}

TEST(FormatStampTest, QuotedText)
{
    // A doubled quote is no escape: 'it''s' is two quoted pieces side by side and gives its.
    // Within one kind of quote the other is plain text, and a quote left open runs to the end of
    // the pattern.
    checkStamps({{"'d' \"m\" y", morning, "d m 01"},
                 {"'it''s'", morning, "its"},
                 {"\"'\" '\"'", morning, "' \""},
                 {"'/:'", morning, "/:"},
                 {"''", morning, ""},
                 {"dd 'unclosed hh", morning, "03 unclosed hh"},
                 {"\"abc", morning, "abc"},
                 {"'", morning, ""}},
                english());
}

TEST(FormatStampTest, SeparatorsComeFromTheSettings)
{
    FormatSettings s = english();
    s.dateSeparator = "-";
    s.timeSeparator = "\xE6\x99\x82"; // a multi-byte separator is written whole
    // The expected literal is split before the 5 because a hex escape takes every hex digit after
    // it and would swallow the 5.
    EXPECT_EQ(formatStamp("d/m/y h:n", morning, s), "3-2-01 9\xE6\x99\x82" "5");
    s.dateSeparator.clear();
    EXPECT_EQ(formatStamp("d/m", morning, s), "32");
}

TEST(FormatStampTest, EmptyPatternReadsAsC)
{
    // Only a pattern of no bytes reads as c; two blanks are text and come out as blanks. At
    // 00:30:00 the time is written because one of its parts is not zero.
    checkStamps({{"", midnight, "3/2/2001"},
                 {"", midnightAndAHalfSecond, "3/2/2001"},
                 {"", halfPastMidnight, "3/2/2001 00:30:00"},
                 {"", morning, "3/2/2001 09:05:07"},
                 {"  ", morning, "  "}},
                english());
    // Insert Date trims a blank pattern to empty, which then reads as c.
    EXPECT_EQ(formatStamp(trimPattern(" \t "), morning, english()), "3/2/2001 09:05:07");
}

TEST(FormatStampTest, SystemPatternsNestTwoLevelsDeep)
{
    FormatSettings s = english();
    // The pattern contains itself through ddddd and c, so expansion would never end without a
    // depth limit. The brackets show where an inner element wrote nothing.
    s.shortDatePattern = "d[c][ddddd][dddddd][t][tt]";
    s.longTimePattern = "hh:nn[c][t]";
    s.shortTimePattern = "h[tt]";
    // For c the first level expands the short date to 3 and the long time to 09:05; the system
    // elements inside those lie one level further and write nothing. dddddd still gives its full
    // text, because the long date holds only plain elements.
    checkStamps({{"ddddd", morning, "3[][][][][]"},
                 {"c", morning, "3[][][][][] 09:05[][]"},
                 {"c", midnight, "3[][][][][]"},
                 {"t|tt", morning, "9[]|09:05[][]"},
                 {"dddddd", morning, "Saturday, 3 February 2001"}},
                s);
}

TEST(FormatStampTest, OutputIsCutAt256Bytes)
{
    const FormatSettings s = english();
    EXPECT_EQ(formatStamp("'" + std::string(300, 'x'), morning, s), std::string(256, 'x'));
    EXPECT_EQ(formatStamp("'" + std::string(256, 'x') + "'d", morning, s), std::string(256, 'x'));

    std::string years;
    // The empty quotes write nothing but end each run; without them the 400 letters would be one
    // element and a single year. The 100 years would make 400 bytes, of which 256 / 4 = 64 years
    // fit.
    for (int k = 0; k < 100; ++k)
        years += "yyyy''";
    std::string expected;
    for (int k = 0; k < 64; ++k)
        expected += "2001";
    EXPECT_EQ(formatStamp(years, morning, s), expected.substr(0, 256));

    // The cut also holds inside an inserted system pattern.
    FormatSettings longForm = s;
    // The limit is for the whole output and not for each pattern: the 3 and the blank take 2
    // bytes, so 254 of the 300 letters follow.
    longForm.longDatePattern = "'" + std::string(300, 'y');
    EXPECT_EQ(formatStamp("d dddddd", morning, longForm), "3 " + std::string(254, 'y'));

    // A character is never split: a cut inside one drops all of it.
    const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC";
    EXPECT_EQ(formatStamp("'" + std::string(254, 'x') + e, morning, s), std::string(254, 'x') + e);
    // Here 255 + 2 = 257 is one byte over, so both bytes of the letter go and 255 stay.
    EXPECT_EQ(formatStamp("'" + std::string(255, 'x') + e, morning, s), std::string(255, 'x'));
    EXPECT_EQ(formatStamp("'" + std::string(254, 'x') + euro, morning, s), std::string(254, 'x'));
    // Bytes that are not UTF-8 are cut where the limit falls.
    EXPECT_EQ(formatStamp("'" + std::string(255, 'x') + "\xE9\xE9", morning, s), std::string(255, 'x') + "\xE9");
}

TEST(FormatStampTest, OddMomentsAndArbitraryBytesAreSafe)
{
    const FormatSettings s = english();
    const std::string all = "c ddddd dddddd dddd ddd dd d mmmm mmm mm m yyyy yy hh h nn ss zzz t tt am/pm a/p "
                            "ampm aaaa aaa e ee eee g";
    // The first two rows put month and weekday just outside their ranges on both sides, 0 and 13,
    // 7 and -1, and the year and milliseconds at the ends of int.
    const Moment odd[] = {{INT_MIN, 0, -5, 99, -1, 1000, INT_MAX, 7},
                           {INT_MAX, 13, 40, -3, 61, -1, INT_MIN, -1},
                           {0, 12, 31, 23, 59, 59, 999, 6}};
    for (const Moment& m : odd) {
        EXPECT_LE(formatStamp(all, m, s).size(), 256u);
        EXPECT_LE(formatStamp("", m, s).size(), 256u);
    }
    // Month 0 and weekday 7 have no name and must give empty text, not a read outside the name
    // tables.
    EXPECT_EQ(formatStamp("[mmmm][dddd][aaa]", odd[0], s), "[][][]");
    // INT_MIN has no positive counterpart in int, so its digits cannot be had by simply changing
    // the sign.
    EXPECT_EQ(formatStamp("yyyy", odd[0], s), "-2147483648");

    // Patterns of random bytes drawn mostly from the meaningful ones.
    static const char chars[] = "cdmyhnsztaAeEgG'\"/: xpmMHD\xC3\xA9\0\xFF";
    // The length is passed because the bytes include a zero, at which a plain conversion would
    // stop; the - 1 leaves out the terminator.
    const std::string alphabet(chars, sizeof chars - 1);
    // A fixed start gives the same 3000 patterns in every run, and unsigned arithmetic wraps by
    // definition, so the generator has no overflow.
    uint32_t seed = 12345;
    for (int k = 0; k < 3000; ++k) {
        std::string p;
        const int len = int(seed % 48);
        for (int j = 0; j < len; ++j) {
            seed = seed * 1103515245u + 12345u;
            p += alphabet[(seed >> 16) % alphabet.size()];
        }
        // Steps on even after an empty pattern. Otherwise a seed divisible by 48 would skip the
        // inner loop, stay as it is and give an empty pattern in all later rounds.
        seed = seed * 1103515245u + 12345u;
        ASSERT_LE(formatStamp(p, evening, s).size(), 256u) << p;
    }
}

TEST(TrimPatternTest, RemovesControlBytesAndBlanksAtTheEnds)
{
    // Only the ends are trimmed, so the blank within x y stays. The bytes 7F and A0 do not count
    // as blanks and stay too. The literal with 7F is split because the d after it would be taken
    // as a hex digit.
    const struct {
        std::string in, out;
    } cases[] = {{"  dd/mm \t\r\n", "dd/mm"},
                 {std::string("\x01\x20x y\x1f\0", 6), "x y"},
                 {"   ", ""},
                 {"", ""},
                 {"\x7f" "d\xA0", "\x7f" "d\xA0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(trimPattern(c.in), c.out);
    }
}

// A segment holds direction, number of its first year, start, end, name and format. The first year
// of Heisei and of the newest era has a segment of its own, so the one after it counts from 2. Six
// segments are well formed; the one beginning with x, the one with month 13 and the one with a
// word for a number are not.
const char* const japaneseEras = "+:2:2020/01/01:+*:\xE4\xBB\xA4\xE5\x92\x8C:%EC%Ey\xE5\xB9\xB4;"
                                 "+:1:2019/05/01:2019/12/31:\xE4\xBB\xA4\xE5\x92\x8C:%EC\xE5\x85\x83\xE5\xB9\xB4;"
                                 "+:2:1990/01/01:2019/04/30:Heisei:%EC%Ey;"
                                 "+:1:1989/01/08:1989/12/31:Heisei:%EC;"
                                 "x:1:2:3;+:1:2000/13/01:+*:Bad:;+:one:2000/01/01:+*:Bad:;"
                                 "+:2:1927/01/01:1989/01/07:Showa:%EC%Ey;"
                                 "+:1:-0001/12/31:-*:BC:%EC%Ey";

TEST(EraTest, EAndGFollowTheAlternativeCalendar)
{
    FormatSettings s = english();
    s.eras = parseEras(japaneseEras);
    ASSERT_EQ(s.eras.size(), 6u); // the malformed segments are skipped
    const std::string reiwa = "\xE4\xBB\xA4\xE5\x92\x8C";
    // The year is the segment's number plus the years since its start: for 2001 in Heisei 2 + 2001
    // - 1990 = 13, for January 1989 in Showa 2 + 1989 - 1927 = 64. Within an era eee is not padded
    // to four digits, while ee keeps two, so 1 becomes 01.
    checkStamps({{"g e|ee|eee", morning, "Heisei 13|13|13"},
                 {"gg e", {2019, 4, 30, 0, 0, 0, 0, 2}, "Heisei 31"},
                 {"g e|ee", {2019, 5, 1, 0, 0, 0, 0, 3}, (reiwa + " 1|01").c_str()},
                 {"g e", {2024, 6, 1, 0, 0, 0, 0, 6}, (reiwa + " 6").c_str()},
                 {"g e", {1989, 1, 7, 0, 0, 0, 0, 6}, "Showa 64"},
                 {"g e", {1989, 1, 8, 0, 0, 0, 0, 0}, "Heisei 1"},
                 // Before the common era the years count into the past.
                 {"g e", {-1, 6, 1, 0, 0, 0, 0, 0}, "BC 1"},
                 {"g e", {-2, 6, 1, 0, 0, 0, 0, 0}, "BC 2"},
                 // No era covers this day: the Gregorian year and no name.
                 {"[g] e", {1500, 6, 1, 0, 0, 0, 0, 0}, "[] 1500"}},
                s);

    s.eras = parseEras("+:1:-543/01/01:+*:BE:%EC %Ey");
    // There is no year 0 in the count, so from -543 to 2001 it is 2543 years, and 1 + 2543 = 2544.
    EXPECT_EQ(formatStamp("g e", morning, s), "BE 2544");
}

// en_US's pictures, for %r, %x and %X.
LocaleData usPictures()
{
    LocaleData l;
    l.dateFmt = "%m/%d/%Y";
    // This makes %X lead to %r and that to the picture with the mark, so one element passes
    // through two expansions.
    l.timeFmt = "%r";
    l.timeFmtAmPm = "%I:%M:%S %p";
    return l;
}

TEST(PictureToPatternTest, StrftimePictures)
{
    // Text must not turn into elements. Two %d are parted by empty quotes, since dddd would be the
    // day's name; words are quoted; and with . as time separator a : is quoted, or it would come
    // out as a dot. Elements with no counterpart, such as %Z, %j and %U, vanish along with a blank
    // left at the end.
    const struct {
        const char* picture;
        const char* dateSep;
        const char* timeSep;
        const char* pattern;
        const char* out; // at 21:05 on 3 February 2001
    } cases[] = {
        {"%m/%d/%y", "/", ":", "mm/dd/yy", "02/03/01"},
        {"%m/%d/%Y", "/", ":", "mm/dd/yyyy", "02/03/2001"},
        {"%d.%m.%Y", ".", ":", "dd.mm.yyyy", "03.02.2001"},
        {"%d/%m/%y", "/", ":", "dd/mm/yy", "03/02/01"},
        {"%H:%M:%S", "/", ":", "hh:nn:ss", "21:05:00"},
        {"%r", "/", ":", "hh:nn:ss AMPM", "09:05:00 p.m."},
        {"%X", "/", ":", "hh:nn:ss AMPM", "09:05:00 p.m."},
        {"%x", "/", ":", "mm/dd/yyyy", "02/03/2001"},
        {"%l:%M:%S %P %Z", "/", ":", "h:nn:ss AMPM", "9:05:00 p.m."},
        // A '/' or ':' that is not the locale's separator stays what it was.
        {"%T", "/", ".", "hh':'nn':'ss", "21:05:00"},
        {"%D", ".", ":", "mm'/'dd'/'yy", "02/03/01"},
        {"%F", "-", ":", "yyyy-mm-dd", "2001-02-03"},
        {"%-d.%-m.%Y", ".", ":", "d.m.yyyy", "3.2.2001"},
        {"%e %B %Y", "/", ":", "d mmmm yyyy", "3 February 2001"},
        {"%0e %a %A %b %h", "/", ":", "dd ddd dddd mmm mmm", "03 Sat Saturday Feb Feb"},
        {"%H%M %k %0k %-H", "/", ":", "hhnn h hh h", "2105 21 21 21"},
        {"%d de %B de %Y", "/", ":", "dd 'de' mmmm 'de' yyyy", "03 de February de 2001"},
        {"%d'%m\"%y", "/", ":", "dd\"'\"mm'\"'yy", "03'02\"01"},
        {"%d%d", "/", ":", "dd''dd", "0303"},
        {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "/", ":", "yyyy\xE5\xB9\xB4mm\xE6\x9C\x88" "dd\xE6\x97\xA5",
         "2001\xE5\xB9\xB4" "02\xE6\x9C\x88" "03\xE6\x97\xA5"},
        {"%EC%Ey.", "/", ":", "ggee.", "01."},
        {"100%% %j%U", "/", ":", "100%", "100%"},
        {"ab%", "/", ":", "'ab'%", "ab%"},
    };
    const LocaleData l = usPictures();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const std::string pattern = pictureToPattern(c.picture, l, c.dateSep, c.timeSep);
        EXPECT_EQ(pattern, c.pattern);
        // The pattern is also run with the separators it was made for, so that a bare / or : in it
        // comes out as it stood in the picture.
        FormatSettings s = english();
        s.dateSeparator = c.dateSep;
        s.timeSeparator = c.timeSep;
        EXPECT_EQ(formatStamp(pattern, evening, s), c.out);
    }

    // A locale that names its own date picture inside it does not loop.
    LocaleData loop;
    // Each %x opens into two more, so expansion has to stop at some depth. The test asks that the
    // call returns; the pattern it gives is not compared.
    loop.dateFmt = "%x-%x";
    EXPECT_NO_FATAL_FAILURE(pictureToPattern("%x", loop, "/", ":"));
}

TEST(PictureToPatternTest, QtPictures)
{
    // Qt tells minutes from months by case, so its mm becomes nn. In Qt's quotes a doubled quote
    // is a quote character, which here would vanish, so 'o''clock' is rebuilt from three pieces
    // with the quote in double quotes. Qt's longest day run is four: dddddd is dddd and dd, and
    // the empty quotes keep the two from reading as the long date.
    const struct {
        const char* picture;
        const char* dateSep;
        const char* pattern;
        const char* out; // at 21:05 on 3 February 2001
    } cases[] = {
        {"dddd, MMMM d, yyyy", "/", "dddd, mmmm d, yyyy", "Saturday, February 3, 2001"},
        {"dddd, d. MMMM yyyy", ".", "dddd, d. mmmm yyyy", "Saturday, 3. February 2001"},
        {"dddd, d MMMM yyyy", "/", "dddd, d mmmm yyyy", "Saturday, 3 February 2001"},
        {"yyyy\xE5\xB9\xB4M\xE6\x9C\x88", "/", "yyyy\xE5\xB9\xB4m\xE6\x9C\x88", "2001\xE5\xB9\xB4" "2\xE6\x9C\x88"},
        {"d 'de' MMMM 'de' yyyy", "/", "d 'de' mmmm 'de' yyyy", "3 de February de 2001"},
        {"M/d/yy", ".", "m'/'d'/'yy", "2/3/01"},
        {"h:mm:ss AP t", "/", "h:nn:ss AMPM", "9:05:00 p.m."},
        {"HH'h'mm", "/", "hh'h'nn", "21h05"},
        {"'o''clock' H", "/", "'o'\"'\"'clock' h", "o'clock 21"},
        {"dddddd", "/", "dddd''dd", "Saturday03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const std::string pattern = qtPictureToPattern(c.picture, c.dateSep, ":");
        EXPECT_EQ(pattern, c.pattern);
        FormatSettings s = english();
        s.dateSeparator = c.dateSep;
        EXPECT_EQ(formatStamp(pattern, evening, s), c.out);
    }
}

TEST(SettingsFromLocaleTest, RealLocales)
{
    const struct {
        const char* name;
        const char* dateFmt;
        const char* timeFmt;
        const char* timeFmtAmPm;
        const char* am;
        const char* pm;
        const char* longDate; // Qt's picture; empty where the locale has none
        // What comes out:
        const char* shortDate;
        // An empty Qt picture gives the fallback mmmm d, yyyy.
        const char* longDatePattern;
        const char* shortTime;
        const char* longTime;
        const char* dateSep;
        // The time patterns hold : throughout, and this text replaces it on output: fi_FI has
        // hh:mm but writes 21.05.
        const char* timeSep;
        const char* amOut;
        const char* pmOut;
    } cases[] = {
        {"C", "%m/%d/%y", "%H:%M:%S", "%I:%M:%S %p", "AM", "PM", "", "mm/dd/yy", "mmmm d, yyyy", "hh:mm", "hh:mm:ss",
         "/", ":", "AM", "PM"},
        {"en_US", "%m/%d/%Y", "%r", "%I:%M:%S %p", "AM", "PM", "dddd, MMMM d, yyyy", "mm/dd/yyyy",
         "dddd, mmmm d, yyyy", "hh:mm AMPM", "hh:mm:ss AMPM", "/", ":", "AM", "PM"},
        {"de_DE", "%d.%m.%Y", "%T", "", "", "", "dddd, d. MMMM yyyy", "dd.mm.yyyy", "dddd, d. mmmm yyyy", "hh:mm",
         "hh:mm:ss", ".", ":", "am", "pm"},
        {"en_GB", "%d/%m/%y", "%T", "%l:%M:%S %P %Z", "am", "pm", "dddd, d MMMM yyyy", "dd/mm/yy",
         "dddd, d mmmm yyyy", "hh:mm", "hh:mm:ss", "/", ":", "am", "pm"},
        {"fi_FI", "%d.%m.%Y", "%H.%M.%S", "", "", "", "dddd d. MMMM yyyy", "dd.mm.yyyy", "dddd d. mmmm yyyy",
         "hh:mm", "hh:mm:ss", ".", ".", "am", "pm"},
        // The mark before the time; a separator that is not punctuation falls back.
        {"mark first", "%Y-%m-%d", "%p %I\xEC\x8B\x9C %M\xEB\xB6\x84", "", "AM", "PM", "", "yyyy-mm-dd",
         "mmmm d, yyyy", "AMPM hh:mm", "AMPM hh:mm:ss", "-", ":", "AM", "PM"},
        {"unpadded 12-hour", "%-m/%-d/%y", "%l:%M %p", "", "", "", "", "m/d/yy", "mmmm d, yyyy", "h:mm AMPM",
         "h:mm:ss AMPM", "/", ":", "am", "pm"},
        {"nothing", "", "", "", "", "", "", "m/d/yy", "mmmm d, yyyy", "hh:mm", "hh:mm:ss", "/", ":", "am", "pm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocaleData l;
        l.dateFmt = c.dateFmt;
        l.timeFmt = c.timeFmt;
        l.timeFmtAmPm = c.timeFmtAmPm;
        l.amStr = c.am;
        l.pmStr = c.pm;
        l.longDatePicture = c.longDate;
        const FormatSettings s = settingsFromLocale(l);
        EXPECT_EQ(s.shortDatePattern, c.shortDate);
        EXPECT_EQ(s.longDatePattern, c.longDatePattern);
        EXPECT_EQ(s.shortTimePattern, c.shortTime);
        EXPECT_EQ(s.longTimePattern, c.longTime);
        EXPECT_EQ(s.dateSeparator, c.dateSep);
        EXPECT_EQ(s.timeSeparator, c.timeSep);
        EXPECT_EQ(s.timeAMString, c.amOut);
        EXPECT_EQ(s.timePMString, c.pmOut);
    }
}

TEST(SettingsFromLocaleTest, NamesAndErasAreTakenAndTheSettingsFormat)
{
    LocaleData l;
    l.dateFmt = "%d.%m.%Y";
    l.timeFmt = "%H.%M.%S";
    l.longDatePicture = "dddd d. MMMM yyyy";
    l.era = "+:1:1990/01/01:+*:Era:%EC%Ey";
    const char* months[12] = {"tammi", "helmi", "maalis", "huhti", "touko", "kesä",
                              "heinä", "elo",   "syys",   "loka",  "marras", "joulu"};
    for (int k = 0; k < 12; ++k) {
        l.shortMonthNames[k] = months[k];
        l.longMonthNames[k] = std::string(months[k]) + "kuuta";
    }
    // Index 6 is Saturday, the weekday of evening; the other days stay empty, which the Sunday
    // check at the end relies on.
    l.shortDayNames[6] = "la";
    l.longDayNames[6] = "lauantai";
    const FormatSettings s = settingsFromLocale(l);
    EXPECT_EQ(formatStamp("c", evening, s), "03.02.2001 21.05.00");
    // The long date takes the long month name and mmm the short one; the era year is 1 + 2001 -
    // 1990 = 12.
    EXPECT_EQ(formatStamp("dddddd|mmm|ddd|aaa|g e", evening, s), "lauantai 3. helmikuuta 2001|helmi|la|la|Era 12");
    // A name the locale leaves empty keeps the English one.
    EXPECT_EQ(formatStamp("dddd", {2001, 2, 4, 0, 0, 0, 0, 0}, s), "Sunday");
}

} // namespace
