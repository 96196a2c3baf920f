// The editor made to end under a changed text (terminal closed, shutdown):
// the text is kept beside the file, the terminal is restored, and the editor
// ends by the signal. An unchanged text leaves nothing behind.
#include <gtest/gtest.h>

#include <csignal>

#include "editor_harness.h"
#include "pty_harness.h"

namespace {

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
        } else {
            EXPECT_EQ(read_file(dir.file(c.expect_saved_as)), "NEW t line\r\nsecond") << c.name;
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
