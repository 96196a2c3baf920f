// Every file the installer writes is whole at every instant. A re-install
// over a changed earlier installation is stopped by a signal raised at a
// chosen host call (a write of a file's bytes, or the naming of the finished
// file), through the seam of the DOS file layer, in a child process: each
// file is then its old bytes, its new bytes, or absent where there was none;
// the file being written keeps its old state unless it was already taking its
// name, nothing after it is written, and the next run makes the installation
// whole. Re-installs under a file-size limit, links and files of
// another owner keep what they replace.
#include "dos/dos_files.h"
#include "dos/dos_host_calls.h"
#include "file_copy.h"
#include "flow_test_util.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string INSTALL = "key I\nkey ENTER\nkey Y\nkey ENTER\n";
const std::string TEMP = "c/~~~QM~~~.TMP";

// A folder's plain files and links by their path below the tree: a file's
// bytes, or "link to" and a link's target.
using Files = std::map<std::string, std::string>;

void add_files(const TempTree& tree, const std::string& rel, Files* files)
{
    DIR* dir = opendir(tree.path(rel).c_str());
    if (dir == nullptr) return;
    while (struct dirent* e = readdir(dir)) {
        std::string name = rel + "/" + e->d_name;
        struct stat st;
        if (lstat(tree.path(name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            ssize_t n = readlink(tree.path(name).c_str(), target, sizeof target);
            (*files)[name] = "link to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
        } else {
            (*files)[name] = tree.read(name);
        }
    }
    closedir(dir);
}

// Both drives, C's root and its QM folder, hidden entries included.
Files drive_files(const TempTree& tree)
{
    Files files;
    for (const char* rel : {"a", "c", "c/QM"}) add_files(tree, rel, &files);
    return files;
}

std::string state(const Files& files, const std::string& rel)
{
    auto found = files.find(rel);
    return found == files.end() ? "<absent>" : found->second;
}

// The paths whose state differs between two listings.
std::string differences(const Files& a, const Files& b)
{
    std::string out;
    Files all = a;
    all.insert(b.begin(), b.end());
    for (const auto& [rel, bytes] : all) {
        if (state(a, rel) != state(b, rel)) out += rel + " ";
    }
    return out;
}

// A headless run of the script, started in the DOS directory.
std::vector<std::string> install_args(const TempTree& tree, const std::string& script, const char* start = "A:\\")
{
    tree.write("run.script", script);
    return {"--headless", "--script", tree.path("run.script"), "--drive", "A=" + tree.path("a"),
            "--drive",    "C=" + tree.path("c"), "--cd", start};
}

// The changed earlier installation: older distribution files, a QM.BAT of
// another kind, a record of another version, no data file, AUTOEXEC.BAT and
// an older backup of it.
void earlier_installation(const TempTree& tree)
{
    tree.empty("a");
    tree.empty("c");
    make_distribution(tree, "a");
    for (const char* name : DISTRIBUTION_FILES) tree.write(std::string("c/QM/") + name, std::string("an older ") + name);
    tree.write("c/QM/QM.BAT", "ECHO OFF\r\nCLS\r\n:START\r\nMENU\r\n");
    tree.write("c/QM/CONFIG.QM", "20" + std::string(1214, 'r'));
    tree.write("c/AUTOEXEC.BAT", OLD_AUTOEXEC);
    tree.write("c/AUTOEXEC.QM", "REM an older backup\r\n");
}

// The files a run writes, in the order it writes them.
struct Written {
    std::string rel;
    std::string dos;
};
std::vector<Written> written_in_order()
{
    std::vector<Written> files;
    for (const char* name : DISTRIBUTION_FILES) files.push_back({std::string("c/QM/") + name, std::string("C:\\QM\\") + name});
    // The older backup moves to AUTOEXEC.Q01 before the new one is made.
    for (const char* name : {"~~~QM~~~.TMP", "AUTOEXEC.Q01", "AUTOEXEC.QM", "AUTOEXEC.BAT"}) {
        files.push_back({std::string("c/") + name, std::string("C:\\") + name});
    }
    for (const char* name : {"QM.BAT", "QUILLMAR.DAT", "CONFIG.QM"}) {
        files.push_back({std::string("c/QM/") + name, std::string("C:\\QM\\") + name});
    }
    return files;
}

struct Moment {
    DosHostCall call;
    int nth;
    std::string name;
};

TEST(WholeFiles, ASignalAtAnyWriteOrNamingLeavesEveryFileOldNewOrAbsent)
{
    TempTree tree;
    earlier_installation(tree);
    const Files before = drive_files(tree);
    dos_trap_host_call("", DOS_HOST_WRITE, 0, 0);  // count the calls of an unstopped run
    RunResult reference = run_qminst(install_args(tree, INSTALL));
    ASSERT_EQ(reference.code, 0) << reference.err;
    ASSERT_EQ(reference.out, ADVICE + REBOOT);
    const Files after = drive_files(tree);
    ASSERT_EQ(state(after, "c/AUTOEXEC.BAT"), NEW_AUTOEXEC);
    const std::vector<Written> order = written_in_order();
    std::map<std::string, std::vector<Moment>> moments;
    for (const Written& w : order) {
        int writes = dos_host_calls(w.dos.c_str(), DOS_HOST_WRITE);
        ASSERT_EQ(dos_host_calls(w.dos.c_str(), DOS_HOST_NAMING), 1) << w.dos;
        std::vector<Moment>& m = moments[w.rel];
        if (writes > 0) m.push_back({DOS_HOST_WRITE, 1, "its first write"});
        if ((writes + 1) / 2 > 1) m.push_back({DOS_HOST_WRITE, (writes + 1) / 2, "a middle write"});
        m.push_back({DOS_HOST_NAMING, 1, "its naming"});
    }
    ASSERT_EQ(state(after, "c/QM/QUILLMAR.DAT").size(), 1404u);

    const char* const stopped_files[] = {"c/QM/QME.EXE", "c/QM/QM.BAT", "c/QM/QUILLMAR.DAT", "c/QM/CONFIG.QM",
                                         "c/AUTOEXEC.Q01", "c/AUTOEXEC.QM", "c/~~~QM~~~.TMP", "c/AUTOEXEC.BAT"};
    for (int sig : {SIGTERM, SIGKILL}) {
        for (const char* stopped : stopped_files) {
            size_t k = 0;
            while (order[k].rel != stopped) ++k;
            for (const Moment& m : moments[stopped]) {
                std::string what = std::string(sig == SIGTERM ? "SIGTERM" : "SIGKILL") + " at " + m.name + " of " +
                                   order[k].dos;
                SCOPED_TRACE(what);
                earlier_installation(tree);
                RunResult r = run_qminst_in_child(install_args(tree, INSTALL), tree,
                                                  [&] { dos_trap_host_call(order[k].dos.c_str(), m.call, m.nth, sig); });
                if (sig == SIGKILL) {
                    EXPECT_EQ(r.signal, SIGKILL);
                } else {
                    EXPECT_EQ(r.code, 1);
                    EXPECT_EQ(r.err, "qminst: stopped by SIGTERM; the installation was not finished\n");
                }
                EXPECT_EQ(r.out, "");
                Files now = drive_files(tree);
                // Once the older backup has its new name, the backup's name
                // is free until the new backup takes it.
                size_t moved_at = 0;
                while (order[moved_at].rel != "c/AUTOEXEC.Q01") ++moved_at;
                bool moved = k > moved_at || (k == moved_at && sig == SIGTERM);
                for (size_t i = 0; i < order.size(); ++i) {
                    const std::string& rel = order[i].rel;
                    std::string got = state(now, rel);
                    std::string old_state = rel == "c/AUTOEXEC.QM" && moved ? "<absent>" : state(before, rel);
                    if (rel == TEMP) {
                        // Named once whole, until it becomes AUTOEXEC.BAT; a
                        // stopped run removes it, a killed one cannot.
                        EXPECT_TRUE(got == "<absent>" || (sig == SIGKILL && got == NEW_AUTOEXEC)) << got.size();
                        continue;
                    }
                    if (i < k) {
                        EXPECT_EQ(got, state(after, rel)) << rel << " was not written before";
                    } else if (i > k) {
                        EXPECT_EQ(got, old_state) << rel << " was written after the stop";
                    } else if (sig == SIGTERM && m.call == DOS_HOST_NAMING) {
                        EXPECT_EQ(got, state(after, rel)) << "the finished file takes its name";
                    } else {
                        EXPECT_EQ(got, old_state) << "the file being written is dropped";
                    }
                }
                for (const auto& [rel, bytes] : now) {
                    EXPECT_TRUE(before.count(rel) || after.count(rel) || rel == TEMP) << rel << " is left";
                }

                // The next run makes the installation whole, leaving no
                // temporary file; the backup holds what AUTOEXEC.BAT held.
                RunResult again = run_qminst(install_args(tree, INSTALL));
                EXPECT_EQ(again.code, 0) << again.err;
                Files whole = drive_files(tree);
                std::string backup = state(whole, "c/AUTOEXEC.QM");
                EXPECT_TRUE(backup == OLD_AUTOEXEC || backup == NEW_AUTOEXEC) << backup;
                whole.erase("c/AUTOEXEC.QM");
                Files expected = after;
                expected.erase("c/AUTOEXEC.QM");
                EXPECT_EQ(differences(whole, expected), "");
            }
        }
    }
}

// A finished installation in C:\QM, its record and data file since changed
// by the menu program.
void finished_installation(const TempTree& tree)
{
    tree.empty("a");
    tree.empty("c");
    make_distribution(tree, "a");
    tree.write("c/AUTOEXEC.BAT", OLD_AUTOEXEC);
    ASSERT_EQ(run_qminst(install_args(tree, "key I\nkey ENTER\nkey N\nkey ENTER\n")).code, 0);
    std::string record = tree.read("c/QM/CONFIG.QM");
    ASSERT_EQ(record.size(), 1216u);
    record.replace(163, 12, "WORDPROC.EXE");
    tree.write("c/QM/CONFIG.QM", record);
    tree.write("c/QM/QUILLMAR.DAT", "Word processor\r\nC:\\WP\r\n");
}

std::string link_target(const TempTree& tree, const std::string& rel)
{
    char target[4096];
    ssize_t n = readlink(tree.path(rel).c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : "<no link>";
}

TEST(WholeFiles, ReinstallsLinksAndOwnersKeepWhatTheyReplace)
{
    // Another owner where the tests may give files away, else the tests' own.
    const uid_t other_uid = geteuid() == 0 ? 1234 : geteuid();
    const gid_t other_gid = geteuid() == 0 ? 1234 : getegid();
    auto owned = [&](const TempTree& tree, const std::string& rel, mode_t mode) {
        ASSERT_EQ(chown(tree.path(rel).c_str(), other_uid, other_gid), 0);
        ASSERT_EQ(chmod(tree.path(rel).c_str(), mode), 0);
    };
    auto expect_owned = [&](const TempTree& tree, const std::string& rel, mode_t mode) {
        struct stat st;
        ASSERT_EQ(lstat(tree.path(rel).c_str(), &st), 0) << rel;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << rel;
        EXPECT_EQ(st.st_mode & 07777, mode) << rel;
        EXPECT_EQ(st.st_uid, other_uid) << rel;
        EXPECT_EQ(st.st_gid, other_gid) << rel;
    };
    auto make_link = [](const TempTree& tree, const std::string& rel, const char* target) {
        ASSERT_EQ(symlink(target, tree.path(rel).c_str()), 0) << rel;
    };
    struct Case {
        const char* name;
        std::function<void(const TempTree&)> arrange;
        const char* start;  // A:\ copies the files; C:\QM installs where they are
        bool yes;           // the AUTOEXEC.BAT question
        rlim_t file_limit;  // bytes a file may hold; 0: no limit
        int code;
        std::string out;
        bool manual;        // the last screen is the notice that AUTOEXEC.BAT cannot be edited
        std::function<void(const TempTree&, const Files&)> check;
    } cases[] = {
        {"installing again under a file-size limit", [](const TempTree&) {}, "C:\\QM", false, 1024, 1, ADVICE,
         false,
         [](const TempTree& tree, const Files& before) {
             for (const char* rel : {"c/QM/CONFIG.QM", "c/QM/QUILLMAR.DAT", "c/QM/QM.BAT"}) {
                 EXPECT_EQ(tree.read(rel), state(before, rel)) << rel;
             }
         }},
        {"AUTOEXEC.QM a link to AUTOEXEC.BAT",
         [&](const TempTree& tree) { make_link(tree, "c/AUTOEXEC.QM", "AUTOEXEC.BAT"); }, "C:\\QM", true, 0, 0,
         ADVICE, true,
         [](const TempTree& tree, const Files&) {
             EXPECT_EQ(tree.read("c/AUTOEXEC.BAT"), OLD_AUTOEXEC);
             EXPECT_EQ(link_target(tree, "c/AUTOEXEC.QM"), "AUTOEXEC.BAT");
         }},
        {"AUTOEXEC.BAT a link to AUTOEXEC.QM",
         [&](const TempTree& tree) {
             std::rename(tree.path("c/AUTOEXEC.BAT").c_str(), tree.path("c/AUTOEXEC.QM").c_str());
             make_link(tree, "c/AUTOEXEC.BAT", "AUTOEXEC.QM");
         },
         "C:\\QM", true, 0, 0, ADVICE, true,
         [](const TempTree& tree, const Files&) {
             EXPECT_EQ(tree.read("c/AUTOEXEC.QM"), OLD_AUTOEXEC);
             EXPECT_EQ(link_target(tree, "c/AUTOEXEC.BAT"), "AUTOEXEC.QM");
         }},
        {"the temporary file a link to AUTOEXEC.BAT",
         [&](const TempTree& tree) { make_link(tree, TEMP, "AUTOEXEC.BAT"); }, "C:\\QM", true, 0, 0, ADVICE, true,
         [](const TempTree& tree, const Files&) {
             EXPECT_EQ(tree.read("c/AUTOEXEC.BAT"), OLD_AUTOEXEC);
             EXPECT_EQ(link_target(tree, TEMP), "AUTOEXEC.BAT");
         }},
        {"AUTOEXEC.BAT a link to a file on the drive",
         [&](const TempTree& tree) {
             tree.write("c/BOOT/AUTOEXEC.BAT", OLD_AUTOEXEC);
             std::remove(tree.path("c/AUTOEXEC.BAT").c_str());
             make_link(tree, "c/AUTOEXEC.BAT", "BOOT/AUTOEXEC.BAT");
         },
         "C:\\QM", true, 0, 0, ADVICE + REBOOT, false,
         [](const TempTree& tree, const Files&) {
             EXPECT_EQ(link_target(tree, "c/AUTOEXEC.BAT"), "BOOT/AUTOEXEC.BAT");
             EXPECT_EQ(tree.read("c/BOOT/AUTOEXEC.BAT"), NEW_AUTOEXEC);
             EXPECT_EQ(link_target(tree, "c/AUTOEXEC.QM"), "<no link>");
             EXPECT_EQ(tree.read("c/AUTOEXEC.QM"), OLD_AUTOEXEC);
         }},
        {"files of another owner",
         [&](const TempTree& tree) {
             owned(tree, "c/AUTOEXEC.BAT", 0600);
             tree.write("c/AUTOEXEC.QM", "REM an older backup\r\n");
             ASSERT_EQ(chmod(tree.path("c/AUTOEXEC.QM").c_str(), 0604), 0);
             tree.write("c/QM/QME.EXE", "an older QME.EXE");
             owned(tree, "c/QM/QME.EXE", 0750);
             tree.write("c/QM/CONFIG.QM", "20" + std::string(1214, 'r'));
             owned(tree, "c/QM/CONFIG.QM", 0640);
         },
         "A:\\", true, 0, 0, ADVICE + REBOOT, false,
         [&](const TempTree& tree, const Files&) {
             EXPECT_EQ(tree.read("c/AUTOEXEC.BAT"), NEW_AUTOEXEC);
             expect_owned(tree, "c/AUTOEXEC.BAT", 0600);
             // The backup is the user's as the file it copies; the older
             // one keeps its own mode and owner under its new name.
             EXPECT_EQ(tree.read("c/AUTOEXEC.QM"), OLD_AUTOEXEC);
             expect_owned(tree, "c/AUTOEXEC.QM", 0600);
             EXPECT_EQ(tree.read("c/AUTOEXEC.Q01"), "REM an older backup\r\n");
             struct stat older;
             ASSERT_EQ(stat(tree.path("c/AUTOEXEC.Q01").c_str(), &older), 0);
             EXPECT_EQ(older.st_mode & 07777, 0604u);
             EXPECT_EQ(older.st_uid, geteuid());
             EXPECT_EQ(tree.read("c/QM/QME.EXE"), distribution_bytes(3));
             expect_owned(tree, "c/QM/QME.EXE", 0750);
             EXPECT_EQ(tree.read("c/QM/CONFIG.QM").substr(0, 2), "30");
             expect_owned(tree, "c/QM/CONFIG.QM", 0640);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        finished_installation(tree);
        c.arrange(tree);
        Files before = drive_files(tree);
        std::string script = std::string("key I\nkey ENTER\n") + (c.yes ? "key Y\nkey ENTER\n" : "key N\nkey ENTER\n") +
                             "key ENTER\n";
        std::vector<std::string> args = install_args(tree, script, c.start);
        bool shoot = c.file_limit == 0;  // under the limit the picture could not be written either
        if (shoot) args.insert(args.end(), {"--screenshot", tree.path("shot.png")});
        rlim_t limit = c.file_limit;
        RunResult r = run_qminst_in_child(args, tree, [limit] {
            struct rlimit bytes = {limit, limit};
            if (limit != 0) setrlimit(RLIMIT_FSIZE, &bytes);
        });
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (shoot) {
            Shot shot;
            ASSERT_TRUE(shot.load(tree.path("shot.png")));
            EXPECT_EQ(shot.text_at(125, 80, MANUAL, 0, 7), c.manual);
        }
        c.check(tree, before);
        Files now = drive_files(tree);
        for (const auto& [rel, bytes] : now) EXPECT_NE(rel.compare(rel.rfind('/'), 2, "/."), 0) << rel << " is left";
        EXPECT_EQ(state(now, TEMP), state(before, TEMP));
    }
}

}  // namespace
