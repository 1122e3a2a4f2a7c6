#include "services/text_search.h"

#include <algorithm>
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
        unsigned mask
            = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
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
        unsigned mask = unsigned(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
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

// Which part a match falls in, and where the search goes on after it.
class PartWalker
{
public:
    // Writes the parts found from out on; out has room for every part.
    PartWalker(std::span<const qsizetype> starts, std::size_t n, qsizetype *out)
        : m_starts(starts)
        , m_parts(qsizetype(starts.size()) - 1)
        , m_n(n)
        , m_out(out)
    { }

    qsizetype *end() const { return m_out; }

    // A match at pos: the position to search on from, npos when the parts are done.
    std::size_t found(std::size_t pos)
    {
        // Most often the match is in one of the few parts after the last one found: walked to one
        // by one, a branch that is mostly foreseen.
        for (int near = 0; near < 4 && start(m_part + 1) <= pos; ++near)
            if (++m_part + 1 > m_parts)
                break;
        if (m_part + 1 < m_parts && start(m_part + 1) <= pos) {
            // Galloping from the last part found, so dense and sparse matches both cost little.
            qsizetype low = m_part + 1;
            qsizetype step = 1;
            qsizetype high = low + 1;
            while (high < m_parts && start(high) <= pos) {
                low = high;
                step *= 2;
                high = low + step;
            }
            high = std::min(high, m_parts);
            while (high - low > 1) {
                const qsizetype mid = low + (high - low) / 2;
                if (start(mid) <= pos)
                    low = mid;
                else
                    high = mid;
            }
            m_part = low;
        }
        if (m_part >= m_parts)
            return TextSearch::npos;
        const std::size_t end = start(m_part + 1);
        // Runs into the next part: not a match of this one.
        if (pos + m_n > end)
            return pos + 1;
        *m_out++ = m_part;
        return m_part + 1 < m_parts ? end : TextSearch::npos;
    }

private:
    std::size_t start(qsizetype part) const { return std::size_t(m_starts[std::size_t(part)]); }

    std::span<const qsizetype> m_starts;
    qsizetype m_parts;
    std::size_t m_n;
    qsizetype *m_out;
    qsizetype m_part = 0;
};

// From `from` on to size, by the standard search; the walker says where to go on.
void scanPlain(std::string_view text, std::string_view needle, std::size_t from, PartWalker &walker)
{
    while (from != TextSearch::npos) {
        const std::size_t at = text.find(needle, from);
        if (at == std::string_view::npos)
            return;
        from = walker.found(at);
    }
}

#ifdef POS_TEXT_SEARCH_SSE2

// The bits of mask from bit skip on.
unsigned maskFrom(unsigned mask, std::size_t skip)
{
    return skip >= 32 ? 0 : mask & (~0u << skip);
}

// As findSse2, every match handed to the walker; the rest of the text by the standard search.
void scanSse2(std::string_view text, std::string_view needle, std::size_t from, PartWalker &walker)
{
    const char *t = text.data();
    const std::size_t size = text.size();
    const std::size_t n = needle.size();
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[n - 1]);
    std::size_t i = from;
    while (i + n - 1 + 16 <= size) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i + n - 1));
        unsigned mask
            = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        std::size_t next = i + 16;
        while (mask) {
#if defined(_MSC_VER) && !defined(__clang__)
            unsigned long bit;
            _BitScanForward(&bit, mask);
#else
            const unsigned bit = unsigned(__builtin_ctz(mask));
#endif
            if (n <= 2 || std::memcmp(t + i + bit + 1, needle.data() + 1, n - 2) == 0) {
                const std::size_t on = walker.found(i + bit);
                if (on == TextSearch::npos)
                    return;
                if (on >= i + 16) {
                    next = on;
                    break;
                }
                mask = maskFrom(mask, on - i);
                continue;
            }
            mask &= mask - 1;
        }
        i = next;
    }
    scanPlain(text, needle, i, walker);
}

#if defined(__GNUC__)
// The same 32 at a time, on processors that have AVX2.
__attribute__((target("avx2"))) void scanAvx2(std::string_view text, std::string_view needle,
                                              std::size_t from, PartWalker &walker)
{
    const char *t = text.data();
    const std::size_t size = text.size();
    const std::size_t n = needle.size();
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[n - 1]);
    std::size_t i = from;
    while (i + n - 1 + 32 <= size) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + i + n - 1));
        unsigned mask = unsigned(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        std::size_t next = i + 32;
        while (mask) {
            const unsigned bit = unsigned(__builtin_ctz(mask));
            if (n <= 2 || std::memcmp(t + i + bit + 1, needle.data() + 1, n - 2) == 0) {
                const std::size_t on = walker.found(i + bit);
                if (on == TextSearch::npos)
                    return;
                if (on >= i + 32) {
                    next = on;
                    break;
                }
                mask = maskFrom(mask, on - i);
                continue;
            }
            mask &= mask - 1;
        }
        i = next;
    }
    scanPlain(text, needle, i, walker);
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

qsizetype *TextSearch::partsHolding(std::string_view text, std::span<const qsizetype> starts,
                                    std::string_view needle, qsizetype *out)
{
    const qsizetype parts = qsizetype(starts.size()) - 1;
    if (parts <= 0)
        return out;
    const std::size_t begin = std::size_t(starts.front());
    const std::size_t end = std::min(std::size_t(starts.back()), text.size());
    if (needle.empty()) {
        for (qsizetype i = 0; i < parts; ++i)
            *out++ = i;
        return out;
    }
    if (begin >= end)
        return out;
    text = text.substr(0, end);
    PartWalker walker(starts, needle.size(), out);
#ifdef POS_TEXT_SEARCH_SSE2
#if defined(__GNUC__)
    if (hasAvx2())
        scanAvx2(text, needle, begin, walker);
    else
#endif
        scanSse2(text, needle, begin, walker);
#else
    scanPlain(text, needle, begin, walker);
#endif
    return walker.end();
}
