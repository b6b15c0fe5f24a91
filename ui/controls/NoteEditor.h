// The note editor: a plain-text editor whose document holds a note's
// characters and the line end of each of its lines, so that what is saved,
// copied and found is what the note holds.
//
// The separator before each block carries, in its block character format,
// what it stands for in the note: a line end of the note's own kind (no mark),
// a line end of another kind the file had (LF, CR LF or CR), or a joint. A
// line longer than LongLineBlockLength is held as several blocks
// (core/layout/LongLines.h), the blocks after the first continuing the line
// with a joint, no line end. The document moves these marks with their
// separators through every edit, undo and redo: removing a separator removes
// its mark, so a line end the user did not touch keeps its bytes, and every
// line break typed or pasted here is inserted unmarked, a line end of the
// note's own kind.
//
// The characters the document cannot hold (U+2029, U+FDD0, U+FDD1) are held
// as marked stand-ins (documentStandIn in core/storage/NoteFile.h); the same
// code points without the mark are the note's own characters.
//
// The clipboard gets the note's characters themselves, as plain text and in a
// form of Quillet's own. From another Quillet they come back as they left;
// plain text from another program arrives as it was given, a line separator
// or paragraph separator in it a line break. Nothing else on the clipboard
// or in a drop (formatted text, Markdown, pictures) is taken.
//
// Find, the arrow keys, Home and End, word moves and word deletion treat a
// long line as the one line it is: they take no extra step at a joint.
#pragma once
#include "core/find/NoteSearch.h"
#include "core/storage/NoteFile.h"

#include <QPlainTextEdit>
#include <QTextCursor>

class QTextBlock;
class QTextDocument;

class NoteEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool moveAcrossJoint(QKeyEvent* e);
};

// Whether block continues the line of the block before it.
bool continuesLine(const QTextBlock& block);
// Puts a note into the editor as it was read: its lines with their line ends,
// overlong lines in blocks, unholdable characters as stand-ins. The undo
// history starts empty.
void setNoteText(QPlainTextEdit* editor, const NoteText& note);
// A text whose line ends are all the note's own ("\n" ends a line).
void setNoteText(QPlainTextEdit* editor, const QString& text);
// Throws std::bad_alloc when the memory the editor's document would need for
// note is not there. Qt's text classes cannot stop cleanly where an
// allocation fails, so a load asks first: a note too large for what is left
// is then refused before the editor is touched.
void checkRoomFor(const NoteText& note);

// The note the document holds, for writing: its characters and each line end
// of its kind, own for every one not marked otherwise.
NoteTextSource documentNoteText(const QTextDocument* doc, LineEnd own);
// The note's characters between two places of the document (all of it by
// default), each line end as "\n", joints left out, stand-ins as the
// characters they hold.
QString documentText(const QTextDocument* doc, int from = 0, int to = -1);
// Adds the bytes another program added at the end of the note's file, as
// decoded (tail), to the end of the note in the editor, as a load would have
// shown them and not as a step to undo: each line end of its kind, relative
// to own, the note's own line end. With joinsCr the note ended in CR and tail
// begins with the LF that makes it one CR LF. False, adding nothing, when the
// last line would then be longer than one block holds or tail holds a
// character the document cannot hold: the note is loaded whole then.
bool appendNoteText(QPlainTextEdit* editor, const NoteText& tail, LineEnd own, bool joinsCr);
// The note's text as plain text for printing (no-break spaces as blanks, a
// line or paragraph separator as a line end), the blocks of a long line joined.
QString noteText(const QTextDocument* doc);

// The place in the note's text (documentText's) of a place in the document,
// and back: the document has one place more at each joint. A place at a
// joint is the end of the block before it.
int notePosition(const QTextDocument* doc, int documentPosition);
int documentPosition(const QTextDocument* doc, qsizetype notePosition);

// The first match of t at or after the document place from, by the rules of
// findInText over the note's text (so exactly where the all-notes walk finds
// it), selected in a cursor; a null cursor when there is none.
QTextCursor findInDocument(const QTextDocument* doc, int from, const QString& t, FindOptions options);

// Inserts text at c, replacing its selection, as one step of the undo
// history: each "\n" as a line break of the note's own kind (with
// separatorsAreLineBreaks, as for text from another program or typed, CR LF,
// CR, U+2028 and U+2029 too), the characters the document cannot hold as
// stand-ins, and a line longer than a block in several blocks.
void insertNoteText(QTextCursor& c, QStringView text, bool separatorsAreLineBreaks = true);
