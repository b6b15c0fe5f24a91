// The rules of the find dialog that need no window: the search history, where
// a search starts, the walk over the notes in tree order and where the dialog
// first appears.
#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The history after a search for T: T on top, any earlier equal entry removed.
// Equality is exact, so entries differing only in letter case are kept apart.
QStringList EnterHistory(const QStringList& History, const QString& T);

// A search starts just after a selection, or at the caret when nothing is selected.
inline int FindStart(int SelStart, int SelLength, int Caret)
{
    return SelLength > 0 ? SelStart + SelLength : Caret;
}

// The all-notes walk over tree-order indexes: each note after the starting one,
// wrapping from the last to the first, and the starting note itself last of all.
class TFindWalk {
public:
    TFindWalk(int Start, int Count) : FStart(Start), FIndex(Start), FCount(Count) {}
    // The index of the next note to search, or -1 once the starting note has
    // been searched again.
    int Next();

private:
    int FStart, FIndex, FCount;
    bool FWrapped = false;
};

// Where the dialog appears the first time: just right of the main window and
// 50 pixels below its top, kept on the screen. Rectangles and sizes are outer.
QPoint FirstFindPlace(const QRect& Main, const QSize& Dialog, const QSize& Screen);
