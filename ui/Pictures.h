// The program's pictures in their two forms. Each is a bitmap made for screens
// at scale 1 ("copy.xpm") with a form of exactly twice its width and height
// beside it ("copy@2x.xpm", Qt's name for it), which screens that scale by 2
// or more show, so that no picture is enlarged and blurred there.
#pragma once
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

// The name of the 2x form of the picture at path: ":/toolbar/copy@2x.xpm".
QString twiceSizePath(const QString& path);

// The form of the picture at path for a device pixel ratio: above 1, the 2x
// form (device pixel ratio 2) where there is one (at path2x when given), else
// the 1x form (device pixel ratio 1). Null when the picture does not load.
QImage loadPicture(const QString& path, qreal ratio, const QString& path2x = {});
QPixmap loadPixmap(const QString& path, qreal ratio, const QString& path2x = {});

// Both forms as one icon, which hands each screen the form of its scale; a
// disabled picture, when given, is what the icon shows while disabled.
QIcon pictureIcon(const QString& path, const QString& disabledPath = {});

// A cursor from the picture at path for a device pixel ratio; the hot spot is
// in the 1x form's pixels.
QCursor pictureCursor(const QString& path, qreal ratio, int hotX, int hotY);
