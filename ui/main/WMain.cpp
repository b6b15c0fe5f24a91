#include "ui/main/WMain.h"

#include "controls/NTextEdit.h"
#include "controls/NTreeCtl.h"
#include "platform/NEncoding.h"
#include "platform/NFileSys.h"
#include "print/QtPrintDevice.h"
#include "storage/NFile.h"
#include "storage/NNoteText.h"
#include "storage/NTreeData.h"
#include "ui/WCommon.h"
#include "ui/dialogs/NAboutTexts.h"
#include "ui/dialogs/WAbout.h"
#include "ui/dialogs/WDateTimeFormat.h"
#include "ui/dialogs/WFind.h"
#include "ui/dialogs/WHelp.h"
#include "ui/dialogs/WMsg.h"
#include "ui/dialogs/WPageSetup.h"
#include "ui/dialogs/WPrinting.h"
#include "ui/main/NTreeDrop.h"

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

constexpr int AutosaveInterval = 600000; // ten minutes
constexpr int ToolBarHeight = 25;
constexpr int MouseLeftUp = 514;  // the tray's mouse messages
constexpr int MouseRightUp = 517;

// The tray icon's callback, carrying the mouse message that happened over it.
class TTrayEvent : public QEvent {
public:
    explicit TTrayEvent(int AMouseMessage) : QEvent(WM_TRAYICON), MouseMessage(AMouseMessage) {}
    int MouseMessage;
};

const char* const DefaultFolders[] = {"ToDo", "ISP Accounts", "Email Accounts", "Message Boards", "Addresses", "Misc"};

// The node and its descendants, in pre-order.
std::vector<TNode*> SubtreeOf(TNode* Root)
{
    std::vector<TNode*> Out;
    std::vector<QTreeWidgetItem*> Stack{Root};
    while (!Stack.empty()) {
        QTreeWidgetItem* It = Stack.back();
        Stack.pop_back();
        Out.push_back(TNTreeCtrl::NodeOf(It));
        for (int i = It->childCount() - 1; i >= 0; --i)
            Stack.push_back(It->child(i));
    }
    return Out;
}

// Detaches a node with its subtree from the tree; the caller owns it then.
QTreeWidgetItem* TakeNode(TNTreeCtrl* Tree, TNode* Node)
{
    if (QTreeWidgetItem* Parent = Node->parent())
        return Parent->takeChild(Parent->indexOfChild(Node));
    return Tree->takeTopLevelItem(Tree->indexOfTopLevelItem(Node));
}

// With QUILLET_REPORT_STARTUP set, the first note load that has been handled is
// reported once on stderr, timed from the process start (the kernel's start
// time, so loading the libraries counts too). scripts/perf-notebook.py waits for
// this line; otherwise it costs one test of a flag.
void ReportFirstNoteShown()
{
    static bool Pending = qEnvironmentVariableIsSet("QUILLET_REPORT_STARTUP");
    if (!Pending)
        return;
    Pending = false;
    long long StartTicks = -1;
    if (std::FILE* F = std::fopen("/proc/self/stat", "r")) {
        // The start time is field 22; the name in field 2 may hold blanks, so
        // the fields are counted from its closing parenthesis.
        char Buf[1024] = {};
        const size_t N = std::fread(Buf, 1, sizeof Buf - 1, F);
        std::fclose(F);
        if (const char* P = std::strrchr(Buf, ')'); P && size_t(P - Buf) < N)
            std::sscanf(P + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %lld",
                        &StartTicks);
    }
    timespec Now{};
    clock_gettime(CLOCK_BOOTTIME, &Now);
    const double Ms = double(Now.tv_sec) * 1e3 + double(Now.tv_nsec) / 1e6 - double(StartTicks) * 1e3 / double(sysconf(_SC_CLK_TCK));
    std::fprintf(stderr, "first note shown after %.0f ms\n", StartTicks < 0 ? -1.0 : Ms);
    std::fflush(stderr);
}

QIcon Picture(const char* Name)
{
    return QIcon(QStringLiteral(":/toolbar/%1.xpm").arg(QLatin1String(Name)));
}

} // namespace

TFMain::TFMain(const TDataLocations& Locations, TOptions& AOptions, const QStringList& Args,
               const TFormatSettings& Formats, QWidget* Parent)
    : QMainWindow(Parent), L(Locations), Options(AOptions), FFormats(Formats)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QString::fromLatin1(AppTitle));
    setWindowIcon(ProgramIcon());
    QFont Design(QStringLiteral("MS Sans Serif"));
    Design.setPointSize(8);
    setFont(Design);
    resize(783, 540);

    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Panel1 = new QWidget(Central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(ToolBarHeight);
    Layout->addWidget(Panel1);

    Splitter1 = new QSplitter(Qt::Horizontal, Central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setOpaqueResize(true);
    TV = new TNTreeCtrl(Splitter1);
    TV->setObjectName(QStringLiteral("TV"));
    RE = new TNTextEdit(Splitter1);
    RE->setObjectName(QStringLiteral("RE"));
    RE->setTabChangesFocus(false);
    RE->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RE->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RE->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont EditorDesign(QStringLiteral("Courier New"));
    EditorDesign.setPixelSize(13);
    RE->setFont(EditorDesign);
    RE->installEventFilter(this);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Layout->addWidget(Splitter1, 1);
    setCentralWidget(Central);

    SB = statusBar();
    SB->setObjectName(QStringLiteral("SB"));
    SB->setFixedHeight(19);
    SB->setSizeGripEnabled(false);
    SBText = new QLabel(SB);
    SBText->setObjectName(QStringLiteral("SBText"));
    SB->addWidget(SBText, 1);

    CreateMenus();
    CreateToolBar();
    CreateFontDialog();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(AutosaveInterval);
    connect(Timer1, &QTimer::timeout, this, &TFMain::Timer1Timer);
    Timer1->start();
    TreeTimer = new QTimer(this);
    TreeTimer->setObjectName(QStringLiteral("TreeTimer"));
    TreeTimer->setInterval(1000);
    connect(TreeTimer, &QTimer::timeout, this, &TFMain::TreeTimerTimer);
    TreeSTimer = new QTimer(this);
    TreeSTimer->setObjectName(QStringLiteral("TreeSTimer"));
    TreeSTimer->setInterval(400);
    connect(TreeSTimer, &QTimer::timeout, this, &TFMain::TreeSTimerTimer);
    TV->OnNDragOver = std::bind_front(&TFMain::TreeNDragOver, this);
    TV->OnNDragDrop = std::bind_front(&TFMain::TreeNDragDrop, this);
    TV->PopupMenu = PopupMenu2; // a right click selects the node under the pointer first

    connect(TV, &QTreeWidget::currentItemChanged, this, &TFMain::TVCurrentChanged);
    connect(TV, &TNTreeCtrl::Edited, this, &TFMain::TVEdited);
    connect(RE, &QWidget::customContextMenuRequested, this, [this](const QPoint& P) {
        PM1Popup();
        PM1->popup(RE->viewport()->mapToGlobal(P));
    });
    connect(RE, &QPlainTextEdit::selectionChanged, this, &TFMain::RESelectionChange);

    FormCreate(Args);
}

TFMain::~TFMain()
{
    FormDestroy();
}

void TFMain::CreateMenus()
{
    struct TItem {
        const char* Name;    // nullptr: a separator
        const char* Caption;
        void (TFMain::*Handler)();
        bool Checkable;
    };
    auto Fill = [this](QMenu* Menu, std::initializer_list<TItem> Items) {
        for (const TItem& I : Items) {
            if (!I.Name) {
                Menu->addSeparator();
                continue;
            }
            QAction* A = Menu->addAction(QString::fromLatin1(I.Caption));
            A->setObjectName(QString::fromLatin1(I.Name));
            A->setCheckable(I.Checkable);
            connect(A, &QAction::triggered, this, I.Handler);
        }
    };
    auto Act = [this](const char* Name) { return findChild<QAction*>(QString::fromLatin1(Name)); };

    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Fill(File1, {{"New1", "New", &TFMain::New1Click, false},
                 {"Save1", "Save", &TFMain::Save1Click, false},
                 {"Rename2", "Rename", &TFMain::Rename1Click, false},
                 {nullptr, nullptr, nullptr, false},
                 {"Delete1", "Delete", &TFMain::Delete1Click, false},
                 {nullptr, nullptr, nullptr, false},
                 {"PrintSetup1", "Printer Setup...", &TFMain::PrintSetup1Click, false},
                 {"PageSetup1", "Page Setup...", &TFMain::PageSetup1Click, false},
                 {"Print1", "Print", &TFMain::Print1Click, false},
                 {nullptr, nullptr, nullptr, false},
                 {"Exit1", "E&xit", &TFMain::Exit1Click, false}});

    Edit1 = menuBar()->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Fill(Edit1, {{"Undo1", "Undo", &TFMain::Undo1Click, false},
                 {nullptr, nullptr, nullptr, false},
                 {"Cut1", "Cut", &TFMain::Cut1Click, false},
                 {"Copy1", "Copy", &TFMain::Copy1Click, false},
                 {"Paste1", "Paste", &TFMain::Paste1Click, false},
                 {"Delete2", "Delete", &TFMain::Delete2Click, false},
                 {nullptr, nullptr, nullptr, false},
                 {"SelectAll1", "Select All", &TFMain::SelectAll1Click, false},
                 {"DeleteAll1", "Delete All", &TFMain::DeleteAll1Click, false},
                 {nullptr, nullptr, nullptr, false},
                 {"InsertDate1", "Insert Date", &TFMain::InsertDate1Click, false}});
    connect(Edit1, &QMenu::aboutToShow, this, &TFMain::Edit1Click);

    QMenu* Search1 = menuBar()->addMenu(QStringLiteral("&Search"));
    Search1->setObjectName(QStringLiteral("Search1"));
    Fill(Search1, {{"Find1", "Find...", &TFMain::Find1Click, false}});

    QMenu* View1 = menuBar()->addMenu(QStringLiteral("&Options"));
    View1->setObjectName(QStringLiteral("View1"));
    Fill(View1, {{"SetTreeFont1", "&Tree Font...", &TFMain::SetTreeFont1Click, false},
                 {"Font1", "T&ext Font...", &TFMain::Font1Click, false},
                 {"WordWrap1", "Word Wrap", &TFMain::WordWrap1Click, true},
                 {"DateFormat", "Date Format...", &TFMain::DateFormatClick, false},
                 {"TrayIcon1", "Tray Icon", &TFMain::TrayIcon1Click, true},
                 {"ToolBar1", "Tool Bar", &TFMain::ToolBar1Click, true}});

    QMenu* Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Fill(Help1, {{"Contents1", "Contents", &TFMain::Contents1Click, false},
                 {"About1", "About...", &TFMain::About1Click, false}});

    PM1 = new QMenu(this);
    PM1->setObjectName(QStringLiteral("PM1"));
    Fill(PM1, {{"Cut2", "Cut", &TFMain::Cut1Click, false},
               {"Copy2", "Copy", &TFMain::Copy1Click, false},
               {"Paste2", "Paste", &TFMain::Paste1Click, false},
               {nullptr, nullptr, nullptr, false},
               {"Delete3", "Delete", &TFMain::Delete2Click, false},
               {"SelectAll2", "Select All", &TFMain::SelectAll1Click, false}});

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Fill(PopupMenu2, {{"New2", "New", &TFMain::New1Click, false},
                      {"Rename1", "Rename", &TFMain::Rename1Click, false},
                      {nullptr, nullptr, nullptr, false},
                      {"Delete4", "Delete", &TFMain::Delete1Click, false}});

    TrayPopup = new QMenu(this);
    TrayPopup->setObjectName(QStringLiteral("TrayPopup"));
    Fill(TrayPopup, {{"Restore1", "Restore", &TFMain::Restore1Click, false},
                     {nullptr, nullptr, nullptr, false},
                     {"Exit2", "E&xit", &TFMain::Exit1Click, false}});

    Undo1 = Act("Undo1");
    Cut1 = Act("Cut1");
    Copy1 = Act("Copy1");
    Paste1 = Act("Paste1");
    Delete2 = Act("Delete2");
    Cut2 = Act("Cut2");
    Copy2 = Act("Copy2");
    Paste2 = Act("Paste2");
    Delete3 = Act("Delete3");
    WordWrap1 = Act("WordWrap1");
    TrayIcon1 = Act("TrayIcon1");
    ToolBar1 = Act("ToolBar1");
}

void TFMain::CreateToolBar()
{
    struct TButton {
        int Left;
        const char* Name;
        const char* Hint;
        const char* Picture;
        void (TFMain::*Handler)();
    };
    static const TButton Buttons[] = {
        {3, "SpeedButton1", "New File", "new", &TFMain::New1Click},
        {26, "SpeedButton12", "Save", "save", &TFMain::Save1Click},
        {49, "SpeedButton2", "Delete File", "deletefile", &TFMain::Delete1Click},
        {72, "SpeedButton3", "Print", "print", &TFMain::Print1Click},
        {100, "SpeedButton9", "Cut", "cut", &TFMain::Cut1Click},
        {123, "SpeedButton7", "Copy", "copy", &TFMain::Copy1Click},
        {146, "SpeedButton8", "Paste", "paste", &TFMain::Paste1Click},
        {169, "SpeedButton10", "Delete", "delete", &TFMain::Delete2Click},
        {197, "SpeedButton11", "Find Text", "find", &TFMain::Find1Click},
        {225, "SpeedButton13", "Word Wrap", "wordwrap", &TFMain::WordWrap1Click},
        {254, "SpeedButton14", "Help", "help", &TFMain::Contents1Click},
    };
    for (const TButton& B : Buttons) {
        auto* Btn = new QToolButton(Panel1);
        Btn->setObjectName(QString::fromLatin1(B.Name));
        Btn->setAutoRaise(true);
        Btn->setGeometry(B.Left, 2, 23, 22);
        Btn->setIconSize(QSize(16, 16));
        Btn->setToolTip(QString::fromLatin1(B.Hint));
        // The enabled and disabled looks of Cut, Copy, Paste and Delete have pictures of their own.
        QIcon Icon = Picture(B.Picture);
        const QString Off = QStringLiteral(":/toolbar/%1_off.xpm").arg(QLatin1String(B.Picture));
        if (QFileInfo::exists(Off))
            Icon.addFile(Off, QSize(), QIcon::Disabled);
        Btn->setIcon(Icon);
        connect(Btn, &QToolButton::clicked, this, B.Handler);
    }
    auto Button = [this](const char* Name) { return Panel1->findChild<QToolButton*>(QString::fromLatin1(Name)); };
    SpeedButton7 = Button("SpeedButton7");
    SpeedButton8 = Button("SpeedButton8");
    SpeedButton9 = Button("SpeedButton9");
    SpeedButton10 = Button("SpeedButton10");
    SpeedButton13 = Button("SpeedButton13");
    SpeedButton13->setCheckable(true);
}

void TFMain::FormCreate(const QStringList& Args)
{
    // Only the first argument counts, and "startmin" anywhere in it.
    FMinimiseOnShow = !Args.isEmpty() && Args.first().toLower().contains(QLatin1String("startmin"));

    FitRectToDesktop(Options.WindowRect, VirtualDesktop());
    move(Options.WindowRect.Left, Options.WindowRect.Top);
    resize(Options.WindowRect.Width(), Options.WindowRect.Height());
    // A tree width from a damaged options file must not overflow the sum.
    const int Width = Options.WindowRect.Width();
    Splitter1->setSizes({Options.TreeWidth,
                         int(std::clamp<qint64>(qint64(Width) - Options.TreeWidth - 3, 1, std::max(1, Width)))});

    RE->setFont(MakeFont(Options.TextFontName, Options.TextFontSize, Options.TextFontStyle));
    if (!Options.TreeFontName.empty())
        TV->setFont(MakeFont(Options.TreeFontName, Options.TreeFontSize, Options.TreeFontStyle));

    TrayIcon1->setChecked(Options.TrayIcon);
    if (Options.TrayIcon)
        AddTrayIcon();
    WordWrap1->setChecked(Options.WordWrap);
    RE->setLineWrapMode(Options.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    SpeedButton13->setChecked(Options.WordWrap);
    ToolBar1->setChecked(Options.ToolBar);
    Panel1->setVisible(Options.ToolBar);

    FClosing = false;
    LoadTree();
}

void TFMain::showEvent(QShowEvent* E)
{
    QMainWindow::showEvent(E);
    if (!FFirstShow)
        return;
    FFirstShow = false;
    // The toolbar's states start right even where the desktop never activates the window.
    FormActivate();
    // The stored bounds are the outer bounds; once the frame is known, the
    // client size is corrected so the frame fits inside them.
    QTimer::singleShot(0, this, [this] {
        const QRect Frame = frameGeometry(), Client = geometry();
        const int DW = Frame.width() - Client.width(), DH = Frame.height() - Client.height();
        if (DW > 0 || DH > 0) {
            resize(Options.WindowRect.Width() - DW, Options.WindowRect.Height() - DH);
            move(Options.WindowRect.Left, Options.WindowRect.Top);
        }
        if (FMinimiseOnShow) {
            FMinimiseOnShow = false;
            setWindowState(windowState() | Qt::WindowMinimized);
        }
    });
}

void TFMain::FormActivate()
{
    UpdatePasteButton();
    RESelectionChange();
}

void TFMain::FormDestroy()
{
    FClosing = true;
    if (!FNoteSaved && FHeld && TV->Selected() == FHeld) {
        try {
            SaveNoteText(NotePath(FHeld));
        } catch (const ENoteFile& E) {
            // Only a close that could not be refused gets here with a failing save.
            qWarning("%s", E.what());
        }
    }
    const QRect R = frameGeometry();
    Options.WindowRect = {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
    Options.TreeWidth = TV->width();
    ReadFont(RE->font(), Options.TextFontName, Options.TextFontSize, Options.TextFontStyle);
    ReadFont(TV->font(), Options.TreeFontName, Options.TreeFontSize, Options.TreeFontStyle);
    Options.WordWrap = WordWrap1->isChecked();
    Options.TrayIcon = TrayIcon1->isChecked();
    Options.ToolBar = ToolBar1->isChecked();
    SaveTree();
    if (TrayIcon1->isChecked())
        RemoveTrayIcon();
    // Tearing the tree down removes every node; no note file is touched.
    TV->blockSignals(true);
}

void TFMain::closeEvent(QCloseEvent* E)
{
    // A close the user asked for keeps the window open when the note cannot be
    // saved, so nothing typed is lost; a forced close ends all the same.
    if (!FForcedClose) {
        if (!SaveCurrentNote()) {
            E->ignore();
            return;
        }
        FNoteSaved = true;
    }
    FClosing = true;
    E->accept();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TFMain::ForceClose()
{
    FForcedClose = true;
    close();
}

bool TFMain::event(QEvent* E)
{
    if (E->type() == WM_NODESELECTED) {
        NodeSelected();
        ReportFirstNoteShown();
        return true;
    }
    if (E->type() == WM_TRAYICON) {
        const int Message = static_cast<TTrayEvent*>(E)->MouseMessage;
        if (Message == MouseLeftUp)
            Restore1Click();
        else if (Message == MouseRightUp)
            TrayPopup->popup(QCursor::pos());
        return true;
    }
    if (E->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(E);
}

void TFMain::changeEvent(QEvent* E)
{
    QMainWindow::changeEvent(E);
    // Minimised with the tray option on, the window hides and only the icon
    // remains; without a notification area it goes to the task bar as usual,
    // since a hidden window would have no way back.
    if (E->type() == QEvent::WindowStateChange && isMinimized() && Options.TrayIcon && Tray && Tray->isVisible()
        && QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, &QWidget::hide);
}

// ---- Tree and notes -------------------------------------------------------

std::string TFMain::NotePath(const TNode* Node) const
{
    return L.TextFilesPath + Node->Data.FileName;
}

QString TFMain::StatusText() const
{
    return SBText->text();
}

bool TFMain::FileNameHeldByOtherNode(const std::string& Name, const TNode* Except) const
{
    for (const TNode* N : TV->NodesInOrder())
        if (N != Except && N->Data.FileName == Name)
            return true;
    return false;
}

TNode* TFMain::AddNote(TNode* Parent, const std::string& Caption)
{
    // A name another node holds counts as taken, so two nodes never share a file.
    std::unordered_set<std::string> Held;
    for (const TNode* N : TV->NodesInOrder())
        Held.insert(N->Data.FileName);
    const std::string Name
        = FreeFileName(Caption, L.TextFilesPath, [&Held](const std::string& S) { return Held.count(S) > 0; });
    auto* Node = new TNode(Caption, Name); // owned by the tree from here on
    if (Parent)
        Parent->addChild(Node);
    else
        TV->addTopLevelItem(Node);
    return Node;
}

void TFMain::LoadTree()
{
    if (QFileInfo::exists(QString::fromStdString(L.TreePath))) {
        TTreeLoad Load = ReadTreeFile(L.TreePath);
        FTreeNeedsBackup = !Load.Complete;
        MakeFileNamesSafe(Load.Rows, L.TextFilesPath);
        TV->SetRows(Load.Rows);
    } else {
        for (const char* Caption : DefaultFolders)
            AddNote(nullptr, Caption);
    }
    if (TV->topLevelItemCount() > 0)
        TV->setCurrentItem(TV->topLevelItem(0));
}

void TFMain::SaveTree()
{
    if (FTreeNeedsBackup) {
        // The tree file was not read to its end: its bytes are kept once before
        // the first save replaces them.
        FTreeNeedsBackup = false;
        const QString Tree = QString::fromStdString(L.TreePath), Backup = Tree + QStringLiteral(".bak");
        QFile::remove(Backup);
        QFile::copy(Tree, Backup);
    }
    try {
        WriteTreeFile(L.TreePath, TV->Rows());
    } catch (const ENFile&) {
        // A failed tree save is not reported; the tree in memory is unaffected.
    }
}

void TFMain::LoadNoteText(const std::string& Path)
{
    TNoteText Note;
    ReadNoteFile(Path, Note);
    RE->setPlainText(Note.Text);
    FNoteCp1252 = Note.Cp1252;
    RE->document()->setModified(false);
}

void TFMain::SaveNoteText(const std::string& Path)
{
    WriteNoteFile(Path, EncodeNote(RE->toPlainText(), FNoteCp1252));
    RE->document()->setModified(false);
}

bool TFMain::SaveCurrentNote()
{
    TNode* N = TV->Selected();
    if (!N || N != FHeld)
        return true; // the note's load is still posted: the editor holds the note left, already saved
    try {
        SaveNoteText(NotePath(N));
        return true;
    } catch (const ENoteFile& E) {
        ShowErrorBox(this, BytesToScreen(E.what()));
        return false;
    }
}

void TFMain::SetWaitCursor(bool On)
{
    if (On == FWaitCursor)
        return;
    FWaitCursor = On;
    if (On)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TFMain::TVCurrentChanged(QTreeWidgetItem* Current, QTreeWidgetItem* Previous)
{
    if (FSwitching)
        return;
    if (!TVChanging(TNTreeCtrl::NodeOf(Previous))) {
        // The note being left could not be saved: the selection stays on it,
        // with its text still in the editor.
        const QScopedValueRollback Quiet(FSwitching, true);
        TV->setCurrentItem(Previous);
        SetWaitCursor(false);
        return;
    }
    Q_UNUSED(Current);
    TVChange();
}

bool TFMain::TVChanging(TNode* Leaving)
{
    SetWaitCursor(true);
    // Only the text the editor holds for the node being left is saved. While an
    // earlier load is still posted the editor holds the note before (saved when
    // it was left), and a removed note's text is discarded.
    if (!Leaving || Leaving != FHeld)
        return true;
    try {
        SaveNoteText(NotePath(Leaving));
        return true;
    } catch (const ENoteFile& E) {
        SetWaitCursor(false);
        ShowErrorBox(this, BytesToScreen(E.what()));
        return false;
    }
}

void TFMain::TVChange()
{
    QCoreApplication::postEvent(this, new QEvent(WM_NODESELECTED));
}

void TFMain::NodeSelected()
{
    if (TNode* N = TV->Selected()) {
        const std::string Path = NotePath(N);
        try {
            LoadNoteText(Path);
        } catch (const ENoteFile& E) {
            SetWaitCursor(false);
            ShowErrorBox(this, BytesToScreen(E.what()));
            // The editor still shows the note left: the selection goes back to
            // it (or to no node when it is gone), so that text is never saved
            // over the file that could not be read.
            if (TV->Selected() == N) {
                const QScopedValueRollback Quiet(FSwitching, true);
                TV->setCurrentItem(FHeld);
            }
            return;
        }
        FHeld = N;
        SBText->setText(BytesToScreen(Path));
    }
    SetWaitCursor(false);
}

void TFMain::New1Click()
{
    TV->EndCaptionEdit();
    TV->setFocus();
    TNode* Node = AddNote(TV->Selected(), "New Folder");
    for (QTreeWidgetItem* P = Node->parent(); P; P = P->parent())
        P->setExpanded(true);
    TV->scrollToItem(Node);
    TV->setCurrentItem(Node);
    if (TV->Selected() != Node) {
        // The note being left could not be saved and stays selected; the new
        // node is taken back out.
        std::unique_ptr<QTreeWidgetItem> Gone(TakeNode(TV, Node));
        return;
    }
    RE->clear();
    FNoteCp1252 = false;
    RE->document()->setModified(false);
    FHeld = Node; // its empty text is what leaving it saves, even before its load runs
    TV->EditCaption(Node);
}

void TFMain::Rename1Click()
{
    if (TNode* N = TV->Selected())
        TV->EditCaption(N);
}

void TFMain::TVEdited(TNode* Node, const QString& Text)
{
    // A caption the user left as it was keeps its bytes.
    std::string Caption = Text == BytesToScreen(Node->Caption()) ? Node->Caption() : ScreenToBytes(Text);
    if (Caption.empty())
        Caption = "New Folder";
    Node->SetCaption(Caption);
    // The node is not selected only when the edit was confirmed by selecting
    // another node: the tree commits the edit once the selection has moved, and
    // selecting the node back from here would save the text of one note into
    // the other's file. The selection stays where the user put it.

    // The node's own file counts as existing, so confirming an unchanged caption
    // moves the note to the next free numbered name.
    // The name keeps the caption's bytes, accented Windows-1252 letters included:
    // note files are opened by their byte path.
    const std::string NewName = FreeFileName(FileNameBase(Caption), L.TextFilesPath,
                                             [&](const std::string& S) { return FileNameHeldByOtherNode(S, Node); });
    std::error_code Ignored;
    std::filesystem::rename(NotePath(Node), L.TextFilesPath + NewName, Ignored);
    Node->Data.FileName = NewName;
    if (TV->Selected() == Node)
        SBText->setText(BytesToScreen(NotePath(Node)));
    SaveTree();
}

// ---- File, help and tray commands ------------------------------------------

void TFMain::Save1Click()
{
    SaveCurrentNote();
}

void TFMain::Timer1Timer()
{
    if (TV->Selected() && RE->document()->isModified())
        SaveCurrentNote();
}

void TFMain::Exit1Click()
{
    close();
}

void TFMain::Contents1Click()
{
    ShowHelp(this, L.HelpPath, 100);
}

void TFMain::AddTrayIcon()
{
    if (!Tray) {
        Tray = new QSystemTrayIcon(windowIcon(), this);
        Tray->setObjectName(QStringLiteral("Tray"));
        Tray->setToolTip(QString::fromLatin1(AppTitle));
        connect(Tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason Reason) {
            if (Reason == QSystemTrayIcon::Trigger)
                QCoreApplication::postEvent(this, new TTrayEvent(MouseLeftUp));
            else if (Reason == QSystemTrayIcon::Context)
                QCoreApplication::postEvent(this, new TTrayEvent(MouseRightUp));
        });
    }
    Tray->show();
}

void TFMain::RemoveTrayIcon()
{
    if (Tray)
        Tray->hide();
}

void TFMain::TrayIcon1Click()
{
    // The action has already flipped its check mark.
    Options.TrayIcon = TrayIcon1->isChecked();
    if (Options.TrayIcon)
        AddTrayIcon();
    else
        RemoveTrayIcon();
}

void TFMain::Restore1Click()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// ---- Editor commands --------------------------------------------------------

void TFMain::Undo1Click()
{
    RE->undo();
}

void TFMain::Cut1Click()
{
    RE->cut();
    UpdatePasteButton();
}

void TFMain::Copy1Click()
{
    RE->copy();
    UpdatePasteButton();
}

void TFMain::Paste1Click()
{
    // The editor takes the clipboard's plain text only.
    RE->paste();
}

void TFMain::Delete2Click()
{
    RE->textCursor().removeSelectedText();
    UpdatePasteButton();
}

void TFMain::SelectAll1Click()
{
    RE->selectAll();
}

void TFMain::WordWrap1Click()
{
    // Reached from the menu item (already flipped) and from the toolbar toggle
    // (flipped itself): the menu's mark is the one truth, the button follows it.
    if (sender() == SpeedButton13)
        WordWrap1->setChecked(!WordWrap1->isChecked());
    const bool On = WordWrap1->isChecked();
    RE->setLineWrapMode(On ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    SpeedButton13->setChecked(On);
}

void TFMain::ToolBar1Click()
{
    // The window's outer height changes instead of the panes.
    const bool Show = ToolBar1->isChecked();
    setUpdatesEnabled(false);
    resize(width(), height() + (Show ? ToolBarHeight : -ToolBarHeight));
    Panel1->setVisible(Show);
    setUpdatesEnabled(true);
}

void TFMain::ChooseFont(QWidget* Target)
{
    FontDialog->setCurrentFont(FontForDialog(Target->font()));
    FontApply = [Target](const QFont& F) { Target->setFont(F); };
    // On Cancel nothing is undone: a font applied with Apply stays.
    if (FontDialog->exec() == QDialog::Accepted)
        Target->setFont(FontDialog->selectedFont());
}

void TFMain::CreateFontDialog()
{
    FontDialog = new QFontDialog(this);
    FontDialog->setObjectName(QStringLiteral("FontDialog"));
    FontDialog->setOption(QFontDialog::DontUseNativeDialog);
    // No effects section: underline and strike-out are not offered. The sample
    // box stays; the effects box is the one holding check boxes.
    for (QGroupBox* Box : FontDialog->findChildren<QGroupBox*>())
        if (!Box->findChildren<QCheckBox*>().isEmpty())
            Box->hide();
    if (auto* Buttons = FontDialog->findChild<QDialogButtonBox*>()) {
        QPushButton* Apply = Buttons->addButton(QDialogButtonBox::Apply);
        Apply->setObjectName(QStringLiteral("FontApply"));
        connect(Apply, &QPushButton::clicked, this, [this] {
            if (FontApply)
                FontApply(FontDialog->currentFont());
        });
    }
}

void TFMain::Font1Click()
{
    ChooseFont(RE);
}

void TFMain::SetTreeFont1Click()
{
    ChooseFont(TV);
}

void TFMain::Edit1Click()
{
    const bool Selection = RE->textCursor().hasSelection();
    const QMimeData* Clip = QApplication::clipboard()->mimeData();
    Undo1->setEnabled(RE->document()->isUndoAvailable());
    Cut1->setEnabled(Selection);
    Copy1->setEnabled(Selection);
    Delete2->setEnabled(Selection);
    Paste1->setEnabled(Clip && Clip->hasText());
}

void TFMain::PM1Popup()
{
    const bool Selection = RE->textCursor().hasSelection();
    const QMimeData* Clip = QApplication::clipboard()->mimeData();
    Cut2->setEnabled(Selection);
    Copy2->setEnabled(Selection);
    Delete3->setEnabled(Selection);
    Paste2->setEnabled(Clip && Clip->hasText());
}

void TFMain::RESelectionChange()
{
    const bool Selection = RE->textCursor().hasSelection();
    SpeedButton9->setEnabled(Selection);
    SpeedButton7->setEnabled(Selection);
    SpeedButton10->setEnabled(Selection);
}

void TFMain::UpdatePasteButton()
{
    const QMimeData* Clip = QApplication::clipboard()->mimeData();
    SpeedButton8->setEnabled(Clip && Clip->hasText());
}

bool TFMain::eventFilter(QObject* Watched, QEvent* E)
{
    if (Watched == RE && E->type() == QEvent::KeyPress)
        return REKeyDown(static_cast<QKeyEvent*>(E));
    return QMainWindow::eventFilter(Watched, E);
}

void TFMain::keyPressEvent(QKeyEvent* E)
{
    // The editor's keys also work while no control of the window has the
    // focus; keys a focused control passed on are not taken for them.
    QWidget* Focus = focusWidget();
    if ((!Focus || Focus == this) && REKeyDown(E))
        return;
    QMainWindow::keyPressEvent(E);
}

bool TFMain::REKeyDown(QKeyEvent* Key)
{
    if (Key->key() == Qt::Key_Insert && (Key->modifiers() & Qt::ShiftModifier)) {
        Paste1Click();
        return true; // the editor's own Shift+Insert paste must not run too
    }
    if (Key->key() == Qt::Key_Y && (Key->modifiers() & Qt::ControlModifier))
        DeleteLineAtSelectionEnd(); // the key goes on to the editor afterwards
    return false;
}

void TFMain::DeleteLineAtSelectionEnd()
{
    QTextDocument* Doc = RE->document();
    const QTextCursor Sel = RE->textCursor();
    const QTextBlock Block = Doc->findBlock(Sel.selectionEnd());
    if (!Block.isValid() || Doc->isEmpty())
        return;
    QTextCursor C(Block);
    if (Block.next().isValid()) {
        // The line with the break that ends it.
        C.setPosition(Block.next().position(), QTextCursor::KeepAnchor);
    } else {
        // The last line: only its text; the break before it stays.
        C.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    if (!C.hasSelection())
        return; // an empty last line: nothing to remove
    // The removal cannot be undone. Earlier steps cannot be either: undoing
    // them around the missing line would damage the text, so the history goes.
    Doc->setUndoRedoEnabled(false);
    C.removeSelectedText();
    Doc->setUndoRedoEnabled(true);
    Doc->setModified(true);
}

// ---- Drag and drop in the tree --------------------------------------------

void TFMain::TreeNDragOver(QObject* Source, int X, int Y, bool& Accept, short& mCursor)
{
    Accept = true;
    if (Source != TV)
        return; // a drag from another tree is accepted but dropped nowhere

    // One scroll step when a drag-over starts the timer in an edge zone; the
    // fresh drag-over that step makes stops it again.
    if (ScrollZoneAt(Y, TV->height()) == TScrollZone::None) {
        TreeSTimer->stop();
    } else if (TreeSTimer->isActive()) {
        TreeSTimer->stop();
    } else {
        FScrollUp = ScrollZoneAt(Y, TV->height()) == TScrollZone::Top;
        TreeSTimer->start();
        TreeSTimerTimer();
    }

    TNode* N = X == -1 && Y == -1 ? nullptr : TNTreeCtrl::NodeOf(TV->itemAt(X, Y));
    if (N) {
        mCursor = DropCursorAt(Y, TV->visualItemRect(N).top());
        // Another node restarts the one-second count; the same node does not.
        if (N != FExpandNode)
            TreeTimer->stop();
        if (!TreeTimer->isActive()) {
            TreeTimer->start();
            FExpandNode = N;
        }
    } else {
        TreeTimer->stop();
        FExpandNode = nullptr;
    }
    TV->SetDropTarget(N);
}

void TFMain::TreeNDragDrop(QObject* Source, int X, int Y, int Button, short mCursor)
{
    Q_UNUSED(X);
    Q_UNUSED(Y);
    Q_UNUSED(Button);
    TreeTimer->stop();
    FExpandNode = nullptr;
    // The drag is over: a scroll step still due would only move the rows.
    TreeSTimer->stop();
    TNode* T = TNTreeCtrl::NodeOf(TV->DropTarget());
    TV->SetDropTarget(nullptr);
    TNode* D = TV->Selected();
    if (Source != TV || !D || D == T)
        return;

    const bool WasExpanded = D->isExpanded();
    switch (DropPlaceFor(T != nullptr, mCursor)) {
    case TDropPlace::EndOfTopLevel:
        TV->MoveTo(D, TV->topLevelItem(0), TNTreeCtrl::TAttach::Add);
        break;
    case TDropPlace::LastChild:
        TV->MoveTo(D, T, TNTreeCtrl::TAttach::AddChild);
        break;
    case TDropPlace::Before:
        TV->MoveTo(D, T, TNTreeCtrl::TAttach::Insert);
        break;
    }
    if (WasExpanded)
        D->setExpanded(true);
    // Written also when the node could not move (a drop into its own subtree).
    SaveTree();
}

void TFMain::TreeTimerTimer()
{
    if (FExpandNode)
        FExpandNode->setExpanded(true);
}

void TFMain::TreeSTimerTimer()
{
    if (QTreeWidgetItem* First = TV->itemAt(0, 0)) {
        if (QTreeWidgetItem* To = FScrollUp ? TV->itemAbove(First) : TV->itemBelow(First))
            TV->scrollToItem(To, QAbstractItemView::PositionAtTop);
    }
    TV->PostPointerMove();
}

// ---- Tree commands ------------------------------------------------------------

void TFMain::Delete1Click()
{
    TV->EndCaptionEdit(); // the question names the caption as confirmed
    TNode* N = TV->Selected();
    if (!N)
        return;
    TFMsg Dlg(this);
    Dlg.HostForm = this;
    Dlg.setWindowTitle(QStringLiteral("Quillet - Delete"));
    Dlg.Label1->setText(QStringLiteral("Delete file \"") + BytesToScreen(N->Caption())
                        + (N->childCount() > 0 ? QStringLiteral("\" and all files inside it?") : QStringLiteral("\"?")));
    if (Dlg.exec() != 1 || FClosing || TV->Selected() != N)
        return;
    RemoveNode(N);
}

void TFMain::RemoveNode(TNode* Node)
{
    const std::vector<TNode*> Removed = SubtreeOf(Node);
    if (std::find(Removed.begin(), Removed.end(), FHeld) != Removed.end())
        FHeld = nullptr; // the editor's text for a removed note is discarded, not saved
    // The subtree is taken out while its nodes are whole: the tree moves the
    // selection then, and the switch it runs must still see the node it leaves.
    std::unique_ptr<QTreeWidgetItem> Taken(TakeNode(TV, Node));
    for (TNode* N : Removed)
        TVDeletion(N);
}

void TFMain::TVDeletion(TNode* Node)
{
    // A tree file written elsewhere may give two nodes one file name: a file
    // that a remaining node still names holds that node's text and stays.
    if (!FClosing && !FileNameHeldByOtherNode(Node->Data.FileName, nullptr))
        RemoveFile(NotePath(Node));
}

void TFMain::DeleteAll1Click()
{
    TFMsg Dlg(this);
    Dlg.HostForm = this;
    Dlg.setWindowTitle(QStringLiteral("Quillet - Delete All"));
    Dlg.Label1->setText(QStringLiteral("Delete all text in the file?"));
    if (Dlg.exec() != 1)
        return;
    // Emptied but not modified: the autosave leaves the file alone, and the
    // empty note reaches it at the next switch, Save, print or exit.
    RE->clear();
    RE->document()->setModified(false);
}

// ---- Printing ----------------------------------------------------------------

void TFMain::PrintSetup1Click()
{
    ChoosePrinter(true, this);
}

void TFMain::PageSetup1Click()
{
    TFPageSetup Dlg(this);
    Dlg.LoadPageSetup(Options.Print);
    CentreOverOwner(&Dlg, this);
    if (Dlg.exec() == 1)
        Dlg.StorePageSetup(Options.Print);
}

void TFMain::Print1Click()
{
    // With an empty tree there is no note to print.
    TNode* N = TV->Selected();
    if (!N)
        return;
    // What prints is what the editor shows, so the note is saved first.
    if (!SaveCurrentNote())
        return;
    TPrintingProgress Progress(this);
    try {
        PrintNoteFile(NotePath(N), N->Caption(), Options.Print, OpenPrinterContext(false).get(), Progress);
    } catch (const ENoteFile& E) {
        Progress.Close();
        ShowErrorBox(this, BytesToScreen(E.what()));
    }
}

// ---- Date and time ------------------------------------------------------------

void TFMain::InsertDate1Click()
{
    const TMoment Now = Clock();
    // Blanks at the ends of a pattern show in the sample only; they are
    // dropped here for good, so the options file keeps the trimmed patterns.
    Options.DatePattern = TrimPattern(Options.DatePattern);
    Options.TimePattern = TrimPattern(Options.TimePattern);
    std::string Text;
    if (Options.InsertMode == 0 || Options.InsertMode == 2)
        Text = FormatStamp(Options.DatePattern, Now, FFormats) + " ";
    if (Options.InsertMode == 1 || Options.InsertMode == 2)
        Text += FormatStamp(Options.TimePattern, Now, FFormats) + " ";

    RE->setFocus();
    // A selection is not replaced: the text goes in before it.
    QTextCursor C = RE->textCursor();
    C.setPosition(C.selectionStart());
    RE->setTextCursor(C);
    if (Text.empty())
        return;
    QTextDocument* Doc = RE->document();
    // The insertion does not enter the undo history.
    Doc->setUndoRedoEnabled(false);
    C.insertText(BytesToScreen(Text));
    Doc->setUndoRedoEnabled(true);
    RE->setTextCursor(C);
    Doc->setModified(true);
}

void TFMain::DateFormatClick()
{
    TFDateTimeFormat Dlg(this, FFormats, Clock, L.HelpPath);
    Dlg.Edit1->setText(BytesToScreen(Options.DatePattern));
    Dlg.Edit2->setText(BytesToScreen(Options.TimePattern));
    QRadioButton* const Modes[] = {Dlg.RadioButton1, Dlg.RadioButton2, Dlg.RadioButton3};
    if (Options.InsertMode <= 2)
        Modes[Options.InsertMode]->setChecked(true);
    Dlg.EditChange();
    Dlg.HostForm = this; // centred over this window, then kept on the desktop, as it opens
    if (Dlg.exec() != 1)
        return;
    // A pattern the user left as it was keeps its bytes.
    auto Read = [](const QLineEdit* Edit, const std::string& Was) {
        return Edit->text() == BytesToScreen(Was) ? Was : ScreenToBytes(Edit->text());
    };
    Options.DatePattern = Read(Dlg.Edit1, Options.DatePattern);
    Options.TimePattern = Read(Dlg.Edit2, Options.TimePattern);
    for (uint8_t Mode = 0; Mode < 3; ++Mode)
        if (Modes[Mode]->isChecked()) {
            Options.InsertMode = Mode;
            break;
        }
}

// ---- Find ---------------------------------------------------------------------

void TFMain::Find1Click()
{
    if (!FFind)
        return;
    // The match stays visible while the focus is in the dialog.
    KeepSelectionVisible(RE, true);
    FFind->SetStatus(QString());
    FFind->TextBox->setFocus();
    FFind->TextBox->lineEdit()->selectAll(); // typing replaces the last search text
    FFind->show();
    FFind->raise();
    FFind->activateWindow();
}

// ---- About --------------------------------------------------------------------

void TFMain::About1Click()
{
    // Centred over the main window even where that leaves part of the box off
    // the desktop; it is not pulled back.
    TFAbout Dlg(this, HomePageAddress(L.ProgramDir));
    Dlg.HostForm = this;
    Dlg.exec();
}
