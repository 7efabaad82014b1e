#pragma once
// A small factsheet for the data-series wizard's narrowing pages: a dozen markets on both sides
// spread over a few exchanges, stock sectors and industry groups, and futures groups of one to
// three levels, loaded into a factsheet and an exchange list of their own.
#include <string>

#include "FactsheetFixture.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/ExchangeList.h"

class WizardMarkets {
public:
    // The exchanges' listing flags (the first three flag words).
    enum Lists : unsigned { Futures = 1, Stocks = 2, Options = 4 };

    // Writes the factsheet files and loads them and the exchange list.
    WizardMarkets();

    // Writes the exchange list again and reloads it (after changing fs.exchanges).
    void ReloadExchanges();

    static ExchangeListElement Exchange(const std::string& name, const std::string& longName,
                                        const std::string& currency, unsigned lists);

    FactsheetSuite fs;
    CDbFact db;
    ExchangeListType exchanges;
};

// The demo suite, loaded the same way, for looking at the pages as a user would.
class DemoWizardSuite {
public:
    DemoWizardSuite();
    TempSuite suite;
    CDbFact db;
    ExchangeListType exchanges;
};
