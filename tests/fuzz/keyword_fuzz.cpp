// Fuzzes what the keyword search takes from the user: the typed keywords, cut at the separators and
// matched against a name, and the ranking of the hits by count. Input: the keywords, a NUL, then a
// name, a NUL, then one byte per hit (its count is the byte's low bits, so counts tie often). The
// ranking is checked against the selection sort it stands for.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Factsheet/KeywordRanking.h"
#include "FuzzSupport.h"
#include "KeywordRankReference.h"

namespace {

std::string_view NextPiece(std::string_view& rest) {
    const size_t end = rest.find('\0');
    const std::string_view piece = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return piece;
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    using namespace std::string_literals;
    sink.Add("gold-silver", "gold, silver\0Gold Silver Ratio\0\x01\x02\x01\x02\x03"s);
    sink.Add("separators", " ,;-()[]\t\r\n:\0Corn\0"s);
    sink.Add("repeated", "oil OIL oil\0Crude Oil\0\x07\x07\x07\x01\x00\x02"s);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string keywordText(NextPiece(rest));
    const std::string name(NextPiece(rest));

    const ScalingList<CString> keywords = SplitKeywords(keywordText.c_str());
    for (const CString& k : keywords) {
        if (k.IsEmpty()) std::abort();
        for (const char* c = k.c_str(); *c; ++c)
            if (std::strchr(kKeywordSeparators, *c)) std::abort();
    }
    const int32_t count = CountKeywords(name.c_str(), keywords);
    if (count < 0 || count > keywords.GetCount()) std::abort();

    if (rest.size() > 2000) rest = rest.substr(0, 2000); // the reference sort is quadratic
    std::vector<int32_t> counts;
    for (char c : rest)
        counts.push_back(1 + (static_cast<unsigned char>(c) & 7));
    if (KeywordRankOrder(counts) != PlainKeywordSelectionSort(counts)) std::abort();
    return 0;
}
