/*
 * Computes on plain values; only FindWalk keeps state between calls.
 */
#include "core/find/FindRules.h"

#include <algorithm>

QStringList enterHistory(const QStringList& history, const QString& t)
{
    QStringList out = history;
    // The list never holds two equal entries, so one removal is enough.
    const qsizetype old = out.indexOf(t, 0);
    if (old >= 0)
        out.removeAt(old);
    out.prepend(t);
    return out;
}

int FindWalk::next()
{
    if (m_wrapped)
        return -1;
    if (++m_index >= m_count)
        m_index = 0;
    // The starting index is still returned here, and -1 follows one call later: start 1 of 3 gives
    // 2, 0, 1, -1.
    if (m_index == m_start)
        m_wrapped = true;
    return m_index;
}

QPoint firstFindPlace(const QRect& main, const QSize& dialog, const QSize& screen)
{
    // The screen limit is applied last, so a 900-wide dialog on an 800-wide screen gets x = -100.
    return {std::min(screen.width() - dialog.width(), std::max(0, main.left() + main.width())),
            std::min(screen.height() - dialog.height(), std::max(0, main.top() + 50))};
}
