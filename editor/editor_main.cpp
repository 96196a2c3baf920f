// Start-up in the fixed order, the key loop, and the normal end. Nothing runs
// between keys: every command reads what more it needs itself.
#include "editor_main.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "keymap.h"
#include "line_store.h"
#include "load_save.h"
#include "screen.h"
#include "text_encoding.h"

bool is_text_option(const char* arg) {
    return std::strcmp(arg, "--unix") == 0 || std::strcmp(arg, "-u") == 0 ||
           std::strcmp(arg, "--utf8") == 0;
}

int qme_run(int argc, char** argv) {
    editor_state_reset();
    int first = 1;
    for (; first < argc && is_text_option(argv[first]); ++first) {
        if (std::strcmp(argv[first], "--utf8") == 0)
            editor.utf8_text = 1;
        else
            editor.unix_lines = 1;
    }
    editor.start_cursor_shape = set_cursor_shape(0);
    start_screen();
    if (first < argc) {
        std::snprintf(editor.file_name, sizeof editor.file_name, "%s", argv[first]);
    } else {
        prompt_reply("Enter filename: ", editor.load_name, REPLY_SIZE);
        name_from_reply(editor.file_name, sizeof editor.file_name, editor.load_name);
    }
    if (!editor.file_name[0]) {
        clear_whole_screen();
        return 1;
    }
    load_file();
    while (!editor.exit_requested && !input_ended() && !records_ran_out()) dispatch_key(read_key());
    // The terminal went away, or memory for the lines did: a changed text is
    // kept, an unsaved new file goes.
    if (!editor.exit_requested && records_ran_out()) {
        emergency_save();
        static char note[2 * NAME_SIZE];
        std::snprintf(note, sizeof note, "qme: out of memory for the text%s%s",
                      editor.exit_note ? "; " : "", editor.exit_note ? editor.exit_note + 5 : "");
        editor.exit_note = note;
        editor.exit_code = 1;
    } else if (!editor.exit_requested && console.input_closed) {
        emergency_save();
    }
    if (editor.exit_code != 0 || !editor.exit_requested) return editor.exit_code;
    leave_screen();
    return 0;
}
