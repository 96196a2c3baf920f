// Whole runs of qminst inside the test process (or in a child process of
// another user), and screenshot checks. A run goes through the same entry as
// the program, with standard output and error captured; screenshots are
// compared glyph by glyph with the font.
#include "flow_test_util.h"

#include "installer_main.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/png_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the installer inside the test process or in a forked child, and reads its screenshots back
// for comparison. Both kinds of run build the same argument vector and call installer_main; the
// child hands its output back through two files in the tree, which the parent reads and removes
// once it has ended. Shot turns a picture into palette indices, on which the text and message box
// checks work pixel by pixel.
RunResult run_qminst(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"qminst"};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers go into the strings of `all`, which must be complete by now and outlive the
    // call: adding another string could move them.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RunResult r;
    r.code = installer_main(static_cast<int>(all.size()), argv.data());
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

namespace {

constexpr uid_t NOBODY = 65534;

// The walk goes on while this returns 0. lchown changes a link itself, not the file it points to.
int give_to_nobody(const char* path, const struct stat*, int, struct FTW*)
{
    return lchown(path, NOBODY, NOBODY);
}

}  // namespace

namespace {

// installer_main in a child process, its output into files of the tree.
RunResult run_in_child(const std::vector<std::string>& args, const TempTree& tree, bool as_user,
                       const std::function<void()>& prepare)
{
    bool root = geteuid() == 0;
    if (as_user && root) nftw(tree.root.c_str(), give_to_nobody, 16, FTW_PHYS);
    std::string out = tree.path("qminst.out");
    std::string err = tree.path("qminst.err");
    // Text still buffered at the fork could be written twice, by parent and child.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(125);
        // Groups first, user last: after setuid the process may no longer change its groups.
        if (as_user && root && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) _exit(125);
        if (prepare) prepare();
        std::vector<std::string> all = {"qminst"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        int code = installer_main(static_cast<int>(all.size()), argv.data());
        // _exit does not flush stdio; it is used to keep the child out of the exit handlers
        // inherited from the test program.
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    RunResult r;
    // A failed fork gives code -1 and signal 0; exit status 3 gives 3 and 0, SIGKILL gives -1 and
    // 9.
    bool ended = pid > 0 && waitpid(pid, &status, 0) == pid;
    r.code = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = ended && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.out = tree.read("qminst.out");
    r.err = tree.read("qminst.err");
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

}  // namespace

RunResult run_qminst_as_user(const std::vector<std::string>& args, const TempTree& tree)
{
    return run_in_child(args, tree, true, nullptr);
}

RunResult run_qminst_in_child(const std::vector<std::string>& args, const TempTree& tree,
                              const std::function<void()>& prepare)
{
    return run_in_child(args, tree, false, prepare);
}

namespace {

const char* const NAMES[9] = {"QUILLMAR.EXE", "QMINST.EXE", "QUILLMAR.DOC", "QME.EXE", "ZOBIX.EXE",
                              "VEXT.EXE",     "INFONOTE",   "ORDERFRM",     "ORDERFRM.DOD"};

}  // namespace

std::string distribution_bytes(int row)
{
    size_t size = row == 3 ? 25000 : 300 + 71 * static_cast<size_t>(row);
    std::string bytes;
    // Row 1 starts at 13 and its byte 40 is 280 + 13 = 293, cut to 37; the row term makes the
    // files differ from their first byte.
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 7 + static_cast<size_t>(row) * 13) & 0xFF);
    return bytes;
}

void make_distribution(const TempTree& tree, const std::string& rel)
{
    for (int row = 0; row < 9; ++row) {
        std::string file = rel + "/" + NAMES[row];
        tree.write(file, distribution_bytes(row));
        // Set after the write, which would otherwise leave the file with the present time.
        set_host_mtime(tree.path(file), DISTRIBUTION_STAMP + row, 0);
    }
}

bool Shot::load(const std::string& path)
{
    std::vector<uint32_t> rgb(SCREEN_WIDTH * SCREEN_HEIGHT);
    int w = 0;
    int h = 0;
    if (png_read_rgb(path.c_str(), rgb.data(), static_cast<int>(rgb.size()), &w, &h) != 0) return false;
    from_rgb(rgb, w, h);
    return width == SCREEN_WIDTH && height == SCREEN_HEIGHT;
}

void Shot::from_rgb(const std::vector<uint32_t>& rgb, int w, int h)
{
    width = w;
    height = h;
    // -1 stays where a pixel matches no palette colour or the input is too short, so it equals no
    // colour a check asks for.
    pixels.assign(static_cast<size_t>(w * h), -1);
    for (size_t i = 0; i < pixels.size() && i < rgb.size(); ++i) {
        for (int c = 0; c < 16; ++c) {
            if (EGA_PALETTE[c] == (rgb[i] & 0xFFFFFF)) pixels[i] = c;
        }
    }
}

int Shot::count(int l, int t, int r, int b, int colour) const
{
    int n = 0;
    for (int y = t; y <= b; ++y) {
        for (int x = l; x <= r; ++x) n += at(x, y) == colour;
    }
    return n;
}

bool Shot::text_at(int x, int y, const std::string& text, int fg, int bg, int rows) const
{
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = FONT_8X8[static_cast<uint8_t>(text[i])];
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < 8; ++col) {
                int want = (glyph[row] & (0x80 >> col)) ? fg : bg;
                if (at(x + 8 * static_cast<int>(i) + col, y + row) != want) return false;
            }
        }
    }
    return true;
}

bool Shot::box_says(const std::string& text) const
{
    bool frame = at(190, 130) == 0 && at(191, 131) == 4 && at(193, 132) == 0;
    // Text is centred on 317 at 8 pixels a character: 29 characters start at 201 and end before
    // 433. The two counts then want no black pixel from 194 to 200 and from 433 to 436, so longer
    // text around the expected one fails.
    int x = 317 - 4 * static_cast<int>(text.size());
    return frame && text_at(x, 147, text, 0, 7) && count(194, 147, x - 1, 154, 0) == 0 &&
           count(x + 8 * static_cast<int>(text.size()), 147, 436, 154, 0) == 0;
}
