// The market browser panel: construction, set-up, search controls, columns, drawing, mouse, keys,
// ticks, footnotes and display options.
#include "FactsheetP.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "CellEdits.h"
#include "FactLookups.h"
#include "ListsInOut.h"
#include "MarketKinds.h"
#include "PriceLog.h"
#include "Util/Dates.h"
#include "Util/FileUtil.h"
#include "Util/RandomRound.h"
#include "Util/ScopeGuards.h"
#include "Util/Settings.h"
#include "Util/TextFields.h"

using namespace factsheet_browser;

namespace {

// The last press point of the table, shared by every panel.
int LastPressX = 0, LastPressY = 0;

constexpr TColor kGreyCaption = 0xA4A0A0;
constexpr TColor kValueGreen = 0xC0DCC0;
constexpr TColor kNavy = 0x800000;
constexpr TColor kValueRed = 0x6060E0;
constexpr TColor kMatchGreen = 0x78D838;

const char* const kSearchByNames[5] = {"Name", "Symbol", "Exchange", "QRXNum", "Sector"};
const char* const kSearchHints[5] = {"Multiple Terms ( + or Space or \" )", "Symbol ( Add a Space to Match )",
                                     "Exchange Search", "QRX # Search", "Sector Search"};

TIniFile& Ini() {
    return *GlobalSettings->IniFile;
}

void ProcessMessages() {
    if (Application) Application->ProcessMessages();
}

void GreyCaptionLook(TLabel* l) {
    l->SetColor(kGreyCaption);
    l->SetTransparent(false);
    l->Font().SetColor(0xFFFFFF);
    l->Font().SetBold(true);
    l->SetAutoSize(false);
    l->SetAlignment(taCenter);
}

bool IsFundamentalField(int d) {
    return (d >= 37 && d <= 41) || (d >= 44 && d <= 48) || (d >= 50 && d <= 55) || d == 85;
}

bool IsRightJustifiedField(int f) {
    static const std::unordered_set<int> fields{5,  6,  7,  8,  11, 14, 15, 18, 19, 20, 21, 23, 24,
                                                31, 34, 35, 36, 40, 41, 44, 48, 50, 53, 54, 56, 57,
                                                59, 62, 65, 66, 67, 68, 75, 76, 78, 79, 80, 83, 85};
    return fields.count(f) != 0;
}

int64_t KeyOf(const BaseMarketIdType& m) {
    return (static_cast<int64_t>(m.number) << 2) | (m.IsStock & 3);
}

// The month letters of the active-months flags: "V" upper case, "S" lower case.
CString ActiveMonthsText(const CString& flags) {
    static const char kMonths[] = "FGHJKMNQUVXZ";
    CString out;
    for (int m = 0; m < 12; ++m) {
        const char c = flags[m];
        if (c == 'V') out += kMonths[m];
        if (c == 'S') out += static_cast<char>(kMonths[m] - 'A' + 'a');
    }
    return out;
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
    UseResultSubSearch->SetChecked(Ini().ReadBool("FactsheetViewer", "UseSubSearch", true));
    InTabsChange = false;
    DrawGrid->Font().SetName("Verdana");
    ApplyFontRule();
    ShowLastPriceInfo->SetEnabled(true);
    ShowLastPriceInfo->SetShowHint(false);
    ShowLastPriceInfo->SetHint("");
    ShowLastPriceInfo->SetWidth(250);
    List.MarketType = marketType;
    SelectMode = selectMode;
    BrowseMode = browseMode;
    SearchFlag = searchFlag;
    DrawGrid->SetShowHint(false);
    if (DbFact) DbFact->Load();
    SelectModeSwitch(selectMode);
    ResetMarketList(marketType);
    if (checkAll || preselected) ShowRowsNow(marketType);
    if (restrictToPreselected && preselected) {
        List.RestrictTo(*preselected);
        DrawGrid->SetRowCount(List.AllRows.GetCount() + 1);
        SortDDChangeVoid();
    }
    LocatorTimer->SetEnabled(false);
    for (int i = 0; i < List.ShownCount(); ++i)
        List.Shown(i)->Checked = 0;
    CheckedMarkets.Clear();
    if (checkAll)
        SelectAll1Click(SelectAllItem);
    else if (preselected)
        CheckPreselected(preselected, restrictToPreselected);
    if (ShowLocator && Host) Host->FocusPanelControl(LocatorEdit);
    EditCount = 0;
}

void TFactsheetPanel::Setup_ReusePrevSettings(bool selectMode, bool browseMode,
                                              CDbFact::TMarketType marketType, bool checkAll, bool searchFlag,
                                              ScalingList<long>* preselected, TImageList* checkImages,
                                              TMemo* footnoteMemo, TOpenDialog* openDialog) {
    TWaitCursor wait;
    Prices.NewShowing();
    Layout.ColumnVariant = false;
    Borrow(CheckImages, checkImages);
    Borrow(FootnoteMemo, footnoteMemo);
    Borrow(OpenDialog, openDialog);
    SkipExchangeChoice = false;
    InTabsChange = false;
    IncludeInactive = GlobalSettings->GetIncludeInactiveStocks() != 0;
    DrawGrid->SetShowHint(false);
    DrawGrid->Font().SetName("Verdana");
    ApplyFontRule();
    EditCount = 0;
    SelectMode = selectMode;
    BrowseMode = browseMode;
    SearchFlag = searchFlag;
    SelectModeSwitch(selectMode);
    ReusingSetup = MarketTypeDD->Items().Count() <= 1;
    if (!ReusingSetup && CurrentMarketType != marketType) {
        ReusingSetup = true;
        List.MarketType = marketType;
    }
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clearReusing{ReusingSetup};
    if (ReusingSetup) {
        int stockSide = StocksButton->Down() ? 1 : 0;
        SetColumnTypes(stockSide);
        ResetMarketList(marketType);
    }
    ShowLastPriceInfo->SetChecked(GlobalSettings->GetIncludeLastPrice() != 0);
    ShowLastPriceInfo->SetEnabled(true);
    ShowLastPriceInfo->SetShowHint(false);
    ShowLastPriceInfo->SetHint("");
    ShowLastPriceInfo->SetWidth(250);
    UseResultSubSearch->SetChecked(Ini().ReadBool("FactsheetViewer", "UseSubSearch", true));
    LocatorTimer->SetEnabled(false);
    CheckedMarkets.Clear();
    for (int i = 0; i < List.ShownCount(); ++i)
        List.Shown(i)->Checked = 0;
    if (checkAll) {
        ShowRowsNow(marketType);
        SelectAll1Click(SelectAllItem);
    } else if (preselected) {
        TabTimer->SetEnabled(false);
        MarketTypeDDChange(MarketTypeDD);
        long lastFound = -1;
        for (int p = preselected->GetCount() - 1; p >= 0; --p) {
            const long wanted = (*preselected)[p];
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
    if (ShowLocator && Host) Host->FocusPanelControl(LocatorEdit);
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
    MarketTypeDD->Items().Clear();
    for (TSpeedButton* b : {FuturesButton, StocksButton, OthersButton})
        b->Font().SetBold(false);
    for (int i = 0; i < CDbFact::MarketTypeCount; ++i)
        MarketTypeDD->Items().Add(CDbFact::MarketTypeName(CDbFact::TMarketType(i)));
    const MarketKind kind = KindOfMarketType(t);
    TSpeedButton* button = kind == MarketKind::Stocks
                               ? StocksButton
                               : (kind == MarketKind::Others ? OthersButton : FuturesButton);
    button->SetDown(true);
    button->Font().SetBold(true);
    if (kind == MarketKind::Stocks) ShowFundamentalData->SetVisible(false);
    ShowInactives->SetChecked(kind == MarketKind::Stocks ? GlobalSettings->GetIncludeInactiveStocks() != 0
                                                         : GlobalSettings->GetIncludeInactiveFutures() != 0);
    CategoryDD->Items().Clear();
    for (const CString& c : KindCategories(*DbFact, kind))
        CategoryDD->Items().Add(c.str());
    CategoryDD->SetItemIndex(0);
    TTabSet* rows[3] = {Tabs1, Tabs2, Tabs3};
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
    ShowFundamentalData->SetVisible(false);
    const TabPlace tab = TabOfMarketType(t);
    rows[tab.row]->SetTabIndex(tab.index);
    MarketTypeDD->SetDropDownCount(37);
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

void TFactsheetPanel::RefillSortDD() {
    SortDD->Items().Clear();
    for (const CString& title : Layout.SortItems())
        SortDD->Items().Add(title.str());
}

int TFactsheetPanel::SortItemIndex() const {
    return SortDD->ItemIndex();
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

    TakeSearchByChoice();

    RunSearch(SearchText);
    int side = stockSide ? 1 : 0;
    SetColumnTypes(side);
    TCanvas& canvas = DrawGrid->Canvas();
    Layout.MeasureWidths(*DbFact, stockSide, [&](const CString& s) { return canvas.TextWidth(s.str()); });
    Layout.ApplySavedLayout(kind);

    DrawGrid->SetRowCount(1);
    ProcessMessages();
    DrawGrid->SetFixedCols(1);
    DrawGrid->SetLeftMostCol(DrawGrid->FixedCols());
    DrawGrid->SetColCount(Layout.ColumnCount);
    DrawGrid->SetFixedRows(1);
    DrawGrid->SetRowCount(List.ShownCount() + 1);
    DrawGrid->ClearSelectionB(true);
    Layout.ApplyWidthOverrides(OthersButton->Down(), ShowLastPriceInfo->Checked());
    for (int k = 0; k < Layout.ColumnCount; ++k)
        DrawGrid->SetColWidths(k, Layout.ColumnWidths[k]);

    // The sort list follows the layout now shown; then the saved sort order applies to it.
    RefillSortDD();
    if (Layout.ShowsField(a) && Layout.SortItemOf(a) < SortDD->Items().Count()) List.SortColumn = d;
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
    const int item = SortDD->ItemIndex();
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
    SortDD->SetItemIndex(Layout.SortItemOf(s));
}

// --- texts and drawing -----------------------------------------------------------------------

AnsiString TFactsheetPanel::GetText(int col, int row) {
    return FactsheetCellText(*DbFact, List, Layout, SelectMode, col, row, PriceCells).str();
}

void TFactsheetPanel::DrawGridDrawCell(TObject*, int Col, int Row, const TRect& LogicalRect,
                                       const TRect& ClippedRect, TGridDrawState State, TCanvas* Canvas,
                                       bool Printing) {
    if (Row < 0 || Row > List.ShownCount()) return;
    TCanvas& c = *Canvas;
    const int lw = LogicalRect.Right - LogicalRect.Left, lh = LogicalRect.Bottom - LogicalRect.Top;
    if (Col == 0 && Row >= 1) {
        if (!SelectMode && !BrowseMode) return;
        c.FillRect(ClippedRect);
        if (!CheckImages) return;
        const int x = LogicalRect.Left + (lw - CheckImages->Width()) / 2;
        const int y = LogicalRect.Top + (lh - CheckImages->Height()) / 2;
        const int image = SelectMode ? (GetText(0, Row).rfind("S", 0) == 0 ? 1 : 0) : 2;
        if (image < CheckImages->Count()) CheckImages->Draw(c, x, y, image, true);
        return;
    }
    const TColor fontColor = c.Font().Color(), penColor = c.Pen().Color, brushColor = c.Brush().Color;
    c.Font().SetStyle(0);
    const int field = Col < Layout.ColumnCount ? Layout.ColumnFields[Col] : 0;
    const std::string text = GetText(Col, Row);
    if (State & gdSelected) {
        c.Font().SetColor(0xFFFFFF);
        c.Pen().Color = 0xFFFFFF;
        c.Brush().Color = clHighlight;
    } else if (State & gdFixed) {
        c.Font().SetColor(0);
        c.Pen().Color = 0;
        c.Brush().Color = clBtnFace;
        c.Brush().Style = TBrushStyle::bsSolid;
        DrawGradientRect(c, cl3DLight, 0xC0C0C0, false, ClippedRect, ClippedRect, 10);
        c.Brush().Style = TBrushStyle::bsClear;
    } else {
        c.Brush().Color = (Row % 2) ? TableRowColor1 : TableRowColor2;
        c.Font().SetColor(TableTextColor);
        c.Pen().Color = TableRowColor1;
        auto columnColour = [&](TColor colour) {
            c.Brush().Color = colour;
            const bool white = colour == 0xFF0000 || colour == 0x0000FF || colour == 0xA4A0A0;
            c.Font().SetColor(white ? 0xFFFFFF : ContrastTextColor(colour));
        };
        if (UseColumnColors && Col == 1) columnColour(TableColColor1);
        if (UseColumnColors && Col == 2) columnColour(TableColColor2);
        if (field == 36 || field == 80 || field == 85) {
            c.Brush().Color = kValueGreen;
            c.Font().SetColor(kNavy);
        }
        if (field == 79) {
            const size_t paren = text.find('(');
            const double v =
                LeadingDouble(paren == std::string::npos ? text.c_str() : text.c_str() + paren + 1);
            c.Brush().Color = v >= 0 ? kValueGreen : kValueRed;
            c.Font().SetColor(v >= 0 ? kNavy : 0xFFFFFF);
        }
    }
    std::string shown = text;
    int x = LogicalRect.Left + 1;
    if (Row >= 1) {
        if (IsRightJustifiedField(field)) {
            // A text wider than its cell starts at the cell's left like the others: cut on the
            // left, a unit or a number would lose its beginning ("dex Points").
            x = std::max(LogicalRect.Right - c.TextWidth(shown) - 2, LogicalRect.Left + 1);
        } else if (field == 17) {
            x = LogicalRect.Left + lw / 2 - c.TextWidth(shown) / 2;
        } else if (field == 9) {
            const FactSheetEntry* e = List.Shown(Row - 1);
            const CString exchange = DbFact->GetExchange(MarketIdType(e->Id.number, e->Id.IsStock, 0));
            CString months = ActiveMonthsText(text);
            for (const char* p : {"CASH", "USGOV", "ECON", "COT", "INDINDEX"})
                if (StartsWith(exchange.c_str(), p)) months.Empty();
            shown = months.IsEmpty() ? "NONE" : months.str();
            x = LogicalRect.Left + lw / 2 - c.TextWidth(shown) / 2;
        }
    }
    c.TextRect(ClippedRect, x, LogicalRect.Top, shown);

    // The part of the cell that the search text matched.
    if (!(State & gdSelected) && Row >= 1 && !SearchText.IsEmpty() && !(SearchText == "0")) {
        TSpeedButton* button = nullptr;
        switch (field) {
        case 4:
            button = SearchByName;
            break;
        case 2:
            button = SearchBySymbol;
            break;
        case 3:
            button = SearchByExchange;
            break;
        case 1:
            button = SearchByQrx;
            break;
        case 28:
            button = SearchBySector;
            break;
        default:
            break;
        }
        if (button && button->Down()) {
            CString lowerText = shown, lowerSearch = SearchText;
            lowerText.MakeLower();
            lowerSearch.MakeLower();
            const int p = lowerText.Find(lowerSearch.c_str());
            if (p >= 0) {
                const std::string prefix = shown.substr(0, size_t(p));
                const std::string match = shown.substr(size_t(p), size_t(SearchText.GetLength()));
                const int x0 = ClippedRect.Left + c.TextWidth(prefix) + 1;
                const int w = c.TextWidth(match);
                const TColor background = c.Brush().Color;
                c.Brush().Color = kMatchGreen;
                c.Brush().Style = TBrushStyle::bsSolid;
                c.Rectangle(x0 - 1, ClippedRect.Top, x0 + w + 1, ClippedRect.Bottom - 1);
                c.SetPixel(x0, ClippedRect.Top + 1, background);
                c.SetPixel(x0 + w - 1, ClippedRect.Top + 1, background);
                c.SetPixel(x0, ClippedRect.Bottom - 3, background);
                c.SetPixel(x0 + w - 1, ClippedRect.Bottom - 3, background);
                c.Brush().Style = TBrushStyle::bsClear;
                c.TextOut(x0, ClippedRect.Top, match);
                c.Brush().Style = TBrushStyle::bsSolid;
            }
        }
    }
    if (!(State & gdSelected)) {
        c.Font().SetColor(fontColor);
        c.Pen().Color = penColor;
        c.Brush().Color = brushColor;
    }
    // The sort arrow in the sort column's title.
    if (Row == 0 && Col == SortDD->ItemIndex() + 1 && List.SortColumn != 0) {
        const int m = 2;
        int tw = c.TextWidth("M") - 2;
        if (tw % 2 == 0) tw += 1;
        const int th = c.TextHeight("M") / 2;
        const int xL = LogicalRect.Right - tw - m, xR = LogicalRect.Right - m;
        int yBase = LogicalRect.Top + m, yTip = LogicalRect.Top + th;
        if (List.SortColumn > 0) std::swap(yBase, yTip);
        c.Brush().Color = 0;
        c.Brush().Style = TBrushStyle::bsSolid;
        c.Pen().Color = 0;
        const TPoint points[3] = {{xL, yBase}, {(xL + xR) / 2, yTip}, {xR, yBase}};
        c.Polygon(points, 3);
    }
    if (Printing || (UseColumnColors && Col <= 2) || Row == 0)
        DrawGrid->DrawBorders(Col, Row, LogicalRect, ClippedRect, Canvas, Printing);
}

// --- mouse -----------------------------------------------------------------------------------

void TFactsheetPanel::DrawGridMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    LastPressX = X;
    LastPressY = Y;
    if (!SelectMode) return;
    int col = -1, row = -1;
    DrawGrid->MouseToCell(X, Y, col, row);
    if (col > 6 && row > 0) {
        SwitchToCellEditing();
        DrawGrid->ClearSelectionB(true);
    } else if (row > 0) {
        SwitchToRowSelection();
    }
}

void TFactsheetPanel::SwitchToCellEditing() {
    DrawGrid->SetOptions((DrawGrid->Options() | goEditing) & ~goRowSelect);
}

void TFactsheetPanel::SwitchToRowSelection() {
    // Only a grid that is editing cells goes back; a row selection already made stays as it is.
    if (!(DrawGrid->Options() & goEditing)) return;
    DrawGrid->SetOptions((DrawGrid->Options() | goRowSelect) & ~goEditing);
    int first = 0;
    for (int i = 0; i < List.ShownCount(); ++i)
        if (List.Shown(i)->Checked) {
            first = i;
            break;
        }
    const int row = DrawGrid->FixedRows() + first;
    DrawGrid->SetRowSelected(row, true);
    DrawGrid->Repaint();
    DrawGrid->SetRowSelected(row, true);
}

bool TFactsheetPanel::ConfirmMixedSides(int isStock) {
    if (CheckedMarkets.GetCount() == 0 || CheckedMarkets[0].IsStock == isStock) return true;
    const MsgResult answer =
        MessageBox("Notice, when Selecting Markets ...",
                   "\nSelecting Futures and Stocks together causes problems.\nWould you "
                   "like to continue selecting from here,\nand remove the items previously "
                   "selected?",
                   MsgButtons::YesNo, MsgIcon::Information);
    if (answer != MsgResult::Yes) return false;
    CheckedMarkets.Clear();
    return true;
}

bool TFactsheetPanel::SetRowChecked(FactSheetEntry* e, bool checked, bool askMixedSides) {
    if (checked && askMixedSides && !ConfirmMixedSides(e->Id.IsStock)) {
        e->Checked = 0;
        return false;
    }
    e->Checked = checked ? 1 : 0;
    int found = -1;
    for (int i = CheckedMarkets.GetCount() - 1; i >= 0 && found < 0; --i)
        if (CheckedMarkets[i] == e->Id) found = i;
    if (found >= 0 && !checked) CheckedMarkets.Delete(found);
    if (found < 0 && checked) CheckedMarkets.Add(e->Id);
    return true;
}

namespace {

// Applies many tick changes to the kept ticks in one pass: entries of unticked rows go, ticked rows
// not kept yet are appended in the order given.
void SyncKeptTicks(ScalingList<BaseMarketIdType>& kept, const std::vector<FactSheetEntry*>& changed) {
    std::unordered_map<int64_t, bool> state;
    for (const FactSheetEntry* e : changed)
        state[KeyOf(e->Id)] = e->Checked != 0;
    ScalingList<BaseMarketIdType> next;
    std::unordered_set<int64_t> present;
    for (const BaseMarketIdType& m : kept) {
        auto it = state.find(KeyOf(m));
        if (it != state.end() && !it->second) continue;
        if (present.insert(KeyOf(m)).second) next.Add(m);
    }
    for (const FactSheetEntry* e : changed)
        if (e->Checked && present.insert(KeyOf(e->Id)).second) next.Add(e->Id);
    kept.SwapStorage(next);
}

} // namespace

void TFactsheetPanel::DrawGridMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    int col = 0, row = 0;
    DrawGrid->MouseToCell(X, Y, col, row);
    if (Button == mbRight) {
        if (row == 0) {
            if (!ColumnsMenu) {
                ColumnsMenu = new TPopupMenu(this);
                ColumnsMenu->SetName("ColumnsMenu");
            }
            DrawGrid->SetPopupMenu(ColumnsMenu);
            ColumnsMenu->Items().Clear();
            // The whole set, so a hidden column can come back.
            const bool stock = StockSide();
            const std::vector<int32_t>& set = DefaultColumnSet(stock, Layout.ColumnVariant);
            const bool lastPrice = GlobalSettings->GetIncludeLastPrice() != 0;
            for (size_t i = 1; i < set.size(); ++i) {
                const int f = set[i];
                TMenuItem* m = ColumnsMenu->Items().Add(
                    CDbFact::FieldTitle(f), Bind(this, &TFactsheetPanel::AddRemoveMenuItemsClick), f);
                m->SetChecked(Layout.Allowed(f));
                const bool priceColumn =
                    stock ? (f == 83 || f == 79 || f == 80) : (f == 23 || f == 79 || f == 80);
                if (priceColumn) m->SetEnabled(lastPrice);
            }
        } else {
            DrawGrid->SetPopupMenu(PopupMenu);
        }
    } else if (Button == mbLeft && std::abs(X - LastPressX) + std::abs(Y - LastPressY) < 2) {
        if (row < DrawGrid->FixedRows()) {
            if (col == 0 && row == 0 && SelectMode) {
                TWaitCursor wait;
                std::vector<FactSheetEntry*> changed;
                for (int j = 0; j < List.ShownCount(); ++j) {
                    FactSheetEntry* e = List.Shown(j);
                    e->Checked = !e->Checked;
                    DrawGrid->SetRowSelected(DrawGrid->FixedRows() + j, e->Checked != 0);
                    if (e->Checked && CheckedMarkets.GetCount() > 0 &&
                        CheckedMarkets[0].IsStock != e->Id.IsStock) {
                        SyncKeptTicks(CheckedMarkets, changed);
                        changed.clear();
                        if (!SetRowChecked(e, true, true)) {
                            DrawGrid->SetRowSelected(DrawGrid->FixedRows() + j, false);
                            DrawGrid->Invalidate();
                            ProcessMessages();
                            return;
                        }
                        continue;
                    }
                    changed.push_back(e);
                }
                SyncKeptTicks(CheckedMarkets, changed);
                DrawGrid->Invalidate();
                ProcessMessages();
            } else {
                if (col - 1 < SortDD->Items().Count()) SortDD->SetItemIndex(col - 1);
                // Stored only when the column does sort: a refused one would be refused again at
                // every later showing.
                const int16_t order = int16_t(Layout.ColumnFields[std::max(0, SortDD->ItemIndex() + 1)]);
                if (SortBySortDD()) GlobalSettings->SetDefaultFactsheetSortOrder(order);
            }
        } else if (col == 0) {
            const int li = FindFileListIndexFromRow(row);
            if (li < 0) return;
            if (SelectMode) {
                FactSheetEntry* e = List.Shown(li);
                const bool checked = !e->Checked;
                DrawGrid->ClearSelectionB(false);
                DrawGrid->SetRowSelected(DrawGrid->FixedRows() + li, true);
                if (!SetRowChecked(e, checked, true)) {
                    DrawGrid->Invalidate();
                    ProcessMessages();
                    return;
                }
                DrawGrid->InvalidateCell(row, 0);
                ProcessMessages();
            }
        }
    }
    WriteSelectedCountText();
}

void TFactsheetPanel::DrawGridDblClick(TObject*) {
    if (LastPressX < 0) return;
    int col = 0, row = 0;
    DrawGrid->MouseToCell(LastPressX, LastPressY, col, row);
    if (row < 0 || row > DrawGrid->FixedRows() - 1) return;
    TCanvas& c = DrawGrid->Canvas();
    const int dot = c.TextWidth(".");
    int widest = 0;
    for (int r = DrawGrid->RowCount() - 1; r >= 0; --r)
        widest = std::max(widest, c.TextWidth(GetText(col, r)));
    int width = widest + 2 * dot + 2;
    int avail = DrawGrid->GridWidthP();
    const int w = c.TextWidth("w");
    if (avail >= w) {
        for (int k = 0; k < DrawGrid->FixedCols(); ++k)
            avail -= DrawGrid->GetColWidths(k);
        if (avail >= w && width > avail) width = avail;
    }
    DrawGrid->SetColWidths(col, width);
}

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

// --- checks, keys and footnotes --------------------------------------------------------------

void TFactsheetPanel::SelectAll1Click(TObject* menuItem) {
    DrawGrid->Invalidate();
    std::vector<FactSheetEntry*> changed;
    const int fixed = DrawGrid->FixedRows();
    if (menuItem == SelectAllItem || menuItem == UnselectAllItem) DrawGrid->ClearSelectionB(false);
    for (int i = List.ShownCount() - 1; i >= 0; --i) {
        FactSheetEntry* e = List.Shown(i);
        const bool selected = DrawGrid->GetRowSelected(fixed + i);
        int next = e->Checked;
        if (menuItem == InvertSelectionItem) next = !e->Checked;
        if (menuItem == CheckSelectionItem && selected) next = 1;
        if (menuItem == UncheckSelectionItem && selected) next = 0;
        if (menuItem == InvertChecksItem && selected) next = !e->Checked;
        if (menuItem == SelectAllItem) next = 1;
        if (menuItem == UnselectAllItem) next = 0;
        if (menuItem == SelectAllItem || menuItem == UnselectAllItem)
            DrawGrid->SetRowSelected(fixed + i, menuItem == SelectAllItem);
        if (next != e->Checked) {
            e->Checked = next;
            changed.push_back(e);
        }
    }
    // Ticks kept of the other side: the question a tick by mouse asks.
    for (const FactSheetEntry* e : changed)
        if (e->Checked) {
            if (!ConfirmMixedSides(e->Id.IsStock))
                for (FactSheetEntry* c : changed)
                    c->Checked = 0;
            break;
        }
    std::reverse(changed.begin(), changed.end());
    // An item that unticks leaves the kept ticks as the shown rows end: a row that a rebuild
    // brought back unticked loses its kept tick too, so the count never counts what shows unticked.
    if (menuItem == UnselectAllItem || menuItem == UncheckSelectionItem || menuItem == InvertSelectionItem ||
        menuItem == InvertChecksItem) {
        changed.clear();
        for (int i = 0; i < List.ShownCount(); ++i)
            changed.push_back(List.Shown(i));
    }
    SyncKeptTicks(CheckedMarkets, changed);
    WriteSelectedCountText();
    DrawGrid->Invalidate();
}

void TFactsheetPanel::DrawGridKeyPress(TObject*, char& Key) {
    if (!SelectMode) return;
    const int fixed = DrawGrid->FixedRows();
    if (Key == ' ') {
        std::vector<FactSheetEntry*> rows;
        const TGridRect r = DrawGrid->GetRectSelected();
        if (r.Left >= 0) {
            for (int g = std::max(r.Top, 1); g <= r.Bottom; ++g) {
                const int li = FindFileListIndexFromRow(g);
                if (li >= 0) rows.push_back(List.Shown(li));
            }
        } else {
            for (int i = 0; i < List.ShownCount(); ++i)
                if (DrawGrid->GetRowSelected(fixed + i)) rows.push_back(List.Shown(i));
        }
        if (!rows.empty()) {
            const int next = !rows.front()->Checked;
            for (FactSheetEntry* e : rows)
                e->Checked = next;
            if (next && !ConfirmMixedSides(rows.front()->Id.IsStock))
                for (FactSheetEntry* e : rows)
                    e->Checked = 0;
            SyncKeptTicks(CheckedMarkets, rows);
        }
        DrawGrid->Invalidate();
    } else if (!ShowLocator) {
        std::string t = LocatorEdit->Text();
        if (Key == 8) {
            if (!t.empty()) t.pop_back();
        } else {
            t += Key;
        }
        LocatorEdit->SetText(t);
    }
    WriteSelectedCountText();
    // A printable character starts a cell edit; any other key goes back to selecting rows.
    const unsigned char k = static_cast<unsigned char>(Key);
    if (k >= 33 && k <= 126)
        SwitchToCellEditing();
    else
        SwitchToRowSelection();
    DrawGrid->Invalidate();
}

bool TFactsheetPanel::DrawGridSelectCell(TObject*) {
    if (FootnoteMemo) FootnoteMemo->Lines().Clear();
    const TGridRect r = DrawGrid->GetRectSelected();
    int candidate = std::max(r.Top - 1, 0);
    if (r.Left < 0) {
        candidate = -1;
        for (int g = 1; g < DrawGrid->RowCount(); ++g)
            if (DrawGrid->GetRowSelected(g)) {
                candidate = g - 1;
                break;
            }
        if (candidate < 0) return true;
    }
    const bool within = candidate >= 0 && candidate < List.ShownCount();
    if (within && FootnoteMemo) {
        FootnoteMarket = List.Shown(candidate)->Id;
        FootnoteTimer->SetEnabled(false);
        FootnoteTimer->SetEnabled(true);
    }
    return within;
}

void TFactsheetPanel::FootnoteTimerTimer(TObject*) {
    FootnoteTimer->SetEnabled(false);
    if (!FootnoteMemo) return;
    FootnoteMemo->SetText("Searching footnotes ...");
    ProcessMessages();
    CString notes;
    bool listed = false;
    for (int i = 0; i < List.ShownCount() && !listed; ++i)
        listed = List.Shown(i)->Id == FootnoteMarket;
    if (listed) notes = DbFact->GetFootNotes(MarketIdType(FootnoteMarket.number, FootnoteMarket.IsStock, 0));
    FootnoteMemo->SetText(notes.IsEmpty() ? FootnoteHelpText().str() : notes.str());
}

int TFactsheetPanel::FindFileListIndexFromRow(int row) const {
    const int i = row - DrawGrid->FixedRows();
    return (i >= 0 && i < List.ShownCount()) ? i : -1;
}

void TFactsheetPanel::WriteSelectedCountText() {
    SetResultsText(SelectedCountText(List.ShownCount(), CountTicked(List, CheckedMarkets)));
}

void TFactsheetPanel::SetResultsText(const CString& text) {
    if (Host) Host->ShowPanelResults(text.str());
}

void TFactsheetPanel::BringDialogToTop() {
    ProcessMessages();
    if (Host) Host->BringPanelHostToTop();
}

// --- display options -------------------------------------------------------------------------

void TFactsheetPanel::ShowLastPriceInfoClick(TObject*) {
    GlobalSettings->SetIncludeLastPrice(ShowLastPriceInfo->Checked());
    Prices.SettingChanged();
    if (ShowLastPriceInfo->Checked() && StocksButton->Down()) DisplayCurrentStockLastPricePercentChange();
    int stockSide = 0;
    SetColumnTypes(stockSide);
    WriteOutColumnSettings();
    MarketTypeDDChange(MarketTypeDD);
}

void TFactsheetPanel::ShowFundamentalDataClick(TObject*) {
    if (!ShowFundamentalData->Checked()) Ini().WriteString("Settings", "RetrieveStockFundamentalData", "0");
    if (StocksButton->Down()) {
        int stockSide = 0;
        SetColumnTypes(stockSide);
        WriteOutColumnSettings();
        ResetMarketList(0);
    }
}

void TFactsheetPanel::ShowInactivesClick(TObject* Sender) {
    if (Sender != ShowInactives || ReusingSetup || ResettingMarketList) return;
    if (StocksButton->Down())
        GlobalSettings->SetIncludeInactiveStocks(ShowInactives->Checked());
    else
        GlobalSettings->SetIncludeInactiveFutures(ShowInactives->Checked());
    IncludeInactive = GlobalSettings->GetIncludeInactiveStocks() != 0;
    if (DbFact) {
        DbFact->ExcludeInactiveStocks = GlobalSettings->GetIncludeInactiveStocks() ? 0 : 1;
        DbFact->ExcludeInactiveFutures = GlobalSettings->GetIncludeInactiveFutures() ? 0 : 1;
    }
    if (!LocatorEdit->Text().empty()) ResetMarketList(CurrentMarketType);
    SearchByButtonClick(CategoryDD);
}

void TFactsheetPanel::AddRemoveMenuItemsClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    const int f = item->Tag();
    if (f >= 0 && f < kColumnSlots) Layout.FieldAllowed[f] = !item->Checked();
    int stockSide = 0;
    SetColumnTypes(stockSide);
    DrawGrid->SetColCount(Layout.ColumnCount);
    for (int k = 0; k < Layout.ColumnCount; ++k)
        DrawGrid->SetColWidths(k, Layout.ColumnWidths[k]);
    RefillSortDD();
    // The sort list points at the sort column again.
    SetSortDDToSortColumn();
    DrawGrid->Invalidate();
}

void TFactsheetPanel::RestoreIncludeInactive() {
    if (SavedIncludeInactiveStocks < 0) return;
    GlobalSettings->SetIncludeInactiveStocks(SavedIncludeInactiveStocks != 0);
    SavedIncludeInactiveStocks = -1;
}

void TFactsheetPanel::DisplayCurrentStockLastPricePercentChange() {
    // The price cells read the stocks' blocks as they are drawn; drawing them again shows them.
    if (GlobalSettings->GetIncludeLastPrice() == 0) return;
    if (DrawGrid) DrawGrid->Invalidate();
}

void TFactsheetPanel::PriceErrorTimerTimer(TObject*) {
    PriceErrorTimer->SetEnabled(false);
    for (const CString& text : Prices.TakeErrors())
        GenMessageBox(text);
}

// --- lists in and out ----------------------------------------------------------------------

void TFactsheetPanel::SelectFromList1Click(TObject*) {
    if (!OpenDialog || !OpenDialog->Execute()) return;
    const std::string name = OpenDialog->FileName;
    // The count follows the ticks made, also when a line stops the reading.
    try {
        TickListedMarkets(name);
    } catch (...) {
        WriteSelectedCountText();
        throw;
    }
    WriteSelectedCountText();
    DrawGrid->Repaint();
}

void TFactsheetPanel::TickListedMarkets(const std::string& name) {
    const int isStock = StockSide() ? 1 : 0;
    const bool activeOnly = (isStock ? DbFact->ExcludeInactiveStocks : DbFact->ExcludeInactiveFutures) != 0;
    // The stream is closed on every way out, also when a line raises.
    TSelfClosingFile file;
    file.Open(name.c_str(), "rt");
    CString line;
    while (ReadTextLine(line, file) > 0) {
        const std::string token = factsheet_browser::SymbolListToken(line.str());
        if (token.empty()) continue;
        int number = factsheet_browser::MarketNumberOfToken(token);
        if (number == 0) {
            number = DbFact->FindSymbol(token.c_str(), isStock, activeOnly);
            if (number < 0)
                RaiseAssertion(__FILE__, __LINE__,
                               CString("Can't find market ") + token.c_str() +
                                   " is the MarketType set correctly?");
        }
        FactSheetEntry* found = nullptr;
        for (int i = List.ShownCount() - 1; i >= 0 && !found; --i)
            if (List.Shown(i)->Id.number == number) found = List.Shown(i);
        if (!found)
            RaiseAssertion(__FILE__, __LINE__,
                           CString("Can't find symbol ") + token.c_str() + " in the list");
        // Ticked as a click ticks: the kept ticks follow, and mixing sides asks first.
        if (!found->Checked) SetRowChecked(found, true, true);
        DrawGrid->Invalidate();
    }
    file.Close();
}

void TFactsheetPanel::ResetCl1Click(TObject*) {
    for (int f = 0; f < kColumnSlots; ++f)
        Layout.FieldAllowed[f] = true;
    int stockSide = 0;
    SetColumnTypes(stockSide);
    TCanvas& canvas = DrawGrid->Canvas();
    Layout.MeasureResetWidths([&](const CString& s) { return canvas.TextWidth(s.str()); });
    DrawGrid->SetColCount(std::max<int>(Layout.ColumnCount, 1));
    for (int k = 0; k < Layout.ColumnCount; ++k)
        DrawGrid->SetColWidths(k, Layout.ColumnWidths[k]);
    RefillSortDD();
    SetSortDDToSortColumn();
    DrawGrid->Invalidate();
}

std::string TFactsheetPanel::TableResultsText() {
    TWaitCursor wait;
    // The shown columns as they stand; the grid is not widened for the export.
    const int rows = DrawGrid->RowCount(), cols = std::min<int>(DrawGrid->ColCount(), Layout.ColumnCount);
    // One buffer, reserved for the whole table once the first rows tell the length of a line; the
    // cells are appended to it in place.
    constexpr int kSampleRows = 100;
    std::string text;
    for (int row = 0; row < rows; ++row) {
        factsheet_browser::AppendExportLine(text, *DbFact, List, Layout, cols, row, PriceCells);
        if (row == std::min(rows - 1, kSampleRows))
            text.reserve(text.size() + text.size() / (row + 1) * (rows - row - 1) * 9 / 8 + 256);
        if (rows > 500 && row % 50 == 0) ProcessMessages();
    }
    return text;
}

void TFactsheetPanel::CopyGrid1Click(TObject*) {
    Clipboard::SetText(TableResultsText());
}

void TFactsheetPanel::SaveGrid1Click(TObject*) {
    std::unique_ptr<TSaveDialog> dialog(new TSaveDialog(nullptr));
    dialog->Filter = "Text files (*.csv)|*.CSV";
    if (!dialog->Execute()) return;
    const std::string name = factsheet_browser::CsvFileName(dialog->FileName);
    if (DoesFileExist(name.c_str()) &&
        MessageBox("Confirm Save As", name + " already exists.\nDo you want to replace it?",
                   MsgButtons::YesNo, MsgIcon::Warning) != MsgResult::Yes)
        return;
    // Written under a temporary name and renamed over the file: a failure leaves an earlier file whole.
    ReplaceWholeFile(name.c_str(), TableResultsText(), "The table was not saved");
    MessageBox("Success", "File has been saved.", MsgButtons::OK, MsgIcon::Information);
}

// --- cell edits ----------------------------------------------------------------------------

void TFactsheetPanel::DrawGridGetEditText(TObject*, int col, int row, AnsiString& value) {
    value = GetText(col, row);
}

bool TFactsheetPanel::DrawGridTestEditText(TObject*, int col, int row, AnsiString value) {
    (void)row;
    const int field = col >= 0 && col < Layout.ColumnCount ? Layout.ColumnFields[col] : 0;
    const std::string refusal = factsheet_browser::EditRefusal(value, field);
    if (!refusal.empty()) RaiseAssertion(__FILE__, __LINE__, refusal.c_str());
    if (MessageBox("Warning", "Do you wish to change this setting to " + value + "?", MsgButtons::YesNoCancel,
                   MsgIcon::Warning) != MsgResult::Yes)
        return false;
    ++EditCount;
    if (SelectMode) DrawGrid->SetOptions((DrawGrid->Options() | goRowSelect) & ~goEditing);
    return true;
}

void TFactsheetPanel::DrawGridSetEditText(TObject*, int col, int row, AnsiString value) {
    SetText(col, row, value);
}

void TFactsheetPanel::SetText(int col, int row, AnsiString text) {
    if (row <= 0 || col <= 0 || row - 1 >= List.ShownCount() || col >= Layout.ColumnCount) return;
    const int field = Layout.ColumnFields[col];
    if (!factsheet_browser::IsEditableField(field)) return;
    const FactSheetEntry* e = List.Shown(row - 1);
    const MarketIdType id(e->Id.number, e->Id.IsStock, 0);
    if (field != 2) {
        DbFact->SetFact(id, field, text.c_str());
        return;
    }
    CString path = GetTarnwickDirectory();
    AddBackslash(path);
    path += "archives\\SymbolExchange.adm";
    bool exists = false;
    const std::string failure = factsheet_browser::WriteSymbolOverride(
        path.str(), e->Id.IsStock == 1, e->Id.number, DbFact->GetFact(id, 2).str(), text, &exists);
    // Without the file the symbol goes to the factsheet itself, as the suite's programs do.
    if (!exists) DbFact->SetFact(id, 2, text.c_str());
    if (!failure.empty())
        RaiseAssertion(__FILE__, __LINE__,
                       CString(failure.c_str()) +
                           (exists ? "" : "\nThe symbol was stored in the factsheet instead."));
}

// --- table printing ------------------------------------------------------------------------

bool TFactsheetPanel::IsRightJustified(CDbFact::FieldNumber) const {
    return false;
}

int TFactsheetPanel::PrintPagesFor(int rows, int linesPerPage) {
    if (linesPerPage <= 0) return 1;
    return std::max(1, (rows + 2 + linesPerPage - 1) / linesPerPage);
}

void TFactsheetPanel::RefigureLinesPerPage() {
    TPrinter& printer = *Printer();
    printer.SetOrientation(TPrinterOrientation::poLandscape);
    const int lh = std::max(1, printer.Canvas().TextHeight("W"));
    PrintLinesPerPage = (printer.PageHeight() - (8 * lh + 14)) / lh;
    // The table's lines are the rows and two empty ruled lines after them; a page that holds them
    // exactly is the last one.
    PrintPageCount = PrintPagesFor(List.ShownCount(), PrintLinesPerPage);
}

void TFactsheetPanel::PrintFactsheet() {
    TPrinter& printer = *Printer();
    try {
        printer.SetOrientation(TPrinterOrientation::poLandscape);
        printer.SetTitle("Market Fact Sheet");
        // One job for all pages, so every page reaches the printer or the PDF. The lines per page
        // are measured inside the job, where the canvas has the printer's resolution.
        printer.BeginDoc();
        RefigureLinesPerPage();
        for (PrintPage = 0; PrintPage < PrintPageCount; ++PrintPage) {
            if (PrintPage > 0) printer.NewPage();
            PaintToPrinterCanvas(&printer.Canvas(), printer.PageWidth(), printer.PageHeight());
        }
        printer.EndDoc();
    } catch (...) {
        if (printer.Printing()) printer.Abort();
        throw;
    }
}

void TFactsheetPanel::PaintToPrinterCanvas(TCanvas* canvas, int pageWidth, int) {
    TCanvas& c = *canvas;
    const int fontSize = c.Font().Size();
    const int lh = std::max(1, c.TextHeight("W"));
    std::vector<int> edges{40};
    double total = 40;
    for (int k = 1; k < Layout.ColumnCount; ++k)
        total += Layout.ColumnWidths[k];
    const double scale = (pageWidth - 20) / total;
    for (int k = 1; k < Layout.ColumnCount; ++k)
        edges.push_back(edges.back() + static_cast<int>(Layout.ColumnWidths[k] * scale));
    const int right = edges.back();
    int y = 10;
    const std::string title = "Market Fact Sheet " + std::to_string(NDateTime::Today().GetYearMnDy() / 10000);
    c.TextOut(right - c.TextWidth(title), y, title);
    y += 3 * lh + 20;
    c.Brush().Color = 0xC0C0C0;
    c.Rectangle(40, y, right + 1, y + lh + 2);
    const int rows = List.ShownCount();
    const int n = std::min(rows + 3, PrintLinesPerPage);
    const int bottom = y + lh + n * lh + 21;
    for (int x : edges) {
        c.MoveTo(x, y);
        c.LineTo(x, bottom);
    }
    c.MoveTo(40, bottom);
    c.LineTo(right, bottom);
    c.Font().SetBold(true);
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int field = Layout.ColumnFields[k + 1];
        c.TextRect(TRect(edges[k] + 2, y, edges[k + 1] - 2, y + lh + 1), edges[k] + 2, y + 1,
                   CDbFact::FieldTitle(field));
    }
    y += lh + 2;
    c.Font().SetSize(fontSize);
    c.Brush().Color = 0xFFFFFF;
    c.Font().SetStyle(0);
    // The footer goes below the table's closing rule, never over its rows.
    const std::string footer =
        "Page " + std::to_string(PrintPage + 1) + " of " + std::to_string(PrintPageCount);
    c.TextOut((pageWidth - 20 - c.TextWidth(footer)) / 2 + 20, bottom + lh, footer);
    const int first = PrintPage * PrintLinesPerPage;
    for (int j = 0; j < PrintLinesPerPage && first + j < rows + 2; ++j) {
        for (size_t k = 0; k + 1 < edges.size(); ++k) {
            AnsiString text;
            DrawGridGetEditText(DrawGrid, int(k + 1), first + j + 1, text);
            c.TextRect(TRect(edges[k] + 2, y, edges[k + 1] - 2, y + lh), edges[k] + 2, y, text);
        }
        y += lh;
        if (y > bottom) break;
    }
}
