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
QStringList enterHistory(const QStringList& history, const QString& t);

// A search starts just after a selection, or at the caret when nothing is selected.
inline int findStart(int selStart, int selLength, int caret)
{
    return selLength > 0 ? selStart + selLength : caret;
}

// The all-notes walk over tree-order indexes: each note after the starting one,
// wrapping from the last to the first, and the starting note itself last of all.
class FindWalk {
public:
    FindWalk(int start, int count) : m_start(start), m_index(start), m_count(count) {}
    // The index of the next note to search, or -1 once the starting note has
    // been searched again.
    int next();

private:
    int m_start, m_index, m_count;
    bool m_wrapped = false;
};

// Where the dialog appears the first time: just right of the main window and
// 50 pixels below its top, kept on the screen. Rectangles and sizes are outer.
QPoint firstFindPlace(const QRect& main, const QSize& dialog, const QSize& screen);
