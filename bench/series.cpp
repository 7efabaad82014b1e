// The data-series wizard at full size, 100,000 stocks and 20,000 futures: the series search with and
// without filters, and the narrowing pages entered with every market of their side as candidates
// (the exchange page on both sides, the market-type page and the futures-group page); and the keyword
// search's ranking of 50,000 hits.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DSWizard/DataSeriesWizardMain.h"
#include "DSWizard/ExchangePage.h"
#include "DSWizard/GroupPages.h"
#include "DSWizard/MarketTypePage.h"
#include "Factsheet/KeywordRanking.h"
#include "FactsheetFixture.h"
#include "WizardMarkets.h"
#include "factsheetdb/DbFact.h"
#include "factsheetdb/ExchangeList.h"
#include "ui/ui.h"

namespace {

constexpr int kStocks = 100000;
constexpr int kFutures = 20000;

const char* const kFuturesExchanges[] = {"CME", "CBOT", "NYMEX", "COMEX", "ICEUS", "ICEEU", "EUREX", "CASH"};
const char* const kStockExchanges[] = {"NYSE", "NASDAQ", "ARCA", "TSX", "LSE", "XETRA"};
// Futures groups of one to three levels; the first level of each two-level key has no key of its
// own, so the page adds it.
const char* const kGroups[] = {"EN|CRUDE", "EN|GAS",    "GR|CORN|US", "GR|WHEAT", "MT|GOLD",  "MT|SILVER",
                               "IR|US",    "IR|EU",     "IX|US",      "IX|EU",    "CU|MAJOR", "CU|EM",
                               "SF",       "LV|CATTLE", "LV|HOGS",    "CR"};
const char* const kSectors[] = {"10", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60"};

struct Wizard {
    Wizard() {
        fs.commodityLines.clear();
        // The suite keeps numbers 4000 to 4999 free on the futures side (they are in no market type).
        for (int n = 1, made = 0; made < kFutures; ++n, ++made) {
            if (n == 4000) n = 5000;
            fs.commodityLines.push_back(MakeCommodityLine({{1, std::to_string(n)},
                                                           {2, "F" + std::to_string(n)},
                                                           {3, kFuturesExchanges[n % 8]},
                                                           {4, "Futures market " + std::to_string(n)},
                                                           {5, "2"},
                                                           {18, "19900102"},
                                                           {19, kGroups[n % 16]},
                                                           {31, n % 3 ? "FUT" : "IR"}}));
        }
        fs.stocks.clear();
        for (int n = 1000; n < 1000 + kStocks; ++n) {
            StockRecordSpec r;
            r.symbol = "T" + std::to_string(n);
            r.name = "STOCK NUMBER " + std::to_string(n);
            r.exchange = kStockExchanges[n % 6];
            r.category = "CS";
            r.currency = "USD";
            r.startDate = "20000103";
            r.oldSector = kSectors[n % 11];
            r.oldIndustry = n % 2 ? "10" : "20";
            fs.stocks[n] = r;
        }
        fs.exchanges.clear();
        for (const char* e : kStockExchanges)
            fs.exchanges.push_back(
                WizardMarkets::Exchange(e, std::string(e) + " exchange", "USD", WizardMarkets::Stocks));
        for (const char* e : kFuturesExchanges)
            fs.exchanges.push_back(
                WizardMarkets::Exchange(e, std::string(e) + " exchange", "USD", WizardMarkets::Futures));
        fs.WriteAll();
        std::vector<std::string> groups;
        for (const char* g : kGroups) {
            groups.push_back(std::string(g) + ",Group " + g);
            const std::string key(g);
            for (size_t bar = key.find('|'); bar != std::string::npos; bar = key.find('|', bar + 1))
                groups.push_back(key.substr(0, bar) + ",Group " + key.substr(0, bar));
        }
        fs.WriteTable("Cmdgroup.adm", groups);
        std::vector<std::string> industries;
        for (const char* s : kSectors)
            for (const char* i : {"00", "10", "20"})
                industries.push_back(std::string(s) + "," + i + ",\"Industry " + s + i + "\"");
        fs.WriteTable("Indgroup.adm", industries);
        db.Load();
        exchanges.ReadOrWrite(true);
        page34 = std::make_unique<TDataSeriesWizardForm34>(nullptr, nullptr);
        page35 = std::make_unique<TDataSeriesWizardForm35>(nullptr, nullptr);
        page36 = std::make_unique<TDataSeriesWizardForm36>(nullptr, nullptr);
    }
    FactsheetSuite fs;
    CDbFact db;
    ExchangeListType exchanges;
    std::unique_ptr<TDataSeriesWizardForm34> page34;
    std::unique_ptr<TDataSeriesWizardForm35> page35;
    std::unique_ptr<TDataSeriesWizardForm36> page36;
};

Wizard& Get() {
    static Wizard w;
    return w;
}

// A driver on one side with the given filters.
struct Side {
    int isStock, marketType;
    const char *sectors, *industries, *exchanges, *types, *groups;
};
const Side kSides[] = {
    {1, 5, "", "", "", "", ""},                        // stocks, no filter
    {1, 5, "45,10", "2510,3020", "NYSE,ARCA", "", ""}, // stocks, sectors, groups and exchanges
    {0, 1, "", "", "", "", ""},                        // futures, no filter
    {0, 1, "", "", "CME,NYMEX", "Fut", "EN,GR|CORN"},  // futures, exchanges, type and groups
};

void Prepare(TDataSeriesWizardMainForm& d, const Side& s) {
    d.IsStock = s.isStock;
    d.MarketType = s.marketType;
    d.SectorFilter = s.sectors;
    d.IndustryFilter = s.industries;
    d.ExchangeFilter = s.exchanges;
    d.MarketTypeFilter = s.types;
    d.FuturesGroupFilter = s.groups;
}

void BM_FindMatchingSeries(benchmark::State& state) {
    Get();
    TDataSeriesWizardMainForm d(nullptr);
    Prepare(d, kSides[state.range(0)]);
    for (auto _ : state) {
        d.FindMatchingSeries();
        benchmark::DoNotOptimize(d.ResultList.GetCount());
    }
    state.counters["series"] = d.ResultList.GetCount();
}
BENCHMARK(BM_FindMatchingSeries)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->ArgNames({"side_filters"})
    ->Unit(benchmark::kMillisecond);

// A page entered moving forward with every market of its side as the candidates.
template <typename Page> void EnterWithAllCandidates(benchmark::State& state, Page& page, int isStock) {
    TDataSeriesWizardMainForm d(nullptr);
    Prepare(d, kSides[isStock ? 0 : 2]);
    d.FindMatchingSeries();
    const ScalingList<long> candidates = d.ResultList;
    page.UseChoices(&d);
    for (auto _ : state) {
        d.ResultList = candidates;
        bool skip = false, goBack = false;
        page.EnterPage(true, skip, goBack);
        benchmark::DoNotOptimize(skip);
    }
    page.UseChoices(nullptr);
    state.counters["candidates"] = candidates.GetCount();
}

void BM_EnterExchangePage(benchmark::State& state) {
    EnterWithAllCandidates(state, *Get().page34, int(state.range(0)));
}
BENCHMARK(BM_EnterExchangePage)->Arg(1)->Arg(0)->ArgNames({"stocks"})->Unit(benchmark::kMillisecond);

void BM_EnterMarketTypePage(benchmark::State& state) {
    EnterWithAllCandidates(state, *Get().page35, 0);
}
BENCHMARK(BM_EnterMarketTypePage)->Unit(benchmark::kMillisecond);

void BM_EnterFuturesGroupPage(benchmark::State& state) {
    EnterWithAllCandidates(state, *Get().page36, 0);
    state.counters["nodes"] = Get().page36->Keys.GetCount();
}
BENCHMARK(BM_EnterFuturesGroupPage)->Unit(benchmark::kMillisecond);

// The keyword search's ranking of 50,000 hits by how many keywords each name holds: counts 1 to 3, so
// most hits tie with many others.
void BM_RankKeywordHits(benchmark::State& state) {
    constexpr int kHits = 50000;
    ScalingList<long> numbers;
    ScalingList<int32_t> counts;
    uint32_t seed = 12345;
    for (int i = 0; i < kHits; ++i) {
        seed = seed * 1103515245u + 12345u;
        numbers.Add(1000 + i);
        counts.Add(int32_t(1 + (seed >> 16) % 3));
    }
    for (auto _ : state) {
        ScalingList<long> n = numbers;
        ScalingList<int32_t> c = counts;
        RankKeywordHits(n, c);
        benchmark::DoNotOptimize(n[0]);
    }
}
BENCHMARK(BM_RankKeywordHits)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::ApplicationSession session(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Get().page34.reset();
    Get().page35.reset();
    Get().page36.reset();
    return 0;
}
