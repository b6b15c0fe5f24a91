// Temporary stand-in so the printing branch links; the real unit comes from
// the encoding work and replaces this file.
#include "platform/NEncoding.h"
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// 0x80..0x9F; the five unassigned bytes keep their own numbers.
const char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}

bool IsValidUtf8(const std::string& Bytes)
{
    QStringDecoder D(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString S = D(QByteArrayView(Bytes.data(), qsizetype(Bytes.size())));
    return !D.hasError();
}

QString Cp1252ToText(const std::string& Bytes)
{
    QString S;
    S.reserve(qsizetype(Bytes.size()));
    for (unsigned char C : Bytes)
        S += (C >= 0x80 && C < 0xA0) ? QChar(Cp1252High[C - 0x80]) : QChar(char16_t(C));
    return S;
}

bool TextToCp1252(const QString& Text, std::string& Out)
{
    Out.clear();
    for (QChar Ch : Text) {
        char16_t U = Ch.unicode();
        if (U < 0x80 || (U >= 0xA0 && U < 0x100)) {
            Out += char(U);
            continue;
        }
        int I = 0;
        while (I < 32 && Cp1252High[I] != U)
            ++I;
        if (I == 32)
            return false;
        Out += char(0x80 + I);
    }
    return true;
}

QString BytesToScreen(const std::string& Bytes)
{
    if (IsValidUtf8(Bytes))
        return QString::fromUtf8(Bytes.data(), qsizetype(Bytes.size()));
    return Cp1252ToText(Bytes);
}

std::string ScreenToBytes(const QString& Text)
{
    QByteArray B = Text.toUtf8();
    return std::string(B.constData(), size_t(B.size()));
}
