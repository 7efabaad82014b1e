// Factsheet load and field reads at full size: 20,000 commodity lines and 100,000 stock records.
#include <benchmark/benchmark.h>

#include <memory>

#include "FactsheetFixture.h"
#include "factsheetdb/CurrencyTable.h"
#include "factsheetdb/DbFact.h"

namespace {

constexpr int kCommodities = 20000;
constexpr int kStocks = 100000;

// One large suite for every benchmark of this program.
FactsheetSuite& LargeSuite() {
    static std::unique_ptr<FactsheetSuite> fs = [] {
        auto s = std::make_unique<FactsheetSuite>();
        s->commodityLines.clear();
        for (int n = 1; n < kCommodities; ++n)
            s->commodityLines.push_back(MakeCommodityLine({{1, std::to_string(n)},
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
        s->WriteCommodities();
        s->stocks.clear();
        for (int n = 1000; n < 1000 + kStocks; ++n) {
            StockRecordSpec r;
            r.symbol = "T" + std::to_string(n);
            r.name = "STOCK NUMBER " + std::to_string(n);
            r.exchange = n % 2 ? "NYSE" : "NASDAQ";
            r.currency = "USD";
            r.startDate = "20000103";
            r.shares = n * 1000.0;
            s->stocks[n] = r;
        }
        s->WriteStocks();
        return s;
    }();
    return *fs;
}

void BM_LoadFactsheet(benchmark::State& state) {
    LargeSuite();
    for (auto _ : state) {
        CDbFact db;
        benchmark::DoNotOptimize(db.Load());
        benchmark::DoNotOptimize(db.NumberOfStocks());
    }
}
BENCHMARK(BM_LoadFactsheet)->Unit(benchmark::kMillisecond);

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
    FactsheetSuite fs;
    std::vector<std::string> lines;
    for (int i = 0; i < 40000; ++i)
        lines.push_back("G" + std::to_string((i * 7919) % 40000) + ",Group " + std::to_string(i));
    fs.WriteTable("Cmdgroup.adm", lines);
    for (auto _ : state) {
        CDbFact db;
        benchmark::DoNotOptimize(db.Load());
    }
}
BENCHMARK(BM_LoadLargeCommodityGroupTable)->Unit(benchmark::kMillisecond);

void BM_ReadLargeCurrencyTable(benchmark::State& state) {
    FactsheetSuite fs;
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

} // namespace
