// The line store: a pool of fixed-size line records, the list operations and
// the global EditorState. Records come from large chunks and go back to a free
// list, so a line costs its record and nothing more; records never move.
// Under AddressSanitizer a released record is poisoned while it waits on the
// free list, so that a stale link to it is reported where it is followed.
#include "line_store.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QME_POISON_RECORDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QME_POISON_RECORDS 1
#endif
#endif

#ifdef QME_POISON_RECORDS
#include <sanitizer/asan_interface.h>
#define POISON_RECORD(line) ASAN_POISON_MEMORY_REGION((line), sizeof(TextLine))
#define UNPOISON_RECORD(line) ASAN_UNPOISON_MEMORY_REGION((line), sizeof(TextLine))
#define UNPOISON_CHUNK(chunk) ASAN_UNPOISON_MEMORY_REGION((chunk), sizeof(TextLine) * CHUNK_RECORDS)
#else
#define POISON_RECORD(line) ((void)(line))
#define UNPOISON_RECORD(line) ((void)(line))
#define UNPOISON_CHUNK(chunk) ((void)(chunk))
#endif

EditorState editor;

namespace {

// A chunk fills one 2 MiB huge page where the kernel gives them: a large
// file then costs a few hundred page faults instead of tens of thousands.
constexpr size_t CHUNK_BYTES = 2u << 20;
constexpr int CHUNK_RECORDS = static_cast<int>(CHUNK_BYTES / sizeof(TextLine));

struct LinePool {
    std::vector<TextLine*> chunks;
    TextLine* free_list = nullptr;  // linked through `next`
    int chunk_used = CHUNK_RECORDS;
    long live = 0;
    long limit = 0;
};

LinePool pool;

TextLine* take_record() {
    if (pool.free_list) {
        TextLine* line = pool.free_list;
        UNPOISON_RECORD(line);
        pool.free_list = line->next;
        return line;
    }
    if (pool.chunk_used == CHUNK_RECORDS) {
        auto* chunk = static_cast<TextLine*>(std::aligned_alloc(CHUNK_BYTES, CHUNK_BYTES));
        if (chunk) madvise(chunk, CHUNK_BYTES, MADV_HUGEPAGE);
        if (!chunk) return nullptr;
        pool.chunks.push_back(chunk);
        pool.chunk_used = 0;
    }
    return &pool.chunks.back()[pool.chunk_used++];
}

}  // namespace

void editor_state_reset() {
    for (TextLine* chunk : pool.chunks) {
        UNPOISON_CHUNK(chunk);
        std::free(chunk);
    }
    pool.chunks.clear();
    pool.free_list = nullptr;
    pool.chunk_used = CHUNK_RECORDS;
    pool.live = 0;
    std::memset(&editor, 0, sizeof editor);
    editor.cursor_col = 1;
    editor.cursor_row = 2;
}

TextLine* new_blank_line(bool must) {
    if (!must && pool.limit > 0 && pool.live >= pool.limit) return nullptr;
    TextLine* line = take_record();
    if (!line) return nullptr;
    std::memset(line->text, ' ', LINE_WIDTH);
    line->terminator = 0;
    line->in_block = 0;
    line->prev = nullptr;
    line->next = nullptr;
    ++pool.live;
    return line;
}

void release_line(TextLine* line) {
    line->prev = nullptr;
    line->next = pool.free_list;
    pool.free_list = line;
    POISON_RECORD(line);
    --pool.live;
}

void set_line_limit(long limit) { pool.limit = limit; }
long live_line_count() { return pool.live; }

void link_after(TextLine* at, TextLine* fresh) {
    fresh->prev = at;
    fresh->next = at->next;
    if (at->next) at->next->prev = fresh;
    at->next = fresh;
}

void link_before(TextLine* at, TextLine* fresh) { splice_run_before(at, fresh, fresh); }

void append_line(TextLine** last, TextLine* line) {
    if (*last)
        link_after(*last, line);
    else
        editor.first_line = line;
    *last = line;
}

void unlink_line(TextLine* line) {
    if (line == editor.block_begin && line == editor.block_end) {
        editor.block_begin = editor.block_end = nullptr;
        editor.block_marked = 0;
    } else if (line == editor.block_begin) {
        editor.block_begin = line->next;
    } else if (line == editor.block_end) {
        editor.block_end = line->prev;
    }
    detach_run(line, line);
    release_line(line);
}

void release_list() {
    TextLine* line = editor.first_line;
    while (line) {
        TextLine* next = line->next;
        release_line(line);
        line = next;
    }
    editor.first_line = editor.top_line = editor.current_line = nullptr;
    editor.block_begin = editor.block_end = nullptr;
    editor.block_marked = 0;
}

void detach_run(TextLine* first, TextLine* last) {
    if (first->prev) first->prev->next = last->next;
    if (last->next) last->next->prev = first->prev;
    if (editor.first_line == first) editor.first_line = last->next;
    first->prev = nullptr;
    last->next = nullptr;
}

void splice_run_before(TextLine* at, TextLine* first, TextLine* last) {
    first->prev = at->prev;
    if (at->prev) at->prev->next = first;
    at->prev = last;
    last->next = at;
    if (editor.first_line == at) editor.first_line = first;
}

void release_run(TextLine* first, TextLine* last) {
    for (TextLine* line = first;;) {
        TextLine* next = line->next;
        bool at_end = line == last;
        release_line(line);
        if (at_end) break;
        line = next;
    }
}

TextLine* step_lines(TextLine* line, long count, long* moved) {
    *moved = 0;
    for (; count > 0 && line->next; --count, ++*moved) line = line->next;
    for (; count < 0 && line->prev; ++count, ++*moved) line = line->prev;
    return line;
}

long line_index(const TextLine* line) {
    long index = 0;
    for (const TextLine* l = editor.first_line; l != line; l = l->next) ++index;
    return index;
}

void clear_block_flags() {
    for (TextLine* line = editor.first_line; line; line = line->next) line->in_block = 0;
}

void adopt_block_flag(TextLine* fresh) {
    fresh->in_block = (fresh->next && fresh->next->in_block) ? 1 : 0;
    if (fresh->in_block && fresh->next == editor.block_begin) editor.block_begin = fresh;
}

int line_length(const TextLine* line) {
    int n = LINE_WIDTH;
    while (n > 0 && (line->text[n - 1] == ' ' || line->text[n - 1] == TAB_FILL)) --n;
    return n;
}

long cursor_line_number() { return editor.cursor_row + editor.top_line_index - 1; }
