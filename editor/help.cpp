// The table stands as its screen rows, two commands to a row.
#include "help.h"

#include "screen.h"

namespace {

constexpr int HELP_COL = 10;
constexpr int HELP_FIRST_ROW = 3;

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

}  // namespace

void show_help() {
    clear_text_rows(BLACK, LIGHT_GREY);
    draw_panel(help_lines, sizeof help_lines / sizeof help_lines[0], HELP_COL, HELP_FIRST_ROW);
    press_any_key("Press any key...");
    redraw_window();
}
