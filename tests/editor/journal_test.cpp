// The journal: an editor killed at any moment leaves every finished step in
// its state folder, and the next editor of the file gives back, on a yes,
// the text a save would have written at the last key, with the change mark
// and an undo history that goes back to the file on disk. A torn last record
// is passed over, a changed file is not replayed on, and a second editor of
// a file that is being edited is asked to open it read-only.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "editor_harness.h"
#include "editor_state.h"
#include "pty_harness.h"
#include "test_hooks.h"

namespace {

const std::string START = crlf({"first line", "second line", "third line", "fourth line", "fifth line",
                                "sixth line"});

// The editor's state folder is the test's own while it runs.
struct StateHome {
    TempDir dir;
    std::string saved;
    bool had = false;
    StateHome() {
        if (const char* now = getenv("XDG_STATE_HOME")) {
            saved = now;
            had = true;
        }
        setenv("XDG_STATE_HOME", dir.path.c_str(), 1);
    }
    ~StateHome() {
        if (had)
            setenv("XDG_STATE_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
    }
    std::string folder() const { return dir.file("qme"); }
    std::vector<std::string> journals() const {
        std::vector<std::string> found;
        for (const std::string& name : folder_entries(folder()))
            if (name.ends_with(".journal")) found.push_back(name);
        return found;
    }
};

// What a save after these terminal bytes writes, from the editor run in-process
// on a copy of the file.
std::string saved_after(const std::string& start, const std::string& bytes, const Keys& finish) {
    TempDir dir;
    write_file(dir.file("f.txt"), start);
    run_editor({dir.file("f.txt")}, decoded_keys(bytes) + finish + key::F2);
    return read_file(dir.file("f.txt"));
}

bool start_editor(PtyRun& run, const TempDir& dir, const StateHome& state) {
    PtyOptions options;
    options.cwd = dir.path;
    options.env = {"XDG_STATE_HOME=" + state.dir.path};
    return pty_start(run, {QME_BINARY, "f.txt"}, options);
}

// Started with no question: its first screen shows.
bool editor_started(PtyRun& run, const TempDir& dir, const StateHome& state) {
    return start_editor(run, dir, state) && pty_wait_text(run, "QM Editor");
}

const std::string F2 = "\x1bOQ", F5 = "\x1b[15~", F6 = "\x1b[17~", F8 = "\x1b[19~", F9 = "\x1b[20~",
                  DOWN = "\x1b[B", INS = "\x1b[2~", ALT_U = "\x1bu", ALT_Y = "\x1by", ALT_X = "\x1bx";

Keys replace_keys_for_test() {
    return key::ctrl('Q') + text_keys("A") + text_keys("line 2") + key::Enter + text_keys("row") + key::Enter +
           text_keys("A ");
}

std::string times(const std::string& bytes, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += bytes;
    return out;
}

struct KillCase {
    const char* what;
    std::string bytes;   // typed before the kill
    Keys finish;         // what ends the question or message the last key left, before a save
};

// The real editor killed by SIGKILL after its last key, in a terminal.
TEST(Journal, AKilledEditorsTextComesBackOnYesAndTheFileStaysOnNo) {
    const KillCase cases[] = {
        {"typing on two lines", INS + "new " + DOWN + "more" + "\r" + "and a line", {}},
        {"block copy", F5 + DOWN + F6 + DOWN + DOWN + F9 + "x", {}},
        {"replace of every match", "\x11" "Aline\rrow\rA", text_keys(" ")},
        {"replace waiting for its answer", "\x11" "Aline\rrow\ryy", key::Esc + text_keys(" ")},
        {"undo and redo", INS + "a" + DOWN + "\x19" + "b" + ALT_U + ALT_U + ALT_Y, {}},
    };
    std::vector<std::string> start_rows = {"first line", "second line", "third line", "fourth line", "fifth line",
                                           "sixth line"};
    for (const KillCase& c : cases) {
        std::string expected = saved_after(START, c.bytes, c.finish);
        for (bool yes : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (yes ? ", Y" : ", n"));
            StateHome state;
            TempDir dir;
            write_file(dir.file("f.txt"), START);
            {
                PtyRun run;
                ASSERT_TRUE(editor_started(run, dir, state)) << pty_screen(run);
                pty_send(run, c.bytes);
                pty_settle(run, 200);
                pty_signal(run, SIGKILL);
                EXPECT_EQ(pty_wait_exit(run), 128 + SIGKILL);
            }
            // The file's folder is as it was.
            EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"f.txt"});
            EXPECT_EQ(state.journals().size(), 1u);
            PtyRun run;
            ASSERT_TRUE(start_editor(run, dir, state));
            ASSERT_TRUE(pty_wait_row(run, 1, " Recover unsaved changes? (Y,n):")) << pty_screen(run);
            if (yes) {
                pty_send(run, "y");
                ASSERT_TRUE(pty_wait_text(run, "Chng")) << pty_screen(run);
                pty_send(run, F2);
                pty_settle(run, 200);
                EXPECT_EQ(read_file(dir.file("f.txt")), expected) << pty_screen(run);
                // The history goes back to the file as it was on disk, step by step.
                pty_send(run, times(ALT_U, 20));
                pty_settle(run, 200);
                for (int row = 2; row <= 7; ++row)
                    EXPECT_EQ(pty_row(run, row), start_rows[static_cast<size_t>(row - 2)]) << pty_screen(run);
                EXPECT_NE(pty_row(run, 1).find("Chng"), std::string::npos) << pty_screen(run);
                pty_send(run, F2);
            } else {
                pty_send(run, "n");
                ASSERT_TRUE(pty_wait_row(run, 2, "first line")) << pty_screen(run);
                EXPECT_EQ(pty_row(run, 1).find("Chng"), std::string::npos);
                EXPECT_EQ(read_file(dir.file("f.txt")), START);
            }
            pty_send(run, ALT_X);
            EXPECT_EQ(pty_wait_exit(run), 0) << pty_screen(run);
            // A clean end leaves no journal.
            EXPECT_EQ(state.journals(), std::vector<std::string>{});
            EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"f.txt"});
        }
    }
}

// In-process, on a text long enough that most of its lines stay packed: the
// changes that take, put and move runs of lines, replayed on such lines.
TEST(Journal, ChangesOfLongRunsOfLinesComeBack) {
    const std::string text = numbered(3000, "line ");
    std::vector<std::string> loaded;
    for (int i = 1; i <= 3000; ++i) loaded.push_back("line " + std::to_string(i));
    struct Case {
        const char* what;
        Keys keys;
    };
    const Case cases[] = {
        {"typing at the end", key::CtrlEnd + text_keys("end") + key::Enter + text_keys("more")},
        {"a block deleted", key::F5 + go(2500) + key::F6 + key::F8 + text_keys("y")},
        {"a block copied and moved", key::F5 + go(1200) + key::F6 + go(2000) + key::F9 + go(2800) + key::F10},
        {"a replace", replace_keys_for_test()},
        {"a block deleted, undone and done again", key::F5 + go(2500) + key::F6 + key::F8 + text_keys("y") +
                                                       key::AltU + key::AltY + key::AltU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StateHome state;
        TempDir dir;
        write_file(dir.file("expected.txt"), text);
        run_editor({dir.file("expected.txt")}, c.keys + key::F2);
        write_file(dir.file("f.txt"), text);
        run_editor({dir.file("f.txt")}, c.keys);
        TextState at_the_end = text_state();
        run_editor({dir.file("f.txt")}, text_keys("y"));
        EXPECT_EQ(all_lines(), at_the_end.lines);
        EXPECT_EQ(editor.changed, 1);
        more_keys(key::F2);
        EXPECT_EQ(read_file(dir.file("f.txt")), read_file(dir.file("expected.txt")));
        // Undone to the file as loaded.
        more_keys(repeat_keys(key::AltU, 10));
        EXPECT_EQ(all_lines(), loaded);
    }
}

// The Linux formats keep a line's own blanks and tabs at its end: so does the replay.
TEST(Journal, ALinesOwnBlanksAtItsEndComeBack) {
    const std::string text = "blanks after   \ntab after\t\nplain\n";
    const Keys keys = decoded_keys(INS + "x" + DOWN + "\x1b[F" + "y" + DOWN + "\r" + "z   ") + key::ctrl('N');
    StateHome state;
    TempDir dir;
    write_file(dir.file("expected.txt"), text);
    run_editor({"--unix", "--utf8", dir.file("expected.txt")}, keys + key::F2);
    write_file(dir.file("f.txt"), text);
    run_editor({"--unix", "--utf8", dir.file("f.txt")}, keys);
    run_editor({"--unix", "--utf8", dir.file("f.txt")}, text_keys("y") + key::F2);
    EXPECT_EQ(read_file(dir.file("f.txt")), read_file(dir.file("expected.txt")));
    EXPECT_NE(read_file(dir.file("f.txt")), text);
}

// In-process: the text after the first keys, the second keys' step then torn
// in its write as a kill inside it leaves it: the replay ends before it.
TEST(Journal, ATornLastRecordIsPassedOver) {
    struct Torn {
        const char* what;
        Keys before, torn;
    };
    const Torn cases[] = {
        {"typing", decoded_keys(INS + "abc" + DOWN), text_keys("d")},
        {"a deleted line", decoded_keys(INS + "abc"), key::ctrl('Y')},
        {"an undo", decoded_keys(INS + "abc" + DOWN + "x"), key::AltU},
    };
    for (const Torn& c : cases) {
        for (bool yes : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (yes ? ", Y" : ", n"));
            StateHome state;
            TempDir dir;
            write_file(dir.file("expected.txt"), START);
            run_editor({dir.file("expected.txt")}, c.before + key::F2);
            write_file(dir.file("f.txt"), START);
            // The write of the last key's step is torn.
            journal_tears_write = [] { return console.keys.empty(); };
            run_editor({dir.file("f.txt")}, c.before + c.torn);
            journal_tears_write = nullptr;
            run_editor({dir.file("f.txt")}, text_keys(yes ? "y" : "n"));
            EXPECT_EQ(editor.changed, yes ? 1 : 0);
            more_keys(key::F2);
            EXPECT_EQ(read_file(dir.file("f.txt")), yes ? read_file(dir.file("expected.txt")) : START);
        }
    }
}

// The file was written by another program after the editor died: the changes
// are replayed on the journal's copy of the text they were made on, which
// goes to a new file; the file is opened as it is now.
TEST(Journal, AFileChangedOnDiskSinceGetsTheRecoveredTextBesideIt) {
    StateHome state;
    TempDir dir;
    const Keys keys = decoded_keys(INS + "abc" + DOWN + "\x19");
    write_file(dir.file("expected.txt"), START);
    run_editor({dir.file("expected.txt")}, keys + key::F2);
    write_file(dir.file("f.txt"), START);
    run_editor({dir.file("f.txt")}, keys);
    const std::string other = "another program's text\r\n";
    write_file(dir.file("f.txt"), other);
    run_editor({dir.file("f.txt")}, text_keys("y"));
    std::string message = row_at_end(1);
    EXPECT_EQ(message.substr(0, 39), " File changed on disk; recovered text: ") << message;
    std::string copy = state.folder() + "/f.txt.save";
    EXPECT_NE(message.find("/qme/f.txt.save. Press any key..."), std::string::npos) << message;
    EXPECT_EQ(read_file(copy), read_file(dir.file("expected.txt")));
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"another program's text", ""}));
    EXPECT_EQ(editor.changed, 0);
    EXPECT_EQ(read_file(dir.file("f.txt")), other);
}

// A second editor of a file finds the first one's journal and its process alive.
TEST(Journal, ASecondEditorIsAskedToOpenTheFileReadOnly) {
    StateHome state;
    TempDir dir;
    write_file(dir.file("f.txt"), START);
    PtyRun first;
    ASSERT_TRUE(editor_started(first, dir, state)) << pty_screen(first);
    pty_send(first, INS + "one ");
    ASSERT_TRUE(pty_wait_text(first, "Chng"));
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Y" : "n");
        PtyRun second;
        ASSERT_TRUE(start_editor(second, dir, state));
        ASSERT_TRUE(pty_wait_row(second, 1, " f.txt is open in another qme. Open read-only? (Y,n):"))
            << pty_screen(second);
        pty_send(second, yes ? "y" : "n");
        ASSERT_TRUE(pty_wait_row(second, 2, "first line")) << pty_screen(second);
        pty_send(second, "z");
        if (yes) {
            ASSERT_TRUE(pty_wait_text(second, "read-only (open in another qme)")) << pty_screen(second);
            pty_send(second, ALT_X);
        } else {
            ASSERT_TRUE(pty_wait_row(second, 2, "zirst line")) << pty_screen(second);
            // Left without a save: the first editor's journal stays.
            pty_send(second, ALT_X + "n");
        }
        EXPECT_EQ(pty_wait_exit(second), 0) << pty_screen(second);
        EXPECT_EQ(state.journals().size(), 1u);
    }
    pty_send(first, F2 + ALT_X);
    EXPECT_EQ(pty_wait_exit(first), 0) << pty_screen(first);
    EXPECT_EQ(read_file(dir.file("f.txt")), crlf({"one first line", "second line", "third line", "fourth line",
                                                  "fifth line", "sixth line"}));
    EXPECT_EQ(state.journals(), std::vector<std::string>{});
}

// A state folder that cannot be made: row 1 says so once, and editing and
// saving go on.
TEST(Journal, WithoutAStateFolderTheEditorSaysSoAndEditsOn) {
    StateHome state;
    TempDir dir;
    write_file(dir.file("in-the-way"), "");
    setenv("XDG_STATE_HOME", dir.file("in-the-way").c_str(), 1);
    write_file(dir.file("f.txt"), START);
    run_editor({dir.file("f.txt")}, {});
    EXPECT_EQ(screen_row(1).substr(0, 45), " No journal of the changes (Not a directory):") << screen_row(1);
    EXPECT_NE(screen_row(1).find("in-the-way/qme"), std::string::npos) << screen_row(1);
    more_keys(text_keys("x"));
    EXPECT_EQ(screen_row(1).substr(0, 10), " QM Editor");
    more_keys(key::F2 + text_keys("y") + key::F2);
    EXPECT_EQ(screen_row(1).substr(0, 10), " QM Editor");
    EXPECT_EQ(read_file(dir.file("f.txt")).substr(0, 10), "xyrst line");
}

// A journal stopped by a write past the file-size limit holds only the first
// steps: a clean end takes it away, and a save starts it again from the
// saved text, so that no old steps wait for the next editor.
TEST(Journal, AJournalThatStoppedGoesAtACleanEndAndASaveStartsItAgain) {
    const Keys typed = decoded_keys(INS + times("x", 40));
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved, typed on and killed" : "left without a save");
        StateHome state;
        TempDir dir;
        write_file(dir.file("f.txt"), START);
        struct rlimit saved_limit;
        getrlimit(RLIMIT_FSIZE, &saved_limit);
        struct rlimit limit = saved_limit;
        limit.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
        run_editor({dir.file("f.txt")}, typed + (save ? key::F2 + text_keys("y") : key::AltX + text_keys("n")));
        setrlimit(RLIMIT_FSIZE, &saved_limit);
        signal(SIGXFSZ, old_handler);
        if (!save) {
            EXPECT_EQ(state.journals(), std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(read_file(dir.file("f.txt")).substr(0, 45), times("x", 40) + "first");
        // Ended by the input's end, as a killed editor: the step after the save comes back.
        run_editor({dir.file("f.txt")}, text_keys("y"));
        EXPECT_EQ(editor.changed, 1);
        EXPECT_EQ(all_lines()[0], times("x", 40) + "yfirst line");
    }
}

// The journal and its copy of the text are the user's alone.
TEST(Journal, TheJournalIsTheUsersAlone) {
    StateHome state;
    TempDir dir;
    write_file(dir.file("f.txt"), START);
    run_editor({dir.file("f.txt")}, text_keys("x"));
    struct stat info;
    ASSERT_EQ(stat(state.folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::vector<std::string> names = folder_entries(state.folder());
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& name : names) {
        EXPECT_EQ(name.substr(0, 6), "f.txt.") << name;
        ASSERT_EQ(stat((state.folder() + "/" + name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
}

}  // namespace
