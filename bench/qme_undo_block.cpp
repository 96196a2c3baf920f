// Deletes a block of 500,000 lines from the middle of a loaded file of
// 1,000,000 lines, then undoes and redoes the delete, and reports the time of
// each and the memory the process holds (resident set) after each: with the
// lines packed as the load leaves them, and with every line made a record.
// The history keeps the detached lines, so an undo should add no memory.
// Run by hand: build/qme_undo_block [lines] [block]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "blocks.h"
#include "console/console.h"
#include "editing.h"
#include "editor_main.h"
#include "editor_state.h"
#include "goto_marker.h"
#include "line_store.h"
#include "load_save.h"
#include "step_timing.h"
#include "undo_history.h"
#include "test_hooks.h"

namespace {

long resident_kib() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool make_file(char* path, long lines) {
    int fd = mkstemp(path);
    if (fd < 0) return false;
    FILE* out = fdopen(fd, "wb");
    for (long i = 1; i <= lines; ++i) std::fprintf(out, "Line %07ld of the benchmark text\twith a tab\r\n", i);
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    long block = argc > 2 ? std::atol(argv[2]) : 500000;
    if (lines < 3 || block < 1 || block > lines - 2) return 1;
    char path[] = "/tmp/qme-bench-XXXXXX";
    if (!make_file(path, lines)) return 1;
    std::printf("%ld lines, a block of %ld deleted, undone, redone\n", lines, block);
    std::printf("%-8s %11s %11s %11s %11s | %12s %12s %12s %12s\n", "lines", "delete", "undo", "redo", "undo",
                "RSS loaded", "deleted", "undone", "redone");
    bool failed = false;
    for (bool records : {false, true}) {
        console_reset_queue();
        reset_editor();
        std::snprintf(editor.file_name, sizeof editor.file_name, "%s", path);
        load_file();
        if (records) expand_all_lines();
        long first = (lines - block) / 2 + 1;
        goto_line(first);
        mark_block_begin();
        goto_line(first + block - 1);
        mark_block_end();
        long loaded = resident_kib();
        long total = live_line_count();  // the line after the last line end too
        const uint8_t yes = 'Y';
        push_keys(&yes, 1);
        double deleting = timed(delete_block);
        long deleted = resident_kib();
        std::fprintf(stderr, "live %ld marked %d steps %ld\n", live_line_count(), editor.block_marked, undo_steps_held());
        failed |= live_line_count() != total - block;
        double undoing = timed(undo_last_step);
        long undone = resident_kib();
        failed |= live_line_count() != total || !editor.block_marked;
        double redoing = timed(redo_last_step);
        long redone = resident_kib();
        failed |= live_line_count() != total - block;
        double undoing_again = timed(undo_last_step);
        failed |= live_line_count() != total;
        std::printf("%-8s %8.3f ms %8.3f ms %8.3f ms %8.3f ms | %8ld KiB %8ld KiB %8ld KiB %8ld KiB%s\n",
                    records ? "records" : "packed", deleting * 1e3, undoing * 1e3, redoing * 1e3, undoing_again * 1e3, loaded, deleted,
                    undone, redone, failed ? "  FAILED" : "");
    }
    unlink(path);
    return failed ? 1 : 0;
}
