// The server-table queries on a table of 200,000 rows (100 markets of 2,000 rows): each at the
// first open of the table (parse and index) and on the cached table, and the walk back from the
// first day with no earlier day, which is one look-up.
#include <benchmark/benchmark.h>

#include <memory>

#include "FactsheetFixture.h"
#include "PriceFixtures.h"
#include "cdbio/UnCompDBFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>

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

} // namespace
