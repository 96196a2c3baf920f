// An X server of a test's own for the real qminst's window: Xvfb picks a free
// display number itself (-displayfd) and stops with the test. Tests that need
// it are skipped only when Xvfb is not installed.
#pragma once

#include "dos_test_util.h"
#include "ui_test_support.h"

#include <string>

inline bool have_program(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

struct Xvfb {
    pid_t pid = -1;
    std::string display;
    bool start(const TempTree& tree, const std::string& screen_size = "1024x768x24")
    {
        std::string number = tree.path("xvfb.display");
        pid = ui_test::start_process({"Xvfb", "-displayfd", "1", "-screen", "0", screen_size, "-nolisten", "tcp"}, {},
                                     number, tree.path("xvfb.err"));
        for (int i = 0; i < 500 && pid > 0; ++i) {
            std::string text = ui_test::read_file(number);
            if (!text.empty() && text.back() == '\n') {
                display = ":" + text.substr(0, text.size() - 1);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    ~Xvfb()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            ui_test::wait_process(pid, 5000);
        }
    }
};
