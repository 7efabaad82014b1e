#pragma once
// A small factsheet for the browser's tests: a dozen futures and others, six stocks, security types
// with an all-types entry. Loaded into a CDbFact that DbFact points at while the fixture lives.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FactsheetFixture.h"
#include "factsheetdb/DbFact.h"

// Readable failure messages for texts.
inline void PrintTo(const CString& s, std::ostream* os) {
    *os << '"' << s.str() << '"';
}

struct BrowserFacts {
    BrowserFacts();
    ~BrowserFacts();
    // Writes the files again and reloads (after a change to commodityLines or stocks).
    void Reload();

    FactsheetSuite fs;
    std::unique_ptr<CDbFact> db;
};

// A commodity line: number, symbol, exchange, name, futures category, and further fields.
std::string Commodity(int n, const std::string& symbol, const std::string& exchange, const std::string& name,
                      const std::string& category, std::map<int, std::string> more = {});

// A stock record: symbol, name, exchange, security type, status ('A' active), USD, listed from
// 1990 to 2026.
StockRecordSpec Stock(const std::string& symbol, const std::string& name, const std::string& exchange,
                      const std::string& category, char status = 'A');

// The market numbers of the shown rows, in shown order.
template <typename List> std::vector<int> ShownNumbers(const List& list) {
    std::vector<int> v;
    for (int i = 0; i < list.ShownCount(); ++i)
        v.push_back(list.Shown(i)->Id.number);
    return v;
}
