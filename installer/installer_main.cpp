// Options of the screen and input are the toolkit's; the rest are ours. A
// wrong option ends the program with code 1 and a message on standard error,
// before any screen is shown.
#include "installer_main.h"

#include "dos/dos_drives.h"
#include "dos/dos_names.h"
#include "dos/dos_search.h"
#include "dos/dos_startup.h"
#include "install_run.h"
#include "installer_state.h"
#include "ui/host.h"
#include "ui/host_signals.h"

#include "outside_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Printed whole on standard output by --help; a wrong option gets only the short complaint that
// points to it. The parser spells the option names out again, so a new option has to be added in
// both places.
const char* const USAGE =
    "Usage: qminst [OPTION]...\n"
    "Installs Quillmar 3.0 from its distribution files onto DOS drives that are\n"
    "folders of this machine.\n"
    "\n"
    "DOS machine:\n"
    "  --drive X=DIR      drive letter X is the host folder DIR (repeatable)\n"
    "  --cd X:\\DIR        start in this DOS drive and directory; by default the\n"
    "                     drive whose folder holds the current directory, or else\n"
    "                     the current directory as the root of drive A\n"
    "  --dos-path LIST    the DOS PATH, such as \"C:\\DOS;C:\\QM\" (empty by default)\n"
    "  --disk-free X=N    drive X takes only N more bytes, as a nearly full disk\n"
    "  --last-dir FILE    at the end, write the host folder of the current DOS\n"
    "                     directory to FILE (the target after an installation)\n"
    "Without --drive C=DIR, drive C is the folder $XDG_DATA_HOME/qminst/C\n"
    "(~/.local/share/qminst/C), made when the installation first writes to it.\n"
    "\n"
    "Screen and input:\n"
    "  --scale N          window pixels per screen pixel, 1 to 8 (default 2),\n"
    "                     lowered to the largest at which the window fits\n"
    "  --aspect           stretch the window to 4:3, as an EGA monitor did\n"
    "  --no-mouse         run without a mouse driver: keyboard only\n"
    "  --headless         no window (no display needed); input from --script,\n"
    "                     which it requires; time is virtual\n"
    "  --script FILE      feed keys and mouse actions from FILE (see qminst(1))\n"
    "  --screenshot FILE  write the screen as a PNG when the graphics close\n"
    "\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status: 0 after an installation or Cancel; 1 when the graphics mode is\n"
    "not available, a step failed, the window was closed, the --screenshot or\n"
    "--last-dir file could not be written, or the run was stopped by SIGTERM,\n"
    "SIGINT or SIGHUP; 2 when a script ran out while the installer waited for\n"
    "input.\n";

// Texts kept as typed until the whole command line has been read, because --cd may name a drive
// that a later --drive maps. An empty text counts as not given, and a repeated option keeps its
// last value.
struct Options {
    std::string start_dir;   // --cd
    std::string dos_path;    // --dos-path
    std::string last_dir;    // --last-dir
};

// Hands back the exit code 1, so that a caller can report and leave in one return statement.
int complain(const std::string& text)
{
    std::fprintf(stderr, "qminst: %s\n", text.c_str());
    std::fprintf(stderr, "Try 'qminst --help' for more information.\n");
    return 1;
}

// --disk-free X=N
int set_disk_free(const char* text)
{
    // The tests stop at the first that fails, so a short text such as "C" is not read past its
    // terminator. Asking for a digit after '=' also refuses the sign and the leading blanks that
    // strtoll would accept.
    if (!std::isalpha(static_cast<unsigned char>(text[0])) || text[1] != '=' || !std::isdigit(static_cast<unsigned char>(text[2]))) {
        return -1;
    }
    char* end = nullptr;
    long long bytes = std::strtoll(text + 2, &end, 10);
    // The number must reach the end of the text: C=5000 passes, C=5000K does not.
    if (*end != '\0' || bytes < 0) return -1;
    // Drives count from 0 for A, so c=5000 sets drive 2 to 5000 bytes.
    dos_set_free_space(std::toupper(static_cast<unsigned char>(text[0])) - 'A', bytes);
    return 0;
}

}  // namespace

int installer_main(int argc, char** argv)
{
    // Both resets come before any option is applied, so a second call in the same process does not
    // inherit the installer state of the first.
    installer = InstallerState{};
    dos_reset();
    // A pass of its own, so that these two win over a wrong option before them: --bogus --help
    // prints the help and gives 0. It does not tell options from values, so --cd --help prints the
    // help as well.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("qminst %s\n%s\n", QMINST_VERSION, QM_LICENCE_NOTE);
            return 0;
        }
    }
    std::vector<bool> consumed;
    std::string error;
    // The toolkit goes first and marks by argv index the words it took. The loop below skips those
    // and relies on an entry for each index it looks up.
    if (parse_host_options(argc, argv, consumed, error) != 0) return complain(error);
    Options options;
    std::vector<std::string> free_space;
    for (int i = 1; i < argc; ++i) {
        if (consumed[static_cast<size_t>(i)]) continue;
        std::string arg = argv[i];
        bool takes_value = arg == "--drive" || arg == "--cd" || arg == "--dos-path" || arg == "--last-dir" ||
                           arg == "--disk-free";
        if (!takes_value) return complain("unknown option '" + shown_text(arg) + "'");
        if (i + 1 >= argc) return complain(arg + " needs a value");
        // Stepping i here keeps the value from being read as an option on the next pass.
        const char* value = argv[++i];
        if (arg == "--drive") {
            // Drives are mapped at once, while the other values wait for the end of the loop.
            if (dos_map_option(value) != 0) {
                return complain("--drive " + shown_text(value) + ": give a letter, '=' and an existing folder");
            }
        } else if (arg == "--cd") {
            options.start_dir = value;
        } else if (arg == "--dos-path") {
            options.dos_path = value;
        } else if (arg == "--last-dir") {
            options.last_dir = value;
        } else {
            free_space.push_back(value);
        }
    }
    // Has to follow the loop, which may have mapped C, and precede the start directory, which may
    // lie on the default C.
    dos_map_default_c();
    // The command line is the host's UTF-8; DOS texts are code page 437.
    std::string start_dir;
    std::string dos_path;
    if (options.start_dir.empty()) {
        if (dos_start_from_host_cwd() != 0) return complain("the current directory cannot be a DOS directory");
    } else if (!dos_from_host_text(options.start_dir, &start_dir) || dos_start_in(start_dir.c_str()) != 0) {
        return complain("--cd " + shown_text(options.start_dir) + ": no such directory on a mapped drive");
    }
    if (!dos_from_host_text(options.dos_path, &dos_path)) {
        return complain("--dos-path " + shown_text(options.dos_path) + ": a character that DOS does not have");
    }
    // Applied in command-line order once the drives are mapped, so --disk-free may stand before
    // its --drive.
    for (const std::string& text : free_space) {
        if (set_disk_free(text.c_str()) != 0)
            return complain("--disk-free " + shown_text(text) + ": give a letter, '=' and a byte count");
    }
    dos_set_path(dos_path.c_str());
    // The error returns above come before this call and so need no release.
    host_catch_signals();
    int code = run_installer();
    // Tried whatever the run returned. A failed write turns only a 0 into 1; another code, such as
    // the one for a script that ran out, is kept.
    if (!options.last_dir.empty() && dos_write_last_dir(options.last_dir.c_str()) != 0) {
        std::fprintf(stderr, "qminst: cannot write %s\n", shown_text(options.last_dir, SHOWN_PATH_MAX).c_str());
        // A shell that follows the installer there would find nothing to read.
        if (code == 0) code = 1;
    }
    host_release_signals();
    return code;
}
