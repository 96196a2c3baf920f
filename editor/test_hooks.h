// Seams for the tests, the fuzz targets and the benchmarks: ways to reach
// inside the line store, the undo history and the editing commands that the
// editor itself never takes. Only those include this header; each function
// is defined beside the code it reaches into.
#pragma once

#include <cstddef>

#include "line_store.h"

// The line store (line_store.cpp).
// Optional limit on live lines, so that the out-of-memory paths can run;
// 0 means none.
void set_line_limit(long limit);
long live_line_count();
// Makes every packed line a record, as a load without packing would have.
void expand_all_lines();
bool is_packed_run(const LineNode* node);
// Makes the record and run pools give a command no slots but freed ones, as
// if memory had run out after the load.
void fail_new_record_chunks(bool fail);
// Makes the store's n-th allocation from now fail, and every one after it
// until the next call; 0: none fails.
void fail_store_allocation_at(long n);

// The undo history (undo_history.cpp).
// Smaller limits; 0 restores the defaults.
void set_undo_limits(long steps, size_t bytes);
long undo_steps_held();

// Editing (editing.cpp): the first tab run at or after index p, old_width
// bytes wide, realigned as an edit in front of it leaves it. False, and the
// line unchanged, when the realigned run would push a character to column 160.
bool realign_tab_run(TextLine* line, int p, int old_width);

// The journal (journal_file.cpp): asked before each record is written; on
// true the record is written half and the journal closed, as a process
// killed inside the write leaves it.
extern bool (*journal_tears_write)();
