#include "core/find/NoteSearch.h"

#include "core/storage/NoteFile.h"

#include <algorithm>
#include <utility>

namespace {

// The characters that end a paragraph in the editor's document: a match
// never spans one.
bool endsParagraph(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

} // namespace

qsizetype findInText(const QString& text, qsizetype from, const QString& t, FindOptions options)
{
    // The editor searches paragraph by paragraph. A search text without a
    // paragraph end can only match inside one paragraph, and a paragraph's
    // edges are paragraph ends, never letters or digits, so one search over the
    // whole text gives the same positions.
    if (t.isEmpty() || from < 0 || std::any_of(t.begin(), t.end(), endsParagraph))
        return -1;
    // The editor reads a no-break space as a blank.
    QString blanks;
    QStringView all(text);
    if (text.contains(QChar::Nbsp)) {
        blanks = text;
        blanks.replace(QChar::Nbsp, u' ');
        all = blanks;
    }
    const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype pos = from;
    while (pos <= all.size()) {
        const qsizetype at = all.indexOf(QStringView(t), pos, cs);
        if (at < 0)
            return -1;
        const qsizetype end = at + t.size();
        if (options.wholeWords
            && ((at > 0 && all[at - 1].isLetterOrNumber()) || (end < all.size() && all[end].isLetterOrNumber()))) {
            // The editor goes on one character past the rejected match.
            pos = end + 1;
            continue;
        }
        return at;
    }
    return -1;
}

NoteFileWalk::NoteFileWalk(int count, std::function<std::string(int)> pathOf, int start, QString t,
                           FindOptions options)
    : m_pathOf(std::move(pathOf)), m_order(start, count), m_start(start), m_t(std::move(t)), m_options(options)
{
}

NoteFileWalk::State NoteFileWalk::run(qint64 budgetMs)
{
    QElapsedTimer since;
    since.start();
    while (m_state == State::Searching) {
        const int i = m_order.next();
        if (i < 0 || i == m_start) {
            m_state = State::BackAtStart;
            break;
        }
        NoteText note;
        bool read = true;
        try {
            readNoteFile(m_pathOf(i), note); // a missing file is an empty note
        } catch (const NoteFileError& e) {
            m_unreadable.emplace_back(e.what()); // passed over
            read = false;
        }
        const qsizetype at = read ? findInText(note.text, 0, m_t, m_options) : -1;
        if (at >= 0) {
            m_state = State::Found;
            m_foundIndex = i;
            m_foundPosition = at;
            break;
        }
        if (since.elapsed() >= budgetMs)
            break;
    }
    return m_state;
}
