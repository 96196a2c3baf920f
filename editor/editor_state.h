// The editor's one global state: the file and its modes, the cursor and the
// window's lines, the block ends, the markers and what the prompts keep.
#pragma once

#include "line_store.h"

constexpr int NAME_SIZE = 4096;   // file names given on the command line are used whole
constexpr int REPLY_SIZE = 80;    // prompt replies: 79 characters and the terminator

struct EditorState {
    int changed;
    int read_only;
    int insert_mode;
    int new_file;
    int long_lines;
    int file_loaded;
    int block_marked;
    int exit_requested;
    long marker_line[4];  // line numbers, 0 = not set
    uint8_t undo_text[LINE_WIDTH + 1];
    int cursor_col;  // 1 to 80, within the window
    int cursor_row;  // 2 to 24
    TextLine* current_line;
    TextLine* first_line;
    TextLine* top_line;
    int scroll_col;       // 0, 8 ... 80
    long top_line_index;  // 0-based line number of top_line
    uint16_t start_cursor_shape;
    TextLine* block_begin;
    TextLine* block_end;
    char file_name[NAME_SIZE];  // as shown: lower-cased, but as typed with --unix
    char disk_name[NAME_SIZE];  // the file on the host that file_name reaches
    char load_name[REPLY_SIZE];
    char find_text[40];
    int exit_code;
    const char* exit_text;  // printed on standard output after the screen is restored
    const char* exit_note;  // printed on standard error after the screen is restored
    int unix_lines;    // --unix: LF alone ends a line as CR LF does
    int utf8_text;     // --utf8: files are UTF-8, held as code page 437 bytes
    int lf_line_ends;  // the file's lines end with LF alone, not CR LF
    int final_line_end;  // --unix: a save ends the last line too, as the file's was
};

extern EditorState editor;

// Resets the state to its start-up values and releases every line record.
void editor_state_reset();

// Whether the text differs from the file (`changed`, shown as Chng): every
// change of the text sets it, a load and a save clear it. The caller redraws.
void set_changed(bool changed);
