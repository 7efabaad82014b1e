#pragma once
// A small factsheet for typed symbols: stocks and futures whose symbols exercise the variants the
// symbol resolution tries (a delisted stock, index qualifiers, a symbol of digits, an inactive
// future stored with an apostrophe, a future whose symbol carries a qualifier).
#include <memory>
#include <string>
#include <vector>

#include "FactsheetFixture.h"
#include "WizardMarkets.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/ExchangeList.h"
#include "factsheetdb/FactsheetWriters.h"

namespace symbol_markets {

inline std::string Future(int n, const std::string& symbol, const std::string& name,
                          const std::string& start = "19900102") {
    return MakeCommodityLine({{1, std::to_string(n)},
                              {2, symbol},
                              {3, "CME"},
                              {4, name},
                              {5, "2"},
                              {18, start},
                              {19, "IX"},
                              {31, "FUT"},
                              {81, "Indexes"}});
}

inline StockRecordSpec Stock(const std::string& symbol, const std::string& name, char status = 'A') {
    StockRecordSpec s;
    s.status = status;
    s.symbol = symbol;
    s.name = name;
    s.exchange = "NYSE";
    s.category = "CS";
    s.currency = "USD";
    s.startDate = "19900102";
    s.lastDate = "20261211";
    return s;
}

} // namespace symbol_markets

// Markets by number: stocks 1000 IBM, 1001 AAPL, 1002 XOM, 1003 OLD (delisted), 1004 SPX-I,
// 1005 NDX-L, 1006 NDX-F, 1007 "123", 1008 3M, all on NYSE; futures 1 ES, 2 NQ, 3 YM, 4 GC-I,
// 5 OA' (inactive), all on CME in one futures group.
struct SymbolMarkets {
    SymbolMarkets() {
        using namespace symbol_markets;
        fs.commodityLines = {Future(1, "ES", "E-mini S&P 500"), Future(2, "NQ", "E-mini Nasdaq 100"),
                             Future(3, "YM", "E-mini Dow"), Future(4, "GC-I", "Gold Index"),
                             Future(5, "OA'", "Old Oats (inactive)", "")};
        fs.stocks.clear();
        fs.stocks[1000] = Stock("IBM", "INTL BUSINESS MACHINES");
        fs.stocks[1001] = Stock("AAPL", "APPLE INC");
        fs.stocks[1002] = Stock("XOM", "EXXON MOBIL");
        fs.stocks[1003] = Stock("OLD", "OLD DELISTED CORP", 'D');
        fs.stocks[1004] = Stock("SPX-I", "S&P 500 INDEX");
        fs.stocks[1005] = Stock("NDX-L", "NASDAQ 100 LEVEL");
        fs.stocks[1006] = Stock("NDX-F", "NASDAQ 100 FOREIGN");
        fs.stocks[1007] = Stock("123", "ONE TWO THREE INC");
        fs.stocks[1008] = Stock("3M", "3M CO");
        // The list file holds at least five; only CME lists futures traded here.
        using X = WizardMarkets;
        fs.exchanges = {
            X::Exchange("NYSE", "New York Stock Exchange", "USD", X::Stocks),
            X::Exchange("NASDAQ", "Nasdaq Stock Market", "USD", X::Stocks),
            X::Exchange("CME", "Chicago Mercantile Exchange", "USD", X::Futures),
            X::Exchange("CBOT", "Chicago Board of Trade", "USD", X::Futures),
            X::Exchange("LIFFE", "London International Financial Futures Exchange", "GBP", X::Futures)};
        fs.WriteAll();
        exchanges.ReadOrWrite(true);
        fs.WriteTable("securitytypes.adm", {"ALL,All Security Types", "CS,Common Stock"});
        db = std::make_unique<CDbFact>();
        db->Load();
    }
    ~SymbolMarkets() {
        db.reset();
        DbFact = nullptr;
    }
    FactsheetSuite fs;
    ExchangeListType exchanges;
    std::unique_ptr<CDbFact> db;
};

template <typename T> std::vector<T> Items(const ScalingList<T>& list) {
    std::vector<T> v;
    for (int i = 0; i < list.GetCount(); ++i)
        v.push_back(list[i]);
    return v;
}

inline std::vector<std::string> Texts(const ScalingList<CString>& list) {
    std::vector<std::string> v;
    for (int i = 0; i < list.GetCount(); ++i)
        v.push_back(list[i].str());
    return v;
}
