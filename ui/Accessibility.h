// What Quillet tells assistive technology (screen readers over AT-SPI) beyond
// what Qt's widgets tell by themselves: the dialogs' owner-drawn push buttons
// as push buttons with their default state, and notices that are said at once.
#pragma once
#include <QString>

class QWidget;

// Makes Quillet's own accessible interfaces known to Qt; harmless to call again.
void installAccessibleInterfaces();

// Has a screen reader say notice now ("text not found"): it is shown as a
// notification of window, which a screen reader presents as it appears. The
// text on the screen (a status line) is the caller's.
void announce(QWidget* window, const QString& notice);
