// Searching notes without showing them: the editor's find rules over a note's
// text in memory, and the all-notes walk over the note files in tree order.
#pragma once
#include "core/find/FindRules.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AsciiSearch;
class FolderEntries;

struct FindOptions {
    bool matchCase = false;  // letters must match exactly; otherwise letter case is folded
    bool wholeWords = false; // a match must not touch a letter or digit on either side
};

// The position of the first match of t in text at or after from, or -1: the
// same position the editor's find gives for the same text (text as a note load
// gives it, lines separated by "\n"). A match never crosses a line end; a
// no-break space matches a blank; an empty t matches nothing. With whole words,
// a match that touches a letter or digit is skipped together with the
// character after it, as the editor does.
qsizetype findInText(const QString& text, qsizetype from, const QString& t, FindOptions options);

// The all-notes walk after the starting note has been searched from the
// caret: each following note is read from its file, decoded as a load decodes
// it and searched from its beginning, wrapping from the last note to the
// first, up to the starting note. Nothing is shown and nothing is written.
class NoteFileWalk {
public:
    enum class State {
        Searching,  // notes are left to read
        Found,      // foundIndex() holds t at foundPosition()
        BackAtStart // every other note was searched in vain: the starting note is next
    };

    // count notes in tree order, pathOf(i) the file of note i, asked for only
    // when that note is read; start: the starting note's index.
    NoteFileWalk(int count, std::function<std::string(int)> pathOf, int start, QString t, FindOptions options);
    ~NoteFileWalk();
    NoteFileWalk(NoteFileWalk&&) noexcept;
    NoteFileWalk& operator=(NoteFileWalk&&) noexcept;

    // Reads and searches at least one note, then goes on while fewer than
    // budgetMs milliseconds have passed; returns where the walk stands.
    State run(qint64 budgetMs);

    int foundIndex() const { return m_foundIndex; }
    qsizetype foundPosition() const { return m_foundPosition; }
    // The read errors ("Cannot open file <path>") of the notes passed over.
    const std::vector<std::string>& unreadable() const { return m_unreadable; }

private:
    // Whether note i's file holds t; throws what readNoteFile throws.
    bool search(int i, qsizetype& position);

    std::function<std::string(int)> m_pathOf;
    std::unique_ptr<FolderEntries> m_folder; // the folder of the notes read last
    std::unique_ptr<AsciiSearch> m_ascii;    // t in bytes, when it is plain ASCII within a line
    FindWalk m_order;
    int m_start;
    QString m_t;
    FindOptions m_options;
    State m_state = State::Searching;
    int m_foundIndex = -1;
    qsizetype m_foundPosition = -1;
    std::vector<std::string> m_unreadable;
};
