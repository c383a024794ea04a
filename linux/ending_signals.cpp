// The ending signals, the wait for a display's next message, and the clock.
#include "linux/ending_signals.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <csignal>

namespace {

// How long the run has to end cleanly once asked: ample for closing a display that answers.
constexpr long CleanEndNanos = 100 * 1000 * 1000;

volatile std::sig_atomic_t endSignal = 0;
sigset_t endingSignals;  // SIGTERM, SIGINT and SIGHUP
sigset_t runMask;        // the mask the program runs with: those three let through
timer_t cleanEndTimer;
bool timerMade = false;

extern "C" void OnEndingSignal(int) {
    endSignal = 1;
    if (!timerMade) _exit(0);
    itimerspec due = {};
    due.it_value.tv_nsec = CleanEndNanos;
    timer_settime(cleanEndTimer, 0, &due, nullptr);
}

extern "C" void OnCleanEndPassed(int) {
    _exit(0);
}

}  // namespace

void SetUpEndingSignals() {
    const int ending[] = {SIGTERM, SIGINT, SIGHUP};
    sigemptyset(&endingSignals);
    for (int sig : ending) sigaddset(&endingSignals, sig);

    struct sigaction passed {};
    passed.sa_handler = OnCleanEndPassed;
    sigemptyset(&passed.sa_mask);
    sigaction(SIGALRM, &passed, nullptr);
    sigevent event = {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    timerMade = timer_create(CLOCK_MONOTONIC, &event, &cleanEndTimer) == 0;

    // Taken in the middle of any call, so that one blocked on a display that does not answer
    // still ends.
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : ending) sigaction(sig, &action, nullptr);
    sigprocmask(SIG_UNBLOCK, &endingSignals, &runMask);
    for (int sig : ending) sigdelset(&runMask, sig);
    signal(SIGPIPE, SIG_IGN);
}

bool EndSignalled() {
    return endSignal != 0;
}

bool WaitForReading(int fd, std::int64_t timeout) {
    // Held from the look at the flag until the wait lets them through, so that none slips in
    // between and leaves the wait to run its course.
    sigset_t before;
    sigprocmask(SIG_BLOCK, &endingSignals, &before);
    pollfd input = {fd, POLLIN, 0};
    if (endSignal == 0) {
        timespec limit = {static_cast<time_t>(timeout / 1000000),
                          static_cast<long>(timeout % 1000000) * 1000};
        if (ppoll(&input, 1, timeout < 0 ? nullptr : &limit, &runMask) <= 0) input.revents = 0;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return input.revents != 0;
}

std::uint64_t NowMicros() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

std::uint32_t TickCount(std::uint64_t micros) {
    return static_cast<std::uint32_t>(micros / 1000u);
}
