#pragma once

namespace HeapLimits {

// Sets the C library's heap limits for the application (glibc only; nothing elsewhere). Qt's PDF
// writer takes two 16 MB buffers for every page it compresses. Left to its adaptive limits, glibc
// maps and unmaps them, or grows the heap and gives it back, on every document: the page faults
// and the unmapping cost more than laying out and writing a receipt. With these limits they stay
// in the heap for the next document; only the pages a document wrote stay in memory.
void apply();

} // namespace HeapLimits
