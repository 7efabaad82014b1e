// Factsheet load and field reads at full size: 20,000 commodity lines and 100,000 stock records.
// The loads run against their floor, a plain read of every byte they read, in the same program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FactsheetFixture.h"
#include "Measure.h"
#include "factsheetdb/CommodityLines.h"
#include "factsheetdb/CurrencyTable.h"
#include "factsheetdb/DbFact.h"

namespace {

constexpr int kCommodities = 20000;
constexpr int kStocks = 100000;
constexpr int kEtfs = 5000;

// The commodity lines of markets 1 to count - 1, in number order.
std::vector<std::string> CommodityLines(int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int n = 1; n < count; ++n)
        lines.push_back(MakeCommodityLine({{1, std::to_string(n)},
                                           {2, "S" + std::to_string(n)},
                                           {3, "CME"},
                                           {4, "Market number " + std::to_string(n)},
                                           {5, "2"},
                                           {8, "$12.50"},
                                           {9, "FGHJKMNQUVXZ"},
                                           {11, "25"},
                                           {17, "USD"},
                                           {18, "19900102"},
                                           {31, "FUT"},
                                           {75, "19900102"}}));
    return lines;
}

// One large suite for every benchmark of this program.
FactsheetSuite& LargeSuite() {
    static std::unique_ptr<FactsheetSuite> fs = [] {
        auto s = std::make_unique<FactsheetSuite>();
        s->commodityLines = CommodityLines(kCommodities);
        s->WriteCommodities();
        s->stocks.clear();
        for (int n = 1000; n < 1000 + kStocks; ++n) {
            StockRecordSpec r;
            r.symbol = "T" + std::to_string(n);
            r.name = "STOCK NUMBER " + std::to_string(n);
            r.exchange = n % 2 ? "NYSE" : "NASDAQ";
            r.currency = "USD";
            r.startDate = "20000103";
            r.lastDate = std::to_string(20200101 + n % 28);
            r.shares = n * 1000.0;
            if (n < 1000 + kEtfs) {
                // Exchange-traded funds whose names reach the different keyword rules.
                static const char* const kinds[] = {
                    "GLOBAL BOND",          "GOLD MINERS",      "ENERGY SELECT SECTOR", "MSCI WORLD",
                    "HIGH YIELD CORPORATE", "SMALL CAP GROWTH", "TOTAL MARKET"};
                r.category = "ETF";
                r.name = std::string("FUND ") + kinds[n % 7] + " ETF " + std::to_string(n);
            }
            s->stocks[n] = r;
        }
        s->WriteStocks();
        return s;
    }();
    return *fs;
}

// The files a benchmark reads as its floor reads them: each opened, read whole (or its first limit
// bytes) into a buffer made once, and closed; the least any reader of the files must do.
class PlainReads {
public:
    void Add(const std::string& path, size_t limit = 0) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        size_t size = static_cast<size_t>(st.st_size);
        if (limit && limit < size) size = limit;
        files_.push_back({path, size});
        if (size > capacity_) {
            capacity_ = size;
            buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
        }
    }
    size_t ReadAll() const {
        size_t total = 0;
        for (const auto& [path, size] : files_) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            for (size_t got = 0; got < size;) {
                const ssize_t n = ::read(fd, buffer_.get() + got, size - got);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
                total += static_cast<size_t>(n);
            }
            ::close(fd);
        }
        return total;
    }

private:
    std::vector<std::pair<std::string, size_t>> files_;
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
};

// The heap bytes a loaded factsheet holds (its lines' text and tables above all): measured once,
// outside the timed runs.
double HeldByLoadMB() {
    const struct mallinfo2 before = mallinfo2();
    CDbFact db;
    db.Load();
    const struct mallinfo2 after = mallinfo2();
    const auto held = [](const struct mallinfo2& m) { return double(m.uordblks) + double(m.hblkhd); };
    return (held(after) - held(before)) / (1 << 20);
}

// Runs work and its floor alternately, so both see the same machine load; the benchmark's time is
// work's, and the counters give the medians of both (ms) and work's time as a multiple of the
// floor's.
template <typename Work, typename Floor> void AgainstFloor(benchmark::State& state, Work work, Floor floor) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> workTimes, floorTimes;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        floor();
        const auto t1 = Clock::now();
        work();
        const auto t2 = Clock::now();
        floorTimes.push_back(std::chrono::duration<double>(t1 - t0).count());
        workTimes.push_back(std::chrono::duration<double>(t2 - t1).count());
        state.SetIterationTime(workTimes.back());
    }
    const double w = bench::Median(workTimes), f = bench::Median(floorTimes);
    state.counters["kova_ms"] = w * 1e3;
    state.counters["floor_ms"] = f * 1e3;
    state.counters["x_floor"] = f > 0 ? w / f : 0.0;
}

// The files the load reads, as its floor reads them: cdbfacts.adm, the six tables beside it, the
// exchange details, the security types and the stock file's header.
PlainReads LoadFloor(const FactsheetSuite& fs) {
    PlainReads floor;
    floor.Add(fs.Path("archives/sdbfact2.adm"), kStockRecordSize);
    for (const char* name :
         {"ETFSectors.adm", "cdbfacts.adm", "Sectors.adm", "SectorsNew.adm", "Indgroup.adm",
          "indgroupnew.adm", "Cmdgroup.adm", "ExchangeDetail.adm", "securitytypes.adm"})
        floor.Add(fs.Path(std::string("archives/") + name));
    return floor;
}

// The load: cdbfacts.adm, the six tables beside it, the exchange details, the security types and
// the stock file's header. The stock file's 100,000 records are not read by the load (they are
// read on demand); the benchmark below reads each of them once after it.
void LoadAgainstFloor(benchmark::State& state, const FactsheetSuite& fs) {
    const PlainReads floor = LoadFloor(fs);
    AgainstFloor(
        state,
        [] {
            CDbFact db;
            benchmark::DoNotOptimize(db.Load());
            benchmark::DoNotOptimize(db.NumberOfStocks());
        },
        [&] { benchmark::DoNotOptimize(floor.ReadAll()); });
    state.counters["held_MB"] = HeldByLoadMB();
}

// The load with cdbfacts.adm holding the lines of markets 1 to the argument - 1 in number order
// (20,000: the least count's table; 160,000: eight times as many lines as that table has entries).
void BM_LoadFactsheet(benchmark::State& state) {
    FactsheetSuite& fs = LargeSuite();
    const int lines = static_cast<int>(state.range(0));
    if (lines != kCommodities) {
        fs.commodityLines = CommodityLines(lines);
        fs.WriteCommodities();
    }
    LoadAgainstFloor(state, fs);
    if (lines != kCommodities) {
        fs.commodityLines = CommodityLines(kCommodities);
        fs.WriteCommodities();
    }
}
BENCHMARK(BM_LoadFactsheet)->Arg(kCommodities)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
// A load of this size may take longer than the minimum time: a count of iterations keeps any one
// round from being all there is.
BENCHMARK(BM_LoadFactsheet)->Arg(160000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The same load when cdbfacts.adm also holds one line of the highest number a market may have (a
// damaged number, say): the count of entries becomes 4,560,008, but the load's cost must stay
// that of its lines.
void BM_LoadFactsheetWithTheHighestNumber(benchmark::State& state) {
    FactsheetSuite& fs = LargeSuite();
    const std::vector<std::string> ordinary = fs.commodityLines;
    fs.commodityLines.push_back(MakeCommodityLine({{1, "3999999"}, {2, "FAR"}, {4, "Far market"}}));
    fs.WriteCommodities();
    LoadAgainstFloor(state, fs);
    fs.commodityLines = ordinary;
    fs.WriteCommodities();
}
BENCHMARK(BM_LoadFactsheetWithTheHighestNumber)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The cleaning of cdbfacts.adm's text (2.8 MB) in each form this processor has (0 the plain one,
// 1 sixteen bytes a block), piece by piece as the load cleans it; its floor is the copy of the
// raw text into the buffer that every cleaning starts with.
void BM_CleanCommodityText(benchmark::State& state) {
    using namespace commodity_lines;
    const platform::VectorForm path =
        state.range(0) == 0 ? platform::VectorForm::Plain : platform::VectorForm::Sse2;
    if (!platform::HasVectorForm(path)) {
        state.SkipWithError("this processor has no such form");
        return;
    }
    FactsheetSuite& fs = LargeSuite();
    std::string raw;
    {
        std::ifstream in(fs.Path("archives/cdbfacts.adm"), std::ios::binary);
        raw.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string text(raw.size(), '\0');
    std::vector<uint32_t> lineFeeds(kCleanPieceSize + 64);
    size_t found = 0;
    AgainstFloor(
        state,
        [&] {
            std::memcpy(text.data(), raw.data(), raw.size());
            for (size_t from = 0; from < text.size(); from += kCleanPieceSize)
                found += CleanPieceBy(path, text.data() + from, std::min(kCleanPieceSize, text.size() - from),
                                      lineFeeds.data());
            benchmark::DoNotOptimize(text.data());
        },
        [&] {
            std::memcpy(text.data(), raw.data(), raw.size());
            benchmark::DoNotOptimize(text.data());
        });
    benchmark::DoNotOptimize(found);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
}
BENCHMARK(BM_CleanCommodityText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The load followed by one read of every one of the 100,000 stock records, in number order as
// the market browser walks the stock side (through the block cache).
void BM_LoadFactsheetAndEveryStockRecord(benchmark::State& state) {
    FactsheetSuite& fs = LargeSuite();
    PlainReads floor;
    for (const char* name :
         {"ETFSectors.adm", "cdbfacts.adm", "Sectors.adm", "SectorsNew.adm", "Indgroup.adm",
          "indgroupnew.adm", "Cmdgroup.adm", "ExchangeDetail.adm", "securitytypes.adm", "sdbfact2.adm"})
        floor.Add(fs.Path(std::string("archives/") + name));
    AgainstFloor(
        state,
        [] {
            CDbFact db;
            benchmark::DoNotOptimize(db.Load());
            StockFactRecord record;
            const int last = 999 + db.NumberOfStocks();
            size_t active = 0;
            for (int n = 1000; n <= last; ++n)
                if (db.AccessStockRecord(n, record.data(), false, false)) active += record[0] == 'A';
            benchmark::DoNotOptimize(active);
        },
        [&] { benchmark::DoNotOptimize(floor.ReadAll()); });
}
BENCHMARK(BM_LoadFactsheetAndEveryStockRecord)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Reads one field of every market once, as the market browser fills a column.
void BM_ReadFieldOfEveryMarket(benchmark::State& state) {
    LargeSuite();
    CDbFact db;
    db.Load();
    const int field = static_cast<int>(state.range(0));
    for (auto _ : state) {
        db.ResetLookups();
        size_t total = 0;
        for (int n = 1; n < db.CommodityLineCount(); ++n)
            total += db.GetFact({n, 0, 0}, field).GetLength();
        const int last = 999 + db.NumberOfStocks();
        for (int n = 1000; n <= last; ++n)
            total += db.GetFact({n, 1, 0}, field).GetLength();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * (kCommodities + kStocks));
}
BENCHMARK(BM_ReadFieldOfEveryMarket)->Arg(4)->Arg(35)->Unit(benchmark::kMillisecond);

void BM_WholePointValueOfEveryFuture(benchmark::State& state) {
    LargeSuite();
    CDbFact db;
    db.Load();
    for (auto _ : state) {
        double total = 0;
        for (int n = 1; n < kCommodities; ++n)
            total += db.GetWholePointValue({n, 0, 0});
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_WholePointValueOfEveryFuture)->Unit(benchmark::kMillisecond);

// The two tables whose sort once grew with the square of their length: a 40,000-line Cmdgroup.adm
// read by the factsheet load, and a 60,000-line currconv.adm.
void BM_LoadLargeCommodityGroupTable(benchmark::State& state) {
    FactsheetSuite& fs = LargeSuite();
    std::vector<std::string> lines;
    for (int i = 0; i < 40000; ++i)
        lines.push_back("G" + std::to_string((i * 7919) % 40000) + ",Group " + std::to_string(i));
    fs.WriteTable("Cmdgroup.adm", lines);
    for (auto _ : state) {
        CDbFact db;
        benchmark::DoNotOptimize(db.Load());
    }
    fs.WriteTable("Cmdgroup.adm", {"GR,Grains", "IX,Stock Indexes"});
}
BENCHMARK(BM_LoadLargeCommodityGroupTable)->Unit(benchmark::kMillisecond);

void BM_ReadLargeCurrencyTable(benchmark::State& state) {
    FactsheetSuite& fs = LargeSuite();
    std::vector<std::string> lines = {"Version 101"};
    for (int i = 0; i < 20000; ++i) {
        const std::string code = "C" + std::to_string((i * 7919) % 20000);
        lines.push_back("Declare," + code + ",\"Currency " + std::to_string(i) + "\"," +
                        std::to_string(i % 30000));
        lines.push_back("Fixed,\"" + code + "\",\"C1\",1.25");
        lines.push_back("Lookup,\"" + code + "\",\"C2\",2260,0");
    }
    fs.WriteTable("currconv.adm", lines);
    for (auto _ : state) {
        TCurrencyConverter table;
        table.ReadOrWrite(true);
        benchmark::DoNotOptimize(table.Currencies.size());
    }
}
BENCHMARK(BM_ReadLargeCurrencyTable)->Unit(benchmark::kMillisecond);

// The first look-up after a reset builds the look-up lists of both sides.
void BM_FirstSymbolLookUpAfterReset(benchmark::State& state) {
    LargeSuite();
    CDbFact db;
    db.Load();
    for (auto _ : state) {
        db.ResetLookups();
        benchmark::DoNotOptimize(db.FindSymbol("T50000", 1, false));
    }
}
BENCHMARK(BM_FirstSymbolLookUpAfterReset)->Unit(benchmark::kMillisecond);

// 1,000 look-ups of different stock symbols on built lists.
void BM_ThousandStockLookUps(benchmark::State& state) {
    LargeSuite();
    CDbFact db;
    db.Load();
    db.FindSymbol("T1000", 1, false);
    std::vector<std::string> symbols;
    for (int i = 0; i < 1000; ++i)
        symbols.push_back("T" + std::to_string(1000 + (i * 9973) % kStocks));
    for (auto _ : state) {
        int64_t total = 0;
        for (const std::string& s : symbols)
            total += db.FindSymbol(s.c_str(), 1, false);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandStockLookUps)->Unit(benchmark::kMillisecond);

void BM_NameOfEveryStock(benchmark::State& state) {
    LargeSuite();
    CDbFact db;
    db.Load();
    for (auto _ : state) {
        size_t total = 0;
        for (int n = 1000; n < 1000 + kStocks; ++n)
            total += db.GetName({n, 1, 0}).GetLength();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kStocks);
}
BENCHMARK(BM_NameOfEveryStock)->Unit(benchmark::kMillisecond);

// The first showing of 5,000 ETF sector names: each is guessed and stored in the stock file.
void BM_FirstShowingOfEtfSectorNames(benchmark::State& state) {
    FactsheetSuite& fs = LargeSuite();
    fs.WriteTable("ETFSectors.adm",
                  {"Unclassified", "Alternative", "Bond", "Commodity", "Currency", "Dividend", "Emerging",
                   "Energy", "Equity", "Healthcare", "Index", "Metals", "Mixed Asset", "Money Market",
                   "Real Estate", "Sector", "Volatility", "Other"});
    for (auto _ : state) {
        state.PauseTiming();
        fs.WriteStocks(); // every fund without a stored code again
        CDbFact db;
        db.Load();
        state.ResumeTiming();
        size_t total = 0;
        for (int n = 1000; n < 1000 + kEtfs; ++n)
            total += db.GetSectorName({n, 1, 0}).GetLength();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kEtfs);
}
BENCHMARK(BM_FirstShowingOfEtfSectorNames)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
