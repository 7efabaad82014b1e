// Symbols with their index qualifiers and apostrophe (and what reaches the stock file), display
// names with their case repaired, exchanges, and the stored close price.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "FactsheetFixture.h"
#include "Util/Text.h"
#include "Util/TextFields.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/ExchangeList.h"
#include "factsheetdb/NameRepairRules.h"

namespace {

TEST(GetSymbol, StockSymbolsAndWhatIsStored) {
    struct Case {
        const char* symbol;
        const char* exchange; // the record's exchange code
        char status;
        bool qualifiers, apostrophe;
        const char* answer;
        const char* stored; // the record's symbol field afterwards (its 20 characters, trimmed)
    } cases[] = {
        {"SPX", "INDEX", 'A', true, true, "SPX-I", "SPX-I"},
        {"SPX-I", "INDEX", 'A', true, true, "SPX-I", "SPX-I"},
        {"SPX-I", "INDEX", 'A', false, true, "SPX", "SPX"},
        {"SPX", "INDEX", 'A', false, true, "SPX", "SPX"},
        {"DJI", "FINDEX", 'A', true, true, "DJI-F", "DJI-F"},
        {"DJI-F", "FINDEX", 'A', false, true, "DJI", "DJI"},
        {"DJI-I", "FINDEX", 'A', false, true, "DJI-I", "DJI-I"}, // -I goes only for code INDEX
        {"ABCDEFGHIJKLMNOPQR", "INDEX", 'A', true, true, "ABCDEFGHIJKLMNOPQR-I", "ABCDEFGHIJKLMNOPQR-I"},
        {"ABCDEFGHIJKLMNOPQRS", "INDEX", 'A', true, true, "ABCDEFGHIJKLMNOPQRS-I", "ABCDEFGHIJKLMNOPQRS"},
        {"ABCDEFGHIJKLMNOPQRST", "INDEX", 'A', true, true, "ABCDEFGHIJKLMNOPQRST-I", "ABCDEFGHIJKLMNOPQRST"},
        {"IBM", "NYSE", 'A', true, true, "IBM", "IBM"},
        {"RY", "TSX", 'A', true, true, "RY", "RY"}, // no exchange suffix
        {"OLD", "NYSE", 'D', true, true, "OLD'", "OLD"},
        {"OLD", "NYSE", 'D', true, false, "OLD", "OLD"},
        {"OLD'", "NYSE", 'D', true, true, "OLD'", "OLD'"},
        {"XAX", "INDEX", 'D', true, true, "XAX-I'", "XAX-I"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + c.exchange + (c.qualifiers ? " on" : " off"));
        FactsheetSuite fs;
        StockRecordSpec& s = fs.stocks[1000];
        s.status = c.status;
        s.symbol = c.symbol;
        s.exchange = c.exchange;
        fs.WriteStocks();
        CDbFact db;
        ASSERT_TRUE(db.Load());
        db.UseIndexSymbolQualifiers = c.qualifiers;
        db.AppendApostropheToDelistedSymbol = c.apostrophe;
        const std::string before = fs.StockRecordBytes(1000);
        EXPECT_EQ(db.GetSymbol({1000, 1, 0}), c.answer);
        const std::string after = fs.StockRecordBytes(1000);
        std::string stored = after.substr(66, 20);
        stored.erase(stored.find_last_not_of(' ') + 1);
        EXPECT_EQ(stored, c.stored);
        if (stored != std::string(c.symbol)) {
            EXPECT_EQ(after.substr(2, 8),
                      (std::string(c.stored) + "        ").substr(0, 8)); // the short copy
        } else {
            EXPECT_EQ(after, before); // nothing written
        }
        // A second call answers the same and writes nothing more.
        fs.PokeStockRecord(1000, 10, "POKED");
        EXPECT_EQ(db.GetSymbol({1000, 1, 0}), c.answer);
        EXPECT_EQ(fs.StockRecordBytes(1000).substr(10, 5), "POKED");
    }
}

TEST(GetSymbol, WriteProtectedFileAnswersWithoutStoring) {
    FactsheetSuite fs;
    fs.stocks[1000].symbol = "SPX";
    fs.stocks[1000].exchange = "INDEX";
    fs.WriteStocks();
    ::chmod(fs.Path("archives/sdbfact2.adm").c_str(), 0444);
    ::chmod(fs.suite.Root().c_str(), 0755);
    const std::string before = fs.StockRecordBytes(1000);
    EXPECT_TRUE(RunAsUnprivilegedUser([&] {
        CDbFact db;
        if (!db.Load()) return false;
        bool ok = db.GetSymbol({1000, 1, 0}) == "SPX-I" && db.GetSymbol({1000, 1, 0}) == "SPX-I";
        return ok && db.FindSymbol("SPX", 1, false) == 1000;
    }));
    EXPECT_EQ(fs.StockRecordBytes(1000), before);
}

TEST(GetSymbol, CommoditySymbolsAndTheApostrophe) {
    struct Case {
        const char* f73;
        const char* f74;
        const char* f24;
        bool apostrophe;
        const char* answer;
    } cases[] = {
        {"1", "1", "19900102", true, "ED'"}, {"1", "", "", true, "ED'"},        {"1", "0", "", true, "ED'"},
        {"1", "0", "19900102", true, "ED"},  {"1", "", "19900102", true, "ED"}, {"0", "1", "", true, "ED"},
        {"", "1", "", true, "ED"},           {"1", "1", "", false, "ED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.f73) + "/" + c.f74 + "/" + c.f24);
        FactsheetSuite fs;
        fs.commodityLines = {
            MakeCommodityLine({{1, "28"}, {2, "ED"}, {24, c.f24}, {73, c.f73}, {74, c.f74}})};
        fs.WriteCommodities();
        CDbFact db;
        ASSERT_TRUE(db.Load());
        db.AppendApostropheToDelistedSymbol = c.apostrophe;
        EXPECT_EQ(db.GetSymbol({28, 0, 0}), c.answer);
    }
    FactsheetSuite fs;
    CDbFact db;
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(db.GetSymbol({0, 0, 0}), "");
    EXPECT_EQ(db.GetSymbol({0, 1, 0}), "");
    EXPECT_EQ(db.GetSymbol({17, 0, 0}), "SP");
}

// Names reaching every word rule and replacement, in many cases and combinations, with the names
// they are shown by (tests/factsheetdb/data/name-repair.txt: stored name, a tab, shown name). The
// file pins what every name shows: a faster repair must show each of them the same.
TEST(GetName, ACorpusOfNamesShowsAsRecorded) {
    const std::string path = std::string(KOVA_SOURCE_DIR) + "/tests/factsheetdb/data/name-repair.txt";
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    std::vector<std::pair<std::string, std::string>> names;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const size_t tab = text.find('\t');
        ASSERT_NE(tab, std::string::npos) << text;
        names.emplace_back(text.substr(0, tab), text.substr(tab + 1));
    }
    std::fclose(f);
    ASSERT_GE(names.size(), 1000u);
    FactsheetSuite fs;
    fs.stocks.clear();
    for (size_t i = 0; i < names.size(); ++i) {
        StockRecordSpec s;
        s.symbol = "N" + std::to_string(i);
        s.name = names[i].first;
        s.startDate = "19900102";
        fs.stocks[1000 + static_cast<int>(i)] = s;
    }
    fs.WriteStocks();
    CDbFact db;
    ASSERT_TRUE(db.Load());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(db.GetName({1000 + static_cast<int>(i), 1, 0}).str(), names[i].second)
            << "stored as \"" << names[i].first << "\"";
}

TEST(GetName, CaseRepair) {
    struct Case {
        const char* stored;
        const char* shown;
    } cases[] = {
        // worked examples
        {"APPLE INC", "Apple Inc"},
        {"IBM CORP", "IBM Corp"},
        {"3M CO", "3M Co"},
        {"AT&T INC", "AT&T Inc"},
        {"ISHARES MSCI EAFE ETF", "iShares MSCI Eafe ETF"},
        {"BANK OF AMERICA CORP", "BANK OF America Corp"},
        {"COCA-COLA CO", "Coca-Cola Co"},
        {"O'NEIL INDS", "O'Neil Industries"},
        // the word table, with the last-word rows
        {"ACME HOLDINGS CP", "ACME Holdings Corp"},
        {"(THE) WIDGET COMPANY", "(The) Widget Company"},
        {"BASF SE", "BASF SE"},
        {"FIRST BK NEW YORK", "First Bank New York"},
        {"TRADE BRD", "Trade Board"},
        {"APACHE EXPLORTN", "Apache Exploration"},
        {"UNITED BNCRP", "United Bancorp"},
        {"SMITH IND", "Smith Industries"},
        {"MICRO IN", "Micro Inc"},
        {"MICRO IN TECH", "Micro IN Tech"},
        {"GLOBAL LTD", "Global Ltd"},
        {"ENERGY ETP", "Energy ETP"},
        {"SHELL L", "Shell Ltd"},
        {"SHELL L X", "Shell L X"},
        {"ALPHA COR", "Alpha Corp"},
        {"ALPHA COR GROUP", "Alpha CoR Group"}, // then " CO" becomes " Co"
        {"alpha inc", "Alpha Inc"},
        // a word that grows is never cut
        {"ABCDEFGHIJ KLMNOPQRST UVWXYZABCD PHRM", "Abcdefghij Klmnopqrst Uvwxyzabcd Pharmaceuticals"},
        // the word rules
        {"AMAZON.COM INC", "AMAZON.COM Inc"},
        {"1ST SOURCE CORP", "1ST Source Corp"},
        {"ALPHA 123ABC", "Alpha 123ABC"},
        {"ABCD EFGH", "ABCD Efgh"},
        {"ABCDE EFGH", "Abcde Efgh"},
        {"ALPHA   BETA", "Alpha Beta"},
        {"ZURICH \xDC"
         "BERSEE",
         "Zurich \xDC"
         "bersee"},
        // the first word upper-cased for index names
        {"ALPHABET - DJ TEST", "ALPHABET - DJ Test"},
        {"Composite Nasdaq", "COMPOSITE NASDAQ"},
        // the replacement kinds: anywhere, not first, start, tested as
        {"JOHN MCRAE HOLDINGS", "JOHN McRae Holdings"},
        {"THE WALT DISNEY CO", "The Walt Disney Co"},
        {"WALT THE DISNEY", "WALT THE Disney"},
        {"ALPHA MID-CAP FUND", "Alpha Mid Cap Fund"},
        {"ALPHA ETFMAX", "Alpha ETFmax"},
        {"ETFMAX FUND", "Etfmax Fund"},
        {"SPDR S&P 500 ETF TRUST", "SPDR S&P 500 ETF Trust"},
        {"FEDEX CORP", "FedEx Corp"},
        // a replacement that makes the text a later one looks for
        {"MCDONALD'S CORP", "McDonald's Corp"},
        {"ALPHA BJ'S CLUB", "Alpha BJ's Club"},
        {"ISHARES Nasdaq BIOTECH", "ISHARES NASDAQ Biotech"},
        // a leading blank leaves the first word at the second place
        {" ACME INC", "Acme Inc"},
    };
    FactsheetSuite fs;
    fs.stocks.clear();
    int n = 1000;
    for (const Case& c : cases) {
        StockRecordSpec s;
        s.symbol = "S" + std::to_string(n);
        s.name = c.stored;
        s.startDate = "19900102";
        fs.stocks[n++] = s;
    }
    fs.WriteStocks();
    CDbFact db;
    ASSERT_TRUE(db.Load());
    n = 1000;
    for (const Case& c : cases)
        EXPECT_EQ(db.GetName({n++, 1, 0}).str(), c.shown) << c.stored;
    // A commodity name stays as stored.
    fs.commodityLines = {"17,SP,CME,S&P 500 INDEX FUTURES", "18,X,CME,mixed case NAME"};
    fs.WriteCommodities();
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(db.GetName({17, 0, 0}), "S&P 500 INDEX FUTURES");
    EXPECT_EQ(db.GetName({18, 0, 0}), "mixed case NAME");
}

// The case repair as its rules read, step by step on whole texts: the name split at blanks
// (repeats merged, a leading or trailing blank making an empty piece), each word by the first row
// of the word table it matches or by the keep-or-mix rules, the first word upper-cased for an
// index name, then every replacement tried in order by a search of the whole text.
std::string RepairedNameByTheRules(std::string_view n) {
    using namespace name_repair;
    std::vector<std::string_view> pieces;
    for (size_t at = 0; at < n.size();) {
        const size_t stop = std::min(n.find(' ', at), n.size());
        pieces.push_back(n.substr(at, stop - at));
        at = stop + 1;
        while (at < n.size() && n[at] == ' ')
            ++at;
    }
    if (!n.empty() && n.back() == ' ') pieces.push_back({});
    const bool upperFirst = n.find(" - DJ ", 1) != std::string_view::npos ||
                            n.find(" - S&P ", 1) != std::string_view::npos ||
                            n.find("Nasd", 1) != std::string_view::npos;
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string_view w = pieces[i];
        if (w.empty()) continue;
        std::string word;
        const WordRule* rule = nullptr;
        for (const WordRule& r : kWordTable)
            if (EqualsNoCase(w, r.word) && (!r.lastOnly || i + 1 == pieces.size())) {
                rule = &r;
                break;
            }
        if (rule)
            word = rule->becomes;
        else if (w.find_first_of("&.", 1) != std::string_view::npos || (i == 0 && w.size() < 5) ||
                 (w[0] >= '0' && w[0] <= '9') || w.size() <= 3)
            word = w;
        else
            for (size_t k = 0; k < w.size(); ++k)
                word += k == 0 || w[k - 1] == '-' || w[k - 1] == '\'' ? UpperChar(w[k]) : FoldChar(w[k]);
        if (i == 0 && upperFirst) word = UpperCase(word);
        out += word + " ";
    }
    while (!out.empty() &&
           (out.back() == 0 || out.back() == 26 || std::isspace(static_cast<unsigned char>(out.back()))))
        out.pop_back();
    for (const Replacement& r : kReplacements) {
        const std::string_view test = r.test.empty() ? std::string_view(r.find) : r.test;
        const size_t at = out.find(test, r.when == When::NotFirst ? 1 : 0);
        if (at == std::string::npos || (r.when == When::Start && at != 0)) continue;
        CString text(out);
        ReplaceAll(text, r.find, r.replace);
        out = text.str();
    }
    return out;
}

// The repair of the program against the rules above: names built of every word of the table and
// every text a replacement looks for, in upper, lower and stored case, at the first, a middle and
// the last place; the index marks at every place of a name; and many random names of those
// pieces with odd blanks, marks and bytes. Text already in the output stays.
TEST(GetName, RepairEqualsTheRulesOverGeneratedNames) {
    using namespace name_repair;
    std::vector<std::string> pieces = {"ALPHA", "beta", "Gamma", "A",    "AB",       "ABC",    "ABCD",
                                       "ABCDE", "123",  "1ST",   "AT&T", "A.B",      "O'NEIL", "COCA-COLA",
                                       "-X",    "'Y",   "(THE)", "X&",   "\xC4PFEL", "TAB\tX", "NUL\x01",
                                       "\x1A",  "DJ",   "S&P",   "-",    "NASD",     "Nasdaq"};
    for (const WordRule& r : kWordTable) {
        pieces.emplace_back(r.word);
        pieces.push_back(FoldCase(r.word));
    }
    for (const Replacement& r : kReplacements) {
        for (std::string_view t : {std::string_view(r.find), r.test}) {
            if (t.empty()) continue;
            const std::string trimmed(Trim(t));
            if (!trimmed.empty()) {
                pieces.push_back(trimmed);
                pieces.push_back(UpperCase(trimmed));
                pieces.push_back(FoldCase(trimmed));
            }
        }
        pieces.push_back(r.replace);
    }
    std::vector<std::string> names = {"", " ", "  ", "A", " A", "A ", "A  B", " - DJ ", " - S&P ", "Nasd"};
    for (const std::string& p : pieces)
        for (const std::string& name : {p, p + " INC", "ALPHA " + p, "ALPHA " + p + " FUND", " " + p, p + " ",
                                        "THE " + p, p + " CO", p + "'S CLUB"})
            names.push_back(name);
    for (const char* mark : {" - DJ ", " - S&P ", "Nasd", "NASD", " - DJ", "- S&P "})
        for (const std::string base : {"ALPHA BETA INC", "X", "ISHARES MSCI ETF"})
            for (size_t at = 0; at <= base.size(); ++at)
                names.push_back(base.substr(0, at) + mark + base.substr(at));
    std::mt19937 random(20261216);
    const char* const blanks[] = {" ", " ", " ", "  ", " - ", "-", "'", " ' ", "."};
    for (int k = 0; k < 40000; ++k) {
        std::string name = random() % 8 == 0 ? " " : "";
        const int words = 1 + static_cast<int>(random() % 6);
        for (int w = 0; w < words; ++w) {
            if (w > 0) name += blanks[random() % std::size(blanks)];
            name += pieces[random() % pieces.size()];
        }
        if (random() % 10 == 0) name += " ";
        names.push_back(name);
    }
    int differences = 0;
    for (const std::string& name : names) {
        std::string shown = "kept|";
        CDbFact::AppendRepairedName(shown, name);
        const std::string expected = "kept|" + RepairedNameByTheRules(name);
        if (shown != expected && ++differences <= 20)
            ADD_FAILURE() << "\"" << name << "\": " << shown << " vs " << expected;
    }
    EXPECT_EQ(differences, 0) << "of " << names.size() << " names";
}

TEST(Exchanges, TextsAndListIndex) {
    FactsheetSuite fs;
    fs.commodityLines = {"17,SP,NYSE MKTS LLC,x", "18,SP,big NYSE MKTS LLC,x", "19,SP,,x", "20,SP,tsx,x"};
    fs.WriteCommodities();
    CDbFact db;
    ASSERT_TRUE(db.Load());
    ExchangeListType exchanges;
    EXPECT_EQ(db.GetExchangeListIndex({20, 0, 0}), -1); // no list loaded yet
    exchanges.ReadOrWrite(true);
    EXPECT_EQ(db.GetExchange({17, 0, 0}), "NYSE American");
    EXPECT_EQ(db.GetExchange({18, 0, 0}), "BIG NYSE MKTS LLC");
    EXPECT_EQ(db.GetExchange({19, 0, 0}), "CASH");
    EXPECT_EQ(db.GetExchange({20, 0, 0}), "TSX");
    EXPECT_EQ(db.GetExchangeListIndex({20, 0, 0}), 2);
    EXPECT_EQ(db.GetExchangeListIndex({1000, 1, 0}), 0);
    EXPECT_EQ(db.GetExchangeListIndex({19, 0, 0}), -1);
}

TEST(StoreStockClose, StoresIntoTheRecordAndNeverGrowsTheFile) {
    FactsheetSuite fs;
    CDbFact db;
    ASSERT_TRUE(db.Load());
    db.StoreStockClose(1000, 12345, false);
    db.StoreStockClose(1000, -7, true);
    const std::string r = fs.StockRecordBytes(1000);
    EXPECT_EQ(r.substr(234, 4), std::string("\x39\x30\x00\x00", 4));
    EXPECT_EQ(r.substr(238, 4), std::string("\xf9\xff\xff\xff", 4));
    const std::string file = fs.suite.ReadFile("archives/sdbfact2.adm");
    db.StoreStockClose(1001, 5, false); // past the end
    db.StoreStockClose(999, 5, false);
    EXPECT_EQ(fs.suite.ReadFile("archives/sdbfact2.adm"), file);
}

TEST(CloseFieldType, FromCode) {
    struct Case {
        const char* code;
        int type;
    } cases[] = {{"", 0}, {"S", 1}, {"s", 1}, {"T", 2}, {"t", 2}, {"A", 3}, {"X", 0}, {"ST", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CloseFieldTypeFromCode(c.code), c.type) << c.code;
    EXPECT_STREQ(CloseFieldTypeName(2), "Last Trade");
    EXPECT_STREQ(CloseFieldTypeName(3), "Last Activity (Trade or Settlement)");
}

} // namespace
