/*
 * Writes a moment through a pattern. StampWriter::run reads the pattern from left to right, and
 * whatever it writes goes through put, which enforces the limit of 256 bytes. System patterns
 * behind elements such as c, ddddd and t go through run again one level deeper; they share the
 * output but start with their own hour state. Once put has had to cut a text, full ends the loops
 * at both levels.
 */
#include "core/datetime/DateStamp.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t maxStamp = 256;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Word is lower case.
bool startsWithNoCase(std::string_view p, std::size_t at, std::string_view word)
{
    // Callers pass an at inside p, so the subtraction cannot wrap below zero.
    if (p.size() - at < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (lower(p[at + k]) != word[k])
            return false;
    return true;
}

enum class AmPmKind { None, AmPm, AP, Marks, LongDay, ShortDay };

// The a element starting at p[at], tried in this order so that "ampm" is not
// read as "am" and "aaaa" not as "aaa".
AmPmKind amPmElementAt(std::string_view p, std::size_t at, std::size_t& len)
{
    static constexpr struct { std::string_view word; AmPmKind kind; } elements[] = {
        {"am/pm", AmPmKind::AmPm}, {"a/p", AmPmKind::AP},       {"ampm", AmPmKind::Marks},
        {"aaaa", AmPmKind::LongDay}, {"aaa", AmPmKind::ShortDay},
    };
    for (const auto& e : elements)
        if (startsWithNoCase(p, at, e.word)) {
            len = e.word.size();
            return e.kind;
        }
    // Without a match the length is still 1, so run copies this one letter and moves on; "aa"
    // comes out as two literal letters.
    len = 1;
    return AmPmKind::None;
}

bool countsForClock(AmPmKind e) { return e == AmPmKind::AmPm || e == AmPmKind::AP || e == AmPmKind::Marks; }

// Whether an h run ending just before from is on the 12-hour clock by looking
// ahead: the first a outside quotes decides, unless an h (quoted or not) comes
// first.
bool twelveHourAhead(std::string_view p, std::size_t from)
{
    char quote = 0;
    for (std::size_t k = from; k < p.size(); ++k) {
        const char c = p[k];
        // This test stands before the quote handling, so in "h 'hrs' am/pm" the quoted h ends the
        // search and the hour stays on the 24-hour clock.
        if (lower(c) == 'h')
            return false;
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (lower(c) == 'a') {
            std::size_t len;
            // A day name or a plain a ends the search too: "h aaa am/pm" gives a 24-hour h.
            return countsForClock(amPmElementAt(p, k, len));
        }
    }
    return false;
}

const Era* eraOf(const Moment& m, const std::vector<Era>& eras)
{
    // Both ends of a range count, and the first matching era in list order wins. 1 May 2019 has
    // the key 20190501.
    const long long key = dateKey(astronomicalYear(m.year), m.month, m.day);
    for (const Era& e : eras)
        if (key >= e.from && key <= e.to)
            return &e;
    return nullptr;
}

// A C++ remainder takes the sign of the dividend; adding 100 and reducing again keeps the result
// in 0 to 99, so -44 gives 56.
long long lastTwoDigits(long long v) { return ((v % 100) + 100) % 100; }

// Holds references to the moment and the settings, so both must outlive the writer.
class StampWriter {
public:
    StampWriter(const Moment& m, const FormatSettings& s) : m(m), s(s) { out.reserve(maxStamp); }
    // Level 1 is the user's pattern, level 2 a system pattern inserted into it.
    void run(std::string_view p, int level);
    std::string out;

private:
    void put(std::string_view text);
    void putNumber(long long value, int digits);
    void putName(const std::string* names, int count, int index)
    {
        // An index outside the table writes nothing: month 0 arrives here as -1 and leaves a gap
        // instead of reading before the array.
        if (index >= 0 && index < count)
            put(names[index]);
    }
    void insert(const std::string& pattern, int level)
    {
        // Nothing is inserted from level 2, so a short date pattern that itself contains ddddd
        // cannot recurse without end.
        if (level < 2)
            run(pattern, level + 1);
    }
    void dropSplitCharacter(unsigned char firstDropped);
    bool beforeNoon() const { return m.hour >= 0 && m.hour < 12; }

    const Moment& m;
    const FormatSettings& s;
    bool full = false;
};

void StampWriter::put(std::string_view text)
{
    if (full || text.empty())
        return;
    // out never grows past maxStamp, so room cannot wrap. With 250 bytes written, a text of 8
    // bytes gives its first 6 and sets full.
    const std::size_t room = maxStamp - out.size();
    if (text.size() <= room) {
        out.append(text);
        return;
    }
    out.append(text.substr(0, room));
    full = true;
    // run hands over non-ASCII literals byte by byte, so a character can also be split between two
    // calls; the first byte that found no room shows it in both cases.
    dropSplitCharacter(static_cast<unsigned char>(text[room]));
}

// A cut through a UTF-8 character would leave bytes that make the whole
// stamp invalid UTF-8 (and show as Windows-1252 on screen): the partial
// character goes too.
void StampWriter::dropSplitCharacter(unsigned char firstDropped)
{
    // Anything but a continuation byte (10xxxxxx) starts a new character, so the cut fell between
    // two characters.
    if ((firstDropped & 0xC0) != 0x80)
        return;
    const std::size_t n = out.size();
    // The lead byte is at most three bytes back, as a UTF-8 character has at most four. With E2 82
    // kept and AC dropped, E2 is found at back = 2 with len 3, and both bytes go.
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const unsigned char c = static_cast<unsigned char>(out[n - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const std::size_t len = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        if (len > back)
            out.erase(n - back); // only ever shortens the stamp
        return;
    }
}

void StampWriter::putNumber(long long value, int digits)
{
    char buf[48];
    std::size_t pos = 0;
    // Negating in the unsigned type also covers the lowest long long, whose magnitude the signed
    // type cannot hold.
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    if (value < 0)
        buf[pos++] = '-';
    char figures[24];
    const auto res = std::to_chars(figures, figures + sizeof figures, magnitude);
    const std::size_t len = static_cast<std::size_t>(res.ptr - figures);
    // Padding counts the figures without the sign: -5 with four digits becomes -0005.
    for (std::size_t k = len; k < static_cast<std::size_t>(digits); ++k)
        buf[pos++] = '0';
    std::memcpy(buf + pos, figures, len);
    put(std::string_view(buf, pos + len));
}

void StampWriter::run(std::string_view p, int level)
{
    char last = 0;        // the last letter read outside quotes, lower case; m after h is minutes
    bool clock12 = false; // an am/pm, a/p or ampm element has been written
    std::size_t i = 0;
    while (i < p.size() && !full) {
        const char c = p[i];
        if (c == '\'' || c == '"') {
            // For an unclosed quote find returns npos, which min turns into the end of the
            // pattern: the rest is copied as literal text.
            const std::size_t close = std::min(p.find(c, i + 1), p.size());
            put(p.substr(i + 1, close - i - 1));
            i = std::min(close + 1, p.size());
            continue;
        }
        if (!isPatternLetter(static_cast<unsigned char>(c))) {
            if (c == '/')
                put(s.dateSeparator);
            else if (c == ':')
                put(s.timeSeparator);
            else
                put(p.substr(i, 1));
            ++i;
            continue;
        }
        char l = lower(c);
        if (l == 'a') {
            last = 'a';
            std::size_t len;
            const AmPmKind e = amPmElementAt(p, i, len);
            switch (e) {
            // The mark is copied from the pattern itself, which keeps the user's letter case:
            // "AM/PM" at 15:00 writes the "PM" three bytes further on.
            case AmPmKind::AmPm: put(p.substr(beforeNoon() ? i : i + 3, 2)); break;
            case AmPmKind::AP: put(p.substr(beforeNoon() ? i : i + 2, 1)); break;
            case AmPmKind::Marks: put(beforeNoon() ? s.timeAMString : s.timePMString); break;
            case AmPmKind::LongDay: putName(s.longDayNames, 7, m.dayOfWeek); break;
            case AmPmKind::ShortDay: putName(s.shortDayNames, 7, m.dayOfWeek); break;
            case AmPmKind::None: put(p.substr(i, 1)); break;
            }
            if (countsForClock(e))
                clock12 = true;
            i += len;
            continue;
        }
        std::size_t count = 1;
        // Only the identical byte extends a run, so "Dd" is two elements and writes the day twice.
        while (i + count < p.size() && p[i + count] == c)
            ++count;
        const std::string_view run = p.substr(i, count);
        i += count;
        // Separators and literals leave last alone, so the first mm of "hh:mm:mm" is minutes; it
        // sets last to n, and the second mm is the month.
        if (l == 'm' && last == 'h')
            l = 'n';
        last = l;
        switch (l) {
        case 'c':
            // Inside a system pattern, c writes nothing at all, its blank included.
            if (level < 2) {
                insert(s.shortDatePattern, level);
                // Milliseconds do not count here: 00:00:00.500 writes the date alone.
                if (m.hour != 0 || m.minute != 0 || m.second != 0) {
                    put(" ");
                    insert(s.longTimePattern, level);
                }
            }
            break;
        case 'd':
            switch (count) {
            case 1: putNumber(m.day, 1); break;
            case 2: putNumber(m.day, 2); break;
            case 3: putName(s.shortDayNames, 7, m.dayOfWeek); break;
            case 4: putName(s.longDayNames, 7, m.dayOfWeek); break;
            case 5: insert(s.shortDatePattern, level); break;
            default: insert(s.longDatePattern, level); break;
            }
            break;
        case 'm':
            if (count <= 2)
                putNumber(m.month, int(count));
            else
                putName(count == 3 ? s.shortMonthNames : s.longMonthNames, 12, m.month - 1);
            break;
        case 'y':
            if (count <= 2)
                putNumber(lastTwoDigits(m.year), 2);
            else
                putNumber(m.year, 4);
            break;
        case 'h': {
            long long h = m.hour;
            // An earlier mark is known from clock12, a later one is found by looking on from i,
            // which already stands behind the h run. Hour 0 then becomes 12, 15 becomes 3, and 12
            // stays.
            if (clock12 || twelveHourAhead(p, i)) {
                if (h == 0)
                    h = 12;
                else if (h > 12)
                    h -= 12;
            }
            putNumber(h, count >= 2 ? 2 : 1);
            break;
        }
        case 'n': putNumber(m.minute, count >= 2 ? 2 : 1); break;
        case 's': putNumber(m.second, count >= 2 ? 2 : 1); break;
        // The count is only a minimum width: 7 ms gives 7 for z and 007 for zzz, while 123 is
        // written whole by either.
        case 'z': putNumber(m.millisecond, int(std::min<std::size_t>(count, 3))); break;
        case 't': insert(count == 1 ? s.shortTimePattern : s.longTimePattern, level); break;
        case 'e':
            if (const Era* e = eraOf(m, s.eras)) {
                // With offset 1, startYear 2019 and direction 1, the year 2024 gives 1 + 5 = 6.
                const long long y = e->offset + (astronomicalYear(m.year) - e->startYear) * e->direction;
                if (count == 2)
                    putNumber(lastTwoDigits(y), 2);
                else
                    putNumber(y, 1);
            } else if (count == 1)
                putNumber(m.year, 1);
            else if (count == 2)
                putNumber(lastTwoDigits(m.year), 2);
            else
                putNumber(m.year, 4);
            break;
        case 'g':
            if (const Era* e = eraOf(m, s.eras))
                put(e->name);
            break;
        default: put(run); break;
        }
    }
}

} // namespace

Moment currentMoment()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // QDate counts Monday as 1 to Sunday as 7; the remainder moves Sunday to 0, where the day name
    // tables start.
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec(), d.dayOfWeek() % 7};
}

std::string formatStamp(const std::string& pattern, const Moment& m, const FormatSettings& s)
{
    StampWriter w(m, s);
    w.run(pattern.empty() ? std::string_view("c") : std::string_view(pattern), 1);
    // A member is not moved implicitly on return, so std::move spares a copy of the text.
    return std::move(w.out);
}

std::string trimPattern(const std::string& pattern)
{
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and would
    // count as blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    const auto first = std::find_if_not(pattern.begin(), pattern.end(), blank);
    const auto last = std::find_if_not(pattern.rbegin(), pattern.rend(), blank).base();
    // In an all-blank pattern first is the end and last the beginning, so the range must not be
    // used.
    return first < last ? std::string(first, last) : std::string();
}
