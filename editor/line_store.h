// The line store: the doubly linked list of fixed 160-column line records and
// the editor's one global state. These are the only routines that allocate,
// link and release line records and that move first_line; every other file
// changes lines in place and walks the list. The window's fields (window.h)
// are not moved here: a caller that changes the list places the window; only
// a reset or the release of the whole list clears them.
#pragma once

#include <cstdint>

constexpr int LINE_WIDTH = 160;
constexpr uint8_t TAB_FILL = 0xFF;
constexpr int NAME_SIZE = 4096;   // file names given on the command line are used whole
constexpr int REPLY_SIZE = 80;    // prompt replies: 79 characters and the terminator

struct TextLine {
    uint8_t text[LINE_WIDTH];
    uint8_t terminator;  // always 0
    uint8_t in_block;
    TextLine* prev;
    TextLine* next;
};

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
    char file_name[NAME_SIZE];  // as shown: lower-cased
    char disk_name[NAME_SIZE];  // the file on the host that file_name reaches
    char load_name[REPLY_SIZE];
    char find_text[40];
    char work_buffer[258];
    int exit_code;
    const char* exit_text;  // printed on standard output after the screen is restored
    const char* exit_note;  // printed on standard error after the screen is restored
    int unix_lines;    // --unix: LF alone ends a line as CR LF does
    int utf8_text;     // --utf8: files are UTF-8, held as code page 437 bytes
    int lf_line_ends;  // the file's lines end with LF alone, not CR LF
};

extern EditorState editor;

// Resets the state to its start-up values and releases every line record.
void editor_state_reset();

// A record with 160 blanks, or null when the record limit is reached.
// `must` ignores the limit: the list must never be empty.
TextLine* new_blank_line(bool must = false);
void release_line(TextLine* line);
// Optional limit on live records, so that the out-of-memory paths can run;
// 0 means none.
void set_line_limit(long limit);
long live_line_count();

void link_after(TextLine* at, TextLine* fresh);
void link_before(TextLine* at, TextLine* fresh);  // moves first_line to fresh when it named at
// The load builds the list line by line: the first becomes first_line.
void append_line(TextLine** last, TextLine* line);
// Takes a line out of the list and releases it. first_line moves to its next
// line; a block end on it moves to the neighbour inside the block (begin to
// next, end to prev), and a block of only that line is unmarked.
void unlink_line(TextLine* line);
void release_list();

// Runs of lines, first through last in list order. Detaching takes the run
// out of the list (first_line moves to the line after it) and leaves it
// linked within; splicing puts a detached run back before `at`; releasing
// frees the records of a detached run.
void detach_run(TextLine* first, TextLine* last);
void splice_run_before(TextLine* at, TextLine* first, TextLine* last);
void release_run(TextLine* first, TextLine* last);

// The line `count` lines after `line` (before it when count is negative), or
// the last (first) line when the list ends sooner; *moved gets how many lines
// were passed.
TextLine* step_lines(TextLine* line, long count, long* moved);
// 0-based number of a line in the list, counted from first_line.
long line_index(const TextLine* line);

void clear_block_flags();

// A new line made by Enter or Ctrl-N takes the block flag of the line after it.
// When that line is the block's first line, the new line becomes the first
// line, so that no flagged line ever stands outside the block's ends.
void adopt_block_flag(TextLine* fresh);

// Index just after the last byte that is neither a blank nor tab fill.
int line_length(const TextLine* line);
// 1-based line number of the cursor.
long cursor_line_number();
