/*
 * Stateless helpers working only on the values passed in, plus a walk that keeps its own position.
 */
#include "ui/dialogs/NFind.h"

#include <algorithm>

QStringList EnterHistory(const QStringList& History, const QString& T)
{
    QStringList Out = History;
    // The list never holds two equal entries, so one removal is enough.
    const qsizetype Old = Out.indexOf(T, 0);
    if (Old >= 0)
        Out.removeAt(Old);
    Out.prepend(T);
    return Out;
}

// From note 1 of 3, successive calls give 2, 0, 1 and then -1; a single note gives 0 and then -1.
int TFindWalk::Next()
{
    if (FWrapped)
        return -1;
    if (++FIndex >= FCount)
        FIndex = 0;
    if (FIndex == FStart)
        FWrapped = true;
    return FIndex;
}

QPoint FirstFindPlace(const QRect& Main, const QSize& Dialog, const QSize& Screen)
{
    return {std::min(Screen.width() - Dialog.width(), std::max(0, Main.left() + Main.width())),
            std::min(Screen.height() - Dialog.height(), std::max(0, Main.top() + 50))};
}
