// Termination signals (SIGTERM, SIGHUP) turned into an ordinary call on the
// user-interface thread, so the program can end the usual way and save.
#pragma once
#include <functional>

// Installs the handlers; OnSignal runs on the event loop, once per signal.
// Needs a running QCoreApplication.
void WatchTerminationSignals(std::function<void()> OnSignal);
