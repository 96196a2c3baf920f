// A journal is a head and then records, each its length, a checksum and its
// bytes. The head names the text the records start from; a step's record
// holds its changes in order, with the texts they gave, so that replaying it
// through the history's verbs makes the same text and the same step again.
// A record whose checksum fails, the last when the writer died inside its
// write, ends the replay.
#include "journal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "byte_hash.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "cursor.h"
#include "editing.h"
#include "editor_state.h"
#include "journal_file.h"
#include "load_save.h"
#include "screen.h"
#include "undo_history.h"
#include "window.h"

namespace {

constexpr uint8_t VERSION = 1;
constexpr int64_t SYNC_DELAY_MS = 1000;

// Record kinds, and the changes within a step.
// OPEN: a step's changes before a wait for a key, its STEP (or DROPPED,
// when it was taken back) to follow.
constexpr uint8_t HEAD = 'H', STEP = 'S', OPEN = 'O', DROPPED = 'X', UNDO = 'U', REDO = 'Y';
constexpr uint8_t TEXT = 'T', PACKED = 'P', NEXT_PACKED = 'p', ADDED = 'A', REMOVED = 'R', MOVED = 'M';

struct Journal {
    bool active = false;  // the changes of this text are written
    bool told = false;    // row 1 said that they no longer are
    JournalFile file;
    std::vector<uint8_t> changes;  // the step being recorded
    long packed_at = -2;           // the last packed line changed in it
    bool open_written = false;     // the step has an OPEN record
    bool has_steps = false;        // a record after the head
    bool dirty = false;            // written, not yet synced
    int64_t dirty_since = 0;
    std::vector<uint8_t> head;     // the head's record, for its process id
    char folder[4096] = {};
};

Journal journal;

void put_u8(std::vector<uint8_t>* out, uint8_t value) { out->push_back(value); }

void put_number(std::vector<uint8_t>* out, int64_t value, int bytes) {
    auto bits = static_cast<uint64_t>(value);
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// A line's own columns text[0 .. end): the rest of its 160 are blanks.
void put_text(std::vector<uint8_t>* out, const uint8_t* text, int end) {
    put_number(out, end, 2);
    out->insert(out->end(), text, text + end);
}

uint32_t checksum(const uint8_t* bytes, size_t count) {
    return static_cast<uint32_t>(hash_of(bytes, count) ^ (count * 0x9E3779B1u));
}

// The record framed: length, checksum, bytes.
std::vector<uint8_t> framed(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> record;
    record.reserve(payload.size() + 8);
    put_number(&record, static_cast<int64_t>(payload.size()), 4);
    put_number(&record, checksum(payload.data(), payload.size()), 4);
    record.insert(record.end(), payload.begin(), payload.end());
    return record;
}

std::string shown_folder() {
    std::string folder = journal.folder;
    const char* home = std::getenv("HOME");
    size_t length = home ? std::strlen(home) : 0;
    if (length > 1 && folder.compare(0, length, home) == 0 && folder[length] == '/')
        folder = "~" + folder.substr(length);
    return folder;
}

// The journal cannot be written: row 1 says so once, and the editor goes on without it.
void stop_journal(int error) {
    journal_close(&journal.file, false);
    journal.active = false;
    journal.changes.clear();
    if (journal.told) return;
    journal.told = true;
    // The folder's end is what tells it: a long path loses its start.
    std::string head = std::string("No journal of the changes (") + std::strerror(error) + "): ";
    std::string folder = shown_folder();
    size_t room = SCREEN_COLS - 1 > head.size() + 3 ? SCREEN_COLS - 1 - head.size() : 3;
    if (folder.size() > room) folder = "..." + folder.substr(folder.size() - (room - 3));
    static std::string text;
    text = (head + folder).substr(0, SCREEN_COLS - 1);
    show_notice(text.c_str());
}

void append(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> record = framed(payload);
    if (!journal_append(&journal.file, record.data(), record.size())) {
        stop_journal(errno);
        return;
    }
    if (!journal.dirty) journal.dirty_since = journal_clock_ms();
    journal.has_steps = payload[0] != HEAD;
    journal.dirty = true;
}

// The hash of the file's bytes, when known (`hashed`): a new journal has it
// from the save that wrote the file, or gets it between keys.
std::vector<uint8_t> head_of(const FileStamp& stamp, uint64_t hash, bool hashed) {
    std::vector<uint8_t> head;
    put_u8(&head, HEAD);
    put_u8(&head, VERSION);
    put_u8(&head, static_cast<uint8_t>(editor.format.line_ends));
    put_u8(&head, static_cast<uint8_t>(editor.format.encoding));
    put_number(&head, journal_process_id(), 4);
    put_number(&head, static_cast<int64_t>(stamp.id.device), 8);
    put_number(&head, static_cast<int64_t>(stamp.id.inode), 8);
    put_number(&head, stamp.size, 8);
    put_number(&head, stamp.modified_s, 8);
    put_number(&head, stamp.modified_ns, 8);
    put_number(&head, static_cast<int64_t>(hash), 8);
    put_u8(&head, hashed ? 1 : 0);
    return head;
}
// In the head's bytes.
constexpr size_t PID_AT = 4, HASH_AT = 48;

// The hash is wanted between keys, of the file as the journal started from it.
bool hash_wanted = false;
FileStamp hash_stamp;
FileHashing hashing;

// A journal that starts from this stamp and hash, and no step yet.
bool begin_journal(const char* path, const FileStamp& stamp, uint64_t hash, bool hashed) {
    if (int error = journal_create(&journal.file, path)) {
        stop_journal(error);
        return false;
    }
    journal.active = true;
    journal.head = head_of(stamp, hash, hashed);
    hash_wanted = !hashed;
    hash_stamp = stamp;
    journal_hashing_stop(&hashing);
    append(journal.head);
    return journal.active;
}

// Reading a journal back.
struct Reader {
    const uint8_t* at;
    const uint8_t* end;
    bool ok = true;
    int64_t number(int bytes) {
        if (end - at < bytes) {
            ok = false;
            return 0;
        }
        uint64_t bits = 0;
        for (int i = 0; i < bytes; ++i) bits |= static_cast<uint64_t>(at[i]) << (8 * i);
        at += bytes;
        // Sign-extended from its width.
        if (bytes < 8 && (bits >> (8 * bytes - 1)) & 1) bits |= ~uint64_t{0} << (8 * bytes);
        return static_cast<int64_t>(bits);
    }
    uint64_t unsigned_number(int bytes) {
        int64_t value = number(bytes);
        return bytes < 8 ? static_cast<uint64_t>(value) & ((uint64_t{1} << (8 * bytes)) - 1) : static_cast<uint64_t>(value);
    }
    const uint8_t* bytes(size_t count) {
        if (static_cast<size_t>(end - at) < count) {
            ok = false;
            return nullptr;
        }
        const uint8_t* start = at;
        at += count;
        return start;
    }
    // A line's text, its blanks put back.
    bool text(uint8_t* out, int* own_end) {
        auto length = static_cast<size_t>(unsigned_number(2));
        const uint8_t* p = bytes(length);
        if (!ok || length > LINE_WIDTH) return ok = false;
        std::memset(out, ' ', LINE_WIDTH);
        std::memcpy(out, p, length);
        *own_end = static_cast<int>(length);
        return true;
    }
    bool done() const { return at == end; }
};

struct Record {
    const uint8_t* bytes;
    size_t size;
};

// The whole records, in order; *valid gets where they end.
std::vector<Record> records_of(const std::vector<uint8_t>& file, int64_t* valid) {
    std::vector<Record> records;
    Reader reader{file.data(), file.data() + file.size()};
    *valid = 0;
    while (!reader.done()) {
        auto length = static_cast<size_t>(reader.unsigned_number(4));
        auto check = static_cast<uint32_t>(reader.unsigned_number(4));
        const uint8_t* payload = reader.bytes(length);
        if (!reader.ok || checksum(payload, length) != check) break;
        records.push_back({payload, length});
        *valid = reader.at - file.data();
    }
    return records;
}

struct Head {
    TextFormat format;
    int pid;
    FileStamp stamp;
    uint64_t hash;
    bool hashed;
};

bool read_head(const Record& record, Head* head) {
    Reader reader{record.bytes, record.bytes + record.size};
    if (reader.unsigned_number(1) != HEAD || reader.unsigned_number(1) != VERSION) return false;
    head->format.line_ends = static_cast<LineEnds>(reader.unsigned_number(1));
    head->format.encoding = static_cast<Encoding>(reader.unsigned_number(1));
    head->pid = static_cast<int>(reader.number(4));
    head->stamp.exists = true;
    head->stamp.id.device = reader.unsigned_number(8);
    head->stamp.id.inode = reader.unsigned_number(8);
    head->stamp.size = reader.number(8);
    head->stamp.modified_s = reader.number(8);
    head->stamp.modified_ns = reader.number(8);
    head->hash = reader.unsigned_number(8);
    head->hashed = reader.unsigned_number(1) != 0;
    return reader.ok && reader.done();
}

// The replay: where it stands in the text, each change reached from the one
// before it, as a step's changes lie near one another.
struct Finger {
    LineSpot spot;
    long index;
};
Finger finger;

void finger_to_start() { finger = {spot_of(editor.first_line), 0}; }

LineSpot spot_at(long index) {
    long from_here = index - finger.index;
    if (index < (from_here < 0 ? -from_here : from_here)) finger_to_start();
    long moved = 0;
    finger.spot = step_spot(finger.spot, index - finger.index, &moved);
    finger.index += index < finger.index ? -moved : moved;
    return finger.spot;
}

// A line's record by its number; null past the end.
TextLine* record_at(long index) {
    LineSpot spot = spot_at(index);
    if (finger.index != index) return nullptr;
    TextLine* line = spot_record(spot);
    finger.spot = spot_of(line);
    return line;
}

// A run of new lines with these texts, linked to one another alone.
bool new_run(Reader* reader, long lines, TextLine** first, TextLine** last) {
    *first = *last = nullptr;
    for (long i = 0; i < lines; ++i) {
        TextLine* line = new_blank_line();
        if (!line) return false;
        int end = 0;
        if (!reader->text(line->text, &end)) {
            release_line(line);
            return false;
        }
        line->end = static_cast<uint8_t>(end);
        line->prev = *last;
        line->next = nullptr;
        if (*last) (*last)->next = line;
        if (!*first) *first = line;
        *last = line;
    }
    return lines > 0;
}

// One change of a step, through the verb that made it. False when the
// record does not fit the text, or memory ran out.
bool replay_change(Reader* reader, long* packed_at) {
    uint8_t kind = static_cast<uint8_t>(reader->unsigned_number(1));
    switch (kind) {
    case TEXT: {
        long at = static_cast<long>(reader->number(8));
        uint8_t text[LINE_WIDTH];
        int end = 0;
        if (!reader->text(text, &end)) return false;
        TextLine* line = record_at(at);
        if (!line) return false;
        replace_line_text(line, text, end, at);
        return true;
    }
    case PACKED:
    case NEXT_PACKED: {
        long at = kind == PACKED ? static_cast<long>(reader->number(8)) : *packed_at + 1;
        auto length = static_cast<int>(reader->unsigned_number(2));
        const uint8_t* bytes = reader->bytes(static_cast<size_t>(length));
        if (!reader->ok || length > LINE_WIDTH) return false;
        *packed_at = at;
        LineSpot spot = spot_at(at);
        if (finger.index != at) return false;
        if (spot_as_record(spot)) {
            // A line the replay made a record on its way: the same text as a record.
            uint8_t text[LINE_WIDTH];
            int end = expand_tabs(bytes, length, text);
            replace_line_text(spot_record(spot), text, end, at);
            finger.spot = spot;
            return true;
        }
        if (!replace_packed_line(&spot, at, bytes, length)) return false;
        finger.spot = spot;
        return true;
    }
    case ADDED: {
        long at = static_cast<long>(reader->number(8));
        long lines = static_cast<long>(reader->number(8));
        TextLine *first = nullptr, *last = nullptr;
        if (!new_run(reader, lines, &first, &last)) {
            if (first) release_run(first, last);
            return false;
        }
        finger_to_start();
        if (at == 0) {
            insert_lines_before(editor.first_line, first, last);
        } else {
            TextLine* before = record_at(at - 1);
            if (!before) {
                release_run(first, last);
                return false;
            }
            insert_lines_after(before, first, last);
        }
        editor.first_line = list_head();
        finger_to_start();
        return true;
    }
    case REMOVED: {
        long at = static_cast<long>(reader->number(8));
        long lines = static_cast<long>(reader->number(8));
        if (!reader->ok || lines <= 0) return false;
        LineSpot first_spot = spot_at(at);
        if (finger.index != at) return false;
        LineNode* first = cut_before(&first_spot);
        finger = {first_spot, at};
        LineSpot last_spot = spot_at(at + lines - 1);
        if (finger.index != at + lines - 1) return false;
        LineNode* last = cut_after(&last_spot);
        // The first node may have been cut again, when first and last shared it.
        finger_to_start();
        LineSpot again = spot_at(at);
        first = cut_before(&again);
        remove_lines(first, last);
        editor.first_line = list_head();
        finger_to_start();
        return true;
    }
    case MOVED: {
        long from = static_cast<long>(reader->number(8));
        long to = static_cast<long>(reader->number(8));
        long lines = static_cast<long>(reader->number(8));
        if (!reader->ok || lines <= 0 || from == to) return false;
        long before_at = to > from ? to + lines : to;
        TextLine* before = record_at(before_at);
        TextLine* first = record_at(from);
        TextLine* last = record_at(from + lines - 1);
        if (!before || !first || !last) return false;
        move_lines(first, last, before);
        editor.first_line = list_head();
        finger_to_start();
        return true;
    }
    default: return false;
    }
}

// The cursor on text index `column` of line `line`, on the row it would
// take counted from the top, but no lower than the window's middle.
void place_cursor(long line, int column) {
    long moved = 0;
    TextLine* record = step_lines(editor.first_line, line, &moved);
    long middle = TEXT_TOP + (text_bottom() - TEXT_TOP) / 2;
    window_to_column(0);
    window_place(record, moved, static_cast<int>(TEXT_TOP + moved < middle ? TEXT_TOP + moved : middle));
    window_to_column(column);
}

struct Place {
    long line = 0;
    int column = 0;
};

// A step of the replay, open from its OPEN record to its STEP.
struct OpenStep {
    bool open = false;
    long command = 0;
    Place before;
};

void end_open_step(OpenStep* step, const Place& after) {
    if (!step->open) return;
    undo_step_as_recorded(step->command, step->before.line, step->before.column, after.line, after.column);
    undo_step_end();
    step->open = false;
}

// One record, replayed as one step of the history (an OPEN record leaves it
// open); *last gets the cursor after it. False when it does not fit the text.
bool replay_step(const Record& record, Place* last, OpenStep* open) {
    Reader reader{record.bytes, record.bytes + record.size};
    uint8_t kind = static_cast<uint8_t>(reader.unsigned_number(1));
    if (kind == DROPPED) {
        if (open->open) undo_step_abandon();
        open->open = false;
        return true;
    }
    if (kind != STEP && kind != OPEN) end_open_step(open, open->before);
    if (kind == UNDO || kind == REDO) {
        // The cursor on a line that is surely there, as the history's replay starts from it.
        place_cursor(0, 0);
        StepOutcome outcome = kind == UNDO ? undo_step() : redo_step();
        if (!outcome.moved) return false;
        *last = {outcome.cursor_index, outcome.cursor_column};
        return true;
    }
    if (kind != STEP && kind != OPEN) return false;
    long command = static_cast<long>(reader.number(8));
    bool typing = reader.unsigned_number(1) != 0;
    long line_before = static_cast<long>(reader.number(8));
    int col_before = static_cast<int>(reader.number(4));
    Place after;
    if (kind == STEP) {
        after.line = static_cast<long>(reader.number(8));
        after.column = static_cast<int>(reader.number(4));
    }
    if (!reader.ok) return false;
    // The window on the first line, which every change can count from.
    place_cursor(0, 0);
    finger_to_start();
    if (open->open && open->command != command) end_open_step(open, open->before);
    if (!open->open) {
        undo_step_begin(typing);
        *open = {true, command, {line_before, col_before}};
    }
    long packed_at = -2;
    bool whole = true;
    while (whole && !reader.done()) whole = replay_change(&reader, &packed_at) && reader.ok;
    if (!whole || records_ran_out()) {
        undo_step_abandon();
        open->open = false;
        return false;
    }
    *last = kind == STEP ? after : open->before;
    if (kind == STEP) end_open_step(open, after);
    return true;
}

// Replays the records after the head; false when one did not fit.
bool replay(const std::vector<Record>& records) {
    show_message_now("Recovering unsaved changes...");
    bool whole = true;
    Place last;
    OpenStep open;
    for (size_t i = 1; i < records.size() && whole; ++i) whole = replay_step(records[i], &last, &open);
    // A step that waited for a key when its editor died is the text at that key.
    end_open_step(&open, open.before);
    place_cursor(last.line, last.column);
    set_changed(true);
    mark_undo_copy();
    mark_status(1);
    mark_window();
    return whole;
}

bool answered_yes(const char* question) {
    uint8_t answer = ask(question, {'Y', 'N', KEY_ENTER}, true);
    mark_status(1);
    return answer == 'Y' || answer == KEY_ENTER;
}

// The journal's copy of the file it starts from, beside it: what a replay
// needs when the file on disk has changed since.
std::string base_path(const char* journal_path) {
    std::string path = journal_path;
    const std::string tail = ".journal";
    if (path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
        path.resize(path.size() - tail.size());
    return path + ".base";
}

// The copy is made between keys, once none waits and the journal holds a
// step: neither the open nor a file only read is slowed.
bool base_wanted = false;
FileStamp base_stamp;

void remove_journal(const char* path) {
    journal_remove(path);
    journal_remove(base_path(path).c_str());
}

// The file on disk is not the text the journal started from: the changes
// are replayed on the journal's copy of that text, which is written as a new
// file, and the file is opened as it is. Without the copy they cannot be
// replayed, and the journal stays for the user, under a name of its own.
struct Recovered {
    const char* head = "";
    char path[2 * NAME_SIZE] = {};
};
Recovered recovered;

bool recover_elsewhere(const char* path, const std::vector<Record>& records, const Head& head, Recovered* message) {
    std::string base = base_path(path);
    uint64_t hash = 0;
    FileStamp read;
    bool replayed = head.format == editor.format && head.hashed && journal_hash_file(base.c_str(), &hash, &read) &&
                    hash == head.hash && read_text_of(base.c_str()) && (replay(records), true);
    char kept[NAME_SIZE + 64];
    const char* slash = std::strrchr(editor.disk_name, '/');
    std::string copy_base = std::string(journal.folder) + "/" + (slash ? slash + 1 : editor.disk_name);
    if (replayed && write_text_copy(copy_base.c_str(), kept, sizeof kept) == 0) {
        remove_journal(path);
        message->head = "File changed on disk; recovered text: ";
        std::snprintf(message->path, sizeof message->path, "%s", kept);
        return true;
    }
    free_copy_name(path, kept, sizeof kept);
    if (std::rename(path, kept) != 0) kept[0] = 0;
    journal_remove(base.c_str());
    message->head = "File changed on disk; changes not replayed, kept: ";
    std::snprintf(message->path, sizeof message->path, "%s", kept);
    return true;
}

}  // namespace

// The file on disk is the text the journal started from: the same file,
// unchanged, and when the journal knows their hash, the same bytes.
bool same_text(const Head& head, const FileStamp& stamp) {
    if (!same_stamp(head.stamp, stamp) || !(head.format == editor.format)) return false;
    if (!head.hashed) return true;
    uint64_t hash = 0;
    FileStamp read;
    return journal_hash_file(editor.disk_name, &hash, &read) && same_stamp(read, stamp) && hash == head.hash;
}

JournalStart journal_start(const FileStamp& stamp) {
    journal_end(true);
    journal.told = false;
    char path[sizeof journal.file.path];
    if (int error = journal_path_for(editor.disk_name, path, sizeof path, journal.folder, sizeof journal.folder)) {
        stop_journal(error);
        return JournalStart::Edit;
    }
    std::vector<uint8_t> old;
    if (journal_read_all(path, &old)) {
        int64_t valid = 0;
        std::vector<Record> records = records_of(old, &valid);
        Head head{};
        bool known = !records.empty() && read_head(records[0], &head);
        if (known && head.pid != journal_process_id() && journal_process_alive(head.pid)) {
            static char question[NAME_SIZE + 64];
            std::snprintf(question, sizeof question, "%s is open in another qme. Open read-only? (Y,n): ",
                          editor.file_name);
            question[SCREEN_COLS - 1] = 0;
            // Either way the journal is the other editor's.
            return answered_yes(question) ? JournalStart::ReadOnly : JournalStart::Edit;
        }
        if (known && records.size() > 1 && answered_yes("Recover unsaved changes? (Y,n): ")) {
            if (same_text(head, stamp)) {
                bool whole = replay(records);
                // The journal goes on from its last whole record, as this editor's.
                if (int error = journal_continue(&journal.file, path, valid)) {
                    stop_journal(error);
                    return JournalStart::Edit;
                }
                journal.active = true;
                journal.head = std::vector<uint8_t>(records[0].bytes, records[0].bytes + records[0].size);
                std::vector<uint8_t> pid;
                put_number(&pid, journal_process_id(), 4);
                std::memcpy(journal.head.data() + PID_AT, pid.data(), 4);
                hash_wanted = !head.hashed;
                hash_stamp = head.stamp;
                std::vector<uint8_t> record = framed(journal.head);
                if (!journal_put_at_start(&journal.file, record.data(), record.size())) stop_journal(errno);
                if (!whole) press_any_key("Only part of the changes could be recovered. Press any key...");
                return JournalStart::Edit;
            }
            recover_elsewhere(path, records, head, &recovered);
            return JournalStart::Reload;
        }
        remove_journal(path);
    }
    if (begin_journal(path, stamp, 0, false)) {
        base_wanted = true;
        base_stamp = stamp;
    }
    return JournalStart::Edit;
}

JournalMessage journal_recovered_message() { return {recovered.head, recovered.path}; }

void journal_saved(const FileStamp& stamp, uint64_t hash) {
    // One that stopped is tried again: the text it followed is on disk now.
    if (!journal.active && !journal.file.path[0]) return;
    std::string path = journal.file.path;
    journal.changes.clear();
    if (begin_journal(path.c_str(), stamp, hash, true)) {
        base_wanted = true;
        base_stamp = stamp;
    }
}

void journal_end(bool keep) {
    journal_hashing_stop(&hashing);
    hash_wanted = false;
    journal.changes.clear();
    journal.open_written = false;
    base_wanted = false;
    // A journal stopped by a failed write still holds its first steps, and goes too.
    if (journal.file.fd < 0 && !journal.active && !journal.file.path[0]) return;
    if (keep) {
        if (journal.dirty) journal_sync(&journal.file);
        journal_close(&journal.file, false);
        // Left for the next editor: no longer this one's to remove.
        journal.file.path[0] = 0;
    } else {
        std::string base = base_path(journal.file.path);
        journal_close(&journal.file, true);
        journal_remove(base.c_str());
    }
    journal.active = journal.dirty = false;
}

bool journal_holds_changes() { return journal.active; }

void journal_between_keys() {
    if (!journal.active) return;
    // A megabyte at a time while no key waits; a key puts it off to the next wait.
    if (hash_wanted && !hashing.reading && !wait_key_for(0)) {
        if (!journal_hashing_start(&hashing, editor.disk_name) || !same_stamp(hashing.stream.stamp, hash_stamp)) {
            journal_hashing_stop(&hashing);
            hash_wanted = false;
        }
    }
    bool hashed = false, whole = false;
    while (hash_wanted && hashing.reading && !wait_key_for(0)) hashed = journal_hashing_step(&hashing, 1 << 20, &whole);
    if (hashed) {
        hash_wanted = false;
        uint64_t hash = hash_value(hashing.hash);
        if (whole && same_stamp(stamp_of(editor.disk_name), hash_stamp)) {
            std::vector<uint8_t> bytes;
            put_number(&bytes, static_cast<int64_t>(hash), 8);
            put_u8(&bytes, 1);
            std::memcpy(journal.head.data() + HASH_AT, bytes.data(), bytes.size());
            std::vector<uint8_t> record = framed(journal.head);
            if (!journal_put_at_start(&journal.file, record.data(), record.size())) stop_journal(errno);
            if (!journal.active) return;
        }
    }
    if (base_wanted && journal.has_steps && !wait_key_for(0)) {
        // The copy is the text the journal starts from only while the file is as it was loaded.
        base_wanted = false;
        std::string base = base_path(journal.file.path);
        if (same_stamp(stamp_of(editor.disk_name), base_stamp) &&
            (journal_copy_file(editor.disk_name, base.c_str()) != 0 ||
             !same_stamp(stamp_of(editor.disk_name), base_stamp)))
            journal_remove(base.c_str());
    }
    if (!journal.dirty) return;
    int64_t left = journal.dirty_since + SYNC_DELAY_MS - journal_clock_ms();
    if (left > 0 && wait_key_for(static_cast<int>(left))) return;
    if (!journal.active) return;
    if (!journal_sync(&journal.file)) stop_journal(errno);
    journal.dirty = false;
}

void journal_text(long at, const uint8_t* text, int end) {
    if (!journal.active) return;
    put_u8(&journal.changes, TEXT);
    put_number(&journal.changes, at, 8);
    put_text(&journal.changes, text, end);
}

void journal_packed(long at, const uint8_t* bytes, int length) {
    if (!journal.active) return;
    if (at == journal.packed_at + 1) {
        put_u8(&journal.changes, NEXT_PACKED);
    } else {
        put_u8(&journal.changes, PACKED);
        put_number(&journal.changes, at, 8);
    }
    journal.packed_at = at;
    put_number(&journal.changes, length, 2);
    journal.changes.insert(journal.changes.end(), bytes, bytes + length);
}

void journal_added(long at, const LineNode* first, long lines) {
    if (!journal.active) return;
    put_u8(&journal.changes, ADDED);
    put_number(&journal.changes, at, 8);
    put_number(&journal.changes, lines, 8);
    LineSpot spot{const_cast<LineNode*>(first), 0};
    uint8_t scratch[LINE_WIDTH];
    for (long i = 0; i < lines; ++i) {
        int end = 0;
        const uint8_t* text = spot_text(spot, scratch, &end);
        put_text(&journal.changes, text, end);
        spot_next(&spot);
    }
}

void journal_removed(long at, long lines) {
    if (!journal.active) return;
    put_u8(&journal.changes, REMOVED);
    put_number(&journal.changes, at, 8);
    put_number(&journal.changes, lines, 8);
}

void journal_moved(long from, long to, long lines) {
    if (!journal.active) return;
    put_u8(&journal.changes, MOVED);
    put_number(&journal.changes, from, 8);
    put_number(&journal.changes, to, 8);
    put_number(&journal.changes, lines, 8);
}

namespace {

std::vector<uint8_t> step_record(uint8_t kind, long command, bool typing, long line_before, int col_before) {
    std::vector<uint8_t> step;
    step.reserve(journal.changes.size() + 40);
    put_u8(&step, kind);
    put_number(&step, command, 8);
    put_u8(&step, typing ? 1 : 0);
    put_number(&step, line_before, 8);
    put_number(&step, col_before, 4);
    return step;
}

}  // namespace

void journal_before_wait() {
    if (journal.active) undo_step_open_to_journal();
}

void journal_step_open(long command, bool typing, long line_before, int col_before) {
    journal.packed_at = -2;
    if (!journal.active || journal.changes.empty()) return;
    std::vector<uint8_t> step = step_record(OPEN, command, typing, line_before, col_before);
    step.insert(step.end(), journal.changes.begin(), journal.changes.end());
    journal.changes.clear();
    journal.open_written = true;
    append(step);
}

void journal_step_end(long command, bool typing, long line_before, int col_before, long line_after,
                      int col_after) {
    journal.packed_at = -2;
    bool open = journal.open_written;
    journal.open_written = false;
    if (!journal.active || (journal.changes.empty() && !open)) {
        journal.changes.clear();
        return;
    }
    std::vector<uint8_t> step = step_record(STEP, command, typing, line_before, col_before);
    put_number(&step, line_after, 8);
    put_number(&step, col_after, 4);
    step.insert(step.end(), journal.changes.begin(), journal.changes.end());
    journal.changes.clear();
    append(step);
}

void journal_step_dropped() {
    journal.changes.clear();
    journal.packed_at = -2;
    if (journal.open_written && journal.active) append({DROPPED});
    journal.open_written = false;
}

void journal_undo(bool redo) {
    if (!journal.active) return;
    append({redo ? REDO : UNDO});
}
