// The server-table queries on a table of 200,000 rows (100 markets of 2,000 rows): each at the
// first open of the table (parse and index) and on the cached table, and the walk back from the
// first day with no earlier day, which is one look-up. And the memory that opening the 50 stock
// tables of a 100,000-stock suite once leaves resident (the table cache).
#include <benchmark/benchmark.h>

#include <memory>

#include "FactsheetFixture.h"
#include "PriceFixtures.h"
#include "cdbio/UnCompDBFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

using namespace pricefixture;

namespace {

struct BigTable {
    FactsheetSuite fs;
    std::unique_ptr<Partitioned> partition;
    BigTable() {
        std::vector<tables::Row> rows;
        rows.reserve(200000);
        const std::vector<int32_t> dates = Weekdays(20210104, 20241129);
        for (int n = 1; n <= 100; ++n)
            for (size_t d = 0; d < 1000; ++d) {
                rows.push_back(FuturesRow(n, 202503, dates[d], 100, 110, 90, 105, 5, 50));
                rows.push_back(FuturesRow(n, 202506, dates[d], 200, 210, 190, 205, 6, 60));
            }
        WriteTables(fs.suite, 0, 17, rows);
        partition = std::make_unique<Partitioned>(fs.suite, 20210104);
        // Age the table so the cache keeps it.
        const std::string path =
            platform::NormalizeSeparators(pricetables::DataPath(fs.suite.SuiteDir() + "archives", 0, 17));
        struct timespec times[2] = {{0, 0}, {0, 0}};
        times[0].tv_sec = times[1].tv_sec = 1700000000;
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
};

BigTable& Big() {
    static std::unique_ptr<BigTable> t = std::make_unique<BigTable>();
    return *t;
}

enum Query { Bulk, FirstSet, DateRange };

void RunQuery(UncompressedDBObject& db, Query q) {
    int rows = 0, fields = 0;
    int32_t date = 20230601, first = 0, last = 0;
    switch (q) {
    case Bulk:
        db.selectBulkMarket(0, 17, 0, 0, rows, fields);
        break;
    case FirstSet:
        db.getFirstRecordSet(0, 17, rows, fields, date);
        break;
    case DateRange:
        db.getSeriesDateRange(0, 17, first, last);
        break;
    }
    benchmark::DoNotOptimize(rows + first + last);
}

void BM_QueryFirstOpen(benchmark::State& state) {
    Big();
    platform::PinnedClock clock(2024, 12, 31);
    UncompressedDBObject db;
    for (auto _ : state) {
        tables::DbfTable::ClearCache();
        RunQuery(db, static_cast<Query>(state.range(0)));
    }
}
BENCHMARK(BM_QueryFirstOpen)->Arg(Bulk)->Arg(FirstSet)->Arg(DateRange)->Unit(benchmark::kMillisecond);

void BM_QueryCached(benchmark::State& state) {
    Big();
    platform::PinnedClock clock(2024, 12, 31);
    UncompressedDBObject db;
    RunQuery(db, static_cast<Query>(state.range(0)));
    for (auto _ : state)
        RunQuery(db, static_cast<Query>(state.range(0)));
}
BENCHMARK(BM_QueryCached)->Arg(Bulk)->Arg(FirstSet)->Arg(DateRange)->Unit(benchmark::kMicrosecond);

void BM_PrevRecordSetWithNoEarlierDay(benchmark::State& state) {
    Big();
    platform::PinnedClock clock(2024, 12, 31);
    UncompressedDBObject db;
    for (auto _ : state) {
        int rows = 0, fields = 0;
        int32_t date = 20210104;
        db.getFirstRecordSet(0, 17, rows, fields, date);
        db.getPrevRecordSet(rows, fields, date);
        benchmark::DoNotOptimize(date);
    }
}
BENCHMARK(BM_PrevRecordSetWithNoEarlierDay)->Unit(benchmark::kMicrosecond);

// 100,000 stocks in 50 tables of 2,000 (numbers 1000 to 100999), each stock with the 40 weekdays
// from the partition date on: 80,000 rows a table, 3.6 MB.
struct StockTables {
    FactsheetSuite fs;
    std::unique_ptr<Partitioned> partition;
    static constexpr int kTables = 50;
    static int FirstStock(int table) { return 1000 + table * 2000; }
    StockTables() {
        const std::vector<int32_t> dates = Weekdays(20241001, 20241125);
        for (int t = 0; t < kTables; ++t) {
            std::vector<tables::Row> rows;
            rows.reserve(80000);
            for (int s = FirstStock(t); s < FirstStock(t) + 2000; ++s)
                for (size_t d = 0; d < 40; ++d)
                    rows.push_back(StockRow(s, dates[d], 1000 + s % 97, 1010, 990, 1005, 300 + s % 11));
            const std::string path =
                platform::NormalizeSeparators(WriteTables(fs.suite, 256, FirstStock(t), rows));
            struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
            utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
        partition = std::make_unique<Partitioned>(fs.suite, 20241001);
    }
};

// Resident memory in MB, after handing freed memory back to the system.
double ResidentMb() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Each table opened once as a stream of one stock reads it: the stock's rows (its block's IDX_ALL
// tag) and its date range (the IDX_SERIES tag). rss_retained_MB is what stays resident afterwards.
void BM_FiftyStockTablesOpenedOnce(benchmark::State& state) {
    static StockTables* tablesOnDisk = new StockTables;
    platform::PinnedClock clock(2024, 12, 31);
    for (auto _ : state) {
        tables::DbfTable::ClearCache();
        const double before = ResidentMb();
        int64_t rowsRead = 0;
        {
            UncompressedDBObject db;
            for (int t = 0; t < StockTables::kTables; ++t) {
                int rows = 0, fields = 0;
                int32_t first = 0, last = 0;
                db.selectBulkMarket(256, StockTables::FirstStock(t) + 7, 0, 0, rows, fields);
                db.getSeriesDateRange(256, StockTables::FirstStock(t) + 7, first, last);
                rowsRead += rows;
            }
        }
        const double after = ResidentMb();
        state.counters["rss_before_MB"] = before;
        state.counters["rss_after_MB"] = after;
        state.counters["rss_retained_MB"] = after - before;
        state.counters["rows"] = double(rowsRead);
    }
    (void)tablesOnDisk;
}
BENCHMARK(BM_FiftyStockTablesOpenedOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
