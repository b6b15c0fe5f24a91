// The main window: the tree of notes on the left, the selected note in the
// editor on the right, the toolbar, the status line with the note's path, the
// autosave and the tray icon. Handlers stay short: storage and rules live in
// the core units.
#pragma once
#include "app/NPaths.h"
#include "storage/NOptions.h"
#include "ui/main/NDateTime.h"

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
class TFFind;
class TNode;
class TNTreeCtrl;

// Private window messages, as custom event types with the same numbers.
constexpr QEvent::Type WM_TRAYICON = QEvent::Type(1124);
constexpr QEvent::Type WM_NODESELECTED = QEvent::Type(1125);

class TFMain : public QMainWindow {
    Q_OBJECT
public:
    // Args are the command-line arguments after the program's name; Formats are
    // the system's date and time patterns and names, read once at start.
    TFMain(const TDataLocations& Locations, TOptions& Options, const QStringList& Args,
           const TFormatSettings& Formats = TFormatSettings(), QWidget* Parent = nullptr);
    ~TFMain() override;

    TNTreeCtrl* TV = nullptr;
    QPlainTextEdit* RE = nullptr;
    QStatusBar* SB = nullptr;
    QWidget* Panel1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* TreeTimer = nullptr;  // expands the node hovered during a drag
    QTimer* TreeSTimer = nullptr; // scrolls the tree while a drag is at its edge
    TFFind* FFind = nullptr; // the find dialog, made right after this window

    QString StatusText() const;
    std::string NotePath(const TNode* Node) const;
    const TDataLocations& Locations() const { return L; }
    bool Closing() const { return FClosing; }

    // A close that may not be refused: the end of the session or a termination
    // signal. The note, the tree and the options are still saved.
    void ForceClose();

    // The note and tree operations the commands are built on.
    TNode* AddNote(TNode* Parent, const std::string& Caption);
    void LoadTree();
    void SaveTree();
    void LoadNoteText(const std::string& Path);
    void SaveNoteText(const std::string& Path); // throws ENoteFile

    // Command handlers.
    void New1Click();
    void Save1Click();
    void Rename1Click();
    void Exit1Click();
    void Contents1Click();
    void TrayIcon1Click();
    void Restore1Click();
    void Undo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Delete2Click();
    void SelectAll1Click();
    void WordWrap1Click();
    void ToolBar1Click();
    void Font1Click();
    void SetTreeFont1Click();
    void Timer1Timer();
    void Delete1Click();
    void DeleteAll1Click();
    void PrintSetup1Click();
    void PageSetup1Click();
    void Print1Click();
    void InsertDate1Click();
    void DateFormatClick();
    void Find1Click();
    void About1Click();

    // Drag and drop in the tree.
    void TreeNDragOver(QObject* Source, int X, int Y, bool& Accept, short& mCursor);
    void TreeNDragDrop(QObject* Source, int X, int Y, int Button, short mCursor);
    void TreeTimerTimer();
    void TreeSTimerTimer();

    // The one font dialog of the window, shared by the font commands and the
    // page setup. Its Apply button calls FontApply, which each command sets.
    QFontDialog* FontDialog = nullptr;
    std::function<void(const QFont&)> FontApply;

    // The moment Insert Date and the date format sample write; tests fix it.
    std::function<TMoment()> Clock = CurrentMoment;

protected:
    bool event(QEvent* E) override;
    void changeEvent(QEvent* E) override;
    void closeEvent(QCloseEvent* E) override;
    void showEvent(QShowEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;

private:
    void FormCreate(const QStringList& Args);
    void FormActivate();
    void FormDestroy();
    void CreateMenus();
    void CreateToolBar();
    void AddTrayIcon();
    void RemoveTrayIcon();
    void TVCurrentChanged(QTreeWidgetItem* Current, QTreeWidgetItem* Previous);
    bool TVChanging(TNode* Leaving);
    void TVChange();
    void NodeSelected();
    void TVEdited(TNode* Node, const QString& Text);
    void TVDeletion(TNode* Node);
    void RemoveNode(TNode* Node);
    void Edit1Click();
    void PM1Popup();
    void RESelectionChange();
    void UpdatePasteButton();
    bool REKeyDown(QKeyEvent* Key);
    void DeleteLineAtSelectionEnd();
    void ChooseFont(QWidget* Target);
    void CreateFontDialog();
    bool SaveCurrentNote(); // false when the save failed (the error has been shown)
    bool FileNameHeldByOtherNode(const std::string& Name, const TNode* Except) const;
    void SetWaitCursor(bool On);

    TDataLocations L;
    TOptions& Options;
    TFormatSettings FFormats;

    QSplitter* Splitter1 = nullptr;
    QLabel* SBText = nullptr;
    QMenu* File1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* PM1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* TrayPopup = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* Delete2 = nullptr;
    QAction* Cut2 = nullptr;
    QAction* Copy2 = nullptr;
    QAction* Paste2 = nullptr;
    QAction* Delete3 = nullptr;
    QAction* WordWrap1 = nullptr;
    QAction* TrayIcon1 = nullptr;
    QAction* ToolBar1 = nullptr;
    QToolButton* SpeedButton7 = nullptr;  // Copy
    QToolButton* SpeedButton8 = nullptr;  // Paste
    QToolButton* SpeedButton9 = nullptr;  // Cut
    QToolButton* SpeedButton10 = nullptr; // Delete
    QToolButton* SpeedButton13 = nullptr; // Word Wrap
    QSystemTrayIcon* Tray = nullptr;

    bool FClosing = false;
    bool FForcedClose = false;
    bool FNoteSaved = false;      // the close already saved the note
    bool FSwitching = false;      // a selection change of our own is under way
    // The node whose text the editor holds: the selected node once its load has
    // run; none after its removal. Only this text is ever saved into its file.
    TNode* FHeld = nullptr;
    bool FWaitCursor = false;
    bool FNoteCp1252 = false;     // the note in the editor was read as Windows-1252
    bool FTreeNeedsBackup = false; // the tree file was not read whole: keep its bytes before replacing it
    bool FMinimiseOnShow = false;  // "startmin": one minimise after the first showing
    bool FFirstShow = true;
    TNode* FExpandNode = nullptr; // the node the expand timer counts for
    bool FScrollUp = false;       // the direction of the drag's scrolling
};
