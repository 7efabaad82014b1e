// One slice (1000 runs) of the capital analysis for n trades and a time target of T trades, with
// the per-run bin loop and with the per-slice histogram of first surviving bins; the same slice
// beside its floor, an exact 16-lane loop written for this benchmark alone, with the ratio of the
// two, in the form the program takes (SSE2 on x86-64) and in the plain form; slices whose goal the
// runs reach (the page's usual case); the redraws of the page's chart: the whole chart, and what
// follows every slice; and a resize of the page beside a plain widget's resize.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include <QPainter>
#include <QWidget>
#include <sys/resource.h>

#include "BenchDisplay.h"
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
// holding the draws of all sixteen runs, every draw picks the value at floor(r x n / 10^9)
// (DrawIndex: one multiplication), and each lane adds its trade in double and rounds to single
// precision, keeping its running minimum. There is no goal test: this is right only where no run
// can reach the goal.
template <class Lanes> class LaneFloor {
public:
    explicit LaneFloor(const SimulationInputs& in)
        : trades_(in.TimeTarget), index_(static_cast<uint32_t>(in.ProfitLoss.size())) {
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
    double Value(int32_t r) const { return values_[index_(static_cast<uint32_t>(r))]; }

    int trades_;
    DrawIndex index_;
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

// The page's chart at 917 x 611 (the page's design size) with three curves of 1001 bins: a list of
// 200 trades, slices run by the page's own timer handler. On Qt's offscreen platform unless asked
// for an X server (BenchDisplay.h: KOVA_BENCH_XVFB=1); every timed redraw ends when the window
// system has shown it, so the time is the wall time a user waits for.
class ChartPage {
public:
    static constexpr int kFirstSlice = 20, kLastSlice = 40;

    ChartPage() : owned_(MakePage()), page_(*owned_) {
        for (double v : trades_)
            doc_.PLList.Add(v);
        doc_.ProfitTarget = 20000;
        doc_.TimeTarget = 100;
        doc_.WholePointValue = 1;
        doc_.CorrectionFactor = 1.1;
        doc_.Commission = 10;
        page_.Doc = &doc_;
        page_.SetBounds(0, 0, 917, 611);
        page_.ShowForm();
        Application->ProcessMessages();
        // The chart itself 917 x 611: the page grows by what its panels and frame take.
        page_.SetBounds(0, 0, 917 + (917 - page_.PaintBox->Width()), 611 + (611 - page_.PaintBox->Height()));
        Restart();
    }
    ~ChartPage() { page_.HideForm(); }

    // The application (made once, on the display chosen) and the page.
    static std::unique_ptr<TShowCapitalAnalysisForm> MakePage() {
        static int argc = 1;
        static char name[] = "bench_capital";
        static char* argv[] = {name, nullptr};
        Display() = bench::ChooseDisplay();
        // Kept to the end of the program: Qt's own statics go before a static session would.
        static ui::ApplicationSession* session = new ui::ApplicationSession(argc, argv);
        (void)session;
        return std::make_unique<TShowCapitalAnalysisForm>(nullptr);
    }
    static std::string& Display() {
        static std::string name;
        return name;
    }

    // A new analysis, run to its first kFirstSlice slices and shown whole.
    void Restart() {
        sim_.Start(tallies_);
        while (doc_.RunCount < kFirstSlice * kRunsPerSlice)
            sim_.RunSlice(Inputs(), tallies_);
        page_.PaintBox->Invalidate();
        Application->SyncWithWindowSystem();
    }
    // The next slice of the cycle from kFirstSlice + 1 to kLastSlice slices, as the page's timer
    // runs it, without the redraw that follows.
    void NextSlice() {
        if (doc_.RunCount >= kLastSlice * kRunsPerSlice) Restart();
        sim_.RunSlice(Inputs(), tallies_);
    }

    TShowCapitalAnalysisForm& Page() { return page_; }
    TKOVACoreDoc& Doc() { return doc_; }
    std::string Label() const {
        return std::to_string(page_.PaintBox->Width()) + " x " + std::to_string(page_.PaintBox->Height()) +
               " chart, " + Display();
    }

private:
    TKOVACoreDoc doc_;
    // The slices' inputs: the document's trades, correction and point value, costs of 10, the goal.
    SimulationInputs Inputs() const { return {trades_, 1.1, 1, 10, 20000, 100}; }
    const std::vector<double> trades_ = TradeList(200);

    std::unique_ptr<TShowCapitalAnalysisForm> owned_;
    TShowCapitalAnalysisForm& page_;
    const Tallies tallies_{doc_.ReachGoal, doc_.PreserveCapital, doc_.AvoidBankruptcy, doc_.RunCount};
    CapitalAnalysisSimulation sim_{BinUpdate::PerSliceHistogram};
};

// Times `redraw` alone in each iteration (after `prepare`), as the benchmark's time and as the
// median of the iterations.
template <class Prepare, class Redraw>
void TimeRedraws(benchmark::State& state, ChartPage& chart, Prepare prepare, Redraw redraw) {
    std::vector<double> ms;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        prepare();
        const auto t0 = Clock::now();
        redraw();
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    state.counters["median_ms"] = Median(ms);
    state.SetLabel(chart.Label());
}

// The whole chart drawn again at the same size and shown, as after a change of zoom.
void ChartRedraw(benchmark::State& state) {
    ChartPage chart;
    TimeRedraws(
        state, chart, [] {},
        [&] {
            chart.Page().PaintBox->Repaint();
            Application->SyncWithWindowSystem();
        });
}

// The redraw that follows a slice, drawn and shown: what the page draws after each of its slices
// 21 to 40 (the slice itself is not timed).
void ChartRedrawAfterSlice(benchmark::State& state) {
    ChartPage chart;
    TimeRedraws(
        state, chart, [&] { chart.NextSlice(); },
        [&] {
            chart.Page().RedrawChangedCurves();
            Application->SyncWithWindowSystem();
        });
}

// The page's faults so far (of every thread: Qt may share out the work on a large image).
double PageFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_minflt + u.ru_majflt);
}

// The floor of the page's resize: a plain widget, a window of its own, that draws the same chart
// in its paint event straight onto the window (no image of its own), on a canvas it keeps, by the
// chart drawing of a second page that is never shown.
class PlainChartWidget : public QWidget {
public:
    // After the application is made (a ChartPage makes it).
    explicit PlainChartWidget(TKOVACoreDoc& doc)
        : doc_(doc), drawer_(std::make_unique<TShowCapitalAnalysisForm>(nullptr)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        canvas_.BindPainter(&painter, this, 96);
        canvas_.Brush().Color = clWhite;
        canvas_.Pen().Color = clBlack;
        canvas_.Rectangle(0, 0, width(), height());
        drawer_->DrawChart(canvas_, height(), width(), false, &doc_, false);
        canvas_.Unbind();
    }

private:
    TKOVACoreDoc& doc_;
    std::unique_ptr<TShowCapitalAnalysisForm> drawer_;
    TCanvas canvas_;
};

// The CPU time of the process so far, in milliseconds (of every thread, as PageFaults).
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// A resize of the page by a step of the user's drag, between the chart at 917 x 611 and at 900 x 600,
// drawn and handed to the window system, beside the same resize of the floor (PlainChartWidget), the
// two alternating; the counters give the median and the mean CPU times of both, the median of the
// ratios of each pair and the mean page faults of each. The benchmark's time is the page's CPU time.
void ChartResize(benchmark::State& state) {
    ChartPage chart;
    TShowCapitalAnalysisForm& page = chart.Page();
    // The page's frame and panels around its chart.
    const int extraWidth = page.Width() - page.PaintBox->Width(),
              extraHeight = page.Height() - page.PaintBox->Height();
    PlainChartWidget floor(chart.Doc());
    floor.resize(917, 611);
    floor.show();
    Application->ProcessMessages();
    Application->SyncWithWindowSystem();
    const int sizes[2][2] = {{900, 600}, {917, 611}};
    std::vector<double> kovaMs, floorMs, ratios, kovaFaults, floorFaults;
    int next = 0;
    for (auto _ : state) {
        const int w = sizes[next][0], h = sizes[next][1];
        next = 1 - next;
        const double f0 = PageFaults(), t0 = ProcessCpuMs();
        // Each window painted at once after its resize, rather than at the window system's next
        // update request, and handed to the window system.
        page.SetBounds(0, 0, w + extraWidth, h + extraHeight);
        page.Widget()->repaint();
        Application->SyncWithWindowSystem();
        const double f1 = PageFaults(), t1 = ProcessCpuMs();
        floor.resize(w, h);
        floor.repaint();
        Application->SyncWithWindowSystem();
        const double f2 = PageFaults(), t2 = ProcessCpuMs();
        const double k = t1 - t0, f = t2 - t1;
        state.SetIterationTime(k / 1e3);
        kovaMs.push_back(k);
        floorMs.push_back(f);
        ratios.push_back(f > 0 ? k / f : 0);
        kovaFaults.push_back(f1 - f0);
        floorFaults.push_back(f2 - f1);
    }
    if (page.PaintBox->Width() != sizes[1 - next][0] || page.PaintBox->Height() != sizes[1 - next][1])
        state.SkipWithError("the page's chart is not of the size asked for");
    state.counters["kova_ms"] = Median(kovaMs);
    state.counters["floor_ms"] = Median(floorMs);
    state.counters["ratio"] = Median(ratios);
    // Faults come in some rounds only (as the allocator hands memory back or not): the mean shows them.
    const auto mean = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    };
    state.counters["kova_faults"] = mean(kovaFaults);
    state.counters["floor_faults"] = mean(floorFaults);
    state.counters["kova_mean_ms"] = mean(kovaMs);
    state.counters["floor_mean_ms"] = mean(floorMs);
    state.SetLabel(chart.Label());
}

} // namespace

BENCHMARK(PerRunBinLoop)->Apply(Sizes);
BENCHMARK(PerSliceHistogram)->Apply(Sizes);
BENCHMARK(SliceBesideFloor)->Apply(Sizes);
BENCHMARK(PlainLanesBesideFloor)->Apply(Sizes);
BENCHMARK(ReachableGoal)->Apply(Sizes);
BENCHMARK(ChartRedraw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ChartRedrawAfterSlice)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ChartResize)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
