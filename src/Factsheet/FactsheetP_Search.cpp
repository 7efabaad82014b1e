// The market browser panel: the search controls, the market-type tabs and the sort list.
#include "FactsheetP.h"

#include <algorithm>

#include "FactsheetP_Shared.h"
#include "MarketKinds.h"
#include "Util/ScopeGuards.h"
#include "Util/Settings.h"
#include "factsheetdb/FactField.h"

using namespace factsheet_browser;
using namespace factsheet_panel;

namespace {

// Runs the market searches, the switches of market type and the sorting of the table. Search
// controls come in through SearchByChange and the locator text through LocatorSearchDue; both fill
// List with RunSearch, then size the grid and sort. A tab change only notes the type and starts
// TabTimer, which rebuilds the rows later, while ShowRowsNow does so at once. Sorting by the sort
// list goes through SortBySortDD, which keeps the order in List.SortColumn: the field number when
// ascending, its negative when descending.
bool IsFundamentalField(int d) {
    return (d >= fact::InstitutionalHolders && d <= fact::DividendGrowth) ||
           (d >= fact::DividendYield && d <= fact::DividendsPerShare) ||
           (d >= fact::PeRatio && d <= fact::EpsTotalLastYear) || d == fact::EnterpriseValue;
}

} // namespace

// --- searching -------------------------------------------------------------------------------

void TFactsheetPanel::RunSearch(const CString& text) {
    SearchArea.ShowLocatorPlain();
    FactsheetSearchOptions options;
    options.useSubSearch = SearchArea.SubSearchAllowed();
    options.beginsWith = SearchArea.BeginsWith();
    options.checkedMarkets = &CheckedMarkets;
    // The sub-search look needs a text, permission and rows to search within; with any of them
    // lacking the locator keeps its plain look.
    if (!text.IsEmpty() && options.useSubSearch && List.AllRows.GetCount() > 0)
        SearchArea.ShowLocatorSubSearch();
    ProcessMessages();
    const CString category = SearchArea.Category();
    // The rows count as being of no type while the search runs. Should it raise, -1 stays and
    // ShowRowsNow rebuilds them.
    RowsMarketType = -1;
    if (!List.Search(List.MarketType, text, SearchArea.SearchByColumn(), category, options))
        SearchArea.ShowLocatorPlain();
    RowsMarketType = List.MarketType;
}

void TFactsheetPanel::ShowRowsNow(int marketType) {
    // A change of market type leaves the rebuild of the rows to the tab timer, which would undo
    // ticks made before it; the rows are built now unless they are of that type already.
    TabTimer->SetEnabled(false);
    if (RowsMarketType != marketType) MarketTypeDDChange(nullptr);
}

void TFactsheetPanel::LocatorSearchDue() {
    RunSearch(SearchArea.LocatorText());
    DrawGrid->ClearSelectionB(false);
    DrawGrid->SetFixedRows(1);
    // One row more than the list holds, for the titles: 20 markets need 21 rows, and an empty list
    // still shows its titles.
    DrawGrid->SetRowCount(List.ShownCount() + 1);
    CString text;
    // A new search keeps the present order: the sign of SortColumn gives the direction, and it is
    // not flipped here.
    if (List.SortByColumn(List.SortColumn >= 0, CheckedMarkets, &text)) SetResultsText(text);
    DrawGrid->Invalidate();
    BringDialogToTop();
}

// Fits the grid to the current layout and rows. The column count is set before the widths, so that
// each column exists when its width is given.
void TFactsheetPanel::RelayGrid() {
    DrawGrid->SetFixedCols(1);
    DrawGrid->SetLeftMostCol(DrawGrid->FixedCols());
    DrawGrid->SetColCount(Layout.ColumnCount);
    DrawGrid->SetFixedRows(1);
    DrawGrid->SetRowCount(List.ShownCount() + 1);
    DrawGrid->ClearSelectionB(false);
    for (int k = 0; k < Layout.ColumnCount; ++k)
        DrawGrid->SetColWidths(k, Layout.ColumnWidths[k]);
}

void TFactsheetPanel::SearchByButtonClick(TObject* Sender) {
    const bool senderIsButton = SearchArea.MarkSearchByChoice(Sender);
    SearchByChange(senderIsButton, SearchArea.IsCategoryList(Sender));
}

void TFactsheetPanel::SearchByChange(bool byButton, bool byCategory) {
    // A search button does nothing without a text, but a category change goes on, since the
    // category alone can select rows.
    if (SearchArea.SearchText().IsEmpty() && byButton) return;
    const CString category = SearchArea.Category();
    SearchArea.WriteSearchByColumn();
    // This category needs its own market list, so that is loaded before the search unless type 17
    // is current.
    if (byCategory && category == "Crypto-Crossrates" && CurrentMarketType != 17) {
        ResetMarketList(35);
        ProcessMessages();
    }
    if (!SearchArea.SearchText().IsEmpty() || byCategory) {
        if (List.PriorNumbers.GetCount() > 0) List.Clear();
        RunSearch(SearchArea.SearchText());
    }
    RelayGrid();
    if (List.SortColumn != 0) {
        const int s = List.SortColumn < 0 ? -List.SortColumn : List.SortColumn;
        // SortBySortDD reverses a column already sorted ascending, so the negative is stored to
        // make it end ascending: 12 becomes -12, and choosing 12 then gives 12. A sort field no
        // longer shown is replaced by 1.
        List.SortColumn = Layout.ShowsField(s) ? -s : 1;
    }
    SetSortDDToSortColumn();
    // The sort column itself comes into view.
    DrawGrid->MakeColumnVisible(std::max(0, SearchArea.SortChoice() + 1));
    SortDDChangeVoid();
    DrawGrid->Invalidate();
    BringDialogToTop();
}

// A new kind of market starts afresh: the locator text is emptied and every field is allowed
// again, so columns hidden through the title menu return.
void TFactsheetPanel::CommoditiesStocksOtherButtonClick(TObject* Sender) {
    SearchArea.SetLocatorText("");
    Layout.FieldAllowed.fill(true);
    int stockSide = 0;
    const MarketKind kind = SearchArea.KindOfButton(Sender);
    if (kind == MarketKind::Stocks) {
        List.MarketType = CDbFact::AllStocks;
        SetColumnTypes(stockSide);
        ResetMarketList(0);
        if (SearchArea.LastPriceInfoShown()) DisplayCurrentStockLastPricePercentChange();
    } else if (kind == MarketKind::Futures) {
        List.MarketType = CDbFact::AllFutures;
        SetColumnTypes(stockSide);
        ResetMarketList(1);
    } else {
        List.MarketType = CDbFact::AllFundamentalSeries;
        SetColumnTypes(stockSide);
        ResetMarketList(2);
    }
    SearchArea.ChooseTab({0, 0});
}

void TFactsheetPanel::TabsChange(TObject* Sender, int NewTab, bool&) {
    // The ProcessMessages calls below can deliver another tab change while this one is still
    // running; the flag turns it away.
    if (InTabsChange || NewTab < 0) return;
    InTabsChange = true;
    // The destructor lowers the flag on every way out, also when something raises; otherwise tabs
    // would stop responding.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{InTabsChange};
    if (SavedIncludeInactiveStocks >= 0) {
        // Leaving "All Delisted Stocks": the user's setting comes back.
        GlobalSettings->SetIncludeInactiveStocks(SavedIncludeInactiveStocks != 0);
        SavedIncludeInactiveStocks = -1;
    }
    SearchArea.ChooseFirstCategory();
    ProcessMessages();
    const int type = SearchArea.TakeTab(Sender, NewTab);
    if (type >= 0) CurrentMarketType = type;
    if (CurrentMarketType == 29) {
        // The user's setting is kept as 0 or 1 while inactive stocks are forced on; -1 means
        // nothing is kept. The restore above has to come first, or moving from this tab to itself
        // would save the forced value.
        SavedIncludeInactiveStocks = GlobalSettings->GetIncludeInactiveStocks() != 0 ? 1 : 0;
        IncludeInactive = SavedIncludeInactiveStocks != 0;
        GlobalSettings->SetIncludeInactiveStocks(true);
    }
    SearchArea.RepaintTabRows();
    ProcessMessages();
    TabTimer->SetEnabled(true);
}

void TFactsheetPanel::TabTimerTimer(TObject*) {
    // Stopped before the rebuild, so one tab change gives one rebuild.
    TabTimer->SetEnabled(false);
    MarketTypeDDChange(nullptr);
}

void TFactsheetPanel::RealSortDDChange(TObject*) {
    const int item = SearchArea.SortChoice();
    int d = Layout.ColumnFields[std::max(0, item + 1)];
    const int s = List.SortColumn < 0 ? -List.SortColumn : List.SortColumn;
    if (d == s) d = -d;
    // Worked out before the sort, because SortBySortDD overwrites List.SortColumn. With 5 current,
    // choosing 5 again gives -5, and that is stored if the sort is carried out.
    const bool changed = d != List.SortColumn;
    if (SortBySortDD() && changed) GlobalSettings->SetDefaultFactsheetSortOrder(int16_t(d));
}

void TFactsheetPanel::SortDDChangeVoid() {
    SortBySortDD();
}

// Sorts by the chosen column and returns false, with SortColumn untouched, when nothing is chosen
// or the column is refused. Callers store the order only on true.
bool TFactsheetPanel::SortBySortDD() {
    SearchArea.StopLocatorTimer();
    const int s = List.SortColumn < 0 ? -List.SortColumn : List.SortColumn;
    // Leaving or repeating a sort by name empties the name substring, which can change how many
    // rows are shown, so the row count is set again.
    if (s == fact::Name) {
        List.FindNameSubstring("");
        DrawGrid->Invalidate();
        DrawGrid->SetRowCount(List.ShownCount() + 1);
    }
    const int item = SearchArea.SortChoice();
    if (item < 0) return false;
    DrawGrid->Invalidate();
    const int d = Layout.ColumnFields[item + 1];
    if (d == fact::PercentChange && SearchArea.KindChosen(MarketKind::Futures)) {
        // The sort list points at the column the rows are sorted by, so the layout saved at the
        // close keeps that order too.
        SetSortDDToSortColumn();
        GenMessageBox("This column is currently not sortable for Commodities at this time.");
        return false;
    }
    TWaitCursor wait;
    // Another column starts ascending and the same one turns round: from 5, choosing 5 gives -5,
    // and choosing it once more gives 5.
    bool ascending = List.SortColumn != d;
    // Fundamental fields start the other way, with the largest first, and go ascending when the
    // rows are already sorted by that field.
    if (IsFundamentalField(d)) ascending = s == d;
    List.SortColumn = ascending ? d : -d;
    CString text;
    if (List.SortByColumn(ascending, CheckedMarkets, &text)) SetResultsText(text);
    DrawGrid->Invalidate();
    return true;
}
