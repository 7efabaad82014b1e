// The texts of a row's cells read from the row's market once (the export's path) against the texts
// read cell by cell, every field of every market of both sides, byte for byte.
#include <gtest/gtest.h>

#include <random>

#include "BrowserFixture.h"
#include "Factsheet/CellText.h"
#include "Factsheet/FactLookups.h"
#include "Util/Errors.h"
#include "Util/PriceConversion.h"
#include "Util/Settings.h"
#include "factsheetdb/FactField.h"
#include "platform/Files.h"

namespace {

using namespace factsheet_browser;

// The text of a cell as the table showed it before rows were read once: every piece through the
// factsheet's per-market look-ups, each reading the market afresh.
CString CellByCell(CDbFact& db, const MarketIdType& id, int field, const PriceCellText& prices) {
    if (prices && (field == 23 || field == 79 || field == 80)) return prices(id, field);
    switch (field) {
    case 2:
        return db.GetSymbol(id);
    case 3: {
        CString x = db.GetExchange(id);
        x.MakeUpper();
        return x;
    }
    case 4:
        return db.GetName(id);
    case 15: {
        if (LeadingInt(db.GetFact(id, fact::OptionStartDate).c_str()) <= 0) return CString();
        const CString t = db.GetFact(id, fact::OptDivPlus);
        return t.IsEmpty() ? CString("0") : t;
    }
    case 17:
        return db.GetCurrency(id);
    case 19:
    case 59:
        if (id.IsStock == 1) return CString();
        switch (LeadingInt(db.GetFact(id, fact::VolOiCurrentKind).c_str())) {
        case 0:
            return "Lag";
        case 1:
            return "Vol";
        case 3:
            return "Vol/OI";
        default:
            return CString();
        }
    case 28:
        return db.GetSectorName(id);
    case 29:
        return db.GetSectorIndustryName(id);
    case 35:
    case 36: {
        const CString t = db.GetFact(id, field);
        if (t[0] == '.') return t;
        return FormatThousands(LeadingDouble(t.c_str()), 0) + " K";
    }
    case 41: {
        const CString stored = db.GetFact(id, fact::DividendGrowth);
        CString t = LeadingDouble(stored.c_str()) == 0.0 ? CString("0.000") : stored;
        const int dot = t.Find('.');
        if (dot >= 0) t = t.Left(dot + 3);
        return t + "%";
    }
    case 44: {
        const CString stored = db.GetFact(id, fact::DividendYield);
        return (LeadingDouble(stored.c_str()) == 0.0 ? CString("0.00") : stored) + "%";
    }
    case 80:
        return CString();
    case 82:
        return CloseFieldTypeName(CloseFieldTypeFromCode(db.GetFact(id, fact::CloseFieldType).c_str()));
    case 86:
        return SecurityTypeDescription(db, db.GetFact(id, fact::Category));
    default:
        return db.GetFact(id, field);
    }
}

// A text of the given length from bytes that matter to the texts: blanks, NULs, tabs, line ends,
// commas, quotes, apostrophes, dots, digits, both cases, 8-bit bytes, and pieces the name repair
// looks for.
std::string RandomText(std::mt19937& rng, size_t maxLength) {
    static const char* const kPieces[] = {
        "NEW ", " CO",  " CO.",    "'S ", "INC", "IN", "L",    "COR", "ISHARES", " - DJ ", " - S&P ", "Nasd",
        "ETF",  " Etf", "MIDCAP ", "A&B", "X.Y", "3M", "THE ", "SpA", "-",       "'",      " ",       "  "};
    static const char kBytes[] = {' ', '\0', '\t', '\r', '\n',   ',',    '"',    '\'',   '.', '0', '5', '9',
                                  'a', 'Z',  'q',  'M',  '\x1a', '\x80', '\xe9', '\xff', '-', '&', '+'};
    std::string s;
    const size_t length = rng() % (maxLength + 1);
    while (s.size() < length) {
        if (rng() % 3 == 0)
            s += kPieces[rng() % std::size(kPieces)];
        else
            s += kBytes[rng() % sizeof kBytes];
    }
    s.resize(length);
    return s;
}

StockRecordSpec RandomStock(std::mt19937& rng) {
    static const char* const kExchanges[] = {"NYSE", "NASDAQ", "OTC", "INDEX", "FINDEX", "TSX", "", "nyse"};
    static const char* const kCategories[] = {"CS", "ETF", "ETFX", "mf", "", "RET"};
    static const char* const kDates[] = {"", "19900102", "00000000", "2026121", "abc"};
    StockRecordSpec s;
    s.status = "AADF "[rng() % 5];
    s.symbol = rng() % 4 ? "R" + std::to_string(rng() % 1000) : RandomText(rng, 20);
    s.name = RandomText(rng, 40);
    s.exchange = rng() % 5 ? kExchanges[rng() % std::size(kExchanges)] : RandomText(rng, 6);
    s.category = kCategories[rng() % std::size(kCategories)];
    s.currency = rng() % 2 ? "USD" : "";
    s.exchangeDetail = rng() % 3 ? "" : (rng() % 2 ? "NQ" : "nq");
    s.cvf = std::to_string(rng() % 12);
    s.startDate = kDates[rng() % std::size(kDates)];
    s.lastDate = kDates[rng() % std::size(kDates)];
    s.optionStartDate = kDates[rng() % std::size(kDates)];
    s.oldSector = rng() % 2 ? "10" : "";
    s.oldIndustry = rng() % 2 ? "05" : "";
    s.newSector = rng() % 2 ? "101" : "";
    s.newIndustry = rng() % 2 ? "020" : "";
    s.etfSectorCode = rng() % 2 ? std::to_string(rng() % 5) : "";
    s.shares = rng() % 2 ? double(rng() % 100000000) : 0.0;
    s.hasLatestClose = rng() % 2;
    s.latestClose = int32_t(rng() % 100000) - 1000;
    s.hasPreviousClose = rng() % 2;
    s.previousClose = int32_t(rng() % 3) == 0 ? 0 : int32_t(rng() % 100000);
    s.hasVolume = rng() % 2;
    s.volume = int32_t(rng() % 1000000);
    s.hasEnterpriseValue = rng() % 2;
    s.enterpriseValue = float(rng() % 100000) / 7.0f;
    for (const int at : {134, 146, 150, 174, 186, 190, 214, 218, 222})
        if (rng() % 2) s.floats[at] = float(int(rng() % 200000) - 100000) / 37.0f;
    return s;
}

// Stocks the look-ups treat each in their own way, then random ones: index qualifiers (stored on
// first reading), a currency taken from the exchange list (stored) or "USD", an ETF whose sector is
// guessed (stored), exchange details, inactive and free records and gaps, and odd names.
void AddStocks(BrowserFacts& f) {
    StockRecordSpec index = Stock("SPX", "S&P 500 INDEX", "INDEX", "IDX");
    f.fs.stocks[1006] = index;
    index.symbol = "NDX-I";
    f.fs.stocks[1007] = index;
    f.fs.stocks[1008] = Stock("FTX", "FUTURES INDEX", "FINDEX", "IDX");
    StockRecordSpec listed = Stock("RY", "ROYAL BANK OF CANADA", "TSX", "CS");
    listed.currency = "";
    f.fs.stocks[1009] = listed;
    listed.exchange = "XYZ";
    f.fs.stocks[1010] = listed;
    StockRecordSpec etf = Stock("XLE", "ENERGY SELECT SECTOR SPDR ETF", "NYSE", "ETF");
    f.fs.stocks[1011] = etf;
    etf.etfSectorCode = "2";
    f.fs.stocks[1012] = etf;
    StockRecordSpec detail = Stock("MSFT", "MICROSOFT CP", "NYSE", "CS");
    detail.exchangeDetail = "nq";
    f.fs.stocks[1013] = detail;
    detail.exchange = "OTC";
    detail.exchangeDetail = "ZZ";
    f.fs.stocks[1014] = detail;
    StockRecordSpec full = Stock("XOM", "THE EXXON MOBIL CO. (THE) - DJ ENERGY", "NYSE", "CS");
    full.oldSector = "10";
    full.oldIndustry = "05";
    full.newSector = "101";
    full.newIndustry = "020";
    full.shares = 4123456789.0;
    full.hasLatestClose = full.hasPreviousClose = full.hasVolume = full.hasEnterpriseValue = true;
    full.latestClose = 10550;
    full.previousClose = 10000;
    full.volume = 123456;
    full.enterpriseValue = 456789.5f;
    full.optionStartDate = "20000103";
    full.floats = {{134, 8.125f}, {162, -0.0625f}, {174, 3.5f}, {218, 1.0f}};
    f.fs.stocks[1015] = full;
    f.fs.stocks[1016] = Stock("DEAD", "DELISTED HOLDINGS, INC.", "NASDAQ", "CS", 'D');
    StockRecordSpec undated = Stock("ND", "NO DATES", "NYSE", "CS");
    undated.startDate = "";
    f.fs.stocks[1017] = undated;
    f.fs.stocks[1018] = Stock("FREE", "FREE RECORD", "NYSE", "CS", 'F');
    // 1019 and 1020 are free records between the stocks.
    std::mt19937 rng(20261216);
    for (int n = 1021; n < 1021 + 300; ++n)
        f.fs.stocks[n] = RandomStock(rng);
}

std::vector<MarketIdType> Markets(const BrowserFacts& f) {
    std::vector<MarketIdType> ids;
    for (const auto& [n, stock] : f.fs.stocks)
        ids.emplace_back(n, 1, 0);
    for (const int n : {1019, 1020, 5000, 999, 0, -1})
        ids.emplace_back(n, 1, 0);
    for (int n = 0; n <= 12; ++n)
        ids.emplace_back(n, 0, 0);
    for (const int n : {2001, 2004, 99999})
        ids.emplace_back(n, 0, 0);
    return ids;
}

struct Variant {
    bool newCodes, lastPrice, prices;
};

// How the texts are read: cell by cell, a row object per market, or one row object moved from
// market to market (as the export reads its rows).
enum class Path { CellByCell, RowAtOnce, OneRowObject };

// Every field of every market, in one order, through one path on a fresh copy of the suite; the
// texts and the stock file as the readings left it.
std::vector<std::string> AllTexts(const Variant& v, Path path, std::string& stockFile) {
    BrowserFacts f;
    f.fs.commodityLines.push_back(
        Commodity(11, "BZ", "NYMEX", "Brent, Crude\tOil", "Energy",
                  {{15, ""}, {24, "20100104"}, {59, "3"}, {82, "t"}, {41, "-2.71828"}}));
    f.fs.commodityLines.push_back(
        Commodity(12, "", "", "", "", {{35, ".5"}, {44, "abc"}, {59, "2"}, {86, "cs"}}));
    AddStocks(f);
    f.fs.WriteAll();
    f.db = std::make_unique<CDbFact>();
    f.db->Load();
    f.db->UseNewSectorIndustryCodes = v.newCodes;
    GlobalSettings->SetIncludeLastPrice(v.lastPrice);
    PriceCellText prices;
    if (v.prices)
        prices = [](const MarketIdType& id, int field) {
            return CString("P") + LongToCString(id.number) + "." + LongToCString(field);
        };
    std::vector<std::string> texts;
    MarketRowTexts moved(*f.db, MarketIdType());
    for (const MarketIdType& id : Markets(f)) {
        MarketRowTexts own(*f.db, id);
        moved.MoveTo(id);
        MarketRowTexts& row = path == Path::OneRowObject ? moved : own;
        for (int field = 0; field < CDbFact::kFieldCount + 2; ++field) {
            std::string text = "<";
            if (path == Path::CellByCell)
                text += CellByCell(*f.db, id, field, prices).str();
            else
                AppendFieldDisplayText(text, row, field, prices);
            texts.push_back(std::to_string(id.IsStock) + "/" + std::to_string(id.number) + "/" +
                            std::to_string(field) + ": " + text);
        }
    }
    EXPECT_EQ(platform::ReadWholeFile(f.fs.Path("archives/sdbfact2.adm"), stockFile), 0);
    GlobalSettings->SetIncludeLastPrice(false);
    return texts;
}

TEST(RowTexts, EqualTheCellByCellTextsForEveryFieldAndMarket) {
    for (const Variant v : {Variant{false, false, false}, Variant{true, true, false},
                            Variant{false, true, true}, Variant{true, false, true}}) {
        SCOPED_TRACE(testing::Message() << "new codes " << v.newCodes << ", last price " << v.lastPrice
                                        << ", prices " << v.prices);
        std::string fileByCell;
        const std::vector<std::string> byCell = AllTexts(v, Path::CellByCell, fileByCell);
        for (const Path path : {Path::RowAtOnce, Path::OneRowObject}) {
            SCOPED_TRACE(path == Path::RowAtOnce ? "a row object per market" : "one row object");
            std::string fileByRow;
            const std::vector<std::string> byRow = AllTexts(v, path, fileByRow);
            ASSERT_EQ(byRow.size(), byCell.size());
            int differences = 0;
            for (size_t i = 0; i < byRow.size() && differences < 20; ++i)
                if (byRow[i] != byCell[i]) {
                    ++differences;
                    ADD_FAILURE() << "row at once " << byRow[i] << "\ncell by cell " << byCell[i];
                }
            // The stores some readings make (qualifiers, currencies, ETF sectors) are the same.
            EXPECT_TRUE(fileByRow == fileByCell);
        }
    }
}

} // namespace
