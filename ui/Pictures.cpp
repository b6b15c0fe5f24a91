#include "ui/Pictures.h"

#include <QFileInfo>

QString twiceSizePath(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (dot <= slash)
        return path + QStringLiteral("@2x");
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

QImage loadPicture(const QString& path, qreal ratio, const QString& path2x)
{
    if (ratio > 1) {
        QImage twice(path2x.isEmpty() ? twiceSizePath(path) : path2x);
        if (!twice.isNull()) {
            twice.setDevicePixelRatio(2);
            return twice;
        }
    }
    return QImage(path);
}

QPixmap loadPixmap(const QString& path, qreal ratio, const QString& path2x)
{
    return QPixmap::fromImage(loadPicture(path, ratio, path2x));
}

QIcon pictureIcon(const QString& path, const QString& disabledPath)
{
    // Added as pixmaps, each with its device pixel ratio, so the icon holds
    // both forms whatever the scale it is made at.
    QIcon icon;
    const auto add = [&icon](const QString& p, QIcon::Mode mode) {
        icon.addPixmap(loadPixmap(p, 1), mode);
        const QPixmap twice = loadPixmap(p, 2);
        if (twice.devicePixelRatio() == 2)
            icon.addPixmap(twice, mode);
    };
    add(path, QIcon::Normal);
    if (!disabledPath.isEmpty() && QFileInfo::exists(disabledPath))
        add(disabledPath, QIcon::Disabled);
    return icon;
}

QCursor pictureCursor(const QString& path, qreal ratio, int hotX, int hotY)
{
    // A pixmap cursor takes its hot spot in the pixmap's own (logical) pixels.
    return QCursor(loadPixmap(path, ratio), hotX, hotY);
}
