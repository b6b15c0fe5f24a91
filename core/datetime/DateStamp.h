// Dates and times written with the user's patterns (Insert Date and the
// Date Format dialog's sample), and the system patterns, separators and
// names those patterns draw on. All text is UTF-8 bytes.
//
// The pattern language, in short: runs of one repeated letter are elements
// (d dd ddd dddd ddddd dddddd, m.., y.., h.., n.., s.., z.., t tt, c, e.., g..,
// am/pm a/p ampm aaa aaaa), any letter case; '/' and ':' are the separators;
// text in ' or " is copied; everything else is copied as it stands.
#pragma once
#include <string>
#include <vector>

// One era of the locale's alternative calendar, the era-year count of the
// e element and the name of the g element.
struct Era {
    long long from = 0;       // first and last day, year * 10000 + month * 100 + day,
    long long to = 0;         // astronomical years (1 BC is year 0)
    long long startYear = 0;  // astronomical year of the era's start date
    int offset = 1;           // era year of startYear
    int direction = 1;        // +1 when era years grow with time, -1 when they count down
    std::string name;
};

struct FormatSettings {
    std::string shortDatePattern = "m/d/yy";
    std::string longDatePattern = "mmmm d, yyyy";
    std::string shortTimePattern = "hh:mm";
    std::string longTimePattern = "hh:mm:ss";
    std::string dateSeparator = "/";
    std::string timeSeparator = ":";
    std::string timeAMString = "am";
    std::string timePMString = "pm";
    std::string shortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string longMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
    std::string shortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::string longDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // Empty when the locale has no alternative calendar: e then writes the
    // Gregorian year and g nothing.
    std::vector<Era> eras;
};

// Years as QDate counts them: there is no year 0, -1 is 1 BC.
struct Moment {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 0; // 0 = Sunday
};

// The current local date and time, read once.
Moment currentMoment();

// The moment written with the pattern; at most 256 bytes. Every byte string is
// a valid pattern; an empty one reads as "c".
std::string formatStamp(const std::string& pattern, const Moment& m, const FormatSettings& s);

// Removes leading and trailing bytes 0 to 32.
std::string trimPattern(const std::string& pattern);

// What the C library's locale says about dates and times (nl_langinfo), as
// UTF-8, plus the long date picture in Qt's format language, which the C
// library has no equivalent for (empty: none).
struct LocaleData {
    std::string dateFmt;       // D_FMT
    std::string timeFmt;       // T_FMT
    std::string timeFmtAmPm;   // T_FMT_AMPM
    std::string amStr, pmStr;  // AM_STR, PM_STR
    std::string era;           // ERA: "dir:offset:start:end:name:format" segments joined by ';'
    std::string longDatePicture;
    std::string shortMonthNames[12], longMonthNames[12];
    std::string shortDayNames[7], longDayNames[7]; // Sunday first
};

// A strftime picture ("%d.%m.%Y") as a pattern ("dd.mm.yyyy"). Literal text is
// quoted where the pattern language would read it; a literal '/' or ':' stays
// a separator element only when the separator it stands for is that same
// character. %x, %X, %r, %D, %T, %R and %F are expanded; conversions with no
// pattern element (week numbers, time zones...) are left out.
std::string pictureToPattern(const std::string& picture, const LocaleData& l,
                             const std::string& dateSep, const std::string& timeSep);

// A Qt date/time format ("dddd, d. MMMM yyyy") as a pattern, under the same
// quoting rules.
std::string qtPictureToPattern(const std::string& picture, const std::string& dateSep, const std::string& timeSep);

// The separator a picture uses between its first two fields, when that is a
// single punctuation character; otherwise empty.
std::string pictureSeparator(const std::string& picture, const LocaleData& l);

// The ERA string of the C library; malformed segments are skipped.
std::vector<Era> parseEras(const std::string& era);

// The system patterns, separators, marks and names made from locale data, with
// the fall-backs for what the locale leaves out.
FormatSettings settingsFromLocale(const LocaleData& l);

// The user's regional settings: the C library's LC_TIME locale (the program
// calls setlocale(LC_ALL, "") at start), and Qt's data for that same locale
// for the long date.
FormatSettings systemFormatSettings();
