#pragma once
// TFactsheetPanel: the market browser. A panel with a search area (TFactsheetSearchArea: search
// box, search-by buttons, category, kind buttons, option boxes and three rows of market-type tabs)
// over the suite's grid, one row per market and one column per fact field. The rows, the columns
// and their texts live in the model (FactSheetList, ColumnSets, CellText); this class wires them
// to the controls.
#include "CellText.h"
#include "ColumnSets.h"
#include "FactSheetList.h"
#include "FactsheetPanelHost.h"
#include "FactsheetSearchArea.h"
#include "LatestPrices.h"
#include "grid/LumoAndVesk2Grid.h"
#include "ui/ui.h"

// The choices of a set-up by name (set the ones that differ from the defaults):
// TFactsheetPanel::SetupOneTime passes them to tSetup_OneTime for a first showing, and
// Setup_ReusePrevSettings takes them for a showing that keeps the previous one's columns, search
// and tabs where it can (that way always shows the full column set, offers the exchange choice
// and keeps all rows: it reads neither columnVariant, skipExchangeChoice nor restrictToPreselected).
struct FactsheetPanelSetup {
    bool selectMode = false; // a picker (rows ticked and selected); else browsing (cells edited)
    bool browseMode = false;
    CDbFact::TMarketType marketType = CDbFact::AllStocks;
    bool checkAll = false; // every row ticked
    bool searchFlag = false;
    ScalingList<long>* preselected = nullptr; // markets to tick, ascending; null for none
    bool columnVariant = false;               // the compact column set and its own saved layout
    // Lent by the host, forgotten when their owner deletes them.
    TImageList* checkImages = nullptr;
    TMemo* footnoteMemo = nullptr;
    TOpenDialog* openDialog = nullptr;
    bool skipExchangeChoice = false;    // the keyword search shows no exchange choice
    bool restrictToPreselected = false; // the rows become the preselected markets
};

class TFactsheetPanel : public TPanel {
public:
    using FactSheetEntry = ::FactSheetEntry;
    using FactSheetListClass = ::FactSheetListClass;

    explicit TFactsheetPanel(TWinControl* parent);
    ~TFactsheetPanel() override;

    // The form that hosts the panel (it owns the panel); set before Init. Null: no host.
    void SetHost(TFactsheetPanelHost* host) { Host = host; }
    TFactsheetPanelHost* Host = nullptr;

    // Makes the missing child controls, reads the colours and fonts and applies the flags.
    void Init(bool showSortControls, bool showLocator, bool showMarketTypeControls);

    // --- set-up and market-type switching ---
    void SetupOneTime(const FactsheetPanelSetup& s) {
        tSetup_OneTime(s.selectMode, s.browseMode, s.marketType, s.checkAll, s.searchFlag, s.preselected,
                       s.columnVariant, s.checkImages, s.footnoteMemo, s.openDialog, s.skipExchangeChoice,
                       s.restrictToPreselected);
    }
    void tSetup_OneTime(bool selectMode, bool browseMode, CDbFact::TMarketType marketType, bool checkAll,
                        bool searchFlag, ScalingList<long>* preselected, bool columnVariant,
                        TImageList* checkImages, TMemo* footnoteMemo, TOpenDialog* openDialog,
                        bool skipExchangeChoice, bool restrictToPreselected);
    void Setup_ReusePrevSettings(const FactsheetPanelSetup& s);
    // -1 means CurrentMarketType.
    void ResetMarketList(int marketType);

    // --- columns ---
    void SetColumnTypes(int& stockSide);
    // Widens the measured columns of symbols, units, security types, sectors and industries to the
    // widest text of the rows (a width the user saved stays) and gives the grid the new widths.
    void WidenColumnsToRowTexts();
    // The rows of the current market type built and shown with its columns and sort; Sender is
    // not looked at (callers outside the market-type list pass none).
    void MarketTypeDDChange(TObject* Sender);
    void WriteOutColumnSettings();
    void DrawGridColumnMoved(TObject* Sender, int FromIndex, int ToIndex);
    void SetSortDDToSortColumn();
    // Appends a time-stamped line to "PriceChange.log" in the suite folder.
    void goLogPrice(CString text);

    // --- texts and drawing (column first) ---
    AnsiString GetText(int col, int row);
    void DrawGridDrawCell(TObject* Sender, int Col, int Row, const TRect& LogicalRect,
                          const TRect& ClippedRect, TGridDrawState State, TCanvas* Canvas, bool Printing);

    // --- mouse ---
    void DrawGridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DrawGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DrawGridDblClick(TObject* Sender);

    // --- search controls (the locator's own are the search area's) ---
    void SearchByButtonClick(TObject* Sender);
    // A change of the search-by choice: by one of its buttons (nothing happens without a search
    // text) or of the category list (the search runs).
    void SearchByChange(bool byButton, bool byCategory);
    void CommoditiesStocksOtherButtonClick(TObject* Sender);
    void TabsChange(TObject* Sender, int NewTab, bool& AllowChange);
    void TabTimerTimer(TObject* Sender);
    void RealSortDDChange(TObject* Sender);
    void SortDDChangeVoid();

    // --- checks, keys and footnotes ---
    void SelectAll1Click(TObject* menuItem);
    void DrawGridKeyPress(TObject* Sender, char& Key);
    bool DrawGridSelectCell(TObject* Sender);
    void FootnoteTimerTimer(TObject* Sender);
    // The row list index of a grid row, -1 outside the list.
    int FindFileListIndexFromRow(int row) const;

    // --- keyword search ---
    // Asks for keywords and exchanges, lets the user pick among the ranked hits among the current
    // rows, then selects and checks the picked rows.
    void AdvancedSearchButtonClick(TObject* Sender);

    // --- display options ---
    void ShowLastPriceInfoClick(TObject* Sender);
    void ShowFundamentalDataClick(TObject* Sender);
    void ShowInactivesClick(TObject* Sender);
    void AddRemoveMenuItemsClick(TObject* Sender);
    void DisplayCurrentStockLastPricePercentChange();
    // --- cell edits (column first) ---
    // Stores an edited cell: a symbol as the user's override, other editable fields in the factsheet.
    void SetText(int col, int row, AnsiString text);
    void DrawGridGetEditText(TObject* Sender, int col, int row, AnsiString& value);
    bool DrawGridTestEditText(TObject* Sender, int col, int row, AnsiString value);
    void DrawGridSetEditText(TObject* Sender, int col, int row, AnsiString value);

    // --- table printing (landscape, on the default printer or KOVA_PRINT_TO) ---
    // Prints every page of the table in one job; a failure aborts the job and passes on.
    void PrintFactsheet();
    // Draws page PrintPage: title and year, the shaded title band, the ruled rows, the footer below.
    void PaintToPrinterCanvas(TCanvas* canvas, int pageWidth, int pageHeight);
    void RefigureLinesPerPage();
    bool IsRightJustified(CDbFact::FieldNumber field) const;
    // Pages for the rows and the two empty ruled lines after them; 1 when no line fits a page.
    static int PrintPagesFor(int rows, int linesPerPage);
    int32_t PrintLinesPerPage = 0;
    int32_t PrintPageCount = 0;
    int32_t PrintPage = 0;

    // --- lists in and out ---
    void SelectFromList1Click(TObject* Sender);
    // Ticks the markets a symbol list names, line by line; the first bad line raises.
    void TickListedMarkets(const std::string& fileName);
    void ResetCl1Click(TObject* Sender);
    void CopyGrid1Click(TObject* Sender);
    void SaveGrid1Click(TObject* Sender);
    // The table as the exports write it: the shown columns from 1 on, the titles and every row.
    std::string TableResultsText();

    // Puts back IncludeInactiveStocks when the "All Delisted Stocks" tab set it (the dialog closes).
    void RestoreIncludeInactive();

    // --- latest prices ---
    // The price read: a market to its first and last date and its last two days.
    factsheet_browser::PriceHistoryRead ReadPriceHistory = factsheet_browser::ReadAdjustedPriceHistory;
    // What the price cells read this showing, kept by market; every set-up starts a new showing.
    factsheet_browser::LatestPrices Prices{[this](const MarketIdType& id, int* first, int* last,
                                                  factsheet_browser::PriceDay* lastDay,
                                                  factsheet_browser::PriceDay* previousDay) {
        ReadPriceHistory(id, first, last, lastDay, previousDay);
    }};
    // Shows the messages of failed price reads after the paint that met them.
    void PriceErrorTimerTimer(TObject* Sender);
    TTimer* PriceErrorTimer = nullptr;

    // --- fields ---
    bool ReusingSetup = false;
    bool ResettingMarketList = false;
    bool IncludeInactive = false;
    TLumoAndVesk2Grid* DrawGrid = nullptr;
    TPanel* TopPanel = nullptr;
    // The controls above the grid, on TopPanel.
    TFactsheetSearchArea SearchArea;
    TTimer* FootnoteTimer = nullptr;
    TTimer* TabTimer = nullptr;
    TPopupMenu* PopupMenu = nullptr;
    TPopupMenu* ColumnsMenu = nullptr;
    TMenuItem *SelectAllItem = nullptr, *UnselectAllItem = nullptr, *SelectFromListItem = nullptr,
              *InvertSelectionItem = nullptr, *ColumnsSeparator = nullptr, *ResetColumnsItem = nullptr,
              *CopyTableItem = nullptr, *SaveTableItem = nullptr;
    TMenuItem *ChecksSeparator = nullptr, *CheckSelectionItem = nullptr, *UncheckSelectionItem = nullptr,
              *InvertChecksItem = nullptr;
    bool ShowSortControls = false;
    bool ShowLocator = false;
    bool ShowMarketTypeControls = false;
    bool InTabsChange = false;
    factsheet_browser::FactsheetColumnLayout Layout; // column slots, widths and wanted fields
    int32_t EditCount = 0;
    bool UseColumnColors = true;
    TColor TableTextColor = 0, TableSelectColor = 0x800000, TableRowColor1 = 0xFFFFFF,
           TableRowColor2 = 0xF7F7F7, TableColColor1 = 0xF0CAA6, TableColColor2 = 0xC0DCC0;
    FactSheetListClass List;
    bool SelectMode = false;
    bool BrowseMode = false;
    bool SearchFlag = false;
    bool SkipExchangeChoice = false;
    ScalingList<BaseMarketIdType> CheckedMarkets;
    TImageList* CheckImages = nullptr;
    TMemo* FootnoteMemo = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TPanel* ClientPanel = nullptr;
    // The market whose footnotes the footnote timer shows (kept by market, not by row, so a
    // changed list never shows another market's notes).
    BaseMarketIdType FootnoteMarket;
    int32_t CurrentMarketType = 0;
    // IncludeInactiveStocks as it was before "All Delisted Stocks" set it; -1 when not set by it.
    int32_t SavedIncludeInactiveStocks = -1;

protected:
    // The image list, memo and open dialog lent by the set-up are forgotten when their owner
    // deletes them.
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Keeps a component lent by the host and asks to be told when it goes.
    template <class T> void Borrow(T*& field, T* lent) {
        field = lent;
        if (lent) lent->FreeNotification(this);
    }
    // The search area's controls, with the panel's handlers of those that reach beyond it.
    void MakeSearchArea();
    // A search of the text the locator took, the rows shown sorted.
    void LocatorSearchDue();
    void MakeGrid();
    void ApplyFontRule();
    void SelectModeSwitch(bool selectMode);
    // Cell editing on (row selection off), or row selection back with the first ticked row selected.
    void SwitchToCellEditing();
    void SwitchToRowSelection();
    void CenterOnRow(int row);
    void CheckPreselected(ScalingList<long>* preselected, bool restrictToPreselected);
    // Ticks the preselected markets (ascending numbers) among all rows, found by halving, keeping
    // the rows as they are; the last one found among the shown rows comes to the middle.
    void TickPreselectedRows(const ScalingList<long>& preselected);
    void RunSearch(const CString& text);
    // The rows of a market type, for ticks a set-up makes on them: built now, nothing left to the
    // tab timer.
    void ShowRowsNow(int marketType);
    // The market type the rows were last searched for; -1 before the first search.
    int32_t RowsMarketType = -1;
    void RelayGrid();
    void SetResultsText(const CString& text);
    void WriteSelectedCountText();
    // Ticks or unticks a row and keeps CheckedMarkets in step; false when the user refused to mix
    // futures and stocks (the row stays unticked).
    bool SetRowChecked(FactSheetEntry* e, bool checked, bool askMixedSides);
    // Asks before ticking a market of the other side than the kept ticks; Yes forgets them.
    bool ConfirmMixedSides(int isStock);
    void RefillSortDD();
    // The sort of the sort list's column (SortDDChangeVoid); false when nothing was sorted (no
    // column chosen, or one that cannot sort the kind shown).
    bool SortBySortDD();
    int SortItemIndex() const;
    bool Side(int marketType) const;
    void BringDialogToTop();
    bool StockSide() const;
    factsheet_browser::PriceCellText PriceCells;
};
