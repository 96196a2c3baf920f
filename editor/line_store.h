// The line store: the doubly linked list of the text's lines. These are the
// only routines that allocate, link and release its nodes; every other file
// changes lines in place and walks the list. The store keeps its own head
// (list_head) and writes none of the editor's state: a caller whose change of
// the list may move the head copies it into first_line, and a caller that
// changes the list places the window.
//
// A node of the list is a line's record (TextLine: 160 columns of text) or a
// run of packed lines, which stands for many lines the load made and nothing
// has touched yet, kept compactly in large blocks in a form that only the
// store reads. The node's kind says which it is; no TextLine* that the store
// gives out is a run. A command gets a line's record through next_line,
// prev_line or step_lines, which make the record from the packed bytes the
// first time; from then on the line is a record. Walks that only read
// (drawing, find, save, block copies) go through LineSpot and leave packed
// lines packed. Every TextLine* that a command holds (first_line, top_line,
// current_line, the block ends) names a record. Commands may follow the
// links (LineNode) and read or set the block flag of any node: a run carries
// one flag for all its lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "line_format.h"

enum class NodeKind : uint8_t { Record, PackedRun };

struct LineNode {
    uint8_t in_block;
    NodeKind kind;
    LineNode* prev;
    LineNode* next;
};

// A record's text and the 0 that makes it a string of 160 characters; and
// where the line's own columns end: text[0 .. end) are its characters and
// the blanks and tab fill the file had or the edits left behind them, the
// blanks from `end` on are the record's. Every column that is neither blank
// nor tab fill lies below `end`, and no tab run crosses it.
struct LineText {
    uint8_t text[LINE_WIDTH];
    uint8_t terminator;  // always 0
    uint8_t end;
};

// A line's record: its text, then its node; text, terminator, in_block,
// prev and next in that order.
struct TextLine : LineText, LineNode {};

// Releases every line record and packed run, as at start-up.
void release_all_lines();
// The first line of the list (a record), or null before the first load.
TextLine* list_head();
// One record the store remembers for a command from one key to a later one
// (find's stop at the end of a line), so that nothing outside holds a record
// that may be gone: the store forgets it when it releases it, and a slot
// given to another line later is not taken for it. Null forgets it.
void remember_record(const TextLine* line);
bool is_remembered_record(const TextLine* line);

// A record with 160 blanks, or null when the record limit is reached.
// `must` ignores the limit: the list must never be empty.
TextLine* new_blank_line(bool must = false);
void release_line(TextLine* line);

void link_after(TextLine* at, TextLine* fresh);
void link_before(TextLine* at, TextLine* fresh);  // the head moves to fresh when it was at
// The load builds the list line by line: the first becomes the head.
void append_line(LineNode** last, TextLine* line);
// Takes a line out of the list and releases it; the head moves to its next
// line. A block end must not name it (block_loses_line).
void unlink_line(TextLine* line);
void release_list();

// Runs of nodes, first through last in list order. Detaching takes the run
// out of the list (the head moves to the line after it, made a record) and
// leaves it linked within; splicing puts a detached run back before `at`;
// releasing frees the nodes of a detached run.
void detach_run(LineNode* first, LineNode* last);
void splice_run_before(TextLine* at, LineNode* first, LineNode* last);
void release_run(LineNode* first, LineNode* last);
// The same after `at`, which may be the last line and may be a run.
void splice_run_after(LineNode* at, LineNode* first, LineNode* last);
// The lines of the run first .. last, and in *nodes its nodes.
long run_line_count(const LineNode* first, const LineNode* last, long* nodes);
// A detached run that the undo history keeps, to put back: its lines stop
// counting toward the record limit while it is out (set_aside_run), count
// again when it goes back (take_back_run), and release_set_aside_run frees
// it. set_aside_run gives the run's lines and, in *nodes, its nodes.
long set_aside_run(LineNode* first, LineNode* last, long* nodes);
void take_back_run(long lines);
void release_set_aside_run(LineNode* first, LineNode* last, long lines);

// The next (previous) line's record, made from its packed bytes when it has
// none yet; null at the end (start) of the list.
TextLine* next_line(TextLine* line);
TextLine* prev_line(TextLine* line);

// A line as a read-only walk sees it: a record, or line `index` of a packed
// run. Walking leaves packed lines packed.
struct LineSpot {
    LineNode* node;
    long index;
};
inline LineSpot spot_of(TextLine* record) { return {record, 0}; }
// To the next (previous) line; false, and the spot unchanged, at the end.
bool spot_next(LineSpot* spot);
bool spot_prev(LineSpot* spot);
bool spot_is(const LineSpot& spot, const TextLine* record);
int spot_in_block(const LineSpot& spot);
// The line's 160 columns: a record's own text, or a packed line's made into
// `scratch` by the line format; and in *end, when asked, where its own end.
const uint8_t* spot_text(const LineSpot& spot, uint8_t* scratch, int* end = nullptr);
// The bytes a save writes for the line, without its line end: its own
// columns with each tab run as TABs, and `blanks_too` (a format that keeps
// them) the blanks and tabs behind its last character too. At most LINE_WIDTH.
int spot_saved_bytes(const LineSpot& spot, uint8_t* bytes, bool blanks_too);
// Find's search of packed lines, which looks at a whole run at once: from the
// spot's line on, the lines of its run whose text cannot hold `pattern`
// (letters a to z in either case; the pattern upper-cased, n bytes) are
// passed. The spot stops on the first that may hold it, or on the run's last
// line with *may_hold false when none does. On a record the spot stays, as
// it does for a pattern that a search of packed bytes could miss. The number
// of lines passed.
long spot_search_run(LineSpot* spot, const uint8_t* pattern, int n, bool* may_hold);
// The spot's line as a record, made now when it was packed.
TextLine* spot_record(const LineSpot& spot);
// The spot's record, or null for a packed line.
const TextLine* spot_as_record(const LineSpot& spot);
// A packed line given a new text, kept packed: `spot` names a packed line,
// bytes[0 .. length) the new text in the file form, which the line format's
// expand_tabs must make into the text and its own end (as
// append_loaded_record tests). The
// bytes go to the newest block and the line stands there; the line it was
// is detached and set aside (as set_aside_run leaves a run) at the end of
// the detached run *held_first .. *held_last, which null starts. Lines
// changed one after another take one node in the text and one in the held
// run. `spot` names the new line after. False, and nothing changed, when
// memory for the bytes or a node has run out.
bool swap_packed_line(LineSpot* spot, const uint8_t* bytes, int length, LineNode** held_first,
                      LineNode** held_last);

// The load: a line given by its bytes in the file form (TABs for its tabs;
// the line format's expand_tabs makes its text), kept packed after `*last`,
// which moves on to it. False at the line limit or when no memory is left.
bool append_packed_line(LineNode** last, const uint8_t* bytes, int length);
// The load reads the file straight into the memory its packed lines stay in:
// room for at least `want` bytes after the newest block's lines (in a new
// block when that has less), and how much there is; null when no memory is
// left. The bytes of a line read there and handed to append_packed_line are
// moved down to where the line before it ended, so that the lines stand one
// after another from the room's start. A line handed over from elsewhere
// goes to the same place: the load must hand no line more bytes than it has
// taken from the room, so that no line is put over bytes not read yet.
uint8_t* packed_space(size_t want, size_t* room);
// The load: a line it read as a record, after `*last`, which moves on to it.
// Where the bytes a save writes for it give its text back, the record is
// released and the line kept packed. False as for append_packed_line, and
// then the record is gone.
bool append_loaded_record(LineNode** last, TextLine* line);
// A packed line's record could not be had from memory: it came from a small
// reserve, and the editor must end, keeping the text, before the next key.
bool records_ran_out();

// The line `count` lines after `line` (before it when count is negative), or
// the last (first) line when the list ends sooner, as a record; *moved gets
// how many lines were passed. Runs of packed lines are passed whole.
TextLine* step_lines(TextLine* line, long count, long* moved);
// The same as a spot, which leaves packed lines packed.
LineSpot step_spot(LineSpot spot, long count, long* moved);
// The node that begins (ends) with the spot's line: a run is cut in two
// there when it must be, which takes a run node (from the reserve once
// memory has run out). The spot names the same line after, in that node.
LineNode* cut_before(LineSpot* spot);
LineNode* cut_after(LineSpot* spot);
// 0-based number of a line in the list, counted from its head.
long line_index(const LineNode* line);

// Index just after the last byte that is neither a blank nor tab fill.
inline int line_length(const TextLine* line) { return text_length(line->text); }
