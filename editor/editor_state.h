// The editor's one global state, grouped by the module that changes each
// field; other modules only read them. reset_editor (editor_main.h) gives
// them all their start-up values.
#pragma once

#include "line_store.h"
#include "text_format.h"

constexpr int NAME_SIZE = 4096;   // file names given on the command line are used whole
constexpr int REPLY_SIZE = 80;    // prompt replies: 79 characters and the terminator

struct EditorState {
    // The file and its modes: the options and the first name from start-up
    // (editor_main), the rest from the load and save commands (load_save).
    char file_name[NAME_SIZE];  // as shown: lower-cased, but as typed with --unix
    char disk_name[NAME_SIZE];  // the file on the host that file_name reaches
    char load_name[REPLY_SIZE];  // the reply to the file name prompts
    TextFormat format;  // of every file read and written: --unix, --utf8
    int fit_window;     // --fit: the screen takes the terminal's size
    int new_file;
    int read_only;
    char read_only_why[REPLY_SIZE];  // what made the load open it read-only: the first cause
    int long_lines;
    int file_loaded;
    int lf_line_ends;  // the file's lines end with LF alone, not CR LF
    int final_line_end;  // --unix: a save ends the last line too, as the file's was
    int changed;  // set_changed alone

    // The head of the line list, as the line store reports it (list_head):
    // copied by each caller whose change of the list may move the head.
    TextLine* first_line;

    // The window and the cursor in it: window.h's verbs alone.
    TextLine* current_line;
    TextLine* top_line;
    long top_line_index;  // 0-based line number of top_line
    int cursor_row;  // 2 to 24 (text_bottom)
    int cursor_col;  // 1 to 80 (text_cols), within the window
    int scroll_col;  // 0 up to 80, in steps of SHIFT_COLS (window.h) as far as shows column 160
    int text_rows;   // 23, or with --fit the terminal's rows less two
    int text_cols;   // 80, or with --fit the terminal's columns up to 160

    // The block: blocks.h's verbs alone.
    TextLine* block_begin;
    TextLine* block_end;
    int block_marked;

    int insert_mode;                    // editing: toggle_insert
    uint8_t undo_text[LINE_WIDTH + 1];  // cursor: renew_undo_copy
    int undo_end;                       // and the line's own end (line_store.h)
    long marker_line[4];                // goto_marker: line numbers, 0 = not set
    char find_text[40];                 // find; file_characters carries it to the next file's bytes
    uint16_t start_cursor_shape;        // editor_main, at start-up

    // How the editor ends: a leaving command (keymap), a file that cannot be
    // opened and the emergency save (load_save), the end of memory (editor_main).
    int exit_requested;
    int exit_code;
    const char* exit_text;  // printed on standard output after the screen is restored
    const char* exit_note;  // printed on standard error after "qme: ", once the screen is restored
};

extern EditorState editor;

// Releases every line record and clears the state, the window's size that
// of the PC's screen; the history and the window are their own (reset_editor).
void editor_state_reset();

// Whether the text differs from the file (`changed`, shown as Chng): every
// change of the text sets it, a load and a save clear it. The caller redraws.
void set_changed(bool changed);
