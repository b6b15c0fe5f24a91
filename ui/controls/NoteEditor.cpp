#include "ui/controls/NoteEditor.h"

#include "core/layout/LongLines.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

// The mark of a continuation block, in its block format.
constexpr int ContinuationProperty = QTextFormat::UserProperty + 1;

// The text from position from on (as toPlainText gives it, "\n" between
// blocks), with the joints inside it to continuation blocks removed.
QString joinFrom(const QTextDocument* doc, int from, QString text)
{
    LongLineBlocks blocks{std::move(text), {}};
    const QTextBlock first = doc->findBlock(from);
    const int end = from + int(blocks.text.size());
    for (QTextBlock b = first.next(); b.isValid() && b.position() <= end; b = b.next())
        if (continuesLine(b))
            blocks.continuations.push_back(b.blockNumber() - first.blockNumber());
    return joinLongLines(blocks);
}

// Whether a line end put in at the cursor would start a continuation block,
// as it copies the block format of the block it is put in.
bool inContinuation(const QTextCursor& c)
{
    return continuesLine(c.document()->findBlock(c.selectionStart()));
}

} // namespace

bool continuesLine(const QTextBlock& block)
{
    return block.blockFormat().hasProperty(ContinuationProperty);
}

void setNoteText(QPlainTextEdit* editor, const QString& text)
{
    const LongLineBlocks blocks = splitLongLines(text);
    editor->setPlainText(blocks.text);
    if (blocks.continuations.empty())
        return;
    QTextDocument* doc = editor->document();
    // The marks are part of the load, not a step to undo.
    doc->setUndoRedoEnabled(false);
    QTextBlockFormat mark;
    mark.setProperty(ContinuationProperty, true);
    QTextCursor c(doc);
    c.beginEditBlock();
    for (const int number : blocks.continuations) {
        c.setPosition(doc->findBlockByNumber(number).position());
        c.setBlockFormat(mark);
    }
    c.endEditBlock();
    doc->setUndoRedoEnabled(true);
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
    return joinFrom(doc, 0, doc->toPlainText());
}

QString joinNoteText(const QTextDocument* doc, QString text)
{
    return joinFrom(doc, 0, std::move(text));
}

QMimeData* NoteEditor::createMimeDataFromSelection() const
{
    auto* data = new QMimeData; // handed to the clipboard or the drag, which own it
    const QTextCursor c = textCursor();
    data->setText(joinFrom(document(), c.selectionStart(), c.selection().toPlainText()));
    return data;
}

bool NoteEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source && source->hasText();
}

void NoteEditor::insertFromMimeData(const QMimeData* source)
{
    // Qt's own insertion would render Markdown offered first on the clipboard
    // and so lose its marks; the text is taken as it is.
    if (!source || !source->hasText())
        return;
    QTextCursor c = textCursor();
    if (!inContinuation(c)) {
        insertPlainText(source->text());
    } else {
        // Each line end starts an unmarked block: it is a line end of the note.
        const QString text = source->text();
        c.beginEditBlock();
        c.removeSelectedText();
        qsizetype from = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool end = i == text.size();
            const QChar ch = end ? QChar() : text[i];
            if (!end && ch != u'\n' && ch != u'\r' && ch != QChar::ParagraphSeparator)
                continue;
            c.insertText(text.mid(from, i - from));
            if (end)
                break;
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            c.insertBlock(QTextBlockFormat(), c.charFormat());
            from = i + 1;
        }
        c.endEditBlock();
        setTextCursor(c);
    }
    ensureCursorVisible();
}

void NoteEditor::keyPressEvent(QKeyEvent* e)
{
    if (isReadOnly())
        return QPlainTextEdit::keyPressEvent(e);
    QTextCursor c = textCursor();
    if (e->matches(QKeySequence::InsertParagraphSeparator) && inContinuation(c)) {
        c.beginEditBlock();
        c.removeSelectedText();
        c.insertBlock(QTextBlockFormat(), c.charFormat());
        c.endEditBlock();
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
    QPlainTextEdit::keyPressEvent(e);
}
