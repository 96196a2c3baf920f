// qme: the program. Options for the user's shell, then the editor on the
// terminal; the terminal is restored before any closing text is printed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/terminal.h"
#include "editor_main.h"
#include "host_files.h"
#include "line_store.h"

namespace {

void print_usage() {
    std::printf(
        "Usage: qme [FILE]\n"
        "Full-screen 80 x 25 editor for DOS text files (CR LF line ends, tabs every 8 columns).\n"
        "Without FILE it asks for a name. A file that does not exist is created, and removed\n"
        "again when it is left unsaved. F1 inside the editor lists the keys.\n"
        "\n"
        "  --help     show this text and exit\n"
        "  --version  show the version and exit\n"
        "\n"
        "A file named like an option opens as: qme ./--help\n");
}

// Standard input and output may well be terminals: the cause is then the
// terminal type, named as the environment gave it.
void print_terminal_fault() {
    const char* term = std::getenv("TERM");
    switch (terminal_fault()) {
    case TerminalFault::UnknownType:
        if (term == nullptr || *term == 0)
            std::fprintf(stderr, "qme: the terminal type is unknown: TERM is %s\n",
                         term ? "empty" : "not set");
        else
            std::fprintf(stderr, "qme: the terminal type is unknown: TERM=%s has no terminfo entry\n",
                         term);
        break;
    case TerminalFault::CannotMoveCursor:
        std::fprintf(stderr, "qme: the terminal type cannot address the cursor: TERM=%s\n", term ? term : "");
        break;
    default: std::fprintf(stderr, "qme: needs a terminal on standard input and output\n"); break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        print_usage();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("qme %s\n", QME_VERSION);
        return 0;
    }
    if (!console_open_terminal()) {
        print_terminal_fault();
        return 1;
    }
    ignore_file_size_signal();
    int code = qme_run(argc, argv);
    console_close();
    if (editor.exit_text) std::fputs(editor.exit_text, stdout);
    if (editor.exit_note) std::fprintf(stderr, "%s\n", editor.exit_note);
    // Ended by a signal: end by it too, so that the parent sees how.
    if (int sig = terminal_quit_signal()) {
        std::fflush(stdout);
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return code;
}
