#include "ui/main/LongCommand.h"

#include "core/platform/TerminationSignals.h"
#include "ui/main/NoteSession.h"
#include "ui/WindowHelpers.h"

#include <QApplication>

LongCommand::LongCommand(NoteSession* session) : m_session(session)
{
    m_session->beginLongCommand();
    qApp->installEventFilter(this);
    holdTerminationSignals();
    m_sinceServed.start();
}

LongCommand::~LongCommand()
{
    releaseTerminationSignals();
    qApp->removeEventFilter(this);
    m_session->endLongCommand();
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
    // A box that comes up meanwhile must still be answerable; Qt's modality
    // keeps everything else from the user then.
    if (isUserInputOrOutsideClose(e) && !QApplication::activeModalWidget())
        return true;
    return QObject::eventFilter(watched, e);
}
