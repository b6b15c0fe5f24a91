/*
 * Writes a moment as text under a letter-run pattern, and derives the system patterns, separators
 * and names from the C library's locale. On the writing side, FormatStamp makes one TStampWriter,
 * whose Run scans the pattern from left to right and appends to a single capped buffer, calling
 * itself again for a system pattern inserted into the user's. On the locale side,
 * SystemFormatSettings collects the strings as UTF-8 and SettingsFromLocale turns strftime and Qt
 * pictures into the same pattern language. Separators are settled first there, because the quoting
 * of literal text depends on them.
 */
#include "ui/main/NDateTime.h"

#include <QDateTime>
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

// Counted in bytes, not characters, and shared with inserted system patterns, since they write to
// the same Out.
constexpr std::size_t MaxStamp = 256;

// ASCII on purpose: bytes from 0x80 up are not letters, so UTF-8 text in a pattern is copied and
// not read as elements.
bool IsLetter(unsigned char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
char Lower(char C) { return (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C; }

// Word is lower case.
bool StartsWithNoCase(std::string_view P, std::size_t At, std::string_view Word)
{
    // At must not exceed P.size(), or the unsigned subtraction would wrap. The callers pass the
    // index of a letter they have just read.
    if (P.size() - At < Word.size())
        return false;
    for (std::size_t K = 0; K < Word.size(); ++K)
        if (Lower(P[At + K]) != Word[K])
            return false;
    return true;
}

enum class TAElement { None, AmPm, AP, Marks, LongDay, ShortDay };

// The a element starting at P[At], tried in this order so that "ampm" is not
// read as "am" and "aaaa" not as "aaa".
TAElement AElementAt(std::string_view P, std::size_t At, std::size_t& Len)
{
    static constexpr struct { std::string_view Word; TAElement Kind; } Elements[] = {
        {"am/pm", TAElement::AmPm}, {"a/p", TAElement::AP},       {"ampm", TAElement::Marks},
        {"aaaa", TAElement::LongDay}, {"aaa", TAElement::ShortDay},
    };
    for (const auto& E : Elements)
        if (StartsWithNoCase(P, At, E.Word)) {
            Len = E.Word.size();
            return E.Kind;
        }
    // An a that starts no element is taken alone, so "aaaaa" reads as "aaaa" and then a single
    // literal a.
    Len = 1;
    return TAElement::None;
}

// The day names aaa and aaaa share the letter but have no effect on the hour.
bool CountsForClock(TAElement E) { return E == TAElement::AmPm || E == TAElement::AP || E == TAElement::Marks; }

// Whether an h run ending just before From is on the 12-hour clock by looking
// ahead: the first a outside quotes decides, unless an h (quoted or not) comes
// first.
bool TwelveHourAhead(std::string_view P, std::size_t From)
{
    char Quote = 0;
    for (std::size_t K = From; K < P.size(); ++K) {
        const char C = P[K];
        // Tested before the quote handling, so a quoted h stops the search too: "hh:nn ampm" is on
        // the 12-hour clock, while the first element of "hh 'h' ampm" stays on the 24-hour clock.
        if (Lower(C) == 'h')
            return false;
        if (Quote) {
            if (C == Quote)
                Quote = 0;
            continue;
        }
        if (C == '\'' || C == '"') {
            Quote = C;
            continue;
        }
        if (Lower(C) == 'a') {
            std::size_t Len;
            return CountsForClock(AElementAt(P, K, Len));
        }
    }
    return false;
}

// Years as QDate counts them have no year 0; era arithmetic needs one.
long long Astronomical(long long Year) { return Year < 0 ? Year + 1 : Year; }
// Packs a date into one number that sorts by time: 1 May 2019 is 20190501. Order also holds below
// zero, as month and day add less than 10000: 31 December of year -1 gives -8769, below 101 for 1
// January of year 0.
long long DateKey(long long Year, long long Month, long long Day) { return Year * 10000 + Month * 100 + Day; }

// Both ends of an era are inclusive and the first match in list order wins. The pointer refers
// into Eras, so it is good only while that vector is unchanged.
const TEra* EraOf(const TMoment& M, const std::vector<TEra>& Eras)
{
    const long long Key = DateKey(Astronomical(M.Year), M.Month, M.Day);
    for (const TEra& E : Eras)
        if (Key >= E.From && Key <= E.To)
            return &E;
    return nullptr;
}

// The remainder of a negative number is negative in C++; adding 100 brings it into 0 to 99, so
// year -44 gives 56 and no minus sign.
long long LastTwoDigits(long long V) { return ((V % 100) + 100) % 100; }

// Holds references to the moment and the settings, so both must outlive the writer. Out and Full
// are not reset by Run, so each stamp needs a new writer.
class TStampWriter {
public:
    TStampWriter(const TMoment& M, const TFormatSettings& S) : M(M), S(S) { Out.reserve(MaxStamp); }
    // Level 1 is the user's pattern, level 2 a system pattern inserted into it.
    void Run(std::string_view P, int Level);
    std::string Out;

private:
    void Put(std::string_view Text);
    void PutNumber(long long Value, int Digits);
    void PutName(const std::string* Names, int Count, int Index)
    {
        // An index out of range writes nothing, which covers a DayOfWeek or Month outside its
        // normal values.
        if (Index >= 0 && Index < Count)
            Put(Names[Index]);
    }
    void Insert(const std::string& Pattern, int Level)
    {
        // Stops recursion: a short date pattern that itself contains ddddd would otherwise insert
        // itself again and again.
        if (Level < 2)
            Run(Pattern, Level + 1);
    }
    void DropSplitCharacter(unsigned char FirstDropped);
    bool BeforeNoon() const { return M.Hour >= 0 && M.Hour < 12; }

    const TMoment& M;
    const TFormatSettings& S;
    // Once set, it stays set: later Put calls do nothing and the loops of Run end at both levels.
    bool Full = false;
};

void TStampWriter::Put(std::string_view Text)
{
    if (Full || Text.empty())
        return;
    // Cannot wrap, as Out is never allowed past MaxStamp. A text that fits exactly leaves Full
    // unset; the next non-empty one then finds Room 0 and sets it.
    const std::size_t Room = MaxStamp - Out.size();
    if (Text.size() <= Room) {
        Out.append(Text);
        return;
    }
    Out.append(Text.substr(0, Room));
    Full = true;
    // Text is longer than Room here, so the index is valid. Run puts unquoted UTF-8 one byte at a
    // time, so a character may be split between two calls; that is why the check works back
    // through Out and not through Text.
    DropSplitCharacter(static_cast<unsigned char>(Text[Room]));
}

// A cut through a UTF-8 character would leave bytes that make the whole
// stamp invalid UTF-8 (and show as Windows-1252 on screen): the partial
// character goes too.
void TStampWriter::DropSplitCharacter(unsigned char FirstDropped)
{
    // A first dropped byte that is not a continuation byte (10xxxxxx) starts a new character, so
    // the cut fell between two characters and nothing has to go.
    if ((FirstDropped & 0xC0) != 0x80)
        return;
    const std::size_t N = Out.size();
    // A UTF-8 character has at most four bytes, so at most three of a split one can be in Out.
    for (std::size_t Back = 1; Back <= 3 && Back <= N; ++Back) {
        const unsigned char C = static_cast<unsigned char>(Out[N - Back]);
        if ((C & 0xC0) == 0x80)
            continue;
        // The lead byte tells the full length. With F0 9F 98 kept, Back is 3 and Len is 4, so all
        // three bytes go. Len 0 (ASCII or no valid lead byte) leaves Out as it is.
        const std::size_t Len = (C >= 0xC2 && C <= 0xDF) ? 2 : (C >= 0xE0 && C <= 0xEF) ? 3 : (C >= 0xF0 && C <= 0xF4) ? 4 : 0;
        if (Len > Back)
            Out.resize(N - Back);
        return;
    }
}

// Digits is a minimum width that does not count the sign: -44 with 4 digits gives "-0044", and 123
// with 1 digit is written whole. It must stay small enough for Buf; the callers pass 1 to 4.
void TStampWriter::PutNumber(long long Value, int Digits)
{
    char Buf[48];
    std::size_t Pos = 0;
    // Negated as unsigned, because the smallest long long has no positive counterpart and negating
    // it directly would overflow.
    const unsigned long long Magnitude =
        Value < 0 ? 0ULL - static_cast<unsigned long long>(Value) : static_cast<unsigned long long>(Value);
    if (Value < 0)
        Buf[Pos++] = '-';
    char Figures[24];
    // Cannot fail: 24 characters hold the 20 digits of the largest 64-bit value. The result has no
    // terminating NUL, hence the length taken from Res.ptr.
    const auto Res = std::to_chars(Figures, Figures + sizeof Figures, Magnitude);
    const std::size_t Len = static_cast<std::size_t>(Res.ptr - Figures);
    for (std::size_t K = Len; K < static_cast<std::size_t>(Digits); ++K)
        Buf[Pos++] = '0';
    std::memcpy(Buf + Pos, Figures, Len);
    Put(std::string_view(Buf, Pos + Len));
}

// Last and Clock12 belong to one call, so an inserted system pattern starts afresh and leaves the
// outer state alone: in "t m" the m is still the month, although the inserted time contains hours.
void TStampWriter::Run(std::string_view P, int Level)
{
    char Last = 0;        // the last letter read outside quotes, lower case; m after h is minutes
    bool Clock12 = false; // an am/pm, a/p or ampm element has been written
    std::size_t I = 0;
    while (I < P.size() && !Full) {
        const char C = P[I];
        if (C == '\'' || C == '"') {
            // Without a closing quote the text runs to the end of the pattern. An empty pair
            // writes nothing, which AppendElement relies on. Quoted text leaves Last alone, so in
            // "h 'x' m" the m still means minutes.
            const std::size_t Close = std::min(P.find(C, I + 1), P.size());
            Put(P.substr(I + 1, Close - I - 1));
            I = std::min(Close + 1, P.size());
            continue;
        }
        if (!IsLetter(static_cast<unsigned char>(C))) {
            if (C == '/')
                Put(S.DateSeparator);
            else if (C == ':')
                Put(S.TimeSeparator);
            else
                Put(P.substr(I, 1));
            ++I;
            continue;
        }
        char L = Lower(C);
        if (L == 'a') {
            Last = 'a';
            std::size_t Len;
            const TAElement E = AElementAt(P, I, Len);
            switch (E) {
            // The mark is cut out of the pattern itself, so the typed case is kept: "AM/PM" writes
            // "AM" or "PM". The offset 3 skips "am/", and the 2 below skips "a/". The ampm element
            // uses the strings of the settings instead.
            case TAElement::AmPm: Put(P.substr(BeforeNoon() ? I : I + 3, 2)); break;
            case TAElement::AP: Put(P.substr(BeforeNoon() ? I : I + 2, 1)); break;
            case TAElement::Marks: Put(BeforeNoon() ? S.TimeAMString : S.TimePMString); break;
            case TAElement::LongDay: PutName(S.LongDayNames, 7, M.DayOfWeek); break;
            case TAElement::ShortDay: PutName(S.ShortDayNames, 7, M.DayOfWeek); break;
            case TAElement::None: Put(P.substr(I, 1)); break;
            }
            // Stays on for the rest of this pattern, so hours after the mark use the 12-hour
            // clock; hours before it depend on TwelveHourAhead.
            if (CountsForClock(E))
                Clock12 = true;
            I += Len;
            continue;
        }
        std::size_t Count = 1;
        // A run needs the same case throughout, although its meaning ignores case: "dD" is two
        // runs and writes the day number twice.
        while (I + Count < P.size() && P[I + Count] == C)
            ++Count;
        const std::string_view Run = P.substr(I, Count);
        I += Count;
        // Last becomes n after this, so just one m run per h is taken as minutes: in "h:m m" the
        // second m is the month. Separators and blanks do not touch Last, but any other letter in
        // between does.
        if (L == 'm' && Last == 'h')
            L = 'n';
        Last = L;
        switch (L) {
        case 'c':
            // Inside a system pattern, c writes nothing at all, its blank included.
            if (Level < 2) {
                Insert(S.ShortDatePattern, Level);
                // At exact midnight c writes the date alone; milliseconds are not considered.
                if (M.Hour != 0 || M.Minute != 0 || M.Second != 0) {
                    Put(" ");
                    Insert(S.LongTimePattern, Level);
                }
            }
            break;
        case 'd':
            // Five letters insert the short date pattern and six or more the long one, so a
            // literal or converted run must not grow past four by accident.
            switch (Count) {
            case 1: PutNumber(M.Day, 1); break;
            case 2: PutNumber(M.Day, 2); break;
            case 3: PutName(S.ShortDayNames, 7, M.DayOfWeek); break;
            case 4: PutName(S.LongDayNames, 7, M.DayOfWeek); break;
            case 5: Insert(S.ShortDatePattern, Level); break;
            default: Insert(S.LongDatePattern, Level); break;
            }
            break;
        case 'm':
            if (Count <= 2)
                PutNumber(M.Month, int(Count));
            else
                PutName(Count == 3 ? S.ShortMonthNames : S.LongMonthNames, 12, M.Month - 1);
            break;
        case 'y':
            // One y and two both write two digits. Three or more pad to four, so year 5 becomes
            // "0005".
            if (Count <= 2)
                PutNumber(LastTwoDigits(M.Year), 2);
            else
                PutNumber(M.Year, 4);
            break;
        case 'h': {
            long long H = M.Hour;
            if (Clock12 || TwelveHourAhead(P, I)) {
                if (H == 0)
                    H = 12;
                else if (H > 12)
                    H -= 12;
            }
            PutNumber(H, Count >= 2 ? 2 : 1);
            break;
        }
        case 'n': PutNumber(M.Minute, Count >= 2 ? 2 : 1); break;
        case 's': PutNumber(M.Second, Count >= 2 ? 2 : 1); break;
        // The count sets padding, not precision: 5 ms is "5", "05" or "005", and 123 ms is "123"
        // even for a single z.
        case 'z': PutNumber(M.Millisecond, int(std::min<std::size_t>(Count, 3))); break;
        case 't': Insert(Count == 1 ? S.ShortTimePattern : S.LongTimePattern, Level); break;
        case 'e':
            if (const TEra* E = EraOf(M, S.Eras)) {
                // Counts from the era's start year in its direction. With Offset 2, StartYear 2020
                // and Direction 1, 2024 gives 2 + 4 = 6. With Offset 1, StartYear 0 and Direction
                // -1, year -44 is astronomical -43 and gives 44.
                const long long Y = E->Offset + (Astronomical(M.Year) - E->StartYear) * E->Direction;
                if (Count == 2)
                    PutNumber(LastTwoDigits(Y), 2);
                else
                    PutNumber(Y, 1);
            } else if (Count == 1)
                PutNumber(M.Year, 1);
            else if (Count == 2)
                PutNumber(LastTwoDigits(M.Year), 2);
            else
                PutNumber(M.Year, 4);
            break;
        case 'g':
            if (const TEra* E = EraOf(M, S.Eras))
                Put(E->Name);
            break;
        // Letters without a meaning are copied as typed, the whole run with its original case.
        default: Put(Run); break;
        }
    }
}

// ---- Locale pictures ----

struct TPicItem {
    bool Field = false;
    char Conv = 0;
    char Flag = 0; // '-' or '_': no zero padding; '0': zero padding
    char Mod = 0;  // 'E' (era) or 'O'
    std::string Text;
};

void ExpandPicture(std::string_view P, const TLocaleData& L, int Depth, std::vector<TPicItem>& Items)
{
    auto Literal = [&Items](std::string_view T) {
        if (T.empty())
            return;
        // Neighbouring literals merge, even across nested pictures, because all levels append to
        // the same Items. PictureSeparator can therefore look at a single item between two fields.
        if (!Items.empty() && !Items.back().Field)
            Items.back().Text.append(T);
        else
            Items.push_back({false, 0, 0, 0, std::string(T)});
    };
    // A locale may name %x inside its own D_FMT; the depth stops such loops.
    auto Nested = [&](std::string_view Sub, std::string_view Fallback) {
        // An empty locale string is replaced by the fall-back, so %r without a T_FMT_AMPM becomes
        // "%I:%M:%S %p". Past the depth limit the conversion adds nothing.
        if (Depth < 4)
            ExpandPicture(Sub.empty() ? Fallback : Sub, L, Depth + 1, Items);
    };
    std::size_t I = 0;
    while (I < P.size()) {
        if (P[I] != '%') {
            const std::size_t Next = std::min(P.find('%', I), P.size());
            Literal(P.substr(I, Next - I));
            I = Next;
            continue;
        }
        std::size_t K = I + 1;
        char Flag = 0;
        // The last padding flag wins. The case flags ^ and # are skipped without being stored, and
        // so is the width that follows: "%02d" keeps flag 0 and drops the 2.
        while (K < P.size() && (P[K] == '_' || P[K] == '-' || P[K] == '0' || P[K] == '^' || P[K] == '#')) {
            if (P[K] != '^' && P[K] != '#')
                Flag = P[K];
            ++K;
        }
        while (K < P.size() && P[K] >= '0' && P[K] <= '9')
            ++K;
        char Mod = 0;
        if (K < P.size() && (P[K] == 'E' || P[K] == 'O'))
            Mod = P[K++];
        // A conversion broken off at the end is copied as it stands, percent sign and flags
        // included.
        if (K >= P.size()) {
            Literal(P.substr(I));
            break;
        }
        const char Conv = P[K];
        I = K + 1;
        switch (Conv) {
        case '%': Literal("%"); break;
        case 'n': Literal("\n"); break;
        case 't': Literal("\t"); break;
        case 'D': Nested("%m/%d/%y", ""); break;
        case 'F': Nested("%Y-%m-%d", ""); break;
        case 'T': Nested("%H:%M:%S", ""); break;
        case 'R': Nested("%H:%M", ""); break;
        case 'r': Nested(L.TimeFmtAmPm, "%I:%M:%S %p"); break;
        case 'x': Nested(L.DateFmt, "%m/%d/%y"); break;
        case 'X': Nested(L.TimeFmt, "%H:%M:%S"); break;
        // Conversions without a pattern element are stored as well, so they still count as fields
        // when PictureSeparator looks for neighbours.
        default: Items.push_back({true, Conv, Flag, Mod, {}}); break;
        }
    }
}

std::vector<TPicItem> ExpandPicture(std::string_view P, const TLocaleData& L)
{
    std::vector<TPicItem> Items;
    ExpandPicture(P, L, 0, Items);
    return Items;
}

// Minutes are always written as n, so that a month after an hour is not
// taken for minutes and the picture's meaning survives.
std::string FieldElement(const TPicItem& F)
{
    // Blank padding has no counterpart among the elements, so '_' is treated like '-'. Without a
    // flag the conversion's own default applies: %d is padded, %e is not.
    const bool NoPad = F.Flag == '-' || F.Flag == '_';
    const bool ZeroPad = F.Flag == '0';
    switch (F.Conv) {
    case 'd': return NoPad ? "d" : "dd";
    case 'e': return ZeroPad ? "dd" : "d";
    case 'm': return NoPad ? "m" : "mm";
    case 'y': return F.Mod == 'E' ? (NoPad ? "e" : "ee") : "yy";
    case 'Y': return F.Mod == 'E' ? "gge" : "yyyy";
    case 'C': return F.Mod == 'E' ? "gg" : "";
    case 'g': return "yy";
    case 'G': return "yyyy";
    case 'b':
    case 'h': return "mmm";
    case 'B': return "mmmm";
    case 'a': return "ddd";
    case 'A': return "dddd";
    case 'H':
    case 'I': return NoPad ? "h" : "hh";
    case 'k':
    case 'l': return ZeroPad ? "hh" : "h";
    case 'M': return NoPad ? "n" : "nn";
    case 'S': return NoPad ? "s" : "ss";
    case 'p':
    case 'P': return "AMPM";
    default: return ""; // week numbers, day of year, time zones: no element
    }
}

// Two elements of the same letter side by side would merge into one run; an
// empty quote keeps them apart without writing anything.
void AppendElement(std::string& Out, std::string_view E)
{
    if (E.empty())
        return;
    // For example "%d%e" becomes "dd''d"; as "ddd" it would write the name of the day.
    if (!Out.empty() && Out.back() == E.front())
        Out += "''";
    Out += E;
}

void AppendLiteral(std::string& Out, std::string_view T, const std::string& DateSep, const std::string& TimeSep)
{
    std::string Quoted;
    auto Flush = [&] {
        if (!Quoted.empty()) {
            Out += '\'';
            Out += Quoted;
            Out += '\'';
            Quoted.clear();
        }
    };
    // Letters and differing separators collect in Quoted, and other characters stay bare: " de "
    // becomes " 'de' ". With "." as date separator a literal '/' is quoted, or Run would turn it
    // into a dot.
    for (const char C : T) {
        if (IsLetter(static_cast<unsigned char>(C)) || (C == '/' && DateSep != "/") || (C == ':' && TimeSep != ":")) {
            Quoted += C;
            continue;
        }
        Flush();
        // Run has no escape for a quote within its own kind, so each quote character is wrapped in
        // the other kind. The Flush before it closes any open quoted text first.
        if (C == '\'')
            Out += "\"'\"";
        else if (C == '"')
            Out += "'\"'";
        else
            Out += C;
    }
    Flush();
}

// Blanks left at the ends by conversions that have no element (%Z).
std::string TrimBlanks(std::string S)
{
    const std::size_t First = S.find_first_not_of(' ');
    // Needed because substr would throw when given npos as its start.
    if (First == std::string::npos)
        return {};
    return S.substr(First, S.find_last_not_of(' ') - First + 1);
}

bool IsPunctuation(std::string_view T)
{
    if (T.size() != 1)
        return false;
    const unsigned char C = static_cast<unsigned char>(T[0]);
    // One printable ASCII character that is neither letter nor digit. A separator such as "年"
    // takes several bytes and already fails the size test.
    return C > ' ' && C < 0x7F && !IsLetter(C) && !(C >= '0' && C <= '9');
}

// "yyyy/mm/dd" with an optional sign, or "-*" / "+*" for the beginning and
// the end of time.
bool ParseEraDate(std::string_view T, long long& Key, long long* Year)
{
    if (T == "-*" || T == "+*") {
        // Year is null for an end date, which may be open. A start date needs a real year to count
        // from, so there "-*" and "+*" are refused. The extreme keys lie beyond those of real
        // dates, so EraOf compares them without a special case.
        if (!Year) {
            Key = T[0] == '-' ? LLONG_MIN : LLONG_MAX;
            return true;
        }
        return false;
    }
    long long Parts[3];
    const char* P = T.data();
    const char* End = T.data() + T.size();
    for (int K = 0; K < 3; ++K) {
        if (K > 0) {
            if (P == End || *P != '/')
                return false;
            ++P;
        }
        // from_chars reads a minus sign but not a plus, so the plus is stepped over by hand.
        if (P != End && *P == '+' && K == 0)
            ++P;
        const auto Res = std::from_chars(P, End, Parts[K]);
        // The range check keeps year * 10000 far from overflow in DateKey.
        if (Res.ec != std::errc() || Parts[K] < -1000000 || Parts[K] > 1000000)
            return false;
        P = Res.ptr;
    }
    if (P != End || Parts[1] < 1 || Parts[1] > 12 || Parts[2] < 1 || Parts[2] > 31)
        return false;
    const long long Y = Astronomical(Parts[0]);
    Key = DateKey(Y, Parts[1], Parts[2]);
    if (Year)
        *Year = Y;
    return true;
}

// Converts the C library's strings from the locale's character set to UTF-8.
class TToUtf8 {
public:
    explicit TToUtf8(const char* Codeset)
    {
        if (Codeset && std::strcmp(Codeset, "UTF-8") != 0 && std::strcmp(Codeset, "ANSI_X3.4-1968") != 0)
            Cd = iconv_open("UTF-8", Codeset);
    }
    ~TToUtf8()
    {
        if (Cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(Cd);
    }
    // A copy would share the descriptor, and two destructors would close it twice.
    TToUtf8(const TToUtf8&) = delete;
    TToUtf8& operator=(const TToUtf8&) = delete;

    std::string operator()(const char* Text) const
    {
        if (!Text)
            return {};
        std::string In(Text);
        if (Cd == reinterpret_cast<iconv_t>(-1))
            return In;
        // Returns the converter to its initial state, which an earlier string may have changed,
        // above all one that failed halfway.
        iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        std::string Out(In.size() * 4 + 8, '\0');
        char* Src = In.data();
        std::size_t SrcLeft = In.size();
        char* Dst = Out.data();
        std::size_t DstLeft = Out.size();
        // On failure the original bytes are returned, not the part converted so far.
        if (iconv(Cd, &Src, &SrcLeft, &Dst, &DstLeft) == static_cast<std::size_t>(-1))
            return In;
        Out.resize(Out.size() - DstLeft);
        return Out;
    }

private:
    iconv_t Cd = reinterpret_cast<iconv_t>(-1);
};

} // namespace

TMoment CurrentMoment()
{
    // Date and time come from this one reading; two separate ones could fall on either side of
    // midnight.
    const QDateTime Now = QDateTime::currentDateTime();
    const QDate D = Now.date();
    const QTime T = Now.time();
    // Qt numbers the days 1 for Monday to 7 for Sunday; the remainder makes Sunday 0, the first
    // entry of the name arrays.
    return {D.year(), D.month(), D.day(), T.hour(), T.minute(), T.second(), T.msec(), D.dayOfWeek() % 7};
}

std::string FormatStamp(const std::string& Pattern, const TMoment& M, const TFormatSettings& S)
{
    TStampWriter W(M, S);
    W.Run(Pattern.empty() ? std::string_view("c") : std::string_view(Pattern), 1);
    return std::move(W.Out);
}

std::string TrimPattern(const std::string& Pattern)
{
    // The cast matters where char is signed: UTF-8 bytes would be negative and count as blanks.
    auto Blank = [](char C) { return static_cast<unsigned char>(C) <= 32; };
    const auto First = std::find_if_not(Pattern.begin(), Pattern.end(), Blank);
    const auto Last = std::find_if_not(Pattern.rbegin(), Pattern.rend(), Blank).base();
    // In a pattern of nothing but blanks, First is the end and Last the beginning, so the test
    // yields an empty string and not a reversed range.
    return First < Last ? std::string(First, Last) : std::string();
}

std::string PictureToPattern(const std::string& Picture, const TLocaleData& L, const std::string& DateSep,
                             const std::string& TimeSep)
{
    std::string Out;
    for (const TPicItem& It : ExpandPicture(Picture, L)) {
        if (It.Field)
            AppendElement(Out, FieldElement(It));
        else
            AppendLiteral(Out, It.Text, DateSep, TimeSep);
    }
    // With ':' as time separator, "%d %b %T %Z" gives "dd mmm hh:nn:ss " and the blank left by %Z
    // is cut here.
    return TrimBlanks(std::move(Out));
}

std::string QtPictureToPattern(const std::string& Picture, const std::string& DateSep, const std::string& TimeSep)
{
    std::string Out;
    std::string Lit;
    // Literal text gathers in Lit and is written just before the next element, so pieces from
    // inside and outside quotes are quoted by one set of rules.
    auto Element = [&](std::string_view E) {
        AppendLiteral(Out, Lit, DateSep, TimeSep);
        Lit.clear();
        AppendElement(Out, E);
    };
    // Qt reads a long run as several elements of at most Max letters each.
    auto Chunks = [&](std::size_t Count, std::size_t Max, auto&& ElementFor) {
        // Five d in a Qt picture become "dddd" and "d", which AppendElement joins as "dddd''d";
        // unsplit, they would insert the short date pattern.
        while (Count > 0) {
            const std::size_t N = std::min(Count, Max);
            Element(ElementFor(N));
            Count -= N;
        }
    };
    const std::string_view P = Picture;
    std::size_t I = 0;
    while (I < P.size()) {
        const char C = P[I];
        if (C == '\'') {
            // Quoted text; two quotes stand for one, inside quotes or out.
            std::size_t K = I + 1;
            if (K < P.size() && P[K] == '\'') {
                Lit += '\'';
                I = K + 1;
                continue;
            }
            while (K < P.size()) {
                if (P[K] == '\'') {
                    if (K + 1 < P.size() && P[K + 1] == '\'') {
                        Lit += '\'';
                        K += 2;
                        continue;
                    }
                    break;
                }
                Lit += P[K++];
            }
            I = std::min(K + 1, P.size());
            continue;
        }
        // A, AP, a and ap all give AMPM, so the case asked for by the picture is lost and the
        // marks of the settings are written as they are.
        if (C == 'A' || C == 'a') {
            Element("AMPM");
            I += (I + 1 < P.size() && (P[I + 1] == 'P' || P[I + 1] == 'p')) ? 2 : 1;
            continue;
        }
        std::size_t Count = 1;
        while (I + Count < P.size() && P[I + Count] == C)
            ++Count;
        I += Count;
        switch (C) {
        case 'd': Chunks(Count, 4, [](std::size_t N) { return std::string(N, 'd'); }); break;
        case 'M': Chunks(Count, 4, [](std::size_t N) { return std::string(N, 'm'); }); break;
        case 'y': Chunks(Count, 4, [](std::size_t N) { return N >= 3 ? std::string("yyyy") : std::string("yy"); }); break;
        case 'h':
        case 'H': Chunks(Count, 2, [](std::size_t N) { return std::string(N, 'h'); }); break;
        case 'm': Chunks(Count, 2, [](std::size_t N) { return std::string(N, 'n'); }); break;
        case 's': Chunks(Count, 2, [](std::size_t N) { return std::string(N, 's'); }); break;
        case 'z': Chunks(Count, 3, [](std::size_t N) { return N == 3 ? std::string("zzz") : std::string("z"); }); break;
        case 't': break; // time zone: no element
        default: Lit.append(Count, C); break;
        }
    }
    // Writes the literal text after the last element, which no Element call has flushed.
    AppendLiteral(Out, Lit, DateSep, TimeSep);
    return TrimBlanks(std::move(Out));
}

std::string PictureSeparator(const std::string& Picture, const TLocaleData& L)
{
    const std::vector<TPicItem> Items = ExpandPicture(Picture, L);
    // K + 1 on the left avoids the wrap that size() - 1 would cause for an empty list. The first
    // literal between two fields settles the answer: "%d. %m. %Y" gives ".", while words there
    // give an empty string without looking further.
    for (std::size_t K = 1; K + 1 < Items.size(); ++K)
        if (!Items[K].Field && Items[K - 1].Field && Items[K + 1].Field) {
            const std::string Sep = TrimBlanks(Items[K].Text);
            return IsPunctuation(Sep) ? Sep : std::string();
        }
    return {};
}

std::vector<TEra> ParseEras(const std::string& Era)
{
    std::vector<TEra> Eras;
    std::string_view Rest = Era;
    while (!Rest.empty()) {
        const std::size_t Semi = Rest.find(';');
        const std::string_view Seg = Rest.substr(0, Semi);
        Rest = Semi == std::string_view::npos ? std::string_view() : Rest.substr(Semi + 1);
        // direction:offset:start:end:name:format
        std::string_view F[5];
        std::string_view S = Seg;
        bool Ok = true;
        // Five colons are required. What follows the fifth is the format, which stays in S unused
        // and may contain colons itself.
        for (int K = 0; K < 5 && Ok; ++K) {
            const std::size_t Colon = S.find(':');
            Ok = Colon != std::string_view::npos;
            if (Ok) {
                F[K] = S.substr(0, Colon);
                S = S.substr(Colon + 1);
            }
        }
        if (!Ok || (F[0] != "+" && F[0] != "-"))
            continue;
        TEra E;
        long long Start = 0, End = 0;
        const auto Res = std::from_chars(F[1].data(), F[1].data() + F[1].size(), E.Offset);
        if (Res.ec != std::errc() || Res.ptr != F[1].data() + F[1].size() || !ParseEraDate(F[2], Start, &E.StartYear) ||
            !ParseEraDate(F[3], End, nullptr))
            continue;
        // A backward era starts later than it ends; sorting the two lets EraOf use one plain range
        // test.
        E.From = std::min(Start, End);
        E.To = std::max(Start, End);
        // An era running backwards in time (before the common era) counts up
        // into the past.
        E.Direction = (F[0] == "+" ? 1 : -1) * (Start <= End ? 1 : -1);
        E.Name = std::string(F[4]);
        Eras.push_back(std::move(E));
    }
    return Eras;
}

TFormatSettings SettingsFromLocale(const TLocaleData& L)
{
    TFormatSettings S;
    const std::string TimeFmt = L.TimeFmt.empty() ? std::string("%H:%M:%S") : L.TimeFmt;
    // Both separators must be known before any picture is converted, as PictureToPattern compares
    // literals with them. An empty result here or below keeps the default of TFormatSettings.
    if (const std::string Sep = PictureSeparator(L.DateFmt, L); !Sep.empty())
        S.DateSeparator = Sep;
    if (const std::string Sep = PictureSeparator(TimeFmt, L); !Sep.empty())
        S.TimeSeparator = Sep;

    if (std::string P = PictureToPattern(L.DateFmt, L, S.DateSeparator, S.TimeSeparator); !P.empty())
        S.ShortDatePattern = std::move(P);
    if (std::string P = QtPictureToPattern(L.LongDatePicture, S.DateSeparator, S.TimeSeparator); !P.empty())
        S.LongDatePattern = std::move(P);

    // The time patterns keep only what the locale's time picture says about
    // the hour: padding, the 12-hour clock and where its mark goes.
    bool Padded = true, Clock12 = false, MarkFirst = false, SeenMark = false;
    for (const TPicItem& It : ExpandPicture(TimeFmt, L)) {
        if (!It.Field)
            continue;
        if (It.Conv == 'p' || It.Conv == 'P')
            SeenMark = true;
        // The first hour field decides and ends the search, so SeenMark tells whether the mark
        // came before it. "%I:%M:%S %p" leads to "hh:mm:ss AMPM", and "%p %l:%M" to "AMPM
        // h:mm:ss".
        if (It.Conv == 'H' || It.Conv == 'I' || It.Conv == 'k' || It.Conv == 'l') {
            const bool Zeroed = It.Conv == 'H' || It.Conv == 'I';
            Padded = Zeroed ? (It.Flag != '-' && It.Flag != '_') : It.Flag == '0';
            Clock12 = It.Conv == 'I' || It.Conv == 'l';
            MarkFirst = SeenMark;
            break;
        }
    }
    const std::string Hour = Padded ? "hh" : "h";
    auto Clock = [&](const std::string& T) { return !Clock12 ? T : MarkFirst ? "AMPM " + T : T + " AMPM"; };
    // The mm here is read as minutes because it follows the hour in Run.
    S.LongTimePattern = Clock(Hour + ":mm:ss");
    S.ShortTimePattern = Clock(Hour + ":mm");

    if (!L.AmStr.empty())
        S.TimeAMString = L.AmStr;
    if (!L.PmStr.empty())
        S.TimePMString = L.PmStr;
    // Each name is tested by itself, so a single missing one keeps its English default. Both
    // arrays must hold at least Count entries.
    auto Names = [](std::string* To, const std::string* From, int Count) {
        for (int K = 0; K < Count; ++K)
            if (!From[K].empty())
                To[K] = From[K];
    };
    Names(S.ShortMonthNames, L.ShortMonthNames, 12);
    Names(S.LongMonthNames, L.LongMonthNames, 12);
    Names(S.ShortDayNames, L.ShortDayNames, 7);
    Names(S.LongDayNames, L.LongDayNames, 7);
    S.Eras = ParseEras(L.Era);
    return S;
}

TFormatSettings SystemFormatSettings()
{
    TLocaleData L;
    const TToUtf8 Utf8(nl_langinfo(CODESET));
    // A later nl_langinfo call may overwrite the returned text, so each result is converted into a
    // string of its own at once.
    L.DateFmt = Utf8(nl_langinfo(D_FMT));
    L.TimeFmt = Utf8(nl_langinfo(T_FMT));
    L.TimeFmtAmPm = Utf8(nl_langinfo(T_FMT_AMPM));
    L.AmStr = Utf8(nl_langinfo(AM_STR));
    L.PmStr = Utf8(nl_langinfo(PM_STR));
    static constexpr nl_item AbMon[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                          ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    static constexpr nl_item Mon[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                        MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    // ABDAY_1 is Sunday, which matches DayOfWeek 0.
    static constexpr nl_item AbDay[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
    static constexpr nl_item Day[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    for (int K = 0; K < 12; ++K) {
        L.ShortMonthNames[K] = Utf8(nl_langinfo(AbMon[K]));
        L.LongMonthNames[K] = Utf8(nl_langinfo(Mon[K]));
    }
    for (int K = 0; K < 7; ++K) {
        L.ShortDayNames[K] = Utf8(nl_langinfo(AbDay[K]));
        L.LongDayNames[K] = Utf8(nl_langinfo(Day[K]));
    }
#ifdef __GLIBC__
    // glibc keeps the era segments one after another, each ending in a NUL,
    // and answers only the first for ERA; the count tells how many follow.
    const auto EraCount =
        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(nl_langinfo(_NL_TIME_ERA_NUM_ENTRIES)));
    const char* Seg = nl_langinfo(ERA);
    for (unsigned K = 0; Seg && K < EraCount && K < 256; ++K) {
        // Joins the segments with ';', the form that ParseEras splits again.
        if (K > 0)
            L.Era += ';';
        L.Era += Utf8(Seg);
        // Steps by the length of the raw bytes, since the converted text may be longer. The count
        // in the loop condition keeps this from running past the last segment.
        Seg += std::strlen(Seg) + 1;
    }
#else
    L.Era = Utf8(nl_langinfo(ERA));
#endif

    // The C library has no long date picture; Qt's data for the same locale
    // has one. The C locale has none, so the fall-back applies there.
    const char* Name = std::setlocale(LC_TIME, nullptr);
    const std::string LocaleName = Name ? Name : "C";
    // The rfind with position 0 is a prefix test, which catches names such as "C.UTF-8".
    if (LocaleName != "C" && LocaleName != "POSIX" && LocaleName.rfind("C.", 0) != 0) {
        const QLocale Loc(QString::fromLatin1(LocaleName.c_str()));
        // Qt falls back to its C locale for a name it does not know. The picture then stays empty,
        // and SettingsFromLocale keeps the default long date pattern.
        if (Loc.language() != QLocale::C)
            L.LongDatePicture = Loc.dateFormat(QLocale::LongFormat).toStdString();
    }
    return SettingsFromLocale(L);
}
