#include "ui/main/LongCommand.h"

#include "core/platform/TerminationSignals.h"
#include "ui/main/NoteSession.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

LongCommand::LongCommand(NoteSession* session) : m_session(session)
{
    m_session->beginLongCommand();
    startWatching();
    m_sinceServed.start();
}

LongCommand::~LongCommand()
{
    stopWatching();
    m_session->endLongCommand();
    // The closes asked for meanwhile are done now, as the user asked them.
    for (const QPointer<QObject>& asked : m_closesAsked) {
        if (auto* window = qobject_cast<QWindow*>(asked.data()))
            QTimer::singleShot(0, window, [window] { window->close(); });
        else if (auto* widget = qobject_cast<QWidget*>(asked.data()))
            QTimer::singleShot(0, widget, [widget] { widget->close(); });
    }
}

void LongCommand::startWatching()
{
    qApp->installEventFilter(this);
    holdTerminationSignals();
}

void LongCommand::stopWatching()
{
    releaseTerminationSignals();
    qApp->removeEventFilter(this);
}

void LongCommand::serve()
{
    if (m_sinceServed.elapsed() < servedEveryMs)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    m_sinceServed.restart();
}

bool LongCommand::eventFilter(QObject* watched, QEvent* e)
{
    // A box that comes up meanwhile (a failed save) must still be answerable;
    // Qt's modality keeps everything else from the user then.
    if (!isUserInputOrOutsideClose(e) || QApplication::activeModalWidget())
        return QObject::eventFilter(watched, e);
    if (e->type() == QEvent::Close
        && std::find(m_closesAsked.begin(), m_closesAsked.end(), watched) == m_closesAsked.end())
        m_closesAsked.emplace_back(watched);
    return true;
}
