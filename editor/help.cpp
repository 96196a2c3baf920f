// The table stands as its screen rows, two commands to a row.
#include "help.h"

#include <cstddef>

#include "console/console.h"
#include "console/key_codes.h"
#include "screen.h"

namespace {

constexpr int HELP_COL = 10;
constexpr int HELP_FIRST_ROW = 3;

// What a newcomer needs before any table, on the row above either page: how
// to get out, how to save, and why typing overwrites.
const char* const first_steps = "Esc leaves (asks to save). F2 saves. Starts in overwrite; Ins switches.";

const char* const help_lines[] = {
    "Block begin ...... F5                Find next ........ Alt-N",
    "                   ^KB                                  ^L",
    "Block copy ....... F9                Goto beg file .... ^PgUp",
    "                   ^KC               Goto beg line .... Home",
    "Block delete ..... F8                Goto end file .... ^PgDn",
    "                   ^KY               Goto end line .... End",
    "Block end ........ F6                Goto line ........ F4",
    "                   ^KK                                  ^QI",
    "Block hide ....... F7                Goto marker ...... ^Q(1-4)",
    "                   ^KH               Help ............. F1",
    "Block move ....... F10               Insert line ...... ^N",
    "                   ^KV               Literal .......... ^P",
    "Delete line ...... ^Y                Load file ........ F3",
    "Delete to eol .... ^E                Read in file ..... Alt-R",
    "                   ^QY                                  ^KR",
    "Exit ............. ESC               Save file ........ F2",
    "                   ^KQ                                  ^KS",
    "Exit w/save ...... ^KD               Set marker ....... ^K(1-4)",
    "                   ^KX               Undo line ........ ^U",
    "Find ............. Alt-F             Write to file .... Alt-W",
    "                   ^QF                                  ^KW",
};

// The keys that the first page leaves out, in the same columns, one command
// to a line and in the order of their names.
const char* const more_help_lines[] = {
    "Find and replace . ^QA",
    "Goto beg file .... ^Home",
    "Goto end file .... ^End",
    "Redo ............. Alt-Y",
    "Undo ............. Alt-U",
    "Word left ........ ^Left",
    "Word right ....... ^Right",
};
// Below them, after a blank row: the mouse, which is no key.
const char* const mouse_note[] = {
    "With --mouse (-m): a click puts the cursor on the character, a click",
    "on a label of the key row acts as its key; the wheel scrolls 3 lines.",
};

template <size_t N>
void show_page(const char* const (&lines)[N], const char* const* note = nullptr, int note_lines = 0) {
    clear_text_rows(BLACK, LIGHT_GREY);
    draw_panel(&first_steps, 1, HELP_COL, HELP_FIRST_ROW - 1);
    draw_panel(lines, N, HELP_COL, HELP_FIRST_ROW);
    if (note) draw_panel(note, note_lines, HELP_COL, HELP_FIRST_ROW + static_cast<int>(N) + 1);
    show_message("Press any key...");
}

}  // namespace

void show_help() {
    show_page(help_lines);
    // Any key closes a page, read whole; PgDn on the first turns to the second.
    if (read_key() == KEY_EXTENDED && read_key() == SCAN_PGDN) {
        show_page(more_help_lines, mouse_note, sizeof mouse_note / sizeof mouse_note[0]);
        read_key_whole();
    }
    mark_status(1);
    mark_window();
}
