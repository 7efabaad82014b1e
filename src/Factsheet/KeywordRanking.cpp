// The keyword search's model.
#include "KeywordRanking.h"

#include "Util/TextFields.h"
#include "factsheetdb/SelectionOrder.h"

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
    // The selection sort's first smallest is here the first hit of highest count.
    const std::vector<size_t> order = factsheet_order::SelectionSortOrder(
        counts.size(), [&counts](size_t a, size_t b) { return counts[a] > counts[b]; });
    return std::vector<int32_t>(order.begin(), order.end());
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
