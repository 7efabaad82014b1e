// The market browser panel: set-up, the market-type list and the columns.
#include "FactsheetP.h"

#include <algorithm>

#include "ColumnWidening.h"
#include "FactsheetP_Shared.h"
#include "MarketKinds.h"
#include "PriceLog.h"
#include "Util/FileUtil.h"
#include "Util/ScopeGuards.h"
#include "Util/Settings.h"
#include "Util/TextFields.h"

using namespace factsheet_browser;
using namespace factsheet_panel;

// --- set-up ----------------------------------------------------------------------------------

void TFactsheetPanel::SelectModeSwitch(bool selectMode) {
    TGridOptions o = DrawGrid->Options();
    // A picker selects rows until the user types or presses beyond the first columns; browsing edits.
    o = selectMode ? ((o | goRowSelect) & ~goEditing) : ((o & ~goRowSelect) | goEditing);
    DrawGrid->SetOptions(o);
    for (TMenuItem* m :
         {SelectAllItem, UnselectAllItem, SelectFromListItem, InvertSelectionItem, ColumnsSeparator,
          ChecksSeparator, CheckSelectionItem, UncheckSelectionItem, InvertChecksItem})
        m->SetVisible(selectMode);
}

void TFactsheetPanel::CenterOnRow(int r) {
    const int v = DrawGrid->Height() / std::max(1, DrawGrid->DefaultRowHeight()) - 1;
    const int top = std::max(1, r - v / 2);
    const int limit = DrawGrid->RowCount() - (v + 1);
    // Never above the first data row, whatever the limit says on a short list.
    DrawGrid->SetTopMostRow(std::max(DrawGrid->FixedRows(), std::min(top, limit)));
}

void TFactsheetPanel::CheckPreselected(ScalingList<long>* preselected, bool restrictToPreselected) {
    std::vector<FactSheetEntry*> changed;
    for (int k = List.ShownCount() - 1; k >= 0; --k) {
        FactSheetEntry* e = List.Shown(k);
        const long n = e->Id.number;
        const int i = BinarySearch(true, *preselected, n);
        if (i >= 0 && (*preselected)[i] == n) {
            CenterOnRow(k + 1);
            DrawGrid->SetRowSelected(k + 1, !restrictToPreselected || preselected->GetCount() == 1);
            e->Checked = 1;
            changed.push_back(e);
        }
    }
    for (auto it = changed.rbegin(); it != changed.rend(); ++it)
        SetRowChecked(*it, true, false);
    DrawGridSelectCell(DrawGrid);
    WriteSelectedCountText();
}

void TFactsheetPanel::tSetup_OneTime(bool selectMode, bool browseMode, CDbFact::TMarketType marketType,
                                     bool checkAll, bool searchFlag, ScalingList<long>* preselected,
                                     bool columnVariant, TImageList* checkImages, TMemo* footnoteMemo,
                                     TOpenDialog* openDialog, bool skipExchangeChoice,
                                     bool restrictToPreselected) {
    Prices.NewShowing();
    Layout.ColumnVariant = columnVariant;
    Borrow(CheckImages, checkImages);
    Borrow(FootnoteMemo, footnoteMemo);
    Borrow(OpenDialog, openDialog);
    SkipExchangeChoice = skipExchangeChoice;
    IncludeInactive = GlobalSettings->GetIncludeInactiveStocks() != 0;
    SearchArea.UseResultSubSearch->SetChecked(Ini().ReadBool("FactsheetViewer", "UseSubSearch", true));
    InTabsChange = false;
    DrawGrid->Font().SetName("Verdana");
    ApplyFontRule();
    SearchArea.ShowLastPriceInfo->SetEnabled(true);
    SearchArea.ShowLastPriceInfo->SetShowHint(false);
    SearchArea.ShowLastPriceInfo->SetHint("");
    SearchArea.ShowLastPriceInfo->SetWidth(250);
    List.MarketType = marketType;
    SelectMode = selectMode;
    BrowseMode = browseMode;
    SearchFlag = searchFlag;
    DrawGrid->SetShowHint(false);
    if (DbFact) DbFact->Load();
    List.StockNames.Drop();
    SelectModeSwitch(selectMode);
    ResetMarketList(marketType);
    // The rows are there before the dialog takes input: until the tab timer fired the table would
    // show the rows of the previous showing, and a tick made on one of them would be lost when the
    // timer replaced them.
    ShowRowsNow(marketType);
    if (restrictToPreselected && preselected) {
        List.RestrictTo(*preselected);
        DrawGrid->SetRowCount(List.AllRows.GetCount() + 1);
        SortDDChangeVoid();
    }
    SearchArea.LocatorTimer->SetEnabled(false);
    for (int i = 0; i < List.ShownCount(); ++i)
        List.Shown(i)->Checked = 0;
    CheckedMarkets.Clear();
    if (checkAll)
        SelectAll1Click(SelectAllItem);
    else if (preselected)
        CheckPreselected(preselected, restrictToPreselected);
    if (ShowLocator && Host) Host->FocusPanelControl(SearchArea.LocatorEdit);
    EditCount = 0;
}

void TFactsheetPanel::Setup_ReusePrevSettings(const FactsheetPanelSetup& s) {
    TWaitCursor wait;
    Prices.NewShowing();
    Layout.ColumnVariant = false;
    Borrow(CheckImages, s.checkImages);
    Borrow(FootnoteMemo, s.footnoteMemo);
    Borrow(OpenDialog, s.openDialog);
    SkipExchangeChoice = false;
    InTabsChange = false;
    IncludeInactive = GlobalSettings->GetIncludeInactiveStocks() != 0;
    DrawGrid->SetShowHint(false);
    DrawGrid->Font().SetName("Verdana");
    ApplyFontRule();
    EditCount = 0;
    SelectMode = s.selectMode;
    BrowseMode = s.browseMode;
    SearchFlag = s.searchFlag;
    SelectModeSwitch(s.selectMode);
    ReusingSetup = SearchArea.MarketTypeDD->Items().Count() <= 1;
    if (!ReusingSetup && CurrentMarketType != s.marketType) {
        ReusingSetup = true;
        List.MarketType = s.marketType;
    }
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clearReusing{ReusingSetup};
    if (ReusingSetup) {
        int stockSide = SearchArea.StocksButton->Down() ? 1 : 0;
        SetColumnTypes(stockSide);
        ResetMarketList(s.marketType);
        ShowRowsNow(s.marketType);
    }
    SearchArea.ShowLastPriceInfo->SetChecked(GlobalSettings->GetIncludeLastPrice() != 0);
    SearchArea.ShowLastPriceInfo->SetEnabled(true);
    SearchArea.ShowLastPriceInfo->SetShowHint(false);
    SearchArea.ShowLastPriceInfo->SetHint("");
    SearchArea.ShowLastPriceInfo->SetWidth(250);
    SearchArea.UseResultSubSearch->SetChecked(Ini().ReadBool("FactsheetViewer", "UseSubSearch", true));
    SearchArea.LocatorTimer->SetEnabled(false);
    CheckedMarkets.Clear();
    for (int i = 0; i < List.ShownCount(); ++i)
        List.Shown(i)->Checked = 0;
    if (s.checkAll) {
        ShowRowsNow(s.marketType);
        SelectAll1Click(SelectAllItem);
    } else if (s.preselected) {
        TabTimer->SetEnabled(false);
        MarketTypeDDChange(SearchArea.MarketTypeDD);
        TickPreselectedRows(*s.preselected);
    }
    if (ShowLocator && Host) Host->FocusPanelControl(SearchArea.LocatorEdit);
}

void TFactsheetPanel::TickPreselectedRows(const ScalingList<long>& preselected) {
    long lastFound = -1;
    for (int p = preselected.GetCount() - 1; p >= 0; --p) {
        const long wanted = preselected[p];
        const int n = List.AllRows.GetCount();
        if (n == 0) break;
        int lo = 0, hi = n;
        while (lo < hi - 1) {
            const int mid = (lo + hi) / 2;
            if (List.AllRows[mid]->Id.number > wanted)
                hi = mid;
            else
                lo = mid;
        }
        if (List.AllRows[lo]->Id.number == wanted) {
            SetRowChecked(List.AllRows[lo], true, false);
            lastFound = wanted;
        }
    }
    if (lastFound >= 0)
        for (int k = List.ShownCount() - 1; k >= 0; --k)
            if (List.Shown(k)->Id.number == lastFound) {
                CenterOnRow(k + 1);
                break;
            }
    DrawGridSelectCell(DrawGrid);
    WriteSelectedCountText();
}

void TFactsheetPanel::ResetMarketList(int marketType) {
    if (FootnoteMemo) FootnoteMemo->SetText(FootnoteHelpText().str());
    ResettingMarketList = true;
    // Cleared on every way out, also when the market type is refused.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{ResettingMarketList};
    const int t = marketType == -1 ? CurrentMarketType : marketType;
    CDbFact::GetMarketTypeGroup(CDbFact::TMarketType(t));
    SearchArea.MarketTypeDD->Items().Clear();
    for (TSpeedButton* b : {SearchArea.FuturesButton, SearchArea.StocksButton, SearchArea.OthersButton})
        b->Font().SetBold(false);
    for (int i = 0; i < CDbFact::MarketTypeCount; ++i)
        SearchArea.MarketTypeDD->Items().Add(CDbFact::MarketTypeName(CDbFact::TMarketType(i)));
    const MarketKind kind = KindOfMarketType(t);
    TSpeedButton* button =
        kind == MarketKind::Stocks
            ? SearchArea.StocksButton
            : (kind == MarketKind::Others ? SearchArea.OthersButton : SearchArea.FuturesButton);
    button->SetDown(true);
    button->Font().SetBold(true);
    if (kind == MarketKind::Stocks) SearchArea.ShowFundamentalData->SetVisible(false);
    SearchArea.ShowInactives->SetChecked(kind == MarketKind::Stocks
                                             ? GlobalSettings->GetIncludeInactiveStocks() != 0
                                             : GlobalSettings->GetIncludeInactiveFutures() != 0);
    SearchArea.CategoryDD->Items().Clear();
    for (const CString& c : KindCategories(*DbFact, kind))
        SearchArea.CategoryDD->Items().Add(c.str());
    SearchArea.CategoryDD->SetItemIndex(0);
    TTabSet* rows[3] = {SearchArea.Tabs1, SearchArea.Tabs2, SearchArea.Tabs3};
    const auto& types = KindTabTypes(kind);
    {
        // Refilling the rows selects no tab; the handler must not react to that.
        const bool was = InTabsChange;
        InTabsChange = true;
        for (int r = 0; r < 3; ++r) {
            rows[r]->SetTabIndex(-1);
            rows[r]->Tabs().Clear();
            for (int type : types[r]) {
                // The names double "&" for the class library's menus; a tab shows one.
                CString caption = CDbFact::MarketTypeName(CDbFact::TMarketType(type));
                ReplaceAll(caption, "&&", "&");
                rows[r]->Tabs().Add(caption.str());
            }
        }
        InTabsChange = was;
    }
    SearchArea.ShowFundamentalData->SetVisible(false);
    const TabPlace tab = TabOfMarketType(t);
    rows[tab.row]->SetTabIndex(tab.index);
    SearchArea.MarketTypeDD->SetDropDownCount(37);
    CurrentMarketType = t;
}

// --- columns -------------------------------------------------------------------------------

bool TFactsheetPanel::StockSide() const {
    return CDbFact::GetMarketTypeGroup(List.MarketType) == 0;
}

void TFactsheetPanel::SetColumnTypes(int& stockSide) {
    stockSide = StockSide() ? 1 : 0;
    Layout.SetColumnTypes(stockSide == 1);
    DrawGrid->SetColCount(std::max<int>(Layout.ColumnCount, 1));
    for (int k = 0; k < Layout.ColumnCount; ++k)
        DrawGrid->SetColWidths(k, Layout.ColumnWidths[k]);
}

void TFactsheetPanel::WidenColumnsToRowTexts() {
    TCanvas& canvas = DrawGrid->Canvas();
    WidenToRowTexts(Layout, *DbFact, List.AllRows,
                    [&](const CString& s) { return canvas.TextWidth(s.str()); });
    for (int k = 0; k < Layout.ColumnCount && k < DrawGrid->ColCount(); ++k)
        DrawGrid->SetColWidths(k, Layout.ColumnWidths[k]);
}

void TFactsheetPanel::RefillSortDD() {
    SearchArea.SortDD->Items().Clear();
    for (const CString& title : Layout.SortItems())
        SearchArea.SortDD->Items().Add(title.str());
}

int TFactsheetPanel::SortItemIndex() const {
    return SearchArea.SortDD->ItemIndex();
}

void TFactsheetPanel::MarketTypeDDChange(TObject*) {
    TWaitCursor wait;
    List.MarketType = CDbFact::TMarketType(CurrentMarketType);
    const int kind = CDbFact::GetMarketTypeGroup(List.MarketType);
    const bool stockSide = kind == 0;
    List.Clear();
    DrawGrid->SetEnabled(false);
    const int d = GlobalSettings->GetDefaultFactsheetSortOrder();
    const int a = d < 0 ? -d : d;

    SearchArea.TakeSearchByChoice();

    RunSearch(SearchArea.SearchText);
    int side = stockSide ? 1 : 0;
    SetColumnTypes(side);
    TCanvas& canvas = DrawGrid->Canvas();
    Layout.MeasureWidths(*DbFact, stockSide, [&](const CString& s) { return canvas.TextWidth(s.str()); });
    WidenColumnsToRowTexts();
    Layout.ApplySavedLayout(kind);

    DrawGrid->SetRowCount(1);
    ProcessMessages();
    DrawGrid->SetFixedCols(1);
    DrawGrid->SetLeftMostCol(DrawGrid->FixedCols());
    DrawGrid->SetColCount(Layout.ColumnCount);
    DrawGrid->SetFixedRows(1);
    DrawGrid->SetRowCount(List.ShownCount() + 1);
    DrawGrid->ClearSelectionB(true);
    Layout.ApplyWidthOverrides(SearchArea.OthersButton->Down(), SearchArea.ShowLastPriceInfo->Checked());
    for (int k = 0; k < Layout.ColumnCount; ++k)
        DrawGrid->SetColWidths(k, Layout.ColumnWidths[k]);

    // The sort list follows the layout now shown; then the saved sort order applies to it.
    RefillSortDD();
    if (Layout.ShowsField(a) && Layout.SortItemOf(a) < SearchArea.SortDD->Items().Count())
        List.SortColumn = d;
    const int s = List.SortColumn < 0 ? -List.SortColumn : List.SortColumn;
    if (s != 0) List.SortColumn = Layout.ShowsField(s) ? -s : 1;
    SetSortDDToSortColumn();
    SortDDChangeVoid();

    DrawGrid->Invalidate();
    DrawGrid->SetEnabled(true);
    BringDialogToTop();
    ProcessMessages();
}

void TFactsheetPanel::WriteOutColumnSettings() {
    if (Layout.DefaultColumnCount < 3) return;
    // The column settings reach tarnwick.ini in one write.
    const TIniWriteBatch batch(*GlobalSettings->IniFile);
    const int kind = CDbFact::GetMarketTypeGroup(List.MarketType);
    const int item = SearchArea.SortDD->ItemIndex();
    GlobalSettings->SetDefaultFactsheetSortOrder(int16_t(Layout.ColumnFields[std::max(0, item + 1)]));
    GlobalSettings->SetDefaultMarketType(kind);
    Layout.WriteColumnSettings(kind, [&](int column) {
        return column < DrawGrid->ColCount() ? DrawGrid->GetColWidths(column) : Layout.ColumnWidths[column];
    });
}

void TFactsheetPanel::DrawGridColumnMoved(TObject*, int FromIndex, int ToIndex) {
    if (FromIndex == ToIndex) return;
    Layout.MoveColumn(StockSide(), FromIndex, ToIndex);
    RefillSortDD();
    SetSortDDToSortColumn();
    DrawGrid->Invalidate();
    WriteOutColumnSettings();
}

void TFactsheetPanel::goLogPrice(CString text) {
    CString folder = GetTarnwickDirectory();
    AddBackslash(folder);
    AppendPriceLog(folder, text);
}

void TFactsheetPanel::SetSortDDToSortColumn() {
    const int s = List.SortColumn < 0 ? -List.SortColumn : List.SortColumn;
    SearchArea.SortDD->SetItemIndex(Layout.SortItemOf(s));
}
