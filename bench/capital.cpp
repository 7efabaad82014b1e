// One slice (1000 runs) of the capital analysis for n trades and a time target of T trades, with
// the per-run bin loop and with the per-slice histogram of first surviving bins; and one redraw of
// the page's chart, which follows every slice.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "KOVA/KOVACoreDoc.h"
#include "KOVA/ShowCapitalAnalysisF.h"
#include "KOVA/model/CapitalAnalysisSimulation.h"
#include "ui/ui.h"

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

// The page's chart at 917 x 611 (the page's design size) with three curves of 1001 bins from 20
// slices of a list of 200 trades, repainted as after a slice: the whole chart, drawn and shown.
void ChartRedraw(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench_capital";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Kept to the end of the program: Qt's own statics go before a static session would.
    static ui::ApplicationSession* session = new ui::ApplicationSession(argc, argv);
    (void)session;

    TKOVACoreDoc doc;
    for (double v : TradeList(200))
        doc.PLList.Add(v);
    doc.ProfitTarget = 20000;
    doc.TimeTarget = 100;
    doc.WholePointValue = 1;
    doc.CorrectionFactor = 1.1;
    const SimulationInputs in{std::span<const double>(&doc.PLList[0], 200), 1.1, 1, 10, 20000, 100};
    const Tallies tallies{doc.ReachGoal, doc.PreserveCapital, doc.AvoidBankruptcy, doc.RunCount};
    CapitalAnalysisSimulation sim(BinUpdate::PerSliceHistogram);
    sim.Start(tallies);
    for (int i = 0; i < 20; ++i)
        sim.RunSlice(in, tallies);

    TShowCapitalAnalysisForm page(nullptr);
    page.Doc = &doc;
    page.SetBounds(0, 0, 917, 611);
    page.ShowForm();
    Application->ProcessMessages();
    // The chart itself 917 x 611: the page grows by what its panels and frame take.
    page.SetBounds(0, 0, 917 + (917 - page.PaintBox->Width()), 611 + (611 - page.PaintBox->Height()));
    Application->ProcessMessages();
    for (auto _ : state)
        page.PaintBox->Repaint();
    state.SetLabel(std::to_string(page.PaintBox->Width()) + " x " + std::to_string(page.PaintBox->Height()) +
                   " chart");
    page.HideForm();
}

} // namespace

BENCHMARK(PerRunBinLoop)->Apply(Sizes);
BENCHMARK(PerSliceHistogram)->Apply(Sizes);
BENCHMARK(ChartRedraw)->Unit(benchmark::kMillisecond);
