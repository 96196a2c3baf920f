// Replaces every "the" by "THE THE" (Ctrl-Q A, answer A) in a generated DOS
// text of N lines, then undoes and redoes the replace twice; reports the
// time of each and the process's peak memory (VmHWM) after the load and
// after each command, beside the file's size. Three texts: the word twice on
// every line; on every other line only; on every line with every line made a
// record before the replace (as a text edited throughout would be).
// Each size runs in a process of its own, so that each peak is its own.
// The undo and the redo should cost about what the replace costs, growing
// with the lines; the history should hold no more than what changed.
// Run by hand: build/qme_undo_replace [LINES ...]   (40000 160000 1000000)
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "editing.h"
#include "editor_main.h"
#include "editor_state.h"
#include "line_store.h"
#include "load_save.h"
#include "replace.h"
#include "step_timing.h"
#include "undo_history.h"
#include "test_hooks.h"

namespace {

// The peak resident set so far, in KiB.
long peak_kib() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(status);
    return kib;
}

enum class Shape { EveryLine, EveryOtherLine, Records };
const char* const shape_names[] = {"every line", "every other", "records"};

bool make_file(char* path, long lines, Shape shape, long* bytes) {
    int fd = mkstemp(path);
    if (fd < 0) return false;
    FILE* out = fdopen(fd, "wb");
    for (long i = 1; i <= lines; ++i) {
        const char* word = shape == Shape::EveryOtherLine && i % 2 == 0 ? "a" : "the";
        std::fprintf(out, "%07ld: %s quick brown fox\tjumps over %s lazy dog%s", i, word, word, i < lines ? "\r\n" : "");
    }
    *bytes = std::ftell(out);
    return std::fclose(out) == 0;
}

// A digest of the text (FNV-1a over every line's 160 columns), and in *lines
// its lines: a copy would weigh on the peaks measured.
uint64_t text_now(long* lines = nullptr) {
    uint64_t hash = 1469598103934665603u;
    uint8_t scratch[LINE_WIDTH];
    long count = 0;
    LineSpot spot = spot_of(editor.first_line);
    do {
        const uint8_t* text = spot_text(spot, scratch);
        for (int i = 0; i < LINE_WIDTH; ++i) hash = (hash ^ text[i]) * 1099511628211u;
        ++count;
    } while (spot_next(&spot));
    if (lines) *lines = count;
    return hash;
}

// The first line holds the replacement.
bool first_line_replaced() { return std::memcmp(editor.first_line->text + 9, "THE THE quick", 13) == 0; }

int run_size(long lines, Shape shape) {
    char path[] = "/tmp/qme-bench-XXXXXX";
    long bytes = 0;
    if (!make_file(path, lines, shape, &bytes)) return 1;
    console_reset_queue();
    reset_editor();
    std::snprintf(editor.file_name, sizeof editor.file_name, "%s", path);
    load_file();
    if (shape == Shape::Records) expand_all_lines();
    long loaded = peak_kib();
    long lines_before = 0, lines_after = 0;
    uint64_t before = text_now(&lines_before);
    const char keys[] = "the\rTHE THE\ra ";
    push_keys(reinterpret_cast<const uint8_t*>(keys), static_cast<int>(std::strlen(keys)));
    double replacing = timed(replace_prompt);
    long replaced = peak_kib();
    uint64_t after = text_now(&lines_after);
    bool failed = after == before || lines_after != lines_before || !first_line_replaced();
    double undoing = timed(undo_last_step);
    long undone = peak_kib();
    failed |= text_now() != before;
    double redoing = timed(redo_last_step);
    long redone = peak_kib();
    failed |= text_now() != after;
    double undoing_again = timed(undo_last_step);
    failed |= text_now() != before;
    double redoing_again = timed(redo_last_step);
    failed |= text_now() != after;
    std::printf("%-11s %9ld %9.1f | %9.1f %9.1f %9.1f %9.1f %9.1f | %9.1f %9.1f %9.1f %9.1f | %6.2f%s\n",
                shape_names[static_cast<int>(shape)], lines,
                bytes / 1048576.0, replacing * 1e3, undoing * 1e3, redoing * 1e3, undoing_again * 1e3,
                redoing_again * 1e3, loaded / 1024.0, replaced / 1024.0, undone / 1024.0, redone / 1024.0,
                (replaced - loaded) * 1024.0 / static_cast<double>(bytes), failed ? "  FAILED" : "");
    std::fflush(stdout);
    unlink(path);
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
    if (sizes.empty()) sizes = {40000, 160000, 1000000};
    std::printf("replace \"the\" by \"THE THE\" over every line, undo, redo, undo, redo\n");
    std::printf("%-11s %9s %9s | %9s %9s %9s %9s %9s | %9s %9s %9s %9s | %6s\n", "text", "lines", "MiB", "replace", "undo",
                "redo", "undo", "redo", "peak load", "replaced", "undone", "redone", "x file");
    std::printf("%-11s %9s %9s | %9s %9s %9s %9s %9s | %9s %9s %9s %9s | %6s\n", "", "", "", "ms", "ms", "ms", "ms", "ms",
                "MiB", "MiB", "MiB", "MiB", "");
    std::fflush(stdout);
    int failures = 0;
    for (Shape shape : {Shape::EveryLine, Shape::EveryOtherLine, Shape::Records})
        for (long lines : sizes) {
            if (lines < 1) return 2;
            pid_t child = fork();
            if (child == 0) _exit(run_size(lines, shape));
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
        }
    return failures ? 1 : 0;
}
