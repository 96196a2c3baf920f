// Loads and saves a generated file of 1,000,000 lines through the editor's
// own load and save, and reports the time of each and the memory per line.
// Run by hand: build/bench/qme_load_save [lines]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "file_io.h"
#include "line_store.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peak_kib() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    char path[] = "/tmp/qme-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return 1;
    FILE* out = fdopen(fd, "wb");
    for (long i = 0; i < lines; ++i)
        std::fprintf(out, "Line %07ld\tof the benchmark text, with a tab and some words.\r\n", i);
    std::fclose(out);

    long before = peak_kib();
    console_reset_queue();
    editor_state_reset();
    std::snprintf(editor.file_name, sizeof editor.file_name, "%s", path);
    auto start = std::chrono::steady_clock::now();
    load_file();
    double load_time = seconds_since(start);
    long after = peak_kib();

    editor.changed = 1;
    start = std::chrono::steady_clock::now();
    int saved = save_file();
    double save_time = seconds_since(start);

    std::printf("lines            %ld\n", live_line_count());
    std::printf("load             %.3f s\n", load_time);
    std::printf("save (fsync)     %.3f s%s\n", save_time, saved == 0 ? "" : "  FAILED");
    std::printf("memory per line  %.1f bytes (record %zu)\n",
                (after - before) * 1024.0 / static_cast<double>(live_line_count()), sizeof(TextLine));
    unlink(path);
    return 0;
}
