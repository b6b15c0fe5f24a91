// The system patterns, separators, marks and names that the user's patterns
// draw on, made from the C library's locale and, for the long date, Qt's data
// for the same locale. All text is UTF-8 bytes.
#pragma once
#include "core/datetime/DateStamp.h"

#include <string>
#include <vector>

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
