#pragma once
// FilterList: the data-series wizard's market filter. The wizard gives it five comma-separated
// texts (stock sectors, industry groups, exchanges, market-type short codes, futures-group key
// prefixes) and the market group its series must belong to; it keeps of a list of candidate
// market numbers those that pass.
#include <cstdint>

#include "Util/CString.h"
#include "Util/ScalingList.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/MarketId.h"

class FilterList {
public:
    FilterList() = default;
    FilterList(const FilterList&) = delete;
    FilterList& operator=(const FilterList&) = delete;

    ScalingList<CString> Sectors;
    ScalingList<CString> IndustryGroups;
    ScalingList<CString> Exchanges;
    ScalingList<CString> FuturesGroups;
    // The market types named by MarketTypeText, in reverse order of the text.
    ScalingList<CDbFact::TMarketType> MarketTypes;
    CString SectorText, IndustryText, ExchangeText, MarketTypeText, FuturesGroupText;
    int32_t MarketGroup = 0;

    // Fills the lists from the texts (empty items are dropped; unknown market-type codes ignored).
    void ParseLists();
    // Whether one market passes every filter that is set, belongs to MarketGroup and has a start
    // date. A market of no group passes for no group. Uses the factsheet DbFact points at.
    bool Matches(const MarketIdType& id);
    // Parses, then removes from numbers, in place and keeping their order, every market number that
    // does not pass as (number, isStock, isOption).
    void Apply(ScalingList<long>& numbers, int isStock, int isOption);
};
