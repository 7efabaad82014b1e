/*
 * Builds price histories in memory and puts them on disk for tests. Contract fills one record, Day
 * joins records into a StoredDay, and the two history builders repeat this over weekdays with
 * plain arithmetic, so each run gives the same numbers. WritePriceFile encodes such days into a
 * market's price file, while the row builders supply WriteTables, which writes a data and index
 * pair. Partitioned and Pools work through global pointers that they set on construction and reset
 * on destruction, so they have to outlive the code that reads through those pointers.
 */
#pragma once
// Price-history fixtures for tests and benchmarks: day builders, price files written by the
// program's writer into a temporary suite, the server's tables (DBF and index) with any rows,
// the three stream pools and the partitioned database's description. Header-only, so only the
// programs that use it link the price-history code.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "TempSuite.h"
#include "Util/Dates.h"
#include "cdbio/DataStreams.h"
#include "cdbio/PriceFileFormat.h"
#include "cdbio/PriceTables.h"
#include "demo/PriceFileWriter.h"
#include "platform/Paths.h"
#include "tables/TableWriter.h"

namespace pricefixture {

// INT32_MIN stands for a bid or ask not given, and the close then takes its place. The record's
// date is not set here; Day hands the date to DayOfContracts.
inline SingleContractDataDayCore Contract(int32_t key, int32_t strike, int32_t open, int32_t high,
                                          int32_t low, int32_t close, int32_t volume, int32_t oi,
                                          int32_t bid = INT32_MIN, int32_t ask = INT32_MIN) {
    SingleContractDataDayCore c;
    c.firstKey = key;
    c.secondKey = strike;
    c.open = open;
    c.high = high;
    c.low = low;
    c.close = close;
    c.further1 = bid == INT32_MIN ? close : bid;
    c.further2 = ask == INT32_MIN ? close : ask;
    c.volume = volume;
    c.openInterest = oi;
    return c;
}

inline StoredDay Day(int32_t date, const std::vector<SingleContractDataDayCore>& contracts) {
    return DayOfContracts(date, contracts);
}

// Monday to Friday from first to last (yyyymmdd), both included.
inline std::vector<int32_t> Weekdays(int32_t first, int32_t last) {
    std::vector<int32_t> out;
    NDateTime d;
    d.SetByYearMnDy(first);
    // Stepping the Julian number crosses month and year ends without calendar rules. Its remainder
    // by 7 is 0 on a Monday and 5 or 6 at the weekend. Dates as yyyymmdd compare in calendar
    // order, so a first date after the last gives an empty list.
    for (; d.GetYearMnDy() <= last; d.SetJulian(d.GetJulian() + 1))
        if (d.GetJulian() % 7 < 5) out.push_back(d.GetYearMnDy());
    return out;
}

// A deterministic futures history: quarterly contracts, the nearest three listed, each dropped
// after its delivery month; prices move by a few ticks a day.
inline std::vector<StoredDay> FuturesHistory(int32_t first, int32_t last, int32_t base = 10000) {
    std::vector<StoredDay> days;
    uint32_t state = 12345;
    int32_t level = base;
    for (int32_t date : Weekdays(first, last)) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform.
        // It restarts from the same state in each call.
        state = state * 1103515245u + 12345u;
        // The remainder runs from 0 to 20, so the level moves by -10 to 10. On the first day state
        // is 3554416254, its upper half 54236 leaves 14, and the level goes from 10000 to 10004.
        level += static_cast<int32_t>((state >> 16) % 21) - 10;
        std::vector<SingleContractDataDayCore> contracts;
        int year = date / 10000, month = date / 100 % 100;
        // The last month of the date's quarter: May gives (4 / 3 + 1) * 3 = 6. March gives 3, so a
        // contract is still listed during its delivery month.
        int q = ((month - 1) / 3 + 1) * 3;
        for (int k = 0; k < 3; ++k) {
            // Months past December roll into the next year: a date in December 2020 gives m = 12,
            // 15 and 18, hence the keys 202012, 202103 and 202106.
            int m = q + 3 * k, y = year;
            while (m > 12) {
                m -= 12;
                ++y;
            }
            // Each later contract lies 15 above the one before it, so the three never share a
            // price on a day.
            const int32_t close = level + 15 * k;
            // The nearest contract trades most, as its random part of 0 to 49 counts three times
            // (at most 247 in all), while open interest rises with k: 1000, 1040, 1080.
            contracts.push_back(Contract(y * 100 + m, 0, close - 3, close + 7, close - 9, close,
                                         100 + static_cast<int32_t>((state >> 8) % 50) * (3 - k),
                                         1000 + 40 * k));
        }
        days.push_back(Day(date, contracts));
    }
    return days;
}

// An option history: one delivery month, strikes around the level, bid and ask apart.
inline std::vector<StoredDay> OptionHistory(int32_t first, int32_t last) {
    std::vector<StoredDay> days;
    int32_t level = 5000;
    int i = 0;
    for (int32_t date : Weekdays(first, last)) {
        // The steps run -2, -1, 0, 1, 2 and add up to nothing, so the level is back at 5000 after
        // every fifth day. The increment happens here, so the volume and open interest below
        // already see 1 on the first day.
        level += (i++ % 5) - 2;
        std::vector<SingleContractDataDayCore> contracts;
        // The key is December of the date's own year, so a history that crosses a new year changes
        // to the next contract there.
        const int32_t key = (date / 10000) * 100 + 12;
        for (int32_t strike = 4800; strike <= 5200; strike += 100) {
            // The floor of 5 keeps the derived prices positive far from the level: at 4998 the
            // strike 5200 would give -52, but closes at 5, with low 1 and bid 3.
            const int32_t close = std::max(5, level - strike + 150);
            contracts.push_back(Contract(key, strike, close + 2, close + 6, close - 4, close, 10 + i % 7,
                                         50 + i, close - 2, close + 3));
        }
        days.push_back(Day(date, contracts));
    }
    return days;
}

// Writes a market's price file into the suite; returns its path.
inline std::string WritePriceFile(const TempSuite& suite, const MarketIdType& id,
                                  const std::vector<StoredDay>& days,
                                  const PriceFileOptions& options = PriceFileOptions()) {
    // The writer called next needs its leading ::, because this function hides the global one of
    // the same name inside the namespace.
    const std::string path = pricefile::PriceFilePath(CString(suite.SuiteDir()), id, false).str();
    ::WritePriceFile(path, EncodePriceFile(days, id, options));
    return path;
}

// The server's settings: pellorin.ini with the partition and the installed marker, and the
// description the start-up would make (UncompressedDB) while the object lives.
class Partitioned {
public:
    // The settings file and the description get the same partition values, so code that reads
    // either sees one state.
    Partitioned(const TempSuite& suite, int32_t partition, bool usePartition = true) {
        suite.WriteFile("archives/svr/pellorin.ini",
                        "[Settings]\r\nUsePartition=" + std::string(usePartition ? "1" : "0") +
                            "\r\nPartition=" + std::to_string(partition) + "\r\n");
        suite.WriteFile("archives/svr/pellorin.dll", "");
        saved_ = UncompressedDB;
        // The global points into this object, which is why copying is deleted. Nested objects must
        // go in reverse order for each to restore the right pointer.
        UncompressedDB = &description_;
        description_.PartitionDate = partition;
        description_.UsePartition = usePartition;
    }
    ~Partitioned() { UncompressedDB = saved_; }
    Partitioned(const Partitioned&) = delete;
    Partitioned& operator=(const Partitioned&) = delete;

private:
    UncompressedDBInterface description_;
    UncompressedDBInterface* saved_ = nullptr;
};

// The three pools as start-up makes them.
class Pools {
public:
    // Keep one Pools alive at a time: the pointers are replaced without being saved, and the
    // destructor leaves them null.
    Pools() {
        TUncompressedDBFile::Recycler = new TRecycler<TUncompressedDBFile>("TUnCompressedDBFile::Recycler");
        TCompressedDBFile::Recycler = new TRecycler<TCompressedDBFile>("TCompressedDBFile::Recycler");
        TDBFile::Recycler = new TRecycler<TDBFile>("TDBFile::Recycler");
    }
    ~Pools() {
        delete TDBFile::Recycler;
        TDBFile::Recycler = nullptr;
        delete TUncompressedDBFile::Recycler;
        TUncompressedDBFile::Recycler = nullptr;
        delete TCompressedDBFile::Recycler;
        TCompressedDBFile::Recycler = nullptr;
    }
    Pools(const Pools&) = delete;
    Pools& operator=(const Pools&) = delete;
};

inline std::string Num(int32_t v) {
    return std::to_string(v);
}
inline std::string Qrx(int number) {
    return pricetables::NumberText(number);
}

// Rows of each kind, fields in table order.
inline tables::Row FuturesRow(int qrx, int32_t dmdy, int32_t date, int32_t open, int32_t high, int32_t low,
                              int32_t close, int32_t vol, int32_t oi, bool deleted = false) {
    return tables::Row{
        deleted,
        {Qrx(qrx), Num(dmdy), Num(date), Num(open), Num(high), Num(low), Num(close), Num(vol), Num(oi)}};
}
inline tables::Row StockRow(int qrx, int32_t date, int32_t open, int32_t high, int32_t low, int32_t close,
                            int32_t vol, bool deleted = false) {
    // The first field is the number rounded down to a multiple of 50, so 1037 is filed under 1000.
    // The last field is always 0.
    return tables::Row{deleted,
                       {Qrx(qrx - qrx % 50), Qrx(qrx), Num(date), Num(open), Num(high), Num(low), Num(close),
                        Num(vol), Num(0)}};
}
inline tables::Row OptionRow(int qrx, int32_t dmdy, int32_t strike, int32_t date, int32_t high, int32_t low,
                             int32_t close, int32_t bid, int32_t ask, int32_t vol, int32_t oi, int32_t open,
                             bool deleted = false) {
    // The open price comes last here, after open interest, unlike in the futures and stock rows.
    return tables::Row{deleted,
                       {Qrx(qrx), Num(dmdy), Num(strike), Num(date), Num(high), Num(low), Num(close),
                        Num(bid), Num(ask), Num(vol), Num(oi), Num(open)}};
}
inline tables::Row PutCallRow(int qrx, int32_t date, int32_t pv, int32_t cv, int32_t poi, int32_t coi,
                              bool deleted = false) {
    return tables::Row{deleted, {Qrx(qrx), Num(date), Num(pv), Num(cv), Num(poi), Num(coi)}};
}

// Writes the table pair of a market's block; returns the data file's path.
inline std::string WriteTables(const TempSuite& suite, int code, int number,
                               const std::vector<tables::Row>& rows) {
    // The code must be one that pricetables::Schema knows, since its result is dereferenced at
    // once.
    const std::string folder = suite.SuiteDir() + "archives";
    const std::string data = pricetables::DataPath(folder, code, number);
    const std::string index = pricetables::IndexPath(folder, code, number);
    // WriteFile puts the suite folder in front again, so it is cut off here.
    const std::string relative = data.substr(suite.SuiteDir().size());
    suite.WriteFile(relative, ""); // makes the folders
    tables::WriteTablePair(platform::NormalizeSeparators(data), platform::NormalizeSeparators(index),
                           *pricetables::Schema(code), rows);
    return data;
}

// Records are compared position by position, so the same contracts in another order make a
// different day.
inline bool SameDay(const StoredDay& a, const StoredDay& b) {
    if (a.date != b.date || a.count != b.count) return false;
    for (int j = 0; j < a.count; ++j) {
        const SingleContractDataDayCore &x = a.records[j], &y = b.records[j];
        if (x.date != y.date || x.firstKey != y.firstKey || x.secondKey != y.secondKey || x.open != y.open ||
            x.high != y.high || x.low != y.low || x.close != y.close || x.further1 != y.further1 ||
            x.further2 != y.further2 || x.volume != y.volume || x.openInterest != y.openInterest)
            return false;
    }
    return true;
}

inline std::string Describe(const StoredDay& d) {
    std::string s = std::to_string(d.date) + ":";
    for (int j = 0; j < d.count; ++j) {
        const SingleContractDataDayCore& c = d.records[j];
        char line[200];
        // Ten 32-bit numbers of at most 11 characters and the 20 characters around them fit well
        // within the buffer. The first contract of FuturesHistory from 20200102 reads " [202003/0
        // O10001 H10011 L9995 C10004 B10004 A10004 v214 i1000]".
        std::snprintf(line, sizeof line, " [%d/%d O%d H%d L%d C%d B%d A%d v%d i%d]", c.firstKey, c.secondKey,
                      c.open, c.high, c.low, c.close, c.further1, c.further2, c.volume, c.openInterest);
        s += line;
    }
    return s;
}

} // namespace pricefixture
