#pragma once

#include <cstddef>

namespace LargeBuffer {

// Asks the system to back the whole 2 MB blocks of a large, freshly allocated buffer with huge
// pages before it is written. Filling tens of megabytes otherwise takes one page fault per 4 kB,
// which on some machines costs more than the work that fills them. Only advice: nothing changes
// when the system declines it or on platforms without it.
void adviseHugePages(void *data, std::size_t size);

// Memory for a block that grows: taken from the system in whole pages, huge pages advised, and
// grown by remapping, so nothing is copied and no page is written before its use. `data` null
// takes a new block; the sizes are those asked before. Throws std::bad_alloc.
void *resize(void *data, std::size_t oldSize, std::size_t newSize);
void release(void *data, std::size_t size);

} // namespace LargeBuffer
