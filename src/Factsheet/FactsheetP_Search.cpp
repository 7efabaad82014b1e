// The market browser panel: the search controls, the market-type tabs and the sort list.
#include "FactsheetP.h"

#include <algorithm>

#include "FactsheetP_Shared.h"
#include "MarketKinds.h"
#include "Util/ScopeGuards.h"
#include "Util/Settings.h"

using namespace factsheet_browser;
using namespace factsheet_panel;

namespace {

bool IsFundamentalField(int d) {
    return (d >= 37 && d <= 41) || (d >= 44 && d <= 48) || (d >= 50 && d <= 55) || d == 85;
}

} // namespace

// --- search controls -------------------------------------------------------------------------

void TFactsheetPanel::LocatorEditChange(TObject*) {
    SearchText.Empty();
    LocatorTimer->SetEnabled(false);
    LocatorTimer->SetInterval(3250);
    LocatorTimer->SetEnabled(true);
}

void TFactsheetPanel::LocatorEditKeyPress(TObject*, char& Key) {
    if (Key == 13) {
        LocatorTimer->SetEnabled(false);
        LocatorTimer->SetInterval(20);
        LocatorTimer->SetEnabled(true);
    }
}

void TFactsheetPanel::RunSearch(const CString& text) {
    LocatorEdit->SetColor(0xFFFFFF);
    LocatorEdit->Font().SetColor(0);
    FactsheetSearchOptions options;
    options.useSubSearch = UseResultSubSearch->Checked();
    options.beginsWith = BeginsWithCheck->Checked();
    options.checkedMarkets = &CheckedMarkets;
    if (!text.IsEmpty() && options.useSubSearch && List.AllRows.GetCount() > 0)
        LocatorEdit->SetColor(kMatchGreen);
    ProcessMessages();
    const int item = CategoryDD->ItemIndex();
    const CString category = item >= 0 ? CString(CategoryDD->Items()[item]) : CString();
    RowsMarketType = -1;
    if (!List.Search(List.MarketType, text, DefaultSearchByColumn, category, options))
        LocatorEdit->SetColor(0xFFFFFF);
    RowsMarketType = List.MarketType;
}

void TFactsheetPanel::ShowRowsNow(int marketType) {
    // A change of market type leaves the rebuild of the rows to the tab timer, which would undo
    // ticks made before it; the rows are built now unless they are of that type already.
    TabTimer->SetEnabled(false);
    if (RowsMarketType != marketType) MarketTypeDDChange(MarketTypeDD);
}

void TFactsheetPanel::TakeSearchByChoice() {
    TSpeedButton* byButtons[5] = {SearchByName, SearchBySymbol, SearchByExchange, SearchByQrx,
                                  SearchBySector};
    for (int i = 0; i < 5; ++i)
        if (byButtons[i]->Down()) {
            DefaultSearchByColumn = kSearchByNames[i];
            SearchHintLabel->SetCaption(kSearchHints[i]);
            break;
        }
    Ini().WriteString("Settings", "DefaultSearchByColumn", DefaultSearchByColumn.str());
}

void TFactsheetPanel::LocatorTimerTimer(TObject*) {
    LocatorTimer->SetEnabled(false);
    LocatorTimer->SetInterval(3250);
    SearchText = LocatorEdit->Text();
    TakeSearchByChoice();
    RunSearch(LocatorEdit->Text());
    DrawGrid->ClearSelectionB(false);
    DrawGrid->SetFixedRows(1);
    DrawGrid->SetRowCount(List.ShownCount() + 1);
    CString text;
    if (List.SortByColumn(List.SortColumn >= 0, CheckedMarkets, &text)) SetResultsText(text);
    DrawGrid->Invalidate();
    BringDialogToTop();
}

void TFactsheetPanel::ClearButtonClick(TObject*) {
    LocatorEdit->SetColor(0xFFFFFF);
    if (!LocatorEdit->Text().empty()) {
        LocatorEdit->SetText("");
        LocatorTimer->SetEnabled(false);
        LocatorTimer->SetInterval(50);
        LocatorTimer->SetEnabled(true);
    }
}

void TFactsheetPanel::SearchForStartsWithClick(TObject*) {
    SearchText = LocatorEdit->Text();
    if (SearchText.IsEmpty() && BeginsWithCheck->Checked()) return;
    LocatorTimer->SetEnabled(false);
    LocatorTimer->SetInterval(50);
    LocatorTimer->SetEnabled(true);
}

void TFactsheetPanel::UseResultSubSearchClick(TObject*) {
    Ini().WriteString("FactsheetViewer", "UseSubSearch", UseResultSubSearch->Checked() ? "1" : "0");
    if (UseResultSubSearch->Checked()) {
        SearchText = LocatorEdit->Text();
        if (!SearchText.IsEmpty()) {
            LocatorTimer->SetEnabled(false);
            LocatorTimer->SetInterval(50);
            LocatorTimer->SetEnabled(true);
        }
    } else if (List.PriorNumbers.GetCount() > 0) {
        ClearButtonClick(nullptr);
    }
}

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
    TSpeedButton* byButtons[5] = {SearchByName, SearchBySymbol, SearchByExchange, SearchByQrx,
                                  SearchBySector};
    bool senderIsButton = false;
    for (int i = 0; i < 5; ++i) {
        byButtons[i]->Font().SetBold(false);
        senderIsButton = senderIsButton || Sender == byButtons[i];
    }
    for (int i = 0; i < 5; ++i)
        if (byButtons[i]->Down()) {
            DefaultSearchByColumn = kSearchByNames[i];
            SearchHintLabel->SetCaption(kSearchHints[i]);
            byButtons[i]->Font().SetBold(true);
            break;
        }
    if (SearchText.IsEmpty() && senderIsButton) return;
    const int item = CategoryDD->ItemIndex();
    const CString category = item >= 0 ? CString(CategoryDD->Items()[item]) : CString();
    Ini().WriteString("Settings", "DefaultSearchByColumn", DefaultSearchByColumn.str());
    if (Sender == CategoryDD && category == "Crypto-Crossrates" && CurrentMarketType != 17) {
        ResetMarketList(35);
        ProcessMessages();
    }
    if (!SearchText.IsEmpty() || Sender == CategoryDD) {
        if (List.PriorNumbers.GetCount() > 0) List.Clear();
        RunSearch(SearchText);
    }
    RelayGrid();
    if (List.SortColumn != 0) {
        const int s = List.SortColumn < 0 ? -List.SortColumn : List.SortColumn;
        List.SortColumn = Layout.ShowsField(s) ? -s : 1;
    }
    SetSortDDToSortColumn();
    // The sort column itself comes into view.
    DrawGrid->MakeColumnVisible(std::max(0, SortDD->ItemIndex() + 1));
    SortDDChangeVoid();
    DrawGrid->Invalidate();
    BringDialogToTop();
}

void TFactsheetPanel::CommoditiesStocksOtherButtonClick(TObject* Sender) {
    LocatorEdit->SetText("");
    Layout.FieldAllowed.fill(true);
    int stockSide = 0;
    if (Sender == StocksButton) {
        List.MarketType = CDbFact::AllStocks;
        SetColumnTypes(stockSide);
        ResetMarketList(0);
        if (ShowLastPriceInfo->Checked()) DisplayCurrentStockLastPricePercentChange();
    } else if (Sender == FuturesButton) {
        List.MarketType = CDbFact::AllFutures;
        SetColumnTypes(stockSide);
        ResetMarketList(1);
    } else {
        List.MarketType = CDbFact::AllFundamentalSeries;
        SetColumnTypes(stockSide);
        ResetMarketList(2);
    }
    Tabs1->SetTabIndex(0);
}

void TFactsheetPanel::TabsChange(TObject* Sender, int NewTab, bool&) {
    if (InTabsChange || NewTab < 0) return;
    InTabsChange = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{InTabsChange};
    if (SavedIncludeInactiveStocks >= 0) {
        // Leaving "All Delisted Stocks": the user's setting comes back.
        GlobalSettings->SetIncludeInactiveStocks(SavedIncludeInactiveStocks != 0);
        SavedIncludeInactiveStocks = -1;
    }
    CategoryDD->SetItemIndex(0);
    ProcessMessages();
    TTabSet* rows[3] = {Tabs1, Tabs2, Tabs3};
    int row = 0;
    for (int r = 0; r < 3; ++r) {
        if (rows[r] == Sender)
            row = r;
        else
            rows[r]->SetTabIndex(-1);
    }
    const MarketKind kind = StocksButton->Down()
                                ? MarketKind::Stocks
                                : (OthersButton->Down() ? MarketKind::Others : MarketKind::Futures);
    const auto& types = KindTabTypes(kind)[row];
    if (NewTab < static_cast<int>(types.size())) CurrentMarketType = types[NewTab];
    if (CurrentMarketType == 29) {
        SavedIncludeInactiveStocks = GlobalSettings->GetIncludeInactiveStocks() != 0 ? 1 : 0;
        IncludeInactive = SavedIncludeInactiveStocks != 0;
        GlobalSettings->SetIncludeInactiveStocks(true);
    }
    for (TTabSet* t : rows)
        t->Invalidate();
    ProcessMessages();
    TabTimer->SetEnabled(true);
}

void TFactsheetPanel::TabTimerTimer(TObject*) {
    TabTimer->SetEnabled(false);
    MarketTypeDDChange(MarketTypeDD);
}

void TFactsheetPanel::RealSortDDChange(TObject*) {
    const int item = SortDD->ItemIndex();
    int d = Layout.ColumnFields[std::max(0, item + 1)];
    const int s = List.SortColumn < 0 ? -List.SortColumn : List.SortColumn;
    if (d == s) d = -d;
    const bool changed = d != List.SortColumn;
    if (SortBySortDD() && changed) GlobalSettings->SetDefaultFactsheetSortOrder(int16_t(d));
}

void TFactsheetPanel::SortDDChangeVoid() {
    SortBySortDD();
}

bool TFactsheetPanel::SortBySortDD() {
    LocatorTimer->SetEnabled(false);
    const int s = List.SortColumn < 0 ? -List.SortColumn : List.SortColumn;
    if (s == 4) {
        List.FindNameSubstring("");
        DrawGrid->Invalidate();
        DrawGrid->SetRowCount(List.ShownCount() + 1);
    }
    const int item = SortDD->ItemIndex();
    if (item < 0) return false;
    DrawGrid->Invalidate();
    const int d = Layout.ColumnFields[item + 1];
    if (d == 79 && FuturesButton->Down()) {
        // The sort list points at the column the rows are sorted by, so the layout saved at the
        // close keeps that order too.
        SetSortDDToSortColumn();
        GenMessageBox("This column is currently not sortable for Commodities at this time.");
        return false;
    }
    TWaitCursor wait;
    bool ascending = List.SortColumn != d;
    if (IsFundamentalField(d)) ascending = s == d;
    List.SortColumn = ascending ? d : -d;
    CString text;
    if (List.SortByColumn(ascending, CheckedMarkets, &text)) SetResultsText(text);
    DrawGrid->Invalidate();
    return true;
}
