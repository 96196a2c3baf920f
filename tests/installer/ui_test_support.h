// Shared set-up of the toolkit tests: a headless screen, an optional mouse,
// the default colours, and a script of input for the widget under test.
// Everything runs on the virtual clock, so no test waits in real time.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "installer_state.h"
#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/mouse.h"
#include "ui/mouse_driver.h"
#include "ui/png_file.h"
#include "ui/script.h"

namespace ui_test {

// Opens a headless screen with `script_text` as its input; with_mouse loads
// the mouse driver and runs mouse_init as the installer does.
inline void start_headless(const std::string& script_text, bool with_mouse = true) {
    host.options = default_host_options();
    host.options.headless = true;
    host.options.no_mouse = !with_mouse;
    ASSERT_EQ(graphics_open(), 0);
    std::string error;
    ASSERT_EQ(script_parse(script_text, script, error), 0) << error;
    memset(&installer, 0, sizeof installer);
    installer.mouse_present = static_cast<int16_t>(mouse_init());
    set_default_colours();
}

// Fills the whole screen with a pattern of all sixteen colours, so that any
// pixel a widget leaves changed stands out.
inline void paint_noise() {
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) screen.pixels[y][x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
}

// A screenshot read back as palette indices (-1 for a colour not in the
// palette); empty when the file cannot be read.
inline std::vector<int> read_shot(const std::string& path, int* width = nullptr, int* height = nullptr) {
    std::vector<uint32_t> rgb(2000 * 2000);
    int w = 0, h = 0;
    if (png_read_rgb(path.c_str(), rgb.data(), static_cast<int>(rgb.size()), &w, &h) != 0) return {};
    std::vector<int> out(static_cast<size_t>(w * h), -1);
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 16; ++c)
            if (rgb[static_cast<size_t>(i)] == EGA_PALETTE[c]) out[static_cast<size_t>(i)] = c;
    if (width) *width = w;
    if (height) *height = h;
    return out;
}

inline int shot_pixel(const std::vector<int>& shot, int x, int y) {
    return shot[static_cast<size_t>(y * SCREEN_WIDTH + x)];
}

// A file in a folder of this test process's own (test programs run side by
// side), removed when the process ends.
inline std::string temp_path(const std::string& name) {
    static std::string dir = [] {
        static std::string made = ::testing::TempDir() + "qminst_ui_XXXXXX";
        if (!mkdtemp(made.data())) return ::testing::TempDir();  // nothing of ours to remove then
        atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return made;
    }();
    return dir + "/" + name;
}

struct ProcessRun {
    int code;  // exit code; -1 when it had to be killed or could not start
    std::string out, err;
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Starts a program, environment changed by `env` ("NAME=value" sets, "NAME"
// unsets), and returns immediately with its pid; output goes to the files.
// The stop signals have their default actions in it, whatever the test
// runner ignores, so that a test's signal reaches the program as a user's.
inline pid_t start_process(const std::vector<std::string>& args, const std::vector<std::string>& env,
                           const std::string& out_file, const std::string& err_file) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) signal(sig, SIG_DFL);
    for (const std::string& e : env) {
        size_t eq = e.find('=');
        if (eq == std::string::npos) unsetenv(e.c_str());
        else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Waits for a started process; kills it (by its pid) after timeout_ms.
inline int wait_process(pid_t pid, int timeout_ms) {
    for (int waited = 0;; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (waited >= timeout_ms) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

inline ProcessRun run_process(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                              int timeout_ms = 20000) {
    std::string out = temp_path("process_out.txt"), err = temp_path("process_err.txt");
    pid_t pid = start_process(args, env, out, err);
    ProcessRun r;
    r.code = pid > 0 ? wait_process(pid, timeout_ms) : -1;
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

class Headless : public ::testing::Test {
protected:
    void TearDown() override {
        graphics_close();
        script_clear();
    }
};

}  // namespace ui_test
