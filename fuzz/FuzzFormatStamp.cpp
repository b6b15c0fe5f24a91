// libFuzzer target for the pattern language: any bytes as a pattern, against
// fixed settings whose system patterns nest and carry an era, at a moment
// taken from the input's first bytes when there are enough of them.
#include "core/datetime/DateStamp.h"
#include "core/datetime/LocalePatterns.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

FormatSettings fuzzSettings()
{
    FormatSettings s;
    s.shortDatePattern = "d/m/yy t";
    s.longDatePattern = "dddd, d mmmm yyyy c 'ee' g";
    s.shortTimePattern = "h:mm AMPM";
    s.longTimePattern = "hh:mm:ss tt";
    s.dateSeparator = "\xE2\x81\x84";
    s.timeSeparator = ":";
    s.timeAMString = "a.m.";
    s.timePMString = "p.m.";
    s.eras = parseEras("+:2:1990/01/01:+*:Era:%EC%Ey;+:1:-0001/12/31:-*:BC:%EC%Ey");
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FormatSettings s = fuzzSettings();
    Moment m{2001, 2, 3, 21, 5, 7, 42, 6};
    // Inputs that start with '#' and nine more bytes choose the moment too,
    // out-of-range values included.
    if (size >= 10 && data[0] == '#') {
        m.year = int16_t(data[1] | data[2] << 8);
        m.month = int8_t(data[3]);
        m.day = int8_t(data[4]);
        m.hour = int8_t(data[5]);
        m.minute = int8_t(data[6]);
        m.second = int8_t(data[7]);
        m.millisecond = int8_t(data[8]) * 8;
        m.dayOfWeek = int8_t(data[9]);
        data += 10;
        size -= 10;
    }
    const std::string pattern(reinterpret_cast<const char*>(data), size);
    const std::string out = formatStamp(pattern, m, s);
    if (out.size() > 256)
        std::abort();
    (void)trimPattern(pattern);
    return 0;
}
