// The main window: the tree of notes on the left, the selected note in the
// editor on the right, the toolbar, the status line with the note's path, the
// autosave and the tray icon. Handlers stay short: storage and rules live in
// the core units.
#pragma once
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/datetime/DateStamp.h"

#include <QEvent>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <string>

class QAction;
class QFontDialog;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class QTreeWidgetItem;
class FindDialog;
class NoteNode;
class NoteTree;

// Private window messages, as custom event types with the same numbers.
constexpr QEvent::Type TrayIconEventType = QEvent::Type(1124);
constexpr QEvent::Type NoteSelectedEventType = QEvent::Type(1125);

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Args are the command-line arguments after the program's name; Formats are
    // the system's date and time patterns and names, read once at start.
    MainWindow(const DataLocations& locations, Options& options, const QStringList& args,
           const FormatSettings& formats = FormatSettings(), QWidget* parent = nullptr);
    ~MainWindow() override;

    NoteTree* m_tree = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QWidget* m_toolBar = nullptr;
    QTimer* m_autosaveTimer = nullptr;
    QTimer* m_expandTimer = nullptr;  // expands the node hovered during a drag
    QTimer* m_scrollTimer = nullptr; // scrolls the tree while a drag is at its edge
    FindDialog* m_findDialog = nullptr; // the find dialog, made right after this window

    QString statusText() const;
    std::string notePath(const NoteNode* node) const;
    const DataLocations& locations() const { return m_locations; }
    bool closing() const { return m_closing; }

    // A close that may not be refused: the end of the session or a termination
    // signal. The note, the tree and the options are still saved.
    void forceClose();

    // The note and tree operations the commands are built on.
    NoteNode* addNote(NoteNode* parent, const std::string& caption);
    void loadTree();
    void saveTree();
    void loadNoteText(const std::string& path);
    void saveNoteText(const std::string& path); // throws NoteFileError

    // Command handlers.
    void newNote();
    void saveNote();
    void renameNote();
    void exitProgram();
    void showHelpContents();
    void toggleTrayIcon();
    void restoreFromTray();
    void undo();
    void cutText();
    void copyText();
    void pasteText();
    void deleteSelectedText();
    void selectAllText();
    void toggleWordWrap();
    void toggleToolBar();
    void chooseTextFont();
    void chooseTreeFont();
    void autosave();
    void deleteNote();
    void deleteAllText();
    void printerSetup();
    void pageSetup();
    void printNote();
    void insertDate();
    void editDateFormat();
    void showFindDialog();
    void showAbout();

    // Drag and drop in the tree.
    void treeDragOver(QObject* source, int x, int y, bool& accept, short& cursor);
    void treeDrop(QObject* source, int x, int y, int button, short cursor);
    void expandHoveredNode();
    void scrollTreeStep();

    // The one font dialog of the window, shared by the font commands and the
    // page setup. Its Apply button calls m_fontApply, which each command sets.
    QFontDialog* m_fontDialog = nullptr;
    std::function<void(const QFont&)> m_fontApply;

    // The moment Insert Date and the date format sample write; tests fix it.
    std::function<Moment()> m_clock = currentMoment;

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void setUpFromOptions(const QStringList& args);
    void refreshEditCommands();
    void saveStateAtClose();
    void createMenus();
    void createToolBar();
    void addTrayIcon();
    void removeTrayIcon();
    void currentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    bool leaveNote(NoteNode* leaving);
    void postNoteSelected();
    void showSelectedNote();
    void captionEdited(NoteNode* node, const QString& text);
    void forgetDeletedNode(NoteNode* node);
    void removeNode(NoteNode* node);
    void updateEditMenu();
    void updateEditorMenu();
    void editorSelectionChanged();
    void updatePasteButton();
    bool editorKeyPress(QKeyEvent* key);
    void deleteLineAtSelectionEnd();
    void chooseFont(QWidget* target);
    void createFontDialog();
    bool saveCurrentNote(); // false when the save failed (the error has been shown)
    bool fileNameHeldByOtherNode(const std::string& name, const NoteNode* except) const;
    void setWaitCursor(bool on);

    DataLocations m_locations;
    Options& m_options;
    FormatSettings m_formats;

    QSplitter* m_splitter = nullptr;
    QLabel* m_statusLabel = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_editorMenu = nullptr;
    QMenu* m_treeMenu = nullptr;
    QMenu* m_trayMenu = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_cutAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_deleteTextAction = nullptr;
    QAction* m_editorCutAction = nullptr;
    QAction* m_editorCopyAction = nullptr;
    QAction* m_editorPasteAction = nullptr;
    QAction* m_editorDeleteAction = nullptr;
    QAction* m_wordWrapAction = nullptr;
    QAction* m_trayIconAction = nullptr;
    QAction* m_toolBarAction = nullptr;
    QToolButton* m_copyButton = nullptr;  // Copy
    QToolButton* m_pasteButton = nullptr;  // Paste
    QToolButton* m_cutButton = nullptr;  // Cut
    QToolButton* m_deleteButton = nullptr; // Delete
    QToolButton* m_wordWrapButton = nullptr; // Word Wrap
    QSystemTrayIcon* m_trayIcon = nullptr;

    bool m_closing = false;
    bool m_forcedClose = false;
    bool m_noteSaved = false;      // the close already saved the note
    bool m_switching = false;      // a selection change of our own is under way
    // The node whose text the editor holds: the selected node once its load has
    // run; none after its removal. Only this text is ever saved into its file.
    NoteNode* m_heldNode = nullptr;
    bool m_waitCursor = false;
    bool m_noteIsCp1252 = false;     // the note in the editor was read as Windows-1252
    bool m_treeNeedsBackup = false; // the tree file was not read whole: keep its bytes before replacing it
    bool m_minimiseOnShow = false;  // "startmin": one minimise after the first showing
    bool m_firstShow = true;
    NoteNode* m_expandNode = nullptr; // the node the expand timer counts for
    bool m_scrollUp = false;       // the direction of the drag's scrolling
};
