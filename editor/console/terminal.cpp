// Here: raw mode and the alternate screen, signals, and the keys the
// terminal sends. What the terminal shows is terminal_screen.cpp's; this file
// decides when it is shown: not while more input is already waiting. The
// terminal is left as it was found on every way out, fatal signals included.
// Signal handlers only set flags and wake the poll; the poll acts on them.
#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/key_codes.h"
#include "console/key_decoder.h"
#include "console/terminal_screen.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for the rest of a key's sequence to arrive, short enough that
// a lone Esc feels immediate.
constexpr int ESC_DELAY_MS = 25;
// A screen with the cursor hidden this soon after keys came is a drawing
// still under way: it goes out with the next present, or before the next wait.
constexpr int DRAWING_MS = 20;

// Faults of the program itself: the terminal is restored and the program
// ends at once, for nothing it holds can be trusted any more.
const int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// Every other catchable signal whose default action ends the program: the
// editor ends as it does when its terminal goes, keeping a changed text.
const int quit_signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2,
                            SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};
constexpr int SIGNAL_SLOTS = 64;

struct TerminalState {
    bool open;
    bool at_exit_registered;
    termios saved;  // the user's settings
    bool present_pending;  // a present was held back: the screen is to be shown
    Clock::time_point keys_at;  // when keys last came
    bool input_closed;
    int quit_by;  // the signal that asked the program to end, or 0
    KeyDecoder decoder;
    Clock::time_point pending_since;
    int wake[2] = {-1, -1};  // self-pipe: handlers write, the poll wakes
    char restore[256];  // what the fatal-signal path writes; built at open
    int restore_len;
    struct sigaction old_actions[SIGNAL_SLOTS];
    int old_signals[SIGNAL_SLOTS];
    int old_count;
    TerminalFault fault;  // why the last open failed
};

TerminalState tty;
volatile sig_atomic_t resize_pending = 0;
volatile sig_atomic_t quit_signal = 0;
volatile sig_atomic_t stop_pending = 0;

// ---- signals ----------------------------------------------------------------

void wake_poll() {
    int saved_errno = errno;
    if (tty.wake[1] >= 0) {
        ssize_t ignored = write(tty.wake[1], "!", 1);
        (void)ignored;
    }
    errno = saved_errno;
}

void on_resize() {
    resize_pending = 1;
    wake_poll();
}

// A signal that another process sent: even a fault signal is then a request
// to end, not a fault.
bool sent_from_outside(const siginfo_t* info) { return info->si_code <= 0 && info->si_pid != getpid(); }

void on_quit(int sig, siginfo_t* info, void*) {
    // The kernel's own SIGXFSZ for a write past the file-size limit: that
    // write fails, and the save says so.
    if (sig == SIGXFSZ && !sent_from_outside(info)) return;
    quit_signal = sig;
    wake_poll();
}

void on_stop() {
    stop_pending = 1;
    wake_poll();
}

// Async-signal-safe: plain writes and tcsetattr, then the default action.
void on_fault(int sig, siginfo_t* info, void* context) {
    if (sent_from_outside(info)) {
        on_quit(sig, info, context);
        return;
    }
    if (tty.open) {
        ssize_t ignored = write(STDOUT_FILENO, tty.restore, tty.restore_len);
        (void)ignored;
        tcsetattr(STDIN_FILENO, TCSANOW, &tty.saved);
    }
    signal(sig, SIG_DFL);
    raise(sig);  // delivered when the handler returns
}

// A signal that the user's shell set to be ignored (nohup) stays ignored.
void install(int sig, void (*handler)(int, siginfo_t*, void*), bool keep_ignored) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    if (keep_ignored && current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    if (tty.old_count < SIGNAL_SLOTS &&
        sigaction(sig, &action, &tty.old_actions[tty.old_count]) == 0)
        tty.old_signals[tty.old_count++] = sig;
}

void install_handlers() {
    tty.old_count = 0;
    for (int sig : fault_signals) install(sig, on_fault, false);
    for (int sig : quit_signals) install(sig, on_quit, true);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, on_quit, true);
    install(SIGWINCH, [](int, siginfo_t*, void*) { on_resize(); }, false);
    install(SIGTSTP, [](int, siginfo_t*, void*) { on_stop(); }, true);
}

void remove_handlers() {
    for (int i = 0; i < tty.old_count; ++i)
        sigaction(tty.old_signals[i], &tty.old_actions[i], nullptr);
    tty.old_count = 0;
}

// ---- showing the screen ----------------------------------------------------------

// While the terminal is too small it shows a notice instead of the screen,
// and the editor takes only the keys that leave.
void read_size() {
    int cols = 0, rows = 0;
    screen_read_size(&cols, &rows);
    console_host_resized(cols, rows);
}

void append_restore(const std::string& text) {
    int n = static_cast<int>(text.size());
    if (tty.restore_len + n > static_cast<int>(sizeof tty.restore)) return;
    std::memcpy(tty.restore + tty.restore_len, text.data(), n);
    tty.restore_len += n;
}

void build_restore() {
    tty.restore_len = 0;
    append_restore(screen_leave_sequence());
}

bool input_waiting() {
    pollfd fd = {STDIN_FILENO, POLLIN, 0};
    return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
}

void render(const Console& screen) {
    tty.present_pending = false;
    screen_render(screen);
}

void act_on_resize() {
    resize_pending = 0;
    read_size();
    build_restore();
    render(console);
}

// ---- modes ---------------------------------------------------------------------------

bool choose_locale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
    // Most terminals are UTF-8 even where the environment names no locale.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return true;
    std::setlocale(LC_CTYPE, "");
    return false;
}

void raw_mode() {
    termios mode;
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    mode.c_iflag &= ~(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    mode.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

void leave_screen() {
    screen_leave();
    tcsetattr(STDIN_FILENO, TCSANOW, &tty.saved);
}

// SIGTSTP from outside (the keys send none in raw mode): the terminal goes
// back to the user while the program is stopped, and is taken again after.
void act_on_stop() {
    stop_pending = 0;
    leave_screen();
    struct sigaction ours {};
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGTSTP, &plain, &ours);
    raise(SIGTSTP);  // stops here until continued
    sigaction(SIGTSTP, &ours, nullptr);
    raw_mode();
    read_size();
    build_restore();
    screen_enter();
    render(console);
}

// ---- the way out -------------------------------------------------------------

// SIGHUP, SIGTERM and every other signal that would end the program: the
// input counts as closed, so that the editor's key loop ends and the editor
// can keep a changed text before it goes; the program raises the signal
// again once the terminal is restored.
void act_on_quit() {
    tty.quit_by = quit_signal;
    quit_signal = 0;
    tty.input_closed = true;
}

// True when the terminal's size was read again.
bool act_on_signals() {
    if (tty.wake[0] >= 0) {
        char drain[64];
        while (read(tty.wake[0], drain, sizeof drain) > 0) {
        }
    }
    if (quit_signal) act_on_quit();
    bool resized = stop_pending || resize_pending;
    if (stop_pending) act_on_stop();
    if (resize_pending) act_on_resize();
    return resized;
}

void at_exit() { terminal_close(); }

int time_left(Clock::time_point deadline, bool limited) {
    if (!limited) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void read_input() {
    uint8_t bytes[512];
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
        key_decoder_feed(tty.decoder, bytes, static_cast<int>(n), console.keys);
        if (key_decoder_pending(tty.decoder)) tty.pending_since = Clock::now();
        tty.keys_at = Clock::now();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        tty.input_closed = true;
    }
}

void close_wake_pipe() {
    if (tty.wake[0] >= 0) {
        close(tty.wake[0]);
        close(tty.wake[1]);
        tty.wake[0] = tty.wake[1] = -1;
    }
}

}  // namespace

bool terminal_open() {
    if (tty.open) return true;
    tty.fault = TerminalFault::NotATerminal;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    if (tcgetattr(STDIN_FILENO, &tty.saved) != 0) return false;
    bool utf8 = choose_locale();
    if (pipe2(tty.wake, O_NONBLOCK | O_CLOEXEC) != 0) tty.wake[0] = tty.wake[1] = -1;
    resize_pending = 0;
    quit_signal = 0;
    stop_pending = 0;
    tty.quit_by = 0;
    install_handlers();
    tty.fault = screen_setup(utf8);
    if (tty.fault != TerminalFault::None) {
        remove_handlers();
        close_wake_pipe();
        return false;
    }
    raw_mode();
    read_size();
    build_restore();
    tty.present_pending = false;
    screen_enter();
    tty.input_closed = false;
    key_decoder_reset(tty.decoder);
    // Ctrl-Left and Ctrl-Right as this terminal sends them, where its
    // description names a form the decoder does not know already.
    key_decoder_learn(tty.decoder, screen_key_sequence("kLFT5"), SCAN_CTRL_LEFT);
    key_decoder_learn(tty.decoder, screen_key_sequence("kRIT5"), SCAN_CTRL_RIGHT);
    tty.open = true;
    if (!tty.at_exit_registered) {
        std::atexit(at_exit);  // exit(1) from anywhere still restores
        tty.at_exit_registered = true;
    }
    return true;
}

void terminal_close() {
    if (!tty.open) return;
    if (tty.present_pending) render(console);  // the last screen, where no other screen hides it
    tty.open = false;
    leave_screen();
    screen_release();
    remove_handlers();
    close_wake_pipe();
}

// More input already waiting, or a drawing still under way: the screen is
// shown once the input has been taken, before the program waits again.
void terminal_present(const Console& screen) {
    if (!tty.open) return;
    tty.present_pending = true;
    if (resize_pending) {
        act_on_resize();  // presents itself
        return;
    }
    if (!screen.keys.empty() || input_waiting()) return;
    if (screen_cursor_hidden(screen) &&
        Clock::now() - tty.keys_at < std::chrono::milliseconds(DRAWING_MS))
        return;
    render(screen);
}

bool terminal_poll_keys(int timeout_ms) {
    if (!tty.open) return false;
    size_t before = console.keys.size();
    bool limited = timeout_ms >= 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limited ? timeout_ms : 0);
    bool first = true;
    for (;;) {
        // A program that follows the terminal's size lays its screen out anew.
        if (act_on_signals() && console.follows_host) return true;
        int esc_left = -1;
        if (key_decoder_pending(tty.decoder)) {
            auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                Clock::now() - tty.pending_since);
            if (waited.count() >= ESC_DELAY_MS) {
                key_decoder_flush(tty.decoder, console.keys);
            } else {
                esc_left = ESC_DELAY_MS - static_cast<int>(waited.count());
            }
        }
        if (console.keys.size() > before) return true;
        if (tty.input_closed) return false;
        int wait = time_left(deadline, limited);
        if (!first && wait == 0) return true;  // timed out with the input still open
        if (esc_left >= 0 && (wait < 0 || esc_left < wait)) wait = esc_left;
        first = false;
        // A screen held back goes out before the program waits for keys.
        if (tty.present_pending && wait != 0 && !input_waiting()) render(console);
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {tty.wake[0], POLLIN, 0}};
        int ready = poll(fds, tty.wake[0] >= 0 ? 2 : 1, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            tty.input_closed = true;
            continue;
        }
        // A resize that came with the keys decides which of them act.
        if (fds[0].revents & POLLIN) {
            bool resized = act_on_signals();
            read_input();
            if (resized && console.follows_host) return true;
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            tty.input_closed = true;
    }
}

void terminal_use_mouse() {
    if (!tty.open) return;
    tty.decoder.mouse = true;
    screen_use_mouse();
    build_restore();  // the fatal-signal path turns it off too
}

int terminal_quit_signal() { return tty.quit_by; }

bool terminal_quit_pending() {
    if (quit_signal) act_on_quit();
    return tty.quit_by != 0;
}

TerminalFault terminal_fault() { return tty.fault; }
