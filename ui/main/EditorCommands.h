// The commands that work on the note in the editor: undo, the clipboard,
// delete, select all, delete all, Ctrl+Y, word wrap, and the date and time
// written with the user's patterns. They keep the Edit menu, the editor's
// context menu and the toolbar's buttons in step with the selection and the
// clipboard.
#pragma once
#include "core/datetime/DateStamp.h"
#include "core/storage/OptionsFile.h"

#include <QObject>
#include <functional>
#include <string>

class QAction;
class QKeyEvent;
class QPlainTextEdit;
class QToolButton;
class QWidget;

// The menu items and buttons whose state follows the editor.
struct EditorControls {
    QAction* undo = nullptr; // the Edit menu
    QAction* cut = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* deleteText = nullptr;
    QAction* contextCut = nullptr; // the editor's context menu
    QAction* contextCopy = nullptr;
    QAction* contextPaste = nullptr;
    QAction* contextDelete = nullptr;
    QAction* wordWrap = nullptr;   // the menu's check mark is the one truth
    QToolButton* cutButton = nullptr;
    QToolButton* copyButton = nullptr;
    QToolButton* pasteButton = nullptr;
    QToolButton* deleteButton = nullptr;
    QToolButton* wordWrapButton = nullptr;
};

class EditorCommands : public QObject {
    Q_OBJECT
public:
    // window is the parent of the dialogs; formats are the system's date and
    // time patterns and names; helpPath is the help file the date dialog opens.
    EditorCommands(QWidget* window, QPlainTextEdit* editor, Options& options, const FormatSettings& formats,
                   std::string helpPath);

    void setControls(const EditorControls& controls) { m_controls = controls; }

    // The commands that change the text do nothing while the editor is read-only
    // (a note that could not be read is shown so): some of them edit through a
    // cursor of their own, which a read-only editor would not stop.
    void undo();
    void cutText();
    void copyText();
    void pasteText();
    void deleteSelectedText();
    void selectAllText();
    void deleteAllText();
    // The menu item has already flipped its check mark.
    void wordWrapToggled();
    // The toolbar's toggle flipped itself; the menu's mark follows it.
    void wordWrapButtonClicked();
    void setWordWrap(bool on);
    bool wordWrap() const;

    void insertDate();
    void editDateFormat();

    // Enabling of the menus' items, set as each menu opens.
    void updateEditMenu();
    void updateContextMenu();
    // The toolbar's Cut, Copy, Delete (the selection) and Paste (the clipboard).
    void updateSelectionButtons();
    void updatePasteButton();

    // The editor's own keys: Shift+Insert pastes plain text, Ctrl+Y removes a
    // line. True when the key was used up.
    bool editorKeyPress(QKeyEvent* key);

    // The moment Insert Date and the date format sample write; tests fix it.
    std::function<Moment()> m_clock = currentMoment;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void deleteLineAtSelectionEnd();

    QWidget* m_window;
    QPlainTextEdit* m_editor;
    Options& m_options;
    FormatSettings m_formats;
    std::string m_helpPath;
    EditorControls m_controls;
};
