#include "core/platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};
std::atomic<bool> requested{false};
QSocketNotifier* notifier = nullptr;
int holds = 0;
static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only touch a lock-free flag");

// Only async-signal-safe work here: the flag, and one byte down the pipe.
extern "C" void onTerminationSignal(int)
{
    const int saved = errno; // the interrupted code may be about to read it
    requested.store(true, std::memory_order_relaxed);
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &b, 1);
    errno = saved;
}

// Signals whose default action ends the process, caught unless the program
// was started with them ignored.
std::vector<int> unlessIgnored()
{
    std::vector<int> out{SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGXCPU};
#ifdef SIGPWR
    out.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    out.push_back(SIGSTKFLT);
#endif
    // The C library keeps the first few real-time signals for itself and
    // starts SIGRTMIN after them.
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        out.push_back(s);
    return out;
}

} // namespace

void catchTerminationSignals()
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    // A burst of signals must never block the handler on a full pipe.
    ::fcntl(signalPipe[1], F_SETFL, ::fcntl(signalPipe[1], F_GETFL) | O_NONBLOCK);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t set;
    sigemptyset(&set);
    const auto take = [&](int s) {
        if (sigaction(s, &action, nullptr) == 0)
            sigaddset(&set, s);
    };
    for (const int s : {SIGTERM, SIGINT, SIGQUIT})
        take(s);
    for (const int s : unlessIgnored()) {
        struct sigaction before {};
        // Ignored by whoever started the program, or taken by someone else.
        if (sigaction(s, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO) || before.sa_handler != SIG_DFL)
            continue;
        take(s);
    }
    // A signal mask inherited from the starting process must not hold them back.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

void watchTerminationSignals(std::function<void()> onSignal)
{
    catchTerminationSignals();
    if (signalPipe[0] < 0)
        return;
    // Bytes already in the pipe wake the notifier as soon as the loop runs.
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    notifier->setEnabled(holds == 0);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
        char b;
        if (::read(signalPipe[0], &b, 1) == 1)
            onSignal();
    });
    QObject::connect(notifier, &QObject::destroyed, [] { notifier = nullptr; });
}

void holdTerminationSignals()
{
    if (++holds == 1 && notifier)
        notifier->setEnabled(false);
}

void releaseTerminationSignals()
{
    if (holds > 0 && --holds == 0 && notifier)
        notifier->setEnabled(true);
}

bool terminationRequested()
{
    return requested.load(std::memory_order_relaxed);
}
