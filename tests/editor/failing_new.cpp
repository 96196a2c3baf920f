// A file of its own, so that no caller sees through these to malloc and free.
#include "failing_new.h"

#include <cstdlib>
#include <new>

namespace {

long fails_at = 0;

}  // namespace

void fail_new_at(long n) { fails_at = n; }

void* operator new(size_t size) {
    if (fails_at > 0 && --fails_at == 0) fails_at = -1;
    if (fails_at < 0) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
