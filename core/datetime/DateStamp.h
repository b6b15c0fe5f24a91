// Dates and times written with the user's patterns (Insert Date and the
// Date Format dialog's sample). The system patterns, separators and names
// those patterns draw on come from LocalePatterns.h. All text is UTF-8 bytes.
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

// Whether the pattern language reads the byte as a letter, that is as an
// element or part of one; literal text made into a pattern quotes these.
inline bool isPatternLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Years as QDate counts them have no year 0; era arithmetic needs one.
inline long long astronomicalYear(long long year) { return year < 0 ? year + 1 : year; }
// The day key of Era::from and Era::to, for an astronomical year.
inline long long dateKey(long long year, long long month, long long day) { return year * 10000 + month * 100 + day; }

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
