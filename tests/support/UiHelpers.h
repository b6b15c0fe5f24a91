// Helpers for driving modal windows from a test: a modal dialog runs its own
// event loop, so the test acts on it from a timer.
#pragma once
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs Act on the next modal window that opens (polling for up to 5 s).
inline void OnNextModal(std::function<void(QWidget*)> Act)
{
    auto* Timer = new QTimer(qApp);
    auto Started = std::make_shared<int>(0);
    QObject::connect(Timer, &QTimer::timeout, Timer, [Timer, Act = std::move(Act), Started] {
        if (QWidget* W = QApplication::activeModalWidget()) {
            Timer->stop();
            Timer->deleteLater();
            Act(W);
        } else if (++*Started > 500) {
            Timer->stop();
            Timer->deleteLater();
        }
    });
    Timer->start(10);
}

// Closes the next message box, keeping its text.
inline void DismissNextMessageBox(QString* Text = nullptr)
{
    OnNextModal([Text](QWidget* W) {
        if (auto* Box = qobject_cast<QMessageBox*>(W)) {
            if (Text)
                *Text = Box->text();
            Box->accept();
        }
    });
}
