// The Monte Carlo capital analysis engine (see CapitalAnalysisSimulation.h).
#include "KOVA/model/CapitalAnalysisSimulation.h"

#include "KOVA/model/FourLanes.h"
#include "Util/Assert.h"
#include "Util/Errors.h"
#include "Util/RandomRound.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace capital {

namespace {

// The next draw of the subtractive generator, on the state layout of SubtractiveRandomNext (which
// seeds a fresh state): [1] and [2] the table pointers, entry k of the table at index k + 3. Kept
// inline here because the draws are the analysis's inner loop.
inline int32_t NextDraw(int32_t* state) {
    if (state[0] == 0) return SubtractiveRandomNext(state);
    int32_t i = state[1] + 1;
    if (i >= 56) i = 1;
    int32_t j = state[2] + 1;
    if (j >= 56) j = 1;
    state[1] = i;
    state[2] = j;
    int32_t mj = state[i + 3] - state[j + 3];
    if (mj < 0) mj += 1000000000;
    state[i + 3] = mj;
    return mj;
}

// Follows one run from where it stands until it has taken all its trades or reached the goal
// (true), or the budget of draws is spent (false, the run standing at its next trade). Each draw
// picks a value, which is added in double to the equity and rounded to single precision. Kept out
// of line so that the equity stays in a register of its own through the loop.
[[gnu::noinline]] bool FollowRun(int32_t* rng, const double* values, DrawIndex index, double goal,
                                 int32_t trades, uint64_t& budget, RunProgress& run, bool& reached) {
    float e = run.Equity, w = run.Worst;
    int32_t t = run.TradesDone;
    uint64_t left = budget;
    bool ended = true;
    while (t < trades) {
        if (left == 0) {
            ended = false;
            break;
        }
        --left;
        ++t;
        const double v = values[index(static_cast<uint32_t>(NextDraw(rng)))];
        e = static_cast<float>(e + v);
        if (e >= goal) {
            // The trade that reaches the goal is part of the run's path: its equity counts
            // toward the worst equity as well (it matters for a goal below zero).
            if (e < 0 && e < w) w = e;
            reached = true;
            break;
        }
        if (e < 0 && e < w) w = e;
    }
    run = RunProgress{e, w, t};
    budget = left;
    return ended;
}

// The lanes: sixteen runs side by side, in groups of four (FourLanes.h).
constexpr int kLanes = 16;
// The fewest runs worth a lane pass; fewer go one at a time.
constexpr int kMinLanes = 2;
// The most draws one lane pass holds (4 MB): sixteen lanes up to 65,536 trades a run, fewer beyond.
constexpr int64_t kMaxLaneDraws = int64_t{1} << 20;
// The generator's lags: y[k] = y[k-55] - y[k-24], plus 10^9 when negative.
constexpr int kLongLag = 55, kShortLag = 24;

// Table entry k of the generator state for k of any size: entries run 1..55 and wrap around.
inline int32_t& Entry(int32_t* state, int64_t k) {
    return state[3 + 1 + (k - 1) % kLongLag];
}

// The generator's next 55 draws would subtract these values, oldest first: history[q] is
// y[k-55+q] for the next draw y[k]. After a draw the first pointer (state[1]) holds the newest
// value and the second stands 31 places on, so the oldest is the entry after the first pointer.
void HistoryFromState(int32_t* state, int32_t* history) {
    if (state[0] == 0) SubtractiveRandomSeed(state, 0);
    KOVA_ASSERT(state[2] == 1 + (state[1] + 30) % kLongLag);
    for (int q = 0; q < kLongLag; ++q)
        history[q] = Entry(state, state[1] + 1 + q);
}

// The state after `draws` more draws whose last 55 values are history: the pointers move on by
// the draws and the table holds the newest values, as the generator itself would leave them.
void StateFromHistory(int32_t* state, const int32_t* history, int64_t draws) {
    const int32_t first = static_cast<int32_t>(1 + (state[1] + draws - 1) % kLongLag);
    state[1] = first;
    state[2] = 1 + (first + 30) % kLongLag;
    for (int q = 0; q < kLongLag; ++q)
        Entry(state, first + 1 + q) = history[q];
}

// Fills y[55], y[56], ... (count values) from the 55 before them, eight at a time: each value
// needs only values 24 or more places back, so eight in a row never depend on each other.
// y must have room for count rounded up to eight.
template <class Lanes> void GenerateDraws(int32_t* y, int64_t count) {
    const auto next4 = [&](int64_t k) {
        Lanes::Store(y + k,
                     Lanes::SubtractModulo(Lanes::Load(y + k - kLongLag), Lanes::Load(y + k - kShortLag)));
    };
    for (int64_t k = kLongLag; k < kLongLag + count; k += 8) {
        next4(k);
        next4(k + 4);
    }
}

// Every lane's equity and worst equity after its run.
struct LaneEnds {
    float equity[kLanes];
    float worst[kLanes];
};

// Runs lane l over draws[l * trades], ..., draws[l * trades + trades - 1], for the lanes of
// `quads` groups of four. Per lane the arithmetic of the one-run path: the value the draw picks,
// added in double to the equity and rounded to single precision; the worst equity follows every
// new low below -1 (Lower keeps the equity only when it is lower, so a NaN equity leaves the worst
// equity as it was, as the comparison of the one-run path does). No goal test.
template <class Lanes>
void RunLanes(const int32_t* draws, int quads, int32_t trades, const double* values, const DrawIndex& index,
              LaneEnds& ends) {
    typename Lanes::Floats e[kLanes / 4], w[kLanes / 4];
    for (int q = 0; q < kLanes / 4; ++q) {
        e[q] = Lanes::Splat(0.0f);
        w[q] = Lanes::Splat(-1.0f);
    }
    const auto value = [&](int32_t draw) { return values[index(static_cast<uint32_t>(draw))]; };
    const int64_t stride = trades;
    for (const int32_t* r = draws; r < draws + trades; ++r) {
        for (int q = 0; q < quads; ++q) {
            const int32_t* p = r + 4 * q * stride;
            e[q] = Lanes::AddRounded(e[q], value(p[0]), value(p[stride]), value(p[2 * stride]),
                                     value(p[3 * stride]));
            w[q] = Lanes::Lower(e[q], w[q]);
        }
    }
    for (int q = 0; q < kLanes / 4; ++q) {
        Lanes::Store(ends.equity + 4 * q, e[q]);
        Lanes::Store(ends.worst + 4 * q, w[q]);
    }
}

// The lane kernel in the given form: the draws of `made` values after the history at y, then the
// lanes' runs over them.
template <class Lanes>
void DrawAndRunLanes(int32_t* y, int64_t made, int quads, int32_t trades, const std::vector<double>& values,
                     LaneEnds& ends) {
    GenerateDraws<Lanes>(y, made);
    RunLanes<Lanes>(y + kLongLag, quads, trades, values.data(),
                    DrawIndex(static_cast<uint32_t>(values.size())), ends);
}

} // namespace

// After t trades the equity is at most S(t) = (S(t-1) + largest) x (1 + 2^-23) + 2^-149: the
// addition in double and the rounding to single precision each round up by at most half a unit
// (relative 2^-53 and 2^-24; in the subnormal range at most 2^-150 absolute). So the equity after
// T trades is at most T x (largest + 2^-149) x (1 + 2^-23)^T, and for T up to 2^20 the growth
// factor is at most e^(1/8) < 1.134, well inside 1.2. Below FLT_MAX no rounding reaches infinity.
bool GoalOutOfReach(double largest, int32_t trades, double goal) {
    if (trades < 1 || trades > (1 << 20) || !std::isfinite(largest)) return false;
    const double bound = 1.2 * trades * std::max(largest, 0.0) + 0x1p-120;
    return bound < FLT_MAX && goal > bound;
}

int FirstSurvivingBin(float worstEquity) {
    const float depth = -worstEquity; // at least 1
    // The ceiling of 143 x log10(depth), in the order ln(D) / ln(10) x 1001 x (1/7).
    const double bin = std::ceil(std::log(static_cast<double>(depth)) / std::log(10.0) * 1001 * (1.0 / 7));
    // An equity that overflowed single precision gives an infinite depth: no capital survives it.
    if (!(bin < kBinCount)) return kBinCount;
    return bin > 0 ? static_cast<int>(bin) : 0;
}

CapitalAnalysisSimulation::CapitalAnalysisSimulation(BinUpdate mode, LanePath lanes,
                                                     platform::VectorForm form)
    : mode_(mode), lanePath_(lanes), form_(form) {}

void CapitalAnalysisSimulation::Start(const Tallies& tallies) {
    tallies.RunCount = 0;
    std::fill(tallies.ReachGoal.begin(), tallies.ReachGoal.end(), 0u);
    std::fill(tallies.PreserveCapital.begin(), tallies.PreserveCapital.end(), 0u);
    std::fill(tallies.AvoidBankruptcy.begin(), tallies.AvoidBankruptcy.end(), 0u);
    std::memset(rng_, 0, sizeof rng_); // not yet seeded: the first draw seeds with 0
    runsDone_ = 0;
    inRun_ = false;
    run_ = RunProgress{};
    std::memset(histReach_, 0, sizeof histReach_);
    std::memset(histPreserve_, 0, sizeof histPreserve_);
    std::memset(histAvoid_, 0, sizeof histAvoid_);
    histRuns_ = 0;
    laneRuns_ = 0;
}

void CapitalAnalysisSimulation::CountRun(const Tallies& tallies, int firstBin, bool reached, bool preserved) {
    if (mode_ == BinUpdate::PerRun) {
        for (int k = firstBin; k < kBinCount; ++k) {
            if (reached) ++tallies.ReachGoal[k];
            if (preserved) ++tallies.PreserveCapital[k];
            ++tallies.AvoidBankruptcy[k];
        }
        ++tallies.RunCount;
        return;
    }
    if (reached) ++histReach_[firstBin];
    if (preserved) ++histPreserve_[firstBin];
    ++histAvoid_[firstBin];
    ++histRuns_;
}

// Adds the running sums of the histograms into the tallies: a run whose first surviving bin is b
// counts in every bin from b on, exactly as the per-run loop counts it.
void CapitalAnalysisSimulation::FlushHistogram(const Tallies& tallies) {
    if (histRuns_ == 0) return;
    uint32_t reach = 0, preserve = 0, avoid = 0;
    for (int k = 0; k < kBinCount; ++k) {
        reach += histReach_[k];
        preserve += histPreserve_[k];
        avoid += histAvoid_[k];
        tallies.ReachGoal[k] += reach;
        tallies.PreserveCapital[k] += preserve;
        tallies.AvoidBankruptcy[k] += avoid;
    }
    tallies.RunCount += histRuns_;
    std::memset(histReach_, 0, sizeof histReach_);
    std::memset(histPreserve_, 0, sizeof histPreserve_);
    std::memset(histAvoid_, 0, sizeof histAvoid_);
    histRuns_ = 0;
}

bool CapitalAnalysisSimulation::Step(const SimulationInputs& in, const Tallies& tallies, uint64_t maxDraws) {
    const std::size_t count = in.ProfitLoss.size();
    if (count == 0) RaiseError("The capital analysis needs at least one profit or loss.");
    if (count > static_cast<std::size_t>(INT32_MAX))
        RaiseError("The capital analysis cannot draw from more than 2147483647 profits and losses.");
    const double goal = in.ProfitTarget;
    const int32_t trades = in.TimeTarget;
    uint64_t budget = maxDraws > 0 ? maxDraws : 1;

    // A slice split over several steps draws from the trades as its first step found them; the
    // page never changes them while a slice runs (it is modal and stops its timer to leave).
    if (SliceInProgress()) {
        KOVA_ASSERT(SameInputs(in));
        if (adjusted_.size() != count) Prepare(in);
    } else if (!PreparedFor(in)) {
        Prepare(in);
    }
    const double* values = adjusted_.data();
    const DrawIndex index(static_cast<uint32_t>(count));

    while (runsDone_ < kRunsPerSlice) {
        // Where no run can reach the goal, every run takes all its trades: the runs that follow
        // start at known draws and can go side by side, as many as the slice and the budget hold.
        if (!inRun_ && outOfReach_) {
            const int64_t lanes =
                std::min<int64_t>({kLanes, kRunsPerSlice - runsDone_,
                                   static_cast<int64_t>(std::min<uint64_t>(budget, INT64_MAX) / trades),
                                   kMaxLaneDraws / trades});
            if (lanes >= kMinLanes) {
                RunOnLanes(tallies, trades, static_cast<int>(lanes));
                budget -= static_cast<uint64_t>(lanes * trades);
                runsDone_ += static_cast<uint32_t>(lanes);
                continue;
            }
        }
        if (!inRun_) {
            inRun_ = true;
            run_ = RunProgress{};
        }
        bool reached = false;
        if (!FollowRun(rng_, values, index, goal, trades, budget, run_, reached)) {
            // The slice goes on in the next step, from this very trade.
            FlushHistogram(tallies);
            return false;
        }
        inRun_ = false;
        CountRun(tallies, FirstSurvivingBin(run_.Worst), reached, run_.Equity >= 0);
        ++runsDone_;
    }
    runsDone_ = 0;
    FlushHistogram(tallies);
    return true;
}

void CapitalAnalysisSimulation::RunOnLanes(const Tallies& tallies, int32_t trades, int lanes) {
    // The lanes go in groups of four; a group's lanes past `lanes` run on draws beyond the runs'
    // own, which the generator makes as well (its state is taken back from the runs' end).
    const int quads = (lanes + 3) / 4;
    const int64_t draws = static_cast<int64_t>(lanes) * trades;
    const int64_t made = static_cast<int64_t>(quads) * 4 * trades;
    laneDraws_.resize(static_cast<std::size_t>(kLongLag + made + 8));
    int32_t* y = laneDraws_.data();
    HistoryFromState(rng_, y);
    LaneEnds ends;
#if defined(__SSE2__)
    if (platform::RunsSse2(form_))
        DrawAndRunLanes<Sse2Lanes>(y, made, quads, trades, adjusted_, ends);
    else
#endif
        DrawAndRunLanes<PlainLanes>(y, made, quads, trades, adjusted_, ends);
    for (int l = 0; l < lanes; ++l)
        CountRun(tallies, FirstSurvivingBin(ends.worst[l]), false, ends.equity[l] >= 0);
    StateFromHistory(rng_, y + draws, draws);
    laneRuns_ += static_cast<uint64_t>(lanes);
}

// Every trade's value as a run adds it: profits divided by the correction factor, losses
// multiplied by it, times the contract size multiplier, less the costs. The same operations in the
// same order as per draw, done once for as long as the inputs stay the same.
void CapitalAnalysisSimulation::Prepare(const SimulationInputs& in) {
    prepared_ = in;
    preparedValues_.assign(in.ProfitLoss.begin(), in.ProfitLoss.end());
    adjusted_.resize(in.ProfitLoss.size());
    double largest = -HUGE_VAL;
    for (std::size_t i = 0; i < in.ProfitLoss.size(); ++i) {
        double v = in.ProfitLoss[i];
        if (v >= 0)
            v = v / in.CorrectionFactor;
        else
            v = v * in.CorrectionFactor;
        v = v * in.WholePointValue;
        v = v - in.Costs;
        adjusted_[i] = v;
        // A value that is not finite (or NaN) keeps every run on the one-run path.
        largest = std::isfinite(v) ? std::max(largest, v) : HUGE_VAL;
    }
    outOfReach_ =
        lanePath_ == LanePath::WhereGoalOutOfReach && GoalOutOfReach(largest, in.TimeTarget, in.ProfitTarget);
}

// Whether the adjusted values were made from these very inputs, bit for bit (so also a NaN).
bool CapitalAnalysisSimulation::PreparedFor(const SimulationInputs& in) const {
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const SimulationInputs& p = prepared_;
    return in.ProfitLoss.size() == preparedValues_.size() && adjusted_.size() == preparedValues_.size() &&
           same(in.CorrectionFactor, p.CorrectionFactor) && same(in.WholePointValue, p.WholePointValue) &&
           same(in.Costs, p.Costs) && same(in.ProfitTarget, p.ProfitTarget) &&
           in.TimeTarget == p.TimeTarget &&
           (preparedValues_.empty() || std::memcmp(preparedValues_.data(), in.ProfitLoss.data(),
                                                   preparedValues_.size() * sizeof(double)) == 0);
}

// The inputs of the slice under way: the same trades in the same place, and the same choices.
bool CapitalAnalysisSimulation::SameInputs(const SimulationInputs& in) const {
    return in.ProfitLoss.data() == prepared_.ProfitLoss.data() && PreparedFor(in);
}

void CapitalAnalysisSimulation::RunSlice(const SimulationInputs& in, const Tallies& tallies) {
    while (!Step(in, tallies, UINT64_MAX)) {
    }
}

} // namespace capital
