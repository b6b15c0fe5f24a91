#include "controls/NTextEdit.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

QMimeData* TNTextEdit::createMimeDataFromSelection() const
{
    auto* Data = new QMimeData; // handed to the clipboard or the drag, which own it
    Data->setText(textCursor().selection().toPlainText());
    return Data;
}

bool TNTextEdit::canInsertFromMimeData(const QMimeData* Source) const
{
    return Source && Source->hasText();
}

void TNTextEdit::insertFromMimeData(const QMimeData* Source)
{
    // Qt's own insertion would render Markdown offered first on the clipboard
    // and so lose its marks; the text is taken as it is.
    if (!Source || !Source->hasText())
        return;
    insertPlainText(Source->text());
    ensureCursorVisible();
}
