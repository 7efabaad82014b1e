// One slice (1000 runs) of the capital analysis for n trades and a time target of T trades, with
// the per-run bin loop and with the per-slice histogram of first surviving bins; the same slice
// beside its floor, an exact 16-lane loop written for this benchmark alone, with the ratio of the
// two, in the form the program takes (SSE2 on x86-64) and in the plain form; slices whose goal the
// runs reach (the page's usual case); and one redraw of the page's chart, which follows every slice.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "KOVA/KOVACoreDoc.h"
#include "KOVA/ShowCapitalAnalysisF.h"
#include "KOVA/model/CapitalAnalysisSimulation.h"
#include "KOVA/model/FourLanes.h"
#include "Util/RandomRound.h"
#include "platform/VectorForm.h"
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

// The floor of a slice whose goal no run can reach: the same draws, the same equity arithmetic and
// the same counts as the engine, done as fast as this benchmark knows how. Sixteen runs go side by
// side, in groups of four lanes (FourLanes.h: an SSE2 register or the plain form): the generator
// (y[k] = y[k-55] - y[k-24], plus 10^9 when negative) makes four values at a time into one buffer
// holding the draws of all sixteen runs, every draw is taken modulo n (division-free, exact for
// 32-bit values), and each lane adds its trade in double and rounds to single precision, keeping
// its running minimum. There is no goal test: this is right only where no run can reach the goal.
template <class Lanes> class LaneFloor {
public:
    explicit LaneFloor(const SimulationInputs& in)
        : trades_(in.TimeTarget), n_(static_cast<uint32_t>(in.ProfitLoss.size())), m_(UINT64_MAX / n_ + 1) {
        for (double v : in.ProfitLoss) {
            v = v >= 0 ? v / in.CorrectionFactor : v * in.CorrectionFactor;
            values_.push_back(v * in.WholePointValue - in.Costs);
        }
        draws_.resize(55 + 16 * static_cast<size_t>(trades_) + 8);
        Start();
    }

    // A fresh analysis: the generator seeded with 0, as the engine's first draw seeds it.
    void Start() {
        int32_t state[kSubtractiveRandomStateSize];
        SubtractiveRandomSeed(state, 0);
        // Seeded, the next draw takes table entry 1 and entry 32: the table in order is the history.
        for (int q = 0; q < 55; ++q)
            draws_[q] = state[4 + q];
    }

    void Slice(const Tallies& tallies) {
        uint32_t first[kBinCount + 1] = {}, preserved[kBinCount + 1] = {};
        const int t = trades_;
        for (uint32_t done = 0; done < kRunsPerSlice; done += 16) {
            const int lanes = static_cast<int>(std::min<uint32_t>(16, kRunsPerSlice - done));
            int32_t* y = draws_.data();
            for (int k = 55; k < 55 + lanes * t; k += 4)
                Lanes::Store(y + k, Lanes::SubtractModulo(Lanes::Load(y + k - 55), Lanes::Load(y + k - 24)));
            typename Lanes::Floats e[4], w[4];
            for (int q = 0; q < 4; ++q) {
                e[q] = Lanes::Splat(0.0f);
                w[q] = Lanes::Splat(-1.0f);
            }
            const int quads = lanes / 4;
            const int32_t* r = y + 55;
            for (int i = 0; i < t; ++i, ++r) {
                for (int q = 0; q < quads; ++q) {
                    const int32_t* p = r + 4 * q * t;
                    e[q] =
                        Lanes::AddRounded(e[q], Value(p[0]), Value(p[t]), Value(p[2 * t]), Value(p[3 * t]));
                    w[q] = Lanes::Lower(e[q], w[q]);
                }
            }
            for (int q = 0; q < quads; ++q) {
                float ef[4], wf[4];
                Lanes::Store(ef, e[q]);
                Lanes::Store(wf, w[q]);
                for (int l = 0; l < 4; ++l) {
                    const int b = FirstSurvivingBin(wf[l]);
                    ++first[b];
                    if (ef[l] >= 0) ++preserved[b];
                }
            }
            std::memmove(y, y + lanes * t, 55 * sizeof(int32_t));
        }
        uint32_t avoid = 0, preserve = 0;
        for (int k = 0; k < kBinCount; ++k) {
            avoid += first[k];
            preserve += preserved[k];
            tallies.AvoidBankruptcy[k] += avoid;
            tallies.PreserveCapital[k] += preserve;
        }
        tallies.RunCount += kRunsPerSlice;
    }

private:
    double Value(int32_t r) const {
        const uint64_t low = m_ * static_cast<uint32_t>(r);
        return values_[static_cast<uint32_t>((static_cast<unsigned __int128>(low) * n_) >> 64)];
    }

    int trades_;
    uint64_t n_, m_;
    std::vector<double> values_;
    std::vector<int32_t> draws_;
};

struct SliceTallies {
    uint32_t reach[kBinCount] = {}, preserve[kBinCount] = {}, avoid[kBinCount] = {}, runs = 0;
    Tallies View() { return Tallies{reach, preserve, avoid, runs}; }
    bool operator==(const SliceTallies& o) const {
        return runs == o.runs && std::equal(reach, reach + kBinCount, o.reach) &&
               std::equal(preserve, preserve + kBinCount, o.preserve) &&
               std::equal(avoid, avoid + kBinCount, o.avoid);
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The engine's slice and the floor's, one after the other in every iteration so that both meet the
// same load; the counters give the median time of each and their ratio. The first slices of both
// are compared count for count before anything is timed. The engine runs its lanes in `form`, the
// floor in the same form (Lanes).
template <class Lanes> void EngineBesideFloor(benchmark::State& state, platform::VectorForm form) {
    const std::vector<double> pl = TradeList(static_cast<int>(state.range(0)));
    const auto trades = static_cast<int32_t>(state.range(1));
    const SimulationInputs in{pl, 1.1, 1, 10, 1e12, trades}; // a goal out of reach
    SliceTallies engine, floor;
    CapitalAnalysisSimulation sim(BinUpdate::PerSliceHistogram, LanePath::WhereGoalOutOfReach, form);
    sim.Start(engine.View());
    LaneFloor<Lanes> lanes(in);
    for (int i = 0; i < 2; ++i) {
        sim.RunSlice(in, engine.View());
        lanes.Slice(floor.View());
    }
    if (!(engine == floor)) {
        state.SkipWithError("the floor's tallies differ from the engine's");
        return;
    }
    std::vector<double> kovaMs, floorMs;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        sim.RunSlice(in, engine.View());
        const auto t1 = Clock::now();
        lanes.Slice(floor.View());
        const auto t2 = Clock::now();
        kovaMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        floorMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        benchmark::DoNotOptimize(engine.avoid[500]);
        benchmark::DoNotOptimize(floor.avoid[500]);
        if (engine.runs > 1000000000u) {
            sim.Start(engine.View());
            floor = SliceTallies{};
            lanes.Start();
        }
    }
    const double kova = Median(kovaMs), best = Median(floorMs);
    state.counters["kova_ms"] = kova;
    state.counters["floor_ms"] = best;
    state.counters["ratio"] = best > 0 ? kova / best : 0;
    state.SetLabel(platform::VectorFormName(form));
}

// In the form the program takes.
void SliceBesideFloor(benchmark::State& state) {
#if defined(__SSE2__)
    if (platform::RunsSse2(platform::kFastestVectorForm)) {
        EngineBesideFloor<Sse2Lanes>(state, platform::VectorForm::Sse2);
        return;
    }
#endif
    EngineBesideFloor<PlainLanes>(state, platform::VectorForm::Plain);
}

// In the plain form, which processors without SSE2 run.
void PlainLanesBesideFloor(benchmark::State& state) {
    EngineBesideFloor<PlainLanes>(state, platform::VectorForm::Plain);
}

// Slices whose goal many runs reach, as on the page: half the gain a run makes on average in T
// trades. Each run then ends where it first reaches the goal; "reached" is the share of runs that do.
void ReachableGoal(benchmark::State& state) {
    const std::vector<double> pl = TradeList(static_cast<int>(state.range(0)));
    const auto trades = static_cast<int32_t>(state.range(1));
    double mean = 0;
    for (double v : pl)
        mean += (v >= 0 ? v / 1.1 : v * 1.1) - 10;
    mean /= static_cast<double>(pl.size());
    const SimulationInputs in{pl, 1.1, 1, 10, 0.5 * mean * trades, trades};
    SliceTallies t;
    CapitalAnalysisSimulation sim;
    sim.Start(t.View());
    for (auto _ : state) {
        sim.RunSlice(in, t.View());
        benchmark::DoNotOptimize(t.avoid[500]);
        if (t.runs > 1000000000u) sim.Start(t.View());
    }
    state.counters["reached"] = t.runs > 0 ? static_cast<double>(t.reach[kBinCount - 1]) / t.runs : 0;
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
BENCHMARK(SliceBesideFloor)->Apply(Sizes);
BENCHMARK(PlainLanesBesideFloor)->Apply(Sizes);
BENCHMARK(ReachableGoal)->Apply(Sizes);
BENCHMARK(ChartRedraw)->Unit(benchmark::kMillisecond);
