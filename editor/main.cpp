// qme: the program. Options for the user's shell, then the editor on the
// terminal; the terminal is restored before any closing text is printed.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "command_line.h"
#include "console/console.h"
#include "console/terminal.h"
#include "editor_main.h"
#include "editor_state.h"
#include "line_store.h"
#include "outside_text.h"

namespace {

// The whole text is printf's format string, since no arguments follow it: a percent sign added
// here must be written twice. The adjacent literals join into one string, so each line needs its
// own \n.
void print_usage() {
    std::printf(
        "Usage: qme [--unix] [--utf8] [--fit] [--mouse] [FILE]\n"
        "Full-screen 80 x 25 editor for DOS text files (CR LF line ends, tabs every 8 columns).\n"
        "Esc leaves (asking first whether to save a changed text) and F2 saves. The editor\n"
        "starts in overwrite mode: typing replaces the character under the cursor; Ins\n"
        "switches to insert mode and back.\n"
        "\n"
        "Without FILE it asks for a name. A file that does not exist is created, and removed\n"
        "again when it is left unsaved. F1 inside the editor lists the keys, and PgDn there\n"
        "more of them (Ctrl-Q A: find and replace; Alt-U: undo, Alt-Y: redo; Ctrl-Left and\n"
        "Ctrl-Right: to the start of a word, across line ends).\n"
        "\n"
        "  -u, --unix   LF alone ends a line, as CR LF does. A file is saved with the line\n"
        "               end it has (a new file gets LF), after its last line too if it had\n"
        "               one there; one with both kinds opens read-only. Names are exact.\n"
        "      --utf8   the file is UTF-8 text: each character is one column, shown and edited\n"
        "               as itself and saved as UTF-8 again. A file that is not valid UTF-8,\n"
        "               or holds a wide character, a control or over 127 kinds of character\n"
        "               beyond ASCII, opens read-only.\n"
        "  -f, --fit    the screen fills the terminal (from 80 x 24 on) and follows its resizes:\n"
        "               up to 160 text columns, so that every line shows whole from 160 on,\n"
        "               and the page keys move by the window's height.\n"
        "  -m, --mouse  a click in the text puts the cursor there, a click on a label of the\n"
        "               function keys' row does what its key does, and the wheel scrolls three\n"
        "               lines. The terminal then reports the mouse to qme: Shift with the mouse\n"
        "               still selects and copies in most terminals. Without it, the mouse is\n"
        "               the terminal's alone.\n"
        "  --help       show this text and exit\n"
        "  --version    show the version and exit\n"
        "\n"
        "With --unix or --utf8 a 0 byte, 0xFF or a CR alone opens the file read-only, as\n"
        "a save would change them. Block writes, block reads and the emergency copy follow\n"
        "the same options.\n"
        "For the usual Linux text files in the whole terminal, make all three the default\n"
        "with a shell alias (in ~/.bashrc; \\qme FILE then runs it plain):\n"
        "  alias qme='qme --unix --utf8 --fit'\n"
        "\n"
        "Every change goes to a journal in $XDG_STATE_HOME/qme/ (~/.local/state/qme/) before\n"
        "the next key is read: after a kill or a crash, the next qme of the file asks to\n"
        "recover the text as at the last key, with its undo steps back to the file on disk\n"
        "(not the block, the markers or the history from before the last save). While one qme\n"
        "edits a file, another asks to open it read-only. Leaving the editor removes the journal.\n"
        "\n"
        "One file at a time; options may also follow it. A file named like an option\n"
        "opens as: qme ./--help (or qme -- --help)\n");
}

// Standard input and output may well be terminals: the cause is then the
// terminal type, named as the environment gave it.
void print_terminal_fault() {
    // A null pointer when TERM is not set, which differs from TERM set to nothing; the branches
    // below tell the two apart.
    const char* term = std::getenv("TERM");
    // Asked only after console_open_terminal has failed, as the fault explains that failure.
    switch (terminal_fault()) {
    case TerminalFault::UnknownType:
        // The null test must come first, as || then skips the dereference. With TERM unset the
        // message ends "TERM is not set", with TERM= it ends "TERM is empty", and with TERM=foo it
        // reads "TERM=foo has no terminfo entry".
        if (term == nullptr || *term == 0)
            std::fprintf(stderr, "qme: the terminal type is unknown: TERM is %s\n",
                         term ? "empty" : "not set");
        else
            std::fprintf(stderr, "qme: the terminal type is unknown: TERM=%s has no terminfo entry\n",
                         shown_text(term).c_str());
        break;
    case TerminalFault::CannotMoveCursor:
        // An unset TERM is passed on as an empty string, so shown_text gets no null here. The
        // string it returns lives until the fprintf call ends, which keeps the c_str() pointer
        // valid.
        std::fprintf(stderr, "qme: the terminal type cannot address the cursor: TERM=%s\n",
                     shown_text(term ? term : "").c_str());
        break;
    default: std::fprintf(stderr, "qme: needs a terminal on standard input and output\n"); break;
    }
}

}  // namespace

// Exit status is 0 for help and version, 2 for a bad command line and 1 when the terminal cannot
// be opened; otherwise it is what qme_run returns, unless a signal ended the editor.
int main(int argc, char** argv) {
    CommandLine line = parse_command_line(argc, argv);
    switch (line.action) {
    // Help and version return before the terminal is opened, so their output can go to a pipe or a
    // file.
    case CommandAction::Help: print_usage(); return 0;
    case CommandAction::Version: std::printf("qme %s\n%s\n", QME_VERSION, QM_LICENCE_NOTE); return 0;
    case CommandAction::UsageError:
        std::fprintf(stderr, "qme: %s\nTry 'qme --help' for more information.\n", line.error);
        return 2;
    case CommandAction::Edit: break;
    }
    if (!console_open_terminal()) {
        print_terminal_fault();
        return 1;
    }
    // The editor gets the original arguments again; of the parsed line, main itself uses only the
    // action and the error.
    int code = qme_run(argc, argv);
    console_close();
    // Null means there is nothing to say. The text is written as it is, so it brings its own line
    // ends, as "\nUnable to open file.\n" does, while the note below gets its "qme: " and line end
    // here.
    if (editor.exit_text) std::fputs(editor.exit_text, stdout);
    if (editor.exit_note) std::fprintf(stderr, "qme: %s\n", editor.exit_note);
    // Ended by a signal: end by it too, so that the parent sees how.
    if (int sig = terminal_quit_signal()) {
        // Death by a signal skips the flush that a normal exit does, so closing text still in
        // stdout's buffer would be lost.
        std::fflush(stdout);
        // With the default action back, the raise below ends the process instead of running a
        // handler again. A shell then reports 128 plus the number, 143 for SIGTERM (15).
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    // Also reached after the raise if the signal is blocked and so does not end the process at
    // once.
    return code;
}
