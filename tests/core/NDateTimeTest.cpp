// Date and time patterns: every element over fixed English settings, the
// rules that tie elements together (m after h, the 12-hour look-ahead,
// quotes, nesting of system patterns, the 256-byte cut), eras, and the
// conversion of locale pictures into patterns.
#include "ui/main/NDateTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// Saturday 3 February 2001.
constexpr TMoment Morning{2001, 2, 3, 9, 5, 7, 42, 6};
// The seconds and milliseconds are zero, but the hour is not, so c still writes the time. Hour 21
// tells the 12-hour clock from the 24-hour one. The last field is the weekday, counted from 0 for
// Sunday.
constexpr TMoment Evening{2001, 2, 3, 21, 5, 0, 0, 6};
// Hour 0 has to read 12 on the 12-hour clock and 00 on the other.
constexpr TMoment HalfPastMidnight{2001, 2, 3, 0, 30, 0, 0, 6};
// Hour 12 is already pm and stays 12, where subtracting 12 would give 0.
constexpr TMoment Noon{2001, 2, 3, 12, 0, 0, 0, 6};
// With hour, minute and second all zero, c writes the date alone.
constexpr TMoment Midnight{2001, 2, 3, 0, 0, 0, 0, 6};
// Shows that milliseconds do not count when c decides whether there is a time to write.
constexpr TMoment MidnightAndAHalfSecond{2001, 2, 3, 0, 0, 0, 500, 6};

// "/" and ":" as separators, English names, marks unlike the am/pm element's.
TFormatSettings English()
{
    // The month and day names are not set here; the tests rely on the English ones that a new
    // TFormatSettings brings along.
    TFormatSettings S;
    S.ShortDatePattern = "d/m/yyyy";
    S.LongDatePattern = "dddd, d mmmm yyyy";
    S.ShortTimePattern = "h:mm AMPM";
    S.LongTimePattern = "hh:mm:ss";
    S.DateSeparator = "/";
    S.TimeSeparator = ":";
    // The dotted marks tell ampm, which takes its text from the settings, from am/pm and a/p,
    // which write the letters of the pattern.
    S.TimeAMString = "a.m.";
    S.TimePMString = "p.m.";
    return S;
}

// Holds plain pointers, so the strings behind Pattern and Out must live until CheckStamps returns.
// A temporary's c_str() inside the call's own argument list meets that, because temporaries last
// to the end of the full expression.
struct TStampCase {
    const char* Pattern;
    TMoment M;
    const char* Out;
};

// Formats each moment with its pattern under one set of settings. A mismatch does not stop the
// loop, so one run reports all wrong rows, and the brackets in the trace make blanks at the ends
// of a pattern visible.
void CheckStamps(const std::vector<TStampCase>& Cases, const TFormatSettings& S)
{
    for (const TStampCase& C : Cases) {
        SCOPED_TRACE(std::string("pattern [") + C.Pattern + "]");
        EXPECT_EQ(FormatStamp(C.Pattern, C.M, S), C.Out);
    }
}

TEST(FormatStampTest, EveryElement)
{
    // A run longer than an element's longest form counts as that form: hhhh is hh, and eight d's
    // are the long date. Years have two digits for y and yy and are padded to four from yyy on, so
    // year 5 gives "05 0005". The elements t, tt, ddddd and dddddd insert a pattern from the
    // settings; c joins the short date and the long time with a blank. Without eras g writes
    // nothing and e falls back to the Gregorian year.
    CheckStamps({{"d", Morning, "3"},
                 {"dd", Morning, "03"},
                 {"ddd", Morning, "Sat"},
                 {"dddd", Morning, "Saturday"},
                 {"ddddd", Morning, "3/2/2001"},
                 {"dddddd", Morning, "Saturday, 3 February 2001"},
                 {"dddddddd", Morning, "Saturday, 3 February 2001"},
                 {"m", Morning, "2"},
                 {"mm", Morning, "02"},
                 {"mmm", Morning, "Feb"},
                 {"mmmm", Morning, "February"},
                 {"mmmmmmm", Morning, "February"},
                 {"y", Morning, "01"},
                 {"yy", Morning, "01"},
                 {"yyy", Morning, "2001"},
                 {"yyyy", Morning, "2001"},
                 {"yyyyyy", Morning, "2001"},
                 {"yy yyyy", {5, 1, 1, 0, 0, 0, 0, 0}, "05 0005"},
                 {"h", Morning, "9"},
                 {"hh", Morning, "09"},
                 {"hhhh", Morning, "09"},
                 {"n", Morning, "5"},
                 {"nn", Morning, "05"},
                 {"nnnn", Morning, "05"},
                 {"s", Morning, "7"},
                 {"ss", Morning, "07"},
                 {"sss", Morning, "07"},
                 {"z", Morning, "42"},
                 {"zz", Morning, "42"},
                 {"zzz", Morning, "042"},
                 {"zzzzz", Morning, "042"},
                 {"z zz zzz", {2001, 2, 3, 9, 5, 7, 7, 6}, "7 07 007"},
                 {"t", Morning, "9:05 a.m."},
                 {"t", Evening, "9:05 p.m."},
                 {"tt", Morning, "09:05:07"},
                 {"ttt", Evening, "21:05:00"},
                 {"c", Morning, "3/2/2001 09:05:07"},
                 {"cc", Morning, "3/2/2001 09:05:07"},
                 {"c", Midnight, "3/2/2001"},
                 {"am/pm", Morning, "am"},
                 {"am/pm", Evening, "pm"},
                 {"a/p", Morning, "a"},
                 {"a/p", Evening, "p"},
                 {"ampm", Morning, "a.m."},
                 {"ampm", Evening, "p.m."},
                 {"aaa", Morning, "Sat"},
                 {"aaaa", Morning, "Saturday"},
                 {"e ee eee", Morning, "2001 01 2001"},
                 {"e ee eee", {5, 1, 1, 0, 0, 0, 0, 0}, "5 05 0005"},
                 {"[g][gg]", Morning, "[][]"},
                 {"/", Morning, "/"},
                 {":", Morning, ":"},
                 {"x-q! 9", Morning, "x-q! 9"}},
                English());
}

TEST(FormatStampTest, EverydayPatterns)
{
    // In "hh:mmmm" even a run of four m's is read as minutes because it follows an hour; alone,
    // mmmm is the month name. "HH AM/PM" shows that the mark keeps the capitals of the pattern.
    CheckStamps({{"dd/mm/yyyy", Morning, "03/02/2001"},
                 {"hh:nn:ss", Morning, "09:05:07"},
                 {"d/m/y", Morning, "3/2/01"},
                 {"h:m", Morning, "9:5"},
                 {"h:m am/pm", Evening, "9:5 pm"},
                 {"HH AM/PM", HalfPastMidnight, "12 AM"},
                 {"hh", Evening, "21"},
                 {"hh 'h' a/p", Evening, "21 h p"},
                 {"hh:mmmm", Evening, "21:05"},
                 {"mmmm", Evening, "February"}},
                English());
}

TEST(FormatStampTest, LetterCaseAndRunsOfOneByte)
{
    // The am/pm mark is copied from the matching half of the element, so "Am/pM" gives "Am" in the
    // morning and "pM" in the evening. In "aA/P" the first a starts no element and is written as
    // it is, then A/P gives "A". In "am/p" the a is likewise plain text, which leaves m to be read
    // as the month: "a2/p".
    CheckStamps({{"D/M/Y", Morning, "3/2/01"},
                 {"DDDD MMMM YYYY", Morning, "Saturday February 2001"},
                 {"HH:NN:SS.ZZZ", Morning, "09:05:07.042"},
                 {"TT C", Morning, "09:05:07 3/2/2001 09:05:07"},
                 {"AM/PM A/P AMPM AAA AAAA", Morning, "AM A a.m. Sat Saturday"},
                 {"Am/pM", Morning, "Am"},
                 {"Am/pM", Evening, "pM"},
                 {"aA/P", Morning, "aA"},
                 {"AaAa", Morning, "Saturday"},
                 // A run is one repeated byte: Dd is two d elements, not dd.
                 {"Dd", Morning, "33"},
                 {"ddD", Morning, "033"},
                 {"Mm", Morning, "22"},
                 // An a that starts no element is itself, and the text after it is read afresh.
                 {"aaaaa", Morning, "Saturdaya"},
                 {"ab a/", Morning, "ab a/"},
                 {"am/p", Morning, "a2/p"}},
                English());
}

TEST(FormatStampTest, MAfterHIsMinutes)
{
    // Quoted text, blanks and punctuation between h and m keep the connection. The hour inside the
    // pattern that t inserts does not reach the m after it, so "t m" ends with the month.
    CheckStamps({{"hh:mm", Morning, "09:05"},
                 {"h:mm:ss", Morning, "9:05:07"},
                 {"Hm", Morning, "95"},
                 {"hM", Morning, "95"},
                 {"h 'x' \"y\" m", Morning, "9 x y 5"},
                 {"h - m", Morning, "9 - 5"},
                 // Any letter breaks the connection, and so does the m read as minutes.
                 {"hxm", Morning, "9x2"},
                 {"h d m", Morning, "9 3 2"},
                 {"h:m:m", Morning, "9:5:2"},
                 {"m h", Morning, "2 9"},
                 {"t m", Morning, "9:05 a.m. 2"}},
                English());
}

// An h can only know which clock to use by looking ahead for an am/pm mark, since the mark mostly
// comes after it. The search ends at the next h, so in "hh h am/pm" the first hour is 21 and the
// second 9. An unquoted a that starts no element ends it too: "hh ab a/p" keeps 21 although a mark
// follows later.
TEST(FormatStampTest, TwelveHourClock)
{
    CheckStamps({{"hh", Evening, "21"},
                 {"hh a/p", Evening, "09 p"},
                 {"h:nn AM/PM", Evening, "9:05 PM"},
                 {"hh ampm", Evening, "09 p.m."},
                 {"h am/pm", Morning, "9 am"},
                 {"h am/pm", Noon, "12 pm"},
                 {"h:nn a/p", HalfPastMidnight, "12:30 a"},
                 {"hh:nn", HalfPastMidnight, "00:30"},
                 // A mark already written holds for the rest of the pattern.
                 {"ampm hh", Evening, "p.m. 09"},
                 {"a/p h hh", Evening, "p 9 09"},
                 // The day-name a elements do not count, nor does an a that starts nothing.
                 {"hh aaaa", Evening, "21 Saturday"},
                 {"hh ab a/p", Evening, "21 ab p"},
                 // Quoted a's are skipped by the look-ahead, a quoted h ends it.
                 {"hh 'a/p' a/p", Evening, "09 a/p p"},
                 {"hh \"h\" am/pm", Evening, "21 h pm"},
                 {"hh h am/pm", Evening, "21 9 pm"},
                 {"hh \"it's\" a/p", Evening, "09 it's p"},
                 {"hh 'a/p", Evening, "21 a/p"}},
                English());
}

TEST(FormatStampTest, QuotedText)
{
    // Either quote character opens literal text that runs to the next one of the same kind, or to
    // the end of the pattern if none follows. A doubled quote is no escape: in 'it''s' the first
    // part closes and a second opens at once, giving "its". Inside quotes "/" and ":" are not
    // replaced by the separators.
    CheckStamps({{"'d' \"m\" y", Morning, "d m 01"},
                 {"'it''s'", Morning, "its"},
                 {"\"'\" '\"'", Morning, "' \""},
                 {"'/:'", Morning, "/:"},
                 {"''", Morning, ""},
                 {"dd 'unclosed hh", Morning, "03 unclosed hh"},
                 {"\"abc", Morning, "abc"},
                 {"'", Morning, ""}},
                English());
}

TEST(FormatStampTest, SeparatorsComeFromTheSettings)
{
    TFormatSettings S = English();
    S.DateSeparator = "-";
    S.TimeSeparator = "\xE6\x99\x82"; // a multi-byte separator is written whole
    // The literal is split before the 5 because a hex escape takes every hex digit that follows,
    // and 5 is one.
    EXPECT_EQ(FormatStamp("d/m/y h:n", Morning, S), "3-2-01 9\xE6\x99\x82" "5");
    S.DateSeparator.clear();
    // An empty separator is honoured and writes nothing, so day 3 and month 2 meet as "32".
    EXPECT_EQ(FormatStamp("d/m", Morning, S), "32");
}

TEST(FormatStampTest, EmptyPatternReadsAsC)
{
    // The time is left out when hour, minute and second are zero, whatever the milliseconds. Two
    // blanks are not an empty pattern and come out unchanged.
    CheckStamps({{"", Midnight, "3/2/2001"},
                 {"", MidnightAndAHalfSecond, "3/2/2001"},
                 {"", HalfPastMidnight, "3/2/2001 00:30:00"},
                 {"", Morning, "3/2/2001 09:05:07"},
                 {"  ", Morning, "  "}},
                English());
    // Insert Date trims a blank pattern to empty, which then reads as c.
    EXPECT_EQ(FormatStamp(TrimPattern(" \t "), Morning, English()), "3/2/2001 09:05:07");
}

TEST(FormatStampTest, SystemPatternsNestTwoLevelsDeep)
{
    TFormatSettings S = English();
    // This pattern names itself, both directly and through c, so unlimited nesting would never
    // end. The pattern passed in is the first level and an inserted system pattern the second; an
    // insertion asked for inside that one writes nothing, which leaves the empty brackets.
    S.ShortDatePattern = "d[c][ddddd][dddddd][t][tt]";
    S.LongTimePattern = "hh:nn[c][t]";
    S.ShortTimePattern = "h[tt]";
    CheckStamps({{"ddddd", Morning, "3[][][][][]"},
                 {"c", Morning, "3[][][][][] 09:05[][]"},
                 {"c", Midnight, "3[][][][][]"},
                 {"t|tt", Morning, "9[]|09:05[][]"},
                 {"dddddd", Morning, "Saturday, 3 February 2001"}},
                S);
}

TEST(FormatStampTest, OutputIsCutAt256Bytes)
{
    const TFormatSettings S = English();
    EXPECT_EQ(FormatStamp("'" + std::string(300, 'x'), Morning, S), std::string(256, 'x'));
    // The quoted text fills the limit exactly, so the d behind it adds nothing.
    EXPECT_EQ(FormatStamp("'" + std::string(256, 'x') + "'d", Morning, S), std::string(256, 'x'));

    // The empty quotes keep the runs apart; without them 400 y's would be a single year element.
    // Of the 100 years of 4 bytes, 64 fit into 256 bytes.
    std::string Years;
    for (int K = 0; K < 100; ++K)
        Years += "yyyy''";
    std::string Expected;
    for (int K = 0; K < 64; ++K)
        Expected += "2001";
    EXPECT_EQ(FormatStamp(Years, Morning, S), Expected.substr(0, 256));

    // The cut also holds inside an inserted system pattern.
    TFormatSettings Long = S;
    // The limit is one for the whole output, not one per pattern: "3 " takes 2 bytes and leaves
    // 254 for the long date.
    Long.LongDatePattern = "'" + std::string(300, 'y');
    EXPECT_EQ(FormatStamp("d dddddd", Morning, Long), "3 " + std::string(254, 'y'));

    // A character is never split: a cut inside one drops all of it.
    const std::string E = "\xC3\xA9", Euro = "\xE2\x82\xAC";
    // 254 bytes and a 2-byte character make exactly 256, so it stays whole.
    EXPECT_EQ(FormatStamp("'" + std::string(254, 'x') + E, Morning, S), std::string(254, 'x') + E);
    EXPECT_EQ(FormatStamp("'" + std::string(255, 'x') + E, Morning, S), std::string(255, 'x'));
    // Two of the three bytes would still fit, but the character goes entirely and the result has
    // 254 bytes.
    EXPECT_EQ(FormatStamp("'" + std::string(254, 'x') + Euro, Morning, S), std::string(254, 'x'));
    // Bytes that are not UTF-8 are cut where the limit falls.
    EXPECT_EQ(FormatStamp("'" + std::string(255, 'x') + "\xE9\xE9", Morning, S), std::string(255, 'x') + "\xE9");
}

TEST(FormatStampTest, OddMomentsAndArbitraryBytesAreSafe)
{
    const TFormatSettings S = English();
    const std::string All = "c ddddd dddddd dddd ddd dd d mmmm mmm mm m yyyy yy hh h nn ss zzz t tt am/pm a/p "
                            "ampm aaaa aaa e ee eee g";
    // Fields far outside their ranges, including both ends of int, where negating or adding could
    // overflow. The last row is a valid date combined with the largest values of the time fields.
    const TMoment Odd[] = {{INT_MIN, 0, -5, 99, -1, 1000, INT_MAX, 7},
                           {INT_MAX, 13, 40, -3, 61, -1, INT_MIN, -1},
                           {0, 12, 31, 23, 59, 59, 999, 6}};
    for (const TMoment& M : Odd) {
        EXPECT_LE(FormatStamp(All, M, S).size(), 256u);
        EXPECT_LE(FormatStamp("", M, S).size(), 256u);
    }
    // Month 0 and weekday 7 index no name, so the names come out empty instead of being read from
    // beyond their lists.
    EXPECT_EQ(FormatStamp("[mmmm][dddd][aaa]", Odd[0], S), "[][][]");
    // The smallest int has no positive counterpart in int, so a year written by negating it first
    // would overflow.
    EXPECT_EQ(FormatStamp("yyyy", Odd[0], S), "-2147483648");

    // Patterns of random bytes drawn mostly from the meaningful ones.
    static const char Chars[] = "cdmyhnsztaAeEgG'\"/: xpmMHD\xC3\xA9\0\xFF";
    // The length is given because the bytes include a NUL, at which a string built from the bare
    // pointer would end. The 1 taken off is the literal's own terminator.
    const std::string Alphabet(Chars, sizeof Chars - 1);
    // A fixed seed gives the same patterns on every run, so a failure can be repeated.
    uint32_t Seed = 12345;
    for (int K = 0; K < 3000; ++K) {
        std::string P;
        // Lengths run from 0 to 47; the first is 12345 % 48 = 9.
        const int Len = int(Seed % 48);
        for (int J = 0; J < Len; ++J) {
            // Unsigned arithmetic wraps round by definition. The byte is picked from the upper 16
            // bits because the low bits of such a generator repeat after a short cycle.
            Seed = Seed * 1103515245u + 12345u;
            P += Alphabet[(Seed >> 16) % Alphabet.size()];
        }
        // Needed for a length of 0: the inner loop then leaves Seed alone, and without this step
        // every later pattern would be empty as well.
        Seed = Seed * 1103515245u + 12345u;
        ASSERT_LE(FormatStamp(P, Evening, S).size(), 256u) << P;
    }
}

TEST(TrimPatternTest, RemovesControlBytesAndBlanksAtTheEnds)
{
    // Bytes up to the blank (0x20) are removed at both ends, while blanks inside stay. 0x7F and
    // 0xA0 lie above that and are kept, even at an end.
    const struct {
        std::string In, Out;
    } Cases[] = {{"  dd/mm \t\r\n", "dd/mm"},
                 {std::string("\x01\x20x y\x1f\0", 6), "x y"},
                 {"   ", ""},
                 {"", ""},
                 {"\x7f" "d\xA0", "\x7f" "d\xA0"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.In);
        EXPECT_EQ(TrimPattern(C.In), C.Out);
    }
}

// A segment holds direction, first year number, start, end, name and format, in that order. Three
// of the nine are malformed: one has the wrong direction and too few fields, one has month 13, and
// one has a word for its number. They stand between good segments to show that parsing goes on
// after them.
const char* const JapaneseEras = "+:2:2020/01/01:+*:\xE4\xBB\xA4\xE5\x92\x8C:%EC%Ey\xE5\xB9\xB4;"
                                 "+:1:2019/05/01:2019/12/31:\xE4\xBB\xA4\xE5\x92\x8C:%EC\xE5\x85\x83\xE5\xB9\xB4;"
                                 "+:2:1990/01/01:2019/04/30:Heisei:%EC%Ey;"
                                 "+:1:1989/01/08:1989/12/31:Heisei:%EC;"
                                 "x:1:2:3;+:1:2000/13/01:+*:Bad:;+:one:2000/01/01:+*:Bad:;"
                                 "+:2:1927/01/01:1989/01/07:Showa:%EC%Ey;"
                                 "+:1:-0001/12/31:-*:BC:%EC%Ey";

TEST(EraTest, EAndGFollowTheAlternativeCalendar)
{
    TFormatSettings S = English();
    S.Eras = ParseEras(JapaneseEras);
    ASSERT_EQ(S.Eras.size(), 6u); // the malformed segments are skipped
    const std::string Reiwa = "\xE4\xBB\xA4\xE5\x92\x8C";
    // The year is the era's first number plus the years since its start: 2001 is 2 + (2001 - 1990)
    // = 13, and 7 January 1989 is 2 + (1989 - 1927) = 64. The neighbouring days in 1989 and 2019
    // check that start and end dates both belong to their era. Unlike the Gregorian fallback, eee
    // does not pad an era year to four digits.
    CheckStamps({{"g e|ee|eee", Morning, "Heisei 13|13|13"},
                 {"gg e", {2019, 4, 30, 0, 0, 0, 0, 2}, "Heisei 31"},
                 {"g e|ee", {2019, 5, 1, 0, 0, 0, 0, 3}, (Reiwa + " 1|01").c_str()},
                 {"g e", {2024, 6, 1, 0, 0, 0, 0, 6}, (Reiwa + " 6").c_str()},
                 {"g e", {1989, 1, 7, 0, 0, 0, 0, 6}, "Showa 64"},
                 {"g e", {1989, 1, 8, 0, 0, 0, 0, 0}, "Heisei 1"},
                 // Before the common era the years count into the past.
                 {"g e", {-1, 6, 1, 0, 0, 0, 0, 0}, "BC 1"},
                 {"g e", {-2, 6, 1, 0, 0, 0, 0, 0}, "BC 2"},
                 // No era covers this day: the Gregorian year and no name.
                 {"[g] e", {1500, 6, 1, 0, 0, 0, 0, 0}, "[] 1500"}},
                S);

    // There is no year 0 between -1 and 1, so the count from -543 to 2001 is one less than the
    // plain difference: 1 + (2001 + 543) - 1 = 2544.
    S.Eras = ParseEras("+:1:-543/01/01:+*:BE:%EC %Ey");
    EXPECT_EQ(FormatStamp("g e", Morning, S), "BE 2544");
}

// en_US's pictures, for %r, %x and %X.
TLocaleData UsPictures()
{
    // The pictures refer to one another: %X stands for TimeFmt, which is %r, which in turn stands
    // for TimeFmtAmPm. Converting %X therefore has to follow two references.
    TLocaleData L;
    L.DateFmt = "%m/%d/%Y";
    L.TimeFmt = "%r";
    L.TimeFmtAmPm = "%I:%M:%S %p";
    return L;
}

TEST(PictureToPatternTest, StrftimePictures)
{
    // Minutes become n rather than m, so they do not depend on an hour before them. Literal
    // letters are quoted, since "de" would otherwise hold elements, and a quote character is
    // wrapped in the other kind. The '' in "dd''dd" keeps two day numbers from merging into the
    // day name dddd. Fields without a counterpart, such as %Z and %j, vanish together with the
    // blank they leave at the end.
    const struct {
        const char* Picture;
        const char* DateSep;
        const char* TimeSep;
        const char* Pattern;
        const char* Out; // at 21:05 on 3 February 2001
    } Cases[] = {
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
    const TLocaleData L = UsPictures();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Picture);
        const std::string Pattern = PictureToPattern(C.Picture, L, C.DateSep, C.TimeSep);
        EXPECT_EQ(Pattern, C.Pattern);
        // The settings need the separators given to the conversion, because a bare "/" or ":" in
        // the pattern is replaced by them when it is formatted. The second check thus proves that
        // the quoting was right, not just that the pattern looks as expected.
        TFormatSettings S = English();
        S.DateSeparator = C.DateSep;
        S.TimeSeparator = C.TimeSep;
        EXPECT_EQ(FormatStamp(Pattern, Evening, S), C.Out);
    }

    // A locale that names its own date picture inside it does not loop.
    TLocaleData Loop;
    // The picture for %x contains %x twice, so following it without a limit would never return.
    // Only the return matters here; the resulting pattern is not checked.
    Loop.DateFmt = "%x-%x";
    EXPECT_NO_FATAL_FAILURE(PictureToPattern("%x", Loop, "/", ":"));
}

TEST(PictureToPatternTest, QtPictures)
{
    // In Qt's pictures M is the month and m the minute, so m becomes n and both H and h become h.
    // A doubled quote inside quoted text means one quote there, which a pattern has to write as
    // "'" between two quoted parts. Qt reads six d's as dddd and dd, so they are kept apart by '';
    // as one run they would insert the long date.
    const struct {
        const char* Picture;
        const char* DateSep;
        const char* Pattern;
        const char* Out; // at 21:05 on 3 February 2001
    } Cases[] = {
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
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Picture);
        const std::string Pattern = QtPictureToPattern(C.Picture, C.DateSep, ":");
        EXPECT_EQ(Pattern, C.Pattern);
        // The time separator needs no change, as English() already uses the ":" passed to the
        // conversion.
        TFormatSettings S = English();
        S.DateSeparator = C.DateSep;
        EXPECT_EQ(FormatStamp(Pattern, Evening, S), C.Out);
    }
}

TEST(SettingsFromLocaleTest, RealLocales)
{
    // The time patterns are built anew from what the picture reveals: 12 or 24 hours, padded or
    // not, and the mark before or after. So seconds appear in the long time even for "%l:%M %p",
    // which has none, and fi_FI gets ":" in its patterns while the separator setting holds the
    // ".". The "nothing" row lists the fallbacks for an empty locale.
    const struct {
        const char* Name;
        const char* DateFmt;
        const char* TimeFmt;
        const char* TimeFmtAmPm;
        const char* Am;
        const char* Pm;
        const char* LongDate; // Qt's picture; empty where the locale has none
        // What comes out:
        const char* ShortDate;
        const char* LongDatePattern;
        const char* ShortTime;
        const char* LongTime;
        const char* DateSep;
        const char* TimeSep;
        const char* AmOut;
        const char* PmOut;
    } Cases[] = {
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
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Made afresh for each row, so that nothing from one locale carries over into the next.
        TLocaleData L;
        L.DateFmt = C.DateFmt;
        L.TimeFmt = C.TimeFmt;
        L.TimeFmtAmPm = C.TimeFmtAmPm;
        L.AmStr = C.Am;
        L.PmStr = C.Pm;
        L.LongDatePicture = C.LongDate;
        const TFormatSettings S = SettingsFromLocale(L);
        EXPECT_EQ(S.ShortDatePattern, C.ShortDate);
        EXPECT_EQ(S.LongDatePattern, C.LongDatePattern);
        EXPECT_EQ(S.ShortTimePattern, C.ShortTime);
        EXPECT_EQ(S.LongTimePattern, C.LongTime);
        EXPECT_EQ(S.DateSeparator, C.DateSep);
        EXPECT_EQ(S.TimeSeparator, C.TimeSep);
        EXPECT_EQ(S.TimeAMString, C.AmOut);
        EXPECT_EQ(S.TimePMString, C.PmOut);
    }
}

TEST(SettingsFromLocaleTest, NamesAndErasAreTakenAndTheSettingsFormat)
{
    TLocaleData L;
    L.DateFmt = "%d.%m.%Y";
    L.TimeFmt = "%H.%M.%S";
    L.LongDatePicture = "dddd d. MMMM yyyy";
    // Starts at 1 in 1990, so 2001 is year 1 + 11 = 12.
    L.Era = "+:1:1990/01/01:+*:Era:%EC%Ey";
    const char* Months[12] = {"tammi", "helmi", "maalis", "huhti", "touko", "kesä",
                              "heinä", "elo",   "syys",   "loka",  "marras", "joulu"};
    // Index 0 is January. The long names get an ending of their own, so a mix-up of the two lists
    // would show in the output.
    for (int K = 0; K < 12; ++K) {
        L.ShortMonthNames[K] = Months[K];
        L.LongMonthNames[K] = std::string(Months[K]) + "kuuta";
    }
    // Only Saturday is filled in; the other days stay empty, which the last check of this test
    // needs for its Sunday.
    L.ShortDayNames[6] = "la";
    L.LongDayNames[6] = "lauantai";
    const TFormatSettings S = SettingsFromLocale(L);
    // The patterns hold "/" or ":" as placeholders where a separator belongs, and the dots in this
    // output come from the locale's own separators.
    EXPECT_EQ(FormatStamp("c", Evening, S), "03.02.2001 21.05.00");
    EXPECT_EQ(FormatStamp("dddddd|mmm|ddd|aaa|g e", Evening, S), "lauantai 3. helmikuuta 2001|helmi|la|la|Era 12");
    // A name the locale leaves empty keeps the English one.
    EXPECT_EQ(FormatStamp("dddd", {2001, 2, 4, 0, 0, 0, 0, 0}, S), "Sunday");
}

} // namespace
