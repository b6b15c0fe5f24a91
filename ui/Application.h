// The application object. A failed allocation that reaches the event loop
// from any command would end the program with the note's text unsaved; it is
// caught here, the last place it passes, and handed to the handler the main
// window sets (core/platform/MemoryReserve), which rescues the note's text and
// tells the user. The program then goes on.
#pragma once
#include <QApplication>

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* e) override;
};
