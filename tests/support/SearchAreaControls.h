#pragma once
// The controls of the factsheet panel's search area, for the tests that drive them as a user would
// (ui/testing's input, or a control's own setters where a test stands in for the user) and look
// at what they show. The area's own code reaches them; the panel asks the area.
#include "Factsheet/FactsheetSearchArea.h"

class SearchAreaControls {
public:
    explicit SearchAreaControls(const TFactsheetSearchArea& a)
        : LocatorTimer(a.LocatorTimer), SearchHintLabel(a.SearchHintLabel), LocatorEdit(a.LocatorEdit),
          SearchBySymbol(a.SearchBySymbol), SearchByExchange(a.SearchByExchange), CategoryDD(a.CategoryDD),
          SortDD(a.SortDD), FuturesButton(a.FuturesButton), StocksButton(a.StocksButton),
          OthersButton(a.OthersButton), ShowLastPriceInfo(a.ShowLastPriceInfo),
          ShowInactives(a.ShowInactives), Tabs1(a.Tabs1), Tabs2(a.Tabs2), Tabs3(a.Tabs3) {}
    TTimer* const LocatorTimer;
    TLabel* const SearchHintLabel;
    TEdit* const LocatorEdit;
    TSpeedButton* const SearchBySymbol;
    TSpeedButton* const SearchByExchange;
    TComboBox* const CategoryDD;
    TComboBox* const SortDD;
    TSpeedButton* const FuturesButton;
    TSpeedButton* const StocksButton;
    TSpeedButton* const OthersButton;
    TCheckBox* const ShowLastPriceInfo;
    TCheckBox* const ShowInactives;
    TTabSet* const Tabs1;
    TTabSet* const Tabs2;
    TTabSet* const Tabs3;
};
