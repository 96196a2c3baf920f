// What the installer wrote, booted as a DOS machine boots it: drive trees
// installed headless, then started in a DOS emulator (DOSBox) that runs
// AUTOEXEC.BAT and reports the PATH it left. Stand-in programs, a few bytes
// of machine code each, write one line to C:\SEEN.LOG when they run: the new
// menu program, an earlier installation's menu, a tool in C:\DOS. Skipped,
// with the reason, where DOSBox is missing or cannot run here.
#include "flow_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The last Enter closes the notice when the file cannot be edited.
const std::string INSTALL_WITH_EDIT = "key I\nkey ENTER\nkey Y\nkey ENTER\nkey ENTER\n";
constexpr int BOOT_TIMEOUT_MS = 30000;  // a boot that loops is cut off

// A .COM program that appends `line` and CR LF to C:\SEEN.LOG and exits with
// code 1, which ends QM.BAT's loop (IF ERRORLEVEL 1 GOTO DONE).
std::string stand_in(const std::string& line)
{
    const std::string log = std::string("C:\\SEEN.LOG") + '\0';
    const std::string text = line + "\r\n";
    const int code_size = 0x2E;
    const int log_at = 0x100 + code_size;
    const int text_at = log_at + static_cast<int>(log.size());
    const unsigned char code[code_size] = {
        0xB8, 0x01, 0x3D,                                   // mov ax,3D01h: open for writing
        0xBA, static_cast<unsigned char>(log_at), static_cast<unsigned char>(log_at >> 8),  // mov dx,log
        0xCD, 0x21,                                         // int 21h
        0x73, 0x06,                                         // jnc opened
        0xB4, 0x3C,                                         // mov ah,3Ch: create
        0x31, 0xC9,                                         // xor cx,cx
        0xCD, 0x21,                                         // int 21h
        0x89, 0xC3,                                         // opened: mov bx,ax
        0xB8, 0x02, 0x42,                                   // mov ax,4202h: to the end
        0x31, 0xC9,                                         // xor cx,cx
        0x31, 0xD2,                                         // xor dx,dx
        0xCD, 0x21,                                         // int 21h
        0xB4, 0x40,                                         // mov ah,40h: write
        0xB9, static_cast<unsigned char>(text.size()), 0x00,  // mov cx,length
        0xBA, static_cast<unsigned char>(text_at), static_cast<unsigned char>(text_at >> 8),  // mov dx,text
        0xCD, 0x21,                                         // int 21h
        0xB4, 0x3E,                                         // mov ah,3Eh: close
        0xCD, 0x21,                                         // int 21h
        0xB8, 0x01, 0x4C,                                   // mov ax,4C01h: exit with code 1
        0xCD, 0x21,                                         // int 21h
    };
    return std::string(reinterpret_cast<const char*>(code), code_size) + log + text;
}

// What a boot left: the PATH, as DOS's PATH command shows it, and the lines
// the stand-ins wrote, in the order they ran.
struct Boot {
    bool ran = false;
    std::string path;
    std::string seen;
    std::string error;  // why the emulator gave nothing
};

bool have_dosbox() { return std::system("command -v dosbox >/dev/null 2>&1") == 0; }

// Boots drive C of the tree: mounts it, runs AUTOEXEC.BAT as DOS does at
// start-up, then DOSTOOL by the PATH, writes the PATH and ends. The emulator
// runs without a screen or sound, in the tree with the tree as its home, so
// that it reads and writes nothing of the user's.
Boot boot(const TempTree& tree)
{
    std::remove(tree.path("c/SEEN.LOG").c_str());
    std::remove(tree.path("c/PATH.TXT").c_str());
    tree.write("dosbox.conf", "[sdl]\noutput=surface\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                              "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\n"
                              "[dos]\nkeyboardlayout=none\n"
                              "[autoexec]\nmount c \"" + tree.path("c") + "\"\nc:\ncall \\autoexec.bat\n"
                              "dostool\npath > C:\\PATH.TXT\nexit\n");
    tree.dir("home");
    Boot b;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(tree.root.c_str()) != 0) _exit(127);
        setenv("HOME", tree.path("home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", tree.path("home").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        int out = open(tree.path("dosbox.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        execlp("dosbox", "dosbox", "-noconsole", "-conf", tree.path("dosbox.conf").c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    for (int waited = 0; pid > 0 && waited < BOOT_TIMEOUT_MS; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        b.error = "the boot did not end within " + std::to_string(BOOT_TIMEOUT_MS / 1000) + " s";
        return b;
    }
    if (!tree.exists("c/PATH.TXT")) {
        b.error = "no PATH was written; dosbox said: " + tree.read("dosbox.out");
        return b;
    }
    b.ran = true;
    b.path = tree.read("c/PATH.TXT");
    while (!b.path.empty() && (b.path.back() == '\n' || b.path.back() == '\r')) b.path.pop_back();
    b.seen = tree.exists("c/SEEN.LOG") ? tree.read("c/SEEN.LOG") : "";
    return b;
}

std::string upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct DosBoot : ::testing::Test {
    TempTree tree;

    void SetUp() override
    {
        if (!have_dosbox()) GTEST_SKIP() << "dosbox is not installed (scripts/deps.sh test installs it)";
        // The emulator itself must boot here, before it can judge the installer.
        tree.dir("c");
        tree.write("c/AUTOEXEC.BAT", "ECHO OFF\r\n");
        tree.write("c/DOSTOOL.COM", stand_in("PROBE"));
        Boot probe = boot(tree);
        if (!probe.ran || probe.seen != "PROBE\r\n") {
            GTEST_SKIP() << "dosbox cannot run here: " << (probe.ran ? "the probe program did not run" : probe.error);
        }
    }

    // A fresh drive C: the DOS tools, an earlier installation in C:\QM2
    // whose QM.BAT starts its own menu, and this AUTOEXEC.BAT; drive A holds
    // the distribution, whose menu program is a stand-in.
    void arrange(const std::string& autoexec)
    {
        tree.empty("c");
        make_distribution(tree, "a");
        tree.write("a/QUILLMAR.EXE", stand_in("NEW MENU"));
        tree.write("c/DOS/DOSTOOL.COM", stand_in("DOS TOOL"));
        tree.write("c/DOS/PATHFIND.COM", stand_in("PATHFIND"));
        tree.write("c/QM2/OLDMENU.COM", stand_in("OLD MENU"));
        tree.write("c/QM2/QM.BAT", "ECHO OFF\r\nC:\\QM2\\OLDMENU\r\n");
        tree.write("c/AUTOEXEC.BAT", autoexec);
    }

    RunResult install()
    {
        tree.write("run.script", INSTALL_WITH_EDIT);
        return run_qminst({"--headless", "--script", tree.path("run.script"), "--drive", "A=" + tree.path("a"),
                           "--drive", "C=" + tree.path("c"), "--cd", "A:\\"});
    }
};

TEST_F(DosBoot, ThePathTheMenuAndTheDosToolsAfterTheBoot)
{
    const std::string long_path = "C:\\DOS;" + std::string(110, 'X');
    struct Case {
        const char* name;
        std::string autoexec;
        int installs;
        std::string path;  // after the boot, in capitals
        std::string seen;  // what the stand-ins wrote
    } cases[] = {
        {"the common layout", OLD_AUTOEXEC, 1, "PATH=C:\\QM;C:\\DOS", "NEW MENU\r\nDOS TOOL\r\n"},
        {"installed twice", OLD_AUTOEXEC, 2, "PATH=C:\\QM;C:\\DOS", "NEW MENU\r\nDOS TOOL\r\n"},
        {"no AUTOEXEC.BAT line sets the PATH", "ECHO OFF\r\n", 1, "PATH=C:\\QM", "NEW MENU\r\n"},
        {"SET PATH=", "SET PATH=C:\\DOS;C:\\WINDOWS\r\nPROMPT $p$g\r\n", 1, "PATH=C:\\QM;C:\\DOS;C:\\WINDOWS",
         "NEW MENU\r\nDOS TOOL\r\n"},
        {"Path in mixed case", "Path C:\\DOS\r\n", 1, "PATH=C:\\QM;C:\\DOS", "NEW MENU\r\nDOS TOOL\r\n"},
        {"a PATH after blanks", "  PATH C:\\DOS\r\n", 1, "PATH=C:\\QM;C:\\DOS", "NEW MENU\r\nDOS TOOL\r\n"},
        {"@path=", "@path=c:\\dos\r\n", 1, "PATH=C:\\QM;C:\\DOS", "NEW MENU\r\nDOS TOOL\r\n"},
        {"a command that begins PATH", "PATH C:\\DOS\r\nPATHFIND /Q\r\n", 1, "PATH=C:\\QM;C:\\DOS",
         "PATHFIND\r\nNEW MENU\r\nDOS TOOL\r\n"},
        {"an earlier installation's start", "PATH C:\\DOS;C:\\QM2\r\nC:\\QM2\\QM.BAT\r\n", 1,
         "PATH=C:\\QM;C:\\DOS;C:\\QM2", "NEW MENU\r\nDOS TOOL\r\n"},
        {"an earlier installation's CALL", "PATH C:\\DOS\r\nCALL C:\\QM2\\QM.BAT\r\n", 1, "PATH=C:\\QM;C:\\DOS",
         "NEW MENU\r\nDOS TOOL\r\n"},
        {"the target's own start by its path", "ECHO OFF\r\nCALL C:\\QM\\QM.BAT\r\n", 1, "PATH=C:\\QM",
         "NEW MENU\r\n"},
        {"a PATH line DOS would cut", "PATH " + long_path + "\r\n", 1, "PATH=" + long_path, "DOS TOOL\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrange(c.autoexec);
        for (int run = 0; run < c.installs; ++run) {
            RunResult r = install();
            ASSERT_EQ(r.code, 0) << r.err;
        }
        Boot b = boot(tree);
        ASSERT_TRUE(b.ran) << b.error;
        EXPECT_EQ(upper(b.path), c.path) << tree.read("c/AUTOEXEC.BAT");
        EXPECT_EQ(b.seen, c.seen) << tree.read("c/AUTOEXEC.BAT");
    }
}

}  // namespace
