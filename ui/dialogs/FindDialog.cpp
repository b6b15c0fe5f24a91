#include "ui/dialogs/FindDialog.h"

#include "core/find/FindRules.h"
#include "ui/controls/GlyphButton.h"
#include "ui/controls/NoteTree.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NoteSession.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>

#include <algorithm>

namespace {

constexpr qint64 eventInterval = 20; // ms between event handling in an all-notes walk

const QString searching = QStringLiteral(" searching...");
const QString found = QStringLiteral(" text found");
const QString notInFile = QStringLiteral(" text not found - searched entire file");
const QString notInFiles = QStringLiteral(" text not found - searched all files");
// A walk ended by something done between notes: the tree changed, the dialog
// was closed or the note being left could not be saved.
const QString stopped = QStringLiteral(" search stopped");

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption, int left, int top, int width, int height)
{
    auto* b = new QCheckBox(QString::fromLatin1(caption), parent);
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
    setWindowTitle(QStringLiteral("Quillet - Find Text"));
    setModal(false);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setFixedDialog(this, 355, 109);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    m_findLabel = new QLabel(QStringLiteral("Text to find:"), this);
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

    m_findNextButton = new GlyphButton(this);
    m_findNextButton->setObjectName(QStringLiteral("findNextButton"));
    m_findNextButton->setText(QStringLiteral("Find Next"));
    m_findNextButton->setGeometry(276, 18, 75, 25);

    m_closeButton = new GlyphButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setText(QStringLiteral("Close"));
    m_closeButton->setGeometry(276, 53, 75, 25);

    m_caseSensitiveBox = checkBox(this, "caseSensitiveBox", "Case sensitive", 4, 47, 94, 17);
    m_wholeWordsBox = checkBox(this, "wholeWordsBox", "Whole words", 4, 67, 91, 17);
    m_allFilesBox = checkBox(this, "allFilesBox", "Search all files", 106, 47, 97, 17);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setGeometry(0, 88, 355, 21);
    m_status = new QLabel(m_statusBar);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_statusBar->addWidget(m_status, 1);

    setTabOrder(m_searchBox, m_findNextButton);
    setTabOrder(m_findNextButton, m_closeButton);
    setTabOrder(m_closeButton, m_caseSensitiveBox);
    setTabOrder(m_caseSensitiveBox, m_wholeWordsBox);
    setTabOrder(m_wholeWordsBox, m_allFilesBox);

    connect(m_findNextButton, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(m_closeButton, &QPushButton::clicked, this, &FindDialog::closeDialog);

    // Any change to the tree's shape invalidates the tree-order indexes of a walk.
    const QAbstractItemModel* tree = main->m_tree->model();
    connect(tree, &QAbstractItemModel::rowsInserted, this, &FindDialog::stopWalk);
    connect(tree, &QAbstractItemModel::rowsRemoved, this, &FindDialog::stopWalk);
    connect(tree, &QAbstractItemModel::rowsMoved, this, &FindDialog::stopWalk);
    connect(tree, &QAbstractItemModel::layoutChanged, this, &FindDialog::stopWalk);
    connect(tree, &QAbstractItemModel::modelReset, this, &FindDialog::stopWalk);
}

QString FindDialog::statusText() const
{
    return m_status->text();
}

void FindDialog::setStatus(const QString& text)
{
    m_status->setText(text);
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
    move(firstFindPlace(m_main->frameGeometry(), frameGeometry().size(), screenSize));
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
    setStatus(stopped);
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

bool FindDialog::findInNote(int p, const QString& t, QTextDocument::FindFlags options)
{
    QPlainTextEdit* editor = m_main->m_editor;
    QTextDocument* doc = editor->document();
    const int l = doc->characterCount() - 1; // the text without the document's closing separator
    const QTextCursor match = doc->find(t, p, options);
    if (match.isNull() || match.selectionStart() < p || match.selectionEnd() > l)
        return false;
    setStatus(found);
    editor->setTextCursor(match);
    editor->ensureCursorVisible();
    return true;
}

void FindDialog::findNext()
{
    if (!m_main)
        return;
    // Pressed again while a walk waits between notes: that walk ends here.
    const unsigned walk = ++m_walk;
    m_walking = false;

    const QString t = m_searchBox->currentText();
    enterHistory(t);
    setStatus(searching);

    QPointer<FindDialog> self(this);
    QPointer<MainWindow> main(m_main);
    const std::vector<NoteNode*> nodes = main->m_tree->nodesInOrder();
    const auto start = std::find(nodes.begin(), nodes.end(), main->m_tree->selected());
    if (start == nodes.end()) {
        // No note is selected (an empty tree): there is nothing to search.
        setStatus(notInFile);
        return;
    }
    FindWalk order(int(start - nodes.begin()), int(nodes.size()));

    const QTextCursor cursor = main->m_editor->textCursor();
    int p = findStart(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), cursor.position());
    QTextDocument::FindFlags options;
    if (m_caseSensitiveBox->isChecked())
        options |= QTextDocument::FindCaseSensitively;
    if (m_wholeWordsBox->isChecked())
        options |= QTextDocument::FindWholeWords;

    // After events have run: false when this walk must not go on. Nothing of
    // the dialog may be touched once it is gone with its window.
    auto goOn = [&] {
        if (!self || m_walk != walk)
            return false;
        if (!main || main->closing()) {
            m_walking = false;
            return false;
        }
        return true;
    };

    QElapsedTimer since; // since events were last handled
    for (;;) {
        if (findInNote(p, t, options))
            return;
        if (!m_allFilesBox->isChecked()) {
            if (!findInNote(0, t, options))
                setStatus(notInFile);
            return;
        }
        const int i = order.next();
        if (i < 0) {
            setStatus(notInFiles);
            return;
        }
        NoteNode* node = nodes[size_t(i)];
        m_walking = true;
        main->m_tree->setCurrentItem(node); // saves the note left, posts the load of this one
        if (!goOn())
            return;
        if (main->m_tree->selected() != node) {
            // The note being left could not be saved and stays selected; going
            // on would only ask to leave it again.
            m_walking = false;
            setStatus(stopped);
            return;
        }
        // All events are handled after the first note and then every 20 ms:
        // the walk stays responsive, but the window is not repainted for each
        // of thousands of notes. In between only the note's load is delivered.
        if (!since.isValid() || since.elapsed() >= eventInterval) {
            QCoreApplication::processEvents();
            since.start();
        } else {
            main->noteSession()->deliverPendingLoad();
        }
        if (!goOn())
            return;
        m_walking = false;
        p = 0;
    }
}

void FindDialog::closeDialog()
{
    hide();
    if (!m_main)
        return;
    m_main->m_editor->setFocus();
    keepSelectionVisible(m_main->m_editor, false);
}
