// Termination signals turned into an ordinary call on the user-interface
// thread, so the program can end the usual way and save: every signal whose
// default action ends the process and that comes from outside it. SIGTERM,
// SIGINT (Ctrl+C in the terminal that started it) and SIGQUIT are always
// caught; SIGHUP (the terminal or the session going away), SIGUSR1, SIGUSR2,
// SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU and the
// real-time signals are caught unless the program was started with them
// ignored (as nohup does for SIGHUP: the user asked to outlive them). The
// faults the program itself causes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGTRAP, SIGSYS) keep their default, as do the signals whose default is to
// go unnoticed (SIGCHLD, which Qt's processes use, SIGWINCH, SIGURG, SIGCONT)
// and the stops. SIGPIPE and SIGXFSZ are ignored: a write to a closed pipe or
// past the file-size limit then fails with an error code, which the caller
// reports, instead of ending the process half-way through a save.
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

// While held (a print job runs; it keeps every window the program has in use
// and refuses the closes that come from outside), onSignal waits; a signal
// that came meanwhile is handled once the event loop runs after the release.
// Holds nest.
void holdTerminationSignals();
void releaseTerminationSignals();

// Whether a termination signal has come since the handlers were installed.
// Work that runs without handling socket events (a print job, the removal of
// many files) asks this between its steps and stops, so that the program can
// end the ordinary way once it is back in the event loop.
bool terminationRequested();
