/*
 * Wraps Qt's event delivery so that a std::bad_alloc ends only the event being handled.
 */
#include "ui/Application.h"

#include "core/platform/MemoryReserve.h"

#include <new>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    reserveMemory();
}

bool Application::notify(QObject* receiver, QEvent* e)
{
    try {
        return QApplication::notify(receiver, e);
    } catch (const std::bad_alloc&) {
        handleAllocationFailure();
        // Reported as handled, though the receiver stopped partway.
        return true;
    }
}
