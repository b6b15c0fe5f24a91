// The note editor: a plain-text editor whose clipboard traffic is plain text
// only. Whatever else the clipboard or a drop offers (formatted text, Markdown,
// pictures) is ignored, and cut and copy put nothing but the text there.
#pragma once
#include <QPlainTextEdit>

class NoteEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
