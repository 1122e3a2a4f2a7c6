#pragma once

#include <QtGlobal>

#include <vector>

// Stable orders of numeric keys, for the products page's sorts.
namespace ProductsOrder {

// The positions of the keys, from the smallest key to the largest (the largest first with
// descending); equal keys keep the order they had. A radix sort, linear in the number of keys.
std::vector<qsizetype> stable(const std::vector<qint64> &keys, bool descending);
std::vector<qsizetype> stable(const std::vector<double> &keys, bool descending);

} // namespace ProductsOrder
