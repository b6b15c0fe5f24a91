#include "core/find/NoteSearch.h"

#include "core/platform/FileSystem.h"
#include "core/storage/NoteFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// The characters that end a paragraph in the editor's document: a match
// never spans one.
bool endsParagraph(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// Whether bytes are plain ASCII, eight at a time.
bool isAscii(std::string_view bytes)
{
    const char* p = bytes.data();
    const size_t n = bytes.size();
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        any |= word;
    }
    for (; i < n; ++i)
        any |= uint64_t(static_cast<unsigned char>(p[i]));
    return (any & 0x8080808080808080ull) == 0;
}

} // namespace

// A search for ASCII text in ASCII bytes, letter case folded or not
// (Boyer-Moore-Horspool over folded bytes).
class AsciiSearch {
public:
    AsciiSearch(const std::string& t, bool matchCase) : m_t(t)
    {
        for (int c = 0; c < 256; ++c)
            m_fold[c] = (!matchCase && c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : char(c);
        for (char& c : m_t)
            c = m_fold[static_cast<unsigned char>(c)];
        const size_t m = m_t.size();
        for (size_t& shift : m_shift)
            shift = m;
        for (size_t i = 0; i + 1 < m; ++i)
            m_shift[static_cast<unsigned char>(m_t[i])] = m - 1 - i;
    }
    bool occursIn(std::string_view bytes) const
    {
        const size_t m = m_t.size(), n = bytes.size();
        if (m == 0 || m > n)
            return m == 0;
        const auto fold = [this](char c) { return m_fold[static_cast<unsigned char>(c)]; };
        for (size_t at = 0; at + m <= n;) {
            const char last = fold(bytes[at + m - 1]);
            if (last == m_t[m - 1]) {
                size_t i = 0;
                while (i + 1 < m && fold(bytes[at + i]) == m_t[i])
                    ++i;
                if (i + 1 == m)
                    return true;
            }
            at += m_shift[static_cast<unsigned char>(last)];
        }
        return false;
    }

private:
    std::string m_t;
    char m_fold[256];
    size_t m_shift[256];
};

namespace {

// Whether a note's bytes alone tell that findInText finds no ASCII text t in
// it: plain ASCII bytes decode to the same characters, one each, line ends
// apart; t holds no line end, so the lines are the same; and case folding
// keeps ASCII within ASCII. A byte beyond ASCII sends the note down the
// decoding path: it may be Windows-1252 or UTF-16, a no-break space, or a
// letter such as the KELVIN SIGN that folds to an ASCII one.
bool bytesRuleOut(std::string_view bytes, const AsciiSearch& t)
{
    return isAscii(bytes) && !t.occursIn(bytes);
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
    // Only a text findInText can find, within a line: neither an empty one
    // nor one holding a line end.
    if (!m_t.isEmpty() && std::all_of(m_t.begin(), m_t.end(), [](QChar c) {
            return c.unicode() < 0x80 && c != u'\n' && c != u'\r';
        }))
        m_ascii = std::make_unique<AsciiSearch>(m_t.toStdString(), m_options.matchCase);
}

NoteFileWalk::~NoteFileWalk() = default;
NoteFileWalk::NoteFileWalk(NoteFileWalk&&) noexcept = default;
NoteFileWalk& NoteFileWalk::operator=(NoteFileWalk&&) noexcept = default;

bool NoteFileWalk::search(int i, qsizetype& position)
{
    position = -1;
    const std::string path = m_pathOf(i);
    const size_t slash = path.find_last_of('/');
    std::string bytes;
    int error = ENOENT;
    if (slash != std::string::npos && slash + 1 < path.size()) {
        // The notes share a folder: each is opened by its name in it.
        if (!m_folder || m_folder->folder().size() != slash + 1 || path.compare(0, slash + 1, m_folder->folder()) != 0)
            m_folder = std::make_unique<FolderEntries>(path.substr(0, slash + 1));
        error = m_folder->readFile(path.substr(slash + 1), bytes);
    }
    if (error != 0) {
        // Missing (an empty note), or not readable: as a load has it.
        NoteText note;
        readNoteFile(path, note);
        position = findInText(note.text, 0, m_t, m_options);
        return position >= 0;
    }
    if (m_ascii && bytesRuleOut(bytes, *m_ascii))
        return false;
    position = findInText(decodeNote(bytes).text, 0, m_t, m_options);
    return position >= 0;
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
        qsizetype at = -1;
        try {
            search(i, at); // a missing file is an empty note
        } catch (const NoteFileError& e) {
            m_unreadable.emplace_back(e.what()); // passed over
        }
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
