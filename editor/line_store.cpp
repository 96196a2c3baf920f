// The line store: pools of fixed-size line records and packed runs, the
// blocks of packed bytes, the list operations and the search of packed
// bytes. Records come from chunks and go back to a free list, so a line
// costs its record and nothing more; records never move. A packed line costs
// its bytes (as the file has them, blanks at its end too) and a
// four-byte start in its block; the load reads the file into the newest
// block itself, and each line is moved down over what the file had between
// it and the line before. Under AddressSanitizer a released record or
// run node is poisoned while it waits on the free list, so that a stale link
// is reported where it happens.
#include "line_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "find_case.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QME_POISON_RECORDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QME_POISON_RECORDS 1
#endif
#endif

#ifdef QME_POISON_RECORDS
#include <sanitizer/asan_interface.h>
#define POISON(at, size) ASAN_POISON_MEMORY_REGION((at), (size))
#define UNPOISON(at, size) ASAN_UNPOISON_MEMORY_REGION((at), (size))
#else
#define POISON(at, size) ((void)(at), (void)(size))
#define UNPOISON(at, size) ((void)(at), (void)(size))
#endif

namespace {

// Fixed-size slots from chunks, a free list through each free slot's first
// bytes. Chunks are plain memory: nothing here asks for huge pages. Each
// chunk starts with a link to the one made before it, so that the pool holds
// its memory through plain pointers that outlive every destructor.
struct Pool {
    size_t size;
    size_t per_chunk;
    uint8_t* newest_chunk;
    uint8_t* free_list;
    size_t used;
};

constexpr size_t CHUNK_HEAD = 16;

long fail_at = 0;  // a test's end of memory: the store's fail_at-th allocation from then on fails

// Every allocation of the store, so that a test can make any one of them fail.
void* store_malloc(size_t size) {
    if (fail_at > 0 && --fail_at == 0) {
        fail_at = -1;
        return nullptr;
    }
    if (fail_at < 0) return nullptr;
    return std::malloc(size);
}

constexpr size_t CHUNK_BYTES = 256u << 10;

void* pool_take(Pool* pool) {
    if (pool->free_list) {
        uint8_t* slot = pool->free_list;
        UNPOISON(slot, pool->size);
        std::memcpy(&pool->free_list, slot, sizeof pool->free_list);
        return slot;
    }
    if (!pool->newest_chunk || pool->used == pool->per_chunk) {
        auto* chunk = static_cast<uint8_t*>(store_malloc(CHUNK_HEAD + pool->size * pool->per_chunk));
        if (!chunk) return nullptr;
        std::memcpy(chunk, &pool->newest_chunk, sizeof pool->newest_chunk);
        pool->newest_chunk = chunk;
        pool->used = 0;
    }
    return pool->newest_chunk + CHUNK_HEAD + pool->size * pool->used++;
}

void pool_give(Pool* pool, void* slot) {
    std::memcpy(slot, &pool->free_list, sizeof pool->free_list);
    pool->free_list = static_cast<uint8_t*>(slot);
    POISON(slot, pool->size);
}

void pool_clear(Pool* pool) {
    while (uint8_t* chunk = pool->newest_chunk) {
        UNPOISON(chunk, CHUNK_HEAD + pool->size * pool->per_chunk);
        std::memcpy(&pool->newest_chunk, chunk, sizeof pool->newest_chunk);
        std::free(chunk);
    }
    pool->free_list = nullptr;
    pool->used = 0;
}

// Packed lines: a block holds the bytes of many lines one after another, and
// where each starts; start[count] is where the last one ends.
constexpr uint32_t BLOCK_BYTES = 4u << 20;
// Enough starts that the bytes run out first unless the lines are short:
// the starts a block has no lines for are never touched.
constexpr int BLOCK_LINES = 1 << 17;

struct PackedBlock {
    uint8_t* bytes;
    uint32_t* start;
    int count;
    PackedBlock* older;
};

// A run of packed lines, lines first .. first + count - 1 of one block, that
// stands in the list as one node.
struct PackedRun : LineNode {
    PackedBlock* block;
    long first;
    long count;
};

Pool records = {sizeof(TextLine), CHUNK_BYTES / sizeof(TextLine), nullptr, nullptr, 0};
Pool runs = {sizeof(PackedRun), CHUNK_BYTES / sizeof(PackedRun), nullptr, nullptr, 0};
PackedBlock* newest_block = nullptr;
long live = 0;  // lines, packed or not

// The store's own list: its head, which is always a record, and the one
// record a command asked to have remembered (remember_record), forgotten
// when it is released.
struct LineList {
    TextLine* head;
    const TextLine* remembered;
};
LineList list = {nullptr, nullptr};
long limit = 0;

TextLine* take_record() { return static_cast<TextLine*>(pool_take(&records)); }

// Records for packed lines that a command needs once memory has run out: a
// command holds only a few lines at a time, so these carry it to its end,
// and the key loop then ends the editor the way a closed terminal does.
// A run split in two needs a run node for its second part, so there is a
// reserve of those as well.
constexpr int RESERVE_RECORDS = 32;
TextLine reserve[RESERVE_RECORDS];
int reserve_used = 0;
PackedRun run_reserve[RESERVE_RECORDS];
int run_reserve_used = 0;
bool fail_chunks = false;  // a test's stand-in for the end of memory

TextLine* take_record_for_packed() {
    TextLine* line = fail_chunks && !records.free_list ? nullptr : take_record();
    if (line) return line;
    if (reserve_used == RESERVE_RECORDS) std::abort();  // unreachable: the loop ends first
    return &reserve[reserve_used++];
}

// A node as what its kind says it is.
bool is_run(const LineNode* node) { return node->kind == NodeKind::PackedRun; }
PackedRun* run_of(LineNode* node) { return static_cast<PackedRun*>(node); }
const PackedRun* run_of(const LineNode* node) { return static_cast<const PackedRun*>(node); }
TextLine* record_of(LineNode* node) { return static_cast<TextLine*>(node); }

// Null when memory has run out, unless `from_reserve` (for a command, after
// the load, which is where the test's stand-in ends memory).
PackedRun* new_run(PackedBlock* block, long first, long count, uint8_t in_block, bool from_reserve) {
    bool failed = fail_chunks && from_reserve && !runs.free_list;
    auto* run = failed ? nullptr : static_cast<PackedRun*>(pool_take(&runs));
    if (!run && from_reserve) {
        if (run_reserve_used == RESERVE_RECORDS) std::abort();  // unreachable: the loop ends first
        run = &run_reserve[run_reserve_used++];
    }
    if (!run) return nullptr;
    std::memset(run, 0, sizeof *run);
    run->kind = NodeKind::PackedRun;
    run->in_block = in_block;
    run->block = block;
    run->first = first;
    run->count = count;
    return run;
}

void free_run(PackedRun* run) { pool_give(&runs, run); }

void free_blocks() {
    while (PackedBlock* block = newest_block) {
        newest_block = block->older;
        std::free(block->bytes);
        std::free(block->start);
        std::free(block);
    }
}

PackedBlock* new_block() {
    auto* block = static_cast<PackedBlock*>(store_malloc(sizeof(PackedBlock)));
    if (!block) return nullptr;
    *block = {static_cast<uint8_t*>(store_malloc(BLOCK_BYTES)),
              static_cast<uint32_t*>(store_malloc((BLOCK_LINES + 1) * sizeof(uint32_t))), 0, newest_block};
    if (!block->bytes || !block->start) {
        std::free(block->bytes);
        std::free(block->start);
        std::free(block);
        return nullptr;
    }
    block->start[0] = 0;
    newest_block = block;
    return block;
}

const uint8_t* packed_bytes(const PackedRun* run, long index, int* length) {
    const PackedBlock* block = run->block;
    long at = run->first + index;
    *length = static_cast<int>(block->start[at + 1] - block->start[at]);
    return block->bytes + block->start[at];
}

void link_node_after(LineNode* at, LineNode* fresh) {
    fresh->prev = at;
    fresh->next = at->next;
    if (at->next) at->next->prev = fresh;
    at->next = fresh;
}

void link_between(LineNode* before, LineNode* node, LineNode* after) {
    node->prev = before;
    node->next = after;
    if (before)
        before->next = node;
    else
        list.head = record_of(node);  // the head of the list is always a record
    if (after) after->prev = node;
}

// Line `index` of a run becomes a record in its place; the run keeps the
// lines before it, and a new run takes those after it.
TextLine* make_record(PackedRun* run, long index) {
    TextLine* line = take_record_for_packed();
    int length = 0;
    const uint8_t* bytes = packed_bytes(run, index, &length);
    line->end = static_cast<uint8_t>(expand_tabs(bytes, length, line->text));
    line->terminator = 0;
    line->in_block = run->in_block;
    line->kind = NodeKind::Record;
    LineNode* node = run;
    if (run->count == 1) {
        link_between(node->prev, line, node->next);
        free_run(run);
    } else if (index == 0) {
        link_between(node->prev, line, node);
        ++run->first;
        --run->count;
    } else if (index == run->count - 1) {
        link_between(node, line, node->next);
        --run->count;
    } else {
        PackedRun* rest = new_run(run->block, run->first + index + 1, run->count - index - 1, node->in_block, true);
        LineNode* after = node->next;
        run->count = index;
        link_between(node, line, after);
        link_between(line, rest, after);
    }
    return line;
}

// The first (last) line of a node as a record.
TextLine* first_record(LineNode* node) {
    if (!node) return nullptr;
    return is_run(node) ? make_record(run_of(node), 0) : record_of(node);
}
TextLine* last_record(LineNode* node) {
    if (!node) return nullptr;
    return is_run(node) ? make_record(run_of(node), run_of(node)->count - 1) : record_of(node);
}

long node_lines(const LineNode* node) { return is_run(node) ? run_of(node)->count : 1; }

void release_node(LineNode* node) {
    if (is_run(node)) {
        live -= run_of(node)->count;
        free_run(run_of(node));
        return;
    }
    release_line(record_of(node));
}

// A pattern that can only match where a packed line's own bytes hold it: no
// tab fill in it, and no blank at its end (which could match the blanks
// behind a line's text).
bool shows_in_packed_bytes(const uint8_t* pattern, int n) {
    for (int k = 0; k < n; ++k)
        if (pattern[k] == TAB_FILL) return false;
    return pattern[n - 1] != ' ';
}

// The first place in bytes[0 .. length) where the pattern's bytes stand,
// letters a to z in either case, or -1. Lines are not told apart here: a hit
// is only a line for find to look at. Sixteen bytes are tested at a time for
// the first byte where the processor can.
long find_in_bytes(const uint8_t* bytes, size_t length, const uint8_t* pattern, int n) {
    if (length < static_cast<size_t>(n)) return -1;
    size_t last = length - static_cast<size_t>(n);
    uint8_t first = pattern[0];
    // A letter's two cases differ only in the bit 0x20.
    uint8_t fold = (first >= 'A' && first <= 'Z') ? 0x20 : 0;
    uint8_t want = first | fold;
    auto rest_matches = [&](size_t at) {
        for (int k = 1; k < n; ++k)
            if (upper(bytes[at + k]) != pattern[k]) return false;
        return true;
    };
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i fold_v = _mm_set1_epi8(static_cast<char>(fold)), want_v = _mm_set1_epi8(static_cast<char>(want));
    for (; i + 16 <= last + 1; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, fold_v), want_v)));
        for (; hits; hits &= hits - 1) {
            size_t at = i + static_cast<size_t>(__builtin_ctz(hits));
            if (rest_matches(at)) return static_cast<long>(at);
        }
    }
#endif
    for (; i <= last; ++i)
        if ((bytes[i] | fold) == want && rest_matches(i)) return static_cast<long>(i);
    return -1;
}

}  // namespace

void release_all_lines() {
    pool_clear(&records);
    UNPOISON(reserve, sizeof reserve);
    reserve_used = 0;
    UNPOISON(run_reserve, sizeof run_reserve);
    run_reserve_used = 0;
    pool_clear(&runs);
    free_blocks();
    live = 0;
    list = {nullptr, nullptr};
}

TextLine* new_blank_line(bool must) {
    if (!must && limit > 0 && live >= limit) return nullptr;
    TextLine* line = take_record();
    if (!line) return nullptr;
    std::memset(line->text, ' ', LINE_WIDTH);
    line->terminator = 0;
    line->end = 0;
    line->in_block = 0;
    line->kind = NodeKind::Record;
    line->prev = nullptr;
    line->next = nullptr;
    ++live;
    return line;
}

void release_line(TextLine* line) {
    if (line == list.remembered) list.remembered = nullptr;
    pool_give(&records, line);
    --live;
}

void set_line_limit(long lines) { limit = lines; }
long live_line_count() { return live; }

void link_after(TextLine* at, TextLine* fresh) { link_node_after(at, fresh); }

void link_before(TextLine* at, TextLine* fresh) { splice_run_before(at, fresh, fresh); }

void append_line(LineNode** last, TextLine* line) {
    if (*last)
        link_node_after(*last, line);
    else
        list.head = line;
    *last = line;
}

void unlink_line(TextLine* line) {
    detach_run(line, line);
    release_line(line);
}

void release_list() {
    LineNode* node = list.head;
    while (node) {
        LineNode* next = node->next;
        release_node(node);
        node = next;
    }
    free_blocks();
    list = {nullptr, nullptr};
}

TextLine* list_head() { return list.head; }

void remember_record(const TextLine* line) { list.remembered = line; }
bool is_remembered_record(const TextLine* line) { return line && line == list.remembered; }

void detach_run(LineNode* first, LineNode* last) {
    if (first->prev) first->prev->next = last->next;
    if (last->next) last->next->prev = first->prev;
    bool was_first = list.head == first;
    LineNode* after = last->next;
    first->prev = nullptr;
    last->next = nullptr;
    // The head of the list is always a record.
    if (was_first) list.head = first_record(after);
}

void splice_run_before(TextLine* at, LineNode* first, LineNode* last) {
    first->prev = at->prev;
    if (at->prev) at->prev->next = first;
    at->prev = last;
    last->next = at;
    if (list.head == at) list.head = record_of(first);  // a run never comes first
}

void release_run(LineNode* first, LineNode* last) {
    for (LineNode* node = first;;) {
        LineNode* next = node->next;
        bool at_end = node == last;
        release_node(node);
        if (at_end) break;
        node = next;
    }
}

void splice_run_after(LineNode* at, LineNode* first, LineNode* last) {
    last->next = at->next;
    if (at->next) at->next->prev = last;
    at->next = first;
    first->prev = at;
}

long run_line_count(const LineNode* first, const LineNode* last, long* nodes) {
    long lines = 0;
    *nodes = 0;
    for (const LineNode* node = first;; node = node->next) {
        lines += node_lines(node);
        ++*nodes;
        if (node == last) break;
    }
    return lines;
}

long set_aside_run(LineNode* first, LineNode* last, long* nodes) {
    long lines = run_line_count(first, last, nodes);
    live -= lines;
    return lines;
}

void take_back_run(long lines) { live += lines; }

void release_set_aside_run(LineNode* first, LineNode* last, long lines) {
    live += lines;  // release_run counts them out again
    release_run(first, last);
}

namespace {

// Room for one more line of `length` bytes in the newest block, which a new
// block becomes when it has none; null when memory has run out.
PackedBlock* block_with_room(int length) {
    PackedBlock* block = newest_block;
    if (block && block->count < BLOCK_LINES && block->start[block->count] + length <= BLOCK_BYTES) return block;
    return new_block();
}

// The run `node` goes on with line `at` of `block`, under the same flag.
bool continues(const LineNode* node, const PackedBlock* block, long at, uint8_t in_block) {
    if (!node || !is_run(node) || node->in_block != in_block) return false;
    const PackedRun* run = run_of(node);
    return run->block == block && run->first + run->count == at;
}

}  // namespace

bool swap_packed_line(LineSpot* spot, const uint8_t* bytes, int length, LineNode** held_first,
                      LineNode** held_last) {
    PackedRun* run = run_of(spot->node);
    long index = spot->index;
    long old_at = run->first + index;
    uint8_t flag = run->in_block;
    PackedBlock* block = block_with_room(length);
    if (!block) return false;
    long new_at = block->count;
    // Every node the change may need is taken first, so that it fails whole.
    bool joins_before = index == 0 && continues(run->prev, block, new_at, flag);
    bool joins_held = continues(*held_last, run->block, old_at, flag);
    bool splits = index > 0 && index < run->count - 1;
    PackedRun* fresh[3] = {};
    int wanted = (joins_before ? 0 : 1) + (joins_held ? 0 : 1) + (splits ? 1 : 0);
    for (int k = 0; k < wanted; ++k) {
        fresh[k] = new_run(block, 0, 0, flag, false);
        if (fresh[k]) continue;
        while (k > 0) free_run(fresh[--k]);
        return false;
    }
    int taken = 0;

    std::memcpy(block->bytes + block->start[new_at], bytes, static_cast<size_t>(length));
    block->start[new_at + 1] = block->start[new_at] + static_cast<uint32_t>(length);
    ++block->count;

    if (joins_held) {
        ++run_of(*held_last)->count;
    } else {
        PackedRun* held = fresh[taken++];
        held->block = run->block;
        held->first = old_at;
        held->count = 1;
        if (*held_last) {
            (*held_last)->next = held;
            held->prev = *held_last;
        } else {
            *held_first = held;
        }
        *held_last = held;
    }

    // The new line takes the old one's place: at the end of the run before
    // it when that run ends where the new bytes start, else in a node of its own.
    PackedRun* line = joins_before ? run_of(run->prev) : fresh[taken++];
    if (!joins_before) {
        line->block = block;
        line->first = new_at;
        line->count = 0;
    }
    ++line->count;  // the live count stays: the old line is set aside
    if (index == 0) {
        if (!joins_before) link_node_after(run->prev, line);
        ++run->first;
        if (--run->count == 0) {
            run->prev->next = run->next;
            if (run->next) run->next->prev = run->prev;
            free_run(run);
        }
    } else {
        long count = run->count;
        run->count = index;
        link_node_after(run, line);
        if (splits) {
            PackedRun* rest = fresh[taken++];
            rest->block = run->block;
            rest->first = run->first + index + 1;
            rest->count = count - index - 1;
            link_node_after(line, rest);
        }
    }
    *spot = {line, line->count - 1};
    return true;
}

TextLine* next_line(TextLine* line) { return first_record(line->next); }
TextLine* prev_line(TextLine* line) { return last_record(line->prev); }

bool spot_next(LineSpot* spot) {
    if (is_run(spot->node) && spot->index + 1 < run_of(spot->node)->count) {
        ++spot->index;
        return true;
    }
    if (!spot->node->next) return false;
    *spot = {spot->node->next, 0};
    return true;
}

bool spot_prev(LineSpot* spot) {
    if (spot->index > 0) {
        --spot->index;
        return true;
    }
    LineNode* before = spot->node->prev;
    if (!before) return false;
    *spot = {before, node_lines(before) - 1};
    return true;
}

bool spot_is(const LineSpot& spot, const TextLine* record) { return spot.node == record && !is_run(spot.node); }

int spot_in_block(const LineSpot& spot) { return spot.node->in_block; }

const uint8_t* spot_text(const LineSpot& spot, uint8_t* scratch, int* end) {
    if (!is_run(spot.node)) {
        const TextLine* line = record_of(spot.node);
        if (end) *end = line->end;
        return line->text;
    }
    int length = 0;
    const uint8_t* bytes = packed_bytes(run_of(spot.node), spot.index, &length);
    int columns = expand_tabs(bytes, length, scratch);
    if (end) *end = columns;
    return scratch;
}

int spot_saved_bytes(const LineSpot& spot, uint8_t* bytes, bool blanks_too) {
    if (!is_run(spot.node)) {
        const TextLine* line = record_of(spot.node);
        return blanks_too ? compress_columns(line->text, line->end, bytes) : compress_tabs(line->text, bytes);
    }
    // Packed bytes are that already, but for the blanks and tabs at their end.
    int length = 0;
    const uint8_t* packed = packed_bytes(run_of(spot.node), spot.index, &length);
    if (!blanks_too) length = trim_blanks_and_tabs(packed, length);
    std::memcpy(bytes, packed, static_cast<size_t>(length));
    return length;
}

long spot_search_run(LineSpot* spot, const uint8_t* pattern, int n, bool* may_hold) {
    *may_hold = true;
    if (!is_run(spot->node) || !shows_in_packed_bytes(pattern, n)) return 0;
    const PackedRun* run = run_of(spot->node);
    const uint32_t* start = run->block->start + run->first;
    const uint8_t* from = run->block->bytes + start[spot->index];
    size_t length = start[run->count] - start[spot->index];
    long hit = find_in_bytes(from, length, pattern, n);
    if (hit < 0) *may_hold = false;
    size_t at = start[spot->index] + (hit < 0 ? length : static_cast<size_t>(hit));
    // The last line that starts at or before the byte: empty lines before it start there too.
    long line = static_cast<long>(std::upper_bound(start + spot->index, start + run->count, at) - start) - 1;
    long passed = line - spot->index;
    spot->index = line;
    return passed;
}

TextLine* spot_record(const LineSpot& spot) {
    return is_run(spot.node) ? make_record(run_of(spot.node), spot.index) : record_of(spot.node);
}

const TextLine* spot_as_record(const LineSpot& spot) {
    return is_run(spot.node) ? nullptr : record_of(spot.node);
}

bool append_packed_line(LineNode** last, const uint8_t* bytes, int length) {
    if (limit > 0 && live >= limit) return false;
    PackedBlock* block = newest_block;
    if (!block || block->count == BLOCK_LINES || block->start[block->count] + length > BLOCK_BYTES) {
        block = new_block();
        if (!block) return false;
    }
    uint32_t at = block->start[block->count];
    // Bytes that the load read into the block are closed up to the line before.
    if (block->bytes + at != bytes) std::memmove(block->bytes + at, bytes, static_cast<size_t>(length));
    block->start[++block->count] = at + static_cast<uint32_t>(length);
    LineNode* tail = *last;
    PackedRun* run = is_run(tail) ? run_of(tail) : nullptr;
    if (run && run->block == block && run->first + run->count == block->count - 1) {
        ++run->count;
    } else {
        run = new_run(block, block->count - 1, 1, 0, false);
        if (!run) {
            --block->count;  // the bytes stay unused
            return false;
        }
        link_node_after(tail, run);
        *last = run;
    }
    ++live;
    return true;
}

uint8_t* packed_space(size_t want, size_t* room) {
    PackedBlock* block = newest_block;
    if (!block || block->count == BLOCK_LINES || BLOCK_BYTES - block->start[block->count] < want) {
        block = new_block();
        if (!block) return nullptr;
    }
    *room = BLOCK_BYTES - block->start[block->count];
    return block->bytes + block->start[block->count];
}

bool append_loaded_record(LineNode** last, TextLine* line) {
    uint8_t bytes[LINE_WIDTH], made[LINE_WIDTH];
    int length = compress_columns(line->text, line->end, bytes);
    if (expand_tabs(bytes, length, made) != line->end || std::memcmp(made, line->text, LINE_WIDTH) != 0) {
        append_line(last, line);
        return true;
    }
    release_line(line);
    return append_packed_line(last, bytes, length);
}

void expand_all_lines() {
    for (LineNode* node = list.head; node; node = node->next)
        while (is_run(node)) node = make_record(run_of(node), 0);
}

bool is_packed_run(const LineNode* node) { return node && is_run(node); }

bool records_ran_out() { return reserve_used > 0 || run_reserve_used > 0; }
void fail_new_record_chunks(bool fail) { fail_chunks = fail; }
void fail_store_allocation_at(long n) { fail_at = n; }

TextLine* step_lines(TextLine* line, long count, long* moved) {
    return spot_record(step_spot(spot_of(line), count, moved));
}

LineSpot step_spot(LineSpot spot, long count, long* moved) {
    *moved = 0;
    // Whole runs are passed at once.
    while (count > 0) {
        if (is_run(spot.node)) {
            long ahead = std::min(count, run_of(spot.node)->count - 1 - spot.index);
            spot.index += ahead;
            count -= ahead;
            *moved += ahead;
            if (count == 0) break;
        }
        if (!spot_next(&spot)) break;
        --count;
        ++*moved;
    }
    while (count < 0) {
        long back = std::min(-count, spot.index);
        spot.index -= back;
        count += back;
        *moved += back;
        if (count == 0 || !spot_prev(&spot)) break;
        ++count;
        ++*moved;
    }
    return spot;
}

LineNode* cut_before(LineSpot* spot) {
    if (spot->index > 0) {
        PackedRun* run = run_of(spot->node);
        PackedRun* rest = new_run(run->block, run->first + spot->index, run->count - spot->index, run->in_block, true);
        run->count = spot->index;
        link_node_after(run, rest);
        *spot = {rest, 0};
    }
    return spot->node;
}

LineNode* cut_after(LineSpot* spot) {
    if (is_run(spot->node) && spot->index < run_of(spot->node)->count - 1) {
        LineSpot next = {spot->node, spot->index + 1};
        cut_before(&next);
    }
    return spot->node;
}

long line_index(const LineNode* line) {
    long index = 0;
    for (const LineNode* node = list.head; node != line; node = node->next) index += node_lines(node);
    return index;
}
