// Trade import: the Enter Data grid with 100,000 trades (load, then read back with the
// statistics), and the statistics of 1,000,000 trades.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "KOVA/EnterDataF.h"
#include "Studying/TradeStatistics.h"
#include "ui/ui.h"

namespace {

ScalingList<double> MakeTrades(int n) {
    ScalingList<double> list;
    list.Reserve(n);
    uint32_t x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        list.Add(static_cast<double>(static_cast<int32_t>(x >> 8) % 200000) / 100.0 - 900.0);
    }
    return list;
}

// The grid needs the application object: main makes one for the whole run.
void BM_EnterDataLoadAndReadBack(benchmark::State& state) {
    const ScalingList<double> trades = MakeTrades(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ScalingList<double> list = trades;
        TEnterDataForm form(nullptr);
        form.PLList = &list;
        form.LoadPLList();       // fills the grid, reads it back, computes the statistics
        form.UpdateStatistics(); // the read-back of an edit
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EnterDataLoadAndReadBack)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TradeStatistics(benchmark::State& state) {
    const ScalingList<double> trades = MakeTrades(static_cast<int>(state.range(0)));
    const ScalingList<double> none;
    for (auto _ : state) {
        TStudy::PLStatistics s;
        s.Calculate(trades, none, -1, -1);
        benchmark::DoNotOptimize(s.StdDevTrade);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TradeStatistics)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

// The application lives on main's stack, so it is gone before the program's static objects: a
// static one was destroyed after Qt's own and crashed the program at its end.
int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::ApplicationSession session(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
