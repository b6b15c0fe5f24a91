#include "ui/controls/NoteEditor.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

QMimeData* NoteEditor::createMimeDataFromSelection() const
{
    auto* data = new QMimeData; // handed to the clipboard or the drag, which own it
    data->setText(textCursor().selection().toPlainText());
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
    insertPlainText(source->text());
    ensureCursorVisible();
}
