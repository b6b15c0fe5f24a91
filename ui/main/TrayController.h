// The icon in the notification area: shown while the Tray Icon option is on;
// a click on it brings the window back, a right click opens its menu. While it
// is shown, minimising the window hides it.
#pragma once
#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QSystemTrayIcon;

class TrayController : public QObject {
    Q_OBJECT
public:
    // menu opens at a right click; toggle is the option's menu item.
    TrayController(QMainWindow* window, QMenu* menu, QAction* toggle);

    void show();
    void hide();
    // The menu item has already flipped its check mark.
    void toggled();
    // Brings the window back from the tray or the task bar.
    void restoreWindow();
    // A window minimised now goes to the tray: the icon is there to bring it
    // back. Without a notification area it goes to the task bar as usual.
    bool hidesMinimisedWindow() const;

protected:
    bool event(QEvent* e) override;

private:
    QMainWindow* m_window;
    QMenu* m_menu;
    QAction* m_toggle;
    QSystemTrayIcon* m_icon = nullptr;
};
