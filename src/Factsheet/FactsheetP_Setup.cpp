// The market browser panel: set-up, the market-type list and the columns.
#include "FactsheetP.h"

#include <algorithm>

#include "ColumnWidening.h"
#include "FactsheetP_Shared.h"
#include "MarketKinds.h"
#include "MarketTypeSwitch.h"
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
    SearchArea.ReadSubSearchChoice();
    InTabsChange = false;
    DrawGrid->Font().SetName("Verdana");
    ApplyFontRule();
    SearchArea.ResetLastPriceInfoBox();
    List.MarketType = marketType;
    SelectMode = selectMode;
    BrowseMode = browseMode;
    SearchFlag = searchFlag;
    DrawGrid->SetShowHint(false);
    if (DbFact) DbFact->Load();
    List.StockNames.Drop();
    SelectModeSwitch(selectMode);
    // A fresh showing starts from the whole column set, as Init does: the flags of the last layout
    // (another kind's columns, or columns the user hid) are not carried over.
    Layout.FieldAllowed.fill(true);
    // The box shows the setting, as after a reused set-up: the price columns and the latest prices
    // follow the setting, so a box left as the last showing had it would show the opposite. It is
    // set before the table is laid out, which reads it, and without its click handler, which would
    // build the rows of the type shown before (and, after a restriction, drop the markets added).
    SearchArea.SetLastPriceInfoShownQuietly(GlobalSettings->GetIncludeLastPrice() != 0);
    ResetMarketList(marketType);
    // The rows are there before the dialog takes input: until the tab timer fired the table would
    // show the rows of the previous showing, and a tick made on one of them would be lost when the
    // timer replaced them. They are built and laid out also when the rows shown are of this type
    // already: the database was loaded again and the columns start from the whole set.
    TabTimer->SetEnabled(false);
    MarketTypeDDChange(nullptr);
    if (restrictToPreselected && preselected) {
        // The rows become exactly the preselected markets: those of the type that its search
        // leaves out by the browser's own rules are added first.
        AddMissingRows(*this, *preselected, StockSide() ? 1 : 0);
        List.RestrictTo(*preselected);
        DrawGrid->SetRowCount(List.AllRows.GetCount() + 1);
        SortDDChangeVoid();
    }
    SearchArea.StopLocatorTimer();
    for (int i = 0; i < List.ShownCount(); ++i)
        List.Shown(i)->Checked = 0;
    CheckedMarkets.Clear();
    if (checkAll)
        SelectAll1Click(SelectAllItem);
    else if (preselected)
        CheckPreselected(preselected, restrictToPreselected);
    if (ShowLocator && Host) SearchArea.FocusLocator(*Host);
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
    ReusingSetup = !SearchArea.MarketTypesListed();
    if (!ReusingSetup && CurrentMarketType != s.marketType) {
        ReusingSetup = true;
        List.MarketType = s.marketType;
    }
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clearReusing{ReusingSetup};
    if (ReusingSetup) {
        int stockSide = SearchArea.KindChosen(MarketKind::Stocks) ? 1 : 0;
        SetColumnTypes(stockSide);
        ResetMarketList(s.marketType);
        ShowRowsNow(s.marketType);
    }
    SearchArea.SetLastPriceInfoShown(GlobalSettings->GetIncludeLastPrice() != 0);
    SearchArea.ResetLastPriceInfoBox();
    SearchArea.ReadSubSearchChoice();
    SearchArea.StopLocatorTimer();
    CheckedMarkets.Clear();
    for (int i = 0; i < List.ShownCount(); ++i)
        List.Shown(i)->Checked = 0;
    if (s.checkAll) {
        ShowRowsNow(s.marketType);
        SelectAll1Click(SelectAllItem);
    } else if (s.preselected) {
        TabTimer->SetEnabled(false);
        MarketTypeDDChange(nullptr);
        TickPreselectedRows(*s.preselected);
    }
    if (ShowLocator && Host) SearchArea.FocusLocator(*Host);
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
    const MarketKind kind = KindOfMarketType(t);
    SearchArea.ShowKind(kind,
                        kind == MarketKind::Stocks ? GlobalSettings->GetIncludeInactiveStocks() != 0
                                                   : GlobalSettings->GetIncludeInactiveFutures() != 0,
                        KindCategories(*DbFact, kind));
    {
        // Refilling the rows selects no tab; the handler must not react to that.
        const bool was = InTabsChange;
        InTabsChange = true;
        SearchArea.FillTabRows(kind);
        InTabsChange = was;
    }
    SearchArea.ChooseTab(TabOfMarketType(t));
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
    SearchArea.FillSortChoices(Layout.SortItems());
}

int TFactsheetPanel::SortItemIndex() const {
    return SearchArea.SortChoice();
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

    RunSearch(SearchArea.SearchText());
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
    Layout.ApplyWidthOverrides(SearchArea.KindChosen(MarketKind::Others), SearchArea.LastPriceInfoShown());
    for (int k = 0; k < Layout.ColumnCount; ++k)
        DrawGrid->SetColWidths(k, Layout.ColumnWidths[k]);

    // The sort list follows the layout now shown; then the saved sort order applies to it.
    RefillSortDD();
    if (Layout.ShowsField(a) && Layout.SortItemOf(a) < SearchArea.SortChoiceCount()) List.SortColumn = d;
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
    const int item = SearchArea.SortChoice();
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
    SearchArea.ChooseSort(Layout.SortItemOf(s));
}
