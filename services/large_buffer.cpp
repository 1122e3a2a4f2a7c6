#include "services/large_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
[[maybe_unused]] constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
}

void LargeBuffer::adviseHugePages(void *data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!data || size < 2 * huge)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = (begin + size) & ~(huge - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    static_cast<void>(data);
    static_cast<void>(size);
#endif
}

void *LargeBuffer::resize(void *data, std::size_t oldSize, std::size_t newSize)
{
#if defined(__linux__)
    newSize = (newSize + 4095) & ~std::size_t(4095);
    void *block = MAP_FAILED;
    if (data) {
        block = mremap(data, oldSize, newSize, MREMAP_MAYMOVE);
        if (block == MAP_FAILED) {
            // Not one mapping any more (the system may split one): a new block and a copy.
            block = resize(nullptr, 0, newSize);
            std::memcpy(block, data, std::min(oldSize, newSize));
            munmap(data, oldSize);
            return block;
        }
    } else if (newSize >= 2 * huge) {
        // A large block starts on a 2 MB boundary, so that its first bytes get huge pages too.
        void *wide
            = mmap(nullptr, newSize + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (wide != MAP_FAILED) {
            const auto begin = reinterpret_cast<std::uintptr_t>(wide);
            const std::uintptr_t aligned = (begin + huge - 1) & ~(huge - 1);
            if (aligned > begin)
                munmap(wide, aligned - begin);
            munmap(reinterpret_cast<void *>(aligned + newSize), begin + huge - aligned);
            block = reinterpret_cast<void *>(aligned);
        }
    } else {
        block = mmap(nullptr, newSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    if (block == MAP_FAILED)
        throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    // The whole block, not just its whole 2 MB runs: advice on a part splits the mapping, and a
    // mapping in parts cannot be remapped in one piece.
    madvise(block, newSize, MADV_HUGEPAGE);
#endif
    return block;
#else
    static_cast<void>(oldSize);
    void *block = std::realloc(data, newSize);
    if (!block)
        throw std::bad_alloc();
    return block;
#endif
}

void LargeBuffer::release(void *data, std::size_t size)
{
    if (!data)
        return;
#if defined(__linux__)
    munmap(data, size);
#else
    static_cast<void>(size);
    std::free(data);
#endif
}
