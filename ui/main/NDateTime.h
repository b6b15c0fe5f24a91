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
struct TEra {
    long long From = 0;       // first and last day, year * 10000 + month * 100 + day,
    long long To = 0;         // astronomical years (1 BC is year 0)
    long long StartYear = 0;  // astronomical year of the era's start date
    int Offset = 1;           // era year of StartYear
    int Direction = 1;        // +1 when era years grow with time, -1 when they count down
    std::string Name;
};

struct TFormatSettings {
    std::string ShortDatePattern = "m/d/yy";
    std::string LongDatePattern = "mmmm d, yyyy";
    std::string ShortTimePattern = "hh:mm";
    std::string LongTimePattern = "hh:mm:ss";
    std::string DateSeparator = "/";
    std::string TimeSeparator = ":";
    std::string TimeAMString = "am";
    std::string TimePMString = "pm";
    std::string ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
    std::string ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::string LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // Empty when the locale has no alternative calendar: e then writes the
    // Gregorian year and g nothing.
    std::vector<TEra> Eras;
};

// Years as QDate counts them: there is no year 0, -1 is 1 BC.
struct TMoment {
    int Year = 1;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    int DayOfWeek = 0; // 0 = Sunday
};

// The current local date and time, read once.
TMoment CurrentMoment();

// The moment written with the pattern; at most 256 bytes. Every byte string is
// a valid pattern; an empty one reads as "c".
std::string FormatStamp(const std::string& Pattern, const TMoment& M, const TFormatSettings& S);

// Removes leading and trailing bytes 0 to 32.
std::string TrimPattern(const std::string& Pattern);

// What the C library's locale says about dates and times (nl_langinfo), as
// UTF-8, plus the long date picture in Qt's format language, which the C
// library has no equivalent for (empty: none).
struct TLocaleData {
    std::string DateFmt;       // D_FMT
    std::string TimeFmt;       // T_FMT
    std::string TimeFmtAmPm;   // T_FMT_AMPM
    std::string AmStr, PmStr;  // AM_STR, PM_STR
    std::string Era;           // ERA: "dir:offset:start:end:name:format" segments joined by ';'
    std::string LongDatePicture;
    std::string ShortMonthNames[12], LongMonthNames[12];
    std::string ShortDayNames[7], LongDayNames[7]; // Sunday first
};

// A strftime picture ("%d.%m.%Y") as a pattern ("dd.mm.yyyy"). Literal text is
// quoted where the pattern language would read it; a literal '/' or ':' stays
// a separator element only when the separator it stands for is that same
// character. %x, %X, %r, %D, %T, %R and %F are expanded; conversions with no
// pattern element (week numbers, time zones...) are left out.
std::string PictureToPattern(const std::string& Picture, const TLocaleData& L,
                             const std::string& DateSep, const std::string& TimeSep);

// A Qt date/time format ("dddd, d. MMMM yyyy") as a pattern, under the same
// quoting rules.
std::string QtPictureToPattern(const std::string& Picture, const std::string& DateSep, const std::string& TimeSep);

// The separator a picture uses between its first two fields, when that is a
// single punctuation character; otherwise empty.
std::string PictureSeparator(const std::string& Picture, const TLocaleData& L);

// The ERA string of the C library; malformed segments are skipped.
std::vector<TEra> ParseEras(const std::string& Era);

// The system patterns, separators, marks and names made from locale data, with
// the fall-backs for what the locale leaves out.
TFormatSettings SettingsFromLocale(const TLocaleData& L);

// The user's regional settings: the C library's LC_TIME locale (the program
// calls setlocale(LC_ALL, "") at start), and Qt's data for that same locale
// for the long date.
TFormatSettings SystemFormatSettings();
