// The main window: the tree of notes on the left, the selected note in the
// editor on the right, the toolbar, the status line with the note's path and
// the menus. It builds the controls and wires them to the parts that do the
// work: the note session (which note the editor holds, saving and loading),
// the tree commands with drag and drop, the editor commands, printing, the
// font dialog and the tray icon. It also restores its state from the options
// and writes it back when it closes.
#pragma once
#include "core/datetime/DateStamp.h"
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"

#include <QMainWindow>
#include <QStringList>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTimer;
class EditorCommands;
struct EditorControls;
class FindDialog;
class FontChooser;
class NoteSession;
class NotebookSync;
class NoteTree;
class PrintCommands;
class TrayController;
class TreeCommands;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // args are the command-line arguments after the program's name; formats are
    // the system's date and time patterns and names, read once at start.
    MainWindow(const DataLocations& locations, Options& options, const QStringList& args,
               const FormatSettings& formats = FormatSettings(), QWidget* parent = nullptr);
    ~MainWindow() override;

    NoteTree* m_tree = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QWidget* m_toolBar = nullptr;
    QTimer* m_autosaveTimer = nullptr;
    QTimer* m_expandTimer = nullptr;    // expands the node hovered during a drag
    QTimer* m_scrollTimer = nullptr;    // scrolls the tree while a drag is at its edge
    FindDialog* m_findDialog = nullptr; // the find dialog, made right after this window

    NoteSession* noteSession() const { return m_session; }
    NotebookSync* notebookSync() const { return m_sync; }
    TreeCommands* treeCommands() const { return m_treeCommands; }
    EditorCommands* editorCommands() const { return m_editorCommands; }
    PrintCommands* printCommands() const { return m_printCommands; }
    FontChooser* fontChooser() const { return m_fonts; }

    QString statusText() const;
    const DataLocations& locations() const { return m_locations; }
    bool closing() const;
    // The notebook could not be written and was opened read-only: nothing may be saved.
    bool notebookReadOnly() const;

    // A close that may not be refused: the end of the session or a termination
    // signal. The note, the tree and the options are still saved; what cannot
    // be is reported on stderr, never in a box, and the note's text is rescued.
    void forceClose();
    bool forcedClose() const { return m_forcedClose; }

    // Writes the note (at a close that may not be refused), the tree and the
    // window's state into the options; runs once, at the latest when the window
    // is destroyed. False when the note or, at a forced close, the tree could
    // not be saved where it belongs (what happened is on stderr).
    bool saveStateAtClose();

    // Brings the window back from the tray or the task bar (a later start of
    // the program on the same notebook asks for this).
    void bringToFront();

    // The window's own commands.
    void saveNote();
    void exitProgram();
    void showHelpContents();
    void showFindDialog();
    // Find Next without the dialog: the search the find dialog holds, with
    // its options; the dialog opens when it holds no text yet.
    void findNext();
    void showAbout();
    void toggleToolBar();

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void createMenus(EditorControls& controls);
    void createToolBar(EditorControls& controls);
    void setUpFromOptions(const QStringList& args);
    void refreshEditCommands();
    void noteFrameMargins();

    DataLocations m_locations;
    Options& m_options;

    QSplitter* m_splitter = nullptr;
    QLabel* m_statusLabel = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_editorMenu = nullptr;
    QMenu* m_treeMenu = nullptr;
    QMenu* m_trayMenu = nullptr;
    QAction* m_wordWrapAction = nullptr;
    QAction* m_trayIconAction = nullptr;
    QAction* m_toolBarAction = nullptr;
    QAction* m_findNextAction = nullptr;

    NoteSession* m_session = nullptr;
    NotebookSync* m_sync = nullptr;
    TreeCommands* m_treeCommands = nullptr;
    EditorCommands* m_editorCommands = nullptr;
    FontChooser* m_fonts = nullptr;
    PrintCommands* m_printCommands = nullptr;
    TrayController* m_tray = nullptr;

    bool m_forcedClose = false;
    bool m_noteSaved = false;      // the close already saved the note
    bool m_stateSaved = false;     // saveStateAtClose has run
    bool m_minimiseOnShow = false; // "startmin": one minimise once the window is first framed
    bool m_firstShow = true;
    // The window manager's frame as last known: Qt may take a window shown
    // again for unframed until it moves, while the frame is there all along.
    QMargins m_frameMargins;
};
