/*
 * Writes known markets into a temporary suite and loads them back, so the wizard's tests start
 * from fixed data. WizardMarkets fills fs with futures, stocks and exchanges, and the order
 * matters: the records are set, then written along with the group tables, and only then read into
 * db and exchanges. DemoWizardSuite does the same with the demo suite's files, after starting the
 * settings.
 */
#include "WizardMarkets.h"

#include <cstring>
#include <stdexcept>

#include "demo/DemoSuite.h"
#include "factsheetdb/FactsheetWriters.h"

namespace {

// A futures-side market with a start date unless start is empty (such a market never qualifies).
std::string Future(int number, const std::string& symbol, const std::string& exchange,
                   const std::string& group, const std::string& start = "19900102",
                   const std::string& optionStart = "") {
    // Each pair is a field number and its text. An empty start or optionStart is still passed on,
    // as an empty field.
    return MakeCommodityLine({{1, std::to_string(number)},
                              {2, symbol},
                              {3, exchange},
                              {4, symbol + " futures"},
                              {5, "2"},
                              {18, start},
                              {19, group},
                              {24, optionStart},
                              {31, "FUT"},
                              {81, "FUTURES"}});
}

StockRecordSpec Stock(const std::string& symbol, const std::string& exchange, const std::string& sector,
                      const std::string& industry, const std::string& category = "CS") {
    StockRecordSpec s;
    s.symbol = symbol;
    s.name = symbol + " INC";
    s.exchange = exchange;
    s.category = category;
    s.startDate = "19900102";
    s.currency = "USD";
    s.oldSector = sector;
    s.oldIndustry = industry;
    return s;
}

} // namespace

ExchangeListElement WizardMarkets::Exchange(const std::string& name, const std::string& longName,
                                            const std::string& currency, unsigned lists) {
    ExchangeListElement e = MakeExchange(name, currency, longName);
    // Clearing the first character makes the long name empty whatever MakeExchange put there.
    if (longName.empty()) e.LongName[0] = 0;
    // lists is a set of bits, one flag for each: Stocks | Options sets Flag2 and Flag3 and leaves
    // Flag1 false.
    e.Flag1 = (lists & Futures) != 0;
    e.Flag2 = (lists & Stocks) != 0;
    e.Flag3 = (lists & Options) != 0;
    return e;
}

WizardMarkets::WizardMarkets() {
    // ES and NQ name the same group in different case, and C and OA share the group Corn, but OA
    // has no start date.
    fs.commodityLines = {
        Future(1, "ES", "CME", "IX|US", "19970909", "19970909"),
        Future(2, "NQ", "CME", "ix|us"),
        Future(3, "C", "CBOT", "AG|GR|CORN"),
        Future(4, "LC", "CME", "AG|LV"),
        Future(5, "CL", "NYMEX", "EN"),
        Future(6, "OA", "CBOT", "AG|GR|CORN", ""),
        // A market of no futures group.
        Future(7, "ZZ", "NYMEX", ""),
    };
    // The keys are the stock numbers that the option dates below refer to. The fund and the two
    // indexes have neither sector nor industry.
    fs.stocks[1000] = Stock("IBM", "NYSE", "45", "10");
    fs.stocks[1001] = Stock("AAPL", "NASDAQ", "45", "20");
    fs.stocks[1002] = Stock("XOM", "NYSE", "10", "10");
    fs.stocks[1003] = Stock("JPM", "NYSE", "40", "10");
    fs.stocks[1004] = Stock("VFIAX", "MUTUAL", "", "", "MF");
    fs.stocks[1005] = Stock("SPX", "INDEX", "", "", "IX");
    fs.stocks[1006] = Stock("N225", "FINDEX", "", "", "IX");
    // Options on Apple and on the S&P 500 index; on the futures side, options on ES.
    fs.stocks[1001].optionStartDate = "19900102";
    fs.stocks[1005].optionStartDate = "19900102";
    // The Options bit goes with the markets that have an option date: AAPL on NASDAQ, SPX on INDEX
    // and ES on CME. CBOT stands twice, and only its first entry has a long name.
    fs.exchanges = {
        Exchange("NYSE", "New York Stock Exchange", "USD", Stocks),
        Exchange("NASDAQ", "Nasdaq Stock Market", "USD", Stocks | Options),
        Exchange("MUTUAL", "Mutual Funds", "USD", Stocks),
        Exchange("INDEX", "North American Indexes", "USD", Stocks | Options),
        Exchange("FINDEX", "World Indexes", "", Stocks),
        Exchange("CME", "Chicago Mercantile Exchange", "USD", Futures | Options),
        Exchange("CBOT", "Chicago Board of Trade", "USD", Futures),
        Exchange("NYMEX", "New York Mercantile Exchange", "USD", Futures),
        // Lists futures, but no market of the factsheet trades there.
        Exchange("LIFFE", "London International Financial Futures Exchange", "GBP", Futures),
        // Without a long name an exchange is never offered.
        Exchange("CBOT", "", "USD", Futures | Stocks | Options),
    };
    fs.WriteAll();
    // Sectors (code NN00) before their groups; the Media group's sector has no line of its own.
    fs.WriteTable("Indgroup.adm",
                  {"10,00,\"Energy\"", "10,10,\"Energy Equipment\"", "40,00,\"Financials\"",
                   "40,10,\"Banks\"", "45,00,\"Information Technology\"", "45,10,\"Software & Services\"",
                   "45,20,\"Technology Hardware\"", "50,10,\"Media\"", "55,00,\"Utilities\""});
    // A code spells out its path from the widest group down, so AG|GR|CORN lies under AG|GR, which
    // lies under AG.
    fs.WriteTable("Cmdgroup.adm", {"AG,Agriculture", "AG|GR,Grains", "AG|GR|CORN,Corn", "AG|LV,Livestock",
                                   "EN,Energy", "IX,Stock Indexes", "IX|US,US Stock Indexes"});
    // Loading comes last, since db would not see files written after it.
    db.Load();
    exchanges.ReadOrWrite(true);
}

void WizardMarkets::ReloadExchanges() {
    // Only the exchanges are written and read again. Later changes to the stocks or commodity
    // lines in fs do not reach db this way.
    fs.WriteExchanges();
    exchanges.ReadOrWrite(true);
}

DemoWizardSuite::DemoWizardSuite() {
    suite.StartSettings();
    std::string error;
    // A failed write becomes an exception, so no test goes on to load a suite that is only partly
    // there.
    if (!WriteDemoSuite(suite.SuiteDir(), &error)) throw std::runtime_error(error);
    db.Load();
    exchanges.ReadOrWrite(true);
}
