// Helpers for driving modal windows from a test: a modal dialog runs its own
// event loop, so the test acts on it from a timer.
#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

// Handles events until holds() or timeoutMs have passed; whether it holds.
// Used as EXPECT_TRUE(waitUntil(...)): Qt's QTRY_ macros only return from
// the function when they time out, which GoogleTest takes for a pass.
template <typename Holds>
bool waitUntil(Holds holds, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!holds()) {
        if (t.elapsed() >= timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Places in a long line's text and in the editor that holds it in blocks,
// given the note places of its joints (ascending): the editor has one place
// more at each joint before a place, the k-th joint (from 0) being the
// editor's place joint + k, between two blocks.
struct JointPlaces {
    std::vector<int> joints;
    int editorPlace(int notePlace) const
    {
        int at = notePlace;
        for (const int j : joints)
            at += notePlace >= j ? 1 : 0;
        return at;
    }
    int notePlace(int editorPlace) const
    {
        int at = editorPlace;
        for (size_t k = 0; k < joints.size(); ++k)
            at -= editorPlace > joints[k] + int(k) ? 1 : 0;
        return at;
    }
};

// Runs Act on the next modal window that opens (polling for up to 5 s).
inline void onNextModal(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer(qApp);
    auto started = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act), started] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (++*started > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Closes the next message box, keeping its text.
inline void dismissNextMessageBox(QString* text = nullptr)
{
    onNextModal([text](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            if (text)
                *text = box->text();
            box->accept();
        }
    });
}
