// libFuzzer target for the pattern language: any bytes as a pattern, against
// fixed settings whose system patterns nest and carry an era, at a moment
// taken from the input's first bytes when there are enough of them.
#include "ui/main/NDateTime.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

TFormatSettings FuzzSettings()
{
    TFormatSettings S;
    S.ShortDatePattern = "d/m/yy t";
    S.LongDatePattern = "dddd, d mmmm yyyy c 'ee' g";
    S.ShortTimePattern = "h:mm AMPM";
    S.LongTimePattern = "hh:mm:ss tt";
    S.DateSeparator = "\xE2\x81\x84";
    S.TimeSeparator = ":";
    S.TimeAMString = "a.m.";
    S.TimePMString = "p.m.";
    S.Eras = ParseEras("+:2:1990/01/01:+*:Era:%EC%Ey;+:1:-0001/12/31:-*:BC:%EC%Ey");
    return S;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const TFormatSettings S = FuzzSettings();
    TMoment M{2001, 2, 3, 21, 5, 7, 42, 6};
    // Inputs that start with '#' and nine more bytes choose the moment too,
    // out-of-range values included.
    if (Size >= 10 && Data[0] == '#') {
        M.Year = int16_t(Data[1] | Data[2] << 8);
        M.Month = int8_t(Data[3]);
        M.Day = int8_t(Data[4]);
        M.Hour = int8_t(Data[5]);
        M.Minute = int8_t(Data[6]);
        M.Second = int8_t(Data[7]);
        M.Millisecond = int8_t(Data[8]) * 8;
        M.DayOfWeek = int8_t(Data[9]);
        Data += 10;
        Size -= 10;
    }
    const std::string Pattern(reinterpret_cast<const char*>(Data), Size);
    const std::string Out = FormatStamp(Pattern, M, S);
    if (Out.size() > 256)
        std::abort();
    (void)TrimPattern(Pattern);
    return 0;
}
