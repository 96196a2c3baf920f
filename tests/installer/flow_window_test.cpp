// The real qminst as a user runs it: in an SDL window on an Xvfb server of
// its own, driven by xdotool's real clicks and key presses, and closed the way
// a window manager closes it; and with no display at all. Skipped only when
// Xvfb is not installed, or the tests were built without libX11, which reads
// the window's pixels back.
#include "flow_test_util.h"
#include "flow_xvfb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#ifdef QMINST_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

using ui_test::read_file;
using ui_test::start_process;
using ui_test::wait_process;

const std::string QMINST = QMINST_BINARY_DIR "/qminst";

// Each test runs the program against a server of its own. The members are destroyed in reverse
// order, so the server stops before the tree holding its log and the drives goes away, and
// TearDown comes before both.
struct Window : ::testing::Test {
    TempTree tree;
    Xvfb xvfb;
    // Read by SetUp when it starts the server, so a derived fixture must change it in its
    // constructor.
    std::string screen_size = "1024x768x24";
    // Is -1 while there is no process to collect. A test sets it back to -1 after its own
    // wait_process, so that TearDown does not wait for a process already collected.
    pid_t program = -1;
    // The window's id as decimal text, the form xdotool prints and takes; the Xlib helpers turn it
    // into a number.
    std::string window;

    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body is not run, so nothing below is
        // prepared. TearDown still runs and finds program at -1.
        if (!have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
#ifndef QMINST_HAVE_X11
        GTEST_SKIP() << "built without libX11 (x11.pc not found): the window's pixels cannot be read back";
#endif
        make_distribution(tree, "a");
        tree.dir("c");
        tree.dir("d");
        // Only D: gets an AUTOEXEC.BAT. Its lower-case path line lets the installation test see
        // both the new directory put in front and the line turned to upper case.
        tree.write("d/AUTOEXEC.BAT", "@ECHO OFF\r\npath=c:\\dos\r\n");
        ASSERT_TRUE(xvfb.start(tree, screen_size)) << tree.read("xvfb.err");
    }
    void TearDown() override
    {
        // Still positive only when a test returned early, for example at a failed ASSERT, before
        // it had collected the program.
        if (program > 0) wait_process(program, 1000);
    }

    // Runs one xdotool command on the test's own display and returns its exit code, 0 on success.
    // The tests give key and type no window, so the keys go in as real keyboard input to whatever
    // has the focus.
    int xdotool(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {"xdotool"};
        all.insert(all.end(), args.begin(), args.end());
        return ui_test::run_process(all, {"DISPLAY=" + xvfb.display}, 15000).code;
    }

    // Starts the program with three directories of the tree as drives A:, C: and D:, then blocks
    // until its window exists and keeps the id for click, window_until and close_window. A test
    // may call it again once the earlier process has been collected.
    void start_qminst(const std::string& scale = "1")
    {
        program = start_process({QMINST, "--scale", scale, "--drive", "A=" + tree.path("a"), "--drive",
                                 "C=" + tree.path("c"), "--drive", "D=" + tree.path("d"), "--cd", "A:\\",
                                 "--last-dir", tree.path("last")},
                                {"DISPLAY=" + xvfb.display}, tree.path("out"), tree.path("err"));
        // With --sync the search waits until a window matches. The anchors in the pattern keep out
        // windows that merely have the name within a longer title.
        ui_test::ProcessRun found = ui_test::run_process(
            {"xdotool", "search", "--sync", "--name", "^qminst$"}, {"DISPLAY=" + xvfb.display}, 15000);
        ASSERT_EQ(found.code, 0) << tree.read("err");
        // The search prints one id to a line; the first is kept, without its line end.
        window = found.out.substr(0, found.out.find('\n'));
    }

    // The position is relative to the window's top left corner, so at scale 1 it is the program's
    // own pixel in its 640 x 350 screen. --sync holds the click back until the pointer has moved;
    // otherwise it could land at the old place.
    void click(int x, int y)
    {
        EXPECT_EQ(xdotool({"mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y), "click",
                           "1"}),
                  0);
    }

#ifdef QMINST_HAVE_X11
    // Waits until the window's pixels, read back as a screenshot, pass the
    // test; polls every 20 ms for up to 30 s.
    template <typename Test>
    bool window_until(Test test)
    {
        Display* d = XOpenDisplay(xvfb.display.c_str());
        if (d == nullptr) {
            ADD_FAILURE() << "cannot open the display " << xvfb.display;
            return false;
        }
        unsigned long id = std::stoul(window);
        bool seen = false;
        for (int i = 0; i < 1500 && !seen; ++i) {
            // Reads the whole 640 x 350 area at scale 1. A null image counts as not seen yet, and
            // the loop tries again.
            XImage* image = XGetImage(d, id, 0, 0, 640, 350, AllPlanes, ZPixmap);
            if (image != nullptr) {
                std::vector<uint32_t> rgb(640 * 350);
                for (int py = 0; py < 350; ++py) {
                    // The server's screen is 24 bits deep, so a pixel value is the packed red,
                    // green and blue that Shot::from_rgb is given, row after row.
                    for (int px = 0; px < 640; ++px) rgb[static_cast<size_t>(py * 640 + px)] = XGetPixel(image, px, py);
                }
                XDestroyImage(image);
                Shot s;
                s.from_rgb(rgb, 640, 350);
                seen = test(s);
            }
            // Sleeps only after a failed look, so a match returns at once.
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XCloseDisplay(d);
        return seen;
    }

    // Waits until the window shows the text in black on the grey panel.
    bool shows(int x, int y, const std::string& text, int fg = 0, int bg = 7)
    {
        return window_until([&](const Shot& s) { return s.text_at(x, y, text, fg, bg); });
    }

    // What a window manager sends when the user closes the window.
    void close_window()
    {
        Display* d = XOpenDisplay(xvfb.display.c_str());
        ASSERT_NE(d, nullptr);
        XEvent e = {};
        // The message follows the standard window manager protocol: type WM_PROTOCOLS, 32-bit
        // data, WM_DELETE_WINDOW first and a time second. It asks the program to close and leaves
        // its connection up, so the program can still clean up and choose its exit code.
        e.xclient.type = ClientMessage;
        e.xclient.window = std::stoul(window);
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window, which is the program. XCloseDisplay then flushes the queued request, so no
        // separate XFlush is needed.
        XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
        XCloseDisplay(d);
    }
#else
    // Never reached: SetUp skips. Nothing about the screen can be told.
    bool shows(int, int, const std::string&, int = 0, int = 7)
    {
        // AnInstallationByMouseAndKeyboard is compiled without libX11 too and calls shows, so the
        // name has to exist in that build.
        ADD_FAILURE() << "no libX11: the window cannot be read";
        return false;
    }
    void close_window() { ADD_FAILURE() << "no libX11: the window cannot be closed"; }
#endif
};

// Before each input the test waits for the screen that is to take it, because a key or click sent
// too early would go to the screen before. After the exit it compares the output and the installed
// files byte for byte.
TEST_F(Window, AnInstallationByMouseAndKeyboard)
{
    start_qminst();
    ASSERT_TRUE(shows(220, 70, "Welcome to Quillmar 3.0 !", 4)) << tree.read("err");
    click(240, 230);  // Install
    ASSERT_TRUE(shows(125, 80, "Please verify the location of the Source files"));
    click(320, 250);  // Target
    // White on blue means that the entry field is open and takes keys. The first typed character
    // replaces the whole default, so nothing has to be erased.
    ASSERT_TRUE(shows(322, 160, "C:\\QM", 15, 1));
    EXPECT_EQ(xdotool({"type", "--delay", "40", "d:\\qm"}), 0);
    EXPECT_EQ(xdotool({"key", "Return"}), 0);
    // Blue on grey means that the field has ended; the text typed in lower case is now in upper
    // case.
    ASSERT_TRUE(shows(322, 160, "D:\\QM", 1, 7));
    click(470, 250);  // Ok: the copy takes its nine seconds
    ASSERT_TRUE(shows(135, 140, "Would you like these changes made for you?"));
    EXPECT_EQ(xdotool({"key", "y"}), 0);
    ASSERT_TRUE(shows(180, 160, "Enter the Boot drive:"));
    EXPECT_EQ(xdotool({"type", "d"}), 0);
    EXPECT_EQ(xdotool({"key", "Return"}), 0);
    EXPECT_EQ(wait_process(program, 20000), 0) << tree.read("err");
    program = -1;
    EXPECT_EQ(tree.read("out"), "To use Quillmar, type 'QM' at any DOS prompt.\n\n"
                                "Changes have been made to the AUTOEXEC.BAT file.\n"
                                "Re-boot your system now to allow changes to take effect.\n\n");
    for (int row = 0; row < 9; ++row) {
        // In the order of the distribution: the row number also selects the expected contents in
        // distribution_bytes.
        static const char* const names[9] = {"QUILLMAR.EXE", "QMINST.EXE", "QUILLMAR.DOC", "QME.EXE", "ZOBIX.EXE",
                                             "VEXT.EXE",     "INFONOTE",   "ORDERFRM",     "ORDERFRM.DOD"};
        EXPECT_EQ(tree.read(std::string("d/QM/") + names[row]), distribution_bytes(row)) << names[row];
    }
    // The first line is kept, the new directory goes in front of the old path, and QM.BAT is added
    // as a last line without a line end.
    EXPECT_EQ(tree.read("d/AUTOEXEC.BAT"), "@ECHO OFF\r\nPATH D:\\QM;C:\\DOS\r\nQM.BAT");
    // The file as it was before the change, kept byte for byte.
    EXPECT_EQ(tree.read("d/AUTOEXEC.QM"), "@ECHO OFF\r\npath=c:\\dos\r\n");
    EXPECT_EQ(tree.read("d/QM/QUILLMAR.DAT").size(), 1404u);
    // The length 8 is given because the expected bytes end in a NUL, at which a plain literal
    // would stop.
    EXPECT_EQ(tree.read("d/QM/CONFIG.QM").substr(0, 8), std::string("30D:\\QM\0", 8));
    EXPECT_EQ(tree.read("last"), tree.path("d/QM") + "\n");
}

#ifdef QMINST_HAVE_X11
// Keys as the BIOS gives them: Alt + letter is an extended key, which the
// welcome screen and the entry field ignore; Ctrl + [ is Escape.
TEST_F(Window, AltLettersAreExtendedKeysAndCtrlBracketIsEscape)
{
    start_qminst();
    ASSERT_TRUE(shows(220, 70, "Welcome to Quillmar 3.0 !", 4)) << tree.read("err");
    EXPECT_EQ(xdotool({"key", "--delay", "40", "alt+i", "ctrl+bracketleft"}), 0);  // Install would ignore Escape
    EXPECT_EQ(wait_process(program, 5000), 0) << tree.read("err");
    program = -1;
    EXPECT_EQ(tree.read("out"), "");
    EXPECT_FALSE(tree.exists("c/QM"));

    start_qminst();
    ASSERT_TRUE(shows(220, 70, "Welcome to Quillmar 3.0 !", 4)) << tree.read("err");
    EXPECT_EQ(xdotool({"key", "i"}), 0);
    ASSERT_TRUE(shows(125, 80, "Please verify the location of the Source files"));
    EXPECT_EQ(xdotool({"key", "t"}), 0);
    ASSERT_TRUE(shows(322, 160, "C:\\QM", 15, 1));
    // Had an Alt key counted as typing, it would have replaced the fresh default and the field
    // would read X or 1. Return then ends the field with C:\QM unchanged.
    EXPECT_EQ(xdotool({"key", "--delay", "40", "alt+x", "alt+shift+x", "alt+1", "Return"}), 0);
    EXPECT_TRUE(shows(322, 160, "C:\\QM", 1, 7)) << "Alt typed into the field";
    close_window();
    // Closing the window gives code 1, while leaving by Escape above gave 0.
    EXPECT_EQ(wait_process(program, 5000), 1);
    program = -1;
}

// A message box brings the host's pointer over its button, so a click
// without moving the mouse closes it.
TEST_F(Window, AMessageBoxMovesThePointerOverItsButton)
{
    start_qminst();
    ASSERT_TRUE(shows(220, 70, "Welcome to Quillmar 3.0 !", 4)) << tree.read("err");
    click(240, 230);  // Install
    ASSERT_TRUE(shows(125, 80, "Please verify the location of the Source files"));
    click(320, 250);  // Target
    ASSERT_TRUE(shows(322, 160, "C:\\QM", 15, 1));
    EXPECT_EQ(xdotool({"type", "--delay", "40", "a:"}), 0);
    // The first Return ends the entry field; the second confirms the screen behind it, where the
    // target A: is refused.
    EXPECT_EQ(xdotool({"key", "--delay", "40", "Return", "Return"}), 0);
    const std::string text = "Target must be a hard drive.";
    // The text is centred on x = 317 with characters 8 pixels wide: 28 characters give 317 - 112 =
    // 205.
    ASSERT_TRUE(shows(317 - 4 * static_cast<int>(text.size()), 147, text));
    // The pointer was last put on Target at (320, 250). There is no mousemove here, so the click
    // reaches the box's button only if the program moved the pointer itself.
    EXPECT_EQ(xdotool({"click", "1"}), 0);
    EXPECT_TRUE(shows(130, 140, "Source drive/directory: ")) << "the box is still open";
    close_window();
    EXPECT_EQ(wait_process(program, 5000), 1);
    program = -1;
}

// A scale at which the window would not fit the display is lowered.
struct WindowOnASmallDisplay : Window {
    WindowOnASmallDisplay() { screen_size = "1280x1024x24"; }
};

// Scale 3 needs 1920 x 1050, more than 1280 x 1024 in both directions. Scale 2 needs 1280 x 700,
// which just fits the width.
TEST_F(WindowOnASmallDisplay, AScaleThatDoesNotFitIsLowered)
{
    start_qminst("3");
    // Gives the message up to 5 seconds (100 x 50 ms) to arrive in the error file.
    for (int i = 0; i < 100 && tree.read("err").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ui_test::ProcessRun geometry =
        ui_test::run_process({"xdotool", "getwindowgeometry", "--shell", window}, {"DISPLAY=" + xvfb.display});
    EXPECT_NE(geometry.out.find("WIDTH=1280\nHEIGHT=700\n"), std::string::npos) << geometry.out;
    EXPECT_EQ(tree.read("err"), "qminst: a window at scale 3 does not fit the display (1280 x 1024); scale 2 is used\n");
    close_window();
    EXPECT_EQ(wait_process(program, 5000), 1);
    program = -1;
}

TEST_F(Window, ClosingTheWindowDuringTheCopyEndsWithCodeOne)
{
    start_qminst();
    ASSERT_TRUE(shows(220, 70, "Welcome to Quillmar 3.0 !", 4)) << tree.read("err");
    EXPECT_EQ(xdotool({"key", "i"}), 0);
    ASSERT_TRUE(shows(125, 80, "Please verify the location of the Source files"));
    EXPECT_EQ(xdotool({"key", "Return"}), 0);
    const std::string row2 = "Installing C:\\QM\\QMINST.EXE ... ";
    // The line before it has 32 characters, so "Done." starts at 50 + 8 * 32 = 306.
    ASSERT_TRUE(shows(50 + 8 * static_cast<int>(row2.size()), 88, "Done."));  // the second file is in
    close_window();
    EXPECT_EQ(wait_process(program, 20000), 1) << tree.read("err");
    program = -1;
    EXPECT_EQ(tree.read("out"), "");
    EXPECT_NE(tree.read("err").find("the window was closed"), std::string::npos) << tree.read("err");
    static const char* const names[9] = {"QUILLMAR.EXE", "QMINST.EXE", "QUILLMAR.DOC", "QME.EXE", "ZOBIX.EXE",
                                         "VEXT.EXE",     "INFONOTE",   "ORDERFRM",     "ORDERFRM.DOD"};
    // The moment of closing varies, so any number from 2 to 8 is accepted, but a file that exists
    // must be whole.
    int copied = 0;
    for (int row = 0; row < 9; ++row) {
        std::string file = std::string("c/QM/") + names[row];
        if (!tree.exists(file)) continue;
        ++copied;
        EXPECT_EQ(tree.read(file), distribution_bytes(row)) << file << " is a partial copy";
    }
    EXPECT_GE(copied, 2);
    EXPECT_LT(copied, 9);
    EXPECT_FALSE(tree.exists("c/QM/QM.BAT"));
    // The source directory is recorded here; a finished installation records the target instead.
    EXPECT_EQ(tree.read("last"), tree.path("a") + "\n");
}

// A large file shows its copy screen while it is copied, with both bars
// drawn as it goes; closing the window mid-file stops the copy there and
// removes the part copied.
TEST_F(Window, ALargeFileShowsItsCopyScreenAndStopsWhenClosed)
{
    const off_t large = off_t{1536} << 20;  // sparse: it costs no disk
    // Lengthens the existing file to 1.5 GiB of mostly zeros, so that the copy lasts long enough
    // to be seen and interrupted.
    ASSERT_EQ(truncate(tree.path("a/QUILLMAR.EXE").c_str(), large), 0);
    start_qminst();
    ASSERT_TRUE(shows(220, 70, "Welcome to Quillmar 3.0 !", 4)) << tree.read("err");
    EXPECT_EQ(xdotool({"key", "i"}), 0);
    ASSERT_TRUE(shows(125, 80, "Please verify the location of the Source files"));
    EXPECT_EQ(xdotool({"key", "Return"}), 0);
    // The line, a File bar on its way and the Total bar past its figure.
    ASSERT_TRUE(window_until([](const Shot& s) {
        // "Installing " is 11 characters, so the path starts at 50 + 88 = 138. The File bar is
        // blue at its left end and still grey at x = 544, while the Total bar is already blue
        // there.
        return s.text_at(50, 70, "Installing ", 0, 7) && s.text_at(138, 70, "C:\\QM\\QUILLMAR.EXE", 1, 7) &&
               s.at(142, 255) == 1 && s.at(544, 255) == 7 && s.at(544, 270) == 1;
    })) << tree.read("err");
    EXPECT_FALSE(tree.exists("c/QM/QUILLMAR.EXE")) << "a file on its way has no name yet";
    close_window();
    EXPECT_EQ(wait_process(program, 20000), 1) << tree.read("err");
    program = -1;
    EXPECT_NE(tree.read("err").find("the window was closed"), std::string::npos);
    EXPECT_FALSE(tree.exists("c/QM/QUILLMAR.EXE")) << "the partial copy is left";
    EXPECT_EQ(tree.read("out"), "");
}

TEST_F(Window, ClosingTheWelcomeScreenEndsWithCodeOne)
{
    start_qminst();
    ASSERT_TRUE(shows(220, 70, "Welcome to Quillmar 3.0 !", 4)) << tree.read("err");
    close_window();
    EXPECT_EQ(wait_process(program, 20000), 1) << tree.read("err");
    program = -1;
    EXPECT_EQ(tree.read("out"), "");
    EXPECT_FALSE(tree.exists("c/QM"));
}
#endif

// Needs no server, so it does not use the Window fixture.
TEST(NoDisplay, TheRefusalTextAndCodeOne)
{
    TempTree tree;
    make_distribution(tree, "a");
    tree.dir("c");
    // The environment entries here are bare names without a value: those variables are taken away,
    // so SDL can find neither an X nor a Wayland display, nor be told to use another driver.
    pid_t pid = start_process({QMINST, "--drive", "A=" + tree.path("a"), "--drive", "C=" + tree.path("c"), "--cd",
                               "A:\\"},
                              {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, tree.path("out"), tree.path("err"));
    EXPECT_EQ(wait_process(pid, 20000), 1);
    EXPECT_EQ(tree.read("out"),
              "\nQuillmar 3.0 requires a graphics adapter with at least\n"
              "640 X 350 EGA/VGA resolution. It has been determined that\n"
              "the current system will not support this requirement.\n\n"
              "It is suggested that the latest text version of Quillmar\n"
              "be used instead.\n\n");
    EXPECT_EQ(tree.read("err"), "qminst: no display was found (DISPLAY is not set); qminst --headless --script FILE "
                                "runs without a display\n");
    EXPECT_FALSE(tree.exists("c/QM"));
}

}  // namespace
