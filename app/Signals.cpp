#include "app/Signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace td::app::signals {

namespace {

volatile sig_atomic_t g_received = 0;

void onAlarm(int) { ::_exit(128 + static_cast<int>(g_received)); }

void onSignal(int sig) {
    if (g_received != 0) ::_exit(128 + sig);  // asked twice: stop now
    g_received = sig;
    // A frame that never finishes would never read the flag.
    struct sigaction sa {};
    sa.sa_handler = onAlarm;
    sigemptyset(&sa.sa_mask);
    // Set before the alarm starts, since SIGALRM's default action would end the process without
    // the 128 + signal status.
    sigaction(SIGALRM, &sa, nullptr);
    ::alarm(2);
}

void onSignalWhenFinished(int sig) { ::_exit(128 + (g_received != 0 ? static_cast<int>(g_received) : sig)); }

}  // namespace

void install() {
    g_received = 0;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // A parent may hand the game these signals blocked (and one already pending): the run
    // must still end cleanly when asked, so they are let through, now that they are handled.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

int received() { return static_cast<int>(g_received); }

void uninstall() {
    ::alarm(0);
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGALRM, &sa, nullptr);
}

void finishing() {
    // A watchdog armed by an earlier signal stays: an exit that hangs still ends.
    struct sigaction sa {};
    sa.sa_handler = onSignalWhenFinished;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

}  // namespace td::app::signals
