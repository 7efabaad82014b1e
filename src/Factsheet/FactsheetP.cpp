// The market browser panel: its construction (the search area, the grid, the menus, the timers).
// The rest of the panel stands in FactsheetP_*.cpp, one file per part.
#include "FactsheetP.h"

#include "FactLookups.h"
#include "FactsheetP_Shared.h"

using namespace factsheet_browser;
using namespace factsheet_panel;

namespace {

constexpr TColor kGreyCaption = 0xA4A0A0;

void GreyCaptionLook(TLabel* l) {
    l->SetColor(kGreyCaption);
    l->SetTransparent(false);
    l->Font().SetColor(0xFFFFFF);
    l->Font().SetBold(true);
    l->SetAutoSize(false);
    l->SetAlignment(taCenter);
}

} // namespace

TFactsheetPanel::TFactsheetPanel(TWinControl* parent) : TPanel(parent) {
    SetBevelOuter(bvNone);
    PriceCells = [this](const MarketIdType& id, int field) { return Prices.CellText(*DbFact, id, field); };
    List.LastDateKey = [this](const MarketIdType& id) { return Prices.LastDateKey(*DbFact, id); };
    List.StockCloseText = [this](const MarketIdType& id) { return Prices.CellText(*DbFact, id, 80); };
    Prices.OnError = [this] {
        if (PriceErrorTimer) PriceErrorTimer->SetEnabled(true);
    };
    DefaultSearchByColumn = Ini().ReadString("Settings", "DefaultSearchByColumn", "Name");
}

TFactsheetPanel::~TFactsheetPanel() {
    // The grid goes first, so no drawing reaches rows that are being deleted.
    delete DrawGrid;
    DrawGrid = nullptr;
    List.Clear();
}

void TFactsheetPanel::Notification(TComponent* component, TOperation operation) {
    TPanel::Notification(component, operation);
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
    TableColColor1 = TColor(ini.ReadInteger("PortfolioManager", "TableColColor1", 15780518));
    TableColColor2 = TColor(ini.ReadInteger("PortfolioManager", "TableColColor2", 12639424));

    if (!TopPanel) {
        TopPanel = new TPanel(this);
        TopPanel->SetName("TopPanel");
        TopPanel->SetAlign(alTop);
        TopPanel->SetHeight(115);
        TopPanel->SetBevelOuter(bvNone);
    }
    TopPanel->SetVisible(showSortControls || showLocator || showMarketTypeControls);
    if (!ClientPanel) {
        ClientPanel = new TPanel(this);
        ClientPanel->SetName("ClientPanel");
        ClientPanel->SetAlign(alClient);
        ClientPanel->SetBevelOuter(bvNone);
    }
    MakeSearchArea();

    // Hiding rules and the search-by choice, on every call.
    SearchHintLabel->SetVisible(ShowLocator);
    LocatorEdit->SetVisible(ShowLocator);
    SortByLabel->SetVisible(false);
    SortDD->SetVisible(false);
    MarketTypeCaption->SetVisible(ShowMarketTypeControls);
    MarketTypeDD->SetVisible(false);
    TSpeedButton* byButtons[5] = {SearchByName, SearchBySymbol, SearchByExchange, SearchByQrx,
                                  SearchBySector};
    for (TSpeedButton* b : byButtons)
        b->Font().SetBold(false);
    TSpeedButton* chosen = SearchByName;
    for (int i = 0; i < 5; ++i)
        if (DefaultSearchByColumn.CompareNoCase(kSearchByNames[i]) == 0) {
            chosen = byButtons[i];
            break;
        }
    chosen->SetDown(true);
    chosen->Font().SetBold(true);
    for (TSpeedButton* b : {FuturesButton, StocksButton, OthersButton})
        b->Font().SetBold(false);

    MakeGrid();

    if (!PopupMenu) {
        PopupMenu = new TPopupMenu(this);
        PopupMenu->SetName("FactsheetPopupMenu");
        auto item = [&](const char* caption, TNotifyEvent handler) {
            TMenuItem* m = PopupMenu->Items().Add(caption, handler);
            return m;
        };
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

    auto timer = [&](TTimer*& t, int ms, void (TFactsheetPanel::*handler)(TObject*)) {
        if (t) return;
        t = new TTimer(this);
        t->SetEnabled(false);
        t->SetInterval(ms);
        t->OnTimer = Bind(this, handler);
    };
    timer(LocatorTimer, 3250, &TFactsheetPanel::LocatorTimerTimer);
    timer(FootnoteTimer, 1000, &TFactsheetPanel::FootnoteTimerTimer);
    timer(TabTimer, 250, &TFactsheetPanel::TabTimerTimer);
    timer(PriceErrorTimer, 1, &TFactsheetPanel::PriceErrorTimerTimer);

    Layout.FieldAllowed.fill(true);
    IncludeInactive = GlobalSettings->GetIncludeInactiveStocks() != 0;
    EditCount = 0;
    ShowLastPriceInfo->SetEnabled(true);
    ShowLastPriceInfo->SetShowHint(false);
    ShowLastPriceInfo->SetHint("");
    ShowLastPriceInfo->SetWidth(250);
}

void TFactsheetPanel::MakeSearchArea() {
    if (SearchHintLabel) return; // made once, with everything below
    TPanel* p = TopPanel;
    SearchHintLabel = new TLabel(p);
    SearchHintLabel->SetName("SearchHintLabel");
    SearchHintLabel->SetCaption(kSearchHints[0]);
    GreyCaptionLook(SearchHintLabel);
    SearchHintLabel->SetBounds(5, 2, 239, 14);

    LocatorEdit = new TEdit(p);
    LocatorEdit->SetName("LocatorEdit");
    LocatorEdit->SetBounds(5, 16, 128, 24);
    LocatorEdit->Font().SetSize(10);
    LocatorEdit->Font().SetBold(true);
    LocatorEdit->Font().SetColor(0);
    LocatorEdit->SetColor(0xFFFFFF);
    LocatorEdit->OnChange = Bind(this, &TFactsheetPanel::LocatorEditChange);
    LocatorEdit->OnKeyPress = Bind(this, &TFactsheetPanel::LocatorEditKeyPress);

    // The clear button: a glyph button beside the search box; the dialog's LocatorClearButton names it.
    LocatorClearButton = new TSpeedButton(p);
    LocatorClearButton->SetName("LocatorClearButton");
    LocatorClearButton->SetBounds(133, 18, 23, 22);
    LocatorClearButton->SetGroupIndex(0);
    {
        TBitmap glyph(12, 12);
        TCanvas& c = glyph.Canvas();
        c.Brush().Color = clBtnFace;
        c.FillRect({0, 0, 12, 12});
        c.Pen().Color = 0x0000C0;
        c.Pen().Width = 2;
        c.MoveTo(2, 2);
        c.LineTo(10, 10);
        c.MoveTo(10, 2);
        c.LineTo(2, 10);
        LocatorClearButton->SetGlyph(glyph);
    }
    LocatorClearButton->SetHint("Clear the search");
    LocatorClearButton->OnClick = Bind(this, &TFactsheetPanel::ClearButtonClick);
    if (Host) Host->PanelClearButtonMade(LocatorClearButton);

    BeginsWithCheck = new TCheckBox(p);
    BeginsWithCheck->SetName("BeginsWithCheck");
    BeginsWithCheck->SetCaption("Begins With");
    BeginsWithCheck->SetBounds(160, 21, 90, 17);
    BeginsWithCheck->OnClick = Bind(this, &TFactsheetPanel::SearchForStartsWithClick);

    SearchByLabel = new TLabel(p);
    SearchByLabel->SetName("SearchByLabel");
    SearchByLabel->SetCaption("Search By");
    GreyCaptionLook(SearchByLabel);
    SearchByLabel->SetBounds(5, 43, 240, 18);

    auto byButton = [&](const char* name, const char* caption, int left, int width) {
        auto* b = new TSpeedButton(p);
        b->SetName(name);
        b->SetCaption(caption);
        b->SetGroupIndex(1);
        b->SetBounds(left, 63, width, 22);
        b->Font().SetSize(7);
        b->OnClick = Bind(this, &TFactsheetPanel::SearchByButtonClick);
        return b;
    };
    SearchByQrx = byButton("SearchByQrx", "QRX", 5, 38);
    SearchBySymbol = byButton("SearchBySymbol", "Symbol", 43, 52);
    SearchByName = byButton("SearchByName", "Name", 95, 43);
    SearchByExchange = byButton("SearchByExchange", "Exchange", 138, 62);
    SearchBySector = byButton("SearchBySector", "Sector", 200, 45);

    CategoryLabel = new TLabel(p);
    CategoryLabel->SetName("CategoryLabel");
    CategoryLabel->SetCaption("Category");
    GreyCaptionLook(CategoryLabel);
    CategoryLabel->SetBounds(5, 89, 119, 18);

    CategoryDD = new TComboBox(p, csDropDownList);
    CategoryDD->SetName("CategoryDD");
    CategoryDD->SetBounds(126, 88, 121, 18);
    CategoryDD->SetDropDownCount(24);
    CategoryDD->SetShowHint(true);
    CategoryDD->Font().SetColor(0);
    CategoryDD->SetColor(0xFFFFFF);
    CategoryDD->OnChange = Bind(this, &TFactsheetPanel::SearchByButtonClick);

    SortByLabel = new TLabel(p);
    SortByLabel->SetName("SortByLabel");
    GreyCaptionLook(SortByLabel);
    SortByLabel->SetBounds(5, 87, 220, 16);
    SortByLabel->SetVisible(false);

    SortDD = new TComboBox(p, csDropDownList);
    SortDD->SetName("SortDD");
    SortDD->SetBounds(5, 102, 221, 21);
    SortDD->SetVisible(false);
    SortDD->OnChange = Bind(this, &TFactsheetPanel::RealSortDDChange);

    MarketTypeCaption = new TPanel(p);
    MarketTypeCaption->SetName("MarketTypeCaption");
    MarketTypeCaption->SetCaption("Market Type");
    MarketTypeCaption->SetColor(kGreyCaption);
    MarketTypeCaption->Font().SetColor(0xFFFFFF);
    MarketTypeCaption->Font().SetBold(true);
    MarketTypeCaption->SetBevelOuter(bvNone);
    MarketTypeCaption->SetBevelInner(bvNone);
    MarketTypeCaption->SetBounds(250, 2, 195, 14);

    MarketTypeDD = new TComboBox(p, csDropDownList);
    MarketTypeDD->SetName("MarketTypeDD");
    MarketTypeDD->SetBounds(342, 16, 205, 21);
    MarketTypeDD->SetDropDownCount(20);
    MarketTypeDD->SetVisible(false);
    MarketTypeDD->OnChange = Bind(this, &TFactsheetPanel::MarketTypeDDChange);

    auto kindButton = [&](const char* name, const char* caption, int left) {
        auto* b = new TSpeedButton(p);
        b->SetName(name);
        b->SetCaption(caption);
        b->SetGroupIndex(2);
        b->SetBounds(left, 20, 65, 20);
        b->Font().SetSize(7);
        b->OnClick = Bind(this, &TFactsheetPanel::CommoditiesStocksOtherButtonClick);
        return b;
    };
    FuturesButton = kindButton("FuturesButton", "Futures", 250);
    StocksButton = kindButton("StocksButton", "Stocks", 315);
    OthersButton = kindButton("OthersButton", "Others", 380);
    FuturesButton->SetDown(true);

    auto check = [&](const char* name, const char* caption, int top, int width, bool visible,
                     void (TFactsheetPanel::*handler)(TObject*)) {
        auto* c = new TCheckBox(p);
        c->SetName(name);
        c->SetCaption(caption);
        c->SetBounds(455, top, width, 17);
        c->SetVisible(visible);
        c->OnClick = Bind(this, handler);
        return c;
    };
    ShowLastPriceInfo = check("ShowLastPriceInfo", "Include Latest Pricing Information", 15, 250, true,
                              &TFactsheetPanel::ShowLastPriceInfoClick);
    ShowFundamentalData = check("ShowFundamentalData", "Include Stock Fundamental Data", 29, 250, false,
                                &TFactsheetPanel::ShowFundamentalDataClick);
    ShowInactives = check("ShowInactives", "Include Inactive Markets", 1, 250, true,
                          &TFactsheetPanel::ShowInactivesClick);
    UseResultSubSearch = check("UseResultSubSearch", "Allow searching the results of a prior search", 30, 300,
                               true, &TFactsheetPanel::UseResultSubSearchClick);

    // The dialog's designed width when no host tells its own.
    const int dialogWidth = Host ? Host->PanelHostWidth() : 900;
    const int tabWidth = dialogWidth - (128 + 120);
    int top = 46;
    TTabSet** rows[3] = {&Tabs1, &Tabs2, &Tabs3};
    for (int i = 0; i < 3; ++i) {
        auto* t = new TTabSet(p);
        t->SetName(std::string("Tabs") + char('1' + i));
        t->SetBounds(250, top, tabWidth, 21);
        t->SetColor(0xC0C0C0);
        t->Font().SetName("Verdana");
        t->Font().SetSize(8);
        t->Font().SetColor(0);
        t->OnChange = Bind(this, &TFactsheetPanel::TabsChange);
        top += 21;
        *rows[i] = t;
    }
}

void TFactsheetPanel::MakeGrid() {
    if (DrawGrid) return;
    DrawGrid = new TLumoAndVesk2Grid(ClientPanel);
    DrawGrid->SetName("DrawGrid");
    DrawGrid->SetOptions((DrawGrid->Options() | goColSizing | goColMoving) & ~goEditing);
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
    DrawGrid->SetRowHeight(DrawGrid->Canvas().TextHeight("WWW") + 3);
    DrawGrid->SetRowCount(2);
    DrawGrid->SetColWidths(0, DrawGrid->DefaultRowHeight());
    DrawGrid->SetColWidths(1, 14);
}

void TFactsheetPanel::ApplyFontRule() {
    TIniFile& ini = Ini();
    const CString name = ini.ReadString("PortfolioManager", "FontName", "Verdana");
    if (!name.IsEmpty()) DrawGrid->Font().SetName(name.str());
    const int n = LeadingInt(ini.ReadString("PortfolioManager", "FontSize", "8").c_str());
    if (n != 0) DrawGrid->Font().SetSize(n > 14 ? 8 : n);
    // The grid measures and draws its texts in its canvas's font.
    DrawGrid->Canvas().Font().SetName(DrawGrid->Font().Name());
    DrawGrid->Canvas().Font().SetSize(DrawGrid->Font().Size());
}
