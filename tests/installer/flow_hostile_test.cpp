// Whole installations with hostile inputs, on drives mapped inside one
// temporary folder that also holds sentinel files and folders beside them.
// Whatever the target, source, boot drive or DOS PATH says, and whatever host
// links or special files wait in the drives, every run must end in its own
// message or refusal, and nothing outside the drive folders may change.
#include "flow_test_util.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const NAMES[9] = {"QUILLMAR.EXE", "QMINST.EXE", "QUILLMAR.DOC", "QME.EXE", "ZOBIX.EXE",
                              "VEXT.EXE",     "INFONOTE",   "ORDERFRM",     "ORDERFRM.DOD"};

const std::string NO = "key N\nkey ENTER\n";
const std::string UNABLE_TARGET = "Unable to create Target.";
constexpr long long OLD_STAMP = 600000000;

// The drives sit in pc/, one level below the root, so that a path that
// climbed one or two levels out of a drive would land among the sentinels.
const char* const DRIVE_DIRS[] = {"pc/a", "pc/c", "pc/d"};

// One entry of the tree as lstat sees it, and a file's bytes or a link's
// target.
struct Entry {
    unsigned mode = 0;
    long long size = 0;
    long long seconds = 0;
    long nanos = 0;
    std::string bytes;
    bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;

std::string read_host(const std::string& path)
{
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "<unreadable>";
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    std::fclose(f);
    return bytes;
}

std::set<std::string> names_in(const std::string& folder)
{
    std::set<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (struct dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
    return names;
}

struct Hostile : ::testing::Test {
    TempTree tree;
    std::string saved_data;
    bool had_data = false;

    void SetUp() override
    {
        reset_drives();
        tree.dir("run");
        // Sentinels where an escape from C or D would write: beside the drive
        // folders and one level further up.
        for (std::string up : {"pc/", ""}) {
            tree.write(up + "AUTOEXEC.BAT", OLD_AUTOEXEC);
            tree.write(up + "JUMP.BAT", "@ECHO outside\r\n");
            tree.write(up + "QUILLMAR.EXE", "outside\r\n");
            tree.write(up + "QM.BAT", "outside\r\n");
            tree.write(up + "X/KEEP", "outside\r\n");
            tree.write(up + "QM/QM.BAT", "outside\r\n");
        }
        tree.write("pc/OUT/SECRET.TXT", "outside\r\n");
        tree.write("pc/OUT/AUTOEXEC.BAT", OLD_AUTOEXEC);
        tree.write("pc/OUT/JUMP.BAT", "@ECHO outside\r\n");
        tree.write("pc/OUT/QUILLMAR.DAT", "outside data\r\n");
        tree.write("pc/OUT/READONLY", "outside\r\n");
        chmod(tree.path("pc/OUT/READONLY").c_str(), 0444);
        make_distribution(tree, "pc/OUT/DIST");
        for (const char* f : {"AUTOEXEC.BAT", "JUMP.BAT", "QM.BAT", "X/KEEP", "pc/OUT/SECRET.TXT", "pc/OUT/JUMP.BAT"}) {
            set_host_mtime(tree.path(f), OLD_STAMP, 0);
        }
        const char* data = getenv("XDG_DATA_HOME");
        had_data = data != nullptr;
        saved_data = had_data ? data : "";
        setenv("XDG_DATA_HOME", tree.path("xdg").c_str(), 1);  // never made: C is always mapped
    }
    void TearDown() override
    {
        if (had_data) {
            setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }

    // Empty C and D, and the nine files alone on A.
    void reset_drives()
    {
        for (const char* d : DRIVE_DIRS) tree.empty(d);
        make_distribution(tree, "pc/a");
    }

    void make_link(const std::string& rel, const std::string& target_rel)
    {
        ASSERT_EQ(symlink(tree.path(target_rel).c_str(), tree.path(rel).c_str()), 0) << rel;
    }

    // Everything in the tree but the drive folders and the run's own files.
    Snapshot outside()
    {
        Snapshot s;
        walk("", s);
        return s;
    }
    void walk(const std::string& rel, Snapshot& s)
    {
        if (rel == "run") return;
        for (const char* d : DRIVE_DIRS) {
            if (rel == d) return;
        }
        std::string path = rel.empty() ? tree.root : tree.path(rel);
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) return;
        Entry& e = s[rel.empty() ? "." : rel];
        e.mode = st.st_mode;
        e.size = st.st_size;
        e.seconds = st.st_mtim.tv_sec;
        e.nanos = st.st_mtim.tv_nsec;
        if (S_ISREG(st.st_mode)) e.bytes = read_host(path);
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            ssize_t n = readlink(path.c_str(), target, sizeof target);
            e.bytes.assign(target, n > 0 ? static_cast<size_t>(n) : 0);
        }
        if (!S_ISDIR(st.st_mode)) return;
        for (const std::string& name : names_in(path)) walk(rel.empty() ? name : rel + "/" + name, s);
    }
    // The names of entries that appeared, went or changed.
    static std::string changes(const Snapshot& before, const Snapshot& after)
    {
        std::string out;
        for (const auto& [name, entry] : before) {
            auto it = after.find(name);
            if (it == after.end()) {
                out += "gone: " + name + "\n";
            } else if (!(it->second == entry)) {
                out += "changed: " + name + "\n";
            }
        }
        for (const auto& [name, entry] : after) {
            if (before.find(name) == before.end()) out += "new: " + name + "\n";
        }
        return out;
    }

    // A headless run from A:\ over the drives; screenshots land in run/.
    // as_user: in a child process of an ordinary user (run_qminst_as_user).
    RunResult run(const std::string& script_text, const std::vector<std::string>& extra = {}, bool as_user = false)
    {
        std::string text;
        size_t pos = 0;
        while (pos < script_text.size()) {
            size_t end = script_text.find('\n', pos);
            if (end == std::string::npos) end = script_text.size();
            std::string line = script_text.substr(pos, end - pos);
            if (line.rfind("screenshot ", 0) == 0) line = "screenshot " + tree.path("run/" + line.substr(11));
            text += line + "\n";
            pos = end + 1;
        }
        tree.write("run/run.script", text);
        std::remove(tree.path("run/shot.png").c_str());
        std::vector<std::string> args = {"--headless", "--script", tree.path("run/run.script"),
                                         "--drive", "A=" + tree.path("pc/a"), "--drive", "C=" + tree.path("pc/c"),
                                         "--drive", "D=" + tree.path("pc/d"), "--cd", "A:\\",
                                         "--last-dir", tree.path("run/last")};
        args.insert(args.end(), extra.begin(), extra.end());
        return as_user ? run_qminst_as_user(args, tree) : run_qminst(args);
    }

    Shot shot()
    {
        Shot s;
        EXPECT_TRUE(s.load(tree.path("run/shot.png")));
        return s;
    }

    void expect_distribution_in(const std::string& rel, const std::string& name)
    {
        int wrong = 0;
        for (int row = 0; row < 9; ++row) wrong += tree.read(rel + "/" + NAMES[row]) != distribution_bytes(row);
        EXPECT_EQ(wrong, 0) << name << ": files not copied whole into " << rel;
    }
};

using Arrange = void (*)(Hostile&);
void nothing(Hostile&) {}

// Targets that climb past a drive's root land at that root, as on DOS.
TEST_F(Hostile, TargetsPastTheRootStayOnTheirDrive)
{
    struct Case {
        const char* typing;    // script lines that type the target
        const char* host_dir;  // where the files land
    } cases[] = {
        {"text C:\\..\\..\\X", "pc/c/X"},
        {"text C:\\QM\\..\\..\\..", "pc/c"},
        {"text D:\\..\\QM\\..\\..\\QM", "pc/d/QM"},
        {"text C:\\QM/../../X", "pc/c/X"},
        {"code 67 58 92 142 153 225", "pc/c/\u00C4\u00D6\u00DF"},  // CP437 letters, named in UTF-8 on the host
    };
    for (const Case& c : cases) {
        reset_drives();
        Snapshot before = outside();
        RunResult r = run(std::string("key I\nkey T\n") + c.typing + "\nkey ENTER\nkey ENTER\n" + NO);
        EXPECT_EQ(r.code, 0) << c.typing;
        EXPECT_EQ(r.out, ADVICE) << c.typing;
        expect_distribution_in(c.host_dir, c.typing);
        EXPECT_EQ(tree.read("run/last"), tree.path(c.host_dir) + "\n") << c.typing;
        EXPECT_EQ(changes(before, outside()), "") << c.typing;
    }
}

// A target that cannot be a directory of its drive is refused with the
// dialog's box, and nothing is made for it anywhere; the user then installs
// into the default.
TEST_F(Hostile, TargetsThatCannotBeMadeAreRefused)
{
    struct Case {
        std::string typing;
        Arrange setup;
    } cases[] = {
        {"text C:\\AUTOEXEC.BAT", [](Hostile& h) { h.tree.write("pc/c/AUTOEXEC.BAT", OLD_AUTOEXEC); }},
        {"text C:\\AUTOEXEC.BAT\\QM", [](Hostile& h) { h.tree.write("pc/c/AUTOEXEC.BAT", OLD_AUTOEXEC); }},
        {"text C:\\OUT", [](Hostile& h) { h.make_link("pc/c/OUT", "pc/OUT"); }},
        {"text C:\\OUT\\NEW", [](Hostile& h) { h.make_link("pc/c/OUT", "pc/OUT"); }},
        {"text C:\\DEAD", [](Hostile& h) { h.make_link("pc/c/DEAD", "pc/OUT/NEW"); }},
        {"text C:\\X\\..\\..\\OUT\\NEW", nothing},
        {"code 67 58 92 81 9 77", nothing},  // a Tab typed into the field
        {"text C:\\QM:", nothing},
        {"text C:\\Q:M", nothing},
        {"text DX:", nothing},
        {"text C:..\\..\\QM", nothing},  // relative targets: the files are named by this text later
        {"text C:QM", [](Hostile& h) { h.tree.dir("pc/c/QM"); }},
        {"text CQM", nothing},
        {"text C:\\QM.DIR.X", nothing},  // names DOS refuses: a second dot, a blank, no name before the dot
        {"text C:\\Q M", nothing},
        {"text C:\\.QM", nothing},
        // DOS's devices, in any part of the path: there DOS sees the device,
        // also where the host has a folder of that name.
        {"text C:\\CON", [](Hostile& h) { h.tree.dir("pc/c/CON"); }},
        {"text C:\\con.txt", [](Hostile& h) { h.tree.dir("pc/c/CON.TXT"); }},
        {"text C:\\AUX\\QM", [](Hostile& h) { h.tree.dir("pc/c/AUX"); }},
        {"text C:\\QM\\NUL", nothing},
        {"text C:\\PRN.", nothing},
        {"text C:\\COM1", nothing},
        {"text C:\\COM4.DIR", nothing},
        {"text C:\\LPT1", nothing},
        {"text C:\\LPT3\\..\\QM2", nothing},
        {"text C:\\CLOCK$", nothing},
        {"text D:\\CON.TXT", nothing},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (char odd : std::string("*?<>|\";,=+[]")) all.push_back({std::string("text C:\\Q") + odd + "M", nothing});
    for (const Case& c : all) {
        reset_drives();
        c.setup(*this);
        std::set<std::string> on_c = names_in(tree.path("pc/c"));
        Snapshot before = outside();
        RunResult r = run("key I\nkey T\n" + c.typing + "\nkey ENTER\nkey ENTER\nscreenshot shot.png\n"
                          "key ENTER\nkey T\nkey ESC\nkey ENTER\n" + NO);
        EXPECT_EQ(r.code, 0) << c.typing;
        EXPECT_EQ(r.out, ADVICE) << c.typing;
        EXPECT_TRUE(shot().box_says(UNABLE_TARGET)) << c.typing;
        on_c.insert("QM");
        EXPECT_EQ(names_in(tree.path("pc/c")), on_c) << c.typing;
        EXPECT_TRUE(names_in(tree.path("pc/d")).empty()) << c.typing;
        expect_distribution_in("pc/c/QM", c.typing);
        EXPECT_EQ(changes(before, outside()), "") << c.typing;
    }
}

// Target names are DOS names: cut to 8.3 on every lookup and creation, their
// CP437 letters named in UTF-8 on the host, matched without regard to the
// case of ASCII letters only. The PATH and the files keep the typed text,
// which DOS cuts the same way when it looks the directory up.
TEST_F(Hostile, TargetNamesAreDosNames)
{
    struct Case {
        const char* typing;
        Arrange setup;
        const char* host_dir;
        const char* dos_text;  // the target as AUTOEXEC.BAT's PATH holds it
    } cases[] = {
        {"text C:\\LONGDIRECTORYNAME", nothing, "pc/c/LONGDIRE", "C:\\LONGDIRECTORYNAME"},
        {"text C:\\LONGDIRECTORYNAME",
         [](Hostile& h) { h.tree.dir("pc/c/LONGDIRECTORYNAME"); },  // no DOS name: never seen
         "pc/c/LONGDIRE", "C:\\LONGDIRECTORYNAME"},
        {"text C:\\LONGDIRE.CTORY", [](Hostile& h) { h.tree.dir("pc/c/longdire.cto"); }, "pc/c/longdire.cto",
         "C:\\LONGDIRE.CTORY"},
        {"text C:\\QM.", nothing, "pc/c/QM", "C:\\QM."},
        {"text C:\\Q\ncode 142 225", nothing, "pc/c/Q\u00C4\u00DF", "C:\\Q\x8E\xE1"},
        {"text C:\\Q\ncode 132", [](Hostile& h) { h.tree.dir("pc/c/Q\u00C4"); }, "pc/c/Q\u00E4", "C:\\Q\x84"},
    };
    for (const Case& c : cases) {
        reset_drives();
        tree.write("pc/c/AUTOEXEC.BAT", OLD_AUTOEXEC);
        c.setup(*this);
        Snapshot before = outside();
        RunResult r = run(std::string("key I\nkey T\n") + c.typing + "\nkey ENTER\nkey ENTER\nkey Y\nkey ENTER\n");
        EXPECT_EQ(r.code, 0) << c.typing << r.err;
        expect_distribution_in(c.host_dir, c.typing);
        EXPECT_EQ(tree.read("run/last"), tree.path(c.host_dir) + "\n") << c.typing;
        EXPECT_EQ(tree.read("pc/c/AUTOEXEC.BAT"),
                  std::string("PATH ") + c.dos_text + ";C:\\DOS\r\nPROMPT $p$g\r\nQM.BAT") << c.typing;
        EXPECT_EQ(changes(before, outside()), "") << c.typing;
    }
}

// Outside text in a message on standard error (an option's value, a script's
// name or word) has its control bytes escaped, a 0 byte included, and a long
// value is cut: the message is all that reaches the terminal.
TEST_F(Hostile, OutsideTextInMessagesCannotSteerTheTerminal)
{
    using namespace std::string_literals;
    const std::string script = tree.path("run/s");
    const std::string try_help = "\nTry 'qminst --help' for more information.\n";
    const std::string hostile = "\x1b]0;PWN\x07\0\x1b[2J\xc2\x9b"s;
    const std::string shown = "\\e]0;PWN\\x07\\x00\\e[2J\\x9b";
    struct Case {
        std::string script_text;  // written to run/s when not empty
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"key I\n" + hostile + " x\n", {"--headless", "--script", script},
         "qminst: " + script + ": line 2: unknown command '" + shown + "'" + try_help},
        {"key " + hostile + "\n", {"--headless", "--script", script},
         "qminst: " + script + ": line 1: unknown key '" + shown + "'" + try_help},
        {"click 1 2 " + hostile + "\n", {"--headless", "--script", script},
         "qminst: " + script + ": line 1: unknown button '" + shown + "'" + try_help},
        {"", {"--headless", "--script", tree.path("run/\x1b]0;PWN\x07")},
         "qminst: cannot read script " + tree.path("run/\\e]0;PWN\\x07") + try_help},
        {"", {"--drive", "C=\x1b[2J\x7f"}, "qminst: --drive C=\\e[2J\\x7f: give a letter, '=' and an existing folder" + try_help},
        {"", {"--drive", "C=" + std::string(100000, 'x')},
         "qminst: --drive C=" + std::string(198, 'x') + "...: give a letter, '=' and an existing folder" + try_help},
        {"", {"--\x9b" "2J"}, "qminst: unknown option '--\\x9b2J'" + try_help},
        {"", {"--cd", "C:\\\x1b[2J"}, "qminst: --cd C:\\\\e[2J: no such directory on a mapped drive" + try_help},
    };
    for (const Case& c : cases) {
        if (!c.script_text.empty()) tree.write("run/s", c.script_text);
        RunResult r = run_qminst(c.args);
        EXPECT_EQ(r.code, 1) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

// A distribution file that cannot be read ends the copy on its row, and one
// that lies outside the drive is never read.
TEST_F(Hostile, UnreadableSourcesEndTheCopy)
{
    struct Case {
        const char* name;
        Arrange setup;
        std::string typing;  // the source, when not the default
        const char* box;
    } cases[] = {
        {"a directory", [](Hostile& h) { std::remove(h.tree.path("pc/a/QME.EXE").c_str()); h.tree.dir("pc/a/QME.EXE"); },
         "", "Unable to copy [QME.EXE]"},
        {"a dangling link", [](Hostile& h) { std::remove(h.tree.path("pc/a/QME.EXE").c_str()); h.make_link("pc/a/QME.EXE", "pc/OUT/NONE"); },
         "", "Unable to copy [QME.EXE]"},
        {"a link to a file outside", [](Hostile& h) { std::remove(h.tree.path("pc/a/QME.EXE").c_str()); h.make_link("pc/a/QME.EXE", "pc/OUT/DIST/QME.EXE"); },
         "", "Unable to copy [QME.EXE]"},
        {"a named pipe", [](Hostile& h) {
             std::remove(h.tree.path("pc/a/QME.EXE").c_str());
             ASSERT_EQ(mkfifo(h.tree.path("pc/a/QME.EXE").c_str(), 0666), 0);
         }, "", "Unable to copy [QME.EXE]"},
        {"a source folder linked outside", [](Hostile& h) { h.make_link("pc/a/DIST", "pc/OUT/DIST"); },
         "key S\ntext A:\\DIST\nkey ENTER\n", "Unable to copy [QUILLMAR.EXE]"},
        {"a source past the root", nothing, "key S\ntext A:\\..\\..\\OUT\\DIST\nkey ENTER\n",
         "Unable to copy [QUILLMAR.EXE]"},
        {"a device's name", [](Hostile& h) { make_distribution(h.tree, "pc/a/CON"); },
         "key S\ntext A:\\CON\nkey ENTER\n", "Unable to copy [QUILLMAR.EXE]"},
        {"a device's name above", [](Hostile& h) { make_distribution(h.tree, "pc/a/nul.txt/DIST"); },
         "key S\ntext A:\\NUL.TXT\\DIST\nkey ENTER\n", "Unable to copy [QUILLMAR.EXE]"},
        {"a forbidden character", [](Hostile& h) { make_distribution(h.tree, "pc/a/Q|M"); },
         "key S\ntext A:\\Q|M\nkey ENTER\n", "Unable to copy [QUILLMAR.EXE]"},
    };
    for (const Case& c : cases) {
        reset_drives();
        c.setup(*this);
        Snapshot before = outside();
        RunResult r = run("key I\n" + c.typing + "key ENTER\nscreenshot shot.png\nkey ENTER\n");
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_TRUE(shot().box_says(c.box)) << c.name;
        EXPECT_FALSE(tree.exists("pc/c/QM/QME.EXE")) << c.name;  // no partial copy, nor one from outside
        EXPECT_FALSE(tree.exists("pc/c/QM/QM.BAT")) << c.name;
        EXPECT_EQ(tree.read("run/last"), tree.path("pc/a") + "\n") << c.name;
        EXPECT_EQ(changes(before, outside()), "") << c.name;
    }
}

// A file without read bits cannot be read by an ordinary user: the copy
// ends on its row, and an unreadable AUTOEXEC.BAT is left for the user.
TEST_F(Hostile, FilesWithoutPermissionAreNotRead)
{
    chmod(tree.path("pc/a/QME.EXE").c_str(), 0);
    RunResult r = run("key I\nkey ENTER\nscreenshot shot.png\nkey ENTER\n", {}, true);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(shot().box_says("Unable to copy [QME.EXE]"));
    EXPECT_FALSE(tree.exists("pc/c/QM/QME.EXE"));

    reset_drives();
    tree.write("pc/c/AUTOEXEC.BAT", OLD_AUTOEXEC);
    chmod(tree.path("pc/c/AUTOEXEC.BAT").c_str(), 0);
    r = run("key I\nkey ENTER\nkey Y\nkey ENTER\nscreenshot shot.png\nkey ENTER\n", {}, true);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, ADVICE);
    EXPECT_TRUE(shot().text_at(125, 80, MANUAL, 0, 7));
    // Read back with its read bits restored: the tests may run as that user.
    chmod(tree.path("pc/c/AUTOEXEC.BAT").c_str(), 0644);
    EXPECT_EQ(tree.read("pc/c/AUTOEXEC.BAT"), OLD_AUTOEXEC);
    EXPECT_FALSE(tree.exists("pc/c/~~~QM~~~.TMP"));
}

// A file without write bits carries DOS's read-only attribute: no user, root
// included, may empty, overwrite or delete it. Each is refused in its own way
// and keeps its bytes and mode; a read-only AUTOEXEC.BAT leaves even an older
// backup as it was.
TEST_F(Hostile, ReadOnlyFilesAreNeverChanged)
{
    const std::string mine = "REM mine\r\n";
    struct Case {
        const char* file;  // made read-only, holding `mine`
        std::string script;
        int code;
        const char* box;   // nullptr: the manual-edit notice instead
    } cases[] = {
        {"pc/c/AUTOEXEC.BAT", "key I\nkey ENTER\nkey Y\nkey ENTER\nscreenshot shot.png\nkey ENTER\n", 0, nullptr},
        {"pc/c/QM/QM.BAT", "key I\nkey ENTER\n" + NO + "screenshot shot.png\nkey ENTER\n", 1,
         "Unable to create QM.BAT file."},
        {"pc/c/QM/CONFIG.QM", "key I\nkey ENTER\n" + NO + "screenshot shot.png\nkey ENTER\n", 1,
         "Unable to create CONFIG.QM"},
        {"pc/c/QM/QME.EXE", "key I\nkey ENTER\nscreenshot shot.png\nkey ENTER\n", 1, "Unable to copy [QME.EXE]"},
    };
    for (const Case& c : cases) {
        reset_drives();
        tree.write(c.file, mine);
        tree.write("pc/c/AUTOEXEC.QM", "REM an older backup\r\n");
        set_host_mtime(tree.path(c.file), OLD_STAMP, 0);
        chmod(tree.path(c.file).c_str(), 0444);
        RunResult r = run(c.script);
        EXPECT_EQ(r.code, c.code) << c.file;
        if (c.box != nullptr) {
            EXPECT_TRUE(shot().box_says(c.box)) << c.file;
        } else {
            EXPECT_TRUE(shot().text_at(125, 80, MANUAL, 0, 7)) << c.file;
            EXPECT_EQ(r.out, ADVICE) << c.file;  // no re-boot advice
        }
        struct stat st;
        ASSERT_EQ(stat(tree.path(c.file).c_str(), &st), 0) << c.file;
        EXPECT_EQ(st.st_mode & 0777, 0444u) << c.file;
        EXPECT_EQ(st.st_mtim.tv_sec, OLD_STAMP) << c.file;
        EXPECT_EQ(tree.read(c.file), mine) << c.file;
        EXPECT_EQ(tree.read("pc/c/AUTOEXEC.QM"), "REM an older backup\r\n") << c.file;
        EXPECT_FALSE(tree.exists("pc/c/~~~QM~~~.TMP")) << c.file;
    }
}

// The AUTOEXEC.BAT edit goes through links to nowhere outside, and a boot
// drive that is not mapped cannot be edited.
TEST_F(Hostile, AutoexecEditStaysOnTheBootDrive)
{
    struct Case {
        const char* name;
        Arrange setup;
        const char* boot;          // what is typed into the boot drive field
        const char* c_autoexec;    // C's AUTOEXEC.BAT afterwards ("-": not a file with bytes)
    } cases[] = {
        {"AUTOEXEC.BAT links outside", [](Hostile& h) { h.make_link("pc/c/AUTOEXEC.BAT", "pc/OUT/AUTOEXEC.BAT"); }, "key ENTER",
         "-"},
        {"AUTOEXEC.BAT links to nothing outside", [](Hostile& h) { h.make_link("pc/c/AUTOEXEC.BAT", "pc/OUT/NEW.BAT"); },
         "key ENTER", "-"},
        {"AUTOEXEC.QM links outside",
         [](Hostile& h) {
             h.tree.write("pc/c/AUTOEXEC.BAT", OLD_AUTOEXEC);
             h.make_link("pc/c/AUTOEXEC.QM", "pc/OUT/AUTOEXEC.BAT");
         },
         "key ENTER", OLD_AUTOEXEC.c_str()},
        {"the temporary file links outside",
         [](Hostile& h) {
             h.tree.write("pc/c/AUTOEXEC.BAT", OLD_AUTOEXEC);
             h.make_link("pc/c/~~~QM~~~.TMP", "pc/OUT/SECRET.TXT");
         },
         "key ENTER", OLD_AUTOEXEC.c_str()},
        {"AUTOEXEC.BAT is a named pipe", [](Hostile& h) { ASSERT_EQ(mkfifo(h.tree.path("pc/c/AUTOEXEC.BAT").c_str(), 0666), 0); },
         "key ENTER", "-"},
        {"the boot drive is not mapped", [](Hostile& h) { h.tree.write("pc/c/AUTOEXEC.BAT", OLD_AUTOEXEC); },
         "text E:\nkey ENTER", OLD_AUTOEXEC.c_str()},
    };
    for (const Case& c : cases) {
        reset_drives();
        c.setup(*this);
        Snapshot before = outside();
        RunResult r = run(std::string("key I\nkey ENTER\nkey Y\n") + c.boot + "\nscreenshot shot.png\nkey ENTER\n");
        EXPECT_EQ(r.code, 0) << c.name;
        EXPECT_EQ(r.out, ADVICE) << c.name;
        EXPECT_TRUE(shot().text_at(125, 80, MANUAL, 0, 7)) << c.name;
        struct stat st;
        bool file = lstat(tree.path("pc/c/AUTOEXEC.BAT").c_str(), &st) == 0 && S_ISREG(st.st_mode);
        EXPECT_EQ(file ? tree.read("pc/c/AUTOEXEC.BAT") : "-", c.c_autoexec) << c.name;
        EXPECT_TRUE(names_in(tree.path("pc/d")).empty()) << c.name;
        EXPECT_EQ(changes(before, outside()), "") << c.name;
    }

    // A byte above 127 is no drive letter: the field opens again.
    reset_drives();
    Snapshot before = outside();
    RunResult r = run("key I\nkey ENTER\nkey Y\ncode 142 58\nkey ENTER\nscreenshot shot.png\ntext D\nkey ENTER\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(shot().text_at(356, 160, "C:", 15, 1, 6));  // the field anew, its cursor on the bottom rows
    EXPECT_EQ(tree.read("pc/d/AUTOEXEC.BAT"), "PATH C:\\QM\r\nPROMPT $p$g\r\nQM.BAT");
    EXPECT_EQ(changes(before, outside()), "");
}

// The DOS PATH is searched for JUMP.BAT and QUILLMAR.DAT only inside the
// drives: its ".." stops at a root, and links out of a drive lead nowhere.
TEST_F(Hostile, DosPathNeverLeavesTheDrives)
{
    struct Case {
        const char* dos_path;
        Arrange setup;
        const char* deleted;  // the JUMP.BAT that goes ("": none)
    } cases[] = {
        {"C:\\..\\..\\OUT;..\\..\\OUT;\\..\\OUT;C:\\..\\..", nothing, ""},
        {"C:\\LINK", [](Hostile& h) { h.make_link("pc/c/LINK", "pc/OUT"); }, ""},
        {"C:\\BIN", [](Hostile& h) { h.make_link("pc/c/BIN", "pc/OUT"); }, ""},
        {"C:\\BIN", [](Hostile& h) {
             h.tree.dir("pc/c/BIN");
             h.make_link("pc/c/BIN/JUMP.BAT", "pc/OUT/JUMP.BAT");
             h.make_link("pc/c/BIN/QUILLMAR.DAT", "pc/OUT/QUILLMAR.DAT");
         }, ""},
        {"C:\\DOS\\..\\BIN", [](Hostile& h) { h.tree.write("pc/c/BIN/JUMP.BAT", "@ECHO\r\n"); }, "pc/c/BIN/JUMP.BAT"},
        {"C:\\QM\\..\\..\\..", [](Hostile& h) { h.tree.write("pc/c/JUMP.BAT", "@ECHO\r\n"); }, "pc/c/JUMP.BAT"},
    };
    for (const Case& c : cases) {
        reset_drives();
        c.setup(*this);
        Snapshot before = outside();
        RunResult r = run("key I\nkey ENTER\n" + NO, {"--dos-path", c.dos_path});
        EXPECT_EQ(r.code, 0) << c.dos_path;
        EXPECT_EQ(r.out, ADVICE) << c.dos_path;
        std::string made(1404, '\n');
        for (size_t i = 0; i < made.size(); i += 2) made[i] = '\r';
        EXPECT_EQ(tree.read("pc/c/QM/QUILLMAR.DAT"), made) << c.dos_path;  // not the one outside
        if (c.deleted[0] != '\0') {
            EXPECT_FALSE(tree.exists(c.deleted)) << c.dos_path;
        }
        EXPECT_EQ(changes(before, outside()), "") << c.dos_path;
    }
}

// Entries in the target that are links out of the drive or special files
// count as files that cannot be made: the run ends with their box.
TEST_F(Hostile, SpecialEntriesInTheTargetAreNotWritten)
{
    struct Case {
        const char* name;
        const char* entry;   // in C:\QM
        const char* target;  // a link's target, or nullptr for a named pipe
        bool copied;         // whether the nine files were copied before
        const char* box;
    } cases[] = {
        {"a distribution file linked outside", "QME.EXE", "pc/OUT/SECRET.TXT", false, "Unable to copy [QME.EXE]"},
        {"a distribution file linked to nothing", "QME.EXE", "pc/OUT/NEW.EXE", false, "Unable to copy [QME.EXE]"},
        {"QM.BAT linked outside", "QM.BAT", "pc/QM/QM.BAT", true, "Unable to create QM.BAT file."},
        {"QM.BAT a named pipe", "QM.BAT", nullptr, true, "Unable to create QM.BAT file."},
        {"QUILLMAR.DAT linked to nothing", "QUILLMAR.DAT", "pc/OUT/NEW.DAT", true, "Unable to create QUILLMAR.DAT"},
        {"CONFIG.QM linked outside", "CONFIG.QM", "pc/OUT/SECRET.TXT", true, "Unable to create CONFIG.QM"},
        {"CONFIG.QM a named pipe", "CONFIG.QM", nullptr, true, "Unable to create CONFIG.QM"},
    };
    for (const Case& c : cases) {
        reset_drives();
        tree.dir("pc/c/QM");
        std::string entry = std::string("pc/c/QM/") + c.entry;
        if (c.target != nullptr) {
            make_link(entry, c.target);
        } else {
            ASSERT_EQ(mkfifo(tree.path(entry).c_str(), 0666), 0);
        }
        Snapshot before = outside();
        RunResult r = run("key I\nkey ENTER\n" + std::string(c.copied ? NO : "") + "screenshot shot.png\nkey ENTER\n");
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_EQ(r.out, c.copied ? ADVICE : "") << c.name;
        EXPECT_TRUE(shot().box_says(c.box)) << c.name;
        EXPECT_EQ(changes(before, outside()), "") << c.name;
    }
}

}  // namespace
