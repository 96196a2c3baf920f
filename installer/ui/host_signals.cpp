// The handler only stores the signal's number; host_input_ended turns it
// into the end of the input, which every wait and the copy loop already obey.
#include "ui/host_signals.h"

#include <csignal>

namespace {

const int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int SIGNAL_COUNT = 4;  // the stop signals and SIGXFSZ

volatile sig_atomic_t stop_signal = 0;

struct Saved {
    int sig;
    struct sigaction action;
};
Saved saved[SIGNAL_COUNT];
int saved_count;

void on_stop(int sig) { stop_signal = sig; }

void set_action(int sig, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // System calls go on after the handler: the run looks at the flag itself.
    action.sa_flags = SA_RESTART;
    if (saved_count < SIGNAL_COUNT) {
        saved[saved_count].sig = sig;
        if (sigaction(sig, &action, &saved[saved_count].action) == 0) ++saved_count;
    }
}

}  // namespace

void host_catch_signals()
{
    host_release_signals();
    for (int sig : STOP_SIGNALS) {
        struct sigaction current {};
        sigaction(sig, nullptr, &current);
        if (current.sa_handler != SIG_IGN) set_action(sig, on_stop);
    }
    set_action(SIGXFSZ, SIG_IGN);
}

void host_release_signals()
{
    while (saved_count > 0) {
        --saved_count;
        sigaction(saved[saved_count].sig, &saved[saved_count].action, nullptr);
    }
    stop_signal = 0;
}

int host_stop_signal() { return stop_signal; }

const char* host_signal_name(int sig)
{
    switch (sig) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}
