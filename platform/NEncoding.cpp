#include "platform/NEncoding.h"

#include <QStringDecoder>

#include <array>

namespace {

// Windows-1252 for 0x80 to 0x9F. The five bytes the code page leaves
// unassigned map to the C1 controls of the same numbers, so every byte
// survives a round trip.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

bool IsContinuation(unsigned char C)
{
    return (C & 0xC0) == 0x80;
}

} // namespace

bool IsValidUtf8(const std::string& Bytes)
{
    // Strict: no overlong forms, no surrogates, nothing above U+10FFFF, so
    // that whatever passes decodes and re-encodes to the same bytes.
    const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
    const size_t N = Bytes.size();
    size_t I = 0;
    while (I < N) {
        const unsigned char C = P[I];
        if (C < 0x80) {
            ++I;
            continue;
        }
        size_t Len;
        unsigned char Lo = 0x80, Hi = 0xBF; // allowed range of the second byte
        if (C >= 0xC2 && C <= 0xDF)
            Len = 2;
        else if (C >= 0xE0 && C <= 0xEF) {
            Len = 3;
            if (C == 0xE0)
                Lo = 0xA0;
            else if (C == 0xED)
                Hi = 0x9F;
        } else if (C >= 0xF0 && C <= 0xF4) {
            Len = 4;
            if (C == 0xF0)
                Lo = 0x90;
            else if (C == 0xF4)
                Hi = 0x8F;
        } else
            return false;
        if (N - I < Len || P[I + 1] < Lo || P[I + 1] > Hi)
            return false;
        for (size_t K = 2; K < Len; ++K)
            if (!IsContinuation(P[I + K]))
                return false;
        I += Len;
    }
    return true;
}

QString Utf8ToText(const std::string& Bytes)
{
    // QString::fromUtf8 drops a leading byte-order mark; this keeps every byte.
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return Decoder(QByteArrayView(Bytes.data(), qsizetype(Bytes.size())));
}

QString Cp1252ToText(const std::string& Bytes)
{
    QString Text(qsizetype(Bytes.size()), Qt::Uninitialized);
    QChar* Out = Text.data();
    for (size_t I = 0; I < Bytes.size(); ++I) {
        const unsigned char C = static_cast<unsigned char>(Bytes[I]);
        Out[I] = (C >= 0x80 && C <= 0x9F) ? QChar(Cp1252High[C - 0x80]) : QChar(C);
    }
    return Text;
}

bool TextToCp1252(const QString& Text, std::string& Out)
{
    Out.clear();
    Out.reserve(size_t(Text.size()));
    for (const QChar Ch : Text) {
        const char16_t U = Ch.unicode();
        if (U < 0x80 || (U >= 0xA0 && U <= 0xFF)) {
            Out.push_back(char(U));
            continue;
        }
        size_t K = 0;
        while (K < Cp1252High.size() && Cp1252High[K] != U)
            ++K;
        if (K == Cp1252High.size())
            return false;
        Out.push_back(char(0x80 + K));
    }
    return true;
}

QString BytesToScreen(const std::string& Bytes)
{
    if (IsValidUtf8(Bytes))
        return Utf8ToText(Bytes);
    return Cp1252ToText(Bytes);
}

std::string ScreenToBytes(const QString& Text)
{
    return Text.toStdString();
}
