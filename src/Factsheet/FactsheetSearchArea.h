#pragma once
// TFactsheetSearchArea: the search area above the market browser's table. It makes its controls
// (the search box with its clear button, "Begins With" and the sub-search box; the search-by
// buttons and their hint; the category list; the sort and market-type lists; the futures, stocks
// and others buttons; the option boxes; three rows of market-type tabs) and keeps the search text
// and the search-by column. Typing, Enter, "Clear", "Begins With" and the sub-search box start its
// locator timer; when the timer runs out the panel that holds the area searches. The panel handles
// the other controls' changes and does the searching; it asks the area what is shown and chosen
// and has it set its controls up for a kind, a tab or a sort list, never reaching a control.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "FactsheetPanelHost.h"
#include "MarketKinds.h"
#include "Util/CString.h"
#include "ui/ui.h"

class TFactsheetSearchArea {
public:
    // The panel's handlers of the controls whose changes reach beyond the area.
    struct PanelHandlers {
        TNotifyEvent searchByChange;   // a search-by button or the category list
        TNotifyEvent sortChange;       // the sort list
        TNotifyEvent marketTypeChange; // the market-type list
        TNotifyEvent kindChange;       // the futures, stocks and others buttons
        TTabChangeEvent tabsChange;    // a market-type tab
        TNotifyEvent lastPriceInfoClick;
        TNotifyEvent fundamentalDataClick;
        TNotifyEvent inactivesClick;
        // The locator timer ran out: the search text and the search-by column are taken.
        std::function<void()> searchDue;
        // Whether rows of a prior search are kept for a sub-search.
        std::function<bool()> priorResultsKept;
    };

    // Reads the search-by column of the last search from the settings.
    TFactsheetSearchArea();
    TFactsheetSearchArea(const TFactsheetSearchArea&) = delete;
    TFactsheetSearchArea& operator=(const TFactsheetSearchArea&) = delete;

    // Makes the controls on parent; the first call only. The host is told of the clear button and
    // gives the tab rows' width (none: 900).
    void Make(TPanel* parent, TFactsheetPanelHost* host, PanelHandlers handlers);
    // Makes the locator timer, owned by owner (stopped, 3250 ms); the first call only.
    void MakeLocatorTimer(TComponent* owner);
    // The box and its hint shown or not, the search-by button of the settings' column down and in
    // bold (Name for a column no button has), the kind buttons in plain type.
    void ShowSearchByChoice(bool showLocator, bool showMarketTypeControls);

    // --- the locator ---
    void LocatorEditChange(TObject* Sender);
    void LocatorEditKeyPress(TObject* Sender, char& Key);
    void LocatorTimerTimer(TObject* Sender);
    void ClearButtonClick(TObject* Sender);
    void SearchForStartsWithClick(TObject* Sender);
    void UseResultSubSearchClick(TObject* Sender);

    // --- the search-by choice ---
    // The search-by column and hint of the button that is down, also into the settings.
    void TakeSearchByChoice();
    // The same in bold type (the others plain), without the settings; true when sender is one of
    // the search-by buttons.
    bool MarkSearchByChoice(TObject* sender);
    void WriteSearchByColumn() const;
    // The category chosen; empty when none is.
    CString Category() const;
    // Whether sender is the category list.
    bool IsCategoryList(const TObject* sender) const;
    // The category list back at its first item.
    void ChooseFirstCategory();
    // The column searched ("Name", "Symbol", "Exchange", "QRXNum" or "Sector").
    const CString& SearchByColumn() const { return DefaultSearchByColumn; }
    // Whether the search-by button of field (Name, Symbol, Exchange, QRX number, Sector) is down;
    // false for any other field.
    bool SearchesField(int field) const;

    // --- the search text ---
    // The text of the last search taken (when the locator timer ran out, or a box asked for a
    // search); emptied by typing.
    const CString& SearchText() const { return SearchTextTaken; }
    // What the search box holds; empty before the box is made.
    std::string LocatorText() const;
    void SetLocatorText(const std::string& text);
    // The search box in white with black text; in green while a search runs over prior results.
    void ShowLocatorPlain();
    void ShowLocatorSubSearch();
    void StopLocatorTimer();
    // The host's focus to the search box.
    void FocusLocator(TFactsheetPanelHost& host);

    // --- what is shown ---
    bool LastPriceInfoShown() const;
    bool FundamentalDataShown() const;
    bool InactivesShown() const;
    bool SubSearchAllowed() const;
    bool BeginsWith() const;
    // Whether sender is the inactive-markets box.
    bool IsInactivesBox(const TObject* sender) const;
    // The latest-pricing box checked or not (its handler runs as for a click).
    void SetLastPriceInfoShown(bool shown);
    // The same without the handler, for a set-up that lays the table out after it: the handler
    // would lay out the rows shown before and save their columns.
    void SetLastPriceInfoShownQuietly(bool shown);
    // The latest-pricing box enabled at its full width, with no hint.
    void ResetLastPriceInfoBox();
    // The sub-search box as the settings have it (its handler runs as for a click).
    void ReadSubSearchChoice();

    // --- the sort choice ---
    // The sort list's item chosen; -1 for none.
    int SortChoice() const;
    void ChooseSort(int item);
    int SortChoiceCount() const;
    void FillSortChoices(const std::vector<CString>& titles);

    // --- the market kind and type ---
    // Whether the button of kind is down.
    bool KindChosen(factsheet_browser::MarketKind kind) const;
    // Stocks when its button is down, else Others when its button is down, else Futures.
    factsheet_browser::MarketKind ChosenKind() const;
    // The kind a kind button stands for: Stocks and Futures for theirs, Others for any other sender.
    factsheet_browser::MarketKind KindOfButton(const TObject* sender) const;
    // Whether the market-type list has been filled (a showing has set a kind up).
    bool MarketTypesListed() const;
    // The controls set up for kind: the market-type list filled, the kind's button down and in
    // bold (the others plain), the inactive-markets box checked or not (its handler runs), the
    // categories listed with the first chosen.
    void ShowKind(factsheet_browser::MarketKind kind, bool inactivesShown,
                  const std::vector<CString>& categories);
    // The three tab rows refilled with kind's market types, no tab chosen. Each row's handler
    // runs; the panel keeps it from reacting.
    void FillTabRows(factsheet_browser::MarketKind kind);
    void ChooseTab(factsheet_browser::TabPlace tab);
    // A tab of row sender chosen (row 1 when sender is none of them): the other rows lose theirs.
    // Gives the market type of tab newTab on that row for the kind chosen; -1 when there is none.
    int TakeTab(const TObject* sender, int newTab);
    void RepaintTabRows();

private:
    // The tests drive the controls as a user would and look at what they show.
    friend class SearchAreaControls;

    CString SearchTextTaken;
    CString DefaultSearchByColumn;
    TTimer* LocatorTimer = nullptr;
    TLabel* SearchHintLabel = nullptr;
    TEdit* LocatorEdit = nullptr;
    TSpeedButton* LocatorClearButton = nullptr;
    TCheckBox* BeginsWithCheck = nullptr;
    TLabel* SearchByLabel = nullptr;
    TSpeedButton *SearchByName = nullptr, *SearchBySymbol = nullptr, *SearchByExchange = nullptr,
                 *SearchByQrx = nullptr, *SearchBySector = nullptr;
    TLabel* CategoryLabel = nullptr;
    TComboBox* CategoryDD = nullptr;
    TLabel* SortByLabel = nullptr;
    TComboBox* SortDD = nullptr;
    TPanel* MarketTypeCaption = nullptr;
    TComboBox* MarketTypeDD = nullptr;
    TSpeedButton *FuturesButton = nullptr, *StocksButton = nullptr, *OthersButton = nullptr;
    TCheckBox* ShowLastPriceInfo = nullptr;
    TCheckBox* ShowFundamentalData = nullptr;
    TCheckBox* ShowInactives = nullptr;
    TCheckBox* UseResultSubSearch = nullptr;
    TTabSet* Tabs1 = nullptr;
    TTabSet* Tabs2 = nullptr;
    TTabSet* Tabs3 = nullptr;

    // The search-by buttons in the order of the columns they search.
    std::array<TSpeedButton*, 5> SearchByButtons() const;
    // The search-by column and hint of the first button that is down; its index, -1 for none.
    int ChooseDownButton();
    // The locator timer restarted to run out after ms.
    void SearchAfter(int ms);
    void MakeLocator(TPanel* p, TFactsheetPanelHost* host);
    void MakeSearchBy(TPanel* p);
    void MakeListsAndKinds(TPanel* p);
    void MakeOptionBoxes(TPanel* p);
    void MakeTabRows(TPanel* p, TFactsheetPanelHost* host);

    PanelHandlers handlers_;
};
