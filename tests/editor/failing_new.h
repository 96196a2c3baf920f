// Operator new for the editor's test program, with a seam: from the n-th
// call on it throws std::bad_alloc, as it does once memory has run out.
#pragma once

// The n-th operator new from now on fails, and every one after it until the
// next call; 0: none.
void fail_new_at(long n);
