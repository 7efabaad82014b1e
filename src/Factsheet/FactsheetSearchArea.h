#pragma once
// TFactsheetSearchArea: the search area above the market browser's table. It makes its controls
// (the search box with its clear button, "Begins With" and the sub-search box; the search-by
// buttons and their hint; the category list; the sort and market-type lists; the futures, stocks
// and others buttons; the option boxes; three rows of market-type tabs) and keeps the search text
// and the search-by column. Typing, Enter, "Clear", "Begins With" and the sub-search box start its
// locator timer; when the timer runs out the panel that holds the area searches. The panel handles
// the other controls and does the searching.
#include <array>
#include <functional>

#include "FactsheetPanelHost.h"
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

    CString SearchText;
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

private:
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
