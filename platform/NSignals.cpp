#include "platform/NSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int SignalPipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte down the pipe.
extern "C" void OnTerminationSignal(int)
{
    const char B = 1;
    [[maybe_unused]] ssize_t N = ::write(SignalPipe[1], &B, 1);
}
}

void CatchTerminationSignals()
{
    if (SignalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0)
        return;
    struct sigaction Action {};
    Action.sa_handler = OnTerminationSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &Action, nullptr);
    sigaction(SIGHUP, &Action, nullptr);
}

void WatchTerminationSignals(std::function<void()> OnSignal)
{
    CatchTerminationSignals();
    if (SignalPipe[0] < 0)
        return;
    // Bytes already in the pipe wake the notifier as soon as the loop runs.
    auto* Notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(Notifier, &QSocketNotifier::activated, Notifier, [OnSignal = std::move(OnSignal)] {
        char B;
        if (::read(SignalPipe[0], &B, 1) == 1)
            OnSignal();
    });
}
