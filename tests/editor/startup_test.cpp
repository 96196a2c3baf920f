// Start-up, the prompt, the prefix keys and the ways out with their exit codes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "editor_state.h"
#include "editor_harness.h"
#include "pty_harness.h"
#include "screen.h"

namespace {

TEST(Startup, PromptForANameAndEmptyReplyExitsWithOne) {
    int code = run_editor({}, key::Enter);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(screen_row(1), std::string(80, ' '));  // the screen was cleared
}

TEST(Startup, PromptEchoesAndBackspaceEdits) {
    TempDir dir;
    write_file(dir.file("ab.txt"), "content");
    std::string name = dir.file("ab.txt");
    // Type the name with a typo, mend it with Backspace, then Enter.
    Keys keys = text_keys(name.substr(0, name.size() - 1)) + text_keys("q") + key::Backspace +
                text_keys("t") + key::Enter;
    run_editor({}, keys);
    EXPECT_EQ(std::string(editor.file_name), name);
    EXPECT_EQ(screen_text(2, 1, 7), "content");
}

TEST(Startup, PromptReplyNeverPassesItsBuffer) {
    console_reset_queue();
    std::string typed(200, 'a');
    push_keys(reinterpret_cast<const uint8_t*>(typed.data()), 200);
    uint8_t enter = 13;
    push_keys(&enter, 1);
    char buffer[REPLY_SIZE + 8];
    std::memset(buffer, 'Z', sizeof buffer);
    move_cursor(20, 1);
    read_reply(buffer, REPLY_SIZE);
    EXPECT_EQ(std::string(buffer), std::string(REPLY_SIZE - 1, 'a'));
    EXPECT_EQ(buffer[REPLY_SIZE], 'Z');
    EXPECT_EQ(cursor_row_on_screen(), 1);  // the echo stays on its row
}

TEST(Startup, EscOnAnUnchangedFileExitsAndClearsInLightGrey) {
    TempDir dir;
    write_file(dir.file("a.txt"), "abc");
    EXPECT_EQ(run_editor({dir.file("a.txt")}, key::Esc), 0);
    EXPECT_EQ(screen_row(2), std::string(80, ' '));
    EXPECT_EQ(attr_at(1, 1), 0x07);
}

TEST(Startup, LeavingKeys) {
    struct Case {
        const char* name;
        Keys keys;
    };
    const Case cases[] = {{"Esc", key::Esc},
                          {"Alt-X", key::AltX},
                          {"Ctrl-K Q", key::ctrl('K') + text_keys("q")},
                          {"Ctrl-K D", key::ctrl('K') + text_keys("D")},
                          {"Ctrl-K X", key::ctrl('K') + text_keys("x")}};
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("a.txt"), "abc");
        EXPECT_EQ(run_editor({dir.file("a.txt")}, c.keys), 0) << c.name;
        EXPECT_TRUE(editor.exit_requested) << c.name;
        EXPECT_EQ(read_file(dir.file("a.txt")), "abc") << c.name;
    }
}

TEST(Startup, PrefixShowsItsMarkAndOnlyPlainKeysMatch) {
    TempDir dir;
    write_file(dir.file("a.txt"), "abc");
    run_editor({dir.file("a.txt")}, key::ctrl('K'));
    // The queue ran dry while the prefix waited: the mark was shown, then wiped.
    EXPECT_EQ(screen_text(1, 78, 2), "  ");
    // Ctrl-K F1 does nothing: no help, nothing typed; Ctrl-K Ctrl-Q matches nothing.
    more_keys(key::ctrl('K') + key::F1 + key::ctrl('K') + key::ctrl('Q'));
    EXPECT_FALSE(editor.exit_requested);
    EXPECT_EQ(screen_text(2, 1, 3), "abc");
    EXPECT_EQ(screen_text(1, 2, 9), "QM Editor");
}

// The editor ends with code 1 and the system's line, and standard error
// says why the name could be neither opened nor made.
TEST(Startup, NameThatCannotBeOpenedOrCreatedSaysWhy) {
    TempDir dir;
    mkdir(dir.file("folder").c_str(), 0755);
    mkfifo(dir.file("fifo").c_str(), 0644);
    symlink("loop", dir.file("loop").c_str());
    mkdir(dir.file("locked").c_str(), 0555);
    struct Case {
        std::string name;
        const char* why;
        std::string shown;  // the name on standard error, when not as given
    } cases[] = {
        {dir.file("folder"), "a folder, not a file", ""},
        {dir.file("missing/x.txt"), "no such folder", ""},
        {dir.file("folder/x.txt/y.txt"), "no such folder", ""},
        {dir.file("fifo"), "not a regular file", ""},
        {dir.file("loop"), "too many levels of symbolic links", ""},
        {dir.file("locked/x.txt"), "Permission denied", ""},  // root may make it: skipped below
        {dir.file("m\x1b]0;x\x07/x.txt"), "no such folder", dir.file("m\\e]0;x\\x07/x.txt")},
    };
    for (const Case& c : cases) {
        if (geteuid() == 0 && c.name == dir.file("locked/x.txt")) continue;
        int code = run_editor({c.name}, {});
        EXPECT_EQ(code, 1) << c.name;
        ASSERT_NE(editor.exit_text, nullptr) << c.name;
        EXPECT_STREQ(editor.exit_text, "\nUnable to open file.\n") << c.name;
        ASSERT_NE(editor.exit_note, nullptr) << c.name;
        EXPECT_EQ(std::string(editor.exit_note), (c.shown.empty() ? c.name : c.shown) + ": " + c.why);
    }
    EXPECT_EQ(folder_entries(dir.file("folder")), std::vector<std::string>{});
}

TEST(Startup, F3LoadsAnotherFileAndEmptyReplyKeepsTheCurrentOne) {
    TempDir dir;
    write_file(dir.file("one.txt"), "first");
    write_file(dir.file("two.txt"), "second");
    run_editor({dir.file("one.txt")}, key::F3 + key::Enter);
    EXPECT_EQ(screen_text(2, 1, 5), "first");
    EXPECT_EQ(screen_text(1, 2, 9), "QM Editor");
    more_keys(key::F3 + text_keys(dir.file("two.txt")) + key::Enter);
    EXPECT_EQ(screen_text(2, 1, 6), "second");
    EXPECT_EQ(std::string(editor.file_name), dir.file("two.txt"));
    EXPECT_EQ(screen_row(3), std::string(80, ' '));
}

}  // namespace

namespace {

std::string run_output(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    *status = pipe ? pclose(pipe) : -1;
    return out;
}

// The options --help describes, each with its short form where it has one
// and where its line starts in the text.
struct DescribedOption {
    std::string name, short_name;
    size_t at;
};
std::vector<DescribedOption> described_options(const std::string& help) {
    std::vector<DescribedOption> out;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        size_t at = static_cast<size_t>(lines.tellg()) - line.size() - 1;
        // "  -u, --unix  text" or "      --utf8  text": an option and two blanks before its text.
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || start == 0 || line[start] != '-') continue;
        size_t end = line.find("  ", start);
        if (end == std::string::npos) continue;
        std::string names = line.substr(start, end - start);
        size_t comma = names.find(", ");
        if (comma == std::string::npos)
            out.push_back({names, "", at});
        else
            out.push_back({names.substr(comma + 2), names.substr(0, comma), at});
    }
    return out;
}

// The text with every run of blanks and line ends as one blank, as a reader takes it.
std::string as_read(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n')
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    return out;
}

TEST(Startup, HelpAndVersionOptions) {
    int status = -1;
    std::string help = run_output(std::string(QME_BINARY) + " --help", &status);
    EXPECT_EQ(status, 0);
    // The usage line names each option the text goes on to describe, every
    // one and the file optional; each of them is one qme takes.
    std::string usage = help.substr(0, help.find('\n'));
    std::vector<DescribedOption> options = described_options(help);
    ASSERT_GE(options.size(), 2u) << help;
    std::string want = "Usage: qme", all_of_them;
    for (const DescribedOption& option : options) {
        if (option.name == "--help" || option.name == "--version") continue;
        want += " [" + option.name + "]";
        all_of_them += (option.short_name.empty() ? option.name : option.short_name) + " ";
        for (const std::string& name : {option.name, option.short_name}) {
            if (name.empty()) continue;
            EXPECT_EQ(run_output(std::string(QME_BINARY) + " " + name + " --help", &status), help) << name;
            EXPECT_EQ(status, 0) << name;
        }
    }
    EXPECT_EQ(usage, want + " [FILE]");
    // The options may come first, as an alias puts them.
    EXPECT_EQ(run_output(std::string(QME_BINARY) + " " + all_of_them + "--help", &status), help);
    EXPECT_EQ(status, 0);
    EXPECT_NE(help.find("./--help"), std::string::npos);
    // How to leave, save and switch the typing mode come before any option.
    std::string before_options = as_read(help.substr(0, options[0].at));
    for (const char* said : {"Esc leaves (asking first whether to save a changed text) and F2 saves.",
                             "starts in overwrite mode", "Ins switches to insert mode and back."})
        EXPECT_NE(before_options.find(said), std::string::npos) << said;
    EXPECT_NE(as_read(help).find("alias qme='qme --unix --utf8 --fit'"), std::string::npos);
    std::string version = run_output(std::string(QME_BINARY) + " --version", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(version, std::string("qme ") + QME_VERSION + "\n" + QM_LICENCE_NOTE + "\n");
    // Without a terminal the editor refuses to start instead of drawing into a pipe.
    run_output(std::string(QME_BINARY) + " /tmp/x </dev/null 2>/dev/null", &status);
    EXPECT_NE(status, 0);
}

// A command line that cannot be what the user meant is refused before the
// terminal is touched: a word on standard error, exit code 2, nothing made.
TEST(Startup, UsageErrorsEndWithTwo) {
    struct Case {
        std::string args;
        std::string said;  // the start of standard error
    };
    const Case cases[] = {
        {"--unxi notes.txt", "qme: unknown option '--unxi'"},
        {"-x", "qme: unknown option '-x'"},
        {"notes.txt --bogus", "qme: unknown option '--bogus'"},
        {"a.txt b.txt", "qme: one file at a time"},
        {"--unix a.txt -- b.txt", "qme: one file at a time"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        int status = -1;
        // Standard error into the pipe, standard output nowhere.
        std::string command = "cd '" + dir.path + "' && " + QME_BINARY + " " + c.args;
        std::string said = run_output(command + " 2>&1 >/dev/null </dev/null", &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.args << ": " << status;
        EXPECT_EQ(said.substr(0, c.said.size()), c.said) << c.args;
        EXPECT_NE(said.find("qme --help"), std::string::npos) << c.args;
        EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{}) << c.args;
    }
}

// Outside text in the messages on standard error reaches the terminal with
// its control bytes escaped and long values cut: the bytes the terminal gets
// are the message and nothing that could steer it.
TEST(Startup, OutsideTextInMessagesCannotSteerTheTerminal) {
    const std::string long_term(100000, 'x');
    struct Case {
        std::vector<std::string> args;
        std::string term;
        std::string output;  // every byte the terminal receives
        int code;
    } cases[] = {
        {{"--x\x1b]0;PWN\x07"}, "xterm",
         "qme: unknown option '--x\\e]0;PWN\\x07' (a file of that name opens as: qme ./--x\\e]0;PWN\\x07)\r\n"
         "Try 'qme --help' for more information.\r\n", 2},
        {{"a.txt", "b\xc2\x9b" "2J\x9b\x7f"}, "xterm",
         "qme: one file at a time: 'a.txt', then 'b\\x9b2J\\x9b\\x7f'\r\nTry 'qme --help' for more information.\r\n", 2},
        {{"a.txt"}, "xterm\x1b]0;PWN\x07\x1b[2J",
         "qme: the terminal type is unknown: TERM=xterm\\e]0;PWN\\x07\\e[2J has no terminfo entry\r\n", 1},
        {{"a.txt"}, long_term,
         "qme: the terminal type is unknown: TERM=" + long_term.substr(0, 200) + "... has no terminfo entry\r\n", 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        PtyRun run;
        PtyOptions options;
        options.cwd = dir.path;
        options.term = c.term;
        std::vector<std::string> argv = {QME_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ASSERT_TRUE(pty_start(run, argv, options));
        EXPECT_EQ(pty_wait_exit(run), c.code) << c.output;
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{});
    }
}

// Names like options still open: after ./ or after --, and options may come
// after the name too.
TEST(Startup, NamesThatLookLikeOptionsOpen) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"./--unxi"}, {"--", "--unxi"}, {"--unix", "--", "--unxi"}}) {
        TempDir dir;
        PtyRun run;
        PtyOptions options;
        options.cwd = dir.path;
        std::vector<std::string> argv = {QME_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_TRUE(pty_start(run, argv, options));
        ASSERT_TRUE(pty_wait_text(run, "QM Editor")) << pty_screen(run);
        EXPECT_NE(pty_row(run, 1).find("--unxi"), std::string::npos) << pty_screen(run);
        EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"--unxi"}) << args[0];
        pty_send(run, "\x1b");
        EXPECT_EQ(pty_wait_exit(run), 0) << pty_screen(run);
        EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{}) << args[0];
    }
    TempDir dir;
    run_editor({dir.file("t.txt"), "--unix", "--utf8"}, {});
    EXPECT_EQ(editor.format, (TextFormat{LineEnds::CrLfOrLf, Encoding::Utf8}));
    EXPECT_STREQ(editor.file_name, dir.file("t.txt").c_str());
}

}  // namespace
