#pragma once
// The keyword search's model, free of widgets: the keywords of a typed text, how many of them a
// market's name holds, and the ranking of the hits by that count.
#include <cstdint>
#include <vector>

#include "Util/CString.h"
#include "Util/ScalingList.h"

// The separators between keywords; a run of them counts as one.
inline constexpr const char* kKeywordSeparators = ", \t\r\n:;()[]-";

// The keywords of a typed text, in order; empty when the text holds nothing but separators.
ScalingList<CString> SplitKeywords(const CString& text);

// How many of the keywords occur in name, compared without regard to case; a keyword given twice
// counts twice.
int32_t CountKeywords(const char* name, const ScalingList<CString>& keywords);

// The rank order of hits by count, highest first, exactly as a selection sort over the hits in
// their given order leaves it: position p receives the first hit of highest count among positions
// p to the end, swapped with the hit at p. The swaps move hits of lower counts about, so hits of
// equal count need not keep their order. Entry r is the given index of the hit of rank r.
// n log n in the number of hits.
std::vector<int32_t> KeywordRankOrder(const std::vector<int32_t>& counts);

// Puts the hits (market numbers and their counts, moving together) into that rank order.
void RankKeywordHits(ScalingList<long>& numbers, ScalingList<int32_t>& counts);
