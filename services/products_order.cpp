#include "services/products_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace ProductsOrder {
namespace {

// The key as an unsigned number that orders as the key does, smallest first; descending keys are
// turned round.
std::uint64_t ordered(qint64 key, bool descending)
{
    const std::uint64_t u = std::uint64_t(key) ^ (std::uint64_t(1) << 63);
    return descending ? ~u : u;
}

std::uint64_t ordered(double key, bool descending)
{
    // -0 and 0 are equal, as they compare.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(key == 0 ? 0.0 : key);
    const std::uint64_t u = (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
    return descending ? ~u : u;
}

// Orders the pairs by their numbers, pairs of equal numbers staying in the order they had: a radix
// sort, 11 bits at a time, that skips the digits every number shares (quantities need one pass).
void radixSort(std::vector<std::pair<std::uint64_t, qsizetype>> &pairs)
{
    constexpr int bits = 11;
    constexpr std::size_t buckets = std::size_t(1) << bits;
    constexpr int digits = (64 + bits - 1) / bits;
    const std::size_t n = pairs.size();
    if (n < 2)
        return;
    std::vector<std::array<std::size_t, buckets>> counts(digits);
    for (auto &c : counts)
        c.fill(0);
    for (const auto &pair : pairs)
        for (int d = 0; d < digits; ++d)
            ++counts[std::size_t(d)][(pair.first >> (d * bits)) & (buckets - 1)];
    std::vector<std::pair<std::uint64_t, qsizetype>> other(n);
    for (int d = 0; d < digits; ++d) {
        auto &count = counts[std::size_t(d)];
        if (count[(pairs.front().first >> (d * bits)) & (buckets - 1)] == n)
            continue;
        std::size_t at = 0;
        for (std::size_t &c : count)
            at += std::exchange(c, at);
        for (const auto &pair : pairs)
            other[count[(pair.first >> (d * bits)) & (buckets - 1)]++] = pair;
        pairs.swap(other);
    }
}

template<class K> std::vector<qsizetype> stableOrder(const std::vector<K> &keys, bool descending)
{
    std::vector<std::pair<std::uint64_t, qsizetype>> keyed;
    keyed.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        keyed.emplace_back(ordered(keys[i], descending), qsizetype(i));
    // Catalogues mostly come in date or id order: an order already right costs one pass.
    if (!std::is_sorted(keyed.begin(), keyed.end()))
        radixSort(keyed);
    std::vector<qsizetype> order(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].second;
    return order;
}

} // namespace

std::vector<qsizetype> stable(const std::vector<qint64> &keys, bool descending)
{
    return stableOrder(keys, descending);
}

std::vector<qsizetype> stable(const std::vector<double> &keys, bool descending)
{
    return stableOrder(keys, descending);
}

} // namespace ProductsOrder
