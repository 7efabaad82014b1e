#pragma once
// The order a selection sort gives, in n log n steps.
//
// The suite's tables are sorted by a selection sort that takes the first of the smallest keys
// from position i on and swaps it with the entry at i. With equal keys that swap reorders them in
// a way files and callers have come to rely on (which of two equal codes a look-up from the end
// finds), so the order is reproduced exactly: a tournament tree over the positions gives the
// first smallest entry of the unsorted rest in log n, and each swap updates two leaves.
#include <cstddef>
#include <utility>
#include <vector>

namespace factsheet_order {

// The element index at each position after the selection sort of n elements; less(a, b) compares
// elements a and b strictly.
template <typename Less> std::vector<size_t> SelectionSortOrder(size_t n, Less less) {
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    if (n < 2) return order;
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t width = 1;
    while (width < n)
        width *= 2;
    // Each node holds the position of the first smallest element below it, or kNone.
    std::vector<size_t> tree(2 * width, kNone);
    auto winner = [&](size_t a, size_t b) {
        if (a == kNone) return b;
        if (b == kNone) return a;
        // a lies left of b: b wins only when strictly smaller, so the first of equals stays.
        return less(order[b], order[a]) ? b : a;
    };
    for (size_t p = 0; p < n; ++p)
        tree[width + p] = p;
    for (size_t k = width - 1; k >= 1; --k)
        tree[k] = winner(tree[2 * k], tree[2 * k + 1]);
    auto update = [&](size_t p, size_t value) {
        size_t k = width + p;
        tree[k] = value;
        for (k /= 2; k >= 1; k /= 2)
            tree[k] = winner(tree[2 * k], tree[2 * k + 1]);
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        const size_t m = tree[1];
        if (m != i) {
            std::swap(order[i], order[m]);
            update(m, m); // position m now holds what stood at i
        }
        update(i, kNone); // position i is settled
    }
    return order;
}

} // namespace factsheet_order
