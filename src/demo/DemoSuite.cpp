// The demo suite's market facts and the code that writes them.
#include "DemoSuite.h"

#include <cstring>

#include "factsheetdb/ExchListFile.h"
#include "factsheetdb/FactsheetWriters.h"
#include "platform/Paths.h"

namespace {

// A futures or cash market: the fields of its cdbfacts.adm line.
struct Future {
    // The market's key outside this table too: the footnote lines begin with it (17 and 9, for
    // example), and the currency pairs name the cash markets 2260 to 2262 by it. Renumbering a row
    // means changing those places as well.
    int number;
    const char* symbol;
    // Must be the short name of an entry in DemoExchanges; each exchange used in kFutures has one
    // there.
    const char* exchange;
    const char* name;
    // In the table, zero or more goes with decimal prices and equals the decimals of the smallest
    // price step; below zero goes with fractions: -1 with eighths, -3 with 32nds, -4 with 64ths,
    // -7 with quarter 32nds. It has to agree with pointValue and minTick, which both count in that
    // smallest step.
    int cvf;
    const char* units;
    // Descriptive text, empty for the cash markets. Its commas become spaces in the output line,
    // so "5,000 bu" is written as "5 000 bu".
    const char* contractSize;
    // Follows from the contract size and the price step. SP is $250 x Index with two decimals, so
    // one step is 250 x 0.01 = $2.50; wheat is 5,000 bushels in eighths of a cent, so one step is
    // 5,000 x 0.00125 = $6.25. Markets quoted in dollars carry the dollar sign, the others a bare
    // number.
    const char* pointValue; // value of one smallest price step
    const char* months;     // the letters of its contract months (F January .. Z December)
    // Kept as text because it need not be whole. SP's 10 steps of $2.50 make a tick of $25.00;
    // FV's 2.5 steps of $3.125 make $7.8125, a quarter of a 32nd on $100,000.
    const char* minTick;    // in smallest price steps
    const char* currency;
    // A date as yyyymmdd. CommodityLine writes it twice, in fields 18 and 75.
    const char* startDate;
    // Must be one of the two-letter keys at the start of the Cmdgroup.adm lines in DemoTextTables;
    // a new group needs its line there.
    const char* group; // Cmdgroup.adm key
    // First date of the market's options as yyyymmdd, or empty where the table gives none, as for
    // the cash markets and the Eurex futures.
    const char* optionStart;
    const char* marketType; // field 31
    const char* category;   // field 81
    // "1" marks a market that no longer trades, here just the Eurodollar; otherwise empty. The one
    // value fills both field 73 and field 74, so futures and options can't be marked apart.
    const char* inactive;   // field 73
};

// The rows are initialized by position, so a new field in the struct must be added at the same
// place in each row. A text that doesn't apply is written as "", never left out or null, because
// CommodityLine builds a std::string from each pointer. The rows stand in ascending number order,
// and the output file keeps that order.
const Future kFutures[] = {
    {1, "SP", "CME", "S&P 500 Index", 2, "Index Points", "$250 x Index", "$2.50", "HMUZ", "10", "USD",
     "19820421", "IX", "19830128", "DSIF", "INDEX", ""},
    {2, "US", "CBOT", "30-Year U.S. Treasury Bond", -3, "Points and 32nds", "$100,000", "$31.25", "HMUZ", "1",
     "USD", "19770822", "IR", "19821001", "IR", "INTEREST", ""},
    {3, "TY", "CBOT", "10-Year U.S. Treasury Note", -4, "Points and 64ths", "$100,000", "$15.625", "HMUZ",
     "1", "USD", "19820503", "IR", "19850502", "IR", "INTEREST", ""},
    {4, "FV", "CBOT", "5-Year U.S. Treasury Note", -7, "Points and quarter 32nds", "$100,000", "$3.125",
     "HMUZ", "2.5", "USD", "19880520", "IR", "19900501", "IR", "INTEREST", ""},
    {5, "W", "CBOT", "Wheat", -1, "Cents and eighths per bushel", "5,000 bu", "$6.25", "HKNUZ", "2", "USD",
     "19590701", "GR", "19861128", "FUT", "GRAINS", ""},
    {6, "S", "CBOT", "Soybeans", -1, "Cents and eighths per bushel", "5,000 bu", "$6.25", "FHKNQUX", "2",
     "USD", "19590701", "GR", "19841031", "FUT", "GRAINS", ""},
    {7, "SM", "CBOT", "Soybean Meal", 1, "Dollars per short ton", "100 short tons", "$10.00", "FHKNQUVZ", "1",
     "USD", "19590701", "GR", "19870901", "FUT", "GRAINS", ""},
    {8, "BO", "CBOT", "Soybean Oil", 2, "Cents per pound", "60,000 lb", "$6.00", "FHKNQUVZ", "1", "USD",
     "19590701", "GR", "19870901", "FUT", "GRAINS", ""},
    {9, "CL", "NYMEX", "Crude Oil WTI", 2, "Dollars per barrel", "1,000 bbl", "$10.00", "FGHJKMNQUVXZ", "1",
     "USD", "19830330", "EN", "19861114", "FUT", "ENERGY", ""},
    {10, "NG", "NYMEX", "Natural Gas (Henry Hub)", 3, "Dollars per MMBtu", "10,000 MMBtu", "$10.00",
     "FGHJKMNQUVXZ", "1", "USD", "19900403", "EN", "19921002", "FUT", "ENERGY", ""},
    {11, "HO", "NYMEX", "NY Harbor ULSD", 4, "Dollars per gallon", "42,000 gal", "$4.20", "FGHJKMNQUVXZ", "1",
     "USD", "19781114", "EN", "19870626", "FUT", "ENERGY", ""},
    {12, "RB", "NYMEX", "RBOB Gasoline", 4, "Dollars per gallon", "42,000 gal", "$4.20", "FGHJKMNQUVXZ", "1",
     "USD", "20051003", "EN", "20060301", "FUT", "ENERGY", ""},
    {13, "GC", "COMEX", "Gold", 1, "Dollars per troy ounce", "100 troy oz", "$10.00", "GJMQVZ", "1", "USD",
     "19741231", "MT", "19821002", "FUT", "METALS", ""},
    {14, "SI", "COMEX", "Silver", 3, "Dollars per troy ounce", "5,000 troy oz", "$5.00", "FHKNUZ", "5", "USD",
     "19630612", "MT", "19841004", "FUT", "METALS", ""},
    {15, "HG", "COMEX", "Copper", 4, "Dollars per pound", "25,000 lb", "$2.50", "FHKNUZ", "5", "USD",
     "19881229", "MT", "19860407", "FUT", "METALS", ""},
    {16, "PL", "NYMEX", "Platinum", 1, "Dollars per troy ounce", "50 troy oz", "$5.00", "FJNV", "1", "USD",
     "19561204", "MT", "19900720", "FUT", "METALS", ""},
    {17, "ES", "CME", "E-mini S&P 500", 2, "Index Points", "$50 x Index", "$0.50", "HMUZ", "25", "USD",
     "19970909", "IX", "19970909", "DSIF", "INDEX", ""},
    {18, "NQ", "CME", "E-mini Nasdaq-100", 2, "Index Points", "$20 x Index", "$0.20", "HMUZ", "25", "USD",
     "19990621", "IX", "19990621", "DSIF", "INDEX", ""},
    {19, "YM", "CBOT", "E-mini Dow ($5)", 0, "Index Points", "$5 x Index", "$5.00", "HMUZ", "1", "USD",
     "20020404", "IX", "20020404", "DSIF", "INDEX", ""},
    {20, "RTY", "CME", "E-mini Russell 2000", 1, "Index Points", "$50 x Index", "$5.00", "HMUZ", "1", "USD",
     "20170710", "IX", "20170710", "DSIF", "INDEX", ""},
    {21, "EC", "CME", "Euro FX", 5, "US dollars per euro", "125,000 EUR", "$1.25", "HMUZ", "5", "USD",
     "19980520", "CU", "19990104", "FUT", "FOREX", ""},
    {22, "JY", "CME", "Japanese Yen", 7, "US dollars per yen", "12,500,000 JPY", "$1.25", "HMUZ", "5", "USD",
     "19720516", "CU", "19860305", "FUT", "FOREX", ""},
    {23, "BP", "CME", "British Pound", 4, "US dollars per pound", "62,500 GBP", "$6.25", "HMUZ", "1", "USD",
     "19720516", "CU", "19850227", "FUT", "FOREX", ""},
    {24, "CD", "CME", "Canadian Dollar", 5, "US dollars per Canadian dollar", "100,000 CAD", "$1.00", "HMUZ",
     "5", "USD", "19720516", "CU", "19860618", "FUT", "FOREX", ""},
    {25, "AD", "CME", "Australian Dollar", 5, "US dollars per Australian dollar", "100,000 AUD", "$1.00",
     "HMUZ", "5", "USD", "19870113", "CU", "19880111", "FUT", "FOREX", ""},
    {26, "SF", "CME", "Swiss Franc", 5, "US dollars per franc", "125,000 CHF", "$1.25", "HMUZ", "5", "USD",
     "19720516", "CU", "19850227", "FUT", "FOREX", ""},
    {27, "DX", "ICEUS", "U.S. Dollar Index", 3, "Index Points", "$1,000 x Index", "$1.00", "HMUZ", "5", "USD",
     "19851120", "CU", "19860904", "FUT", "FOREX", ""},
    {28, "ED", "CME", "Eurodollar (3-Month)", 4, "IMM index points", "$1,000,000", "$0.25", "HMUZ", "25",
     "USD", "19811209", "IR", "19850320", "IR", "INTEREST", "1"},
    {29, "SR3", "CME", "Three-Month SOFR", 4, "IMM index points", "$2,500 x Index", "$0.25", "HMUZ", "25",
     "USD", "20180507", "IR", "20200106", "IR", "INTEREST", ""},
    {30, "LE", "CME", "Live Cattle", 3, "Cents per pound", "40,000 lb", "$0.40", "GJMQVZ", "25", "USD",
     "19641130", "LV", "19841030", "FUT", "MEATS", ""},
    {31, "HE", "CME", "Lean Hogs", 3, "Cents per pound", "40,000 lb", "$0.40", "GJKMNQVZ", "25", "USD",
     "19660228", "LV", "19850601", "FUT", "MEATS", ""},
    {32, "GF", "CME", "Feeder Cattle", 3, "Cents per pound", "50,000 lb", "$0.50", "FHJKQUVX", "25", "USD",
     "19711130", "LV", "19870130", "FUT", "MEATS", ""},
    {33, "C", "CBOT", "Corn", -1, "Cents and eighths per bushel", "5,000 bu", "$6.25", "HKNUZ", "2", "USD",
     "19590701", "GR", "19850227", "FUT", "GRAINS", ""},
    {34, "KC", "ICEUS", "Coffee \"C\"", 2, "Cents per pound", "37,500 lb", "$3.75", "HKNUZ", "5", "USD",
     "19720816", "SF", "19861003", "FUT", "SOFTS", ""},
    {35, "SB", "ICEUS", "Sugar No. 11", 2, "Cents per pound", "112,000 lb", "$11.20", "HKNV", "1", "USD",
     "19610103", "SF", "19821001", "FUT", "SOFTS", ""},
    {36, "CC", "ICEUS", "Cocoa", 0, "Dollars per metric ton", "10 metric tons", "$10.00", "HKNUZ", "1", "USD",
     "19661201", "SF", "19861001", "FUT", "SOFTS", ""},
    {37, "CT", "ICEUS", "Cotton No. 2", 2, "Cents per pound", "50,000 lb", "$5.00", "HKNVZ", "1", "USD",
     "19670301", "SF", "19841101", "FUT", "SOFTS", ""},
    {38, "OJ", "ICEUS", "Orange Juice (FCOJ-A)", 2, "Cents per pound", "15,000 lb", "$1.50", "FHKNUX", "5",
     "USD", "19670201", "SF", "19851101", "FUT", "SOFTS", ""},
    {39, "FDAX", "EUREX", "DAX Futures", 0, "Index Points", "EUR 25 x Index", "25.00", "HMUZ", "1", "EUR",
     "19901123", "IX", "", "FSIF", "INDEX", ""},
    {40, "FESX", "EUREX", "Euro STOXX 50 Futures", 0, "Index Points", "EUR 10 x Index", "10.00", "HMUZ", "1",
     "EUR", "19980622", "IX", "", "FSIF", "INDEX", ""},
    {41, "Z", "ICEEU", "FTSE 100 Index Futures", 1, "Index Points", "GBP 10 x Index", "1.00", "HMUZ", "5",
     "GBP", "19840503", "IX", "", "FSIF", "INDEX", ""},
    {42, "NKD", "CME", "Nikkei 225 (Dollar)", 0, "Index Points", "$5 x Index", "$5.00", "HMUZ", "5", "USD",
     "19900925", "IX", "", "FSIF", "INDEX", ""},
    {43, "FGBL", "EUREX", "Euro-Bund Futures", 2, "Percent of par", "EUR 100,000", "10.00", "HMUZ", "1",
     "EUR", "19901123", "IR", "", "IR", "INTEREST", ""},
    {44, "BTC", "CME", "Bitcoin Futures", 0, "US dollars per bitcoin", "5 bitcoin", "$5.00", "FGHJKMNQUVXZ",
     "5", "USD", "20171218", "CR", "20200113", "FUT", "Crypto-Futures", ""},
    {45, "VX", "CFE", "Cboe Volatility Index (VIX) Futures", 2, "Index Points", "$1,000 x Index", "$10.00",
     "FGHJKMNQUVXZ", "5", "USD", "20040326", "IX", "", "FUT", "INDEX", ""},
    {46, "RR", "CBOT", "Rough Rice", 3, "Dollars per hundredweight", "2,000 cwt", "$2.00", "FHKNUX", "5",
     "USD", "19860820", "GR", "19920601", "FUT", "GRAINS", ""},
    {47, "O", "CBOT", "Oats", -1, "Cents and eighths per bushel", "5,000 bu", "$6.25", "HKNUZ", "2", "USD",
     "19590701", "GR", "19900501", "FUT", "GRAINS", ""},
    {48, "KW", "CBOT", "KC HRW Wheat", -1, "Cents and eighths per bushel", "5,000 bu", "$6.25", "HKNUZ", "2",
     "USD", "19700105", "GR", "19841101", "FUT", "GRAINS", ""},
    {49, "MES", "CME", "Micro E-mini S&P 500", 2, "Index Points", "$5 x Index", "$0.05", "HMUZ", "25", "USD",
     "20190506", "IX", "20210830", "DSIF", "INDEX", ""},
    {50, "MGC", "COMEX", "Micro Gold", 1, "Dollars per troy ounce", "10 troy oz", "$1.00", "GJMQVZ", "1",
     "USD", "20101004", "MT", "", "FUT", "METALS", ""},
    {2260, "EURUSD", "CASH", "Euro / U.S. Dollar Spot", 4, "US dollars per euro", "", "$1.00", "FGHJKMNQUVXZ",
     "1", "USD", "19990104", "CU", "", "FX", "FOREX", ""},
    {2261, "USDJPY", "CASH", "U.S. Dollar / Japanese Yen Spot", 2, "Yen per US dollar", "", "1.00",
     "FGHJKMNQUVXZ", "1", "JPY", "19710823", "CU", "", "FX", "FOREX", ""},
    {2262, "GBPUSD", "CASH", "British Pound / U.S. Dollar Spot", 4, "US dollars per pound", "", "$1.00",
     "FGHJKMNQUVXZ", "1", "USD", "19710823", "CU", "", "FX", "FOREX", ""},
};

// The active-months field as the factsheet reads it: one flag per calendar month, "V" for a month
// with a contract, "I" for one without.
std::string ActiveMonthFlags(const char* letters) {
    // The place of a letter in this string is its calendar month counted from zero: F is 0, H is
    // 2, Z is 11. The letters skip some of the alphabet, so the month can't be computed from the
    // character itself and has to be looked up.
    static const char kMonthLetters[] = "FGHJKMNQUVXZ";
    // Start with twelve months without a contract; the loop then changes just the listed ones.
    // "HMUZ" hits places 2, 5, 8 and 11 and gives "IIVIIVIIVIIV". Note that "V" is October in the
    // input but means "has a contract" in the result.
    std::string flags(12, 'I');
    // The loop must stop before the closing zero, because strchr also finds a string's terminator
    // and would return place 12, one past the last flag. A letter that is no month code is
    // skipped, and a repeated one sets the same flag again.
    for (const char* p = letters; *p; ++p)
        if (const char* month = std::strchr(kMonthLetters, *p))
            flags[static_cast<size_t>(month - kMonthLetters)] = 'V';
    return flags;
}

// Turns one table row into its cdbfacts.adm line by way of a map from field number to text. Gaps
// in the numbers, such as 10 or 12 to 16, are left out of the map, and MakeCommodityLine gets just
// the fields named here.
std::string CommodityLine(const Future& f) {
    // The keys are the file's field numbers, so the order of the entries doesn't matter but each
    // number may appear just once: a second entry with the same key would be dropped silently.
    // Three values are written twice on purpose of the format: minTick in 11 and 63, startDate in
    // 18 and 75, inactive in 73 and 74.
    std::map<int, std::string> fields{{1, std::to_string(f.number)},
                                      {2, f.symbol},
                                      {3, f.exchange},
                                      {4, f.name},
                                      {5, std::to_string(f.cvf)},
                                      {6, f.units},
                                      {7, f.contractSize},
                                      {8, f.pointValue},
                                      {9, ActiveMonthFlags(f.months)},
                                      {11, f.minTick},
                                      {17, f.currency},
                                      {18, f.startDate},
                                      {19, f.group},
                                      {24, f.optionStart},
                                      {31, f.marketType},
                                      {63, f.minTick},
                                      {73, f.inactive},
                                      // A market's options ended with its futures (Eurodollar).
                                      {74, f.inactive},
                                      {75, f.startDate},
                                      {81, f.category}};
    // Commas inside a text would split the field: the factsheet has no quoting.
    for (auto& [k, v] : fields)
        for (char& c : v)
            if (c == ',') c = ' ';
    // The commas must be gone by now, since once the fields are joined a comma in a text can't be
    // told from a separator. Each was replaced by one space, so the lengths stay as they were.
    return MakeCommodityLine(fields);
}

// A stock-side market.
struct Stock {
    // The key of the record in DemoStockRecords. Numbers from 5100 to 5149 also give the stock a
    // synthetic-price footnote and the last date of those prices, so a row placed in that range
    // must have a demo history.
    int number;
    char status; // 'A' active, 'D' delisted
    const char* symbol;
    // Commas aren't replaced on the stock side as CommodityLine does for futures; the names in the
    // table have none.
    const char* name;
    // Must be a short name from DemoExchanges. MUTUAL, INDEX and FINDEX aren't trading places but
    // decide the security type in DemoCategory when category is empty.
    const char* exchange;
    // Empty for all rows but the funds; DemoCategory then works the type out from the exchange.
    // The prefix "ETF" is also what DemoStockRecord tests to treat the row as a fund.
    const char* category; // "ETF..." for exchange-traded funds
    const char* startDate;
    // Filled in the table for delisted stocks and empty for active ones. DemoStockRecord replaces
    // it for the stocks with synthetic prices.
    const char* lastDate;
    // Empty for funds and indexes. Where given, the code needs a line in Sectors.adm and, with a
    // zero in front, in SectorsNew.adm.
    const char* sector;   // GICS sector (2 digits)
    // Has meaning only together with the sector: "20" is Technology Hardware & Equipment under 45
    // but Financial Services under 40. The pair must be listed in Indgroup.adm and, in its
    // three-digit form, in indgroupnew.adm. It is empty exactly where the sector is.
    const char* industry; // GICS industry group (last 2 digits)
    const char* currency;
};

// Each number must be unique: DemoStockRecords stores the rows by number, so a later row with the
// same number would replace the earlier one without notice. The order of the rows has no effect on
// the file, because the map sorts them. Texts that don't apply are "", as the helpers read the
// first character of category and sector without a null test.
const Stock kStocks[] = {
    {5100, 'A', "AAPL", "APPLE INC", "NASDAQ", "", "19801212", "", "45", "20", "USD"},
    {5101, 'A', "AMZN", "AMAZON.COM INC", "NASDAQ", "", "19970515", "", "25", "50", "USD"},
    {5102, 'A', "GOOGL", "ALPHABET INC CL A", "NASDAQ", "", "20040819", "", "50", "20", "USD"},
    {5103, 'A', "META", "META PLATFORMS INC", "NASDAQ", "", "20120518", "", "50", "20", "USD"},
    {5104, 'A', "NVDA", "NVIDIA CORP", "NASDAQ", "", "19990122", "", "45", "30", "USD"},
    {5105, 'A', "INTC", "INTEL CORP", "NASDAQ", "", "19711013", "", "45", "30", "USD"},
    {5106, 'A', "CSCO", "CISCO SYSTEMS INC", "NASDAQ", "", "19900216", "", "45", "20", "USD"},
    {5107, 'A', "ADBE", "ADOBE INC", "NASDAQ", "", "19860813", "", "45", "10", "USD"},
    {5108, 'A', "PEP", "PEPSICO INC", "NASDAQ", "", "19721231", "", "30", "20", "USD"},
    {5109, 'A', "COST", "COSTCO WHOLESALE CORP", "NASDAQ", "", "19851205", "", "30", "10", "USD"},
    {5110, 'A', "MSFT", "MICROSOFT CORP", "NASDAQ", "", "19860313", "", "45", "10", "USD"},
    {5111, 'A', "IBM", "INTERNATIONAL BUSINESS MACHINES CORP", "NYSE", "", "19620102", "", "45", "10", "USD"},
    {5112, 'A', "JPM", "JPMORGAN CHASE & CO", "NYSE", "", "19690305", "", "40", "10", "USD"},
    {5113, 'A', "BAC", "BANK OF AMERICA CORP", "NYSE", "", "19730221", "", "40", "10", "USD"},
    {5114, 'A', "WFC", "WELLS FARGO & CO", "NYSE", "", "19720601", "", "40", "10", "USD"},
    {5115, 'A', "GS", "GOLDMAN SACHS GROUP INC", "NYSE", "", "19990504", "", "40", "20", "USD"},
    {5116, 'A', "XOM", "EXXON MOBIL CORP", "NYSE", "", "19700102", "", "10", "10", "USD"},
    {5117, 'A', "CVX", "CHEVRON CORP", "NYSE", "", "19700102", "", "10", "10", "USD"},
    {5118, 'A', "KO", "COCA-COLA CO", "NYSE", "", "19620102", "", "30", "20", "USD"},
    {5119, 'A', "PG", "PROCTER & GAMBLE CO", "NYSE", "", "19620102", "", "30", "30", "USD"},
    {5120, 'A', "JNJ", "JOHNSON & JOHNSON", "NYSE", "", "19620102", "", "35", "20", "USD"},
    {5121, 'A', "PFE", "PFIZER INC", "NYSE", "", "19720601", "", "35", "20", "USD"},
    {5122, 'A', "MRK", "MERCK & CO INC", "NYSE", "", "19700102", "", "35", "20", "USD"},
    {5123, 'A', "WMT", "WALMART INC", "NYSE", "", "19721020", "", "30", "10", "USD"},
    {5124, 'A', "HD", "THE HOME DEPOT INC", "NYSE", "", "19810922", "", "25", "50", "USD"},
    {5125, 'A', "MCD", "MCDONALD'S CORP", "NYSE", "", "19660701", "", "25", "30", "USD"},
    {5126, 'A', "DIS", "THE WALT DISNEY CO", "NYSE", "", "19620102", "", "50", "20", "USD"},
    {5127, 'A', "BA", "BOEING CO", "NYSE", "", "19620102", "", "20", "10", "USD"},
    {5128, 'A', "CAT", "CATERPILLAR INC", "NYSE", "", "19620102", "", "20", "10", "USD"},
    {5129, 'A', "GE", "GENERAL ELECTRIC CO", "NYSE", "", "19620102", "", "20", "10", "USD"},
    {5130, 'A', "MMM", "3M CO", "NYSE", "", "19700102", "", "20", "10", "USD"},
    {5131, 'A', "T", "AT&T INC", "NYSE", "", "19840223", "", "50", "10", "USD"},
    {5132, 'A', "VZ", "VERIZON COMMUNICATIONS INC", "NYSE", "", "19831121", "", "50", "10", "USD"},
    {5133, 'A', "NKE", "NIKE INC CL B", "NYSE", "", "19801202", "", "25", "20", "USD"},
    {5134, 'A', "V", "VISA INC CL A", "NYSE", "", "20080319", "", "40", "20", "USD"},
    {5135, 'A', "MA", "MASTERCARD INC CL A", "NYSE", "", "20060525", "", "40", "20", "USD"},
    {5136, 'A', "BRK B", "BERKSHIRE HATHAWAY INC CL B", "NYSE", "", "19960509", "", "40", "20", "USD"},
    {5137, 'A', "UNH", "UNITEDHEALTH GROUP INC", "NYSE", "", "19841017", "", "35", "10", "USD"},
    {5138, 'A', "F", "FORD MOTOR CO", "NYSE", "", "19620102", "", "25", "10", "USD"},
    {5139, 'A', "GM", "GENERAL MOTORS CO", "NYSE", "", "20101118", "", "25", "10", "USD"},
    {5140, 'A', "NEE", "NEXTERA ENERGY INC", "NYSE", "", "19620102", "", "55", "10", "USD"},
    {5141, 'A', "DUK", "DUKE ENERGY CORP", "NYSE", "", "19620102", "", "55", "10", "USD"},
    {5142, 'A', "AMT", "AMERICAN TOWER CORP", "NYSE", "", "19980227", "", "60", "10", "USD"},
    {5143, 'A', "LIN", "LINDE PLC", "NASDAQ", "", "19920630", "", "15", "10", "USD"},
    {5144, 'A', "RY", "ROYAL BANK OF CANADA", "TSX", "", "19950101", "", "40", "10", "CAD"},
    {5145, 'A', "SHOP", "SHOPIFY INC", "TSX", "", "20150521", "", "45", "10", "CAD"},
    {5146, 'A', "SAP", "SAP SE", "XETRA", "", "19880104", "", "45", "10", "EUR"},
    {5147, 'A', "SIE", "SIEMENS AG", "XETRA", "", "19620102", "", "20", "10", "EUR"},
    {5148, 'A', "HSBA", "HSBC HOLDINGS PLC", "LSE", "", "19920701", "", "40", "10", "GBP"},
    {5149, 'A', "BP.", "BP PLC", "LSE", "", "19620102", "", "10", "10", ""},
    {5150, 'A', "TSLA", "TESLA INC", "NASDAQ", "", "20100629", "", "25", "10", "USD"},
    {5151, 'A', "NFLX", "NETFLIX INC", "NASDAQ", "", "20020523", "", "50", "20", "USD"},
    {5152, 'A', "ORCL", "ORACLE CORP", "NYSE", "", "19860312", "", "45", "10", "USD"},
    {5153, 'A', "AMD", "ADVANCED MICRO DEVICES INC", "NASDAQ", "", "19720921", "", "45", "30", "USD"},
    {5154, 'A', "QCOM", "QUALCOMM INC", "NASDAQ", "", "19911213", "", "45", "30", "USD"},
    {5155, 'A', "TXN", "TEXAS INSTRUMENTS INC", "NASDAQ", "", "19620102", "", "45", "30", "USD"},
    // Exchange-traded funds.
    {5200, 'A', "SPY", "SPDR S&P 500 ETF TRUST", "ARCA", "ETF", "19930129", "", "", "", "USD"},
    {5201, 'A', "QQQ", "INVESCO QQQ TRUST", "NASDAQ", "ETF", "19990310", "", "", "", "USD"},
    {5202, 'A', "IWM", "ISHARES RUSSELL 2000 ETF", "ARCA", "ETF", "20000526", "", "", "", "USD"},
    {5203, 'A', "GLD", "SPDR GOLD SHARES", "ARCA", "ETF", "20041118", "", "", "", "USD"},
    {5204, 'A', "XLE", "ENERGY SELECT SECTOR SPDR FUND", "ARCA", "ETF", "19981222", "", "", "", "USD"},
    {5205, 'A', "XLK", "TECHNOLOGY SELECT SECTOR SPDR FUND", "ARCA", "ETF", "19981222", "", "", "", "USD"},
    {5206, 'A', "XLF", "FINANCIAL SELECT SECTOR SPDR FUND", "ARCA", "ETF", "19981222", "", "", "", "USD"},
    {5207, 'A', "EEM", "ISHARES MSCI EMERGING MARKETS ETF", "ARCA", "ETF", "20030414", "", "", "", "USD"},
    {5208, 'A', "TLT", "ISHARES 20+ YEAR TREASURY BOND ETF", "NASDAQ", "ETF", "20020730", "", "", "", "USD"},
    {5209, 'A', "VTI", "VANGUARD TOTAL STOCK MARKET ETF", "ARCA", "ETF", "20010531", "", "", "", "USD"},
    // Four funds of the known-ETF table, at the numbers the table gives them.
    {13963, 'A', "IEF", "ISHARES 7-10 YEAR TREASURY BOND ETF", "NASDAQ", "ETF", "20020722", "", "", "",
     "USD"},
    {13964, 'A', "SHY", "ISHARES 1-3 YEAR TREASURY BOND ETF", "NASDAQ", "ETF", "20020722", "", "", "", "USD"},
    {56400, 'A', "IAU", "ISHARES GOLD TRUST", "ARCA", "ETF", "20050121", "", "", "", "USD"},
    {56566, 'A', "SH", "PROSHARES SHORT S&P500", "ARCA", "ETF", "20060619", "", "", "", "USD"},
    // Mutual funds.
    {5250, 'A', "VFIAX", "VANGUARD 500 INDEX FUND ADMIRAL", "MUTUAL", "", "20001113", "", "", "", "USD"},
    {5251, 'A', "FCNTX", "FIDELITY CONTRAFUND", "MUTUAL", "", "19670517", "", "", "", "USD"},
    {5252, 'A', "AGTHX", "AMERICAN FUNDS GROWTH FUND OF AMERICA A", "MUTUAL", "", "19731201", "", "", "",
     "USD"},
    {5253, 'A', "VTSAX", "VANGUARD TOTAL STOCK MARKET INDEX ADM", "MUTUAL", "", "20001113", "", "", "",
     "USD"},
    {5254, 'A', "PRGFX", "T. ROWE PRICE GROWTH STOCK FUND", "MUTUAL", "", "19500409", "", "", "", "USD"},
    // Delisted stocks.
    {5300, 'D', "ENRNQ", "ENRON CORP", "NYSE", "", "19850801", "20011128", "10", "10", "USD"},
    {5301, 'D', "LEHMQ", "LEHMAN BROTHERS HOLDINGS INC", "NYSE", "", "19940531", "20080917", "40", "20",
     "USD"},
    {5302, 'D', "BSC", "BEAR STEARNS COMPANIES INC", "NYSE", "", "19851028", "20080530", "40", "20", "USD"},
    {5303, 'D', "WCOEQ", "WORLDCOM INC", "NASDAQ", "", "19890101", "20020701", "50", "10", "USD"},
    {5304, 'D', "SHLDQ", "SEARS HOLDINGS CORP", "NASDAQ", "", "20050328", "20181015", "25", "50", "USD"},
    {5305, 'D', "YHOO", "YAHOO! INC", "NASDAQ", "", "19960412", "20170616", "50", "20", "USD"},
    // Indexes; 5380 and 5800 are exchange statistics.
    {5380, 'A', "ADV.NY", "NYSE ADVANCING ISSUES", "INDEX", "", "19650104", "", "", "", "USD"},
    {5600, 'A', "SPX", "S&P 500 INDEX", "INDEX", "", "19570304", "", "", "", "USD"},
    {5601, 'A', "DJIA", "DOW JONES INDUSTRIAL AVERAGE", "INDEX", "", "18960526", "", "", "", "USD"},
    {5602, 'A', "COMPX", "NASDAQ COMPOSITE INDEX", "INDEX", "", "19710205", "", "", "", "USD"},
    {5603, 'A', "N225", "NIKKEI 225", "FINDEX", "", "19500907", "", "", "", "JPY"},
    {5604, 'A', "UKX", "FTSE 100 INDEX", "FINDEX", "", "19840103", "", "", "", "GBP"},
    {5605, 'A', "DAX", "DAX PERFORMANCE INDEX", "FINDEX", "", "19880701", "", "", "", "EUR"},
    {5800, 'A', "ADV.NQ", "NASDAQ ADVANCING ISSUES", "INDEX", "", "19710205", "", "", "", "USD"},
};

// The security-type code of a demo stock record: its own, else by its exchange (indexes, mutual
// funds), else common stock.
const char* DemoCategory(const Stock& s) {
    // A row's own category wins over its exchange. That matters for funds such as SPY on ARCA,
    // which the tests below would otherwise call common stock.
    if (*s.category) return s.category;
    // The names are compared whole. SPX on INDEX and DAX on FINDEX both give "IX", VFIAX on MUTUAL
    // gives "MF", and ENRNQ on NYSE falls through to "CS". Each code returned here has its line in
    // securitytypes.adm.
    if (std::strcmp(s.exchange, "INDEX") == 0 || std::strcmp(s.exchange, "FINDEX") == 0) return "IX";
    if (std::strcmp(s.exchange, "MUTUAL") == 0) return "MF";
    return "CS";
}

// The stock file runs at least to this number, so it holds several thousand records (the unused
// ones free).
constexpr int kHighestStockNumber = 7999;

// The demo stocks that get synthetic price histories: their last date and their footnote.
constexpr int kFirstPricedStock = 5100, kLastPricedStock = 5149;
// The last day of the synthetic histories described in DemoPrices.h. It must equal the DATE in
// kDemoSettings, or the stock records and the suite's settings would disagree on where the data
// ends.
constexpr const char* kPricedLastDate = "20241231";
// Shared by the stock and the futures footnotes, which put the market number and a comma in front
// of it.
constexpr const char* kSyntheticPricesNote = "Demo price history: synthetic values, not market data.";

// What an exchange lists, by its first three flag words.
enum Lists : unsigned { Futures = 1, Stocks = 2, Options = 4 };

// Builds one entry of the exchange list from its texts and a set of Lists bits. The bits can be
// combined: Futures | Options is 5 and sets the first and third flag, Stocks | Options is 6 and
// sets the second and third.
ExchangeListElement Exchange(const char* name, const char* code, const char* longName, const char* currency,
                             unsigned lists) {
    ExchangeListElement e;
    // The fields have a fixed size. A text longer than the field less one character is cut there,
    // and a shorter one is padded with zeros up to that point; a new exchange should be checked
    // against the sizes, because nothing reports a cut.
    std::strncpy(e.Name, name, sizeof e.Name - 1);
    std::strncpy(e.Code, code, sizeof e.Code - 1);
    std::strncpy(e.LongName, longName, sizeof e.LongName - 1);
    std::strncpy(e.Currency, currency, sizeof e.Currency - 1);
    // Comparing with zero turns each bit into 0 or 1. Without it the flags would receive the bit's
    // own weight, 2 for stocks and 4 for options.
    e.Flag1 = (lists & Futures) != 0;
    e.Flag2 = (lists & Stocks) != 0;
    e.Flag3 = (lists & Options) != 0;
    // These three values are the same for each exchange and don't depend on the arguments.
    e.Value1 = 0;
    e.Value2 = -2400;
    e.Value3 = -1;
    return e;
}

// The commodity factsheet's lines, one per future or cash market.
std::vector<std::string> DemoCommodityLines() {
    std::vector<std::string> commodities;
    for (const Future& f : kFutures)
        commodities.push_back(CommodityLine(f));
    return commodities;
}

// The stock record of a demo stock.
StockRecordSpec DemoStockRecord(const Stock& s) {
    // Members not set below keep the defaults of StockRecordSpec, among them the option start
    // date, which DemoStockRecords fills in for one stock afterwards.
    StockRecordSpec r;
    r.status = s.status;
    r.symbol = s.symbol;
    r.name = s.name;
    r.exchange = s.exchange;
    // Uses the derived type, not the row's category, which is empty for stocks, mutual funds and
    // indexes.
    r.category = DemoCategory(s);
    r.startDate = s.startDate;
    r.lastDate = s.lastDate;
    // The old fields take the two-digit codes of Sectors.adm and Indgroup.adm as they stand in the
    // table.
    r.oldSector = s.sector;
    r.oldIndustry = s.industry;
    // The new codes are the old ones with a zero in front: Apple's 45 and 20 become "045" and
    // "020", as in SectorsNew.adm and indgroupnew.adm. The test keeps funds and indexes, which
    // have no sector, from getting a bare "0" that no table lists.
    if (*s.sector) {
        r.newSector = std::string("0") + s.sector;
        r.newIndustry = std::string("0") + s.industry;
    }
    r.currency = s.currency;
    // The same for each record, whatever its type or currency; only the futures carry a cvf of
    // their own.
    r.cvf = "2";
    r.hasFundamentals = "N";
    // Tests the first three characters of the row's own category, so a longer category beginning
    // with "ETF" counts as a fund too. Other records keep the default of this member.
    if (std::strncmp(s.category, "ETF", 3) == 0) r.etfSectorCode = "";
    // Has to come after the copy of s.lastDate above, which it replaces. Both ends count: 5100 and
    // 5149 get 20241231, while 5150 keeps its empty date. The delisted stocks start at 5300, so
    // their real last dates stay.
    if (s.number >= kFirstPricedStock && s.number <= kLastPricedStock) r.lastDate = kPricedLastDate;
    return r;
}

// The stock factsheet's records by market number, up to the free record that ends the file.
std::map<int, StockRecordSpec> DemoStockRecords() {
    // A map, because the records are keyed by market number and the table's numbers have wide
    // gaps, for example from 5155 to 5200. BuildStockFactFile receives them in ascending order
    // whatever the order of the rows.
    std::map<int, StockRecordSpec> stocks;
    for (const Stock& s : kStocks)
        stocks[s.number] = DemoStockRecord(s);
    // Microsoft's options (their synthetic history starts here).
    stocks[kDemoStockMarket].optionStartDate = "20200102";
    // A record with status 'F' and nothing else set, used as the end marker of the file.
    StockRecordSpec last;
    last.status = 'F';
    // The record is added only if the highest number in use is below 7999, so that it never
    // overwrites a real one. With the present table the highest is 56566, so the condition is
    // false and the map ends with that fund; the record comes into play only if the rows above
    // 7999 are taken out. rbegin needs a map that isn't empty, which the rows of kStocks ensure.
    if (stocks.rbegin()->first < kHighestStockNumber) stocks[kHighestStockNumber] = last;
    return stocks;
}

// The stock side's footnotes.
std::vector<std::string> DemoStockNotes() {
    // Each line is a market number, a comma and the text. A market may have several lines: 5110
    // has its own note here and gets the synthetic-price note from the loop as well.
    std::vector<std::string> stockNotes = {
        "5110,Microsoft common stock trades on the Nasdaq Global Select Market.",
        "5300,Enron filed for bankruptcy in December 2001."};
    // Adds one note for each number in the range, both ends included, so 50 lines. It counts
    // numbers and doesn't look at kStocks; the table must therefore have a row for each of them,
    // as it does now.
    for (int n = kFirstPricedStock; n <= kLastPricedStock; ++n)
        stockNotes.push_back(std::to_string(n) + "," + kSyntheticPricesNote);
    return stockNotes;
}

// The futures side's footnotes.
std::vector<std::string> DemoCommodityNotes() {
    // Several notes for one market are separate lines with the same number, as the three for 17,
    // and the lines needn't be sorted by number. The two literals of the note for 28 have no comma
    // between them and join into one line; a comma there would make a second line without a market
    // number.
    return {"17,Trades nearly around the clock on CME Globex.",
            "17,The contract is one fifth of the size of the big S&P 500 contract.",
            "28,Eurodollar futures stopped trading in 2023; their open interest moved "
            "to Three-Month SOFR futures.",
            "2,Quoted in points and 32nds of a point.",
            std::string("17,") + kSyntheticPricesNote,
            std::string("9,") + kSyntheticPricesNote};
}

// The list of places that the exchange fields of kFutures and kStocks refer to by short name. The
// one-letter codes all differ, and a new exchange needs a letter that isn't taken yet.
std::vector<ExchangeListElement> DemoExchanges() {
    return {
        // Stock exchanges; the operators of Nasdaq, NYSE Arca and NYSE American also run options
        // markets. MUTUAL, INDEX and FINDEX hold the stock side's funds and indexes, which have
        // listed index options.
        Exchange("NYSE", "N", "New York Stock Exchange", "USD", Stocks),
        Exchange("NASDAQ", "Q", "Nasdaq Stock Market", "USD", Stocks | Options),
        Exchange("ARCA", "P", "NYSE Arca", "USD", Stocks | Options),
        Exchange("AMEX", "A", "NYSE American", "USD", Stocks | Options),
        Exchange("MUTUAL", "M", "Mutual Funds", "USD", Stocks),
        Exchange("INDEX", "I", "North American Indexes", "USD", Stocks | Options),
        Exchange("FINDEX", "J", "World Indexes", "", Stocks | Options),
        Exchange("TSX", "T", "Toronto Stock Exchange", "CAD", Stocks),
        Exchange("LSE", "L", "London Stock Exchange", "GBP", Stocks),
        Exchange("XETRA", "X", "Deutsche Boerse Xetra", "EUR", Stocks),
        // Futures exchanges, all but the Cboe futures exchange with options on their futures; cash
        // and spot markets are on the futures side.
        Exchange("CME", "C", "Chicago Mercantile Exchange", "USD", Futures | Options),
        Exchange("CBOT", "B", "Chicago Board of Trade", "USD", Futures | Options),
        Exchange("NYMEX", "Y", "New York Mercantile Exchange", "USD", Futures | Options),
        Exchange("COMEX", "O", "Commodity Exchange Inc.", "USD", Futures | Options),
        Exchange("ICEUS", "U", "ICE Futures U.S.", "USD", Futures | Options),
        Exchange("ICEEU", "E", "ICE Futures Europe", "GBP", Futures | Options),
        Exchange("EUREX", "Z", "Eurex Deutschland", "EUR", Futures | Options),
        Exchange("CFE", "F", "Cboe Futures Exchange", "USD", Futures),
        Exchange("CASH", "S", "Cash and Spot Markets", "USD", Futures),
    };
}

// The currencies and the markets that convert between them.
void DeclareDemoCurrencies(TCurrencyConverter& currencies) {
    // Appends one currency. Nothing checks for a code already there, so DeclareDemoCurrencies
    // should be run once on an empty converter, as WriteDemoSuite does.
    auto declare = [&](const char* code, const char* name, int16_t number) {
        CurrencyType c;
        SetTerminatedField(c.code, sizeof c.code, code);
        SetTerminatedField(c.name, sizeof c.name, name);
        c.number = number;
        currencies.Currencies.push_back(c);
    };
    // The calls stand in alphabetical order of the codes, while the numbers follow another order
    // and must each be used once. The currencies named in kFutures and kStocks all have to be
    // declared here.
    declare("AUD", "Australian Dollar", 6);
    declare("CAD", "Canadian Dollar", 4);
    declare("CHF", "Swiss Franc", 7);
    declare("EUR", "Euro", 2);
    declare("GBP", "British Pound", 3);
    declare("JPY", "Japanese Yen", 5);
    declare("USD", "US Dollar", 1);
    // Appends one conversion pair. The market is one of the cash rows of kFutures, given by its
    // number with zeros for the other two parts of the id.
    auto lookup = [&](const char* from, const char* to, int market) {
        tCurrencyLookupByPairType p;
        SetTerminatedField(p.from, sizeof p.from, from);
        SetTerminatedField(p.to, sizeof p.to, to);
        p.market = MarketIdType(market, 0, 0);
        currencies.LookupPairs.push_back(p);
    };
    // The direction must follow the market's quote: so many units of the second currency for one
    // of the first. 2260 is US dollars per euro, so it runs from EUR to USD; 2261 is yen per US
    // dollar, so it runs from USD to JPY. Swapping the codes would turn the rate upside down.
    lookup("EUR", "USD", 2260);
    lookup("USD", "JPY", 2261);
    lookup("GBP", "USD", 2262);
}

// The suite's settings: the last collection is the last day of its price histories.
constexpr const char* kDemoSettings =
    "[Settings]\r\nIncludeInactiveStocks=0\r\nIncludeInactiveFutures=0\r\nIncludeLastPrice=0\r\n"
    "[COLLECT]\r\nDATE=20241231\r\n";

// The small text tables of the archives folder, each with its lines.
struct TextTable {
    // The name inside the archives folder, without a path. Upper and lower case are mixed, as in
    // Indgroup.adm and indgroupnew.adm, and must be kept where file names are case-sensitive.
    const char* file;
    // The lines in file order, without line ends. A table's own commas and quotes are part of the
    // text and are written as given.
    std::vector<std::string> lines;
};

// Builds the tables afresh on each call, the two footnote files from their own functions. These
// tables hold the names for codes used in the fact rows: sectors and industry groups for kStocks,
// group keys for kFutures, and the types DemoCategory returns. A code added there needs its line
// here, in both the old and the new form for sectors and groups.
std::vector<TextTable> DemoTextTables() {
    return {
        // Line k names ETF sector code k; names only, so no code can be taken for a stock sector.
        {"ETFSectors.adm",
         {"Unclassified", "Alternative", "Bond", "Commodity", "Currency", "Dividend", "Emerging", "Energy",
          "Equity", "Healthcare", "Index", "Metals", "Mixed Asset", "Money Market", "Real Estate", "Sector",
          "Volatility", "Other"}},
        {"Sectors.adm",
         {"10,\"Energy\"", "15,\"Materials\"", "20,\"Industrials\"", "25,\"Consumer Discretionary\"",
          "30,\"Consumer Staples\"", "35,\"Health Care\"", "40,\"Financials\"",
          "45,\"Information Technology\"", "50,\"Communication Services\"", "55,\"Utilities\"",
          "60,\"Real Estate\""}},
        {"SectorsNew.adm",
         {"010,\"Energy\"", "015,\"Materials\"", "020,\"Industrials\"", "025,\"Consumer Discretionary\"",
          "030,\"Consumer Staples\"", "035,\"Health Care\"", "040,\"Financials\"",
          "045,\"Information Technology\"", "050,\"Communication Services\"", "055,\"Utilities\"",
          "060,\"Real Estate\""}},
        // Each sector (industry code 00) before its industry groups.
        {"Indgroup.adm",
         {"10,00,\"Energy\"",
          "10,10,\"Energy\"",
          "15,00,\"Materials\"",
          "15,10,\"Materials\"",
          "20,00,\"Industrials\"",
          "20,10,\"Capital Goods\"",
          "25,00,\"Consumer Discretionary\"",
          "25,10,\"Automobiles & Components\"",
          "25,20,\"Consumer Durables & Apparel\"",
          "25,30,\"Consumer Services\"",
          "25,50,\"Consumer Discretionary Distribution & Retail\"",
          "30,00,\"Consumer Staples\"",
          "30,10,\"Consumer Staples Distribution & Retail\"",
          "30,20,\"Food, Beverage & Tobacco\"",
          "30,30,\"Household & Personal Products\"",
          "35,00,\"Health Care\"",
          "35,10,\"Health Care Equipment & Services\"",
          "35,20,\"Pharmaceuticals, Biotechnology & Life Sciences\"",
          "40,00,\"Financials\"",
          "40,10,\"Banks\"",
          "40,20,\"Financial Services\"",
          "45,00,\"Information Technology\"",
          "45,10,\"Software & Services\"",
          "45,20,\"Technology Hardware & Equipment\"",
          "45,30,\"Semiconductors & Semiconductor Equipment\"",
          "50,00,\"Communication Services\"",
          "50,10,\"Telecommunication Services\"",
          "50,20,\"Media & Entertainment\"",
          "55,00,\"Utilities\"",
          "55,10,\"Utilities\"",
          "60,00,\"Real Estate\"",
          "60,10,\"Equity Real Estate Investment Trusts (REITs)\""}},
        {"indgroupnew.adm",
         {"010,010,\"Energy\"",
          "015,010,\"Materials\"",
          "020,010,\"Capital Goods\"",
          "025,010,\"Automobiles & Components\"",
          "025,020,\"Consumer Durables & Apparel\"",
          "025,030,\"Consumer Services\"",
          "025,050,\"Consumer Discretionary Distribution & Retail\"",
          "030,010,\"Consumer Staples Distribution & Retail\"",
          "030,020,\"Food, Beverage & Tobacco\"",
          "030,030,\"Household & Personal Products\"",
          "035,010,\"Health Care Equipment & Services\"",
          "035,020,\"Pharmaceuticals, Biotechnology & Life Sciences\"",
          "040,010,\"Banks\"",
          "040,020,\"Financial Services\"",
          "045,010,\"Software & Services\"",
          "045,020,\"Technology Hardware & Equipment\"",
          "045,030,\"Semiconductors & Semiconductor Equipment\"",
          "050,010,\"Telecommunication Services\"",
          "050,020,\"Media & Entertainment\"",
          "055,010,\"Utilities\"",
          "060,010,\"Equity Real Estate Investment Trusts (REITs)\""}},
        {"Cmdgroup.adm",
         {"CR,Crypto Currencies", "CU,Currencies", "EN,Energy", "GR,Grains and Oilseeds", "IR,Interest Rates",
          "IX,Stock Indexes", "LV,Livestock", "MT,Metals", "SF,Softs"}},
        {"ExchangeDetail.adm",
         {"NQ,Q,NASDAQ,Nasdaq Stock Market", "NY,N,NYSE,New York Stock Exchange", "AR,P,NYSE Arca,NYSE Arca",
          "OQ,O,OTC Markets,OTC Markets Group"}},
        {"securitytypes.adm",
         {"ALL,All Security Types", "CS,Common Stock", "ETF,Exchange Traded Fund", "MF,Mutual Fund",
          "IX,Index", "ADR,American Depositary Receipt"}},
        {"cdbnotes.adm", DemoCommodityNotes()},
        {"sdbnotes.adm", DemoStockNotes()},
    };
}

} // namespace

// Creates the archives folder, then writes the settings, the fact files and the small tables in
// turn. It stops at the first failure and returns false; files written before that stay on disk,
// so a failed run can leave part of a suite. It doesn't write the price histories, which are the
// work of WriteDemoPrices.
bool WriteDemoSuite(const std::string& suiteDir, std::string* error) {
    // Joined without a separator, so suiteDir must end in '/'; otherwise the folder and the
    // settings file would land beside the suite folder under a run-together name.
    const std::string archives = suiteDir + "archives/";
    // Comes before the writers because they put their files into this folder. Zero means success
    // here, unlike the writers, which return true.
    if (platform::CreateDirectories(archives) != 0) {
        // The caller may pass null for error if it doesn't want the reason for this failure.
        if (error) *error = "Can't make folder " + archives;
        return false;
    }
    // Must be filled before FormatCurrencyFile reads it in the chain below.
    TCurrencyConverter currencies;
    DeclareDemoCurrencies(currencies);
    // The || chain runs from left to right and ends at the first writer that returns false, so
    // later writers don't run and can't replace the reason in *error. Only the settings file goes
    // into suiteDir itself; the rest goes into archives.
    if (!WriteBytes(suiteDir + "tarnwick.ini", kDemoSettings, error) ||
        !WriteTextLines(archives + "cdbfacts.adm", DemoCommodityLines(), error) ||
        !WriteBytes(archives + "sdbfact2.adm", BuildStockFactFile(DemoStockRecords()), error) ||
        !WriteExchangeListFile(archives + "ExchList.adm", DemoExchanges(), exchlist::kNewestVersion, error) ||
        !WriteBytes(archives + "currconv.adm", FormatCurrencyFile(currencies), error))
        return false;
    // The vector returned by DemoTextTables lives until the loop ends, so the reference to each
    // table stays valid. The tables are written in their listed order, and the first failure ends
    // the function.
    for (const TextTable& table : DemoTextTables())
        if (!WriteTextLines(archives + table.file, table.lines, error)) return false;
    return true;
}
