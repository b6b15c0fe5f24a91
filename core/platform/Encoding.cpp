/*
 * Converts between stored bytes and QString, with the strict check in isValidUtf8 choosing between
 * two decoders. Bytes that pass go through Qt's decoder; the others become one character per byte,
 * by way of a 32-entry table that textToCp1252 searches in the other direction. userMessage
 * applies the same check to its arguments, so that the bytes it builds suit bytesToScreen. No
 * state is kept between calls.
 */
#include "core/platform/Encoding.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace {

// Windows-1252 for 0x80 to 0x9F. The five bytes the code page leaves
// unassigned map to the C1 controls of the same numbers, so every byte
// survives a round trip.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

bool isValidUtf8(const std::string& bytes)
{
    // Strict: no overlong forms, no surrogates, nothing above U+10FFFF, so
    // that whatever passes decodes and re-encodes to the same bytes.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        // Narrowed for four lead bytes: after E0 and F0 a lower second byte would be an overlong
        // form, after ED a higher one a surrogate, after F4 a higher one a value above U+10FFFF.
        // ED A0 80, which would be U+D800, fails since A0 is above 9F.
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else
            return false;
        // The length test must come first: it keeps p[i + 1] and the loop below inside the bytes.
        if (n - i < len || p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (size_t k = 2; k < len; ++k)
            if (!isContinuation(p[i + k]))
                return false;
        i += len;
    }
    return true;
}

QString utf8ToText(const std::string& bytes)
{
    // QString::fromUtf8 drops a leading byte-order mark; this keeps every byte.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

QString cp1252ToText(const std::string& bytes)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        out[i] = (c >= 0x80 && c <= 0x9F) ? QChar(cp1252High[c - 0x80]) : QChar(c);
    }
    return text;
}

bool textToCp1252(const QString& text, std::string& out)
{
    out.clear();
    out.reserve(size_t(text.size()));
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // U+0080 to U+009F are left to the table: U+0081 is found at index 1 and gives byte 0x81,
        // while U+0080 is not in it and fails.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(char(u));
            continue;
        }
        size_t k = 0;
        while (k < cp1252High.size() && cp1252High[k] != u)
            ++k;
        if (k == cp1252High.size())
            return false;
        out.push_back(char(0x80 + k));
    }
    return true;
}

QString bytesToScreen(const std::string& bytes)
{
    if (isValidUtf8(bytes))
        return utf8ToText(bytes);
    return cp1252ToText(bytes);
}

std::string screenToBytes(const QString& text)
{
    return text.toStdString();
}

std::string userMessage(const QString& text, std::initializer_list<std::string> args)
{
    const std::string pattern = text.toStdString();
    const bool ascii = std::all_of(pattern.begin(), pattern.end(), [](char c) { return (c & 0x80) == 0; });
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A number without an argument, such as %3 with two given, stays in the message as
        // written. Only one digit is read, so %10 is %1 followed by a 0. Inserted arguments are
        // not scanned again, so a % in a path is harmless.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9'
            && size_t(pattern[i + 1] - '1') < args.size()) {
            const std::string& arg = *(args.begin() + (pattern[i + 1] - '1'));
            // In a non-ASCII text a lone byte E9 goes in as C3 A9; in an ASCII one it stays E9.
            out += ascii || isValidUtf8(arg) ? arg : bytesToScreen(arg).toStdString();
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}
