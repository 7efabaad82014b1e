/*
 * Builds a small factsheet on disk and loads it into a CDbFact. The constructor swaps the default
 * commodities and stocks of fs for its own, writes the files and only then loads them. Tests can
 * edit those lists and call Reload, which loads into the same CDbFact object.
 */
#include "BrowserFixture.h"

std::string Commodity(int n, const std::string& symbol, const std::string& exchange, const std::string& name,
                      const std::string& category, std::map<int, std::string> more) {
    // The caller's fields arrive in a copy of the map; 1 to 4 and 81 are overwritten whatever it
    // passed.
    more[1] = std::to_string(n);
    more[2] = symbol;
    more[3] = exchange;
    more[4] = name;
    // Presence counts, not content: {5, ""} for GC stays empty, while EURUSD, which passes no
    // field 5, gets "2".
    if (!more.count(5)) more[5] = "2";
    if (!more.count(18)) more[18] = "19900102";
    more[81] = category;
    return MakeCommodityLine(more);
}

StockRecordSpec Stock(const std::string& symbol, const std::string& name, const std::string& exchange,
                      const std::string& category, char status) {
    StockRecordSpec s;
    s.status = status;
    s.symbol = symbol;
    s.name = name;
    s.exchange = exchange;
    s.category = category;
    s.currency = "USD";
    s.startDate = "19900102";
    s.lastDate = "20261211";
    return s;
}

BrowserFacts::BrowserFacts() {
    fs.commodityLines = {
        Commodity(1, "CL", "NYMEX", "Crude Oil", "Energy", {{59, "1"}}),
        Commodity(2, "GC", "COMEX", "Gold", "Metals", {{5, ""}}),
        Commodity(3, "SI", "COMEX", "Silver", "metals", {{5, "-3"}}),
        Commodity(4, "ES", "CME", "E-mini S&P 500", "Indexes", {{5, "8"}}),
        Commodity(5, "OA'", "CBOT", "Old Oats (inactive)", "Grains", {{18, ""}}),
        Commodity(6, "EURUSD", "CASH", "Euro Dollar Spot", "FOREX"),
        Commodity(7, "CA", "LME", "Copper", "METALS"),
        Commodity(8, "C", "CBOT", "Corn", "Grains", {{24, "19850101"}, {15, ""}}),
        Commodity(9, "W", "CBOT", "Wheat", "Grains", {{15, "7"}}),
        Commodity(10, "COT1", "COT", "Commitments of Traders", "COT"),
        Commodity(2001, "GDP", "ECON", "Gross Domestic Product", "Economics"),
        Commodity(2002, "ZN", "LME", "Zinc Cash", "METALS"),
        Commodity(2003, "EURGBP", "CASH", "Euro Sterling", "FOREX"),
        Commodity(2004, "TB3", "USGOV", "Three Month Bill", "Govt Rates"),
    };
    fs.stocks.clear();
    fs.stocks[1000] = Stock("IBM", "INTL BUSINESS MACHINES", "NYSE", "CS");
    fs.stocks[1001] = Stock("AAPL", "APPLE INC", "NASDAQ", "CS");
    fs.stocks[1002] = Stock("SPY", "SPDR S&P 500 ETF", "NYSE", "ETF");
    fs.stocks[1003] = Stock("O", "REALTY INCOME", "NYSE", "RET");
    fs.stocks[1004] = Stock("ENRN", "ENRON CORP", "NYSE", "CS", 'D');
    fs.stocks[1005] = Stock("VFIAX", "VANGUARD 500 INDEX", "MUTUAL", "mf");
    fs.WriteAll();
    // Must follow WriteAll, which writes a securitytypes.adm holding only CS, and precede Load.
    fs.WriteTable("securitytypes.adm",
                  {"ALL,All Security Types", "CS,Common Stock", "ETF,Exchange Traded Fund", "MF,Mutual Fund",
                   "RET,Real Estate Trust"});
    db = std::make_unique<CDbFact>();
    db->Load();
}

BrowserFacts::~BrowserFacts() {
    // The body runs before members are destroyed, so db goes while fs still exists.
    db.reset();
    DbFact = nullptr;
}

// Only these two files are rewritten; a changed exchange list needs fs.WriteExchanges first.
void BrowserFacts::Reload() {
    fs.WriteCommodities();
    fs.WriteStocks();
    db->Load();
}
