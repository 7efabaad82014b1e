// One slice (1000 runs) of the capital analysis for n trades and a time target of T trades, with
// the per-run bin loop and with the per-slice histogram of first surviving bins.
#include <benchmark/benchmark.h>

#include <vector>

#include "KOVA/CapitalAnalysisSimulation.h"

namespace {

using namespace capital;

std::vector<double> TradeList(int n) {
    // Losses and profits between -900 and 1100, spread over the list without a pattern in order.
    std::vector<double> pl(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        pl[static_cast<size_t>(i)] =
            static_cast<double>((static_cast<long long>(i) * 7919 + 13) % 2001 - 900);
    return pl;
}

void Slice(benchmark::State& state, BinUpdate mode) {
    const std::vector<double> pl = TradeList(static_cast<int>(state.range(0)));
    const auto trades = static_cast<int32_t>(state.range(1));
    // A goal out of reach: every run takes all T trades.
    const SimulationInputs in{pl, 1.1, 1, 10, 1e12, trades};
    uint32_t reach[kBinCount], preserve[kBinCount], avoid[kBinCount], runs = 0;
    const Tallies tallies{reach, preserve, avoid, runs};
    CapitalAnalysisSimulation sim(mode);
    sim.Start(tallies);
    for (auto _ : state) {
        sim.RunSlice(in, tallies);
        benchmark::DoNotOptimize(avoid[500]);
        if (runs > 1000000000u) sim.Start(tallies);
    }
    state.SetItemsProcessed(state.iterations() * kRunsPerSlice * trades);
}

void PerRunBinLoop(benchmark::State& state) {
    Slice(state, BinUpdate::PerRun);
}
void PerSliceHistogram(benchmark::State& state) {
    Slice(state, BinUpdate::PerSliceHistogram);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : {10, 1000, 100000})
        for (int t : {100, 1000, 10000})
            b->Args({n, t});
    b->ArgNames({"n", "T"})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(PerRunBinLoop)->Apply(Sizes);
BENCHMARK(PerSliceHistogram)->Apply(Sizes);
