// Switching the panel to a market type with its rows built at once.
#include "MarketTypeSwitch.h"

#include <unordered_set>

void ShowMarketTypeRowsAtOnce(TFactsheetPanel& panel, int marketType) {
    panel.ResetMarketList(marketType);
    // What the tab timer would do later happens now; nothing is left pending.
    panel.TabTimer->SetEnabled(false);
    panel.MarketTypeDDChange(nullptr);
}

void AddMissingRows(TFactsheetPanel& panel, const ScalingList<long>& numbers, int isStock) {
    FactSheetListClass& list = panel.List;
    std::unordered_set<long> present;
    for (const FactSheetEntry* e : list.AllRows)
        if (e->Id.IsStock == isStock) present.insert(e->Id.number);
    // The rows stand in number order, as the search made them (sorting by number shows that order).
    std::vector<std::unique_ptr<FactSheetEntry>> added;
    const bool excludeInactive = SearchExcludesInactive(isStock);
    for (const long n : numbers) {
        const MarketIdType id(int32_t(n), isStock, 0);
        if (present.count(n) || SearchHidesMarket(*DbFact, id, excludeInactive) ||
            !DbFact->IsMarketIn(id, list.MarketType))
            continue;
        auto e = std::make_unique<FactSheetEntry>();
        e->Id = {int32_t(n), isStock};
        added.push_back(std::move(e));
    }
    if (added.empty()) return;
    list.MergeInNumberOrder(std::move(added));
    // The rows added may hold longer symbols and units than the type's own.
    panel.WidenColumnsToRowTexts();
    if (list.SortColumn != 0) list.SortByColumn(list.SortColumn > 0, panel.CheckedMarkets, nullptr);
    panel.DrawGrid->SetRowCount(list.ShownCount() + 1);
    panel.DrawGrid->Invalidate();
}
