// The market browser panel: its construction (the search area, the grid, the menus, the timers).
// The rest of the panel stands in FactsheetP_*.cpp, one file per part.
#include "FactsheetP.h"

#include "FactLookups.h"
#include "FactsheetP_Shared.h"

using namespace factsheet_browser;
using namespace factsheet_panel;

// Only the callbacks are wired here; the controls wait for Init. The price cells, the list's
// last-date keys and its stock close texts all read through the one Prices cache. Each lambda
// looks up DbFact when it is called, not when it is made.
TFactsheetPanel::TFactsheetPanel(TWinControl* parent) : TPanel(parent) {
    SetBevelOuter(bvNone);
    PriceCells = [this](const MarketIdType& id, int field) { return Prices.CellText(*DbFact, id, field); };
    List.LastDateKey = [this](const MarketIdType& id) { return Prices.LastDateKey(*DbFact, id); };
    List.StockCloseText = [this](const MarketIdType& id) { return Prices.CellText(*DbFact, id, 80); };
    Prices.OnError = [this] {
        // The test is needed because this callback is set before Init has made the timer. Enabling
        // the timer leaves the message to PriceErrorTimerTimer.
        if (PriceErrorTimer) PriceErrorTimer->SetEnabled(true);
    };
}

TFactsheetPanel::~TFactsheetPanel() {
    // The grid goes first, so no drawing reaches rows that are being deleted.
    delete DrawGrid;
    DrawGrid = nullptr;
    List.Clear();
}

void TFactsheetPanel::Notification(TComponent* component, TOperation operation) {
    TPanel::Notification(component, operation);
    // Insertions are announced here too, and only a removal may clear a borrowed pointer. Code
    // that uses these fields must therefore accept null, as DrawGridDrawCell does for CheckImages.
    if (operation != opRemove) return;
    if (component == CheckImages) CheckImages = nullptr;
    if (component == FootnoteMemo) FootnoteMemo = nullptr;
    if (component == OpenDialog) OpenDialog = nullptr;
}

// --- construction --------------------------------------------------------------------------

void TFactsheetPanel::Init(bool showSortControls, bool showLocator, bool showMarketTypeControls) {
    ShowSortControls = showSortControls;
    ShowLocator = showLocator;
    ShowMarketTypeControls = showMarketTypeControls;
    InTabsChange = false;
    Font().SetName("Verdana");

    TIniFile& ini = Ini();
    UseColumnColors = ini.ReadBool("PortfolioManager", "UseColumnColors", true);
    TableTextColor = TColor(ini.ReadInteger("PortfolioManager", "TableTextColor", 0));
    TableSelectColor = TColor(ini.ReadInteger("PortfolioManager", "TableSelectColor", 0x800000));
    TableRowColor1 = TColor(ini.ReadInteger("PortfolioManager", "TableRowColor1", 0xFFFFFF));
    TableRowColor2 = TColor(ini.ReadInteger("PortfolioManager", "TableRowColor2", 16250871));
    // The defaults repeat the header's initial values in decimal. A TColor keeps blue in its high
    // byte, so 15780518, or 0xF0CAA6, is red A6, green CA and blue F0, a light blue.
    TableColColor1 = TColor(ini.ReadInteger("PortfolioManager", "TableColColor1", 15780518));
    TableColColor2 = TColor(ini.ReadInteger("PortfolioManager", "TableColColor2", 12639424));

    if (!TopPanel) {
        TopPanel = new TPanel(this);
        TopPanel->SetName("TopPanel");
        TopPanel->SetAlign(alTop);
        TopPanel->SetHeight(115);
        TopPanel->SetBevelOuter(bvNone);
    }
    // Stands outside the creation block so that a later call with other flags can still show or
    // hide the strip. One flag is enough to show it.
    TopPanel->SetVisible(showSortControls || showLocator || showMarketTypeControls);
    if (!ClientPanel) {
        ClientPanel = new TPanel(this);
        ClientPanel->SetName("ClientPanel");
        ClientPanel->SetAlign(alClient);
        ClientPanel->SetBevelOuter(bvNone);
    }
    MakeSearchArea();

    // Hiding rules and the search-by choice, on every call.
    SearchArea.ShowSearchByChoice(ShowLocator, ShowMarketTypeControls);

    MakeGrid();

    if (!PopupMenu) {
        PopupMenu = new TPopupMenu(this);
        PopupMenu->SetName("FactsheetPopupMenu");
        auto item = [&](const char* caption, TNotifyEvent handler) {
            TMenuItem* m = PopupMenu->Items().Add(caption, handler);
            return m;
        };
        // Six items share this handler, so the item passed as its argument is what tells them
        // apart.
        auto selectAll = Bind(this, &TFactsheetPanel::SelectAll1Click);
        SelectAllItem = item("Select All In List", selectAll);
        UnselectAllItem = item("Unselect All In List", selectAll);
        SelectFromListItem = item("Select From List", Bind(this, &TFactsheetPanel::SelectFromList1Click));
        InvertSelectionItem = item("Invert Selection", selectAll);
        ChecksSeparator = item("-", {});
        CheckSelectionItem = item("Check Selection", selectAll);
        UncheckSelectionItem = item("Uncheck Selection", selectAll);
        InvertChecksItem = item("Invert Checks In Selection", selectAll);
        ColumnsSeparator = item("-", {});
        ResetColumnsItem = item("Reset Columns", Bind(this, &TFactsheetPanel::ResetCl1Click));
        CopyTableItem = item("Copy Table Results", Bind(this, &TFactsheetPanel::CopyGrid1Click));
        SaveTableItem = item("Save Table Results To File ", Bind(this, &TFactsheetPanel::SaveGrid1Click));
    }
    DrawGrid->SetPopupMenu(PopupMenu);

    // Takes the member pointer by reference and leaves an existing timer untouched, running or
    // not. New timers start disabled, so nothing fires until other code enables them.
    auto timer = [&](TTimer*& t, int ms, void (TFactsheetPanel::*handler)(TObject*)) {
        if (t) return;
        t = new TTimer(this);
        t->SetEnabled(false);
        t->SetInterval(ms);
        t->OnTimer = Bind(this, handler);
    };
    SearchArea.MakeLocatorTimer(this);
    timer(FootnoteTimer, 1000, &TFactsheetPanel::FootnoteTimerTimer);
    timer(TabTimer, 250, &TFactsheetPanel::TabTimerTimer);
    // One millisecond suffices because a tick is delivered by the message loop, which gets its
    // turn only after the running paint handler has returned.
    timer(PriceErrorTimer, 1, &TFactsheetPanel::PriceErrorTimerTimer);

    // Every call allows all fields again, so any narrowing of FieldAllowed has to come after Init.
    Layout.FieldAllowed.fill(true);
    IncludeInactive = GlobalSettings->GetIncludeInactiveStocks() != 0;
    EditCount = 0;
    SearchArea.ResetLastPriceInfoBox();
}

void TFactsheetPanel::MakeSearchArea() {
    // Designated initializers must keep the order in which the struct declares its members. The
    // last two lambdas query the panel when called, so priorResultsKept reflects the list at that
    // moment.
    SearchArea.Make(TopPanel, Host,
                    {.searchByChange = Bind(this, &TFactsheetPanel::SearchByButtonClick),
                     .sortChange = Bind(this, &TFactsheetPanel::RealSortDDChange),
                     .marketTypeChange = Bind(this, &TFactsheetPanel::MarketTypeDDChange),
                     .kindChange = Bind(this, &TFactsheetPanel::CommoditiesStocksOtherButtonClick),
                     .tabsChange = Bind(this, &TFactsheetPanel::TabsChange),
                     .lastPriceInfoClick = Bind(this, &TFactsheetPanel::ShowLastPriceInfoClick),
                     .fundamentalDataClick = Bind(this, &TFactsheetPanel::ShowFundamentalDataClick),
                     .inactivesClick = Bind(this, &TFactsheetPanel::ShowInactivesClick),
                     .searchDue = [this] { LocatorSearchDue(); },
                     .priorResultsKept = [this] { return List.PriorNumbers.GetCount() > 0; }});
}

void TFactsheetPanel::MakeGrid() {
    if (DrawGrid) return;
    DrawGrid = new TLumoAndVesk2Grid(ClientPanel);
    DrawGrid->SetName("DrawGrid");
    // Editing starts off and the other default options stay. SwitchToCellEditing and
    // SwitchToRowSelection change the mode later.
    DrawGrid->SetOptions((DrawGrid->Options() | goColSizing | goColMoving) & ~goEditing);
    // With default drawing off, DrawGridDrawCell has to paint backgrounds, texts and the sort
    // arrow itself.
    DrawGrid->SetDefaultDrawing(false);
    DrawGrid->SetAlign(alClient);
    DrawGrid->SetColCount(5);
    DrawGrid->SetFixedCols(1);
    DrawGrid->SetLeftMostCol(DrawGrid->FixedCols());
    DrawGrid->SetFixedRows(1);
    DrawGrid->OnDblClick = Bind(this, &TFactsheetPanel::DrawGridDblClick);
    DrawGrid->OnDrawCell = Bind(this, &TFactsheetPanel::DrawGridDrawCell);
    DrawGrid->OnMouseDown = Bind(this, &TFactsheetPanel::DrawGridMouseDown);
    DrawGrid->OnMouseUp = Bind(this, &TFactsheetPanel::DrawGridMouseUp);
    DrawGrid->OnCanSelect = Bind(this, &TFactsheetPanel::DrawGridSelectCell);
    DrawGrid->OnKeyPress = Bind(this, &TFactsheetPanel::DrawGridKeyPress);
    DrawGrid->OnColumnMoved = Bind(this, &TFactsheetPanel::DrawGridColumnMoved);
    DrawGrid->OnGetEditText = Bind(this, &TFactsheetPanel::DrawGridGetEditText);
    DrawGrid->OnTestEditText = Bind(this, &TFactsheetPanel::DrawGridTestEditText);
    DrawGrid->OnSetEditText = Bind(this, &TFactsheetPanel::DrawGridSetEditText);
    DrawGrid->Font().SetName("Verdana");
    ApplyFontRule();
    // Must follow ApplyFontRule, which copies the font to the canvas; measured earlier, the height
    // would belong to the old font. A text height of 13 gives rows of 16.
    DrawGrid->SetRowHeight(DrawGrid->Canvas().TextHeight("WWW") + 3);
    DrawGrid->SetRowCount(2);
    // Column 0 holds the tick image, which DrawGridDrawCell centres in the cell, so its width
    // comes from a row height and not from any text.
    DrawGrid->SetColWidths(0, DrawGrid->DefaultRowHeight());
    DrawGrid->SetColWidths(1, 14);
}

void TFactsheetPanel::ApplyFontRule() {
    TIniFile& ini = Ini();
    const CString name = ini.ReadString("PortfolioManager", "FontName", "Verdana");
    if (!name.IsEmpty()) DrawGrid->Font().SetName(name.str());
    const int n = LeadingInt(ini.ReadString("PortfolioManager", "FontSize", "8").c_str());
    // Zero keeps the present size, and anything above 14 falls back to 8 rather than being capped:
    // 14 stays 14, but 15 becomes 8.
    if (n != 0) DrawGrid->Font().SetSize(n > 14 ? 8 : n);
    // The grid measures and draws its texts in its canvas's font.
    DrawGrid->Canvas().Font().SetName(DrawGrid->Font().Name());
    DrawGrid->Canvas().Font().SetSize(DrawGrid->Font().Size());
}
