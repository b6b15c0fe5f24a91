#include "ui/dialogs/FindDialog.h"

#include "core/find/FindRules.h"
#include "core/find/NoteSearch.h"
#include "core/platform/Encoding.h"
#include "ui/Accessibility.h"
#include "ui/controls/GlyphButton.h"
#include "ui/controls/NoteEditor.h"
#include "ui/controls/NoteTree.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NoteSession.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>

#include <algorithm>

namespace {

constexpr qint64 eventInterval = 20; // ms between event handling in an all-notes walk (at most 50)

// The status line's texts stand one blank off its left edge.
QString status(const char* text)
{
    return QLatin1Char(' ') + FindDialog::tr(text);
}
QString searching() { return status(QT_TRANSLATE_NOOP("FindDialog", "searching...")); }
QString found() { return status(QT_TRANSLATE_NOOP("FindDialog", "text found")); }
QString notInFile() { return status(QT_TRANSLATE_NOOP("FindDialog", "text not found - searched entire file")); }
QString notInFiles() { return status(QT_TRANSLATE_NOOP("FindDialog", "text not found - searched all files")); }
// A walk ended by something done while it handled events (the tree or its
// selection changed, the dialog or the window was closed), or by an edited
// note that could not be saved.
QString stopped() { return status(QT_TRANSLATE_NOOP("FindDialog", "search stopped")); }

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, int left, int top, int width, int height)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(left, top, width, height);
    return b;
}

} // namespace

void keepSelectionVisible(QPlainTextEdit* edit, bool on)
{
    // An unfocused editor paints its selection in the inactive colours.
    const QPalette source = on ? edit->palette() : QApplication::palette(edit);
    const QPalette::ColorGroup from = on ? QPalette::Active : QPalette::Inactive;
    QPalette pal = edit->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setBrush(QPalette::Inactive, role, source.brush(from, role));
    edit->setPalette(pal);
}

FindDialog::FindDialog(MainWindow* main) : QDialog(main), m_main(main)
{
    setObjectName(QStringLiteral("findDialog"));
    setWindowTitle(tr("Quillet - Find Text"));
    setModal(false);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setFixedDialog(this, 355, 109);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    m_findLabel = new QLabel(tr("Text to find:"), this);
    m_findLabel->setObjectName(QStringLiteral("findLabel"));
    m_findLabel->setGeometry(4, 4, 56, 13);

    m_searchBox = new QComboBox(this);
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    m_searchBox->setEditable(true);
    m_searchBox->setGeometry(4, 21, 265, 21);
    // The history is kept by Find Next alone. Enter must neither add an entry
    // nor swap the text for an entry that differs only in letter case, and no
    // completion may change what the user typed.
    m_searchBox->setInsertPolicy(QComboBox::NoInsert);
    m_searchBox->setDuplicatesEnabled(true);
    m_searchBox->setCompleter(nullptr);
    // The label names the box and the line the text is typed in for a screen reader.
    m_findLabel->setBuddy(m_searchBox);
    m_searchBox->lineEdit()->setAccessibleName(m_findLabel->text());

    m_findNextButton = new GlyphButton(this);
    m_findNextButton->setObjectName(QStringLiteral("findNextButton"));
    m_findNextButton->setText(tr("Find Next"));
    m_findNextButton->setGeometry(276, 18, 75, 25);

    m_closeButton = new GlyphButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setText(tr("Close"));
    m_closeButton->setGeometry(276, 53, 75, 25);

    m_caseSensitiveBox = checkBox(this, "caseSensitiveBox", tr("Case sensitive"), 4, 47, 94, 17);
    m_wholeWordsBox = checkBox(this, "wholeWordsBox", tr("Whole words"), 4, 67, 91, 17);
    m_allFilesBox = checkBox(this, "allFilesBox", tr("Search all files"), 106, 47, 97, 17);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setGeometry(0, 88, 355, 21);
    m_statusBar->setAccessibleName(tr("Status line"));
    m_status = new QLabel(m_statusBar);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_statusBar->addWidget(m_status, 1);

    setTabOrder(m_searchBox, m_findNextButton);
    setTabOrder(m_findNextButton, m_closeButton);
    setTabOrder(m_closeButton, m_caseSensitiveBox);
    setTabOrder(m_caseSensitiveBox, m_wholeWordsBox);
    setTabOrder(m_wholeWordsBox, m_allFilesBox);

    fitTranslatedTexts(this);

    connect(m_findNextButton, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(m_closeButton, &QPushButton::clicked, this, &FindDialog::closeDialog);

    // Any change to the tree's shape invalidates the tree-order indexes of a walk.
    const QAbstractItemModel* tree = main->m_tree->model();
    connect(tree, &QAbstractItemModel::rowsInserted, this, &FindDialog::stopWalk);
    connect(tree, &QAbstractItemModel::rowsRemoved, this, &FindDialog::stopWalk);
    connect(tree, &QAbstractItemModel::rowsMoved, this, &FindDialog::stopWalk);
    connect(tree, &QAbstractItemModel::layoutChanged, this, &FindDialog::stopWalk);
    connect(tree, &QAbstractItemModel::modelReset, this, &FindDialog::stopWalk);
    connect(tree, &QAbstractItemModel::dataChanged, this, &FindDialog::stopWalk); // a caption edited
    // A walk shows no note until its match: another note selected meanwhile ends it.
    connect(main->m_tree, &QTreeWidget::currentItemChanged, this, &FindDialog::stopWalk);
}

QString FindDialog::statusText() const
{
    return m_status->text();
}

QString FindDialog::foundStatus()
{
    return found();
}

void FindDialog::setStatus(const QString& text)
{
    m_status->setText(text);
    // How a search ended is said at once: a screen reader does not watch the
    // status line by itself.
    if (!text.isEmpty() && text != searching())
        announce(this, text.trimmed());
}

void FindDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        placeAtFirstShow();
}

void FindDialog::placeAtFirstShow()
{
    if (!m_firstShow || !m_main)
        return;
    m_firstShow = false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    placeAsFramed(this, [this, screenSize] {
        return m_main ? firstFindPlace(outerGeometry(m_main), outerGeometry(this).size(), screenSize)
                      : outerGeometry(this).topLeft();
    });
}

void FindDialog::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    // Closed by the user; a hide by the window manager (the main window
    // minimised) leaves the walk alone.
    if (!e->spontaneous())
        stopWalk();
}

void FindDialog::keyPressEvent(QKeyEvent* e)
{
    // No button is the cancel button, so Esc does not close the dialog.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void FindDialog::stopWalk()
{
    if (!m_walking)
        return;
    m_walking = false;
    ++m_walk;
    setStatus(stopped());
}

void FindDialog::enterHistory(const QString& t)
{
    QStringList history;
    for (int i = 0; i < m_searchBox->count(); ++i)
        history.append(m_searchBox->itemText(i));
    m_searchBox->clear();
    m_searchBox->addItems(::enterHistory(history, t));
    m_searchBox->setEditText(t);
}

bool FindDialog::findInNote(int p, const QString& t, FindOptions options)
{
    QPlainTextEdit* editor = m_main->m_editor;
    // The note's text, as the all-notes walk matches it: a long line held in
    // blocks is searched as the one line it is.
    const QTextCursor match = findInDocument(editor->document(), p, t, options);
    if (match.isNull())
        return false;
    setStatus(found());
    editor->setTextCursor(match);
    editor->ensureCursorVisible();
    return true;
}

void FindDialog::findNext()
{
    if (!m_main)
        return;
    // Pressed again while a walk waits for events: that walk ends here.
    const unsigned walk = ++m_walk;
    m_walking = false;

    const QString t = m_searchBox->currentText();
    enterHistory(t);
    setStatus(searching());

    QPointer<FindDialog> self(this);
    QPointer<MainWindow> main(m_main);
    const std::vector<NoteNode*> nodes = main->m_tree->nodesInOrder();
    const auto start = std::find(nodes.begin(), nodes.end(), main->m_tree->selected());
    if (start == nodes.end()) {
        // No note is selected (an empty tree): there is nothing to search.
        setStatus(notInFile());
        return;
    }
    NoteNode* const startNode = *start;

    const QTextCursor cursor = main->m_editor->textCursor();
    const int p = findStart(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), cursor.position());
    FindOptions options;
    options.matchCase = m_caseSensitiveBox->isChecked();
    options.wholeWords = m_wholeWordsBox->isChecked();

    if (findInNote(p, t, options))
        return;
    if (!m_allFilesBox->isChecked()) {
        if (!findInNote(0, t, options))
            setStatus(notInFile());
        return;
    }

    // Every other note is read from its file; the note in the editor is saved
    // first when it was edited, as leaving it would save it.
    NoteSession* session = main->noteSession();
    if (main->m_editor->document()->isModified() && !session->saveCurrentNote()) {
        setStatus(stopped());
        return;
    }
    // The nodes stay valid while the walk goes on: removing one ends it.
    NoteFileWalk files(
        int(nodes.size()), [&nodes, session](int i) { return session->notePath(nodes[size_t(i)]); },
        int(start - nodes.begin()), t, options);

    // Events are handled after the first note and then every 20 ms, so the
    // window stays responsive. Anything there that invalidates the walk ends
    // it: a change to the tree or to its selection, the dialog closed, another
    // Find Next, the window closed.
    qint64 budget = 0;
    NoteFileWalk::State state;
    m_walking = true;
    while ((state = files.run(budget)) == NoteFileWalk::State::Searching) {
        QCoreApplication::processEvents();
        if (!self || m_walk != walk)
            return;
        if (!main || main->closing()) {
            stopWalk();
            return;
        }
        budget = eventInterval;
    }
    m_walking = false;

    if (state == NoteFileWalk::State::Found) {
        // Only the note with the match is shown, through the ordinary switch.
        NoteNode* node = nodes[size_t(files.foundIndex())];
        main->m_tree->setCurrentItem(node);
        session->deliverPendingLoad();
        // The walk's place is one in the note's text; the editor's has one
        // more at each joint of a long line before it.
        if (session->heldNode() != node
            || !findInNote(documentPosition(main->m_editor->document(), files.foundPosition()), t, options))
            setStatus(stopped()); // the note could not be left or loaded, or changed since it was read
    } else if (main->m_tree->selected() != startNode) {
        setStatus(stopped());
    } else if (!findInNote(0, t, options)) {
        // Last of all the starting note from its beginning, as the editor holds it.
        setStatus(notInFiles());
    }
    // A note that could not be read is reported as its load would report it.
    if (!files.unreadable().empty())
        showErrorBox(main, bytesToScreen(files.unreadable().front()));
}

void FindDialog::closeDialog()
{
    hide();
    if (!m_main)
        return;
    m_main->m_editor->setFocus();
    keepSelectionVisible(m_main->m_editor, false);
}
