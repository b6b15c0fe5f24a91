#include "ui/controls/NoteEditor.h"

#include "core/layout/LongLines.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QStringDecoder>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// What the separator before a block stands for, in its block character
// format: absent is a line end of the note's own kind.
constexpr int SeparatorProperty = QTextFormat::UserProperty + 1;
enum Separator { OwnLineEnd = 0, Joint = 1, LfLineEnd = 2, CrLfLineEnd = 3, CrLineEnd = 4 };
// A character that stands in for one the document cannot hold.
constexpr int StandInProperty = QTextFormat::UserProperty + 2;

// The clipboard's form of Quillet's own: the note's characters as UTF-8, "\n"
// for each line end. Another Quillet takes a line separator in it as the
// character it is; plain text from elsewhere has line breaks there.
const QString noteCharactersFormat = QStringLiteral("application/x-quillet-note-characters");

Separator separatorBefore(const QTextBlock& block)
{
    return Separator(block.charFormat().intProperty(SeparatorProperty));
}

int separatorFor(LineEnd kind)
{
    return kind == LineEnd::Lf ? LfLineEnd : kind == LineEnd::Cr ? CrLineEnd : CrLfLineEnd;
}

// A character format without Quillet's marks, for what is typed or pasted.
QTextCharFormat unmarked(QTextCharFormat f)
{
    f.clearProperty(SeparatorProperty);
    f.clearProperty(StandInProperty);
    return f;
}

// The first and last block of the line block is in.
QTextBlock firstOfLine(QTextBlock b)
{
    while (continuesLine(b) && b.previous().isValid())
        b = b.previous();
    return b;
}
QTextBlock lastOfLine(QTextBlock b)
{
    while (b.next().isValid() && continuesLine(b.next()))
        b = b.next();
    return b;
}
bool lineHasJoints(const QTextBlock& b)
{
    return continuesLine(b) || (b.next().isValid() && continuesLine(b.next()));
}
int endOf(const QTextBlock& b)
{
    return b.position() + b.length() - 1;
}

// Whether the document may hold a marked separator: false after a load
// without one, until a joint is inserted. A walk over a document without
// one asks no block for its format.
const char* const marksProperty = "quilletSeparatorMarks";
bool mayHoldMarks(const QTextDocument* doc)
{
    return doc->property(marksProperty).toBool();
}

// What the separator before a block stands for, by the index of the block's
// character format: the walk over a document of a million lines asks the
// format itself once for each format, not for each block.
class SeparatorKinds {
public:
    Separator of(const QTextBlock& b)
    {
        const int index = b.charFormatIndex();
        if (index < 0)
            return OwnLineEnd;
        if (size_t(index) >= m_kinds.size())
            m_kinds.resize(size_t(index) + 1, -1);
        if (m_kinds[size_t(index)] < 0)
            m_kinds[size_t(index)] = int8_t(separatorBefore(b));
        return Separator(m_kinds[size_t(index)]);
    }

private:
    std::vector<int8_t> m_kinds;
};

bool holdsStandInCode(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return heldByStandIn(c.unicode()) != 0; });
}

// Walks the document between two places, handing the note's characters and
// line ends to a sink: joints are left out, stand-ins become what they hold.
void walk(const QTextDocument* doc, int from, int to, NoteTextSink& sink, LineEnd own)
{
    SeparatorKinds kinds;
    const bool marks = mayHoldMarks(doc);
    // A block's place costs a walk up Qt's tree of blocks: each is asked once.
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
        const int position = b.position();
        if (position > to)
            break;
        if (position > from && position - 1 < to) {
            switch (marks ? kinds.of(b) : OwnLineEnd) {
            case Joint:
                break;
            case LfLineEnd:
                sink.lineEnd(LineEnd::Lf);
                break;
            case CrLfLineEnd:
                sink.lineEnd(LineEnd::CrLf);
                break;
            case CrLineEnd:
                sink.lineEnd(LineEnd::Cr);
                break;
            default:
                sink.lineEnd(own);
                break;
            }
        }
        const int start = std::max(position, from), end = std::min(position + b.length() - 1, to);
        if (start >= end)
            continue;
        const QString text = b.text();
        const QStringView part = QStringView(text).mid(start - position, end - start);
        if (!holdsStandInCode(part)) {
            sink.characters(part);
            continue;
        }
        // A stand-in's code point: only one marked as a stand-in is one.
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int fStart = std::max(f.position(), start), fEnd = std::min(f.position() + f.length(), end);
            if (!f.isValid() || fStart >= fEnd)
                continue;
            QString piece = text.mid(fStart - position, fEnd - fStart);
            if (f.charFormat().boolProperty(StandInProperty)) {
                for (QChar& c : piece)
                    if (const char16_t h = heldByStandIn(c.unicode()))
                        c = QChar(h);
            }
            sink.characters(piece);
        }
    }
}

// Collects the characters with "\n" for each line end.
class TextCollector final : public NoteTextSink {
public:
    QString text;
    void characters(QStringView chars) override { text += chars; }
    void lineEnd(LineEnd) override { text += u'\n'; }
};

// The text of the blocks from first to last, joined, and where each starts in it.
struct LineText {
    QString text;
    std::vector<QTextBlock> blocks;
    std::vector<qsizetype> starts;
};

LineText lineText(const QTextBlock& first, const QTextBlock& last)
{
    LineText line;
    for (QTextBlock b = first;; b = b.next()) {
        line.blocks.push_back(b);
        line.starts.push_back(line.text.size());
        TextCollector c;
        walk(b.document(), b.position(), endOf(b), c, LineEnd::CrLf);
        line.text += c.text;
        if (b == last)
            break;
    }
    return line;
}

// The document place of an offset into a line's text; at a joint, the end of
// the block before it, or with startOfNext the start of the block after it.
int placeIn(const LineText& line, qsizetype offset, bool startOfNext = false)
{
    size_t k = 0;
    while (k + 1 < line.starts.size()
           && (startOfNext ? line.starts[k + 1] <= offset : line.starts[k + 1] < offset))
        ++k;
    return line.blocks[k].position() + int(offset - line.starts[k]);
}
qsizetype offsetIn(const LineText& line, int place)
{
    size_t k = 0;
    while (k + 1 < line.blocks.size() && line.blocks[k + 1].position() <= place)
        ++k;
    return line.starts[k] + (place - line.blocks[k].position());
}

// Whether a block reads right to left: the word keys move visually there,
// and are left to the editor.
bool rightToLeft(const QTextBlock& b)
{
    return b.textDirection() == Qt::RightToLeft;
}

// Where a word move from place lands in the line held whole, or -1 when the
// editor's own move is the one (at the line's end going forward, at its
// start going back: those cross a line end). The line's text is looked at a
// block and its neighbour at a time, so a move costs what it passes over.
int wordMove(const QTextDocument* doc, int place, bool forward)
{
    const QTextBlock at = doc->findBlock(place);
    if (forward ? place == endOf(lastOfLine(at)) : place == firstOfLine(at).position())
        return -1;
    QTextBlock b = at;
    // Going forward from the end of a block, the move starts in the next one.
    if (forward && place == endOf(b))
        b = b.next();
    if (!forward && place == b.position())
        b = b.previous();
    for (;;) {
        const QTextBlock first = forward ? b : (continuesLine(b) ? b.previous() : b);
        const QTextBlock last = forward ? (b.next().isValid() && continuesLine(b.next()) ? b.next() : b) : b;
        const LineText window = lineText(first, last);
        QTextLayout layout(window.text);
        const qsizetype offset = offsetIn(window, std::clamp(place, first.position(), endOf(last)));
        const qsizetype r = forward ? layout.nextCursorPosition(int(offset), QTextLayout::SkipWords)
                                    : layout.previousCursorPosition(int(offset), QTextLayout::SkipWords);
        const bool lineGoesOn = forward ? (last.next().isValid() && continuesLine(last.next())) : continuesLine(first);
        if (forward ? r < window.text.size() || !lineGoesOn : r > 0 || !lineGoesOn)
            return placeIn(window, r, forward);
        // The move ran to the window's edge inside the line: it goes on from
        // the last character it passed, which keeps the kind of run (word,
        // blanks, separators) it was skipping.
        if (forward) {
            place = placeIn(window, r - 1);
            b = last;
        } else {
            place = placeIn(window, r + 1, true);
            b = first;
        }
    }
}

// Keeps an edit block open for as long as it lives, so an exception on the
// way (a failed allocation) cannot leave it open.
class EditBlock {
public:
    explicit EditBlock(QTextCursor& c) : m_c(c) { m_c.beginEditBlock(); }
    ~EditBlock() { m_c.endEditBlock(); }
    EditBlock(const EditBlock&) = delete;
    EditBlock& operator=(const EditBlock&) = delete;

private:
    QTextCursor& m_c;
};

// The same for a load's marks, which are no step to undo.
class UndoSuspended {
public:
    explicit UndoSuspended(QTextDocument* doc) : m_doc(doc) { m_doc->setUndoRedoEnabled(false); }
    ~UndoSuspended() { m_doc->setUndoRedoEnabled(true); }
    UndoSuspended(const UndoSuspended&) = delete;
    UndoSuspended& operator=(const UndoSuspended&) = delete;

private:
    QTextDocument* m_doc;
};

// Inserts a line's characters (no line break among them) in the formats
// given, the unholdable ones as stand-ins, a long line in blocks.
void insertLine(QTextCursor& c, QStringView line, const QTextCharFormat& plain, const QTextCharFormat& standIn,
                const QTextCharFormat& joint)
{
    const std::vector<qsizetype> joints = longLineCuts(line);
    auto nextJoint = joints.begin();
    qsizetype from = 0;
    auto flush = [&](qsizetype to) {
        if (to > from)
            c.insertText(line.mid(from, to - from).toString(), plain);
        from = to;
    };
    if (!joints.empty())
        c.document()->setProperty(marksProperty, true);
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (nextJoint != joints.end() && *nextJoint == i) {
            flush(i);
            c.insertBlock(QTextBlockFormat(), joint);
            ++nextJoint;
        }
        if (i == line.size())
            break;
        if (documentCannotHold(line[i].unicode())) {
            flush(i);
            c.insertText(QString(QChar(documentStandIn(line[i].unicode()))), standIn);
            from = i + 1;
        }
    }
    flush(line.size());
}

} // namespace

bool continuesLine(const QTextBlock& block)
{
    return block.isValid() && mayHoldMarks(block.document()) && separatorBefore(block) == Joint;
}

void setNoteText(QPlainTextEdit* editor, const NoteText& note)
{
    // The characters the document cannot hold go in as stand-ins, marked below.
    std::vector<qsizetype> unholdable;
    QString text = note.text; // shared until a character must change
    const QChar* const chars = note.text.constData();
    for (qsizetype i = 0; i < note.text.size(); ++i) {
        const char16_t c = chars[i].unicode();
        if (c >= 0x2029 && (c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1)) {
            unholdable.push_back(i);
            text[i] = QChar(documentStandIn(c));
        }
    }
    const LongLineBlocks blocks = splitLongLines(text);
    editor->setPlainText(blocks.text);
    QTextDocument* doc = editor->document();
    doc->setProperty(marksProperty, !blocks.continuations.empty() || !note.otherLineEnds.empty());

    // The separators that are joints or line ends of another kind, by block number.
    std::vector<std::pair<int, int>> marks;
    auto joint = blocks.continuations.begin();
    auto other = note.otherLineEnds.begin();
    qsizetype lineEnd = 0; // the number of the line end before the next line's first block
    const int count = doc->blockCount();
    if (!blocks.continuations.empty() || !note.otherLineEnds.empty()) {
        for (int n = 1; n < count; ++n) {
            if (joint != blocks.continuations.end() && *joint == n) {
                marks.emplace_back(n, Joint);
                ++joint;
                continue;
            }
            if (other != note.otherLineEnds.end() && other->index == lineEnd) {
                marks.emplace_back(n, separatorFor(other->kind));
                ++other;
            }
            ++lineEnd;
        }
    }
    if (marks.empty() && unholdable.empty())
        return;
    // The marks are part of the load, not a step to undo.
    const UndoSuspended suspended(doc);
    QTextCursor c(doc);
    const EditBlock block(c);
    for (const auto& [number, separator] : marks) {
        c.setPosition(doc->findBlockByNumber(number).position());
        QTextCharFormat f = c.blockCharFormat();
        f.setProperty(SeparatorProperty, separator);
        c.setBlockCharFormat(f);
    }
    if (!unholdable.empty()) {
        QTextCharFormat standIn;
        standIn.setProperty(StandInProperty, true);
        // Note places become document places: one more at each joint before.
        auto next = unholdable.begin();
        qsizetype noteStart = 0;
        for (QTextBlock b = doc->begin(); b.isValid() && next != unholdable.end(); b = b.next()) {
            if (b != doc->begin() && !continuesLine(b))
                ++noteStart; // the line end
            const qsizetype noteEnd = noteStart + b.length() - 1;
            for (; next != unholdable.end() && *next < noteEnd; ++next) {
                c.setPosition(b.position() + int(*next - noteStart));
                c.setPosition(c.position() + 1, QTextCursor::KeepAnchor);
                c.mergeCharFormat(standIn);
            }
            noteStart = noteEnd;
        }
    }
}

void checkRoomFor(const NoteText& note)
{
    // Measured with a note of 100 MB in 1.6 million lines: the document takes
    // its own copy of the characters and about 330 bytes for each line; a
    // quarter more, and room for the layout of what is on screen.
    const size_t lines = size_t(note.text.count(u'\n')) + 1;
    const size_t needed = size_t(note.text.size()) * 3 + lines * 384 + (size_t(16) << 20);
    void* room = std::malloc(needed);
    if (!room)
        throw std::bad_alloc();
    std::free(room);
}

bool appendNoteText(QPlainTextEdit* editor, const NoteText& tail, LineEnd own, bool joinsCr)
{
    QTextDocument* doc = editor->document();
    if (std::any_of(tail.text.begin(), tail.text.end(), [](QChar ch) { return documentCannotHold(ch.unicode()); }))
        return false;
    const QStringList lines = tail.text.split(u'\n');
    if (doc->lastBlock().length() - 1 + lines.front().size() > LongLineBlockLength
        || std::any_of(lines.begin() + 1, lines.end(), [](const QString& l) { return l.size() > LongLineBlockLength; }))
        return false;
    if (joinsCr && (lines.size() < 2 || !lines.front().isEmpty() || doc->blockCount() < 2))
        return false;
    // As a load: the note is unedited after it, with no step to undo.
    const UndoSuspended suspended(doc);
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    const EditBlock block(c);
    const QTextCharFormat plain = unmarked(c.charFormat());
    const auto separatorOf = [&](LineEnd kind) {
        QTextCharFormat f = plain;
        if (kind != own) {
            f.setProperty(SeparatorProperty, separatorFor(kind));
            doc->setProperty(marksProperty, true);
        }
        return f;
    };
    auto other = tail.otherLineEnds.begin();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            LineEnd kind = tail.lineEnd;
            if (other != tail.otherLineEnds.end() && other->index == i - 1) {
                kind = other->kind;
                ++other;
            }
            if (joinsCr && i == 1) {
                // The CR the note ended with, and this LF: one CR LF.
                QTextCursor last(doc->lastBlock());
                last.setBlockCharFormat(separatorOf(LineEnd::CrLf));
            } else {
                c.insertBlock(QTextBlockFormat(), separatorOf(kind));
            }
        }
        if (!lines[i].isEmpty())
            c.insertText(lines[i], plain);
    }
    return true;
}

void setNoteText(QPlainTextEdit* editor, const QString& text)
{
    NoteText note;
    note.text = text;
    setNoteText(editor, note);
}

NoteTextSource documentNoteText(const QTextDocument* doc, LineEnd own)
{
    return [doc, own](NoteTextSink& sink) { walk(doc, 0, doc->characterCount() - 1, sink, own); };
}

QString documentText(const QTextDocument* doc, int from, int to)
{
    TextCollector c;
    walk(doc, from, to < 0 ? doc->characterCount() - 1 : to, c, LineEnd::CrLf);
    return c.text;
}

bool appendNoteText(QPlainTextEdit* editor, const QString& text)
{
    QTextDocument* doc = editor->document();
    const QStringList lines = text.split(u'\n');
    if (doc->lastBlock().length() - 1 + lines.front().size() > LongLineBlockLength
        || std::any_of(lines.begin() + 1, lines.end(), [](const QString& l) { return l.size() > LongLineBlockLength; }))
        return false;
    // As a load, the addition clears the undo steps: the note is unedited.
    doc->setUndoRedoEnabled(false);
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            c.insertBlock(QTextBlockFormat(), c.charFormat()); // a line end of the note, never a continuation
        c.insertText(lines[i]);
    }
    c.endEditBlock();
    doc->setUndoRedoEnabled(true);
    return true;
}

QString noteText(const QTextDocument* doc)
{
    QString text = documentText(doc);
    for (QChar& c : text) {
        if (c == QChar::Nbsp)
            c = u' ';
        else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u'\n';
    }
    return text;
}

int notePosition(const QTextDocument* doc, int documentPosition)
{
    int joints = 0;
    for (QTextBlock b = doc->begin().next(); b.isValid() && b.position() <= documentPosition; b = b.next())
        joints += continuesLine(b) ? 1 : 0;
    return documentPosition - joints;
}

int documentPosition(const QTextDocument* doc, qsizetype notePosition)
{
    qsizetype noteStart = 0;
    QTextBlock b = doc->begin();
    for (;; b = b.next()) {
        const qsizetype noteEnd = noteStart + b.length() - 1;
        if (notePosition <= noteEnd || !b.next().isValid())
            return b.position() + int(std::min(notePosition, noteEnd) - noteStart);
        noteStart = noteEnd + (continuesLine(b.next()) ? 0 : 1);
    }
}

QTextCursor findInDocument(const QTextDocument* doc, int from, const QString& t, FindOptions options)
{
    if (t.isEmpty())
        return {};
    QTextBlock first = firstOfLine(doc->findBlock(from));
    bool startLine = true;
    while (first.isValid()) {
        const QTextBlock last = lastOfLine(first);
        const LineText line = lineText(first, last);
        const qsizetype offset = startLine ? offsetIn(line, std::max(from, first.position())) : 0;
        startLine = false;
        const qsizetype at = findInText(line.text, offset, t, options);
        if (at >= 0) {
            QTextCursor c(const_cast<QTextDocument*>(doc));
            c.setPosition(placeIn(line, at, true));
            c.setPosition(placeIn(line, at + t.size()), QTextCursor::KeepAnchor);
            return c;
        }
        first = last.next();
    }
    return {};
}

void insertNoteText(QTextCursor& c, QStringView text, bool separatorsAreLineBreaks)
{
    const QTextCharFormat plain = unmarked(c.charFormat());
    QTextCharFormat standIn = plain;
    standIn.setProperty(StandInProperty, true);
    QTextCharFormat joint = plain;
    joint.setProperty(SeparatorProperty, Joint);
    const EditBlock block(c);
    c.removeSelectedText();
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const char16_t ch = i < text.size() ? text[i].unicode() : 0;
        const bool lineBreak = i < text.size()
                               && (ch == u'\n'
                                   || (separatorsAreLineBreaks
                                       && (ch == u'\r' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)));
        if (i < text.size() && !lineBreak)
            continue;
        insertLine(c, text.mid(from, i - from), plain, standIn, joint);
        if (i == text.size())
            break;
        if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        c.insertBlock(QTextBlockFormat(), plain);
        from = i + 1;
    }
}

QMimeData* NoteEditor::createMimeDataFromSelection() const
{
    auto* data = new QMimeData; // handed to the clipboard or the drag, which own it
    const QTextCursor c = textCursor();
    const QString chars = documentText(document(), c.selectionStart(), c.selectionEnd());
    data->setText(chars);
    data->setData(noteCharactersFormat, chars.toUtf8());
    return data;
}

bool NoteEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source && (source->hasFormat(noteCharactersFormat) || source->hasText());
}

void NoteEditor::insertFromMimeData(const QMimeData* source)
{
    // Qt's own insertion would render Markdown offered first on the clipboard
    // and so lose its marks; the text is taken as it is.
    if (!source)
        return;
    QTextCursor c = textCursor();
    if (source->hasFormat(noteCharactersFormat)) {
        // A byte-order mark at the start is a character of the note too.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        insertNoteText(c, QString(utf8(source->data(noteCharactersFormat))), false);
    }
    else if (source->hasText())
        insertNoteText(c, source->text(), true);
    else
        return;
    setTextCursor(c);
    ensureCursorVisible();
}

void NoteEditor::keyPressEvent(QKeyEvent* e)
{
    if (isReadOnly())
        return QPlainTextEdit::keyPressEvent(e);
    QTextCursor c = textCursor();
    // Enter and Shift+Enter end the line with a line end of the note's own.
    if (e->matches(QKeySequence::InsertParagraphSeparator) || e->matches(QKeySequence::InsertLineSeparator)) {
        insertNoteText(c, u"\n");
        setTextCursor(c);
        ensureCursorVisible();
        return;
    }
    if (!c.hasSelection() && e->modifiers() == Qt::NoModifier) {
        // At a joint the key removes the character beyond it, as it would in
        // the one line the note holds there.
        if (e->key() == Qt::Key_Backspace && c.atBlockStart() && continuesLine(c.block())) {
            while (c.atBlockStart() && continuesLine(c.block()))
                c.movePosition(QTextCursor::PreviousCharacter);
            c.deletePreviousChar();
            setTextCursor(c);
            return;
        }
        if (e->key() == Qt::Key_Delete && c.atBlockEnd() && continuesLine(c.block().next())) {
            while (c.atBlockEnd() && continuesLine(c.block().next()))
                c.movePosition(QTextCursor::NextCharacter);
            c.deleteChar();
            setTextCursor(c);
            return;
        }
    }
    // A typed character that is a stand-in's code point goes in unmarked, as
    // the character it is, whatever it is typed next to.
    const QString typed = e->text();
    if (!typed.isEmpty() && std::any_of(typed.begin(), typed.end(), [](QChar ch) { return heldByStandIn(ch.unicode()); })
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        insertNoteText(c, typed);
        setTextCursor(c);
        return;
    }
    if (lineHasJoints(c.block()) && moveAcrossJoint(e))
        return;
    QPlainTextEdit::keyPressEvent(e);
}

void NoteEditor::inputMethodEvent(QInputMethodEvent* e)
{
    // Text an input method commits goes in as typed text does: its line
    // breaks are the note's own, a stand-in's code point is itself.
    const QString commit = e->commitString();
    const bool special = std::any_of(commit.begin(), commit.end(), [](QChar ch) {
        return ch == u'\n' || ch == u'\r' || ch == QChar::LineSeparator || documentCannotHold(ch.unicode())
               || heldByStandIn(ch.unicode());
    });
    if (isReadOnly() || !special)
        return QPlainTextEdit::inputMethodEvent(e);
    QInputMethodEvent rest(e->preeditString(), e->attributes());
    rest.setCommitString(QString(), e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&rest);
    QTextCursor c = textCursor();
    insertNoteText(c, commit);
    setTextCursor(c);
    ensureCursorVisible();
}

bool NoteEditor::moveAcrossJoint(QKeyEvent* e)
{
    QTextCursor c = textCursor();
    const bool select = e->matches(QKeySequence::SelectNextChar) || e->matches(QKeySequence::SelectPreviousChar)
                        || e->matches(QKeySequence::SelectNextWord) || e->matches(QKeySequence::SelectPreviousWord)
                        || e->matches(QKeySequence::SelectStartOfLine) || e->matches(QKeySequence::SelectEndOfLine);
    const QTextCursor::MoveMode mode = select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;

    // A character: the editor's own move, once more when it passed only a joint.
    if (e->matches(QKeySequence::MoveToNextChar) || e->matches(QKeySequence::MoveToPreviousChar)
        || e->matches(QKeySequence::SelectNextChar) || e->matches(QKeySequence::SelectPreviousChar)) {
        const bool hadSelection = c.hasSelection();
        const int before = c.position();
        QPlainTextEdit::keyPressEvent(e);
        const int after = textCursor().position();
        const QTextBlock later = document()->findBlock(std::max(before, after));
        if ((select || !hadSelection) && std::abs(after - before) == 1 && later.position() == std::max(before, after)
            && continuesLine(later))
            QPlainTextEdit::keyPressEvent(e);
        return true;
    }

    const bool nextWord = e->matches(QKeySequence::MoveToNextWord) || e->matches(QKeySequence::SelectNextWord);
    const bool previousWord
        = e->matches(QKeySequence::MoveToPreviousWord) || e->matches(QKeySequence::SelectPreviousWord);
    const bool deleteNext = e->matches(QKeySequence::DeleteEndOfWord);
    const bool deletePrevious = e->matches(QKeySequence::DeleteStartOfWord);
    if (nextWord || previousWord || deleteNext || deletePrevious) {
        if (rightToLeft(c.block()))
            return false;
        const bool forward = nextWord || deleteNext;
        if ((deleteNext || deletePrevious) && c.hasSelection()) {
            c.removeSelectedText();
            setTextCursor(c);
            return true;
        }
        const int to = wordMove(document(), c.position(), forward);
        if (to < 0)
            return false;
        c.setPosition(to, deleteNext || deletePrevious ? QTextCursor::KeepAnchor : mode);
        if (deleteNext || deletePrevious)
            c.removeSelectedText();
        setTextCursor(c);
        ensureCursorVisible();
        return true;
    }

    // Home and End go to the line's ends where the line is one row on screen.
    const bool home = e->matches(QKeySequence::MoveToStartOfLine) || e->matches(QKeySequence::SelectStartOfLine);
    const bool end = e->matches(QKeySequence::MoveToEndOfLine) || e->matches(QKeySequence::SelectEndOfLine);
    if ((home || end) && lineWrapMode() == QPlainTextEdit::NoWrap) {
        c.setPosition(home ? firstOfLine(c.block()).position() : endOf(lastOfLine(c.block())), mode);
        setTextCursor(c);
        ensureCursorVisible();
        return true;
    }
    return false;
}

void NoteEditor::mouseDoubleClickEvent(QMouseEvent* e)
{
    QPlainTextEdit::mouseDoubleClickEvent(e);
    QTextCursor c = textCursor();
    if (!c.hasSelection() || !lineHasJoints(c.block()))
        return;
    // A word cut by a joint is selected whole: the word under the click in
    // the line held whole, looked for in the blocks around the selection.
    const QTextBlock startBlock = document()->findBlock(c.selectionStart());
    const QTextBlock endBlock = document()->findBlock(c.selectionEnd());
    const QTextBlock first = continuesLine(startBlock) ? startBlock.previous() : startBlock;
    const QTextBlock last = endBlock.next().isValid() && continuesLine(endBlock.next()) ? endBlock.next() : endBlock;
    const LineText window = lineText(first, last);
    QTextDocument scratch;
    scratch.setPlainText(window.text);
    QTextCursor word(&scratch);
    word.setPosition(int(offsetIn(window, c.selectionStart())));
    // Inside the word, not at its edge, where the word before or after could be taken.
    if (c.selectionEnd() - c.selectionStart() > 1)
        word.movePosition(QTextCursor::NextCharacter);
    word.select(QTextCursor::WordUnderCursor);
    if (!word.hasSelection())
        return;
    const int start = placeIn(window, word.selectionStart(), true), stop = placeIn(window, word.selectionEnd());
    if (start == c.selectionStart() && stop == c.selectionEnd())
        return;
    c.setPosition(start);
    c.setPosition(stop, QTextCursor::KeepAnchor);
    setTextCursor(c);
}
