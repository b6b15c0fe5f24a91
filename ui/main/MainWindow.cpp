#include "ui/main/MainWindow.h"

#include "core/storage/RescueFile.h"
#include "core/storage/TreeFile.h"

#include "core/about/AboutTexts.h"
#include "core/layout/DesktopFit.h"
#include "core/platform/Encoding.h"
#include "core/storage/RescueFile.h"
#include "core/storage/TreeFile.h"
#include "ui/Accessibility.h"
#include "core/platform/MemoryReserve.h"
#include "ui/controls/NoteEditor.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/FindDialog.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/main/EditorCommands.h"
#include "ui/main/FontChooser.h"
#include "ui/main/NoteSession.h"
#include "ui/main/NotebookSync.h"
#include "ui/main/PrintCommands.h"
#include "ui/main/TrayController.h"
#include "ui/main/TreeCommands.h"
#include "ui/Pictures.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int autosaveInterval = 600000; // ten minutes
constexpr int toolBarHeight = 25;
constexpr int findMessageTime = 5000; // ms a Find Next without the dialog shows what it did not find

// Adds a menu item whose triggering calls handler on receiver.
template <class Receiver>
QAction* addItem(QMenu* menu, const char* name, const QString& caption, Receiver* receiver, void (Receiver::*handler)(),
                 bool checkable = false)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    QObject::connect(a, &QAction::triggered, receiver, handler);
    return a;
}

// Adds a toolbar button at left whose click calls handler on receiver.
template <class Receiver>
QToolButton* addButton(QWidget* bar, int left, const char* name, const QString& hint, const char* picture,
                       Receiver* receiver, void (Receiver::*handler)())
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    b->setGeometry(left, 2, 23, 22);
    b->setIconSize(QSize(16, 16));
    b->setToolTip(hint);
    // The button shows only its picture: a screen reader says the hint.
    b->setAccessibleName(hint);
    // The enabled and disabled looks of Cut, Copy, Paste and Delete have pictures of their own.
    b->setIcon(pictureIcon(QStringLiteral(":/toolbar/%1.xpm").arg(QLatin1String(picture)),
                           QStringLiteral(":/toolbar/%1_off.xpm").arg(QLatin1String(picture))));
    QObject::connect(b, &QToolButton::clicked, receiver, handler);
    return b;
}

QKeySequence ctrl(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

// Gives a command its key, shown beside the item in every menu. The key works
// anywhere in the window, since the editor and the tree take none of these
// keys for themselves.
void addKey(QAction* action, const QKeySequence& key)
{
    action->setShortcut(key);
    action->setShortcutVisibleInContextMenu(true);
}

// Delete removes a note only while the tree has the focus: everywhere else,
// the caption being edited included, the key deletes text.
void addTreeKey(QAction* action, QWidget* tree)
{
    addKey(action, QKeySequence(Qt::Key_Delete));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (tree)
        tree->addAction(action);
}

} // namespace

MainWindow::MainWindow(const DataLocations& locations, Options& options, const QStringList& args,
                       const FormatSettings& formats, QWidget* parent)
    : QMainWindow(parent), m_locations(locations), m_options(options)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::fromLatin1(appTitle));
    setWindowIcon(programIcon());
    QFont design(QStringLiteral("MS Sans Serif"));
    design.setPointSize(8);
    setFont(design);
    resize(783, 540);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QWidget(central);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setAccessibleName(tr("Tool Bar"));
    m_toolBar->setFixedHeight(toolBarHeight);
    layout->addWidget(m_toolBar);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setHandleWidth(SplitterWidth);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setOpaqueResize(true);
    m_tree = new NoteTree(m_splitter);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setAccessibleName(tr("Notes"));
    m_editor = new NoteEditor(m_splitter);
    m_editor->setObjectName(QStringLiteral("editor"));
    m_editor->setAccessibleName(tr("Note text"));
    m_editor->setTabChangesFocus(false);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont editorDesign(QStringLiteral("Courier New"));
    editorDesign.setPixelSize(13);
    m_editor->setFont(editorDesign);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter, 1);
    setCentralWidget(central);

    m_statusBar = statusBar();
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setFixedHeight(19);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setAccessibleName(tr("Status line"));
    m_statusLabel = new QLabel(m_statusBar);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusBar->addWidget(m_statusLabel, 1);

    m_session = new NoteSession(this, m_tree, m_editor, m_statusLabel, m_locations);
    m_sync = new NotebookSync(this, m_session, m_tree);
    m_treeCommands = new TreeCommands(this, m_tree, m_session);
    m_editorCommands = new EditorCommands(this, m_editor, m_options, formats, m_locations.helpPath);
    m_fonts = new FontChooser(this);
    m_printCommands = new PrintCommands(this, m_tree, m_session, m_editor, m_options, m_fonts);
    m_expandTimer = m_treeCommands->expandTimer();
    m_scrollTimer = m_treeCommands->scrollTimer();

    EditorControls controls;
    createMenus(controls);
    createToolBar(controls);
    m_editorCommands->setControls(controls);

    m_autosaveTimer = new QTimer(this);
    m_autosaveTimer->setObjectName(QStringLiteral("autosaveTimer"));
    m_autosaveTimer->setInterval(autosaveInterval);
    connect(m_autosaveTimer, &QTimer::timeout, m_session, &NoteSession::autosave);
    m_autosaveTimer->start();
    m_tree->m_contextMenu = m_treeMenu; // a right click selects the node under the pointer first
    connect(m_editor, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        m_editorCommands->updateContextMenu();
        m_editorMenu->popup(m_editor->viewport()->mapToGlobal(p));
    });

    // A failed allocation that ends a command: the held note's text is kept.
    setAllocationFailureHandler([session = m_session] {
        if (NoteNode* held = session->heldNode())
            session->rescueAfterAllocationFailure(session->notePath(held));
    });

    setUpFromOptions(args);
}

MainWindow::~MainWindow()
{
    setAllocationFailureHandler({});
    saveStateAtClose();
}

void MainWindow::createMenus(EditorControls& controls)
{
    TreeCommands* tree = m_treeCommands;
    EditorCommands* edit = m_editorCommands;
    PrintCommands* print = m_printCommands;

    // The keys are the usual ones; none of them is a key the editor or the
    // tree uses itself (see addKey).
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    addKey(addItem(file, "newAction", tr("New"), tree, &TreeCommands::newNote), ctrl(Qt::Key_N));
    addKey(addItem(file, "saveAction", tr("Save"), this, &MainWindow::saveNote), ctrl(Qt::Key_S));
    addKey(addItem(file, "renameAction", tr("Rename"), tree, &TreeCommands::renameNote), Qt::Key_F2);
    file->addSeparator();
    addTreeKey(addItem(file, "deleteNoteAction", tr("Delete"), tree, &TreeCommands::deleteNote), m_tree);
    file->addSeparator();
    addItem(file, "printerSetupAction", tr("Printer Setup..."), print, &PrintCommands::printerSetup);
    addItem(file, "pageSetupAction", tr("Page Setup..."), print, &PrintCommands::pageSetup);
    addKey(addItem(file, "printAction", tr("Print"), print, &PrintCommands::printNote), ctrl(Qt::Key_P));
    addKey(addItem(file, "printPreviewAction", tr("Print Preview"), print, &PrintCommands::printPreview),
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    file->addSeparator();
    addKey(addItem(file, "exitAction", tr("E&xit"), this, &MainWindow::exitProgram), ctrl(Qt::Key_Q));

    m_editMenu = menuBar()->addMenu(tr("&Edit"));
    m_editMenu->setObjectName(QStringLiteral("editMenu"));
    controls.undo = addItem(m_editMenu, "undoAction", tr("Undo"), edit, &EditorCommands::undo);
    m_editMenu->addSeparator();
    controls.cut = addItem(m_editMenu, "cutAction", tr("Cut"), edit, &EditorCommands::cutText);
    controls.copy = addItem(m_editMenu, "copyAction", tr("Copy"), edit, &EditorCommands::copyText);
    controls.paste = addItem(m_editMenu, "pasteAction", tr("Paste"), edit, &EditorCommands::pasteText);
    controls.deleteText = addItem(m_editMenu, "deleteTextAction", tr("Delete"), edit, &EditorCommands::deleteSelectedText);
    m_editMenu->addSeparator();
    addItem(m_editMenu, "selectAllAction", tr("Select All"), edit, &EditorCommands::selectAllText);
    addItem(m_editMenu, "deleteAllAction", tr("Delete All"), edit, &EditorCommands::deleteAllText);
    m_editMenu->addSeparator();
    addItem(m_editMenu, "insertDateAction", tr("Insert Date"), edit, &EditorCommands::insertDate);
    connect(m_editMenu, &QMenu::aboutToShow, edit, &EditorCommands::updateEditMenu);

    QMenu* search = menuBar()->addMenu(tr("&Search"));
    search->setObjectName(QStringLiteral("searchMenu"));
    addKey(addItem(search, "findAction", tr("Find..."), this, &MainWindow::showFindDialog), ctrl(Qt::Key_F));
    m_findNextAction = addItem(search, "findNextAction", tr("Find Next"), this, &MainWindow::findNext);
    addKey(m_findNextAction, Qt::Key_F3);

    QMenu* view = menuBar()->addMenu(tr("&Options"));
    view->setObjectName(QStringLiteral("optionsMenu"));
    QAction* treeFont = view->addAction(tr("&Tree Font..."));
    treeFont->setObjectName(QStringLiteral("treeFontAction"));
    connect(treeFont, &QAction::triggered, this, [this] { m_fonts->choose(m_tree); });
    QAction* textFont = view->addAction(tr("T&ext Font..."));
    textFont->setObjectName(QStringLiteral("textFontAction"));
    connect(textFont, &QAction::triggered, this, [this] { m_fonts->choose(m_editor); });
    m_wordWrapAction = controls.wordWrap
        = addItem(view, "wordWrapAction", tr("Word Wrap"), edit, &EditorCommands::wordWrapToggled, true);
    addItem(view, "dateFormatAction", tr("Date Format..."), edit, &EditorCommands::editDateFormat);
    m_trayIconAction = view->addAction(tr("Tray Icon"));
    m_trayIconAction->setObjectName(QStringLiteral("trayIconAction"));
    m_trayIconAction->setCheckable(true);
    m_toolBarAction = addItem(view, "toolBarAction", tr("Tool Bar"), this, &MainWindow::toggleToolBar, true);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    addKey(addItem(help, "contentsAction", tr("Contents"), this, &MainWindow::showHelpContents), Qt::Key_F1);
    addItem(help, "aboutAction", tr("About..."), this, &MainWindow::showAbout);

    m_editorMenu = new QMenu(this);
    m_editorMenu->setObjectName(QStringLiteral("editorMenu"));
    controls.contextCut = addItem(m_editorMenu, "editorCutAction", tr("Cut"), edit, &EditorCommands::cutText);
    controls.contextCopy = addItem(m_editorMenu, "editorCopyAction", tr("Copy"), edit, &EditorCommands::copyText);
    controls.contextPaste = addItem(m_editorMenu, "editorPasteAction", tr("Paste"), edit, &EditorCommands::pasteText);
    m_editorMenu->addSeparator();
    controls.contextDelete
        = addItem(m_editorMenu, "editorDeleteAction", tr("Delete"), edit, &EditorCommands::deleteSelectedText);
    addItem(m_editorMenu, "editorSelectAllAction", tr("Select All"), edit, &EditorCommands::selectAllText);

    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName(QStringLiteral("treeMenu"));
    // The same keys are shown here; a menu that is not open takes no key, so
    // they stay the File menu's.
    addKey(addItem(m_treeMenu, "treeNewAction", tr("New"), tree, &TreeCommands::newNote), ctrl(Qt::Key_N));
    addKey(addItem(m_treeMenu, "treeRenameAction", tr("Rename"), tree, &TreeCommands::renameNote), Qt::Key_F2);
    m_treeMenu->addSeparator();
    addTreeKey(addItem(m_treeMenu, "treeDeleteAction", tr("Delete"), tree, &TreeCommands::deleteNote), nullptr);

    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("trayMenu"));
    m_tray = new TrayController(this, m_trayMenu, m_trayIconAction);
    addItem(m_trayMenu, "restoreAction", tr("Restore"), m_tray, &TrayController::restoreWindow);
    m_trayMenu->addSeparator();
    addItem(m_trayMenu, "trayExitAction", tr("E&xit"), this, &MainWindow::exitProgram);
    connect(m_trayIconAction, &QAction::triggered, this, [this] {
        // The action has already flipped its check mark.
        m_options.trayIcon = m_trayIconAction->isChecked();
        m_tray->toggled();
    });
}

void MainWindow::createToolBar(EditorControls& controls)
{
    TreeCommands* tree = m_treeCommands;
    EditorCommands* edit = m_editorCommands;
    addButton(m_toolBar, 3, "newButton", tr("New File"), "new", tree, &TreeCommands::newNote);
    addButton(m_toolBar, 26, "saveButton", tr("Save"), "save", this, &MainWindow::saveNote);
    addButton(m_toolBar, 49, "deleteNoteButton", tr("Delete File"), "deletefile", tree, &TreeCommands::deleteNote);
    addButton(m_toolBar, 72, "printButton", tr("Print"), "print", m_printCommands, &PrintCommands::printNote);
    controls.cutButton = addButton(m_toolBar, 100, "cutButton", tr("Cut"), "cut", edit, &EditorCommands::cutText);
    controls.copyButton = addButton(m_toolBar, 123, "copyButton", tr("Copy"), "copy", edit, &EditorCommands::copyText);
    controls.pasteButton = addButton(m_toolBar, 146, "pasteButton", tr("Paste"), "paste", edit, &EditorCommands::pasteText);
    controls.deleteButton
        = addButton(m_toolBar, 169, "deleteButton", tr("Delete"), "delete", edit, &EditorCommands::deleteSelectedText);
    addButton(m_toolBar, 197, "findButton", tr("Find Text"), "find", this, &MainWindow::showFindDialog);
    controls.wordWrapButton = addButton(m_toolBar, 225, "wordWrapButton", tr("Word Wrap"), "wordwrap", edit,
                                        &EditorCommands::wordWrapButtonClicked);
    controls.wordWrapButton->setCheckable(true);
    addButton(m_toolBar, 254, "helpButton", tr("Help"), "help", this, &MainWindow::showHelpContents);
}

void MainWindow::setUpFromOptions(const QStringList& args)
{
    // Only the first argument counts, and "startmin" anywhere in it.
    m_minimiseOnShow = !args.isEmpty() && args.first().toLower().contains(QLatin1String("startmin"));

    fitRectToDesktop(m_options.windowRect, virtualDesktop());
    move(m_options.windowRect.left, m_options.windowRect.top);
    resize(m_options.windowRect.width(), m_options.windowRect.height());
    // The stored tree width is fitted to the window (whatever the options file
    // held, the editor stays usable), and the fitted width is the one kept.
    const int width = m_options.windowRect.width();
    m_options.treeWidth = fitTreeWidth(m_options.treeWidth, width);
    m_splitter->setSizes({m_options.treeWidth, std::max(1, width - m_options.treeWidth - SplitterWidth)});

    m_editor->setFont(makeFont(m_options.textFontName, m_options.textFontSize, m_options.textFontStyle));
    if (!m_options.treeFontName.empty())
        m_tree->setFont(makeFont(m_options.treeFontName, m_options.treeFontSize, m_options.treeFontStyle));

    m_trayIconAction->setChecked(m_options.trayIcon);
    if (m_options.trayIcon)
        m_tray->show();
    m_editorCommands->setWordWrap(m_options.wordWrap);
    m_toolBarAction->setChecked(m_options.toolBar);
    m_toolBar->setVisible(m_options.toolBar);

    m_session->setClosing(false);
    m_session->loadTree();
    m_sync->startUp();
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // The toolbar's states start right even where the desktop never activates the window.
    refreshEditCommands();
    if (m_session->readOnly()) {
        // Told once, without stopping the window; also on the log, for a run without a screen.
        qWarning("%s", m_session->readOnlyReason().c_str());
        auto* box = new QMessageBox(QMessageBox::Warning, QString::fromLatin1(appTitle),
                                    bytesToScreen(m_session->readOnlyReason()), QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("readOnlyBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    // The stored bounds are the outer bounds, but the window manager frames the
    // window only after it is shown: the client size is corrected as soon as
    // the frame is known. "startmin" minimises the window only then: a move or
    // resize of a minimised window shows it again, and a minimise asked for
    // before the window manager has taken the window is lost. With the tray
    // icon shown the window goes straight into the tray, as a minimised one
    // would: a window minimised by the program itself carries the iconic
    // start state, and the X window manager may take it for one to show
    // minimised again at the next restore.
    whenFramedOrNever(this, [this] {
        const QMargins frame = frameMargins(this);
        resize(m_options.windowRect.width() - frame.left() - frame.right(),
               m_options.windowRect.height() - frame.top() - frame.bottom());
        move(m_options.windowRect.left, m_options.windowRect.top);
        if (m_minimiseOnShow) {
            m_minimiseOnShow = false;
            // A Wayland compositor draws the frame with the window (or Qt
            // draws it), so the frame is known at once; it takes the minimise
            // only once it shows the window.
            whenShown(this, [this] {
                if (m_tray->hidesMinimisedWindow())
                    hide();
                else
                    setWindowState(windowState() | Qt::WindowMinimized);
            });
        }
    });
}

void MainWindow::refreshEditCommands()
{
    m_editorCommands->updatePasteButton();
    m_editorCommands->updateSelectionButtons();
}

bool MainWindow::saveStateAtClose()
{
    if (m_stateSaved)
        return true;
    m_stateSaved = true;
    m_session->setClosing(true);
    bool kept = m_noteSaved || m_session->saveAtClose();
    noteFrameMargins();
    const QRect r = geometry().marginsAdded(m_frameMargins);
    m_options.windowRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    m_options.treeWidth = m_tree->width();
    readFont(m_editor->font(), m_options.textFontName, m_options.textFontSize, m_options.textFontStyle);
    readFont(m_tree->font(), m_options.treeFontName, m_options.treeFontSize, m_options.treeFontStyle);
    m_options.wordWrap = m_editorCommands->wordWrap();
    m_options.trayIcon = m_trayIconAction->isChecked();
    m_options.toolBar = m_toolBarAction->isChecked();
    if (const auto problem = m_session->saveTree()) {
        // Only a close that could not be refused gets here with a failing
        // save: the tree goes to a rescue file, named at the next start.
        std::fprintf(stderr, "Quillet: %s\n", problem->c_str());
        kept = false;
        try {
            const std::string rescue = rescueTree(m_locations.notebookDir, encodeTree(m_tree->rows()), std::time(nullptr));
            std::fprintf(stderr, "Quillet: the tree of notes was saved in %s\n", rescue.c_str());
        } catch (const RescueFileError& e) {
            std::fprintf(stderr, "Quillet: %s\n", e.what());
        }
    }
    if (m_trayIconAction->isChecked())
        m_tray->hide();
    // Tearing the tree down removes every node; no note file is touched.
    m_tree->blockSignals(true);
    return kept;
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // A close the user asked for keeps the window open when the note cannot be
    // saved, so nothing typed is lost; a forced close ends all the same.
    if (!m_forcedClose) {
        if (m_session->saveCurrentNote())
            m_noteSaved = true;
        else if (!m_forcedClose) { // a forced close may have come while the error box was open
            e->ignore();
            return;
        }
        // The tree too: every node added, renamed or moved would be lost with it.
        if (const auto problem = m_session->saveTree(); problem && !m_forcedClose) {
            showErrorBox(this, bytesToScreen(*problem)
                                   + tr("\n\nThe tree of notes could not be saved, so Quillet stays open. Make room "
                                        "or correct the problem, then exit again."));
            if (!m_forcedClose) {
                m_noteSaved = false; // typed after this, the note is saved at the next close
                e->ignore();
                return;
            }
        }
    }
    m_session->setClosing(true);
    e->accept();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MainWindow::forceClose()
{
    m_forcedClose = true;
    m_session->setForcedClose();
    // A box left open would hold the close up. Closing them also lets a close
    // already under way (an Exit whose save failed) go on, now forced; close()
    // itself does nothing then.
    closeModalWindows();
    close();
}

bool MainWindow::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        refreshEditCommands();
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show)
        noteFrameMargins();
    return handled;
}

void MainWindow::noteFrameMargins()
{
    // Qt's own margins first; for a shown window they may have gone to nothing
    // after a hide and show, and the platform window asks the X server then.
    QMargins m = frameMargins(this);
    if (m.isNull() && isVisible() && windowHandle())
        m = windowHandle()->frameMargins();
    if (!m.isNull())
        m_frameMargins = m;
}

void MainWindow::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // Minimised with the tray icon shown, the window hides and only the icon
    // remains; without a notification area it goes to the task bar as usual,
    // since a hidden window would have no way back.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && m_tray->hidesMinimisedWindow())
        QTimer::singleShot(0, this, &QWidget::hide);
}

void MainWindow::keyPressEvent(QKeyEvent* e)
{
    // The editor's keys also work while no control of the window has the
    // focus; keys a focused control passed on are not taken for them.
    QWidget* focus = focusWidget();
    if ((!focus || focus == this) && m_editorCommands->editorKeyPress(e))
        return;
    QMainWindow::keyPressEvent(e);
}

QString MainWindow::statusText() const
{
    return m_statusLabel->text();
}

bool MainWindow::notebookReadOnly() const
{
    return m_session->readOnly();
}

bool MainWindow::closing() const
{
    return m_session->closing();
}

void MainWindow::bringToFront()
{
    m_tray->restoreWindow();
}

void MainWindow::saveNote()
{
    m_session->saveCurrentNote();
}

void MainWindow::exitProgram()
{
    close();
}

void MainWindow::showHelpContents()
{
    showHelp(this, m_locations.helpPath, 100);
}

void MainWindow::toggleToolBar()
{
    // The window's outer height changes instead of the panes.
    const bool show = m_toolBarAction->isChecked();
    setUpdatesEnabled(false);
    resize(width(), height() + (show ? toolBarHeight : -toolBarHeight));
    m_toolBar->setVisible(show);
    setUpdatesEnabled(true);
}

void MainWindow::showFindDialog()
{
    if (!m_findDialog)
        return;
    // The match stays visible while the focus is in the dialog.
    keepSelectionVisible(m_editor, true);
    m_findDialog->setStatus(QString());
    m_findDialog->m_searchBox->setFocus();
    m_findDialog->m_searchBox->lineEdit()->selectAll(); // typing replaces the last search text
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
    m_findDialog->addAction(m_findNextAction); // F3 also works in the dialog
}

void MainWindow::findNext()
{
    // A walk through all notes still running is left to finish.
    if (!m_findDialog || m_findDialog->isSearching())
        return;
    if (m_findDialog->m_searchBox->currentText().isEmpty()) {
        showFindDialog();
        return;
    }
    m_findDialog->findNext();
    // With the dialog hidden its status line is out of sight: a search that
    // found nothing says so in the window's status line for a while.
    const QString status = m_findDialog->statusText();
    if (!m_findDialog->isVisible() && status != FindDialog::foundStatus()) {
        m_statusBar->showMessage(status.trimmed(), findMessageTime);
        announce(this, status.trimmed());
    }
}

void MainWindow::showAbout()
{
    // Centred over the main window even where that leaves part of the box off
    // the desktop; it is not pulled back.
    AboutBox box(this, homePageAddress(m_locations.notebookDir));
    box.m_host = this;
    box.exec();
}
