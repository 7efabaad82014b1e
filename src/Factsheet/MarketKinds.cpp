#include "MarketKinds.h"

#include "Util/Text.h"
#include <algorithm>

#include "Util/Errors.h"
#include "factsheetdb/FactField.h"

namespace factsheet_browser {

namespace {

bool IsOneOf(int v, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

bool EqualsAnyNoCase(const CString& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (EqualsNoCase(text.str(), w)) return true;
    return false;
}

} // namespace

MarketKind KindOfMarketType(int t) {
    if (IsOneOf(t, {0, 3, 4, 5, 6, 11, 12, 13, 14, 21, 29, 31, 32, 33})) return MarketKind::Stocks;
    if (IsOneOf(t, {2, 19, 20, 24, 27})) return MarketKind::Others;
    if (IsOneOf(t, {1, 7, 8, 9, 15, 16, 17, 18, 22, 23, 25, 26, 28, 30, 34, 35, 36}))
        return MarketKind::Futures;
    RaiseAssertion("Factsheet\\FactsheetP", 1857, "Unknown MarketType");
}

const std::array<std::vector<int>, 3>& KindTabTypes(MarketKind kind) {
    static const std::array<std::vector<int>, 3> stocks{{{0, 3, 4, 6}, {11, 12, 32, 33}, {21, 31, 29, 14}}};
    static const std::array<std::vector<int>, 3> futures{
        {{1, 7, 8, 9}, {15, 16, 17, 34, 35}, {36, 22, 28, 18, 30}}};
    static const std::array<std::vector<int>, 3> others{{{2}, {19, 20}, {27}}};
    switch (kind) {
    case MarketKind::Stocks:
        return stocks;
    case MarketKind::Futures:
        return futures;
    default:
        return others;
    }
}

TabPlace TabOfMarketType(int t) {
    if (IsOneOf(t, {3, 7})) return {0, 1};
    if (IsOneOf(t, {4, 8})) return {0, 2};
    if (IsOneOf(t, {6, 9})) return {0, 3};
    if (IsOneOf(t, {11, 13, 15, 19})) return {1, 0};
    if (IsOneOf(t, {12, 16, 20, 24})) return {1, 1};
    if (IsOneOf(t, {17, 32})) return {1, 2};
    if (IsOneOf(t, {33, 34})) return {1, 3};
    if (t == 35) return {1, 4};
    if (IsOneOf(t, {21, 23, 27, 36})) return {2, 0};
    if (IsOneOf(t, {22, 31})) return {2, 1};
    if (IsOneOf(t, {28, 29})) return {2, 2};
    if (IsOneOf(t, {14, 18, 25})) return {2, 3};
    if (IsOneOf(t, {26, 30})) return {2, 4};
    return {0, 0};
}

std::vector<CString> KindCategories(CDbFact& db, MarketKind kind) {
    std::vector<CString> items;
    if (kind == MarketKind::Stocks) {
        for (const SecurityDetail& d : db.SecurityDetails)
            items.push_back(d.description);
        return items;
    }
    std::vector<CString> values;
    for (int k = db.CommodityLineCount() - 1; k >= 1; --k) {
        const CString v = db.GetFact(MarketIdType(k, 0, 0), fact::FuturesCategory);
        if (v.IsEmpty()) continue;
        const bool known = std::any_of(values.begin(), values.end(),
                                       [&](const CString& x) { return x.CompareNoCase(v) == 0; });
        if (!known) values.push_back(v);
    }
    std::sort(values.begin(), values.end(),
              [](const CString& a, const CString& b) { return a.str() < b.str(); });
    items.push_back(kind == MarketKind::Others ? "All Other Types" : "All Commodity Types");
    for (const CString& v : values) {
        const bool other =
            EqualsAnyNoCase(v, {"COT", "CASH", "Economics", "Govt Rates", "Industrial Indexes"});
        const bool futures =
            !EqualsAnyNoCase(v, {"COT", "CASH", "Economics", "Industrial Indexes", "ETF", "SSF"});
        if (kind == MarketKind::Others ? other : futures) items.push_back(v);
    }
    return items;
}

CString FootnoteHelpText(bool oneBlank) {
    CString t = "Footnotes will appear here for symbols that have them.\r\n";
    t += "You can now search the results of another keyword search by changing the keyword, or adding "
         "another.";
    t += oneBlank ? " " : "  ";
    t += "The search box turns green when searching subset results.\r\n";
    t += "For Compound Searches, use + to find Names containing 2 or more keywords, use a Space to find one "
         "of 2 or more keywords, and use quotes \"\" to find exact matches.\r\n";
    t += "Clear the search and wait a second to start over. You can disable the subset search feature by "
         "unchecking 'Allow searching the results of a prior search' setting.";
    return t;
}

} // namespace factsheet_browser
