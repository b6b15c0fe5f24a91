// The system patterns, separators, marks and names: strftime and Qt pictures
// turned into patterns, the era list of the alternative calendar, and the
// fall-backs for what the locale leaves out.
#include "core/datetime/LocalePatterns.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <string_view>

namespace {

// Either one conversion (field is true and conv holds its letter) or a stretch of literal text.
// expandPicture joins neighbouring literals, even across nested pictures, and pictureSeparator
// counts on that when it looks for a text with a field on each side.
struct PictureItem {
    bool field = false;
    char conv = 0;
    char flag = 0; // '-' or '_': no zero padding; '0': zero padding
    char mod = 0;  // 'E' (era) or 'O'
    std::string text;
};

// Takes a strftime picture apart into items, in reading order. Composite conversions such as %T
// are replaced by their parts, so later steps meet only single fields and text.
void expandPicture(std::string_view p, const LocaleData& l, int depth, std::vector<PictureItem>& items)
{
    auto literal = [&items](std::string_view t) {
        if (t.empty())
            return;
        if (!items.empty() && !items.back().field)
            items.back().text.append(t);
        else
            items.push_back({false, 0, 0, 0, std::string(t)});
    };
    // A locale may name %x inside its own D_FMT; the depth stops such loops.
    auto nested = [&](std::string_view sub, std::string_view fallback) {
        // The fallback stands in for an empty locale string. At depth 4 a composite conversion is
        // dropped together with its fallback.
        if (depth < 4)
            expandPicture(sub.empty() ? fallback : sub, l, depth + 1, items);
    };
    std::size_t i = 0;
    while (i < p.size()) {
        if (p[i] != '%') {
            const std::size_t next = std::min(p.find('%', i), p.size());
            literal(p.substr(i, next - i));
            i = next;
            continue;
        }
        // A conversion is read as %, flags, width, modifier and letter; "%-d" gives the flag '-'
        // and the letter d.
        std::size_t k = i + 1;
        char flag = 0;
        while (k < p.size() && (p[k] == '_' || p[k] == '-' || p[k] == '0' || p[k] == '^' || p[k] == '#')) {
            // ^ and # concern letter case, for which patterns have no element, so they are passed
            // over. Of several padding flags the last one counts.
            if (p[k] != '^' && p[k] != '#')
                flag = p[k];
            ++k;
        }
        // A field width is read past and not kept.
        while (k < p.size() && p[k] >= '0' && p[k] <= '9')
            ++k;
        char mod = 0;
        if (k < p.size() && (p[k] == 'E' || p[k] == 'O'))
            mod = p[k++];
        // The picture ends inside a conversion: what there is of it, from the % on, stays as
        // literal text.
        if (k >= p.size()) {
            literal(p.substr(i));
            break;
        }
        const char conv = p[k];
        i = k + 1;
        switch (conv) {
        case '%': literal("%"); break;
        case 'n': literal("\n"); break;
        case 't': literal("\t"); break;
        case 'D': nested("%m/%d/%y", ""); break;
        case 'F': nested("%Y-%m-%d", ""); break;
        case 'T': nested("%H:%M:%S", ""); break;
        case 'R': nested("%H:%M", ""); break;
        case 'r': nested(l.timeFmtAmPm, "%I:%M:%S %p"); break;
        case 'x': nested(l.dateFmt, "%m/%d/%y"); break;
        case 'X': nested(l.timeFmt, "%H:%M:%S"); break;
        // Unknown letters become fields as well. fieldElement writes nothing for them, but they
        // still count as neighbours in pictureSeparator.
        default: items.push_back({true, conv, flag, mod, {}}); break;
        }
    }
}

std::vector<PictureItem> expandPicture(std::string_view p, const LocaleData& l)
{
    std::vector<PictureItem> items;
    expandPicture(p, l, 0, items);
    return items;
}

// Minutes are always written as n, so that a month after an hour is not
// taken for minutes and the picture's meaning survives.
std::string fieldElement(const PictureItem& f)
{
    // Patterns cannot pad with blanks, so "%_d" and "%-d" both become d.
    const bool noPad = f.flag == '-' || f.flag == '_';
    const bool zeroPad = f.flag == '0';
    switch (f.conv) {
    case 'd': return noPad ? "d" : "dd";
    // strftime pads %e, %k and %l with a blank, so they get the two-letter form only when the '0'
    // flag asks for it.
    case 'e': return zeroPad ? "dd" : "d";
    case 'm': return noPad ? "m" : "mm";
    case 'y': return f.mod == 'E' ? (noPad ? "e" : "ee") : "yy";
    // %EY becomes the era name directly followed by the era year, whatever the format field of the
    // era segment says, as parseEras does not keep that field.
    case 'Y': return f.mod == 'E' ? "gge" : "yyyy";
    case 'C': return f.mod == 'E' ? "gg" : "";
    case 'g': return "yy";
    case 'G': return "yyyy";
    case 'b':
    case 'h': return "mmm";
    case 'B': return "mmmm";
    case 'a': return "ddd";
    case 'A': return "dddd";
    case 'H':
    case 'I': return noPad ? "h" : "hh";
    case 'k':
    case 'l': return zeroPad ? "hh" : "h";
    case 'M': return noPad ? "n" : "nn";
    case 'S': return noPad ? "s" : "ss";
    case 'p':
    case 'P': return "AMPM";
    default: return ""; // week numbers, day of year, time zones: no element
    }
}

// Two elements of the same letter side by side would merge into one run; an
// empty quote keeps them apart without writing anything.
void appendElement(std::string& out, std::string_view e)
{
    if (e.empty())
        return;
    // "%m%b" would otherwise give mmmmm, which reads as one long month name; it becomes mm''mmm.
    if (!out.empty() && out.back() == e.front())
        out += "''";
    out += e;
}

void appendLiteral(std::string& out, std::string_view t, const std::string& dateSep, const std::string& timeSep)
{
    std::string quoted;
    auto flush = [&] {
        if (!quoted.empty()) {
            out += '\'';
            out += quoted;
            out += '\'';
            quoted.clear();
        }
    };
    for (const char c : t) {
        // Bare letters would be read as elements. A '/' or ':' can stay bare only if the separator
        // is that same sign, because the writer replaces it: with "." as date separator, a literal
        // "/" has to become '/' in quotes. Neighbouring characters of this kind share one pair of
        // quotes.
        if (isPatternLetter(static_cast<unsigned char>(c)) || (c == '/' && dateSep != "/") || (c == ':' && timeSep != ":")) {
            quoted += c;
            continue;
        }
        // The pending quoted text goes out first, which keeps the characters in order.
        flush();
        // A quote mark can only be copied from inside quotes of the other kind.
        if (c == '\'')
            out += "\"'\"";
        else if (c == '"')
            out += "'\"'";
        else
            out += c;
    }
    flush();
}

// Blanks left at the ends by conversions that have no element (%Z).
std::string trimBlanks(std::string s)
{
    // "%H:%M %Z" arrives here as "hh:nn " and loses its last blank.
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool isPunctuation(std::string_view t)
{
    if (t.size() != 1)
        return false;
    // A usable separator is one printable ASCII sign. A blank fails here; a longer text or a
    // multi-byte character has already failed the size test.
    const unsigned char c = static_cast<unsigned char>(t[0]);
    return c > ' ' && c < 0x7F && !isPatternLetter(c) && !(c >= '0' && c <= '9');
}

// "yyyy/mm/dd" with an optional sign, or "-*" / "+*" for the beginning and
// the end of time.
bool parseEraDate(std::string_view t, long long& key, long long* year)
{
    // Open ends pass only where year is null, which parseEras does for the end date; a start date
    // has to supply a number for startYear.
    if (t == "-*" || t == "+*") {
        if (!year) {
            key = t[0] == '-' ? LLONG_MIN : LLONG_MAX;
            return true;
        }
        return false;
    }
    long long parts[3];
    const char* p = t.data();
    const char* end = t.data() + t.size();
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (p == end || *p != '/')
                return false;
            ++p;
        }
        // from_chars accepts a minus sign but no plus, so a plus before the year is skipped by
        // hand.
        if (p != end && *p == '+' && k == 0)
            ++p;
        const auto res = std::from_chars(p, end, parts[k]);
        // The error code is tested first because parts[k] stays unset on failure. The bounds keep
        // year * 10000 in dateKey far from overflowing.
        if (res.ec != std::errc() || parts[k] < -1000000 || parts[k] > 1000000)
            return false;
        p = res.ptr;
    }
    if (p != end || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31)
        return false;
    // The date -1/12/31 lies in 1 BC, which becomes year 0, so its key is 1231.
    const long long y = astronomicalYear(parts[0]);
    key = dateKey(y, parts[1], parts[2]);
    if (year)
        *year = y;
    return true;
}

// Converts the C library's strings from the locale's character set to UTF-8.
class ToUtf8 {
public:
    explicit ToUtf8(const char* codeset)
    {
        // UTF-8 and ASCII (glibc calls it ANSI_X3.4-1968) need no conversion. For an unknown
        // codeset iconv_open returns -1, the value cd starts with, and texts pass through
        // unchanged.
        if (codeset && std::strcmp(codeset, "UTF-8") != 0 && std::strcmp(codeset, "ANSI_X3.4-1968") != 0)
            cd = iconv_open("UTF-8", codeset);
    }
    ~ToUtf8()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
    // A copy would close the same descriptor a second time.
    ToUtf8(const ToUtf8&) = delete;
    ToUtf8& operator=(const ToUtf8&) = delete;

    std::string operator()(const char* text) const
    {
        if (!text)
            return {};
        std::string in(text);
        if (cd == reinterpret_cast<iconv_t>(-1))
            return in;
        // Returns the converter to its initial state, since an earlier text may have failed
        // halfway.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Allows four UTF-8 bytes, the longest form of a character, for each input byte. If the
        // result still does not fit, iconv fails and the text is returned unconverted.
        std::string out(in.size() * 4 + 8, '\0');
        char* src = in.data();
        std::size_t srcLeft = in.size();
        char* dst = out.data();
        std::size_t dstLeft = out.size();
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1))
            return in;
        // iconv counts dstLeft down as it writes, so the difference is the length of the result.
        out.resize(out.size() - dstLeft);
        return out;
    }

private:
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
};

} // namespace

// Turns a strftime picture into a pattern: with "." as date separator, "%d.%m.%Y" becomes
// dd.mm.yyyy.
std::string pictureToPattern(const std::string& picture, const LocaleData& l, const std::string& dateSep,
                             const std::string& timeSep)
{
    std::string out;
    for (const PictureItem& it : expandPicture(picture, l)) {
        if (it.field)
            appendElement(out, fieldElement(it));
        else
            appendLiteral(out, it.text, dateSep, timeSep);
    }
    return trimBlanks(std::move(out));
}

std::string qtPictureToPattern(const std::string& picture, const std::string& dateSep, const std::string& timeSep)
{
    std::string out;
    std::string lit;
    // Literal text collects in lit until an element follows, so that pieces from several places
    // are quoted together and still land before that element.
    auto element = [&](std::string_view e) {
        appendLiteral(out, lit, dateSep, timeSep);
        lit.clear();
        appendElement(out, e);
    };
    // Qt reads a long run as several elements of at most max letters each.
    auto chunks = [&](std::size_t count, std::size_t max, auto&& elementFor) {
        // Five M are written as a run of four and one of one, mmmm''m, where appendElement adds
        // the empty quotes.
        while (count > 0) {
            const std::size_t n = std::min(count, max);
            element(elementFor(n));
            count -= n;
        }
    };
    const std::string_view p = picture;
    std::size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        if (c == '\'') {
            // Quoted text; two quotes stand for one, inside quotes or out.
            std::size_t k = i + 1;
            if (k < p.size() && p[k] == '\'') {
                lit += '\'';
                i = k + 1;
                continue;
            }
            while (k < p.size()) {
                if (p[k] == '\'') {
                    if (k + 1 < p.size() && p[k + 1] == '\'') {
                        lit += '\'';
                        k += 2;
                        continue;
                    }
                    break;
                }
                lit += p[k++];
            }
            // k stands on the closing quote, or at the end when there is none and the whole rest
            // was taken as text.
            i = std::min(k + 1, p.size());
            continue;
        }
        if (c == 'A' || c == 'a') {
            // Whether the picture has AP, ap or a single a makes no difference: AMPM writes
            // timeAMString or timePMString as they are.
            element("AMPM");
            i += (i + 1 < p.size() && (p[i + 1] == 'P' || p[i + 1] == 'p')) ? 2 : 1;
            continue;
        }
        std::size_t count = 1;
        while (i + count < p.size() && p[i + count] == c)
            ++count;
        i += count;
        switch (c) {
        case 'd': chunks(count, 4, [](std::size_t n) { return std::string(n, 'd'); }); break;
        case 'M': chunks(count, 4, [](std::size_t n) { return std::string(n, 'm'); }); break;
        case 'y': chunks(count, 4, [](std::size_t n) { return n >= 3 ? std::string("yyyy") : std::string("yy"); }); break;
        case 'h':
        case 'H': chunks(count, 2, [](std::size_t n) { return std::string(n, 'h'); }); break;
        // Qt tells the month (M) from minutes (m) by case, which patterns ignore, so minutes
        // become n.
        case 'm': chunks(count, 2, [](std::size_t n) { return std::string(n, 'n'); }); break;
        case 's': chunks(count, 2, [](std::size_t n) { return std::string(n, 's'); }); break;
        case 'z': chunks(count, 3, [](std::size_t n) { return n == 3 ? std::string("zzz") : std::string("z"); }); break;
        case 't': break; // time zone: no element
        default: lit.append(count, c); break;
        }
    }
    // Text behind the last element is still waiting in lit.
    appendLiteral(out, lit, dateSep, timeSep);
    return trimBlanks(std::move(out));
}

std::string pictureSeparator(const std::string& picture, const LocaleData& l)
{
    const std::vector<PictureItem> items = expandPicture(picture, l);
    // The bounds give each k a neighbour on both sides and, by adding instead of subtracting, hold
    // for an empty list. Only the first text between two fields is judged: "%d. %m. %Y" gives "."
    // after trimming, while "%d de %m/%Y" gives nothing although a "/" follows.
    for (std::size_t k = 1; k + 1 < items.size(); ++k)
        if (!items[k].field && items[k - 1].field && items[k + 1].field) {
            const std::string sep = trimBlanks(items[k].text);
            return isPunctuation(sep) ? sep : std::string();
        }
    return {};
}

std::vector<Era> parseEras(const std::string& era)
{
    // The segment "+:1:2019/05/01:+*:X:%Ey" gives an era named X from 20190501 to LLONG_MAX, with
    // offset 1, startYear 2019 and direction 1.
    std::vector<Era> eras;
    std::string_view rest = era;
    while (!rest.empty()) {
        const std::size_t semi = rest.find(';');
        // Without a semicolon semi is npos, and substr takes all that is left.
        const std::string_view seg = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        // direction:offset:start:end:name:format
        std::string_view f[5];
        std::string_view s = seg;
        bool ok = true;
        for (int k = 0; k < 5 && ok; ++k) {
            // Each of the five fields must be closed by a colon, so a segment that ends with its
            // name is skipped. The format behind the fifth colon is not read.
            const std::size_t colon = s.find(':');
            ok = colon != std::string_view::npos;
            if (ok) {
                f[k] = s.substr(0, colon);
                s = s.substr(colon + 1);
            }
        }
        if (!ok || (f[0] != "+" && f[0] != "-"))
            continue;
        Era e;
        long long start = 0, end = 0;
        const auto res = std::from_chars(f[1].data(), f[1].data() + f[1].size(), e.offset);
        // The pointer test rejects an offset with something behind the number, such as "1x". A
        // malformed segment is skipped alone and the others stay.
        if (res.ec != std::errc() || res.ptr != f[1].data() + f[1].size() || !parseEraDate(f[2], start, &e.startYear) ||
            !parseEraDate(f[3], end, nullptr))
            continue;
        // eraOf needs from to be the earlier day, while a segment may give its dates in falling
        // order.
        e.from = std::min(start, end);
        e.to = std::max(start, end);
        // An era running backwards in time (before the common era) counts up
        // into the past.
        e.direction = (f[0] == "+" ? 1 : -1) * (start <= end ? 1 : -1);
        e.name = std::string(f[4]);
        eras.push_back(std::move(e));
    }
    return eras;
}

FormatSettings settingsFromLocale(const LocaleData& l)
{
    FormatSettings s;
    const std::string timeFmt = l.timeFmt.empty() ? std::string("%H:%M:%S") : l.timeFmt;
    // The separators must be settled before the patterns are made, because appendLiteral decides
    // by them whether a '/' or ':' is quoted.
    if (const std::string sep = pictureSeparator(l.dateFmt, l); !sep.empty())
        s.dateSeparator = sep;
    if (const std::string sep = pictureSeparator(timeFmt, l); !sep.empty())
        s.timeSeparator = sep;

    // An empty result keeps the default pattern of FormatSettings, here and for the long date.
    if (std::string p = pictureToPattern(l.dateFmt, l, s.dateSeparator, s.timeSeparator); !p.empty())
        s.shortDatePattern = std::move(p);
    if (std::string p = qtPictureToPattern(l.longDatePicture, s.dateSeparator, s.timeSeparator); !p.empty())
        s.longDatePattern = std::move(p);

    // The time patterns keep only what the locale's time picture says about
    // the hour: padding, the 12-hour clock and where its mark goes.
    bool padded = true, clock12 = false, markFirst = false, seenMark = false;
    for (const PictureItem& it : expandPicture(timeFmt, l)) {
        if (!it.field)
            continue;
        if (it.conv == 'p' || it.conv == 'P')
            seenMark = true;
        if (it.conv == 'H' || it.conv == 'I' || it.conv == 'k' || it.conv == 'l') {
            const bool zeroed = it.conv == 'H' || it.conv == 'I';
            padded = zeroed ? (it.flag != '-' && it.flag != '_') : it.flag == '0';
            clock12 = it.conv == 'I' || it.conv == 'l';
            // The loop stops at the first hour field, so seenMark tells whether the mark came
            // before it.
            markFirst = seenMark;
            break;
        }
    }
    const std::string hour = padded ? "hh" : "h";
    auto withClockMarks = [&](const std::string& t) { return !clock12 ? t : markFirst ? "AMPM " + t : t + " AMPM"; };
    // "%l:%M %p" gives "h:mm:ss AMPM", and "%p %I:%M" gives "AMPM hh:mm:ss". The ':' writes
    // timeSeparator, and mm is read as minutes because it follows the hour.
    s.longTimePattern = withClockMarks(hour + ":mm:ss");
    s.shortTimePattern = withClockMarks(hour + ":mm");

    // A locale may leave its marks empty; the defaults then keep an ampm element from writing
    // nothing.
    if (!l.amStr.empty())
        s.timeAMString = l.amStr;
    if (!l.pmStr.empty())
        s.timePMString = l.pmStr;
    // Copies name by name, so one missing name falls back to the English default without touching
    // the rest.
    auto names = [](std::string* to, const std::string* from, int count) {
        for (int k = 0; k < count; ++k)
            if (!from[k].empty())
                to[k] = from[k];
    };
    names(s.shortMonthNames, l.shortMonthNames, 12);
    names(s.longMonthNames, l.longMonthNames, 12);
    names(s.shortDayNames, l.shortDayNames, 7);
    names(s.longDayNames, l.longDayNames, 7);
    s.eras = parseEras(l.era);
    return s;
}

FormatSettings systemFormatSettings()
{
    LocaleData l;
    // nl_langinfo answers for the locale chosen with setlocale, which must have been called
    // before; otherwise the values are those of the C locale. Its result may be overwritten by a
    // later call, so utf8 copies each string at once.
    const ToUtf8 utf8(nl_langinfo(CODESET));
    l.dateFmt = utf8(nl_langinfo(D_FMT));
    l.timeFmt = utf8(nl_langinfo(T_FMT));
    l.timeFmtAmPm = utf8(nl_langinfo(T_FMT_AMPM));
    l.amStr = utf8(nl_langinfo(AM_STR));
    l.pmStr = utf8(nl_langinfo(PM_STR));
    static constexpr nl_item abMon[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                          ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    static constexpr nl_item mon[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                        MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    // ABDAY_1 and DAY_1 are Sunday, which matches Moment::dayOfWeek, where 0 is Sunday.
    static constexpr nl_item abDay[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
    static constexpr nl_item day[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    for (int k = 0; k < 12; ++k) {
        l.shortMonthNames[k] = utf8(nl_langinfo(abMon[k]));
        l.longMonthNames[k] = utf8(nl_langinfo(mon[k]));
    }
    for (int k = 0; k < 7; ++k) {
        l.shortDayNames[k] = utf8(nl_langinfo(abDay[k]));
        l.longDayNames[k] = utf8(nl_langinfo(day[k]));
    }
#ifdef __GLIBC__
    // glibc keeps the era segments one after another, each ending in a NUL,
    // and answers only the first for ERA; the count tells how many follow.
    const auto eraCount =
        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(nl_langinfo(_NL_TIME_ERA_NUM_ENTRIES)));
    const char* seg = nl_langinfo(ERA);
    // Stepping over a NUL is valid only while another segment follows, so k is tested against
    // eraCount before each read. The limit of 256 bounds the walk in any case.
    for (unsigned k = 0; seg && k < eraCount && k < 256; ++k) {
        // parseEras splits the text at ';' again.
        if (k > 0)
            l.era += ';';
        l.era += utf8(seg);
        seg += std::strlen(seg) + 1;
    }
#else
    l.era = utf8(nl_langinfo(ERA));
#endif

    // The C library has no long date picture; Qt's data for the same locale
    // has one. The C locale has none, so the fall-back applies there.
    const char* name = std::setlocale(LC_TIME, nullptr);
    const std::string localeName = name ? name : "C";
    // Names such as "C.UTF-8" also mean the C locale, hence the test for the prefix "C.".
    if (localeName != "C" && localeName != "POSIX" && localeName.rfind("C.", 0) != 0) {
        const QLocale loc(QString::fromLatin1(localeName.c_str()));
        // QLocale turns a name it does not know into the C locale; longDatePicture then stays
        // empty and the default long date pattern applies.
        if (loc.language() != QLocale::C)
            l.longDatePicture = loc.dateFormat(QLocale::LongFormat).toStdString();
    }
    return settingsFromLocale(l);
}
