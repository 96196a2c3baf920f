// The real window: the widget demo in an SDL window on its own Xvfb server,
// driven by real key presses and clicks from xdotool, must show the same
// pixels and end the same way as a headless run of the equivalent script.
// Skipped only when Xvfb is not installed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "ui_test_support.h"

#ifdef QMINST_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

using ui_test::ProcessRun;
using ui_test::read_file;
using ui_test::read_shot;
using ui_test::run_process;
using ui_test::start_process;
using ui_test::temp_path;
using ui_test::wait_process;

bool on_path(const char* program) {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(at, end - at) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// An Xvfb of our own: it picks a free display number itself (-displayfd).
class XvfbServer {
public:
    bool start() {
        std::string out = temp_path("xvfb_display.txt"), err = temp_path("xvfb_err.txt");
        std::remove(out.c_str());  // an old number must not be taken for this server's
        pid_ = start_process({"Xvfb", "-displayfd", "1", "-screen", "0", "1400x800x24", "-nolisten", "tcp"}, {}, out,
                             err);
        for (int i = 0; i < 500 && pid_ > 0; ++i) {
            std::string text = read_file(out);
            if (!text.empty() && text.back() == '\n') {
                display_ = ":" + text.substr(0, text.size() - 1);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            wait_process(pid_, 5000);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

ProcessRun xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return run_process(all, {"DISPLAY=" + display}, 15000);
}

#ifdef QMINST_HAVE_X11
// The window's pixels as 0xRRGGBB, read from the X server; empty on failure.
std::vector<uint32_t> capture(Display* x, unsigned long window, int width, int height) {
    XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> rgb(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x2 = 0; x2 < width; ++x2)
            rgb[static_cast<size_t>(y * width + x2)] = static_cast<uint32_t>(XGetPixel(image, x2, y) & 0xFFFFFF);
    XDestroyImage(image);
    return rgb;
}

// Whether the window shows the screenshot at the given scale, block by block.
bool window_shows(const std::vector<uint32_t>& window, const std::vector<int>& shot, int scale) {
    if (window.size() != static_cast<size_t>(SCREEN_WIDTH * SCREEN_HEIGHT * scale * scale)) return false;
    for (int y = 0; y < SCREEN_HEIGHT * scale; ++y)
        for (int x = 0; x < SCREEN_WIDTH * scale; ++x) {
            int c = shot[static_cast<size_t>((y / scale) * SCREEN_WIDTH + x / scale)];
            if (c < 0 || window[static_cast<size_t>(y * SCREEN_WIDTH * scale + x)] != EGA_PALETTE[c]) return false;
        }
    return true;
}
#endif

class WindowTest : public ::testing::TestWithParam<int> {};

TEST_P(WindowTest, RealInputInARealWindowMatchesTheHeadlessRun) {
    if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const int scale = GetParam();
    const std::string tag = std::to_string(scale);

    // The headless run of the same input, with the screen at the message box.
    std::string ref_box = temp_path("ref_box" + tag + ".png"), ref_end = temp_path("ref_end" + tag + ".png");
    std::string script = temp_path("window" + tag + ".script");
    FILE* f = fopen(script.c_str(), "w");
    fprintf(f, "click 333 161\ntext x9\nkey INS\ntext Z\nkey ENTER\nscreenshot %s\nclick 300 175\n", ref_box.c_str());
    fclose(f);
    ProcessRun headless = run_process({QMINST_WIDGET_DEMO, "--headless", "--script", script, "--screenshot", ref_end});
    ASSERT_EQ(headless.code, 0) << headless.err;
    ASSERT_EQ(headless.out, "Got CX9ZQM\n");

    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.start()) << read_file(temp_path("xvfb_err.txt"));
    std::string win_end = temp_path("win_end" + tag + ".png");
    std::remove(win_end.c_str());
    std::string out = temp_path("win_out.txt"), err = temp_path("win_err.txt");
    pid_t demo = start_process({QMINST_WIDGET_DEMO, "--scale", tag, "--screenshot", win_end},
                               {"DISPLAY=" + xvfb.display()}, out, err);
    ProcessRun found = xdotool(xvfb.display(), {"search", "--sync", "--name", "^qminst$"});
    ASSERT_EQ(found.code, 0) << found.err << read_file(err);
    std::string window = found.out.substr(0, found.out.find('\n'));

    // A click on cell 1 of the field, then typing: the pause lets the field
    // take the click before the keys, as it would a person's.
    auto at = [&](int x, int y) { return std::vector<std::string>{std::to_string(x * scale), std::to_string(y * scale)}; };
    std::vector<std::string> move = {"mousemove", "--sync", "--window", window};
    std::vector<std::string> to_cell = move, to_ok = move;
    for (const std::string& a : at(333, 161)) to_cell.push_back(a);
    for (const std::string& a : at(300, 175)) to_ok.push_back(a);
    to_cell.insert(to_cell.end(), {"click", "1"});
    EXPECT_EQ(xdotool(xvfb.display(), to_cell).code, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(xdotool(xvfb.display(), {"type", "--delay", "30", "x9"}).code, 0);
    EXPECT_EQ(xdotool(xvfb.display(), {"key", "Insert"}).code, 0);
    EXPECT_EQ(xdotool(xvfb.display(), {"type", "Z"}).code, 0);
    EXPECT_EQ(xdotool(xvfb.display(), {"key", "Return"}).code, 0);

#ifdef QMINST_HAVE_X11
    // The window, read back from the server, shows the headless screen pixel
    // for pixel once the message box is up (it has no blinking cursor).
    std::vector<int> box = read_shot(ref_box);
    ASSERT_FALSE(box.empty());
    Display* x = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(x, nullptr);
    unsigned long id = std::stoul(window);
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(x, id, &attributes), 0);
    EXPECT_EQ(attributes.width, SCREEN_WIDTH * scale);
    EXPECT_EQ(attributes.height, SCREEN_HEIGHT * scale);
    bool shown = false;
    for (int i = 0; i < 150 && !shown; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shown = window_shows(capture(x, id, attributes.width, attributes.height), box, scale);
    }
    XCloseDisplay(x);
    EXPECT_TRUE(shown) << "the window never showed the headless screen";
#endif

    to_ok.insert(to_ok.end(), {"click", "1"});
    EXPECT_EQ(xdotool(xvfb.display(), to_ok).code, 0);
    EXPECT_EQ(wait_process(demo, 20000), 0) << read_file(err);
    EXPECT_EQ(read_file(out), headless.out);
    std::vector<int> end_window = read_shot(win_end), end_headless = read_shot(ref_end);
    ASSERT_FALSE(end_window.empty());
    EXPECT_TRUE(end_window == end_headless) << "the final screens differ";
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowTest, ::testing::Values(1, 2));

}  // namespace
