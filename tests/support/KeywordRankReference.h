#pragma once
// The keyword search's ranking as first written: a selection sort over the hits in their found
// order that swaps the first hit of highest count into each position. Quadratic; the reference
// the fast ranking is checked against. Entry r is the given index of the hit of rank r.
#include <cstdint>
#include <utility>
#include <vector>

inline std::vector<int32_t> PlainKeywordSelectionSort(const std::vector<int32_t>& counts) {
    std::vector<int32_t> order(counts.size()), c(counts);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int32_t>(i);
    for (size_t p = 0; p < c.size(); ++p) {
        size_t best = p;
        for (size_t j = p + 1; j < c.size(); ++j)
            if (c[j] > c[best]) best = j;
        std::swap(c[p], c[best]);
        std::swap(order[p], order[best]);
    }
    return order;
}
