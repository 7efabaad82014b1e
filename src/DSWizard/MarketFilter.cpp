// The data-series wizard's market filter.
#include "MarketFilter.h"

#include "Util/Text.h"
#include "Util/TextFields.h"

namespace {
bool EqualsAnyNoCase(const ScalingList<CString>& items, const CString& text) {
    for (int i = 0; i < items.GetCount(); ++i)
        if (EqualsNoCase(items[i].str(), text.str())) return true;
    return false;
}

// The items of a comma-separated text; empty items (a leading or trailing comma) are left out,
// since an empty group-key prefix would let every market pass.
void SplitItems(const CString& text, ScalingList<CString>& out) {
    ScalingList<CString> parts;
    SplitByChar(text, ',', parts, true);
    out.Reserve(0);
    for (int i = 0; i < parts.GetCount(); ++i)
        if (!parts[i].IsEmpty()) out.Add(parts[i]);
}
} // namespace

void FilterList::ParseLists() {
    SplitItems(SectorText, Sectors);
    SplitItems(IndustryText, IndustryGroups);
    SplitItems(ExchangeText, Exchanges);
    SplitItems(FuturesGroupText, FuturesGroups);
    ScalingList<CString> codes;
    SplitItems(MarketTypeText, codes);
    MarketTypes.Clear();
    for (int i = codes.GetCount() - 1; i >= 0; --i) {
        for (int t = CDbFact::MarketTypeCount - 1; t >= 0; --t) {
            const auto type = static_cast<CDbFact::TMarketType>(t);
            if (EqualsNoCase(codes[i].str(), CDbFact::MarketTypeShortCode(type))) {
                MarketTypes.Add(type);
                break;
            }
        }
    }
}

bool FilterList::Matches(const MarketIdType& id) {
    CDbFact& db = *DbFact;
    if (id.IsStock == 1 && (Sectors.GetCount() > 0 || IndustryGroups.GetCount() > 0)) {
        const CString code = db.GetIndustryGroupCode(id);
        if (code.IsEmpty()) return false;
        if (!EqualsAnyNoCase(IndustryGroups, code) && !EqualsAnyNoCase(Sectors, code.Left(2))) return false;
    }
    if (Exchanges.GetCount() > 0 && !EqualsAnyNoCase(Exchanges, db.GetExchange(id))) return false;
    if (id.IsStock == 0 && FuturesGroups.GetCount() > 0) {
        const CString key = db.GetCommodityGroupKey(id.number);
        bool found = false;
        for (int i = 0; i < FuturesGroups.GetCount() && !found; ++i)
            found = StartsWithNoCase(key.c_str(), FuturesGroups[i].c_str());
        if (!found) return false;
    }
    // A market in none of the group types (the browser shows it under no market type) is no
    // candidate: one such line in the factsheet must not end every run of the wizard on its side.
    if (db.FindMarketGroup(id) != MarketGroup) return false;
    if (MarketTypes.GetCount() > 0) {
        bool in = false;
        for (int i = 0; i < MarketTypes.GetCount() && !in; ++i)
            in = db.IsMarketIn(id, MarketTypes[i]);
        if (!in) return false;
    }
    return db.GetStartDate(id) >= 1;
}

void FilterList::Apply(ScalingList<long>& numbers, int isStock, int isOption) {
    ParseLists();
    const int n = numbers.GetCount();
    for (int i = n - 1; i >= 0; --i)
        if (!Matches(MarketIdType(int32_t(numbers[i]), isStock, isOption))) numbers[i] = -1;
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (numbers[i] >= 0) numbers[kept++] = numbers[i];
    numbers.SetSize(kept, 0);
}
