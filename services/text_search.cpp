#include "services/text_search.h"

#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define POS_TEXT_SEARCH_SSE2 1
#endif

namespace {

std::size_t plainFind(std::string_view text, std::string_view needle, std::size_t from)
{
    return text.find(needle, from);
}

#ifdef POS_TEXT_SEARCH_SSE2

// Positions i where text[i] is the needle's first byte and text[i + n - 1] its last, 16 at a time;
// each such position is compared whole. Ends where a full block would run past the text.
std::size_t findSse2(const char *text, std::size_t size, const char *needle, std::size_t n, std::size_t from,
                     std::size_t &stoppedAt)
{
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[n - 1]);
    std::size_t i = from;
    for (; i + n - 1 + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + n - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
#if defined(_MSC_VER) && !defined(__clang__)
            unsigned long bit;
            _BitScanForward(&bit, mask);
#else
            const unsigned bit = unsigned(__builtin_ctz(mask));
#endif
            if (n <= 2 || std::memcmp(text + i + bit + 1, needle + 1, n - 2) == 0)
                return i + bit;
            mask &= mask - 1;
        }
    }
    stoppedAt = i;
    return TextSearch::npos;
}

#if defined(__GNUC__)
// The same 32 at a time, on processors that have AVX2.
__attribute__((target("avx2"))) std::size_t findAvx2(const char *text, std::size_t size, const char *needle,
                                                     std::size_t n, std::size_t from, std::size_t &stoppedAt)
{
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[n - 1]);
    std::size_t i = from;
    for (; i + n - 1 + 32 <= size; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + i + n - 1));
        unsigned mask
            = unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        while (mask) {
            const unsigned bit = unsigned(__builtin_ctz(mask));
            if (n <= 2 || std::memcmp(text + i + bit + 1, needle + 1, n - 2) == 0)
                return i + bit;
            mask &= mask - 1;
        }
    }
    stoppedAt = i;
    return TextSearch::npos;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

#endif

} // namespace

std::size_t TextSearch::find(std::string_view text, std::string_view needle, std::size_t from)
{
    const std::size_t n = needle.size();
    if (from > text.size())
        return npos;
    if (n == 0)
        return from;
    if (n > text.size() - from)
        return npos;
    if (n == 1) {
        const void *at = std::memchr(text.data() + from, needle[0], text.size() - from);
        return at ? std::size_t(static_cast<const char *>(at) - text.data()) : npos;
    }
#ifdef POS_TEXT_SEARCH_SSE2
    std::size_t stoppedAt = from;
    std::size_t found;
#if defined(__GNUC__)
    if (hasAvx2())
        found = findAvx2(text.data(), text.size(), needle.data(), n, from, stoppedAt);
    else
#endif
        found = findSse2(text.data(), text.size(), needle.data(), n, from, stoppedAt);
    if (found != npos)
        return found;
    return plainFind(text, needle, stoppedAt);
#else
    return plainFind(text, needle, from);
#endif
}
