#include "ui/main/EditorCommands.h"

#include "core/platform/Encoding.h"
#include "ui/controls/NoteEditor.h"
#include "ui/dialogs/DateFormatDialog.h"
#include "ui/dialogs/QuestionBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBlock>
#include <QToolButton>

namespace {

bool clipboardHasText()
{
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    return clip && clip->hasText();
}

} // namespace

EditorCommands::EditorCommands(QWidget* window, QPlainTextEdit* editor, Options& options, const FormatSettings& formats,
                               std::string helpPath)
    : QObject(window), m_window(window), m_editor(editor), m_options(options), m_formats(formats),
      m_helpPath(std::move(helpPath))
{
    m_editor->installEventFilter(this);
    connect(m_editor, &QPlainTextEdit::selectionChanged, this, &EditorCommands::updateSelectionButtons);
}

void EditorCommands::undo()
{
    if (m_editor->isReadOnly())
        return;
    m_editor->undo();
}

void EditorCommands::cutText()
{
    if (m_editor->isReadOnly())
        return;
    m_editor->cut();
    updatePasteButton();
}

void EditorCommands::copyText()
{
    m_editor->copy();
    updatePasteButton();
}

void EditorCommands::pasteText()
{
    if (m_editor->isReadOnly())
        return;
    // The editor takes the clipboard's plain text only.
    m_editor->paste();
}

void EditorCommands::deleteSelectedText()
{
    if (m_editor->isReadOnly())
        return;
    m_editor->textCursor().removeSelectedText();
    updatePasteButton();
}

void EditorCommands::selectAllText()
{
    m_editor->selectAll();
}

void EditorCommands::deleteAllText()
{
    if (m_editor->isReadOnly())
        return;
    QuestionBox box(m_window);
    box.m_host = m_window;
    box.setWindowTitle(tr("Quillet - Delete All"));
    box.m_question->setText(tr("Delete all text in the file?"));
    if (box.exec() != 1)
        return;
    // Emptied but not modified: the autosave leaves the file alone, and the
    // empty note reaches it at the next switch, Save, print or exit.
    m_editor->clear();
    m_editor->document()->setModified(false);
}

void EditorCommands::wordWrapToggled()
{
    const bool on = m_controls.wordWrap->isChecked();
    m_editor->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_controls.wordWrapButton->setChecked(on);
}

void EditorCommands::wordWrapButtonClicked()
{
    m_controls.wordWrap->setChecked(!m_controls.wordWrap->isChecked());
    wordWrapToggled();
}

void EditorCommands::setWordWrap(bool on)
{
    m_controls.wordWrap->setChecked(on);
    wordWrapToggled();
}

bool EditorCommands::wordWrap() const
{
    return m_controls.wordWrap->isChecked();
}

void EditorCommands::insertDate()
{
    if (m_editor->isReadOnly())
        return;
    const Moment now = m_clock();
    // Blanks at the ends of a pattern show in the sample only; they are
    // dropped here for good, so the options file keeps the trimmed patterns.
    m_options.datePattern = trimPattern(m_options.datePattern);
    m_options.timePattern = trimPattern(m_options.timePattern);
    std::string text;
    if (m_options.insertMode == 0 || m_options.insertMode == 2)
        text = formatStamp(m_options.datePattern, now, m_formats) + " ";
    if (m_options.insertMode == 1 || m_options.insertMode == 2)
        text += formatStamp(m_options.timePattern, now, m_formats) + " ";

    m_editor->setFocus();
    // A selection is not replaced: the text goes in before it.
    QTextCursor c = m_editor->textCursor();
    c.setPosition(c.selectionStart());
    m_editor->setTextCursor(c);
    if (text.empty())
        return;
    // One step of the undo history, which Undo takes back alone.
    insertNoteText(c, bytesToScreen(text));
    m_editor->setTextCursor(c);
}

void EditorCommands::editDateFormat()
{
    DateFormatDialog dlg(m_window, m_formats, m_clock, m_helpPath);
    dlg.m_dateEdit->setText(bytesToScreen(m_options.datePattern));
    dlg.m_timeEdit->setText(bytesToScreen(m_options.timePattern));
    QRadioButton* const modes[] = {dlg.m_insertDateRadio, dlg.m_insertTimeRadio, dlg.m_insertBothRadio};
    if (m_options.insertMode <= 2)
        modes[m_options.insertMode]->setChecked(true);
    dlg.updateSample();
    dlg.m_host = m_window; // centred over the window, then kept on the desktop, as it opens
    if (dlg.exec() != 1)
        return;
    // A pattern the user left as it was keeps its bytes.
    auto read = [](const QLineEdit* edit, const std::string& was) {
        return edit->text() == bytesToScreen(was) ? was : screenToBytes(edit->text());
    };
    m_options.datePattern = read(dlg.m_dateEdit, m_options.datePattern);
    m_options.timePattern = read(dlg.m_timeEdit, m_options.timePattern);
    for (uint8_t mode = 0; mode < 3; ++mode)
        if (modes[mode]->isChecked()) {
            m_options.insertMode = mode;
            break;
        }
}

void EditorCommands::updateEditMenu()
{
    const bool selection = m_editor->textCursor().hasSelection();
    m_controls.undo->setEnabled(m_editor->document()->isUndoAvailable());
    m_controls.cut->setEnabled(selection);
    m_controls.copy->setEnabled(selection);
    m_controls.deleteText->setEnabled(selection);
    m_controls.paste->setEnabled(clipboardHasText());
}

void EditorCommands::updateContextMenu()
{
    const bool selection = m_editor->textCursor().hasSelection();
    m_controls.contextCut->setEnabled(selection);
    m_controls.contextCopy->setEnabled(selection);
    m_controls.contextDelete->setEnabled(selection);
    m_controls.contextPaste->setEnabled(clipboardHasText());
}

void EditorCommands::updateSelectionButtons()
{
    if (!m_controls.cutButton)
        return; // the toolbar is not made yet
    const bool selection = m_editor->textCursor().hasSelection();
    m_controls.cutButton->setEnabled(selection);
    m_controls.copyButton->setEnabled(selection);
    m_controls.deleteButton->setEnabled(selection);
}

void EditorCommands::updatePasteButton()
{
    m_controls.pasteButton->setEnabled(clipboardHasText());
}

bool EditorCommands::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_editor && e->type() == QEvent::KeyPress)
        return editorKeyPress(static_cast<QKeyEvent*>(e));
    return QObject::eventFilter(watched, e);
}

bool EditorCommands::editorKeyPress(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Insert && (key->modifiers() & Qt::ShiftModifier)) {
        pasteText();
        return true; // the editor's own Shift+Insert paste must not run too
    }
    if (key->key() == Qt::Key_Y && (key->modifiers() & Qt::ControlModifier))
        deleteLineAtSelectionEnd(); // the key goes on to the editor afterwards
    return false;
}

void EditorCommands::deleteLineAtSelectionEnd()
{
    if (m_editor->isReadOnly())
        return;
    QTextDocument* doc = m_editor->document();
    const QTextCursor sel = m_editor->textCursor();
    QTextBlock block = doc->findBlock(sel.selectionEnd());
    if (!block.isValid() || doc->isEmpty())
        return;
    // A long line held as several blocks goes whole.
    QTextBlock first = block;
    while (continuesLine(first) && first.previous().isValid())
        first = first.previous();
    while (continuesLine(block.next()))
        block = block.next();
    QTextCursor c(first);
    if (block.next().isValid()) {
        // The line with the break that ends it.
        c.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else {
        // The last line: only its text; the break before it stays.
        c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    }
    if (!c.hasSelection())
        return; // an empty last line: nothing to remove
    // One step of the undo history: Undo brings the line back.
    c.removeSelectedText();
}
