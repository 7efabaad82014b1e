// Switching the panel to a market type with its rows built at once.
#include "MarketTypeSwitch.h"

#include <unordered_set>

void ShowMarketTypeRowsAtOnce(TFactsheetPanel& panel, int marketType) {
    panel.ResetMarketList(marketType);
    // What the tab timer would do later happens now; nothing is left pending.
    panel.TabTimer->SetEnabled(false);
    panel.MarketTypeDDChange(panel.MarketTypeDD);
}

void AddMissingRows(TFactsheetPanel& panel, const ScalingList<long>& numbers, int isStock) {
    FactSheetListClass& list = panel.List;
    std::unordered_set<long> present;
    for (const FactSheetEntry* e : list.AllRows)
        if (e->Id.IsStock == isStock) present.insert(e->Id.number);
    // The rows stand in number order, as the search made them (sorting by number shows that order).
    ScalingList<FactSheetEntry*> merged;
    merged.Reserve(list.AllRows.GetCount() + numbers.GetCount());
    int next = 0;
    bool added = false;
    for (int i = 0; i <= numbers.GetCount(); ++i) {
        const bool last = i == numbers.GetCount();
        const long n = last ? 0 : numbers[i];
        while (next < list.AllRows.GetCount() && (last || list.AllRows[next]->Id.number < n))
            merged.Add(list.AllRows[next++]);
        if (last || present.count(n) || DbFact->IsEmpty(MarketIdType(int32_t(n), isStock, 0))) continue;
        auto* e = new FactSheetEntry;
        e->Id = {int32_t(n), isStock};
        merged.Add(e);
        added = true;
    }
    if (!added) return;
    list.AllRows = merged;
    list.list = merged;
    if (list.SortColumn != 0) list.SortByColumn(list.SortColumn > 0, panel.CheckedMarkets, nullptr);
    panel.DrawGrid->SetRowCount(list.ShownCount() + 1);
    panel.DrawGrid->Invalidate();
}
