// The keyword search's model.
#include "KeywordRanking.h"

#include <algorithm>
#include <functional>
#include <queue>

#include "Util/TextFields.h"

ScalingList<CString> SplitKeywords(const CString& text) {
    ScalingList<CString> pieces;
    SplitByDelimiters(text, kKeywordSeparators, pieces, true);
    // Merged runs leave an empty piece only where the text begins or ends with a separator.
    ScalingList<CString> keywords;
    for (const CString& piece : pieces)
        if (!piece.IsEmpty()) keywords.Add(piece);
    return keywords;
}

int32_t CountKeywords(const char* name, const ScalingList<CString>& keywords) {
    int32_t count = 0;
    for (const CString& keyword : keywords)
        if (FindNoCase(name, keyword.c_str()) >= 0) ++count;
    return count;
}

std::vector<int32_t> KeywordRankOrder(const std::vector<int32_t>& counts) {
    const int32_t n = static_cast<int32_t>(counts.size());
    // The selection sort's swaps, replayed. All positions before p are final, so the first hit of
    // highest count at or after p is the smallest position held by that count; and the hit at p
    // is the smallest position of its own count. One min-heap of positions per count answers both
    // in log n, and the highest count left only ever falls.
    std::vector<int32_t> levels(counts);
    std::sort(levels.begin(), levels.end(), std::greater<>());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    auto levelOf = [&levels](int32_t count) {
        return static_cast<size_t>(std::lower_bound(levels.begin(), levels.end(), count, std::greater<>()) -
                                   levels.begin());
    };
    using MinHeap = std::priority_queue<int32_t, std::vector<int32_t>, std::greater<>>;
    std::vector<MinHeap> positions(levels.size());
    std::vector<int32_t> hitAt(static_cast<size_t>(n));
    std::vector<size_t> level(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        hitAt[static_cast<size_t>(i)] = i;
        level[static_cast<size_t>(i)] = levelOf(counts[static_cast<size_t>(i)]);
        positions[level[static_cast<size_t>(i)]].push(i);
    }
    size_t highest = 0;
    for (int32_t p = 0; p < n; ++p) {
        while (positions[highest].empty())
            ++highest;
        const int32_t best = positions[highest].top();
        positions[highest].pop();
        if (best == p) continue;
        // The hit at p moves to best's place.
        const int32_t moved = hitAt[static_cast<size_t>(p)];
        MinHeap& own = positions[level[static_cast<size_t>(moved)]];
        own.pop(); // p itself: the smallest position of its count
        own.push(best);
        std::swap(hitAt[static_cast<size_t>(p)], hitAt[static_cast<size_t>(best)]);
    }
    return hitAt;
}

void RankKeywordHits(ScalingList<long>& numbers, ScalingList<int32_t>& counts) {
    const std::vector<int32_t> order = KeywordRankOrder(std::vector<int32_t>(counts.begin(), counts.end()));
    ScalingList<long> rankedNumbers;
    ScalingList<int32_t> rankedCounts;
    rankedNumbers.Reserve(static_cast<int>(order.size()));
    rankedCounts.Reserve(static_cast<int>(order.size()));
    for (int32_t i : order) {
        rankedNumbers.Add(numbers[i]);
        rankedCounts.Add(counts[i]);
    }
    numbers.SwapStorage(rankedNumbers);
    counts.SwapStorage(rankedCounts);
}
