// Termination signals (SIGTERM, SIGHUP) turned into an ordinary call on the
// user-interface thread, so the program can end the usual way and save.
#pragma once
#include <functional>

// Installs the handlers. From here on a termination signal no longer ends the
// process at once: it waits for watchTerminationSignals. Called first thing at
// start-up, so a signal that arrives while the window is being made still
// ends the program the ordinary way.
void catchTerminationSignals();

// Catches the signals if that is not done yet; onSignal runs on the event
// loop, once per signal, those caught before this call included. Needs a
// QCoreApplication.
void watchTerminationSignals(std::function<void()> onSignal);
