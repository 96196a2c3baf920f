// The editor made to end under a changed text (terminal closed, shutdown):
// the text is kept beside the file or in the state folder, the terminal is
// restored, one line says where, and the editor ends by the signal. An
// unchanged text leaves nothing behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "editor_harness.h"
#include "pty_harness.h"

namespace {

// The line that follows the terminal's last control sequence: what the
// editor wrote once the terminal was restored.
std::string closing_line(const PtyRun& run) {
    size_t last_escape = run.output.rfind('\x1b');
    size_t start = run.output.find("qme:", last_escape == std::string::npos ? 0 : last_escape);
    if (start == std::string::npos) return "(no closing line)";
    size_t end = run.output.find_first_of("\r\n", start);
    return run.output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

struct Case {
    const char* name;
    int sig;
    bool edit;
    std::vector<std::string> taken;  // names that exist before
    std::string expect_saved_as;     // empty: nothing written
};

TEST(EmergencySave, SignalsKeepAChangedText) {
    const Case cases[] = {
        {"SIGHUP after an edit", SIGHUP, true, {}, "notes.txt.save"},
        {"SIGTERM after an edit", SIGTERM, true, {}, "notes.txt.save"},
        {"the .save name is taken", SIGTERM, true, {"notes.txt.save"}, "notes.txt.save.1"},
        {"two names are taken", SIGHUP, true, {"notes.txt.save", "notes.txt.save.1"},
         "notes.txt.save.2"},
        {"unchanged text", SIGHUP, false, {}, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("notes.txt"), "first line\r\nsecond");
        for (const auto& name : c.taken) write_file(dir.file(name), "older");
        PtyRun run;
        ASSERT_TRUE(pty_start(run, {QME_BINARY, dir.file("notes.txt")})) << c.name;
        ASSERT_TRUE(pty_wait_text(run, "first line")) << c.name;
        if (c.edit) {
            pty_send(run, "NEW ");
            ASSERT_TRUE(pty_wait_text(run, "Chng")) << c.name;
        }
        pty_signal(run, c.sig);
        EXPECT_EQ(pty_wait_exit(run), 128 + c.sig) << c.name;
        EXPECT_EQ(read_file(dir.file("notes.txt")), "first line\r\nsecond") << c.name;
        for (const auto& name : c.taken) EXPECT_EQ(read_file(dir.file(name)), "older") << c.name;
        if (c.expect_saved_as.empty()) {
            EXPECT_FALSE(file_exists(dir.file("notes.txt.save"))) << c.name;
            EXPECT_EQ(run.output.find("qme:"), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(read_file(dir.file(c.expect_saved_as)), "NEW t line\r\nsecond") << c.name;
            // The copy may hold a text that others may not read: only its owner reads it.
            struct stat info {};
            ASSERT_EQ(stat(dir.file(c.expect_saved_as).c_str(), &info), 0) << c.name;
            EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
            EXPECT_EQ(closing_line(run), "qme: unsaved changes kept in " + dir.file(c.expect_saved_as))
                << c.name;
        }
    }
}

// Not only HUP and TERM: every signal that would end the editor keeps the
// text the same way, a fault signal too when another process sends it.
TEST(EmergencySave, EverySignalThatWouldEndItKeepsTheText) {
    const int signals[] = {SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM, SIGPIPE,  SIGXCPU,
                           SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX,
                           SIGSEGV, SIGABRT, SIGTRAP};
    for (int sig : signals) {
        TempDir dir;
        write_file(dir.file("notes.txt"), "abc");
        PtyRun run;
        ASSERT_TRUE(pty_start(run, {QME_BINARY, dir.file("notes.txt")})) << sig;
        ASSERT_TRUE(pty_wait_text(run, "abc")) << sig;
        pty_send(run, "X");
        ASSERT_TRUE(pty_wait_text(run, "Chng")) << sig;
        pty_signal(run, sig);
        EXPECT_EQ(pty_wait_exit(run), 128 + sig) << strsignal(sig);
        EXPECT_EQ(read_file(dir.file("notes.txt.save")), "Xbc") << strsignal(sig);
        EXPECT_EQ(closing_line(run), "qme: unsaved changes kept in " + dir.file("notes.txt.save"))
            << strsignal(sig);
        EXPECT_EQ(read_file(dir.file("notes.txt")), "abc") << strsignal(sig);
    }
}

// The closing line names the copy with the control bytes of its name
// escaped: the terminal, restored, receives that line and nothing else.
TEST(EmergencySave, ClosingLineShowsTheNameEscaped) {
    struct Named {
        std::string name, shown;
    } cases[] = {
        {"f\x1b]0;PWN\x07.txt", "f\\e]0;PWN\\x07.txt"},
        {"n\xc2\x9b" "2J\x7f.txt", "n\\x9b2J\\x7f.txt"},
    };
    for (const Named& c : cases) {
        TempDir dir;
        write_file(dir.file(c.name), "abc");
        PtyRun run;
        ASSERT_TRUE(pty_start(run, {QME_BINARY, dir.file(c.name)})) << c.shown;
        ASSERT_TRUE(pty_wait_text(run, "abc")) << c.shown;
        pty_send(run, "X");
        ASSERT_TRUE(pty_wait_text(run, "Chng")) << c.shown;
        pty_signal(run, SIGTERM);
        EXPECT_EQ(pty_wait_exit(run), 128 + SIGTERM) << c.shown;
        EXPECT_EQ(read_file(dir.file(c.name + ".save")), "Xbc") << c.shown;
        size_t note = run.output.rfind("qme: ");
        ASSERT_NE(note, std::string::npos) << c.shown;
        EXPECT_EQ(run.output.substr(note), "qme: unsaved changes kept in " + dir.path + "/" + c.shown + ".save\r\n");
    }
}

// The SIGXFSZ of a write past the file-size limit is the kernel's, not a
// request to end: the save fails with its message and the editor stays.
TEST(EmergencySave, FileSizeLimitFailsTheSaveWithoutEndingTheEditor) {
    TempDir dir;
    std::string old = crlf(std::vector<std::string>(100, std::string(60, 'o')));
    write_file(dir.file("big.txt"), old);
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = {4096, saved.rlim_max};
    PtyOptions options;
    options.env = {"XDG_STATE_HOME=" + dir.file("state"), "HOME=" + dir.path};
    PtyRun run;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool started = pty_start(run, {QME_BINARY, dir.file("big.txt")}, options);
    setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(started);
    ASSERT_TRUE(pty_wait_text(run, "oooo"));
    pty_send(run, "N\x1bOQ");  // a change, F2
    ASSERT_TRUE(pty_wait_text(run, "Unable to write file for save. Press any key...")) << pty_screen(run);
    pty_send(run, " ");
    ASSERT_TRUE(pty_wait_text(run, "Chng")) << pty_screen(run);
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(read_file(dir.file("big.txt")), old);
    pty_signal(run, SIGTERM);
    EXPECT_EQ(pty_wait_exit(run), 128 + SIGTERM);
    // The limit stops the copies too, but not the journal's small records:
    // the closing line says that the change is not lost, and it is not.
    EXPECT_EQ(closing_line(run), "qme: unsaved changes not copied: cannot write " + dir.file("big.txt.save") +
                                     " (File too large), nor in " + dir.file("state/qme") +
                                     " (File too large); the next qme of the file recovers them from its journal");
    PtyRun again;
    ASSERT_TRUE(pty_start(again, {QME_BINARY, dir.file("big.txt")}, options));
    ASSERT_TRUE(pty_wait_text(again, "Recover unsaved changes? (Y,n): ")) << pty_screen(again);
    pty_send(again, "y");
    ASSERT_TRUE(pty_wait_text(again, "Noooo")) << pty_screen(again);
    pty_signal(again, SIGTERM);
    EXPECT_EQ(pty_wait_exit(again), 128 + SIGTERM);
}

// Where the file's folder takes no new file, the copy goes to the state
// folder, and the closing line says where, or why it went nowhere.
TEST(EmergencySave, FolderThatTakesNoFileSendsTheCopyToTheStateFolder) {
    struct Place {
        const char* name;
        std::string state_home, home;  // relative to the test folder; "" unset
        std::string expect_saved_as;   // "" none
    };
    const Place places[] = {
        {"XDG_STATE_HOME", "state", "home", "state/qme/notes.txt.save"},
        {"the default under HOME", "", "home", "home/.local/state/qme/notes.txt.save"},
        {"no folder takes it", "locked", "home", ""},
    };
    // The other user may not reach the build tree (a checkout in root's home
    // is closed to others), so it runs a copy of the editor kept in /tmp.
    TempDir programs;
    std::string qme = programs.file("qme");
    write_file(qme, read_file(QME_BINARY));
    ASSERT_EQ(chmod(qme.c_str(), 0755), 0);
    for (const Place& p : places) {
        TempDir dir;
        // Only the locked folder is closed to the user.
        for (const char* folder : {"locked", "state", "home"}) mkdir(dir.file(folder).c_str(), 0755);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(dir.file("state").c_str(), 65534, 65534), 0);
            ASSERT_EQ(chown(dir.file("home").c_str(), 65534, 65534), 0);
        }
        write_file(dir.file("locked/notes.txt"), "abc");
        chmod(dir.file("locked/notes.txt").c_str(), 0666);
        chmod(dir.file("locked").c_str(), 0555);
        PtyOptions options;
        options.user = 65534;
        options.env = {"XDG_STATE_HOME=" + (p.state_home.empty() ? "" : dir.file(p.state_home)),
                       "HOME=" + dir.file(p.home)};
        PtyRun run;
        ASSERT_TRUE(pty_start(run, {qme, dir.file("locked/notes.txt")}, options)) << p.name;
        ASSERT_TRUE(pty_wait_text(run, "abc")) << p.name;
        pty_send(run, "X");
        ASSERT_TRUE(pty_wait_text(run, "Chng")) << p.name;
        pty_signal(run, SIGHUP);
        EXPECT_EQ(pty_wait_exit(run), 128 + SIGHUP) << p.name;
        EXPECT_EQ(read_file(dir.file("locked/notes.txt")), "abc") << p.name;
        if (p.expect_saved_as.empty()) {
            EXPECT_EQ(closing_line(run),
                      "qme: unsaved changes lost: cannot write " + dir.file("locked/notes.txt.save") +
                          " (Permission denied), nor in " + dir.file("locked/qme") +
                          " (Permission denied)")
                << p.name;
        } else {
            EXPECT_EQ(read_file(dir.file(p.expect_saved_as)), "Xbc") << p.name;
            EXPECT_EQ(closing_line(run), "qme: unsaved changes kept in " + dir.file(p.expect_saved_as))
                << p.name;
        }
    }
}

// A new file exists from the load on; ended by a signal, the editor removes
// it as leaving would, and its typed text stays in the copy.
TEST(EmergencySave, NewFileNeverSavedIsRemoved) {
    for (bool typed : {true, false}) {
        TempDir dir;
        PtyRun run;
        ASSERT_TRUE(start_qme_in(run, dir, "fresh.txt"));
        ASSERT_TRUE(file_exists(dir.file("fresh.txt")));
        if (typed) {
            pty_send(run, "typed");
            ASSERT_TRUE(pty_wait_text(run, "Chng"));
        }
        pty_signal(run, SIGTERM);
        EXPECT_EQ(pty_wait_exit(run), 128 + SIGTERM);
        EXPECT_FALSE(file_exists(dir.file("fresh.txt"))) << typed;
        EXPECT_EQ(file_exists(dir.file("fresh.txt.save")), typed);
        if (typed) {
            EXPECT_EQ(read_file(dir.file("fresh.txt.save")), "typed");
        }
    }
}

TEST(EmergencySave, ClosedTerminalKeepsTheText) {
    TempDir dir;
    write_file(dir.file("a.txt"), "abc");
    PtyRun run;
    ASSERT_TRUE(pty_start(run, {QME_BINARY, dir.file("a.txt")}));
    ASSERT_TRUE(pty_wait_text(run, "abc"));
    pty_send(run, "X");
    ASSERT_TRUE(pty_wait_text(run, "Chng"));
    pty_hang_up(run);
    pty_wait_exit(run);
    EXPECT_EQ(read_file(dir.file("a.txt.save")), "Xbc");
    EXPECT_EQ(read_file(dir.file("a.txt")), "abc");
}

}  // namespace
