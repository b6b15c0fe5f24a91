#include "ui/dialogs/NPageSetup.h"

#include <QLocale>
#include <limits>

QString KeepDecimalChars(const QString& S)
{
    QString R;
    for (QChar C : S)
        if ((C >= u'0' && C <= u'9') || C == u'.')
            R += C;
    return R.isEmpty() ? QStringLiteral("0.0") : R;
}

QString KeepIntegerDigits(const QString& S)
{
    QString R;
    for (QChar C : S) {
        if (C == u'.')
            break;
        if (C >= u'0' && C <= u'9')
            R += C;
    }
    return R.isEmpty() ? QStringLiteral("0") : R;
}

QString MarginText(const TPrinterMetrics& M, int32_t Pixels, bool Horizontal, int Unit)
{
    float V;
    switch (Unit) {
    case muInches:
        V = Horizontal ? PixelsToInchesX(M, Pixels) : PixelsToInchesY(M, Pixels);
        break;
    case muCentimeters:
        V = Horizontal ? PixelsToCmX(M, Pixels) : PixelsToCmY(M, Pixels);
        break;
    default:
        return QString::number(Pixels);
    }
    // Always a point, never group separators, whatever the user's locale.
    return QString::number(double(V), 'f', 2);
}

TMarginRead ReadMargin(const TPrinterMetrics& M, const QString& Text, bool Horizontal, int Unit)
{
    TMarginRead R;
    if (Unit != muInches && Unit != muCentimeters) {
        const QString Digits = KeepIntegerDigits(Text);
        bool Ok = false;
        R.Pixels = Digits.toInt(&Ok);
        if (!Ok)
            R.Error = QStringLiteral("'%1' is not a valid integer value").arg(Digits);
        return R;
    }
    const QString Number = KeepDecimalChars(Text);
    // Only digits and points are left: a number has one point at most and a digit.
    if (Number.count(u'.') > 1 || Number == QLatin1String(".")) {
        R.Error = QStringLiteral("'%1' is not a valid floating point value").arg(Number);
        return R;
    }
    bool Ok = false;
    double D = QLocale::c().toDouble(Number, &Ok);
    // A number too large for a double is still a number: the pixels end up
    // at the largest margin there is.
    if (!Ok)
        D = std::numeric_limits<double>::max();
    const float F = D > double(std::numeric_limits<float>::max()) ? std::numeric_limits<float>::max() : float(D);
    if (Unit == muInches)
        R.Pixels = Horizontal ? InchesToPixelsX(M, F) : InchesToPixelsY(M, F);
    else
        R.Pixels = Horizontal ? CmToPixelsX(M, F) : CmToPixelsY(M, F);
    return R;
}
