/*
 * Builds synthetic daily price histories and writes them in two forms: compressed price files for
 * the earlier days and database tables for the later ones. WriteDemoPrices makes the trading days
 * once, passes them to one generator per history, then writes the files, the tables and the
 * partition settings. The generators draw from walks seeded from the market number, so the values
 * are the same on each run. Price moves and other draws share a walk's state, so adding, removing
 * or reordering a draw changes the values that follow it in that walk.
 */
#include "DemoPrices.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Util/Dates.h"
#include "cdbio/DataStreams.h"
#include "cdbio/PriceFileFormat.h"
#include "cdbio/PriceTables.h"
#include "demo/PriceFileWriter.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "tables/TableWriter.h"

namespace {

constexpr int32_t kFirstDay = 20200102;
constexpr int32_t kLastDay = 20241231;
// The price files and the tables both hold 25 November to 4 December 2024, and the partition date
// lies within that overlap. kPricesText states these dates in words, so change them together.
constexpr int32_t kPartition = 20241202;
constexpr int32_t kTablesFrom = 20241125;
constexpr int32_t kFilesTo = 20241204;

// Trading days: weekdays less 1 January and 25 December.
std::vector<int32_t> TradingDays() {
    std::vector<int32_t> days;
    NDateTime d;
    d.SetByYearMnDy(kFirstDay);
    for (; d.GetYearMnDy() <= kLastDay; d.SetJulian(d.GetJulian() + 1)) {
        const int32_t ymd = d.GetYearMnDy();
        // Saturday and Sunday are the Julian remainders 5 and 6. ymd % 10000 leaves month and day,
        // so 20241225 gives 1225.
        if (d.GetJulian() % 7 >= 5 || ymd % 10000 == 101 || ymd % 10000 == 1225) continue;
        days.push_back(ymd);
    }
    return days;
}

// A deterministic walk in whole ticks from a round start, kept above a floor.
class Walk {
public:
    Walk(uint32_t seed, int32_t start, int32_t tick, int32_t stepTicks)
        : state_(seed), level_(start), tick_(tick), step_(stepTicks) {}
    // The remainder runs from 0 to 2 * step_, and subtracting step_ centres it: a step of 8 gives
    // -8 to 8 ticks. With tick 25 that is at most 200 a call, and the floor is 500. The unsigned
    // state wraps modulo 2^32, which is well defined and part of the sequence.
    int32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        const int32_t ticks =
            static_cast<int32_t>((state_ >> 8) % static_cast<uint32_t>(2 * step_ + 1)) - step_;
        level_ = std::max(level_ + ticks * tick_, 20 * tick_);
        return level_;
    }
    uint32_t Random() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

private:
    uint32_t state_;
    int32_t level_;
    int32_t tick_;
    int32_t step_;
};

// Adding half a tick before the division rounds to the nearest one: with tick 25, 12 becomes 0 and
// 13 becomes 25. Integer division cuts toward zero, so this holds for values of zero or more,
// which is what the callers pass.
int32_t RoundToTick(int32_t value, int32_t tick) {
    return (value + tick / 2) / tick * tick;
}

// Open lies within two ticks of the close, and high and low reach up to five ticks beyond the
// pair. Low stays at or below both as long as close is at least one tick, which the callers'
// 20-tick margins ensure. A volume drawn in the call's arguments comes before the three draws
// here.
SingleContractDataDayCore Bar(int32_t key, int32_t strike, int32_t close, int32_t tick, Walk& walk,
                              int32_t volume, int32_t oi) {
    SingleContractDataDayCore c;
    c.firstKey = key;
    c.secondKey = strike;
    c.close = close;
    const int32_t up = static_cast<int32_t>(walk.Random() % 6) * tick;
    const int32_t down = static_cast<int32_t>(walk.Random() % 6) * tick;
    c.open = std::max(tick, close + (static_cast<int32_t>(walk.Random() % 5) - 2) * tick);
    c.high = std::max(c.open, close) + up;
    c.low = std::max(tick, std::min(c.open, close) - down);
    c.further1 = c.further2 = close;
    c.volume = volume;
    c.openInterest = oi;
    return c;
}

// The delivery months listed on a day: the next count months of the cycle whose last trading day
// (the day of month given) has not passed.
std::vector<int32_t> ListedMonths(int32_t date, const std::vector<int>& cycle, int lastTradingDay,
                                  int count) {
    std::vector<int32_t> months;
    int year = date / 10000, month = date / 100 % 100;
    const int day = date % 100;
    // The 36-month limit ends the search when the cycle has too few matches; the list is then
    // shorter than count.
    for (int k = 0; static_cast<int>(months.size()) < count && k < 36; ++k) {
        int m = month + k, y = year;
        while (m > 12) {
            m -= 12;
            ++y;
        }
        if (std::find(cycle.begin(), cycle.end(), m) == cycle.end()) continue;
        // Only the current month can have expired. On 20200316, with a last trading day of 15, the
        // quarterly cycle skips March and a count of 3 gives 202006, 202009 and 202012.
        if (k == 0 && day > lastTradingDay) continue;
        months.push_back(y * 100 + m);
    }
    return months;
}

struct History {
    MarketIdType id;
    std::vector<StoredDay> days;
};

History Futures(int number, int32_t start, int32_t tick, int32_t spreadTicks, const std::vector<int>& cycle,
                int lastTradingDay, const std::vector<int32_t>& dates) {
    History h{{number, 0, 0}, {}};
    Walk walk(static_cast<uint32_t>(number) * 7919u, start, tick, 8);
    for (int32_t date : dates) {
        // One move a day serves all the contracts, and each later one lies spreadTicks ticks
        // higher. For market 17 that is 40 * 25 = 1000 per contract.
        const int32_t level = walk.Next();
        std::vector<SingleContractDataDayCore> contracts;
        int k = 0;
        for (int32_t month : ListedMonths(date, cycle, lastTradingDay, 3)) {
            contracts.push_back(
                Bar(month, 0, level + k * spreadTicks * tick, tick, walk,
                    RoundToTick(static_cast<int32_t>(200000 / (k + 1) + walk.Random() % 5000), 10),
                    2000000 / (k + 1)));
            ++k;
        }
        h.days.push_back(DayOfContracts(date, contracts));
    }
    return h;
}

// Call options of the front delivery month: five strikes around the underlying, bid and ask one
// tick either side of the close. strikeStep is in strike units; pointsPerStrike turns a strike into
// price points.
History Options(const MarketIdType& id, int32_t start, int32_t tick, int32_t strikeStep,
                int32_t pointsPerStrike, const std::vector<int>& cycle, int lastTradingDay,
                const std::vector<int32_t>& dates) {
    History h{id, {}};
    Walk walk(static_cast<uint32_t>(id.number) * 104729u + static_cast<uint32_t>(id.IsStock), start, tick, 8);
    for (int32_t date : dates) {
        const int32_t level = walk.Next();
        // front() needs a non-empty list, which the quarterly and monthly cycles passed in
        // provide.
        const int32_t month = ListedMonths(date, cycle, lastTradingDay, 1).front();
        // Rounds the underlying to the nearest strike. A level of 327600 with 100 points per
        // strike and a step of 50 gives (3276 + 25) / 50 * 50 = 3300, so the strikes run from 3200
        // to 3400.
        const int32_t atm = (level / pointsPerStrike + strikeStep / 2) / strikeStep * strikeStep;
        std::vector<SingleContractDataDayCore> contracts;
        for (int32_t strike = atm - 2 * strikeStep; strike <= atm + 2 * strikeStep; strike += strikeStep) {
            // At that level the 3250 call has an intrinsic value of 327600 - 325000 = 2600, and 20
            // ticks of 25 on top make a close of 3100. The added ticks keep strikes above the
            // level from closing at zero.
            const int32_t intrinsic = std::max(0, level - strike * pointsPerStrike);
            const int32_t close = RoundToTick(intrinsic + 20 * tick, tick);
            SingleContractDataDayCore c =
                Bar(month, strike, close, tick, walk, static_cast<int32_t>(100 + walk.Random() % 900),
                    5000 + strike % 1000);
            // These must follow Bar, which puts the close in both fields.
            c.further1 = std::max(tick, close - tick);
            c.further2 = close + tick;
            contracts.push_back(c);
        }
        h.days.push_back(DayOfContracts(date, contracts));
    }
    return h;
}

// Put and call totals: one series of delivery key pricefile::kFiveMonthsBackKey (open, high, low,
// close = put volume, call volume, put open interest, call open interest).
History PutCall(const MarketIdType& id, const std::vector<int32_t>& dates) {
    History h{id, {}};
    // Only Random is used on this walk, so its start, tick and step do not affect the values.
    Walk walk(static_cast<uint32_t>(id.number) * 31337u, 0, 1, 1);
    for (int32_t date : dates) {
        SingleContractDataDayCore c;
        c.firstKey = pricefile::kFiveMonthsBackKey;
        // The four fields hold separate quantities, so high may be below open here. Each is cut
        // down to a round figure: 14999 becomes 14900.
        c.open = static_cast<int32_t>(10000 + walk.Random() % 5000) / 100 * 100;
        c.high = static_cast<int32_t>(12000 + walk.Random() % 5000) / 100 * 100;
        c.low = static_cast<int32_t>(300000 + walk.Random() % 50000) / 1000 * 1000;
        c.close = static_cast<int32_t>(320000 + walk.Random() % 50000) / 1000 * 1000;
        c.further1 = c.further2 = c.close;
        h.days.push_back(DayOfContracts(date, {c}));
    }
    return h;
}

// Stocks 5100 to 5149 in one block: prices in cents from round dollar prices.
History StockBlock(const std::vector<int32_t>& dates) {
    History h{{5100, 1, 0}, {}};
    // Each stock has its own walk, so its draws do not disturb its neighbours. Start prices run
    // from 2000 to 26000 cents and repeat after 25 stocks.
    std::vector<Walk> walks;
    for (int k = 0; k < 50; ++k)
        walks.emplace_back(static_cast<uint32_t>(5100 + k) * 2654435761u, (20 + 10 * (k % 25)) * 100, 1, 60);
    for (int32_t date : dates) {
        std::vector<SingleContractDataDayCore> contracts;
        for (int k = 0; k < 50; ++k) {
            const int32_t close = walks[static_cast<size_t>(k)].Next();
            contracts.push_back(
                Bar(k, 0, close, 1, walks[static_cast<size_t>(k)],
                    static_cast<int32_t>(100000 + walks[static_cast<size_t>(k)].Random() % 900000), 0));
        }
        h.days.push_back(DayOfContracts(date, contracts));
    }
    return h;
}

std::vector<StoredDay> Until(const std::vector<StoredDay>& days, int32_t last) {
    std::vector<StoredDay> out;
    for (const StoredDay& d : days)
        if (d.date <= last) out.push_back(d);
    return out;
}

std::string Num(int32_t v) {
    return std::to_string(v);
}

// The history's days from kTablesFrom on as rows of its table.
void AppendRows(const History& h, std::vector<tables::Row>& rows) {
    const std::string qrx = pricetables::NumberText(h.id.number);
    for (const StoredDay& d : h.days) {
        if (d.date < kTablesFrom) continue;
        for (int j = 0; j < d.count; ++j) {
            const SingleContractDataDayCore& c = d.records[j];
            const std::string date = Num(d.date);
            // The option kinds are tested before IsStock, because the options and totals of 5110
            // have IsStock 1 too. Each branch has its own column order, which must match the
            // schema of its type; for options the open comes last.
            if (h.id.IsOption == 2) {
                rows.push_back({false, {qrx, date, Num(c.open), Num(c.high), Num(c.low), Num(c.close)}});
            } else if (h.id.IsOption == 1) {
                rows.push_back(
                    {false,
                     {qrx, Num(c.firstKey), Num(c.secondKey), date, Num(c.high), Num(c.low), Num(c.close),
                      Num(c.further1), Num(c.further2), Num(c.volume), Num(c.openInterest), Num(c.open)}});
            } else if (h.id.IsStock == 1) {
                // A stock record's firstKey is its place in the block, so 5100 + 10 gives the row
                // of stock 5110.
                const int number = h.id.number + c.firstKey;
                rows.push_back({false,
                                {pricetables::NumberText(h.id.number), pricetables::NumberText(number), date,
                                 Num(c.open), Num(c.high), Num(c.low), Num(c.close), Num(c.volume), Num(0)}});
            } else {
                rows.push_back({false,
                                {qrx, Num(c.firstKey), date, Num(c.open), Num(c.high), Num(c.low),
                                 Num(c.close), Num(c.volume), Num(c.openInterest)}});
            }
        }
    }
}

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

const char* const kPricesText =
    "Price histories of this demo suite\r\n"
    "\r\n"
    "The daily prices of markets 9 (Crude Oil WTI), 17 (E-mini S&P 500, with its options and\r\n"
    "put/call totals) and stocks 5100 to 5149 (with the options and put/call totals of 5110) are\r\n"
    "synthetic: deterministic values generated from round prices on each market's tick and contract\r\n"
    "months, for the weekdays from 2 January 2020 to 31 December 2024 less 1 January and 25 December.\r\n"
    "They are not market data and no trade took place at them.\r\n"
    "\r\n"
    "The price database is partitioned at 2 December 2024 (archives/svr/pellorin.ini): the compressed\r\n"
    "price files hold the days to 4 December 2024, the database server's tables the days from\r\n"
    "25 November 2024 on.\r\n";

} // namespace

// suiteDir must end in a slash, since names are appended to it directly. Files written before a
// failure stay behind; WriteSuiteInPlace therefore passes a scratch folder and renames it only on
// success.
bool WriteDemoPrices(const std::string& suiteDir, std::string* error) {
    const std::vector<int32_t> dates = TradingDays();
    const std::vector<int> quarterly = {3, 6, 9, 12};
    const std::vector<int> monthly = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Each generator makes its own walks, so adding or moving an entry leaves the prices of the
    // others unchanged.
    const std::vector<History> histories = {
        Futures(17, 325000, 25, 40, quarterly, 15, dates),
        Futures(9, 6100, 1, 30, monthly, 19, dates),
        Options({17, 0, 1}, 325000, 25, 50, 100, quarterly, 15, dates),
        PutCall({17, 0, 2}, dates),
        StockBlock(dates),
        Options({5110, 1, 1}, 16000, 1, 5, 100, monthly, 15, dates),
        PutCall({5110, 1, 2}, dates),
    };

    try {
        // Rows are gathered by table path, so that histories sharing a table reach WriteTablePair
        // in one call. The type code beside them picks the schema, so histories with one path must
        // have one type code.
        std::map<std::string, std::pair<int, std::vector<tables::Row>>> tableRows;
        const std::string archives = suiteDir + "archives";
        for (const History& h : histories) {
            const std::string path = pricefile::PriceFilePath(CString(suiteDir), h.id, false).str();
            if (int e = WritePriceFile(path, EncodePriceFile(Until(h.days, kFilesTo), h.id)); e != 0)
                return Fail(error, path + ": " + platform::ErrorText(e));
            const int code = h.id.TypeCode();
            const std::string data = pricetables::DataPath(archives, code, h.id.number);
            auto& entry = tableRows[data];
            entry.first = code;
            AppendRows(h, entry.second);
        }
        for (auto& [data, entry] : tableRows) {
            const std::string normalized = platform::NormalizeSeparators(data);
            platform::CreateDirectories(normalized.substr(0, normalized.rfind('/')));
            // The index takes the data file's name with the last three characters replaced, so the
            // path must end in a three-letter extension.
            const std::string index = normalized.substr(0, normalized.size() - 3) + "cdx";
            if (int e = tables::WriteTablePair(normalized, index, *pricetables::Schema(entry.first),
                                               entry.second);
                e != 0)
                return Fail(error, normalized + ": " + platform::ErrorText(e));
        }
    } catch (const std::exception& e) {
        return Fail(error, std::string("demo prices: ") + e.what());
    }

    platform::CreateDirectories(suiteDir + "archives/svr");
    const std::pair<std::string, std::string> files[] = {
        {suiteDir + "archives/svr/pellorin.ini",
         "[Settings]\r\nUsePartition=1\r\nPartition=" + std::to_string(kPartition) + "\r\n"},
        {suiteDir + "archives/svr/pellorin.dll",
         "Stands in for the database server's component: its presence turns "
         "the partitioned price database on.\r\n"},
        {suiteDir + "PRICES.txt", kPricesText},
    };
    for (const auto& [path, content] : files)
        if (int e = platform::ReplaceFileContent(path, content); e != 0)
            return Fail(error, path + ": " + platform::ErrorText(e));
    return true;
}
