// The real qminst stopped at the worst moments: by SIGTERM, SIGINT or SIGHUP,
// or by a file-size limit, while a large distribution file is copied and
// while AUTOEXEC.BAT is being replaced, headless and in a window. Whatever
// stops it, no part of a file is left: a copy is whole or gone, AUTOEXEC.BAT
// holds its old bytes or its whole new text, and no temporary file stays.
// The test waits until the file being written grows, then acts; that file has
// no name yet, so it is found among the program's open files.
#include "flow_test_util.h"
#include "flow_xvfb.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string QMINST = QMINST_BINARY_DIR "/qminst";

// A sparse 1.5 GiB QUILLMAR.EXE: its copy is still under way when the test
// acts, and it costs no disk.
constexpr off_t LARGE_FILE = off_t{1536} << 20;
// Lines of the old AUTOEXEC.BAT (about 8 MB): its rewrite is still under
// way when the test acts.
constexpr int AUTOEXEC_LINES = 200000;
// ulimit -f, in blocks of 1024 bytes.
const char* const FILE_SIZE_LIMIT = "100";

enum Phase { MID_COPY, AUTOEXEC_REPLACEMENT };

struct Stop {
    const char* name;
    int sig;  // 0: the file-size limit instead of a signal
};
const Stop STOPS[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"a file-size limit", 0}};

std::string autoexec_body()
{
    std::string body;
    char line[64];
    for (int i = 0; i < AUTOEXEC_LINES; ++i) {
        std::snprintf(line, sizeof line, "REM line %06d of a long start-up file\r\n", i);
        body += line;
    }
    return body;
}
const std::string BODY = autoexec_body();
const std::string OLD_LONG_AUTOEXEC = "PATH C:\\DOS\r\n" + BODY;
const std::string NEW_LONG_AUTOEXEC = "PATH C:\\QM;C:\\DOS\r\n" + BODY + "QM.BAT";

// The size of the file without a name that the process writes in a folder,
// or -1 while there is none.
long long unnamed_size(pid_t pid, const std::string& folder)
{
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    long long size = -1;
    char real[PATH_MAX];
    if (realpath(folder.c_str(), real) == nullptr) return size;
    DIR* dir = opendir(fds.c_str());
    if (dir == nullptr) return size;
    while (struct dirent* e = readdir(dir)) {
        std::string fd = fds + "/" + e->d_name;
        char link[4096];
        ssize_t n = readlink(fd.c_str(), link, sizeof link - 1);
        if (n <= 0) continue;
        std::string target(link, static_cast<size_t>(n));
        const std::string unnamed = " (deleted)";
        struct stat st;
        if (target.starts_with(std::string(real) + "/") && target.ends_with(unnamed) && stat(fd.c_str(), &st) == 0) {
            size = std::max(size, static_cast<long long>(st.st_size));
        }
    }
    closedir(dir);
    return size;
}

struct Stopped : ::testing::Test {
    TempTree tree;
    Xvfb xvfb;

    // One run, stopped in the phase; every file checked afterwards.
    void run(Phase phase, const Stop& stop, bool window)
    {
        std::string what = std::string(phase == MID_COPY ? "mid-copy, " : "AUTOEXEC.BAT, ") + stop.name +
                           (window ? ", window" : ", headless");
        SCOPED_TRACE(what);
        tree.empty("a");
        tree.empty("c");
        std::vector<std::string> args = {QMINST, window ? "--scale" : "--headless"};
        if (window) args.push_back("1");
        std::string script, watched;
        long long grown = 0;
        if (phase == MID_COPY) {
            make_distribution(tree, "a");
            ASSERT_EQ(truncate(tree.path("a/QUILLMAR.EXE").c_str(), LARGE_FILE), 0);
            args.insert(args.end(), {"--drive", "A=" + tree.path("a"), "--drive", "C=" + tree.path("c"), "--cd", "A:\\"});
            script = "key I\nkey ENTER\n";
            watched = "c/QM";
            grown = 1 << 20;
        } else {
            make_distribution(tree, "c/QM");  // installing where the files are: nothing to copy
            tree.write("c/AUTOEXEC.BAT", OLD_LONG_AUTOEXEC);
            args.insert(args.end(), {"--drive", "C=" + tree.path("c"), "--cd", "C:\\QM"});
            script = "key I\nkey ENTER\nkey Y\nkey ENTER\n";
            watched = "c";  // the new text, ~~~QM~~~.TMP to be
            grown = 64 << 10;
        }
        tree.write("run.script", script + "screenshot " + tree.path("shot.png") + "\nkey ENTER\n");
        std::remove(tree.path("shot.png").c_str());
        args.insert(args.end(), {"--script", tree.path("run.script")});
        if (stop.sig == 0) {
            args.insert(args.begin(), {"sh", "-c", std::string("ulimit -f ") + FILE_SIZE_LIMIT + " && exec \"$0\" \"$@\""});
        }
        std::vector<std::string> env = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"};
        env.push_back(window ? "DISPLAY=" + xvfb.display : "DISPLAY");
        pid_t pid = ui_test::start_process(args, env, tree.path("out"), tree.path("err"));
        ASSERT_GT(pid, 0);
        if (stop.sig != 0) {
            bool ended = false;
            int status = 0;
            for (int ms = 0; ms < 30000 && unnamed_size(pid, tree.path(watched)) < grown; ++ms) {
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    ended = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_FALSE(ended) << "the run ended before it could be stopped: " << tree.read("err");
            kill(pid, stop.sig);
        }
        int code = ui_test::wait_process(pid, 60000);
        std::string err = tree.read("err");

        EXPECT_FALSE(tree.exists("c/~~~QM~~~.TMP"));
        if (stop.sig != 0) {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(err, std::string("qminst: stopped by ") + stop.name + "; the installation was not finished\n");
            EXPECT_EQ(tree.read("out"), "");
            EXPECT_FALSE(tree.exists("c/QM/QM.BAT"));
        }
        if (phase == MID_COPY) {
            EXPECT_FALSE(tree.exists("c/QM/QUILLMAR.EXE")) << "a partial copy is left";
            if (stop.sig == 0) {
                EXPECT_EQ(code, 1) << err;
                Shot shot;
                EXPECT_TRUE(shot.load(tree.path("shot.png")) && shot.box_says("Unable to copy [QUILLMAR.EXE]"));
                EXPECT_EQ(tree.read("out"), "");
            }
            return;
        }
        std::string bat = tree.read("c/AUTOEXEC.BAT");
        EXPECT_TRUE(bat == OLD_LONG_AUTOEXEC || bat == NEW_LONG_AUTOEXEC)
            << "AUTOEXEC.BAT holds " << bat.size() << " bytes";
        if (tree.exists("c/AUTOEXEC.QM")) {
            EXPECT_TRUE(tree.read("c/AUTOEXEC.QM") == OLD_LONG_AUTOEXEC);
        }
        if (stop.sig == 0) {
            // The new text could not be written: nothing changes, and the
            // installation goes on after the notice.
            EXPECT_EQ(code, 0) << err;
            EXPECT_TRUE(bat == OLD_LONG_AUTOEXEC);
            EXPECT_FALSE(tree.exists("c/AUTOEXEC.QM"));
            Shot shot;
            EXPECT_TRUE(shot.load(tree.path("shot.png")) && shot.text_at(125, 80, MANUAL, 0, 7));
            EXPECT_EQ(tree.read("out"), ADVICE);
        }
    }

    void run_all(bool window)
    {
        for (Phase phase : {MID_COPY, AUTOEXEC_REPLACEMENT}) {
            for (const Stop& stop : STOPS) run(phase, stop, window);
        }
    }
};

TEST_F(Stopped, Headless) { run_all(false); }

TEST_F(Stopped, InAWindow)
{
    if (!have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb.start(tree)) << tree.read("xvfb.err");
    run_all(true);
}

}  // namespace
