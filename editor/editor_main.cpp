// Start-up in the fixed order, the key loop, and the normal end. Nothing runs
// between keys but, with --fit, the layout after a resize: every command
// reads what more it needs itself.
#include "editor_main.h"

#include <cstdio>
#include <string>

#include "command_line.h"
#include "console/console.h"
#include "cursor.h"
#include "journal.h"
#include "keymap.h"
#include "editor_state.h"
#include "line_store.h"
#include "load_save.h"
#include "screen.h"
#include "file_characters.h"
#include "undo_history.h"
#include "window.h"

void follow_host_size() {
    if (editor.fit_window && console_take_resize()) fit_screen(true);
}

void reset_editor() {
    undo_forget();
    editor_state_reset();
    window_start();
}

int qme_run(int argc, char** argv) {
    reset_editor();
    CommandLine line = parse_command_line(argc, argv);
    console_before_wait = journal_before_wait;
    editor.format = line.format;
    editor.fit_window = line.fit_window;
    editor.start_cursor_shape = set_cursor_shape(0);
    if (line.mouse) console_use_mouse();
    if (editor.fit_window) fit_screen(false);
    start_screen();
    if (line.file) {
        std::snprintf(editor.file_name, sizeof editor.file_name, "%s", line.file);
    } else {
        prompt_reply("Enter filename: ", editor.load_name, REPLY_SIZE);
        name_from_reply(editor.file_name, sizeof editor.file_name, editor.load_name);
    }
    if (!editor.file_name[0]) {
        clear_screen();
        return 1;
    }
    load_file();
    renew_undo_copy(false);  // of the first line, where the load put the cursor
    return run_key_loop();
}

int run_key_loop() {
    while (!editor.exit_requested && !records_ran_out()) {
        follow_host_size();
        redisplay();  // what the load or the last resize marked
        journal_between_keys();
        if (input_ended()) break;
        // A resize that came while the loop waited for a key is laid out at once.
        if (editor.fit_window && !wait_key_or_resize()) continue;
        dispatch_key(read_key());
    }
    // The terminal went away, or memory for the lines did: a changed text is
    // kept, an unsaved new file goes.
    if (!editor.exit_requested && records_ran_out()) {
        emergency_save();
        static std::string note;
        note = std::string("out of memory for the text") + (editor.exit_note ? "; " : "") +
               (editor.exit_note ? editor.exit_note : "");
        editor.exit_note = note.c_str();
        editor.exit_code = 1;
    } else if (!editor.exit_requested && console.input_closed) {
        emergency_save();
    }
    // Left as the user chose: the journal goes. Ended otherwise: it stays
    // for the next editor of the file, beside any emergency copy.
    journal_end(!editor.exit_requested || editor.exit_code != 0);
    if (editor.exit_code != 0 || !editor.exit_requested) return editor.exit_code;
    leave_screen();
    return 0;
}
