// A step is a list of changes (a line's text, lines added, removed or moved),
// taken back in reverse order and done again in order. A run of lines is
// held by the change whose undoing or doing took it out of the text, and
// freed when its step goes while it is out. The block is kept as line
// numbers before and after a step; the cursor too.
#include "undo_history.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "console/console.h"
#include "editor_state.h"
#include "journal.h"
#include "window.h"

namespace {

enum class ChangeKind : uint8_t { Text, Added, Removed, Moved, Swapped };

struct Change {
    ChangeKind kind;
    long at;     // the line, or the first line of the run (before a move)
    // Moved: the run's first line after the move. Text: the line's other
    // text in the step's texts, swapped with the line's own by an undo and
    // again by a redo: the text before the change while the change is done.
    long to;
    long lines;  // of the run
    // The run while it is out of the text; Swapped: the packed lines that
    // stand for the run in the text when the change is undone (done).
    LineNode* first = nullptr;
    LineNode* last = nullptr;
    TextLine* changing = nullptr;  // Text: the line, while the step is recorded
};

// Kept apart from the changes, so that a change that holds no text costs
// no room for one, in pieces that growing never moves. An empty list asks
// for no memory: a step is made and dropped where memory may have run out.
struct OtherText {
    uint8_t text[LINE_WIDTH];
    uint8_t end;  // the line's own end (line_store.h), so that its blanks come back too
};

constexpr size_t TEXTS_A_PIECE = 256;

struct OtherTexts {
    std::vector<std::unique_ptr<OtherText[]>> pieces;
    size_t count = 0;

    OtherText& operator[](size_t i) { return pieces[i / TEXTS_A_PIECE][i % TEXTS_A_PIECE]; }
    // Room for one more, which is then the last.
    OtherText& add() {
        if (count == pieces.size() * TEXTS_A_PIECE) {
            std::unique_ptr<OtherText[]> piece(new OtherText[TEXTS_A_PIECE]);
            pieces.push_back(std::move(piece));
        }
        return (*this)[count++];
    }
};

constexpr long NO_LINE = -1;

struct BlockPlace {
    long begin = NO_LINE;
    long end = NO_LINE;
    int marked = 0;
    int flagged = 0;  // a read-in's lines carry the flag of a block not marked
    bool operator==(const BlockPlace&) const = default;
};

struct CursorPlace {
    long line;
    int column;
    bool operator==(const CursorPlace&) const = default;
};

struct Step {
    std::vector<Change> changes;
    OtherTexts texts;
    CursorPlace cursor_before, cursor_after;
    bool has_block = false;  // steps that leave the block alone do not keep it
    BlockPlace block_before, block_after;
    bool typing = false;
    bool marks_changed = false;  // the text now differs from the file: the end sets `changed`
    bool lines_changed = false;  // lines added, removed or moved, or the text emptied
    long command = 0;
    size_t bytes = 0;
};

struct History {
    std::deque<Step> steps;
    long done = 0;      // steps[0 .. done) are in the text
    long saved = 0;     // the step count the file on disk has; NO_LINE: none
    size_t bytes = 0;
    bool told_full = false;
    long max_steps = UNDO_MAX_STEPS;
    size_t max_bytes = UNDO_MAX_BYTES;
    // The step being recorded.
    int depth = 0;
    const char* failed = nullptr;  // why the step cannot be done whole
    long command = 0;
    Step pending;
    bool as_recorded = false;  // the journal's replay gave the cursor after the step
    CursorPlace recorded_after{0, 0};
    TextLine* block_begin_was = nullptr;
    TextLine* block_end_was = nullptr;
    int block_marked_was = 0;
    int block_flagged_was = 0;
};

History history;

long index_or_none(const TextLine* line) { return line ? line_index(line) : NO_LINE; }

// A line's number, cheaply for the lines at the cursor, whose number the window knows.
long number_of(const LineNode* line) {
    if (line == editor.current_line) return cursor_line_number() - 1;
    if (line->next == editor.current_line) return cursor_line_number() - 2;
    if (line->prev == editor.current_line) return cursor_line_number();
    return line_index(line);
}

int flagged(const TextLine* begin, const TextLine* end) { return begin && end && begin->in_block ? 1 : 0; }

BlockPlace block_place(const TextLine* begin, const TextLine* end, int marked, int flags) {
    return {index_or_none(begin), index_or_none(end), marked, flags};
}

BlockPlace block_now() {
    return block_place(editor.block_begin, editor.block_end, editor.block_marked,
                       flagged(editor.block_begin, editor.block_end));
}

CursorPlace cursor_now() { return {cursor_line_number() - 1, cursor_index()}; }

// Where the replay stands: a line in the text and its number. A step's
// changes lie near one another, so each is reached from the one before it,
// not from the first line; a change that takes lines out leaves it on a
// line that stays.
// Packed lines are reached as spots, so that a run goes out of the text and
// back whole.
struct Finger {
    LineSpot spot;
    long index;
};
Finger finger;

void finger_at_cursor() { finger = {spot_of(editor.current_line), cursor_line_number() - 1}; }

LineSpot spot_numbered(long index) {
    Finger from = index < std::labs(index - finger.index) ? Finger{spot_of(editor.first_line), 0} : finger;
    long moved = 0;
    LineSpot spot = step_spot(from.spot, index - from.index, &moved);
    finger = {spot, from.index + (index < from.index ? -moved : moved)};
    return spot;
}

TextLine* line_numbered(long index) {
    TextLine* line = spot_record(spot_numbered(index));
    finger.spot = spot_of(line);
    return line;
}

// The node that ends with line `index`, the finger on that line.
LineNode* node_through(long index) {
    spot_numbered(index);
    return cut_after(&finger.spot);
}

// The step always has room for its next change, so that recording one never
// asks for memory between a change and its record: memory that is not there
// shows here, where the text is whole, and the key loop takes the step back.
void keep_room() {
    std::vector<Change>& changes = history.pending.changes;
    if (changes.size() == changes.capacity()) changes.reserve(changes.capacity() * 2 + 16);
}

// A changed line's later changes join its change until another change comes, or the end.
void take_new_text() {
    if (history.pending.changes.empty()) return;
    Change& last = history.pending.changes.back();
    if (last.kind != ChangeKind::Text || !last.changing) return;
    // The line's text is final once another change comes: the journal takes it now.
    journal_text(last.at, last.changing->text, last.changing->end);
    last.changing = nullptr;
}

// The block as the command found it, counted before the first change of the
// structure, or just after it added `lines` lines at `at`, which no end named.
void keep_block_before(long at = 0, long lines = 0) {
    if (history.pending.has_block) return;
    history.pending.has_block = true;
    BlockPlace& block = history.pending.block_before;
    block = block_place(history.block_begin_was, history.block_end_was, history.block_marked_was,
                        history.block_flagged_was);
    if (block.begin >= at + lines) block.begin -= lines;
    if (block.end >= at + lines) block.end -= lines;
}

void note_run_change(ChangeKind kind, long at, long to, long lines, long nodes) {
    take_new_text();
    Change change;
    change.kind = kind;
    change.at = at;
    change.to = to;
    change.lines = lines;
    history.pending.changes.push_back(change);
    history.pending.bytes += sizeof(Change) + static_cast<size_t>(nodes) * sizeof(TextLine);
    keep_room();
}

// Runs out of the text and back, by line numbers. The finger stays on the
// line before them, or goes to the first line.
void take_out(long at, long lines, LineNode** first, LineNode** last) {
    LineNode* head = editor.first_line;
    Finger before = finger;
    if (at > 0) {
        head = node_through(at - 1)->next;
        before = finger;
    }
    finger = {{head, 0}, at};
    LineNode* tail = node_through(at + lines - 1);
    detach_run(head, tail);
    editor.first_line = list_head();
    *first = head;
    *last = tail;
    finger = at > 0 ? before : Finger{spot_of(editor.first_line), 0};
}

// A run that goes in at the first line begins with a record, as the head of
// the list must: it was the head when it went out.
void put_in(long at, LineNode* first, LineNode* last) {
    if (at == 0) {
        splice_run_before(editor.first_line, first, last);
        editor.first_line = list_head();
        finger = {spot_of(editor.first_line), 0};
    } else {
        splice_run_after(node_through(at - 1), first, last);
    }
}

void hold(Change* change, long at) {
    take_out(at, change->lines, &change->first, &change->last);
    long nodes = 0;
    set_aside_run(change->first, change->last, &nodes);
}

void give_back(Change* change, long at) {
    take_back_run(change->lines);
    put_in(at, change->first, change->last);
    change->first = change->last = nullptr;
}

void move_run(long from, long to, long lines) {
    LineNode* first = nullptr;
    LineNode* last = nullptr;
    take_out(from, lines, &first, &last);
    put_in(to, first, last);
}

void apply(Step* step, Change* change, bool forward) {
    switch (change->kind) {
    case ChangeKind::Text: {
        OtherText& other = step->texts[static_cast<size_t>(change->to)];
        TextLine* line = line_numbered(change->at);
        std::swap_ranges(other.text, other.text + LINE_WIDTH, line->text);
        std::swap(other.end, line->end);
        break;
    }
    case ChangeKind::Added:
    case ChangeKind::Removed:
        // Doing an addition and undoing a removal put the run in.
        if ((change->kind == ChangeKind::Added) == forward)
            give_back(change, change->at);
        else
            hold(change, change->at);
        break;
    case ChangeKind::Moved:
        move_run(forward ? change->at : change->to, forward ? change->to : change->at, change->lines);
        break;
    case ChangeKind::Swapped: {
        LineNode* first = nullptr;
        LineNode* last = nullptr;
        take_out(change->at, change->lines, &first, &last);
        put_in(change->at, change->first, change->last);
        change->first = first;
        change->last = last;
        break;
    }
    }
}

// A block marked or hidden since the step was made follows its lines, as a
// command's changes move it.
void follow_added(BlockPlace* block, long at, long lines) {
    if (block->begin >= at) block->begin += lines;
    if (block->end >= at) block->end += lines;
}

void follow_removed(BlockPlace* block, long at, long lines) {
    auto inside = [&](long line) { return line >= at && line < at + lines; };
    if (inside(block->begin) && inside(block->end)) {
        *block = BlockPlace{};
        return;
    }
    // An end on a removed line goes to the nearest line left inside the block.
    auto moved = [&](long line, long instead) { return inside(line) ? instead : line >= at + lines ? line - lines : line; };
    block->begin = moved(block->begin, at);
    block->end = moved(block->end, at - 1);
    if (block->marked && block->begin > block->end) block->marked = 0;
}

void follow(BlockPlace* block, const Change& change, bool forward) {
    bool adds = (change.kind == ChangeKind::Added) == forward;
    long from = forward ? change.at : change.to;
    long to = forward ? change.to : change.at;
    switch (change.kind) {
    case ChangeKind::Text:
    case ChangeKind::Swapped:
        break;
    case ChangeKind::Added:
    case ChangeKind::Removed:
        if (adds)
            follow_added(block, change.at, change.lines);
        else
            follow_removed(block, change.at, change.lines);
        break;
    case ChangeKind::Moved:
        follow_removed(block, from, change.lines);
        follow_added(block, to, change.lines);
        break;
    }
}

void set_block(StepOutcome* outcome, const BlockPlace& block) {
    outcome->sets_block = true;
    outcome->block_begin = block.begin == NO_LINE ? nullptr : line_numbered(block.begin);
    outcome->block_end = block.end == NO_LINE ? nullptr : line_numbered(block.end);
    outcome->block_flagged = block.marked || block.flagged;
    outcome->block_marked = block.marked;
}

Change& change_of(Step* step, long k, bool forward) {
    long count = static_cast<long>(step->changes.size());
    return step->changes[static_cast<size_t>(forward ? k : count - 1 - k)];
}

// The changes of a step taken back (done again) up to the k-th in that
// order, those before it done (taken back) again: the text as it was.
void unwind(Step* step, long k, bool forward) {
    while (k-- > 0) apply(step, &change_of(step, k, forward), !forward);
}

void place_cursor_at(StepOutcome* outcome, const CursorPlace& cursor) {
    outcome->moved = true;
    outcome->cursor_line = line_numbered(cursor.line);
    outcome->cursor_index = cursor.line;
    outcome->cursor_column = cursor.column;
}

// The step's changes, taken back or done again. An ending signal on the way
// leaves the text as it was before, and the outcome empty.
StepOutcome replay(Step* step, bool forward) {
    StepOutcome outcome;
    finger_at_cursor();
    BlockPlace block;
    bool block_moved_since = false;
    if (step->has_block) {
        block = block_now();
        block_moved_since = block != (forward ? step->block_before : step->block_after);
    }
    long count = static_cast<long>(step->changes.size());
    for (long k = 0; k < count; ++k) {
        if (console_quit_asked() || records_ran_out()) {
            unwind(step, k, forward);
            return outcome;
        }
        Change& change = change_of(step, k, forward);
        apply(step, &change, forward);
        if (block_moved_since) follow(&block, change, forward);
    }
    if (step->has_block) set_block(&outcome, block_moved_since ? block : forward ? step->block_after : step->block_before);
    history.done += forward ? 1 : -1;
    set_changed(history.done != history.saved);
    place_cursor_at(&outcome, forward ? step->cursor_after : step->cursor_before);
    return outcome;
}

// Frees the runs a step holds out of the text.
void release_step(Step* step) {
    for (Change& change : step->changes)
        if (change.first) release_set_aside_run(change.first, change.last, change.lines);
    history.bytes -= step->bytes;
}

void drop_undone_steps() {
    while (static_cast<long>(history.steps.size()) > history.done) {
        release_step(&history.steps.back());
        history.steps.pop_back();
    }
    if (history.saved > history.done) history.saved = NO_LINE;
}

// The newest step always stays, however large.
bool over_limits() {
    return history.steps.size() > 1 &&
           (static_cast<long>(history.steps.size()) > history.max_steps || history.bytes > history.max_bytes);
}

// True the first time steps go for want of room.
bool drop_oldest_steps() {
    bool dropped = false;
    while (over_limits()) {
        release_step(&history.steps.front());
        history.steps.pop_front();
        --history.done;
        history.saved = history.saved > 0 ? history.saved - 1 : NO_LINE;
        dropped = true;
    }
    if (!dropped || history.told_full) return false;
    history.told_full = true;
    return true;
}

// A typed character on the line and at the place where the typing step
// just before it ended joins that step.
bool joins_last_step(const Step& step) {
    if (!step.typing || history.steps.empty() || history.done != static_cast<long>(history.steps.size())) return false;
    const Step& last = history.steps.back();
    return last.typing && last.command == step.command - 1 && history.saved != history.done &&
           last.changes.size() == 1 && step.changes.size() == 1 && last.changes[0].kind == ChangeKind::Text &&
           step.changes[0].kind == ChangeKind::Text && last.changes[0].at == step.changes[0].at &&
           last.cursor_after == step.cursor_before;
}

// True when the oldest steps went, the first time.
bool push_step(Step* step) {
    if (joins_last_step(*step)) {
        Step& last = history.steps.back();
        // The joined step's text before it is the text the last step made.
        last.cursor_after = step->cursor_after;
        last.command = step->command;
        return false;
    }
    drop_undone_steps();
    history.bytes += step->bytes;
    history.steps.push_back(std::move(*step));
    ++history.done;
    return drop_oldest_steps();
}

bool recording() { return history.depth > 0; }

// The text now differs from the file: a step sets `changed` when it ends, so
// that what a command shows while it asks still shows the mark as it was.
void note_text_changed() {
    if (recording())
        history.pending.marks_changed = true;
    else
        set_changed(true);
}

// The lines themselves changed, not only a line's text.
void note_lines_changed() {
    if (recording()) history.pending.lines_changed = true;
}


}  // namespace

void undo_step_begin(bool typing) {
    if (history.depth++ > 0) return;
    ++history.command;
    history.failed = nullptr;
    history.pending = Step{};
    history.pending.typing = typing;
    history.pending.command = history.command;
    history.pending.cursor_before = cursor_now();
    history.as_recorded = false;
    history.block_begin_was = editor.block_begin;
    history.block_end_was = editor.block_end;
    history.block_marked_was = editor.block_marked;
    history.block_flagged_was = flagged(editor.block_begin, editor.block_end);
    keep_room();
}

StepOutcome undo_step_abandon() {
    StepOutcome outcome;
    history.depth = 0;
    journal_step_dropped();
    const char* message = history.failed;
    history.failed = nullptr;
    Step& step = history.pending;
    // Nothing was changed, or an undo or redo put itself back.
    if (step.changes.empty() && !message) return outcome;
    finger = {spot_of(editor.first_line), 0};
    unwind(&step, static_cast<long>(step.changes.size()), true);
    // Undone, each change holds what the command had added: it goes.
    for (Change& change : step.changes)
        if (change.first) release_set_aside_run(change.first, change.last, change.lines);
    outcome.sets_block = true;
    outcome.block_begin = history.block_begin_was;
    outcome.block_end = history.block_end_was;
    outcome.block_flagged = history.block_marked_was || history.block_flagged_was;
    outcome.block_marked = history.block_marked_was;
    set_changed(history.done != history.saved);
    place_cursor_at(&outcome, step.cursor_before);
    history.pending = Step{};
    outcome.message = message;
    return outcome;
}

void undo_step_fails(const char* message) { history.failed = message; }

bool undo_step_open_to_journal() {
    if (!recording()) return false;
    if (!history.pending.changes.empty()) {
        const Change& last = history.pending.changes.back();
        if (last.kind == ChangeKind::Text && last.changing) journal_text(last.at, last.changing->text, last.changing->end);
    }
    const Step& step = history.pending;
    journal_step_open(step.command, step.typing, step.cursor_before.line, step.cursor_before.column);
    return true;
}

void undo_step_as_recorded(long command, long line_before, int col_before, long line_after, int col_after) {
    history.command = history.pending.command = command;
    history.pending.cursor_before = {line_before, col_before};
    history.as_recorded = true;
    history.recorded_after = {line_after, col_after};
}

StepOutcome undo_step_end() {
    if (history.depth == 0 || --history.depth > 0) return {};
    if (history.failed) return undo_step_abandon();
    Step& step = history.pending;
    if (step.changes.empty()) {
        journal_step_dropped();
        return {};
    }
    StepOutcome outcome;
    if (step.marks_changed && !editor.changed) {
        set_changed(true);
        outcome.marked_changed = true;
    }
    outcome.lines_changed = step.lines_changed;
    take_new_text();
    // Only the structure's changes can release a line the block named, so a
    // step of line texts alone can still count its block's lines as they were.
    bool block_changed = editor.block_begin != history.block_begin_was ||
                         editor.block_end != history.block_end_was ||
                         editor.block_marked != history.block_marked_was ||
                         flagged(editor.block_begin, editor.block_end) != history.block_flagged_was;
    if (block_changed) keep_block_before();
    if (step.has_block) step.block_after = block_now();
    step.cursor_after = history.as_recorded ? history.recorded_after : cursor_now();
    journal_step_end(step.command, step.typing, step.cursor_before.line, step.cursor_before.column,
                     step.cursor_after.line, step.cursor_after.column);
    if (push_step(&step)) outcome.notice = "Undo history full: its oldest steps are dropped";
    history.pending = Step{};
    return outcome;
}

namespace {

void record_line_change(TextLine* line, long index) {
    if (!recording()) return;
    std::vector<Change>& changes = history.pending.changes;
    if (!changes.empty() && changes.back().kind == ChangeKind::Text && changes.back().changing == line) return;
    take_new_text();
    Change change;
    change.kind = ChangeKind::Text;
    change.at = index >= 0 ? index : number_of(line);
    change.lines = 0;
    change.changing = line;
    // Room for the text first: memory that is not there shows before anything changed.
    OtherTexts& texts = history.pending.texts;
    change.to = static_cast<long>(texts.count);
    OtherText& kept = texts.add();
    std::memcpy(kept.text, line->text, LINE_WIDTH);
    kept.end = line->end;
    changes.push_back(change);
    history.pending.bytes += sizeof(Change) + sizeof(OtherText);
    keep_room();
}

}  // namespace

void replace_line_text(TextLine* line, const uint8_t* text, int end, long index) {
    record_line_change(line, index);
    std::memcpy(line->text, text, LINE_WIDTH);
    line->end = static_cast<uint8_t>(end);
    note_text_changed();
}

void blank_line(TextLine* line) {
    uint8_t blanks[LINE_WIDTH];
    std::memset(blanks, ' ', LINE_WIDTH);
    replace_line_text(line, blanks, 0);
    note_lines_changed();
}

void restore_line_text(TextLine* line, const uint8_t* text, int end) {
    // A line that is as it was changes nothing, so that no step is kept for
    // an Alt-U that would then seem to do nothing.
    if (line->end == end && std::memcmp(line->text, text, LINE_WIDTH) == 0) return;
    record_line_change(line, -1);
    std::memcpy(line->text, text, LINE_WIDTH);
    line->end = static_cast<uint8_t>(end);
}

bool replace_packed_line(LineSpot* spot, long index, const uint8_t* bytes, int length) {
    note_text_changed();
    LineNode* first = nullptr;
    LineNode* last = nullptr;
    if (!recording()) {
        if (!swap_packed_line(spot, bytes, length, &first, &last)) return false;
        release_set_aside_run(first, last, 1);
        return true;
    }
    std::vector<Change>& changes = history.pending.changes;
    // Lines changed one after another are one change.
    bool joins = !changes.empty() && changes.back().kind == ChangeKind::Swapped &&
                 changes.back().at + changes.back().lines == index;
    if (!joins) {
        take_new_text();
        // The block is kept by numbers, which the change leaves as they are,
        // so that an undo puts its ends back on whatever records stand there.
        keep_block_before();
        Change change;
        change.kind = ChangeKind::Swapped;
        change.at = index;
        change.to = change.lines = 0;
        changes.push_back(change);
        history.pending.bytes += sizeof(Change);
    }
    Change& change = changes.back();
    if (!swap_packed_line(spot, bytes, length, &change.first, &change.last)) {
        if (!joins) changes.pop_back();
        return false;
    }
    ++change.lines;
    journal_packed(index, bytes, length);
    history.pending.bytes += static_cast<size_t>(length) + sizeof(uint32_t);
    keep_room();
    return true;
}

namespace {

void record_lines_added(long at, TextLine* first, TextLine* last) {
    note_text_changed();
    note_lines_changed();
    if (!recording()) return;
    long nodes = 0;
    long lines = run_line_count(first, last, &nodes);
    keep_block_before(at, lines);
    note_run_change(ChangeKind::Added, at, 0, lines, nodes);
    journal_added(at, first, lines);
}

}  // namespace

void insert_lines_before(TextLine* at, TextLine* first, TextLine* last) {
    long index = recording() ? number_of(at) : 0;
    splice_run_before(at, first, last);
    editor.first_line = list_head();
    record_lines_added(index, first, last);
}

void insert_lines_after(TextLine* at, TextLine* first, TextLine* last) {
    long index = recording() ? number_of(at) + 1 : 0;
    splice_run_after(at, first, last);
    record_lines_added(index, first, last);
}

void remove_lines(LineNode* first, LineNode* last) {
    note_text_changed();
    note_lines_changed();
    if (!recording()) {  // no step to keep them in
        detach_run(first, last);
        editor.first_line = list_head();
        release_run(first, last);
        return;
    }
    keep_block_before();
    long at = number_of(first);
    detach_run(first, last);
    editor.first_line = list_head();
    long nodes = 0;
    long lines = set_aside_run(first, last, &nodes);
    note_run_change(ChangeKind::Removed, at, 0, lines, nodes);
    journal_removed(at, lines);
    Change& change = history.pending.changes.back();
    change.first = first;
    change.last = last;
}

void move_lines(TextLine* first, TextLine* last, TextLine* before) {
    note_text_changed();
    note_lines_changed();
    long from = 0;
    if (recording()) {
        keep_block_before();
        from = line_index(first);
    }
    detach_run(first, last);
    splice_run_before(before, first, last);
    editor.first_line = list_head();
    if (!recording()) return;
    long nodes = 0;
    long lines = run_line_count(first, last, &nodes);
    long to = line_index(first);
    note_run_change(ChangeKind::Moved, from, to, lines, 0);
    journal_moved(from, to, lines);
}

StepOutcome undo_step() {
    if (history.done == 0) return {};
    StepOutcome outcome = replay(&history.steps[static_cast<size_t>(history.done - 1)], false);
    if (outcome.moved) journal_undo(false);
    return outcome;
}

StepOutcome redo_step() {
    if (history.done == static_cast<long>(history.steps.size())) return {};
    StepOutcome outcome = replay(&history.steps[static_cast<size_t>(history.done)], true);
    if (outcome.moved) journal_undo(true);
    return outcome;
}

void undo_note_saved() {
    history.saved = history.done;
    set_changed(false);
}

void undo_forget() {
    history.done = 0;  // every step is undone-side now, as far as releasing goes
    for (Step& step : history.steps) release_step(&step);
    history.steps.clear();
    history.bytes = 0;
    history.saved = 0;
    history.told_full = false;
    history.depth = 0;
    history.pending = Step{};
    set_changed(false);
}

void set_undo_limits(long steps, size_t bytes) {
    history.max_steps = steps > 0 ? steps : UNDO_MAX_STEPS;
    history.max_bytes = bytes > 0 ? bytes : UNDO_MAX_BYTES;
}

long undo_steps_held() { return static_cast<long>(history.steps.size()); }
