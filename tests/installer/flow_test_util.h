// Whole installer runs for the tests: a drive tree with the nine distribution
// files, qminst run in this process headless from a script, its standard
// output, error and exit code, and screenshots read back as palette indices.
#pragma once

#include "dos_test_util.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the installer says and writes, as the tests expect it.
inline const std::string ADVICE = "To use Quillmar, type 'QM' at any DOS prompt.\n\n";
inline const std::string REBOOT =
    "Changes have been made to the AUTOEXEC.BAT file.\nRe-boot your system now to allow changes to take effect.\n\n";
inline const std::string MANUAL = "Unable to edit the AUTOEXEC.BAT file. Changes must be";
inline const std::string QM_BAT =
    "ECHO OFF\r\nCLS\r\n:START\r\nQUILLMAR\r\nIF ERRORLEVEL 2 GOTO START\r\nIF ERRORLEVEL 1 GOTO DONE\r\n"
    "CLS\r\nJUMP.BAT\r\nGOTO START\r\n:DONE\r\nCLS\r\nECHO Enter 'QM' for Menu.\r\n";
// A short AUTOEXEC.BAT before and after the installer adds its folder and QM.BAT.
inline const std::string OLD_AUTOEXEC = "PATH C:\\DOS\r\nPROMPT $p$g\r\n";
inline const std::string NEW_AUTOEXEC = "PATH C:\\QM;C:\\DOS\r\nPROMPT $p$g\r\nQM.BAT";

struct RunResult {
    int code;
    std::string out;
    std::string err;
    int signal = 0;  // a child run that a signal ended: the signal, and code -1
};

// Runs installer_main with these arguments (without the program name).
RunResult run_qminst(const std::vector<std::string>& args);
// The same in a child process that runs as user and group 65534 when the
// tests run as root (as the tests' own user otherwise), so that permission
// bits stop it as they stop a user. The tree is given to that user first.
RunResult run_qminst_as_user(const std::vector<std::string>& args, const TempTree& tree);
// The same in a child process of the tests' own user, which runs `prepare`
// first (a test seam, a limit): a run that may be killed.
RunResult run_qminst_in_child(const std::vector<std::string>& args, const TempTree& tree,
                              const std::function<void()>& prepare);

// The distribution files into a folder of the tree: each its own bytes
// (QME.EXE 25000 of them, so it copies in three blocks) and an old stamp.
void make_distribution(const TempTree& tree, const std::string& rel);
// The bytes make_distribution gives a file.
std::string distribution_bytes(int row);
constexpr long long DISTRIBUTION_STAMP = 700000000;  // + row seconds

// A screenshot as EGA palette indices.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<int> pixels;
    bool load(const std::string& path);
    // From 0xRRGGBB pixels (a window read back from the display).
    void from_rgb(const std::vector<uint32_t>& rgb, int w, int h);
    int at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height ? pixels[static_cast<size_t>(y * width + x)] : -1;
    }
    // Pixels of the colour inside the rectangle (inclusive).
    int count(int l, int t, int r, int b, int colour) const;
    // Whether text stands at (x, y) in fg on a solid bg, pixel for pixel,
    // in its top `rows` rows.
    bool text_at(int x, int y, const std::string& text, int fg, int bg, int rows = 8) const;
    // Whether a message box is open with this text.
    bool box_says(const std::string& text) const;
};
