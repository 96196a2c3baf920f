// Times find and go to line on a text of 1,000,000 lines: a find whose only
// match is on the last line, and a go to line 1,000,000, each from line 1.
// Both walk the whole list, so each should answer well under a second.
// Run by hand: build/bench/qme_find_goto [lines]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "find.h"
#include "goto_marker.h"
#include "editor_main.h"
#include "editor_state.h"
#include "line_store.h"
#include "window.h"
#include "test_hooks.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A text of full-looking lines with a tab, the last one holding the match.
void build_text(long lines) {
    LineNode* last = nullptr;
    for (long i = 0; i < lines; ++i) {
        TextLine* line = new_blank_line(true);
        int n = std::snprintf(reinterpret_cast<char*>(line->text), LINE_WIDTH, "Line %07ld", i + 1);
        line->text[n] = ' ';
        std::memset(line->text + 16, TAB_FILL, 8);
        std::memcpy(line->text + 24, "of the benchmark text, with a tab and some words", 48);
        if (i == lines - 1) std::memcpy(line->text + 100, "Needle", 6);
        append_line(&last, line);
    }
    editor.first_line = list_head();
    editor.file_loaded = 1;
}

void back_to_the_start() {
    window_to_column(0);
    window_place(editor.first_line, 0, TEXT_TOP);
}

}  // namespace

int main(int argc, char** argv) {
    long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    if (lines < 1) return 1;
    console_reset_queue();
    reset_editor();
    build_text(lines);

    std::snprintf(editor.find_text, sizeof editor.find_text, "NEEDLE");
    back_to_the_start();
    auto start = std::chrono::steady_clock::now();
    find_next();
    double find_time = seconds_since(start);
    long found_on = editor.cursor_row + editor.top_line_index - 1;

    back_to_the_start();
    start = std::chrono::steady_clock::now();
    goto_line(lines);
    double goto_time = seconds_since(start);
    long went_to = editor.cursor_row + editor.top_line_index - 1;

    std::printf("lines            %ld\n", live_line_count());
    std::printf("find, last line  %.3f s%s\n", find_time, found_on == lines ? "" : "  WRONG LINE");
    std::printf("goto last line   %.3f s%s\n", goto_time, went_to == lines ? "" : "  WRONG LINE");
    return 0;
}
