#include "ui/dialogs/WPrinting.h"

#include "controls/NBtn.h"
#include "ui/WCommon.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QWindow>

#include <algorithm>

namespace {

bool IsInput(QEvent::Type T)
{
    switch (T) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool IsInput(const QEvent* E)
{
    // A close box clicked mid-job would destroy windows the job still uses;
    // a close the program itself makes (a box closing) is no input.
    return IsInput(E->type()) || (E->type() == QEvent::Close && E->spontaneous());
}

} // namespace

TFPrinting::TFPrinting(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("FPrinting"));
    setWindowTitle(QStringLiteral("Quillet - Printing"));
    SetFixedDialog(this, 243, 78);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, Pal.color(QPalette::Button));
    setPalette(Pal);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(5, 9, 32, 32);
    // The picture's background is transparent, so the dialog's face shows through.
    Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/printer.xpm")));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(45, 7, 90, 13);
    Label1->setTextFormat(Qt::PlainText);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(43, 26, 195, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);

    Btn1 = new TBtn(this);
    Btn1->setObjectName(QStringLiteral("Btn1"));
    Btn1->setText(QStringLiteral("Cancel"));
    Btn1->setGeometry(163, 49, 75, 25);
}

TFPrinting::~TFPrinting()
{
    StopWatching();
}

void TFPrinting::UpdatePrintProgress(int Current, int Total)
{
    Label1->setText(QStringLiteral("Printing line %1 of %2").arg(Current).arg(Total));
    // Wide counts must not be cut off; the label grows to the right.
    Label1->adjustSize();
    ProgressBar1->setValue(Current);
    // Painted now: the job does not let the event loop run.
    Label1->repaint();
    ProgressBar1->repaint();
}

bool TFPrinting::PrintCancelRequested()
{
    // Socket notifiers wait until the job is over: a termination signal or a
    // second start of the program must not close windows the job still uses.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    return FCancelPressed;
}

void TFPrinting::StartWatching()
{
    if (FWatching)
        return;
    FWatching = true;
    qApp->installEventFilter(this);
}

void TFPrinting::StopWatching()
{
    if (!FWatching)
        return;
    FWatching = false;
    qApp->removeEventFilter(this);
}

bool TFPrinting::IsOnCancel(QObject* Receiver, const QPointF& GlobalPos) const
{
    if (Receiver == Btn1)
        return true;
    // A press from the window system first reaches the dialog's window, and
    // only then the widget under the pointer.
    if (Receiver != this && Receiver != windowHandle())
        return false;
    return childAt(mapFromGlobal(GlobalPos.toPoint())) == Btn1;
}

bool TFPrinting::eventFilter(QObject* Watched, QEvent* E)
{
    // A box that comes up mid-job (a failed autosave) must still be
    // answerable; Qt's modality keeps everything else from the user then.
    if (!FWatching || !IsInput(E) || QApplication::activeModalWidget())
        return QDialog::eventFilter(Watched, E);
    if (E->type() == QEvent::MouseButtonPress) {
        const auto* M = static_cast<QMouseEvent*>(E);
        if (M->button() == Qt::LeftButton && IsOnCancel(Watched, M->globalPosition()))
            FCancelPressed = true;
    }
    return true;
}

TPrintingProgress::~TPrintingProgress()
{
    // A job that ended without closing (it threw) still takes the window away.
    Close();
}

void TPrintingProgress::Open(int Total)
{
    Close();
    FDialog = new TFPrinting(FOwner); // owned by the main window
    if (FOwner)
        CentreOverOwner(FDialog, FOwner);
    // A range of 0 to 0 would turn the bar into a busy indicator; an empty
    // note shows an empty bar instead.
    FDialog->ProgressBar1->setRange(0, std::max(Total, 1));
    FDialog->UpdatePrintProgress(0, Total);
    FDialog->StartWatching();
    FDialog->show();
    FDialog->repaint();
}

void TPrintingProgress::Update(int Current, int Total)
{
    if (FDialog)
        FDialog->UpdatePrintProgress(Current, Total);
}

bool TPrintingProgress::CancelRequested()
{
    return FDialog && FDialog->PrintCancelRequested();
}

void TPrintingProgress::Close()
{
    if (!FDialog)
        return;
    FDialog->StopWatching();
    FDialog->hide();
    FDialog->deleteLater();
    FDialog = nullptr;
}
