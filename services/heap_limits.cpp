#include "services/heap_limits.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void HeapLimits::apply()
{
#if defined(__GLIBC__)
    // The largest mapping threshold glibc accepts, the one its adaptive threshold stops at; a free
    // end of the heap up to twice that is kept.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}
