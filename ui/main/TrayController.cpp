/*
 * Runs a notification area icon for a main window. A click reported by the icon is not acted on at
 * once: it is posted to the controller as an event, and event() later restores the window or pops
 * up the menu. toggled() shows or hides the icon to match the toggle's check mark.
 */
#include "ui/main/TrayController.h"

#include "ui/WindowHelpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

// Posted for a click on the icon, carrying the mouse message that happened
// over it; handled once the click's own processing is over.
constexpr QEvent::Type TrayIconEventType = QEvent::Type(1124);
constexpr int mouseLeftUp = 514;
constexpr int mouseRightUp = 517;

class TrayIconEvent : public QEvent {
public:
    explicit TrayIconEvent(int mouseMessage) : QEvent(TrayIconEventType), mouseMessage(mouseMessage) {}
    int mouseMessage;
};

} // namespace

// The window becomes the QObject parent and so deletes the controller; menu and toggle are only
// borrowed.
TrayController::TrayController(QMainWindow* window, QMenu* menu, QAction* toggle)
    : QObject(window), m_window(window), m_menu(menu), m_toggle(toggle)
{
}

void TrayController::show()
{
    // Built on the first show and kept through hide(), so the signal is connected once and a click
    // posts one event.
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(m_window->windowIcon(), this);
        m_icon->setObjectName(QStringLiteral("trayIcon"));
        m_icon->setToolTip(QString::fromLatin1(appTitle));
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                QCoreApplication::postEvent(this, new TrayIconEvent(mouseLeftUp));
            else if (reason == QSystemTrayIcon::Context)
                QCoreApplication::postEvent(this, new TrayIconEvent(mouseRightUp));
        });
    }
    m_icon->show();
}

void TrayController::hide()
{
    if (m_icon)
        m_icon->hide();
}

void TrayController::toggled()
{
    if (m_toggle->isChecked())
        show();
    else
        hide();
}

void TrayController::restoreWindow()
{
    // Clears the minimised bit alone, so a maximised window comes back maximised.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool TrayController::hidesMinimisedWindow() const
{
    // m_icon is null until the first show(), hence the test before isVisible().
    return m_toggle->isChecked() && m_icon && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayController::event(QEvent* e)
{
    if (e->type() == TrayIconEventType) {
        const int message = static_cast<TrayIconEvent*>(e)->mouseMessage;
        if (message == mouseLeftUp)
            restoreWindow();
        else if (message == mouseRightUp)
            m_menu->popup(QCursor::pos());
        return true;
    }
    return QObject::event(e);
}
