#pragma once
// The factsheet browser's rows: one FactSheetEntry per market found, kept by FactSheetListClass in
// search order (AllRows, which owns them: only the list makes and deletes rows) and in shown order
// (the base list, which sorting and the name filter rearrange). The list searches the factsheet for a market
// type, a category and a keyword, and sorts its shown rows by one fact field. It holds no widget: what the
// search reads of the panel comes in as arguments, and the count text a sort forms goes back to the caller.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "FoldedStockNames.h"
#include "Util/Assert.h"
#include "Util/CString.h"
#include "Util/ScalingList.h"
#include "factsheetdb/DbFact.h"

// A market by number and side, without the option flag (the browser lists deliverable series only).
struct BaseMarketIdType {
    int32_t number = -1;
    int32_t IsStock = -1;

    friend bool operator==(const BaseMarketIdType& a, const BaseMarketIdType& b) {
        return a.number == b.number && a.IsStock == b.IsStock;
    }
};

// One row of the browser.
struct FactSheetEntry {
    BaseMarketIdType Id; // set at once by the search
    int32_t Checked = 0; // 1 when ticked
    int32_t IntKey = 0;  // sort keys of the current sort column
    double DoubleKey = 0.0;
    CString TextKey;   // kept upper-cased
    CString NameKey;   // the display name when ties are broken by name, else empty
    int32_t Order = 0; // position in the shown order before the current sort
};

// The rows a search made, in search order, each owned here. Readers see the rows' addresses (and
// may change a row's tick and keys); only FactSheetListClass adds and removes rows.
class FactSheetRows {
    using Owned = std::vector<std::unique_ptr<FactSheetEntry>>;

public:
    int GetCount() const { return static_cast<int>(rows.size()); }
    FactSheetEntry* operator[](int i) const {
        KOVA_ASSERT(i >= 0 && i < GetCount());
        return rows[static_cast<size_t>(i)].get();
    }

    // Iteration yields the rows' addresses.
    class Iterator {
    public:
        explicit Iterator(Owned::const_iterator at) : at(at) {}
        FactSheetEntry* operator*() const { return at->get(); }
        Iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }

    private:
        Owned::const_iterator at;
    };
    Iterator begin() const { return Iterator(rows.begin()); }
    Iterator end() const { return Iterator(rows.end()); }

private:
    friend class FactSheetListClass;
    Owned rows;
};

// What a search reads of the panel: the sub-search and Begins With options and the markets ticked
// in earlier searches.
struct FactsheetSearchOptions {
    bool useSubSearch = false;
    bool beginsWith = false;
    const ScalingList<BaseMarketIdType>* checkedMarkets = nullptr;
};

class FactSheetListClass : public NonNullRefScalingList<FactSheetEntry> {
public:
    FactSheetListClass();
    ~FactSheetListClass() override;
    FactSheetListClass(const FactSheetListClass&) = delete;
    FactSheetListClass& operator=(const FactSheetListClass&) = delete;

    // Deletes every entry and empties the shown rows and AllRows (storage freed); PriorNumbers,
    // MarketType and SortColumn stay.
    void Clear();
    int Compare(const FactSheetEntry* a, const FactSheetEntry* b) override;

    // Rebuilds the rows with the markets of marketType that pass the category and the keyword,
    // matched against searchBy ("Name", "Symbol", "Exchange", "QRXNum" or "Sector"). Returns true
    // when it walked only the previous result (a sub-search: the search box shows it in green).
    // A failure clears the rows and passes on.
    bool Search(CDbFact::TMarketType marketType, const CString& keyword, const CString& searchBy,
                const CString& category, const FactsheetSearchOptions& options);

    // Keeps the rows whose market number numbers (ascending) holds, in their order, and deletes the
    // others; the shown rows become the kept rows in search order.
    void RestrictTo(const ScalingList<long>& numbers);
    // Merges rows (in ascending market number, made by the caller) into the rows, which stand in
    // number order: each goes before the first row the merge meets whose number is not below its
    // own. The shown rows become all rows in that order.
    void MergeInNumberOrder(std::vector<std::unique_ptr<FactSheetEntry>> added);

    // Sorts the shown rows by |SortColumn| and forms the count text (false and no text when
    // SortColumn is 0). checkedMarkets are the ticks kept across searches.
    bool SortByColumn(bool ascending, const ScalingList<BaseMarketIdType>& checkedMarkets,
                      CString* countText);
    // While sorted by name: the shown rows become the rows whose TextKey holds text (all rows for an
    // empty text), sorted again.
    void FindNameSubstring(const CString& text);

    // The row of shown position i (no range check beyond the list's own).
    FactSheetEntry* Shown(int i) const { return list[i]; }
    int ShownCount() const { return list.GetCount(); }

    bool IntKeys = false;
    bool DoubleKeys = false;
    CDbFact::TMarketType MarketType = CDbFact::AllStocks;
    int32_t SortColumn = 0;
    FactSheetRows AllRows;
    ScalingList<int32_t> PriorNumbers;
    // The Last Date sort key of a market (the latest prices' rule); the factsheet's last date when
    // not set.
    std::function<int32_t(const MarketIdType&)> LastDateKey;
    // The Last Close text of a stock as its cell shows it; the factsheet's field 80 when not set.
    std::function<CString(const MarketIdType&)> StockCloseText;
    // The stocks' folded names the name search matches; the panel drops them on a cell edit and
    // a reload of the factsheet.
    FoldedStockNames StockNames;

private:
    // The shown rows become all rows, in search order.
    void ShowAllRows();
    void ComputeKeys(FactSheetEntry& e, int field, bool byName);
};

// The count text after a sort: "<shown> Symbols ( w/ <n> Prior Selections )" while markets of the
// rows' side are kept ticked, else "<all> Symbols".
CString SortCountText(int shownRows, int allRows, int keptTicks);
// The count text after a tick or a key: "<shown> Symbols ( <n> Selected )" when n > 0, else
// "<shown> Symbols".
CString SelectedCountText(int shownRows, int selected);
// The number of ticked markets: the checked shown rows plus the kept ticks of the rows' side that
// are not among them. A kept tick of the other side is not counted: OK never returns it (and a
// tick on this side asks to drop it).
int CountTicked(const FactSheetListClass& list, const ScalingList<BaseMarketIdType>& checkedMarkets);
// The side (1 stocks, 0 commodities) of the list's market type.
int RowsSide(const FactSheetListClass& list);
// The kept ticks of the rows' side.
int KeptTicksOfSide(const FactSheetListClass& list, const ScalingList<BaseMarketIdType>& checkedMarkets);
// Whether the market search leaves out the inactive markets of a side (1: stocks, 0: futures): as
// the settings say, read at each call.
bool SearchExcludesInactive(int side);
// Whether the market search leaves a market out whatever its category and keyword: a market without
// an entry, or an inactive one when excludeInactive (SearchExcludesInactive of its side).
bool SearchHidesMarket(CDbFact& db, const MarketIdType& id, bool excludeInactive);
