// Long commands stopped part way leave a whole text. An ending signal that
// comes inside one (the queue's stand-in, at every n-th of its polls) ends
// the editor with the emergency copy of the text as it was before the
// command or after it. Memory that runs out inside one (the line store's
// n-th allocation, or the n-th operator new, failing from then on) refuses
// the command: the text, block and cursor as before it, row 1 saying why,
// the editor running and a later signal still keeping the copy; where even
// the records for lines already in the text run out, the editor ends
// keeping the text as it was before the command. An undo or a redo asks for
// no memory: it puts back what the history holds.
#include <gtest/gtest.h>

#include <csignal>

#include "editor_harness.h"
#include "editor_state.h"
#include "failing_new.h"
#include "pty_harness.h"
#include "test_hooks.h"

namespace {

using Lines = std::vector<std::string>;

using State = TextState;
State state_now() { return text_state(); }

constexpr long LINES = 300;
const std::string TEXT = numbered(LINES, "line ");
Keys block(long from, long to) { return go(from) + key::F5 + go(to) + key::F6; }
// Every line holds "line": the replace changes each of them.
const Keys replace_all = key::ctrl('Q') + text_keys("Aline\rLINE L\rA");
const Keys change = text_keys("X");  // the text differs from the file

struct Command {
    const char* name;
    Keys setup;  // after the load; the text is changed by then
    Keys keys;
};

// `in` is a file of LINES lines to read in.
std::vector<Command> long_commands(const std::string& in) {
    const Keys records = repeat_keys(key::PgDn, 14) + key::CtrlPgUp;  // every line made a record
    return {
        {"replace over packed lines", change, replace_all},
        {"replace over records", change + records, replace_all},
        {"undo of a replace", change + replace_all + text_keys(" "), key::AltU},
        {"undo of a replace over records", change + records + replace_all + text_keys(" "), key::AltU},
        {"redo of a replace", change + replace_all + text_keys(" ") + key::AltU, key::AltY},
        {"block copy", change + block(2, 250) + go(LINES), key::F9},
        {"read-in", change + go(100), key::AltR + text_keys(in) + key::Enter},
    };
}

std::string saved_as(const Lines& lines) { return crlf(lines); }

// 1, 2, 3 ... then sparser, up to the poll or allocation where the command
// no longer meets the fault.
long next_n(long n) { return n + 1 + n / 6; }

TEST(StoppedCommands, AnEndingSignalInsideALongCommandKeepsAWholeText) {
    TempDir files;
    write_file(files.file("in.txt"), numbered(LINES, "in "));
    for (const Command& c : long_commands(files.file("in.txt"))) {
        Lines after;
        {
            TempDir dir;
            open_text(dir, TEXT, c.setup);
            more_keys(c.keys);
            after = all_lines();
        }
        long stopped = 0;
        for (long n = 1;; n = next_n(n)) {
            TempDir dir;
            open_text(dir, TEXT, c.setup);
            ASSERT_EQ(editor.changed, 1) << c.name;
            Lines before = all_lines();
            console_quit_at_poll(n);
            // A key typed ahead of the signal does not act.
            keys_to_end(c.keys + text_keys("Q"));
            if (!console.quit_asked) {
                console_quit_at_poll(0);
                break;
            }
            ++stopped;
            std::string copy = read_file(dir.file("t.txt.save"));
            EXPECT_TRUE(copy == saved_as(before) || copy == saved_as(after))
                << c.name << ", signal at poll " << n << ": the copy holds " << copy.substr(0, 60);
            EXPECT_EQ(read_file(dir.file("t.txt")), TEXT) << c.name;
            ASSERT_LT(n, 100000) << c.name;
        }
        EXPECT_GT(stopped, 2) << c.name << ": the command asked too seldom";
    }
}

// A load the signal stops leaves an unchanged part of the file, which is
// neither kept nor written anywhere; the text given up before it is the
// user's choice (N).
TEST(StoppedCommands, AnEndingSignalStopsALoad) {
    TempDir dir;
    const std::string big = numbered(40000, "big ");
    write_file(dir.file("big.txt"), big);
    long stopped = 0;
    for (long n = 1;; ++n) {
        open_text(dir, TEXT, change);
        console_quit_at_poll(n);
        keys_to_end(key::F3 + text_keys("n" + dir.file("big.txt")) + key::Enter);
        if (!console.quit_asked) break;
        // Stopped part way, or (at the key loop's own poll) once it was read whole.
        bool part = all_lines().size() < 40000u;
        stopped += part;
        EXPECT_EQ(editor.read_only, part ? 1 : 0) << n;
        EXPECT_EQ(read_file(dir.file("big.txt")), big) << n;
        EXPECT_EQ(read_file(dir.file("t.txt")), TEXT) << n;
        EXPECT_EQ(folder_entries(dir.path), (std::vector<std::string>{"big.txt", "t.txt"})) << n;
    }
    console_quit_at_poll(0);
    EXPECT_GT(stopped, 2);
}

// The real editor in a terminal, sent SIGTERM while it replaces: it ends by
// the signal, and the copy holds the text as before the replace or after it.
TEST(StoppedCommands, SigtermDuringAReplaceInARealTerminal) {
    TempDir dir;
    std::string text, replaced;
    for (int i = 1; i <= 400000; ++i) {
        std::string line = "line " + std::to_string(i) + " the end" + (i < 400000 ? "\r\n" : "");
        text += line;
        replaced += line.replace(line.find(" the "), 5, " THE THE ");
    }
    write_file(dir.file("big.txt"), text);
    PtyRun run;
    ASSERT_TRUE(pty_start(run, {QME_BINARY, dir.file("big.txt")}));
    ASSERT_TRUE(pty_wait_text(run, "line 2 the end")) << pty_screen(run);
    pty_send(run, "X");
    ASSERT_TRUE(pty_wait_text(run, "Chng")) << pty_screen(run);
    pty_send(run, "\x11" "athe\rTHE THE\r");
    ASSERT_TRUE(pty_wait_text(run, "Replace?")) << pty_screen(run);
    pty_send(run, "a");
    ASSERT_TRUE(pty_wait_text(run, "Searching...")) << pty_screen(run);
    pty_signal(run, SIGTERM);
    EXPECT_EQ(pty_wait_exit(run, 20000), 128 + SIGTERM);
    std::string copy = read_file(dir.file("big.txt.save"));
    EXPECT_TRUE(copy == "X" + text.substr(1) || copy == "X" + replaced.substr(1)) << copy.substr(0, 80);
    EXPECT_EQ(read_file(dir.file("big.txt")), text);
}

enum class Fault { StoreAllocation, OperatorNew };

void fail_at(Fault fault, long n) {
    if (fault == Fault::StoreAllocation)
        fail_store_allocation_at(n);
    else
        fail_new_at(n);
}

// Lines of about 60 bytes: a few thousand fill the store's chunks of
// records and nodes, tens of thousands its blocks of packed bytes.
std::string long_lines(long n) {
    std::string text;
    for (long i = 1; i <= n; ++i) {
        text += "line " + std::to_string(i) + " of a text of long lines, each as long";
        if (i < n) text += "\r\n";
    }
    return text;
}

struct MemoryCase {
    const char* name;
    std::string text;
    Keys setup;
    Keys keys;
    std::vector<Fault> meets;  // the faults that the command can meet
};

TEST(StoppedCommands, RunningOutOfMemoryInsideALongCommandRefusesIt) {
    TempDir files;
    write_file(files.file("in.txt"), long_lines(3000));
    const std::vector<MemoryCase> cases = {
        {"replace over packed lines", long_lines(90000), change, replace_all,
         {Fault::StoreAllocation, Fault::OperatorNew}},
        {"replace over records", TEXT, change + repeat_keys(key::PgDn, 14) + key::CtrlPgUp, replace_all,
         {Fault::OperatorNew}},
        {"block copy", long_lines(3200), change + block(2, 3001) + go(3200), key::F9,
         {Fault::StoreAllocation, Fault::OperatorNew}},
        {"read-in", long_lines(200), change + go(100), key::AltR + text_keys(files.file("in.txt")) + key::Enter,
         {Fault::StoreAllocation, Fault::OperatorNew}},
    };
    for (const MemoryCase& c : cases) {
        for (Fault fault : c.meets) {
            std::string name = std::string(c.name) + (fault == Fault::OperatorNew ? ", operator new" : ", store");
            State after;
            {
                TempDir dir;
                open_text(dir, c.text, c.setup);
                more_keys(c.keys);
                after = state_now();
            }
            long refused = 0;
            for (long n = 1;; n = next_n(n)) {
                TempDir dir;
                open_text(dir, c.text, c.setup);
                State before = state_now();
                push_keys(c.keys.data(), static_cast<int>(c.keys.size()));
                fail_at(fault, n);
                more_keys({});
                fail_at(fault, 0);
                State now = state_now();
                if (now == after && !records_ran_out()) break;  // memory lasted
                ASSERT_LT(n, 100000) << name;
                ++refused;
                EXPECT_TRUE(now == before) << name << ", failing at " << n << ": " << shown(now).substr(0, 200);
                EXPECT_EQ(check_invariants() + check_window(), "") << name << ", failing at " << n;
                if (records_ran_out()) {
                    // Not even the records for the lines in the text: the editor ends, keeping it.
                    EXPECT_EQ(keys_to_end({}), 1) << name;
                    EXPECT_EQ(read_file(dir.file("t.txt.save")), saved_as(before.lines)) << name;
                    continue;
                }
                // The message waits for a key; where memory went before the command
                // read its prompt, the keys typed for that prompt answer it instead.
                if (console.end_seen) {
                    EXPECT_EQ(row_at_end(1).substr(1, 19), "* Not enough memory") << name << ", failing at " << n;
                }
                // The editor goes on; an ending signal in a later command still keeps the text.
                more_keys(key::CtrlPgUp + text_keys("Z"));
                EXPECT_EQ(all_lines()[0], "Z" + before.lines[0].substr(1)) << name;
                Lines kept = all_lines();
                console_quit_at_poll(1);
                keys_to_end(replace_all);
                console_quit_at_poll(0);
                EXPECT_EQ(read_file(dir.file("t.txt.save")), saved_as(kept)) << name;
            }
            EXPECT_GT(refused, 0) << name << ": no allocation failed inside the command";
        }
    }
}

}  // namespace
