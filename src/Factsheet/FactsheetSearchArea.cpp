/*
 * Builds the panel's search controls and keeps the choices made in them: the search box, the
 * search-by buttons, the lists, the market kinds, the option boxes and three rows of tabs. Typing,
 * Enter, the clear button and two of the boxes do not search at once; they restart one timer,
 * whose handler takes the text and the search-by choice and then calls the panel through
 * searchDue. Other controls call the panel's handlers directly, and the panel reads their state
 * back through the small query methods. MakeLocatorTimer and Make have to run before nearly all
 * the rest, which uses the controls without checking them. Selected tabs are turned into market
 * types through KindTabTypes, so the rows must be filled for the kind whose button is down.
 */
#include "FactsheetSearchArea.h"

#include <utility>

#include "FactsheetP_Shared.h"
#include "Util/TextFields.h"
#include "factsheetdb/FactField.h"

using namespace factsheet_browser;
using namespace factsheet_panel;

namespace {

constexpr TColor kGreyCaption = 0xA4A0A0;

// A caption of the area: white bold text centred on grey; no caption set for a null caption.
TLabel* GreyCaption(TPanel* p, const char* name, const char* caption, int left, int top, int width,
                    int height) {
    auto* l = new TLabel(p);
    l->SetName(name);
    if (caption) l->SetCaption(caption);
    l->SetColor(kGreyCaption);
    // A transparent label would not paint its grey background.
    l->SetTransparent(false);
    l->Font().SetColor(0xFFFFFF);
    l->Font().SetBold(true);
    // With auto-size on, the label would fit itself to its text and lose the width that the
    // caption is centred in.
    l->SetAutoSize(false);
    l->SetAlignment(taCenter);
    l->SetBounds(left, top, width, height);
    return l;
}

// A speed button of the area in small type: one of the radio group group.
TSpeedButton* SmallSpeedButton(TPanel* p, const char* name, const char* caption, int group, int left, int top,
                               int width, int height, const TNotifyEvent& handler) {
    auto* b = new TSpeedButton(p);
    b->SetName(name);
    b->SetCaption(caption);
    // Buttons with the same group number other than 0 release each other: group 1 is the search-by
    // choice, group 2 the market kind.
    b->SetGroupIndex(group);
    b->SetBounds(left, top, width, height);
    b->Font().SetSize(7);
    b->OnClick = handler;
    return b;
}

} // namespace

// Reads the ini file during construction, so GlobalSettings and its IniFile must exist before an
// object of this class does. The text is not checked here; ShowSearchByChoice settles on Name when
// it fits none of the known columns.
TFactsheetSearchArea::TFactsheetSearchArea()
    : DefaultSearchByColumn(Ini().ReadString("Settings", "DefaultSearchByColumn", "Name")) {}

// --- construction --------------------------------------------------------------------------

void TFactsheetSearchArea::Make(TPanel* parent, TFactsheetPanelHost* host, PanelHandlers handlers) {
    if (SearchHintLabel) return; // made once, with everything below
    // Stored before any control is made, because the Make methods below hand these handlers to the
    // controls as they create them. Replacing handlers_ later would not change what an existing
    // control calls.
    handlers_ = std::move(handlers);
    MakeLocator(parent, host);
    MakeSearchBy(parent);
    MakeListsAndKinds(parent);
    MakeOptionBoxes(parent);
    MakeTabRows(parent, host);
}

// Creates the one timer behind all delayed searches; a second call does nothing. It has to exist
// before the user can type, since SearchAfter uses it unchecked.
void TFactsheetSearchArea::MakeLocatorTimer(TComponent* owner) {
    if (LocatorTimer) return;
    LocatorTimer = new TTimer(owner);
    // Kept off until SearchAfter starts it, so that no search runs merely because the timer was
    // made.
    LocatorTimer->SetEnabled(false);
    LocatorTimer->SetInterval(3250);
    LocatorTimer->OnTimer = Bind(this, &TFactsheetSearchArea::LocatorTimerTimer);
}

void TFactsheetSearchArea::MakeLocator(TPanel* p, TFactsheetPanelHost* host) {
    // This label is the first control made and also the mark by which Make knows that it has run.
    // It starts with the hint for a name search; ChooseDownButton changes it with the choice.
    SearchHintLabel = GreyCaption(p, "SearchHintLabel", kSearchHints[0], 5, 2, 239, 14);

    LocatorEdit = new TEdit(p);
    LocatorEdit->SetName("LocatorEdit");
    LocatorEdit->SetBounds(5, 16, 128, 24);
    LocatorEdit->Font().SetSize(10);
    LocatorEdit->Font().SetBold(true);
    LocatorEdit->Font().SetColor(0);
    LocatorEdit->SetColor(0xFFFFFF);
    LocatorEdit->OnChange = Bind(this, &TFactsheetSearchArea::LocatorEditChange);
    LocatorEdit->OnKeyPress = Bind(this, &TFactsheetSearchArea::LocatorEditKeyPress);

    // The clear button: a glyph button beside the search box; the dialog's LocatorClearButton names it.
    LocatorClearButton = new TSpeedButton(p);
    LocatorClearButton->SetName("LocatorClearButton");
    LocatorClearButton->SetBounds(133, 18, 23, 22);
    // Group 0 makes it a plain push button that comes up again, unlike the radio groups 1 and 2.
    LocatorClearButton->SetGroupIndex(0);
    {
        // The glyph is drawn here and needs no image resource: two strokes, 2 pixels wide, cross
        // between 2 and 10 on a 12 by 12 square in the button's face colour.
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
    LocatorClearButton->OnClick = Bind(this, &TFactsheetSearchArea::ClearButtonClick);
    // The host hears of the button once only, as Make does not come here a second time.
    if (host) host->PanelClearButtonMade(LocatorClearButton);

    BeginsWithCheck = new TCheckBox(p);
    BeginsWithCheck->SetName("BeginsWithCheck");
    BeginsWithCheck->SetCaption("Begins With");
    BeginsWithCheck->SetBounds(160, 21, 90, 17);
    BeginsWithCheck->OnClick = Bind(this, &TFactsheetSearchArea::SearchForStartsWithClick);
}

void TFactsheetSearchArea::MakeSearchBy(TPanel* p) {
    SearchByLabel = GreyCaption(p, "SearchByLabel", "Search By", 5, 43, 240, 18);

    // The buttons stand edge to edge, each left being the previous left plus width: 5 + 38 = 43,
    // 43 + 52 = 95, 95 + 43 = 138, 138 + 62 = 200. Changing one width means moving those after it.
    auto byButton = [&](const char* name, const char* caption, int left, int width) {
        return SmallSpeedButton(p, name, caption, 1, left, 63, width, 22, handlers_.searchByChange);
    };
    SearchByQrx = byButton("SearchByQrx", "QRX", 5, 38);
    SearchBySymbol = byButton("SearchBySymbol", "Symbol", 43, 52);
    SearchByName = byButton("SearchByName", "Name", 95, 43);
    SearchByExchange = byButton("SearchByExchange", "Exchange", 138, 62);
    SearchBySector = byButton("SearchBySector", "Sector", 200, 45);
}

void TFactsheetSearchArea::MakeListsAndKinds(TPanel* p) {
    CategoryLabel = GreyCaption(p, "CategoryLabel", "Category", 5, 89, 119, 18);

    CategoryDD = new TComboBox(p, csDropDownList);
    CategoryDD->SetName("CategoryDD");
    CategoryDD->SetBounds(126, 88, 121, 18);
    CategoryDD->SetDropDownCount(24);
    CategoryDD->SetShowHint(true);
    CategoryDD->Font().SetColor(0);
    CategoryDD->SetColor(0xFFFFFF);
    // Shares its handler with the search-by buttons; IsCategoryList and the result of
    // MarkSearchByChoice let the panel tell the senders apart.
    CategoryDD->OnChange = handlers_.searchByChange;

    SortByLabel = GreyCaption(p, "SortByLabel", nullptr, 5, 87, 220, 16);
    SortByLabel->SetVisible(false);

    // Although hidden, this list holds the sort choice: FillSortChoices fills it, ChooseSort sets
    // the item and SortChoice reads it back.
    SortDD = new TComboBox(p, csDropDownList);
    SortDD->SetName("SortDD");
    SortDD->SetBounds(5, 102, 221, 21);
    SortDD->SetVisible(false);
    SortDD->OnChange = handlers_.sortChange;

    MarketTypeCaption = new TPanel(p);
    MarketTypeCaption->SetName("MarketTypeCaption");
    MarketTypeCaption->SetCaption("Market Type");
    MarketTypeCaption->SetColor(kGreyCaption);
    MarketTypeCaption->Font().SetColor(0xFFFFFF);
    MarketTypeCaption->Font().SetBold(true);
    MarketTypeCaption->SetBevelOuter(bvNone);
    MarketTypeCaption->SetBevelInner(bvNone);
    MarketTypeCaption->SetBounds(250, 2, 195, 14);

    // Also hidden, but its item count matters: MarketTypesListed uses it to tell whether ShowKind
    // has filled the area yet.
    MarketTypeDD = new TComboBox(p, csDropDownList);
    MarketTypeDD->SetName("MarketTypeDD");
    MarketTypeDD->SetBounds(342, 16, 205, 21);
    MarketTypeDD->SetDropDownCount(20);
    MarketTypeDD->SetVisible(false);
    MarketTypeDD->OnChange = handlers_.marketTypeChange;

    auto kindButton = [&](const char* name, const char* caption, int left) {
        return SmallSpeedButton(p, name, caption, 2, left, 20, 65, 20, handlers_.kindChange);
    };
    FuturesButton = kindButton("FuturesButton", "Futures", 250);
    StocksButton = kindButton("StocksButton", "Stocks", 315);
    OthersButton = kindButton("OthersButton", "Others", 380);
    // Starts the group with one kind chosen. With no button down ChosenKind would still answer
    // Futures, but KindChosen would deny it.
    FuturesButton->SetDown(true);
}

void TFactsheetSearchArea::MakeOptionBoxes(TPanel* p) {
    auto check = [&](const char* name, const char* caption, int top, int width, bool visible,
                     TNotifyEvent handler) {
        auto* c = new TCheckBox(p);
        c->SetName(name);
        c->SetCaption(caption);
        c->SetBounds(455, top, width, 17);
        c->SetVisible(visible);
        c->OnClick = std::move(handler);
        return c;
    };
    ShowLastPriceInfo = check("ShowLastPriceInfo", "Include Latest Pricing Information", 15, 250, true,
                              handlers_.lastPriceInfoClick);
    // Starts hidden, and ShowKind hides it again. Its place at top 29 overlaps the sub-search box
    // at top 30, so showing both would need a new layout.
    ShowFundamentalData = check("ShowFundamentalData", "Include Stock Fundamental Data", 29, 250, false,
                                handlers_.fundamentalDataClick);
    ShowInactives =
        check("ShowInactives", "Include Inactive Markets", 1, 250, true, handlers_.inactivesClick);
    UseResultSubSearch = check("UseResultSubSearch", "Allow searching the results of a prior search", 30, 300,
                               true, Bind(this, &TFactsheetSearchArea::UseResultSubSearchClick));
}

void TFactsheetSearchArea::MakeTabRows(TPanel* p, TFactsheetPanelHost* host) {
    // The dialog's designed width when no host tells its own.
    const int dialogWidth = host ? host->PanelHostWidth() : 900;
    // The rows start at 250, right of the search controls; a width of 900 gives tabs 900 - 248 =
    // 652 wide.
    const int tabWidth = dialogWidth - (128 + 120);
    int top = 46;
    // Pointers to the members, so that the loop can store each new row in Tabs1, Tabs2 or Tabs3.
    // The rows lie 21 apart, at 46, 67 and 88.
    TTabSet** rows[3] = {&Tabs1, &Tabs2, &Tabs3};
    for (int i = 0; i < 3; ++i) {
        auto* t = new TTabSet(p);
        t->SetName(std::string("Tabs") + char('1' + i));
        t->SetBounds(250, top, tabWidth, 21);
        t->SetColor(0xC0C0C0);
        t->Font().SetName("Verdana");
        t->Font().SetSize(8);
        t->Font().SetColor(0);
        t->OnChange = handlers_.tabsChange;
        top += 21;
        *rows[i] = t;
    }
}

// Puts the remembered search-by column on the buttons and shows or hides the locator and the
// market-type caption. The hint text is not changed here; that waits for ChooseDownButton.
void TFactsheetSearchArea::ShowSearchByChoice(bool showLocator, bool showMarketTypeControls) {
    SearchHintLabel->SetVisible(showLocator);
    LocatorEdit->SetVisible(showLocator);
    SortByLabel->SetVisible(false);
    SortDD->SetVisible(false);
    MarketTypeCaption->SetVisible(showMarketTypeControls);
    MarketTypeDD->SetVisible(false);
    const std::array<TSpeedButton*, 5> byButtons = SearchByButtons();
    for (TSpeedButton* b : byButtons)
        b->Font().SetBold(false);
    // Name stands unless the stored text matches another column. Case does not matter: "symbol"
    // matches entry 1 and picks SearchBySymbol.
    TSpeedButton* chosen = SearchByName;
    for (int i = 0; i < 5; ++i)
        if (DefaultSearchByColumn.CompareNoCase(kSearchByNames[i]) == 0) {
            chosen = byButtons[i];
            break;
        }
    chosen->SetDown(true);
    chosen->Font().SetBold(true);
    // No kind is bold from here until ShowKind marks the one in use.
    for (TSpeedButton* b : {FuturesButton, StocksButton, OthersButton})
        b->Font().SetBold(false);
}

// --- the locator -----------------------------------------------------------------------------

void TFactsheetSearchArea::SearchAfter(int ms) {
    // Switching off and on again starts the wait afresh, so a burst of typing gives one search.
    // With keys at 0 and 1000 ms and a wait of 3250, the search comes at about 4250 ms.
    LocatorTimer->SetEnabled(false);
    LocatorTimer->SetInterval(ms);
    LocatorTimer->SetEnabled(true);
}

void TFactsheetSearchArea::LocatorEditChange(TObject*) {
    // The text taken earlier no longer matches the box, so it is dropped; it is taken anew when
    // the timer fires or an option box handler copies it.
    SearchTextTaken.Empty();
    SearchAfter(3250);
}

void TFactsheetSearchArea::LocatorEditKeyPress(TObject*, char& Key) {
    // Enter shortens the wait to 20 ms but still goes through the timer, so both ways of searching
    // run the same code, after this key event has ended.
    if (Key == 13) SearchAfter(20);
}

void TFactsheetSearchArea::LocatorTimerTimer(TObject*) {
    // Makes the timer fire once per request; left on, it would repeat the search at every
    // interval.
    LocatorTimer->SetEnabled(false);
    LocatorTimer->SetInterval(3250);
    // Text and search-by choice are both taken before searchDue is called, so that the search
    // finds them up to date.
    SearchTextTaken = LocatorEdit->Text();
    TakeSearchByChoice();
    if (handlers_.searchDue) handlers_.searchDue();
}

// Takes the sub-search colour off the box even when it is already empty, but starts a search only
// if there was text to remove. UseResultSubSearchClick calls it too, with no sender.
void TFactsheetSearchArea::ClearButtonClick(TObject*) {
    LocatorEdit->SetColor(0xFFFFFF);
    if (!LocatorEdit->Text().empty()) {
        LocatorEdit->SetText("");
        // Has to follow the change of text: if that change raises LocatorEditChange, the long wait
        // started there is replaced by this short one.
        SearchAfter(50);
    }
}

void TFactsheetSearchArea::SearchForStartsWithClick(TObject*) {
    SearchTextTaken = LocatorEdit->Text();
    // Ticking the box with no text cannot narrow anything, so no search follows. Unticking it with
    // no text still searches.
    if (SearchTextTaken.IsEmpty() && BeginsWithCheck->Checked()) return;
    SearchAfter(50);
}

// Saves the choice for ReadSubSearchChoice. Ticking then searches again if there is text;
// unticking clears the box, and so searches afresh, only when the panel reports that it kept
// earlier results.
void TFactsheetSearchArea::UseResultSubSearchClick(TObject*) {
    Ini().WriteString("FactsheetViewer", "UseSubSearch", UseResultSubSearch->Checked() ? "1" : "0");
    if (UseResultSubSearch->Checked()) {
        SearchTextTaken = LocatorEdit->Text();
        if (!SearchTextTaken.IsEmpty()) SearchAfter(50);
    } else if (handlers_.priorResultsKept && handlers_.priorResultsKept()) {
        ClearButtonClick(nullptr);
    }
}

// --- the search-by choice --------------------------------------------------------------------

std::array<TSpeedButton*, 5> TFactsheetSearchArea::SearchByButtons() const {
    // The order must match kSearchByNames and kSearchHints, which are read with the same index: 3
    // is SearchByQrx, "QRXNum" and the QRX hint. It is not the order on screen, where QRX comes
    // first.
    return {SearchByName, SearchBySymbol, SearchByExchange, SearchByQrx, SearchBySector};
}

// Copies the pressed button into DefaultSearchByColumn and the hint label and returns its index.
// With none pressed it returns -1 and leaves both as they were.
int TFactsheetSearchArea::ChooseDownButton() {
    const std::array<TSpeedButton*, 5> byButtons = SearchByButtons();
    for (int i = 0; i < 5; ++i)
        if (byButtons[i]->Down()) {
            DefaultSearchByColumn = kSearchByNames[i];
            SearchHintLabel->SetCaption(kSearchHints[i]);
            return i;
        }
    return -1;
}

// Unlike MarkSearchByChoice, this also saves the column to the ini file, and leaves the bold type
// alone.
void TFactsheetSearchArea::TakeSearchByChoice() {
    ChooseDownButton();
    WriteSearchByColumn();
}

bool TFactsheetSearchArea::MarkSearchByChoice(TObject* sender) {
    const std::array<TSpeedButton*, 5> byButtons = SearchByButtons();
    bool senderIsButton = false;
    for (TSpeedButton* b : byButtons) {
        // All five are cleared first, because a button released by its group still carries the
        // bold type from when it was chosen.
        b->Font().SetBold(false);
        senderIsButton = senderIsButton || sender == b;
    }
    const int down = ChooseDownButton();
    if (down >= 0) byButtons[down]->Font().SetBold(true);
    return senderIsButton;
}

void TFactsheetSearchArea::WriteSearchByColumn() const {
    Ini().WriteString("Settings", "DefaultSearchByColumn", DefaultSearchByColumn.str());
}

CString TFactsheetSearchArea::Category() const {
    const int item = CategoryDD->ItemIndex();
    // An index of -1 means that nothing is chosen and gives an empty text rather than a read
    // outside the list.
    return item >= 0 ? CString(CategoryDD->Items()[item]) : CString();
}

bool TFactsheetSearchArea::IsCategoryList(const TObject* sender) const {
    return sender == CategoryDD;
}

void TFactsheetSearchArea::ChooseFirstCategory() {
    CategoryDD->SetItemIndex(0);
}

// Tells whether a field is the one being searched. Fields without a search-by button leave the
// pointer null and give false.
bool TFactsheetSearchArea::SearchesField(int field) const {
    TSpeedButton* button = nullptr;
    switch (field) {
    case fact::Name:
        button = SearchByName;
        break;
    case fact::Symbol:
        button = SearchBySymbol;
        break;
    case fact::Exchange:
        button = SearchByExchange;
        break;
    case fact::QrxNumber:
        button = SearchByQrx;
        break;
    case fact::Sector:
        button = SearchBySector;
        break;
    default:
        break;
    }
    return button && button->Down();
}

// --- the search text -------------------------------------------------------------------------

std::string TFactsheetSearchArea::LocatorText() const {
    // Gives an empty text while there is no search box, so it can be asked before Make, unlike
    // SetLocatorText.
    return LocatorEdit ? LocatorEdit->Text() : std::string();
}

void TFactsheetSearchArea::SetLocatorText(const std::string& text) {
    LocatorEdit->SetText(text);
}

void TFactsheetSearchArea::ShowLocatorPlain() {
    LocatorEdit->SetColor(0xFFFFFF);
    LocatorEdit->Font().SetColor(0);
}

void TFactsheetSearchArea::ShowLocatorSubSearch() {
    LocatorEdit->SetColor(kMatchGreen);
}

void TFactsheetSearchArea::StopLocatorTimer() {
    // Drops a search still waiting to run; the text in the box stays.
    LocatorTimer->SetEnabled(false);
}

void TFactsheetSearchArea::FocusLocator(TFactsheetPanelHost& host) {
    host.FocusPanelControl(LocatorEdit);
}

// --- what is shown ---------------------------------------------------------------------------

bool TFactsheetSearchArea::LastPriceInfoShown() const {
    return ShowLastPriceInfo->Checked();
}

bool TFactsheetSearchArea::FundamentalDataShown() const {
    return ShowFundamentalData->Checked();
}

bool TFactsheetSearchArea::InactivesShown() const {
    return ShowInactives->Checked();
}

bool TFactsheetSearchArea::SubSearchAllowed() const {
    return UseResultSubSearch->Checked();
}

bool TFactsheetSearchArea::BeginsWith() const {
    return BeginsWithCheck->Checked();
}

bool TFactsheetSearchArea::IsInactivesBox(const TObject* sender) const {
    return sender == ShowInactives;
}

void TFactsheetSearchArea::SetLastPriceInfoShown(bool shown) {
    // A change of the tick here runs the panel's click handler; SetLastPriceInfoShownQuietly is
    // for callers that must not set that off.
    ShowLastPriceInfo->SetChecked(shown);
}

void TFactsheetSearchArea::SetLastPriceInfoShownQuietly(bool shown) {
    TNotifyEvent handler = std::move(ShowLastPriceInfo->OnClick);
    // A handler that was moved from is not sure to be empty, so it is cleared explicitly before
    // the tick changes, then put back.
    ShowLastPriceInfo->OnClick = nullptr;
    ShowLastPriceInfo->SetChecked(shown);
    ShowLastPriceInfo->OnClick = std::move(handler);
}

// Returns the box to the enabled state and width it was made with, and removes its hint. The tick
// is left alone.
void TFactsheetSearchArea::ResetLastPriceInfoBox() {
    ShowLastPriceInfo->SetEnabled(true);
    ShowLastPriceInfo->SetShowHint(false);
    ShowLastPriceInfo->SetHint("");
    ShowLastPriceInfo->SetWidth(250);
}

void TFactsheetSearchArea::ReadSubSearchChoice() {
    // Sub-search is on when the ini file has no entry. If this changes the tick,
    // UseResultSubSearchClick runs and may start the timer, which the panel's set-up stops
    // afterwards.
    UseResultSubSearch->SetChecked(Ini().ReadBool("FactsheetViewer", "UseSubSearch", true));
}

// --- the sort choice -------------------------------------------------------------------------

int TFactsheetSearchArea::SortChoice() const {
    // Gives -1 when nothing is chosen. The panel adds 1 to reach the column, so item 0 stands for
    // column 1.
    return SortDD->ItemIndex();
}

void TFactsheetSearchArea::ChooseSort(int item) {
    SortDD->SetItemIndex(item);
}

int TFactsheetSearchArea::SortChoiceCount() const {
    return SortDD->Items().Count();
}

void TFactsheetSearchArea::FillSortChoices(const std::vector<CString>& titles) {
    // Clearing the list also loses the chosen item, so callers choose the sort again afterwards
    // with ChooseSort.
    SortDD->Items().Clear();
    for (const CString& title : titles)
        SortDD->Items().Add(title.str());
}

// --- the market kind and type ----------------------------------------------------------------

bool TFactsheetSearchArea::KindChosen(MarketKind kind) const {
    switch (kind) {
    case MarketKind::Stocks:
        return StocksButton->Down();
    case MarketKind::Others:
        return OthersButton->Down();
    case MarketKind::Futures:
        break;
    }
    return FuturesButton->Down();
}

MarketKind TFactsheetSearchArea::ChosenKind() const {
    return StocksButton->Down() ? MarketKind::Stocks
                                : (OthersButton->Down() ? MarketKind::Others : MarketKind::Futures);
}

// Any sender other than the Stocks and Futures buttons counts as Others, a null one included.
MarketKind TFactsheetSearchArea::KindOfButton(const TObject* sender) const {
    if (sender == StocksButton) return MarketKind::Stocks;
    if (sender == FuturesButton) return MarketKind::Futures;
    return MarketKind::Others;
}

bool TFactsheetSearchArea::MarketTypesListed() const {
    // The list is empty until ShowKind has run; the panel uses this to decide whether a reused
    // set-up must build its lists first.
    return MarketTypeDD->Items().Count() > 1;
}

void TFactsheetSearchArea::ShowKind(MarketKind kind, bool inactivesShown,
                                    const std::vector<CString>& categories) {
    MarketTypeDD->Items().Clear();
    for (TSpeedButton* b : {FuturesButton, StocksButton, OthersButton})
        b->Font().SetBold(false);
    // Names are added from type 0 upwards, so an item's position in the list equals its market
    // type number.
    for (int i = 0; i < CDbFact::MarketTypeCount; ++i)
        MarketTypeDD->Items().Add(CDbFact::MarketTypeName(CDbFact::TMarketType(i)));
    TSpeedButton* button = kind == MarketKind::Stocks
                               ? StocksButton
                               : (kind == MarketKind::Others ? OthersButton : FuturesButton);
    button->SetDown(true);
    button->Font().SetBold(true);
    ShowFundamentalData->SetVisible(false);
    // If this changes the tick, the panel's inactives handler runs; ResetMarketList calls this
    // method with its ResettingMarketList flag set.
    ShowInactives->SetChecked(inactivesShown);
    CategoryDD->Items().Clear();
    for (const CString& c : categories)
        CategoryDD->Items().Add(c.str());
    CategoryDD->SetItemIndex(0);
    MarketTypeDD->SetDropDownCount(37);
}

void TFactsheetSearchArea::FillTabRows(MarketKind kind) {
    TTabSet* rows[3] = {Tabs1, Tabs2, Tabs3};
    const auto& types = KindTabTypes(kind);
    for (int r = 0; r < 3; ++r) {
        // The selection is dropped while the old tabs still exist. This may raise the tab handler,
        // which is why the panel sets InTabsChange around the call.
        rows[r]->SetTabIndex(-1);
        rows[r]->Tabs().Clear();
        for (int type : types[r]) {
            // The names double "&" for the class library's menus; a tab shows one.
            CString caption = CDbFact::MarketTypeName(CDbFact::TMarketType(type));
            ReplaceAll(caption, "&&", "&");
            rows[r]->Tabs().Add(caption.str());
        }
    }
}

// Selects one tab without clearing the other rows; it relies on FillTabRows having just left them
// all unselected.
void TFactsheetSearchArea::ChooseTab(TabPlace tab) {
    TTabSet* rows[3] = {Tabs1, Tabs2, Tabs3};
    rows[tab.row]->SetTabIndex(tab.index);
}

// Leaves only the sender's row selected, so the three rows act as one set of tabs, and returns the
// market type of the new tab. A sender that is none of the rows is treated as the first row.
int TFactsheetSearchArea::TakeTab(const TObject* sender, int newTab) {
    TTabSet* rows[3] = {Tabs1, Tabs2, Tabs3};
    int row = 0;
    for (int r = 0; r < 3; ++r) {
        if (rows[r] == sender)
            row = r;
        else
            rows[r]->SetTabIndex(-1);
    }
    // A tab's position is looked up in the table that filled the rows: tab 2 of the second row
    // gives types[2] of row 1. An index of -1 or one past the end gives -1.
    const auto& types = KindTabTypes(ChosenKind())[row];
    return newTab >= 0 && newTab < static_cast<int>(types.size()) ? types[newTab] : -1;
}

void TFactsheetSearchArea::RepaintTabRows() {
    for (TTabSet* t : {Tabs1, Tabs2, Tabs3})
        t->Invalidate();
}
