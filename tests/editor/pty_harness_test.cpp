// The pseudo-terminal harness itself: a program that cannot be started, or
// that ends before it draws, is reported as such, not left to a wait's
// timeout that would read as a slow screen.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "editor_harness.h"
#include "pty_harness.h"

namespace {

TEST(PtyHarness, AProgramThatCannotStartIsReportedAtOnce) {
    TempDir dir;
    write_file(dir.file("not-a-program"), "text");
    // With no execute bit set for anyone, exec fails with "Permission denied" even when the tests
    // run as root.
    chmod(dir.file("not-a-program").c_str(), 0644);
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        std::string cwd;
        // Looked for as a substring of stderr, so the folder case can leave the system's reason
        // out.
        std::string says;
    } cases[] = {
        {"no such program", {dir.file("missing")}, "", "cannot run " + dir.file("missing") + ": No such file"},
        {"no execute bit", {dir.file("not-a-program")}, "",
         "cannot run " + dir.file("not-a-program") + ": Permission denied"},
        {"no such folder", {"/bin/true"}, dir.file("gone"), "cannot enter the folder " + dir.file("gone")},
    };
    for (const Case& c : cases) {
        PtyOptions options;
        options.cwd = c.cwd;
        PtyRun run;
        // A capture for each case, so that one case's message cannot satisfy the next; it must be
        // ended before another begins, as gtest allows one at a time.
        testing::internal::CaptureStderr();
        bool started = pty_start(run, c.argv, options);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(started) << c.name;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
    }
}

TEST(PtyHarness, AProgramThatEndsBeforeItDrawsIsReportedWithItsExitCode) {
    PtyRun run;
    // The shell itself starts, so this succeeds; the failure comes only from its exit.
    ASSERT_TRUE(pty_start(run, {"/bin/sh", "-c", "echo cannot load a library; exit 127"}));
    // Begun after the start, so only what is written during the wait counts.
    testing::internal::CaptureStderr();
    bool shown = pty_wait_text(run, "QM Editor");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(shown);
    EXPECT_EQ(run.exit_code, 127);
    EXPECT_NE(said.find("the program ended with exit code 127"), std::string::npos) << said;
    // The echo went to the pseudo-terminal, not to this stderr: finding it here shows that the
    // wait passes on the program's last output.
    EXPECT_NE(said.find("cannot load a library"), std::string::npos) << said;
}

}  // namespace
