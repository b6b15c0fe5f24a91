#include "ui/dialogs/PrintProgressDialog.h"

#include "core/platform/TerminationSignals.h"
#include "ui/controls/GlyphButton.h"
#include "ui/Pictures.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QWindow>

#include <algorithm>


PrintProgressDialog::PrintProgressDialog(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("printProgressDialog"));
    setWindowTitle(tr("Quillet - Printing"));
    setFixedDialog(this, 243, 78);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setGeometry(5, 9, 32, 32);
    // The picture's background is transparent, so the dialog's face shows through.
    m_icon->setPixmap(loadPixmap(QStringLiteral(":/pictures/printer.xpm"), m_icon->devicePixelRatioF()));

    m_lineLabel = new QLabel(this);
    m_lineLabel->setObjectName(QStringLiteral("lineLabel"));
    m_lineLabel->setGeometry(45, 7, 90, 13);
    m_lineLabel->setTextFormat(Qt::PlainText);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setGeometry(43, 26, 195, 16);
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);

    m_cancelButton = new GlyphButton(this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setText(tr("Cancel"));
    m_cancelButton->setGeometry(163, 49, 75, 25);
}

PrintProgressDialog::~PrintProgressDialog()
{
    stopWatching();
}

void PrintProgressDialog::showProgress(int current, int total)
{
    m_lineLabel->setText(tr("Printing line %1 of %2").arg(current).arg(total));
    // Wide counts must not be cut off; the label grows to the right.
    m_lineLabel->adjustSize();
    m_progressBar->setValue(current);
    // Painted now: the job does not let the event loop run.
    m_lineLabel->repaint();
    m_progressBar->repaint();
}

bool PrintProgressDialog::cancelRequestedNow()
{
    // A termination signal cancels the job as Cancel does: its handling waits
    // until the job is over (startWatching), and the program then ends the
    // ordinary way. The flag is not asked of the event loop, whose glib
    // dispatcher delivers socket notifiers whatever the flags say.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    return m_cancelPressed || terminationRequested();
}

void PrintProgressDialog::startWatching()
{
    if (m_watching)
        return;
    m_watching = true;
    qApp->installEventFilter(this);
    // A close from outside is refused while the job runs, the one a signal
    // makes too: the signal waits for the job's end.
    holdTerminationSignals();
}

void PrintProgressDialog::stopWatching()
{
    if (!m_watching)
        return;
    m_watching = false;
    qApp->removeEventFilter(this);
    releaseTerminationSignals();
}

bool PrintProgressDialog::isOnCancel(QObject* receiver, const QPointF& globalPos) const
{
    if (receiver == m_cancelButton)
        return true;
    // A press from the window system first reaches the dialog's window, and
    // only then the widget under the pointer.
    if (receiver != this && receiver != windowHandle())
        return false;
    return childAt(mapFromGlobal(globalPos.toPoint())) == m_cancelButton;
}

bool PrintProgressDialog::eventFilter(QObject* watched, QEvent* e)
{
    // A close box clicked mid-job would destroy windows the job still uses.
    // A box that comes up mid-job (a failed autosave) must still be
    // answerable; Qt's modality keeps everything else from the user then.
    if (!m_watching || !isUserInputOrOutsideClose(e) || QApplication::activeModalWidget())
        return QDialog::eventFilter(watched, e);
    if (e->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton && isOnCancel(watched, m->globalPosition()))
            m_cancelPressed = true;
    }
    return true;
}

DialogPrintProgress::~DialogPrintProgress()
{
    // A job that ended without closing (it threw) still takes the window away.
    close();
}

void DialogPrintProgress::open(int total)
{
    close();
    m_dialog = new PrintProgressDialog(m_owner); // owned by the main window
    if (m_owner)
        centreOverOwnerAsFramed(m_dialog, m_owner);
    // A range of 0 to 0 would turn the bar into a busy indicator; an empty
    // note shows an empty bar instead.
    m_dialog->m_progressBar->setRange(0, std::max(total, 1));
    m_dialog->showProgress(0, total);
    m_dialog->startWatching();
    m_dialog->show();
    m_dialog->repaint();
}

void DialogPrintProgress::update(int current, int total)
{
    if (m_dialog)
        m_dialog->showProgress(current, total);
}

bool DialogPrintProgress::cancelRequested()
{
    return m_dialog && m_dialog->cancelRequestedNow();
}

void DialogPrintProgress::close()
{
    if (!m_dialog)
        return;
    m_dialog->stopWatching();
    m_dialog->hide();
    m_dialog->deleteLater();
    m_dialog = nullptr;
}
