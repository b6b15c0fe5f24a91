// Termination signals turned into an ordinary call on the user-interface
// thread, so the program can end the usual way and save: SIGTERM, SIGINT
// (Ctrl+C in the terminal that started it), SIGQUIT and SIGHUP (the terminal
// or the session going away; left alone when the program was started with it
// ignored, as nohup does). SIGPIPE and SIGXFSZ are ignored: a write to a closed
// pipe or past the file-size limit then fails with an error code, which the
// caller reports, instead of ending the process half-way through a save.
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
