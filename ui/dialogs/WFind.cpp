#include "ui/dialogs/WFind.h"

#include "controls/NBtn.h"
#include "controls/NTreeCtl.h"
#include "ui/WCommon.h"
#include "ui/dialogs/NFind.h"
#include "ui/main/WMain.h"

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

constexpr qint64 EventInterval = 20; // ms between event handling in an all-notes walk

const QString Searching = QStringLiteral(" searching...");
const QString Found = QStringLiteral(" text found");
const QString NotInFile = QStringLiteral(" text not found - searched entire file");
const QString NotInFiles = QStringLiteral(" text not found - searched all files");
// A walk ended by something done between notes: the tree changed, the dialog
// was closed or the note being left could not be saved.
const QString Stopped = QStringLiteral(" search stopped");

QCheckBox* CheckBox(QWidget* Parent, const char* Name, const char* Caption, int Left, int Top, int Width, int Height)
{
    auto* B = new QCheckBox(QString::fromLatin1(Caption), Parent);
    B->setObjectName(QString::fromLatin1(Name));
    B->setGeometry(Left, Top, Width, Height);
    return B;
}

} // namespace

void KeepSelectionVisible(QPlainTextEdit* Edit, bool On)
{
    // An unfocused editor paints its selection in the inactive colours.
    const QPalette Source = On ? Edit->palette() : QApplication::palette(Edit);
    const QPalette::ColorGroup From = On ? QPalette::Active : QPalette::Inactive;
    QPalette Pal = Edit->palette();
    for (const QPalette::ColorRole Role : {QPalette::Highlight, QPalette::HighlightedText})
        Pal.setBrush(QPalette::Inactive, Role, Source.brush(From, Role));
    Edit->setPalette(Pal);
}

TFFind::TFFind(TFMain* Main) : QDialog(Main), FMain(Main)
{
    setObjectName(QStringLiteral("FFind"));
    setWindowTitle(QStringLiteral("Quillet - Find Text"));
    setModal(false);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    SetFixedDialog(this, 355, 109);
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, Pal.color(QPalette::Button));
    setPalette(Pal);

    Label1 = new QLabel(QStringLiteral("Text to find:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(4, 4, 56, 13);

    TextBox = new QComboBox(this);
    TextBox->setObjectName(QStringLiteral("TextBox"));
    TextBox->setEditable(true);
    TextBox->setGeometry(4, 21, 265, 21);
    // The history is kept by Find Next alone. Enter must neither add an entry
    // nor swap the text for an entry that differs only in letter case, and no
    // completion may change what the user typed.
    TextBox->setInsertPolicy(QComboBox::NoInsert);
    TextBox->setDuplicatesEnabled(true);
    TextBox->setCompleter(nullptr);

    Btn1 = new TBtn(this);
    Btn1->setObjectName(QStringLiteral("Btn1"));
    Btn1->setText(QStringLiteral("Find Next"));
    Btn1->setGeometry(276, 18, 75, 25);

    BtnClose = new TBtn(this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setText(QStringLiteral("Close"));
    BtnClose->setGeometry(276, 53, 75, 25);

    CB1 = CheckBox(this, "CB1", "Case sensitive", 4, 47, 94, 17);
    CB2 = CheckBox(this, "CB2", "Whole words", 4, 67, 91, 17);
    CB3 = CheckBox(this, "CB3", "Search all files", 106, 47, 97, 17);

    SB = new QStatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
    SB->setSizeGripEnabled(false);
    SB->setGeometry(0, 88, 355, 21);
    FStatus = new QLabel(SB);
    FStatus->setObjectName(QStringLiteral("SBText"));
    SB->addWidget(FStatus, 1);

    setTabOrder(TextBox, Btn1);
    setTabOrder(Btn1, BtnClose);
    setTabOrder(BtnClose, CB1);
    setTabOrder(CB1, CB2);
    setTabOrder(CB2, CB3);

    connect(Btn1, &QPushButton::clicked, this, &TFFind::Btn1Click);
    connect(BtnClose, &QPushButton::clicked, this, &TFFind::BtnCloseClick);

    // Any change to the tree's shape invalidates the tree-order indexes of a walk.
    const QAbstractItemModel* Tree = Main->TV->model();
    connect(Tree, &QAbstractItemModel::rowsInserted, this, &TFFind::StopWalk);
    connect(Tree, &QAbstractItemModel::rowsRemoved, this, &TFFind::StopWalk);
    connect(Tree, &QAbstractItemModel::rowsMoved, this, &TFFind::StopWalk);
    connect(Tree, &QAbstractItemModel::layoutChanged, this, &TFFind::StopWalk);
    connect(Tree, &QAbstractItemModel::modelReset, this, &TFFind::StopWalk);

    FormCreate();
}

void TFFind::FormCreate()
{
    FirstShow = true;
}

QString TFFind::StatusText() const
{
    return FStatus->text();
}

void TFFind::SetStatus(const QString& Text)
{
    FStatus->setText(Text);
}

void TFFind::showEvent(QShowEvent* E)
{
    QDialog::showEvent(E);
    if (!E->spontaneous())
        FormShow();
}

void TFFind::FormShow()
{
    if (!FirstShow || !FMain)
        return;
    FirstShow = false;
    const QScreen* Screen = QGuiApplication::primaryScreen();
    const QSize ScreenSize = Screen ? Screen->geometry().size() : QSize(1024, 768);
    move(FirstFindPlace(FMain->frameGeometry(), frameGeometry().size(), ScreenSize));
}

void TFFind::hideEvent(QHideEvent* E)
{
    QDialog::hideEvent(E);
    // Closed by the user; a hide by the window manager (the main window
    // minimised) leaves the walk alone.
    if (!E->spontaneous())
        StopWalk();
}

void TFFind::keyPressEvent(QKeyEvent* E)
{
    // No button is the cancel button, so Esc does not close the dialog.
    if (E->key() == Qt::Key_Escape && E->modifiers() == Qt::NoModifier) {
        E->accept();
        return;
    }
    QDialog::keyPressEvent(E);
}

void TFFind::StopWalk()
{
    if (!FWalking)
        return;
    FWalking = false;
    ++FWalk;
    SetStatus(Stopped);
}

void TFFind::EnterHistory(const QString& T)
{
    QStringList History;
    for (int I = 0; I < TextBox->count(); ++I)
        History.append(TextBox->itemText(I));
    TextBox->clear();
    TextBox->addItems(::EnterHistory(History, T));
    TextBox->setEditText(T);
}

bool TFFind::FindInNote(int P, const QString& T, QTextDocument::FindFlags Options)
{
    QPlainTextEdit* RE = FMain->RE;
    QTextDocument* Doc = RE->document();
    const int L = Doc->characterCount() - 1; // the text without the document's closing separator
    const QTextCursor Match = Doc->find(T, P, Options);
    if (Match.isNull() || Match.selectionStart() < P || Match.selectionEnd() > L)
        return false;
    SetStatus(Found);
    RE->setTextCursor(Match);
    RE->ensureCursorVisible();
    return true;
}

void TFFind::Btn1Click()
{
    if (!FMain)
        return;
    // Pressed again while a walk waits between notes: that walk ends here.
    const unsigned Walk = ++FWalk;
    FWalking = false;

    const QString T = TextBox->currentText();
    EnterHistory(T);
    SetStatus(Searching);

    QPointer<TFFind> Self(this);
    QPointer<TFMain> Main(FMain);
    const std::vector<TNode*> Nodes = Main->TV->NodesInOrder();
    const auto Start = std::find(Nodes.begin(), Nodes.end(), Main->TV->Selected());
    if (Start == Nodes.end()) {
        // No note is selected (an empty tree): there is nothing to search.
        SetStatus(NotInFile);
        return;
    }
    TFindWalk Order(int(Start - Nodes.begin()), int(Nodes.size()));

    const QTextCursor Cursor = Main->RE->textCursor();
    int P = FindStart(Cursor.selectionStart(), Cursor.selectionEnd() - Cursor.selectionStart(), Cursor.position());
    QTextDocument::FindFlags Options;
    if (CB1->isChecked())
        Options |= QTextDocument::FindCaseSensitively;
    if (CB2->isChecked())
        Options |= QTextDocument::FindWholeWords;

    // After events have run: false when this walk must not go on. Nothing of
    // the dialog may be touched once it is gone with its window.
    auto GoOn = [&] {
        if (!Self || FWalk != Walk)
            return false;
        if (!Main || Main->Closing()) {
            FWalking = false;
            return false;
        }
        return true;
    };

    QElapsedTimer Since; // since events were last handled
    for (;;) {
        if (FindInNote(P, T, Options))
            return;
        if (!CB3->isChecked()) {
            if (!FindInNote(0, T, Options))
                SetStatus(NotInFile);
            return;
        }
        const int I = Order.Next();
        if (I < 0) {
            SetStatus(NotInFiles);
            return;
        }
        TNode* Node = Nodes[size_t(I)];
        FWalking = true;
        Main->TV->setCurrentItem(Node); // saves the note left, posts the load of this one
        if (!GoOn())
            return;
        if (Main->TV->Selected() != Node) {
            // The note being left could not be saved and stays selected; going
            // on would only ask to leave it again.
            FWalking = false;
            SetStatus(Stopped);
            return;
        }
        // All events are handled after the first note and then every 20 ms:
        // the walk stays responsive, but the window is not repainted for each
        // of thousands of notes. In between only the note's load is delivered.
        if (!Since.isValid() || Since.elapsed() >= EventInterval) {
            QCoreApplication::processEvents();
            Since.start();
        } else {
            QCoreApplication::sendPostedEvents(Main, WM_NODESELECTED);
        }
        if (!GoOn())
            return;
        FWalking = false;
        P = 0;
    }
}

void TFFind::BtnCloseClick()
{
    hide();
    if (!FMain)
        return;
    FMain->RE->setFocus();
    KeepSelectionVisible(FMain->RE, false);
}
