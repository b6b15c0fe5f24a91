// The note editor: a plain-text editor whose clipboard traffic is plain text
// only. Whatever else the clipboard or a drop offers (formatted text, Markdown,
// pictures) is ignored, and cut and copy put nothing but the text there.
//
// An overlong line is held as several blocks (core/layout/LongLines.h): the
// blocks after the first carry a mark in their block format and continue the
// line before with no line end. Undo and redo keep the mark with the block;
// a line end typed or pasted in such a block starts an unmarked block, and
// Backspace and Delete at a block's edge remove a character, not the joint.
#pragma once
#include <QPlainTextEdit>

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
};

// Whether block continues the line of the block before it.
bool continuesLine(const QTextBlock& block);
// Puts a note's text into the editor, overlong lines split into blocks.
void setNoteText(QPlainTextEdit* editor, const QString& text);
// Adds text (lines end in "\n") at the end of the note in the editor, as a
// load would have shown it, and not as a step to undo. False, adding nothing,
// when a line would then be longer than one block holds: the note is loaded
// whole then, which splits it.
bool appendNoteText(QPlainTextEdit* editor, const QString& text);
// The note's text as the editor holds it, the blocks of a long line joined.
QString noteText(const QTextDocument* doc);
// The same for a text taken from the whole document in another way, whose
// blocks are separated by "\n".
QString joinNoteText(const QTextDocument* doc, QString text);
