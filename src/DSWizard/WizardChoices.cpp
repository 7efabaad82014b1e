// The choices of a run of the data-series wizard, and the series that match them.
#include "WizardChoices.h"

#include "MarketFilter.h"
#include "Util/Errors.h"
#include "factsheetdb/DbFact.h"

void FindMatchingSeries(WizardChoices& choices) {
    ScalingList<long>& result = choices.ResultList;
    // result refers to the caller's own list, so earlier candidates are lost even when the
    // function raises below.
    result.Clear();
    CDbFact& db = *DbFact;
    const int group = CDbFact::GetMarketTypeGroup(CDbFact::TMarketType(choices.MarketType));
    if (group == 0) {
        const int count = db.NumberOfStocks();
        // Stock numbers start at 1000, so a count of 3 covers 1000 to 1002.
        for (int number = 1000; number <= 999 + count; ++number)
            if (!db.IsEmpty(MarketIdType(number, 1, 0), db.ExcludeInactiveStocks != 0)) result.Add(number);
    } else {
        const int lines = db.CommodityLineCount();
        // The line count itself is excluded here: with 3 lines, numbers 1 and 2 are tried.
        for (int number = 1; number < lines; ++number)
            if (!db.IsEmpty(MarketIdType(number, 0, 0), db.ExcludeInactiveFutures != 0)) result.Add(number);
    }
    FilterList filter;
    filter.SectorText = choices.SectorFilter;
    filter.IndustryText = choices.IndustryFilter;
    filter.ExchangeText = choices.ExchangeFilter;
    filter.MarketTypeText = choices.MarketTypeFilter;
    filter.FuturesGroupText = choices.FuturesGroupFilter;
    filter.MarketGroup = group;
    // Narrows the list in place, so it has to be filled first, and the emptiness test below covers
    // both an empty side and filters that match nothing.
    filter.Apply(result, choices.IsStock, choices.IsOption);
    if (result.GetCount() == 0)
        RaiseError(
            "Unfortunately there are no series matching your selection.\nPlease review your selections.");
}
