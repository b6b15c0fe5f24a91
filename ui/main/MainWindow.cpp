#include "ui/main/MainWindow.h"

#include "ui/controls/NoteEditor.h"
#include "ui/controls/NoteTree.h"
#include "core/platform/Encoding.h"
#include "core/platform/FileSystem.h"
#include "ui/print/PrinterDevice.h"
#include "core/storage/RecordFile.h"
#include "core/storage/NoteFile.h"
#include "core/storage/TreeFile.h"
#include "ui/WindowHelpers.h"
#include "core/about/AboutTexts.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/DateFormatDialog.h"
#include "ui/dialogs/FindDialog.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/dialogs/QuestionBox.h"
#include "ui/dialogs/PageSetupDialog.h"
#include "ui/dialogs/PrintProgressDialog.h"
#include "core/tree/TreeDrop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <unordered_set>

#include <unistd.h>

namespace {

constexpr int autosaveInterval = 600000; // ten minutes
constexpr int toolBarHeight = 25;
constexpr int mouseLeftUp = 514;  // the tray's mouse messages
constexpr int mouseRightUp = 517;

// The tray icon's callback, carrying the mouse message that happened over it.
class TrayIconEvent : public QEvent {
public:
    explicit TrayIconEvent(int mouseMessage) : QEvent(TrayIconEventType), mouseMessage(mouseMessage) {}
    int mouseMessage;
};

const char* const defaultFolders[] = {"ToDo", "ISP Accounts", "Email Accounts", "Message Boards", "Addresses", "Misc"};

// The node and its descendants, in pre-order.
std::vector<NoteNode*> subtreeOf(NoteNode* root)
{
    std::vector<NoteNode*> out;
    std::vector<QTreeWidgetItem*> stack{root};
    while (!stack.empty()) {
        QTreeWidgetItem* it = stack.back();
        stack.pop_back();
        out.push_back(NoteTree::nodeOf(it));
        for (int i = it->childCount() - 1; i >= 0; --i)
            stack.push_back(it->child(i));
    }
    return out;
}

// Detaches a node with its subtree from the tree; the caller owns it then.
QTreeWidgetItem* takeNode(NoteTree* tree, NoteNode* node)
{
    if (QTreeWidgetItem* parent = node->parent())
        return parent->takeChild(parent->indexOfChild(node));
    return tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
}

// With QUILLET_REPORT_STARTUP set, the first note load that has been handled is
// reported once on stderr, timed from the process start (the kernel's start
// time, so loading the libraries counts too). scripts/perf-notebook.py waits for
// this line; otherwise it costs one test of a flag.
void reportFirstNoteShown()
{
    static bool pending = qEnvironmentVariableIsSet("QUILLET_REPORT_STARTUP");
    if (!pending)
        return;
    pending = false;
    long long startTicks = -1;
    if (std::FILE* f = std::fopen("/proc/self/stat", "r")) {
        // The start time is field 22; the name in field 2 may hold blanks, so
        // the fields are counted from its closing parenthesis.
        char buf[1024] = {};
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        if (const char* p = std::strrchr(buf, ')'); p && size_t(p - buf) < n)
            std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %lld",
                        &startTicks);
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ms = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6 - double(startTicks) * 1e3 / double(sysconf(_SC_CLK_TCK));
    std::fprintf(stderr, "first note shown after %.0f ms\n", startTicks < 0 ? -1.0 : ms);
    std::fflush(stderr);
}

QIcon picture(const char* name)
{
    return QIcon(QStringLiteral(":/toolbar/%1.xpm").arg(QLatin1String(name)));
}

} // namespace

MainWindow::MainWindow(const DataLocations& locations, Options& options, const QStringList& args,
               const FormatSettings& formats, QWidget* parent)
    : QMainWindow(parent), m_locations(locations), m_options(options), m_formats(formats)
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
    m_toolBar->setFixedHeight(toolBarHeight);
    layout->addWidget(m_toolBar);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setHandleWidth(3);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setOpaqueResize(true);
    m_tree = new NoteTree(m_splitter);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_editor = new NoteEditor(m_splitter);
    m_editor->setObjectName(QStringLiteral("editor"));
    m_editor->setTabChangesFocus(false);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont editorDesign(QStringLiteral("Courier New"));
    editorDesign.setPixelSize(13);
    m_editor->setFont(editorDesign);
    m_editor->installEventFilter(this);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter, 1);
    setCentralWidget(central);

    m_statusBar = statusBar();
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setFixedHeight(19);
    m_statusBar->setSizeGripEnabled(false);
    m_statusLabel = new QLabel(m_statusBar);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusBar->addWidget(m_statusLabel, 1);

    createMenus();
    createToolBar();
    createFontDialog();

    m_autosaveTimer = new QTimer(this);
    m_autosaveTimer->setObjectName(QStringLiteral("autosaveTimer"));
    m_autosaveTimer->setInterval(autosaveInterval);
    connect(m_autosaveTimer, &QTimer::timeout, this, &MainWindow::autosave);
    m_autosaveTimer->start();
    m_expandTimer = new QTimer(this);
    m_expandTimer->setObjectName(QStringLiteral("expandTimer"));
    m_expandTimer->setInterval(1000);
    connect(m_expandTimer, &QTimer::timeout, this, &MainWindow::expandHoveredNode);
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setObjectName(QStringLiteral("scrollTimer"));
    m_scrollTimer->setInterval(400);
    connect(m_scrollTimer, &QTimer::timeout, this, &MainWindow::scrollTreeStep);
    m_tree->m_onDragOver = std::bind_front(&MainWindow::treeDragOver, this);
    m_tree->m_onDrop = std::bind_front(&MainWindow::treeDrop, this);
    m_tree->m_contextMenu = m_treeMenu; // a right click selects the node under the pointer first

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &MainWindow::currentNodeChanged);
    connect(m_tree, &NoteTree::captionEdited, this, &MainWindow::captionEdited);
    connect(m_editor, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        updateEditorMenu();
        m_editorMenu->popup(m_editor->viewport()->mapToGlobal(p));
    });
    connect(m_editor, &QPlainTextEdit::selectionChanged, this, &MainWindow::editorSelectionChanged);

    setUpFromOptions(args);
}

MainWindow::~MainWindow()
{
    saveStateAtClose();
}

void MainWindow::createMenus()
{
    struct MenuItemSpec {
        const char* name;    // nullptr: a separator
        const char* caption;
        void (MainWindow::*handler)();
        bool checkable;
    };
    auto fill = [this](QMenu* menu, std::initializer_list<MenuItemSpec> items) {
        for (const MenuItemSpec& i : items) {
            if (!i.name) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromLatin1(i.caption));
            a->setObjectName(QString::fromLatin1(i.name));
            a->setCheckable(i.checkable);
            connect(a, &QAction::triggered, this, i.handler);
        }
    };
    auto act = [this](const char* name) { return findChild<QAction*>(QString::fromLatin1(name)); };

    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    fill(m_fileMenu, {{"newAction", "New", &MainWindow::newNote, false},
                 {"saveAction", "Save", &MainWindow::saveNote, false},
                 {"renameAction", "Rename", &MainWindow::renameNote, false},
                 {nullptr, nullptr, nullptr, false},
                 {"deleteNoteAction", "Delete", &MainWindow::deleteNote, false},
                 {nullptr, nullptr, nullptr, false},
                 {"printerSetupAction", "Printer Setup...", &MainWindow::printerSetup, false},
                 {"pageSetupAction", "Page Setup...", &MainWindow::pageSetup, false},
                 {"printAction", "Print", &MainWindow::printNote, false},
                 {nullptr, nullptr, nullptr, false},
                 {"exitAction", "E&xit", &MainWindow::exitProgram, false}});

    m_editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    m_editMenu->setObjectName(QStringLiteral("editMenu"));
    fill(m_editMenu, {{"undoAction", "Undo", &MainWindow::undo, false},
                 {nullptr, nullptr, nullptr, false},
                 {"cutAction", "Cut", &MainWindow::cutText, false},
                 {"copyAction", "Copy", &MainWindow::copyText, false},
                 {"pasteAction", "Paste", &MainWindow::pasteText, false},
                 {"deleteTextAction", "Delete", &MainWindow::deleteSelectedText, false},
                 {nullptr, nullptr, nullptr, false},
                 {"selectAllAction", "Select All", &MainWindow::selectAllText, false},
                 {"deleteAllAction", "Delete All", &MainWindow::deleteAllText, false},
                 {nullptr, nullptr, nullptr, false},
                 {"insertDateAction", "Insert Date", &MainWindow::insertDate, false}});
    connect(m_editMenu, &QMenu::aboutToShow, this, &MainWindow::updateEditMenu);

    QMenu* search1 = menuBar()->addMenu(QStringLiteral("&Search"));
    search1->setObjectName(QStringLiteral("searchMenu"));
    fill(search1, {{"findAction", "Find...", &MainWindow::showFindDialog, false}});

    QMenu* view1 = menuBar()->addMenu(QStringLiteral("&Options"));
    view1->setObjectName(QStringLiteral("optionsMenu"));
    fill(view1, {{"treeFontAction", "&Tree Font...", &MainWindow::chooseTreeFont, false},
                 {"textFontAction", "T&ext Font...", &MainWindow::chooseTextFont, false},
                 {"wordWrapAction", "Word Wrap", &MainWindow::toggleWordWrap, true},
                 {"dateFormatAction", "Date Format...", &MainWindow::editDateFormat, false},
                 {"trayIconAction", "Tray Icon", &MainWindow::toggleTrayIcon, true},
                 {"toolBarAction", "Tool Bar", &MainWindow::toggleToolBar, true}});

    QMenu* help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    help1->setObjectName(QStringLiteral("helpMenu"));
    fill(help1, {{"contentsAction", "Contents", &MainWindow::showHelpContents, false},
                 {"aboutAction", "About...", &MainWindow::showAbout, false}});

    m_editorMenu = new QMenu(this);
    m_editorMenu->setObjectName(QStringLiteral("editorMenu"));
    fill(m_editorMenu, {{"editorCutAction", "Cut", &MainWindow::cutText, false},
               {"editorCopyAction", "Copy", &MainWindow::copyText, false},
               {"editorPasteAction", "Paste", &MainWindow::pasteText, false},
               {nullptr, nullptr, nullptr, false},
               {"editorDeleteAction", "Delete", &MainWindow::deleteSelectedText, false},
               {"editorSelectAllAction", "Select All", &MainWindow::selectAllText, false}});

    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName(QStringLiteral("treeMenu"));
    fill(m_treeMenu, {{"treeNewAction", "New", &MainWindow::newNote, false},
                      {"treeRenameAction", "Rename", &MainWindow::renameNote, false},
                      {nullptr, nullptr, nullptr, false},
                      {"treeDeleteAction", "Delete", &MainWindow::deleteNote, false}});

    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("trayMenu"));
    fill(m_trayMenu, {{"restoreAction", "Restore", &MainWindow::restoreFromTray, false},
                     {nullptr, nullptr, nullptr, false},
                     {"trayExitAction", "E&xit", &MainWindow::exitProgram, false}});

    m_undoAction = act("undoAction");
    m_cutAction = act("cutAction");
    m_copyAction = act("copyAction");
    m_pasteAction = act("pasteAction");
    m_deleteTextAction = act("deleteTextAction");
    m_editorCutAction = act("editorCutAction");
    m_editorCopyAction = act("editorCopyAction");
    m_editorPasteAction = act("editorPasteAction");
    m_editorDeleteAction = act("editorDeleteAction");
    m_wordWrapAction = act("wordWrapAction");
    m_trayIconAction = act("trayIconAction");
    m_toolBarAction = act("toolBarAction");
}

void MainWindow::createToolBar()
{
    struct ToolButtonSpec {
        int left;
        const char* name;
        const char* hint;
        const char* picture;
        void (MainWindow::*handler)();
    };
    static const ToolButtonSpec buttons[] = {
        {3, "newButton", "New File", "new", &MainWindow::newNote},
        {26, "saveButton", "Save", "save", &MainWindow::saveNote},
        {49, "deleteNoteButton", "Delete File", "deletefile", &MainWindow::deleteNote},
        {72, "printButton", "Print", "print", &MainWindow::printNote},
        {100, "cutButton", "Cut", "cut", &MainWindow::cutText},
        {123, "copyButton", "Copy", "copy", &MainWindow::copyText},
        {146, "pasteButton", "Paste", "paste", &MainWindow::pasteText},
        {169, "deleteButton", "Delete", "delete", &MainWindow::deleteSelectedText},
        {197, "findButton", "Find Text", "find", &MainWindow::showFindDialog},
        {225, "wordWrapButton", "Word Wrap", "wordwrap", &MainWindow::toggleWordWrap},
        {254, "helpButton", "Help", "help", &MainWindow::showHelpContents},
    };
    for (const ToolButtonSpec& b : buttons) {
        auto* btn = new QToolButton(m_toolBar);
        btn->setObjectName(QString::fromLatin1(b.name));
        btn->setAutoRaise(true);
        btn->setGeometry(b.left, 2, 23, 22);
        btn->setIconSize(QSize(16, 16));
        btn->setToolTip(QString::fromLatin1(b.hint));
        // The enabled and disabled looks of Cut, Copy, Paste and Delete have pictures of their own.
        QIcon icon = picture(b.picture);
        const QString off = QStringLiteral(":/toolbar/%1_off.xpm").arg(QLatin1String(b.picture));
        if (QFileInfo::exists(off))
            icon.addFile(off, QSize(), QIcon::Disabled);
        btn->setIcon(icon);
        connect(btn, &QToolButton::clicked, this, b.handler);
    }
    auto button = [this](const char* name) { return m_toolBar->findChild<QToolButton*>(QString::fromLatin1(name)); };
    m_copyButton = button("copyButton");
    m_pasteButton = button("pasteButton");
    m_cutButton = button("cutButton");
    m_deleteButton = button("deleteButton");
    m_wordWrapButton = button("wordWrapButton");
    m_wordWrapButton->setCheckable(true);
}

void MainWindow::setUpFromOptions(const QStringList& args)
{
    // Only the first argument counts, and "startmin" anywhere in it.
    m_minimiseOnShow = !args.isEmpty() && args.first().toLower().contains(QLatin1String("startmin"));

    fitRectToDesktop(m_options.windowRect, virtualDesktop());
    move(m_options.windowRect.left, m_options.windowRect.top);
    resize(m_options.windowRect.width(), m_options.windowRect.height());
    // A tree width from a damaged options file must not overflow the sum.
    const int width = m_options.windowRect.width();
    m_splitter->setSizes({m_options.treeWidth,
                         int(std::clamp<qint64>(qint64(width) - m_options.treeWidth - 3, 1, std::max(1, width)))});

    m_editor->setFont(makeFont(m_options.textFontName, m_options.textFontSize, m_options.textFontStyle));
    if (!m_options.treeFontName.empty())
        m_tree->setFont(makeFont(m_options.treeFontName, m_options.treeFontSize, m_options.treeFontStyle));

    m_trayIconAction->setChecked(m_options.trayIcon);
    if (m_options.trayIcon)
        addTrayIcon();
    m_wordWrapAction->setChecked(m_options.wordWrap);
    m_editor->setLineWrapMode(m_options.wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_wordWrapButton->setChecked(m_options.wordWrap);
    m_toolBarAction->setChecked(m_options.toolBar);
    m_toolBar->setVisible(m_options.toolBar);

    m_closing = false;
    loadTree();
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // The toolbar's states start right even where the desktop never activates the window.
    refreshEditCommands();
    // The stored bounds are the outer bounds; once the frame is known, the
    // client size is corrected so the frame fits inside them.
    QTimer::singleShot(0, this, [this] {
        const QRect frame = frameGeometry(), client = geometry();
        const int frameWidth = frame.width() - client.width(), frameHeight = frame.height() - client.height();
        if (frameWidth > 0 || frameHeight > 0) {
            resize(m_options.windowRect.width() - frameWidth, m_options.windowRect.height() - frameHeight);
            move(m_options.windowRect.left, m_options.windowRect.top);
        }
        if (m_minimiseOnShow) {
            m_minimiseOnShow = false;
            setWindowState(windowState() | Qt::WindowMinimized);
        }
    });
}

void MainWindow::refreshEditCommands()
{
    updatePasteButton();
    editorSelectionChanged();
}

void MainWindow::saveStateAtClose()
{
    m_closing = true;
    if (!m_noteSaved && m_heldNode && m_tree->selected() == m_heldNode) {
        try {
            saveNoteText(notePath(m_heldNode));
        } catch (const NoteFileError& e) {
            // Only a close that could not be refused gets here with a failing save.
            qWarning("%s", e.what());
        }
    }
    const QRect r = frameGeometry();
    m_options.windowRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    m_options.treeWidth = m_tree->width();
    readFont(m_editor->font(), m_options.textFontName, m_options.textFontSize, m_options.textFontStyle);
    readFont(m_tree->font(), m_options.treeFontName, m_options.treeFontSize, m_options.treeFontStyle);
    m_options.wordWrap = m_wordWrapAction->isChecked();
    m_options.trayIcon = m_trayIconAction->isChecked();
    m_options.toolBar = m_toolBarAction->isChecked();
    saveTree();
    if (m_trayIconAction->isChecked())
        removeTrayIcon();
    // Tearing the tree down removes every node; no note file is touched.
    m_tree->blockSignals(true);
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // A close the user asked for keeps the window open when the note cannot be
    // saved, so nothing typed is lost; a forced close ends all the same.
    if (!m_forcedClose) {
        if (!saveCurrentNote()) {
            e->ignore();
            return;
        }
        m_noteSaved = true;
    }
    m_closing = true;
    e->accept();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MainWindow::forceClose()
{
    m_forcedClose = true;
    close();
}

bool MainWindow::event(QEvent* e)
{
    if (e->type() == NoteSelectedEventType) {
        showSelectedNote();
        reportFirstNoteShown();
        return true;
    }
    if (e->type() == TrayIconEventType) {
        const int message = static_cast<TrayIconEvent*>(e)->mouseMessage;
        if (message == mouseLeftUp)
            restoreFromTray();
        else if (message == mouseRightUp)
            m_trayMenu->popup(QCursor::pos());
        return true;
    }
    if (e->type() == QEvent::WindowActivate)
        refreshEditCommands();
    return QMainWindow::event(e);
}

void MainWindow::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // Minimised with the tray option on, the window hides and only the icon
    // remains; without a notification area it goes to the task bar as usual,
    // since a hidden window would have no way back.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && m_options.trayIcon && m_trayIcon && m_trayIcon->isVisible()
        && QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, &QWidget::hide);
}

// ---- Tree and notes -------------------------------------------------------

std::string MainWindow::notePath(const NoteNode* node) const
{
    return m_locations.textFilesPath + node->record.fileName;
}

QString MainWindow::statusText() const
{
    return m_statusLabel->text();
}

bool MainWindow::fileNameHeldByOtherNode(const std::string& name, const NoteNode* except) const
{
    for (const NoteNode* n : m_tree->nodesInOrder())
        if (n != except && n->record.fileName == name)
            return true;
    return false;
}

NoteNode* MainWindow::addNote(NoteNode* parent, const std::string& caption)
{
    // A name another node holds counts as taken, so two nodes never share a file.
    std::unordered_set<std::string> held;
    for (const NoteNode* n : m_tree->nodesInOrder())
        held.insert(n->record.fileName);
    const std::string name
        = freeFileName(caption, m_locations.textFilesPath, [&held](const std::string& s) { return held.count(s) > 0; });
    auto* node = new NoteNode(caption, name); // owned by the tree from here on
    if (parent)
        parent->addChild(node);
    else
        m_tree->addTopLevelItem(node);
    return node;
}

void MainWindow::loadTree()
{
    if (QFileInfo::exists(QString::fromStdString(m_locations.treePath))) {
        TreeLoad load = readTreeFile(m_locations.treePath);
        m_treeNeedsBackup = !load.complete;
        makeFileNamesSafe(load.rows, m_locations.textFilesPath);
        m_tree->setRows(load.rows);
    } else {
        for (const char* caption : defaultFolders)
            addNote(nullptr, caption);
    }
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void MainWindow::saveTree()
{
    if (m_treeNeedsBackup) {
        // The tree file was not read to its end: its bytes are kept once before
        // the first save replaces them.
        m_treeNeedsBackup = false;
        const QString tree = QString::fromStdString(m_locations.treePath), backup = tree + QStringLiteral(".bak");
        QFile::remove(backup);
        QFile::copy(tree, backup);
    }
    try {
        writeTreeFile(m_locations.treePath, m_tree->rows());
    } catch (const RecordFileError&) {
        // A failed tree save is not reported; the tree in memory is unaffected.
    }
}

void MainWindow::loadNoteText(const std::string& path)
{
    NoteText note;
    readNoteFile(path, note);
    m_editor->setPlainText(note.text);
    m_noteIsCp1252 = note.cp1252;
    m_editor->document()->setModified(false);
}

void MainWindow::saveNoteText(const std::string& path)
{
    writeNoteFile(path, encodeNote(m_editor->toPlainText(), m_noteIsCp1252));
    m_editor->document()->setModified(false);
}

bool MainWindow::saveCurrentNote()
{
    NoteNode* n = m_tree->selected();
    if (!n || n != m_heldNode)
        return true; // the note's load is still posted: the editor holds the note left, already saved
    try {
        saveNoteText(notePath(n));
        return true;
    } catch (const NoteFileError& e) {
        showErrorBox(this, bytesToScreen(e.what()));
        return false;
    }
}

void MainWindow::setWaitCursor(bool on)
{
    if (on == m_waitCursor)
        return;
    m_waitCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MainWindow::currentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (m_switching)
        return;
    if (!leaveNote(NoteTree::nodeOf(previous))) {
        // The note being left could not be saved: the selection stays on it,
        // with its text still in the editor.
        const QScopedValueRollback quiet(m_switching, true);
        m_tree->setCurrentItem(previous);
        setWaitCursor(false);
        return;
    }
    Q_UNUSED(current);
    postNoteSelected();
}

bool MainWindow::leaveNote(NoteNode* leaving)
{
    setWaitCursor(true);
    // Only the text the editor holds for the node being left is saved. While an
    // earlier load is still posted the editor holds the note before (saved when
    // it was left), and a removed note's text is discarded.
    if (!leaving || leaving != m_heldNode)
        return true;
    try {
        saveNoteText(notePath(leaving));
        return true;
    } catch (const NoteFileError& e) {
        setWaitCursor(false);
        showErrorBox(this, bytesToScreen(e.what()));
        return false;
    }
}

void MainWindow::postNoteSelected()
{
    QCoreApplication::postEvent(this, new QEvent(NoteSelectedEventType));
}

void MainWindow::showSelectedNote()
{
    if (NoteNode* n = m_tree->selected()) {
        const std::string path = notePath(n);
        try {
            loadNoteText(path);
        } catch (const NoteFileError& e) {
            setWaitCursor(false);
            showErrorBox(this, bytesToScreen(e.what()));
            // The editor still shows the note left: the selection goes back to
            // it (or to no node when it is gone), so that text is never saved
            // over the file that could not be read.
            if (m_tree->selected() == n) {
                const QScopedValueRollback quiet(m_switching, true);
                m_tree->setCurrentItem(m_heldNode);
            }
            return;
        }
        m_heldNode = n;
        m_statusLabel->setText(bytesToScreen(path));
    }
    setWaitCursor(false);
}

void MainWindow::newNote()
{
    m_tree->endCaptionEdit();
    m_tree->setFocus();
    NoteNode* node = addNote(m_tree->selected(), "New Folder");
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    m_tree->scrollToItem(node);
    m_tree->setCurrentItem(node);
    if (m_tree->selected() != node) {
        // The note being left could not be saved and stays selected; the new
        // node is taken back out.
        std::unique_ptr<QTreeWidgetItem> gone(takeNode(m_tree, node));
        return;
    }
    m_editor->clear();
    m_noteIsCp1252 = false;
    m_editor->document()->setModified(false);
    m_heldNode = node; // its empty text is what leaving it saves, even before its load runs
    m_tree->editCaption(node);
}

void MainWindow::renameNote()
{
    if (NoteNode* n = m_tree->selected())
        m_tree->editCaption(n);
}

void MainWindow::captionEdited(NoteNode* node, const QString& text)
{
    // A caption the user left as it was keeps its bytes.
    std::string caption = text == bytesToScreen(node->caption()) ? node->caption() : screenToBytes(text);
    if (caption.empty())
        caption = "New Folder";
    node->setCaption(caption);
    // The node is not selected only when the edit was confirmed by selecting
    // another node: the tree commits the edit once the selection has moved, and
    // selecting the node back from here would save the text of one note into
    // the other's file. The selection stays where the user put it.

    // The node's own file counts as existing, so confirming an unchanged caption
    // moves the note to the next free numbered name.
    // The name keeps the caption's bytes, accented Windows-1252 letters included:
    // note files are opened by their byte path.
    const std::string newName = freeFileName(fileNameBase(caption), m_locations.textFilesPath,
                                             [&](const std::string& s) { return fileNameHeldByOtherNode(s, node); });
    std::error_code ignored;
    std::filesystem::rename(notePath(node), m_locations.textFilesPath + newName, ignored);
    node->record.fileName = newName;
    if (m_tree->selected() == node)
        m_statusLabel->setText(bytesToScreen(notePath(node)));
    saveTree();
}

// ---- File, help and tray commands ------------------------------------------

void MainWindow::saveNote()
{
    saveCurrentNote();
}

void MainWindow::autosave()
{
    if (m_tree->selected() && m_editor->document()->isModified())
        saveCurrentNote();
}

void MainWindow::exitProgram()
{
    close();
}

void MainWindow::showHelpContents()
{
    showHelp(this, m_locations.helpPath, 100);
}

void MainWindow::addTrayIcon()
{
    if (!m_trayIcon) {
        m_trayIcon = new QSystemTrayIcon(windowIcon(), this);
        m_trayIcon->setObjectName(QStringLiteral("Tray"));
        m_trayIcon->setToolTip(QString::fromLatin1(appTitle));
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                QCoreApplication::postEvent(this, new TrayIconEvent(mouseLeftUp));
            else if (reason == QSystemTrayIcon::Context)
                QCoreApplication::postEvent(this, new TrayIconEvent(mouseRightUp));
        });
    }
    m_trayIcon->show();
}

void MainWindow::removeTrayIcon()
{
    if (m_trayIcon)
        m_trayIcon->hide();
}

void MainWindow::toggleTrayIcon()
{
    // The action has already flipped its check mark.
    m_options.trayIcon = m_trayIconAction->isChecked();
    if (m_options.trayIcon)
        addTrayIcon();
    else
        removeTrayIcon();
}

void MainWindow::restoreFromTray()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// ---- Editor commands --------------------------------------------------------

void MainWindow::undo()
{
    m_editor->undo();
}

void MainWindow::cutText()
{
    m_editor->cut();
    updatePasteButton();
}

void MainWindow::copyText()
{
    m_editor->copy();
    updatePasteButton();
}

void MainWindow::pasteText()
{
    // The editor takes the clipboard's plain text only.
    m_editor->paste();
}

void MainWindow::deleteSelectedText()
{
    m_editor->textCursor().removeSelectedText();
    updatePasteButton();
}

void MainWindow::selectAllText()
{
    m_editor->selectAll();
}

void MainWindow::toggleWordWrap()
{
    // Reached from the menu item (already flipped) and from the toolbar toggle
    // (flipped itself): the menu's mark is the one truth, the button follows it.
    if (sender() == m_wordWrapButton)
        m_wordWrapAction->setChecked(!m_wordWrapAction->isChecked());
    const bool on = m_wordWrapAction->isChecked();
    m_editor->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_wordWrapButton->setChecked(on);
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

void MainWindow::chooseFont(QWidget* target)
{
    m_fontDialog->setCurrentFont(fontForDialog(target->font()));
    m_fontApply = [target](const QFont& f) { target->setFont(f); };
    // On Cancel nothing is undone: a font applied with Apply stays.
    if (m_fontDialog->exec() == QDialog::Accepted)
        target->setFont(m_fontDialog->selectedFont());
}

void MainWindow::createFontDialog()
{
    m_fontDialog = new QFontDialog(this);
    m_fontDialog->setObjectName(QStringLiteral("FontDialog"));
    m_fontDialog->setOption(QFontDialog::DontUseNativeDialog);
    // No effects section: underline and strike-out are not offered. The sample
    // box stays; the effects box is the one holding check boxes.
    for (QGroupBox* box : m_fontDialog->findChildren<QGroupBox*>())
        if (!box->findChildren<QCheckBox*>().isEmpty())
            box->hide();
    if (auto* buttons = m_fontDialog->findChild<QDialogButtonBox*>()) {
        QPushButton* apply = buttons->addButton(QDialogButtonBox::Apply);
        apply->setObjectName(QStringLiteral("fontApplyButton"));
        connect(apply, &QPushButton::clicked, this, [this] {
            if (m_fontApply)
                m_fontApply(m_fontDialog->currentFont());
        });
    }
}

void MainWindow::chooseTextFont()
{
    chooseFont(m_editor);
}

void MainWindow::chooseTreeFont()
{
    chooseFont(m_tree);
}

void MainWindow::updateEditMenu()
{
    const bool selection = m_editor->textCursor().hasSelection();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    m_undoAction->setEnabled(m_editor->document()->isUndoAvailable());
    m_cutAction->setEnabled(selection);
    m_copyAction->setEnabled(selection);
    m_deleteTextAction->setEnabled(selection);
    m_pasteAction->setEnabled(clip && clip->hasText());
}

void MainWindow::updateEditorMenu()
{
    const bool selection = m_editor->textCursor().hasSelection();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    m_editorCutAction->setEnabled(selection);
    m_editorCopyAction->setEnabled(selection);
    m_editorDeleteAction->setEnabled(selection);
    m_editorPasteAction->setEnabled(clip && clip->hasText());
}

void MainWindow::editorSelectionChanged()
{
    const bool selection = m_editor->textCursor().hasSelection();
    m_cutButton->setEnabled(selection);
    m_copyButton->setEnabled(selection);
    m_deleteButton->setEnabled(selection);
}

void MainWindow::updatePasteButton()
{
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    m_pasteButton->setEnabled(clip && clip->hasText());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_editor && e->type() == QEvent::KeyPress)
        return editorKeyPress(static_cast<QKeyEvent*>(e));
    return QMainWindow::eventFilter(watched, e);
}

void MainWindow::keyPressEvent(QKeyEvent* e)
{
    // The editor's keys also work while no control of the window has the
    // focus; keys a focused control passed on are not taken for them.
    QWidget* focus = focusWidget();
    if ((!focus || focus == this) && editorKeyPress(e))
        return;
    QMainWindow::keyPressEvent(e);
}

bool MainWindow::editorKeyPress(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Insert && (key->modifiers() & Qt::ShiftModifier)) {
        pasteText();
        return true; // the editor's own Shift+Insert paste must not run too
    }
    if (key->key() == Qt::Key_Y && (key->modifiers() & Qt::ControlModifier))
        deleteLineAtSelectionEnd(); // the key goes on to the editor afterwards
    return false;
}

void MainWindow::deleteLineAtSelectionEnd()
{
    QTextDocument* doc = m_editor->document();
    const QTextCursor sel = m_editor->textCursor();
    const QTextBlock block = doc->findBlock(sel.selectionEnd());
    if (!block.isValid() || doc->isEmpty())
        return;
    QTextCursor c(block);
    if (block.next().isValid()) {
        // The line with the break that ends it.
        c.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else {
        // The last line: only its text; the break before it stays.
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    if (!c.hasSelection())
        return; // an empty last line: nothing to remove
    // The removal cannot be undone. Earlier steps cannot be either: undoing
    // them around the missing line would damage the text, so the history goes.
    doc->setUndoRedoEnabled(false);
    c.removeSelectedText();
    doc->setUndoRedoEnabled(true);
    doc->setModified(true);
}

// ---- Drag and drop in the tree --------------------------------------------

void MainWindow::treeDragOver(QObject* source, int x, int y, bool& accept, short& cursor)
{
    accept = true;
    if (source != m_tree)
        return; // a drag from another tree is accepted but dropped nowhere

    // One scroll step when a drag-over starts the timer in an edge zone; the
    // fresh drag-over that step makes stops it again.
    if (scrollZoneAt(y, m_tree->height()) == ScrollZone::None) {
        m_scrollTimer->stop();
    } else if (m_scrollTimer->isActive()) {
        m_scrollTimer->stop();
    } else {
        m_scrollUp = scrollZoneAt(y, m_tree->height()) == ScrollZone::Top;
        m_scrollTimer->start();
        scrollTreeStep();
    }

    NoteNode* n = x == -1 && y == -1 ? nullptr : NoteTree::nodeOf(m_tree->itemAt(x, y));
    if (n) {
        cursor = dropCursorAt(y, m_tree->visualItemRect(n).top());
        // Another node restarts the one-second count; the same node does not.
        if (n != m_expandNode)
            m_expandTimer->stop();
        if (!m_expandTimer->isActive()) {
            m_expandTimer->start();
            m_expandNode = n;
        }
    } else {
        m_expandTimer->stop();
        m_expandNode = nullptr;
    }
    m_tree->setDropTarget(n);
}

void MainWindow::treeDrop(QObject* source, int x, int y, int button, short cursor)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    Q_UNUSED(button);
    m_expandTimer->stop();
    m_expandNode = nullptr;
    // The drag is over: a scroll step still due would only move the rows.
    m_scrollTimer->stop();
    NoteNode* t = NoteTree::nodeOf(m_tree->dropTarget());
    m_tree->setDropTarget(nullptr);
    NoteNode* d = m_tree->selected();
    if (source != m_tree || !d || d == t)
        return;

    const bool wasExpanded = d->isExpanded();
    switch (dropPlaceFor(t != nullptr, cursor)) {
    case DropPlace::EndOfTopLevel:
        m_tree->moveTo(d, m_tree->topLevelItem(0), NoteTree::Attach::Add);
        break;
    case DropPlace::LastChild:
        m_tree->moveTo(d, t, NoteTree::Attach::AddChild);
        break;
    case DropPlace::Before:
        m_tree->moveTo(d, t, NoteTree::Attach::Insert);
        break;
    }
    if (wasExpanded)
        d->setExpanded(true);
    // Written also when the node could not move (a drop into its own subtree).
    saveTree();
}

void MainWindow::expandHoveredNode()
{
    if (m_expandNode)
        m_expandNode->setExpanded(true);
}

void MainWindow::scrollTreeStep()
{
    if (QTreeWidgetItem* first = m_tree->itemAt(0, 0)) {
        if (QTreeWidgetItem* to = m_scrollUp ? m_tree->itemAbove(first) : m_tree->itemBelow(first))
            m_tree->scrollToItem(to, QAbstractItemView::PositionAtTop);
    }
    m_tree->postPointerMove();
}

// ---- Tree commands ------------------------------------------------------------

void MainWindow::deleteNote()
{
    m_tree->endCaptionEdit(); // the question names the caption as confirmed
    NoteNode* n = m_tree->selected();
    if (!n)
        return;
    QuestionBox dlg(this);
    dlg.m_host = this;
    dlg.setWindowTitle(QStringLiteral("Quillet - Delete"));
    dlg.m_question->setText(QStringLiteral("Delete file \"") + bytesToScreen(n->caption())
                        + (n->childCount() > 0 ? QStringLiteral("\" and all files inside it?") : QStringLiteral("\"?")));
    if (dlg.exec() != 1 || m_closing || m_tree->selected() != n)
        return;
    removeNode(n);
}

void MainWindow::removeNode(NoteNode* node)
{
    const std::vector<NoteNode*> removed = subtreeOf(node);
    if (std::find(removed.begin(), removed.end(), m_heldNode) != removed.end())
        m_heldNode = nullptr; // the editor's text for a removed note is discarded, not saved
    // The subtree is taken out while its nodes are whole: the tree moves the
    // selection then, and the switch it runs must still see the node it leaves.
    std::unique_ptr<QTreeWidgetItem> taken(takeNode(m_tree, node));
    for (NoteNode* n : removed)
        forgetDeletedNode(n);
}

void MainWindow::forgetDeletedNode(NoteNode* node)
{
    // A tree file written elsewhere may give two nodes one file name: a file
    // that a remaining node still names holds that node's text and stays.
    if (!m_closing && !fileNameHeldByOtherNode(node->record.fileName, nullptr))
        removeFile(notePath(node));
}

void MainWindow::deleteAllText()
{
    QuestionBox dlg(this);
    dlg.m_host = this;
    dlg.setWindowTitle(QStringLiteral("Quillet - Delete All"));
    dlg.m_question->setText(QStringLiteral("Delete all text in the file?"));
    if (dlg.exec() != 1)
        return;
    // Emptied but not modified: the autosave leaves the file alone, and the
    // empty note reaches it at the next switch, Save, print or exit.
    m_editor->clear();
    m_editor->document()->setModified(false);
}

// ---- Printing ----------------------------------------------------------------

void MainWindow::printerSetup()
{
    choosePrinter(true, this);
}

void MainWindow::pageSetup()
{
    PageSetupDialog dlg(this);
    dlg.loadPageSetup(m_options.print);
    centreOverOwner(&dlg, this);
    if (dlg.exec() == 1)
        dlg.storePageSetup(m_options.print);
}

void MainWindow::printNote()
{
    // With an empty tree there is no note to print.
    NoteNode* n = m_tree->selected();
    if (!n)
        return;
    // What prints is what the editor shows, so the note is saved first.
    if (!saveCurrentNote())
        return;
    DialogPrintProgress progress(this);
    try {
        printNoteFile(notePath(n), n->caption(), m_options.print, openPrinterContext(false).get(), progress);
    } catch (const NoteFileError& e) {
        progress.close();
        showErrorBox(this, bytesToScreen(e.what()));
    }
}

// ---- Date and time ------------------------------------------------------------

void MainWindow::insertDate()
{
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
    QTextDocument* doc = m_editor->document();
    // The insertion does not enter the undo history.
    doc->setUndoRedoEnabled(false);
    c.insertText(bytesToScreen(text));
    doc->setUndoRedoEnabled(true);
    m_editor->setTextCursor(c);
    doc->setModified(true);
}

void MainWindow::editDateFormat()
{
    DateFormatDialog dlg(this, m_formats, m_clock, m_locations.helpPath);
    dlg.m_dateEdit->setText(bytesToScreen(m_options.datePattern));
    dlg.m_timeEdit->setText(bytesToScreen(m_options.timePattern));
    QRadioButton* const modes[] = {dlg.m_insertDateRadio, dlg.m_insertTimeRadio, dlg.m_insertBothRadio};
    if (m_options.insertMode <= 2)
        modes[m_options.insertMode]->setChecked(true);
    dlg.updateSample();
    dlg.m_host = this; // centred over this window, then kept on the desktop, as it opens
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

// ---- Find ---------------------------------------------------------------------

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
}

// ---- About --------------------------------------------------------------------

void MainWindow::showAbout()
{
    // Centred over the main window even where that leaves part of the box off
    // the desktop; it is not pulled back.
    AboutBox dlg(this, homePageAddress(m_locations.programDir));
    dlg.m_host = this;
    dlg.exec();
}
