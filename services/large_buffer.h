#pragma once

#include <cstddef>

namespace LargeBuffer {

// Asks the system to back the whole 2 MB blocks of a large, freshly allocated buffer with huge
// pages before it is written. Filling tens of megabytes otherwise takes one page fault per 4 kB,
// which on some machines costs more than the work that fills them. Only advice: nothing changes
// when the system declines it or on platforms without it.
void adviseHugePages(void *data, std::size_t size);

} // namespace LargeBuffer
