#include "core/print/MarginText.h"

#include <QCoreApplication>
#include <QLocale>
#include <limits>

QString keepDecimalChars(const QString& s)
{
    QString r;
    for (QChar c : s)
        if ((c >= u'0' && c <= u'9') || c == u'.')
            r += c;
    return r.isEmpty() ? QStringLiteral("0.0") : r;
}

QString keepIntegerDigits(const QString& s)
{
    QString r;
    for (QChar c : s) {
        if (c == u'.')
            break;
        if (c >= u'0' && c <= u'9')
            r += c;
    }
    return r.isEmpty() ? QStringLiteral("0") : r;
}

QString marginText(const PrinterMetrics& m, int32_t pixels, bool horizontal, int unit)
{
    float v;
    switch (unit) {
    case MarginUnit::Inches:
        v = horizontal ? pixelsToInchesX(m, pixels) : pixelsToInchesY(m, pixels);
        break;
    case MarginUnit::Centimeters:
        v = horizontal ? pixelsToCmX(m, pixels) : pixelsToCmY(m, pixels);
        break;
    default:
        return QString::number(pixels);
    }
    // Always a point, never group separators, whatever the user's locale.
    return QString::number(double(v), 'f', 2);
}

MarginRead readMargin(const PrinterMetrics& m, const QString& text, bool horizontal, int unit)
{
    MarginRead r;
    if (unit != MarginUnit::Inches && unit != MarginUnit::Centimeters) {
        const QString digits = keepIntegerDigits(text);
        bool ok = false;
        r.pixels = digits.toInt(&ok);
        if (!ok)
            r.error = QCoreApplication::translate("MarginText", "'%1' is not a valid integer value").arg(digits);
        return r;
    }
    const QString number = keepDecimalChars(text);
    // Only digits and points are left: a number has one point at most and a digit.
    if (number.count(u'.') > 1 || number == QLatin1String(".")) {
        r.error = QCoreApplication::translate("MarginText", "'%1' is not a valid floating point value").arg(number);
        return r;
    }
    bool ok = false;
    double d = QLocale::c().toDouble(number, &ok);
    // A number too large for a double is still a number: the pixels end up
    // at the largest margin there is.
    if (!ok)
        d = std::numeric_limits<double>::max();
    const float f = d > double(std::numeric_limits<float>::max()) ? std::numeric_limits<float>::max() : float(d);
    if (unit == MarginUnit::Inches)
        r.pixels = horizontal ? inchesToPixelsX(m, f) : inchesToPixelsY(m, f);
    else
        r.pixels = horizontal ? cmToPixelsX(m, f) : cmToPixelsY(m, f);
    return r;
}
