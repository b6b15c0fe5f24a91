// The accessibility stack of a private desktop, as a screen reader meets a
// program: a D-Bus session bus of its own and the AT-SPI bus launcher on it
// (which starts the accessibility bus and its registry). Programs started on
// the desktop afterwards speak AT-SPI; tests/desktop/atspi.py reads them.
//
//     Desktop desktop;
//     AtSpi atspi(desktop);
//     if (!desktop.start() || !atspi.start()) GTEST_SKIP() << ...;
//     QuilletRun run(desktop);               // made after atspi.start()
//     QJsonArray windows = atspi.tree(run.pid());
#pragma once
#include "desktop/Desktop.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class AtSpi {
public:
    explicit AtSpi(Desktop& desktop);
    ~AtSpi();
    AtSpi(const AtSpi&) = delete;
    AtSpi& operator=(const AtSpi&) = delete;

    // Starts the buses on the started desktop; false (with problem()) when a
    // tool is missing or the buses do not come up.
    bool start();
    QString problem() const { return m_problem; }

    // The program's windows: each control with its role, name, description,
    // states, the names of its labels, its actions and its children.
    QJsonArray tree(qint64 pid) const;
    // The control that has the keyboard focus ({role, name}).
    QJsonObject focus(qint64 pid) const;
    // Collects the notifications the program shows from now on, for seconds at
    // most; heard() waits for the first (or the end) and returns their names.
    bool listen(qint64 pid, int seconds);
    QStringList heard();

private:
    QByteArray helper(const QStringList& args) const;

    Desktop& m_desktop;
    QProcess m_bus, m_launcher, m_listener;
    QString m_problem;
};

// The controls of a window (by its name) and of all windows (empty name),
// depth first.
std::vector<QJsonObject> controlsOf(const QJsonArray& windows, const QString& window = {});
