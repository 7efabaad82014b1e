// Prepared price days: the browser's first-and-last-day question for 10,000 markets (compressed
// files only, and joined with the server's tables at the partition date), and the adjusted stream
// reading a 20-year daily futures file. The files and tables are those of bench_prices, whose
// scans of the combined stream alone stand beside these figures.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "FactsheetFixture.h"
#include "PriceFixtures.h"
#include "Util/PortfolioDescription.h"
#include "cdbio/adjdtstr.h"
#include "factsheetdb/DbFact.h"

using namespace pricefixture;

namespace {

constexpr int kMarkets = 10000;
constexpr int kLongMarket = kMarkets + 1;

struct AdjustedSuite {
    FactsheetSuite fs;
    CDbFact db;
    PortfolioDescription choices;
    int longDays = 0;
    AdjustedSuite() {
        fs.commodityLines.clear();
        for (int n = 1; n <= kLongMarket; ++n)
            fs.commodityLines.push_back(MakeCommodityLine({{1, std::to_string(n)},
                                                           {2, "S" + std::to_string(n)},
                                                           {3, "CME"},
                                                           {4, "Market " + std::to_string(n)},
                                                           {5, "2"},
                                                           {11, "1"}}));
        fs.WriteCommodities();
        db.Load();
        const std::string file = EncodePriceFile(FuturesHistory(20240101, 20241231), {1, 0, 0});
        for (int n = 1; n <= kMarkets; ++n)
            ::WritePriceFile(pricefile::PriceFilePath(CString(fs.suite.SuiteDir()), {n, 0, 0}, false).str(),
                             file);
        for (int block = 0; block < kMarkets / 100; ++block) {
            std::vector<tables::Row> rows;
            for (int n = block * 100 + 1; n <= block * 100 + 100; ++n)
                for (int32_t date : Weekdays(20241118, 20241231))
                    rows.push_back(FuturesRow(n, 202503, date, 100, 110, 90, 105, 5, 50));
            WriteTables(fs.suite, 0, block * 100 + 1, rows);
        }
        const std::vector<StoredDay> history = FuturesHistory(20050103, 20241231);
        longDays = static_cast<int>(history.size());
        WritePriceFile(fs.suite, {kLongMarket, 0, 0}, history);
        choices.ForceToTick = 1;
        choices.DefaultAdjustment = 1;
        choices.IncludeSundays = 1;
    }
};

AdjustedSuite& Suite() {
    static std::unique_ptr<AdjustedSuite> s = std::make_unique<AdjustedSuite>();
    return *s;
}

void FirstAndLastDays(benchmark::State& state, bool partitioned) {
    AdjustedSuite& s = Suite();
    Pools pools;
    std::unique_ptr<Partitioned> partition;
    if (partitioned) partition = std::make_unique<Partitioned>(s.fs.suite, 20241202);
    AdjustedDataStream::FloatDay last, previous;
    for (auto _ : state)
        for (int n = 1; n <= kMarkets; ++n) {
            int first = 0, lastDate = 0;
            AdjustedDataStream::GetFirstAndLastDay({n, 0, 0}, &first, &lastDate, &last, &previous, &s.choices,
                                                   0, 1);
            benchmark::DoNotOptimize(lastDate);
        }
    state.SetItemsProcessed(state.iterations() * kMarkets);
}

void BM_GetFirstAndLastDayOf10000MarketsCompressed(benchmark::State& state) {
    FirstAndLastDays(state, false);
}
BENCHMARK(BM_GetFirstAndLastDayOf10000MarketsCompressed)->Unit(benchmark::kMillisecond);

void BM_GetFirstAndLastDayOf10000MarketsPartitioned(benchmark::State& state) {
    FirstAndLastDays(state, true);
}
BENCHMARK(BM_GetFirstAndLastDayOf10000MarketsPartitioned)->Unit(benchmark::kMillisecond);

void BM_AdjustedReadOf20YearFuturesFile(benchmark::State& state) {
    AdjustedSuite& s = Suite();
    Pools pools;
    int days = 0;
    for (auto _ : state) {
        AdjustedDataStream stream;
        stream.Open({kLongMarket, 0, 0}, s.fs.suite.SuiteDir().c_str(), 1, nullptr, -1, -1, 1, 0, &s.choices,
                    0, 1, 1, 1, 1);
        days = 0;
        while (stream.ReadNextDay())
            ++days;
    }
    state.SetItemsProcessed(state.iterations() * days);
    state.counters["days"] = days;
}
BENCHMARK(BM_AdjustedReadOf20YearFuturesFile)->Unit(benchmark::kMillisecond);

} // namespace
