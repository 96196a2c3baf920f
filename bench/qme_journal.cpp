// The journal's cost on a generated DOS text of N lines (1,000,000 by
// default), each figure with the journal and without it (a state folder that
// cannot be made): the load, a key typed at the last line (characters and
// Enter, each a step of its own, as the key loop runs it), and a replace of
// "the" by "THE THE" over every line, with the journal's growth beside the
// new text of the lines it changed. Each measure runs in a process of its
// own, the two ways taking turns; the figures are medians.
// Run by hand: build/qme_journal [LINES [RUNS]]
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_codes.h"
#include "editor_main.h"
#include "editor_state.h"
#include "keymap.h"
#include "load_save.h"
#include "step_timing.h"

namespace {

bool make_file(const std::string& path, long lines, long* bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    for (long i = 1; i <= lines; ++i)
        std::fprintf(out, "%07ld: the quick brown fox\tjumps over the lazy dog%s", i, i < lines ? "\r\n" : "");
    *bytes = std::ftell(out);
    return std::fclose(out) == 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The bytes of the state folder's journals.
long journal_bytes(const std::string& state) {
    std::string command = "cat " + state + "/qme/*.journal 2>/dev/null | wc -c";
    FILE* pipe = popen(command.c_str(), "r");
    long bytes = 0;
    if (pipe) {
        if (std::fscanf(pipe, "%ld", &bytes) != 1) bytes = 0;
        pclose(pipe);
    }
    return bytes;
}

void keys(const char* text) { push_keys(reinterpret_cast<const uint8_t*>(text), static_cast<int>(std::strlen(text))); }

void run_keys() {
    while (!input_ended()) dispatch_key(read_key());
}

struct Figures {
    double load_ms = 0, key_ms = 0, key_max_ms = 0, replace_ms = 0;
    long journal_replace = 0;
};

// One run, in its own process: the figures through a pipe.
Figures measure(const std::string& file, const std::string& state) {
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    console_reset_queue();
    reset_editor();
    std::snprintf(editor.file_name, sizeof editor.file_name, "%s", file.c_str());
    Figures f;
    auto start = std::chrono::steady_clock::now();
    load_file();
    f.load_ms = seconds_since(start) * 1e3;
    // To the last line, then keys one at a time there.
    const uint8_t to_end[] = {KEY_EXTENDED, SCAN_CTRL_END};
    push_keys(to_end, 2);
    run_keys();
    std::vector<double> times;
    for (int i = 0; i < 400; ++i) {
        const char* key = i % 20 == 19 ? "\r" : "k";
        keys(key);
        auto at = std::chrono::steady_clock::now();
        dispatch_key(read_key());
        times.push_back(seconds_since(at) * 1e3);
    }
    f.key_ms = median(times);
    f.key_max_ms = *std::max_element(times.begin(), times.end());
    // Back to the top, and the replace over every line.
    const uint8_t to_top[] = {KEY_EXTENDED, SCAN_CTRL_HOME};
    push_keys(to_top, 2);
    run_keys();
    long before = journal_bytes(state);
    keys("\x11" "Athe\rTHE THE\ra ");
    start = std::chrono::steady_clock::now();
    run_keys();
    f.replace_ms = seconds_since(start) * 1e3;
    f.journal_replace = journal_bytes(state) - before;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    char folder[] = "/tmp/qme-bench-journal-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    std::string file = std::string(folder) + "/big.txt";
    long bytes = 0;
    if (!make_file(file, lines, &bytes)) return 1;
    // Where no state folder can be made: no journal.
    std::string blocked = std::string(folder) + "/not-a-folder";
    FILE* in_the_way = std::fopen(blocked.c_str(), "w");
    if (in_the_way) std::fclose(in_the_way);
    std::vector<double> load[2], key[2], key_max[2], replace[2];
    long journal_replace = 0;
    for (int run = 0; run < runs; ++run) {
        for (int with = 0; with < 2; ++with) {
            std::string state = with ? std::string(folder) + "/state" : blocked;
            std::system(("rm -rf " + std::string(folder) + "/state").c_str());
            int channel[2];
            if (pipe(channel) != 0) return 1;
            pid_t child = fork();
            if (child == 0) {
                close(channel[0]);
                Figures f = measure(file, state);
                if (write(channel[1], &f, sizeof f) != sizeof f) _exit(1);
                _exit(0);
            }
            close(channel[1]);
            Figures f;
            bool read_all = read(channel[0], &f, sizeof f) == sizeof f;
            close(channel[0]);
            int status = 0;
            waitpid(child, &status, 0);
            if (!read_all) return 1;
            load[with].push_back(f.load_ms);
            key[with].push_back(f.key_ms);
            key_max[with].push_back(f.key_max_ms);
            replace[with].push_back(f.replace_ms);
            if (with) journal_replace = f.journal_replace;
        }
    }
    // The replace gives every line "THE THE" for "the" twice: 8 bytes more a line.
    long new_text = bytes + 8 * lines;
    std::printf("%ld lines, %ld bytes; %d runs of each, taking turns (medians)\n", lines, bytes, runs);
    std::printf("%-34s %12s %12s %8s\n", "", "no journal", "journal", "ratio");
    auto row = [](const char* what, std::vector<double>* v) {
        double a = median(v[0]), b = median(v[1]);
        std::printf("%-34s %9.1f us %9.1f us %7.3fx\n", what, a * 1e3, b * 1e3, b / a);
    };
    row("load", load);
    row("a key at the last line (median)", key);
    row("a key at the last line (slowest)", key_max);
    row("replace over every line", replace);
    std::printf("journal of the replace: %ld bytes, new text of the changed lines %ld bytes: %.2fx\n",
                journal_replace, new_text, static_cast<double>(journal_replace) / static_cast<double>(new_text));
    std::system(("rm -rf " + std::string(folder)).c_str());
    return 0;
}
