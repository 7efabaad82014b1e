// The Monte Carlo capital analysis engine (see CapitalAnalysisSimulation.h).
#include "KOVA/model/CapitalAnalysisSimulation.h"

#include "Util/Assert.h"
#include "Util/Errors.h"
#include "Util/RandomRound.h"

#include <algorithm>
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

// r modulo n for 32-bit r and n without a division (Lemire's method; exact for all such values).
struct FastModulo {
    explicit FastModulo(uint32_t n) : n_(n), m_(UINT64_MAX / n + 1) {}
    uint32_t operator()(uint32_t r) const {
        return static_cast<uint32_t>((static_cast<unsigned __int128>(m_ * r) * n_) >> 64);
    }
    uint64_t n_, m_;
};

} // namespace

int FirstSurvivingBin(float worstEquity) {
    const float depth = -worstEquity; // at least 1
    // The ceiling of 143 x log10(depth), in the order ln(D) / ln(10) x 1001 x (1/7).
    const double bin = std::ceil(std::log(static_cast<double>(depth)) / std::log(10.0) * 1001 * (1.0 / 7));
    // An equity that overflowed single precision gives an infinite depth: no capital survives it.
    if (!(bin < kBinCount)) return kBinCount;
    return bin > 0 ? static_cast<int>(bin) : 0;
}

CapitalAnalysisSimulation::CapitalAnalysisSimulation(BinUpdate mode) : mode_(mode) {}

void CapitalAnalysisSimulation::Start(const Tallies& tallies) {
    tallies.RunCount = 0;
    std::fill(tallies.ReachGoal.begin(), tallies.ReachGoal.end(), 0u);
    std::fill(tallies.PreserveCapital.begin(), tallies.PreserveCapital.end(), 0u);
    std::fill(tallies.AvoidBankruptcy.begin(), tallies.AvoidBankruptcy.end(), 0u);
    std::memset(rng_, 0, sizeof rng_); // not yet seeded: the first draw seeds with 0
    runsDone_ = 0;
    inRun_ = false;
    tradesDone_ = 0;
    equity_ = 0;
    worst_ = -1;
    std::memset(histReach_, 0, sizeof histReach_);
    std::memset(histPreserve_, 0, sizeof histPreserve_);
    std::memset(histAvoid_, 0, sizeof histAvoid_);
    histRuns_ = 0;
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

    // Every trade's value as a run adds it: profits divided by the correction factor, losses
    // multiplied by it, times the contract size multiplier, less the costs. The same operations
    // in the same order as per draw, done once per slice.
    // A slice split over several steps draws from the trades as its first step found them; the
    // page never changes them while a slice runs (it is modal and stops its timer to leave).
    if (SliceInProgress()) KOVA_ASSERT(SameInputs(in));
    if (!SliceInProgress() || adjusted_.size() != count) {
        if constexpr (kova::kAssertionsOn) RememberInputs(in);
        adjusted_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            double v = in.ProfitLoss[i];
            if (v >= 0)
                v = v / in.CorrectionFactor;
            else
                v = v * in.CorrectionFactor;
            v = v * in.WholePointValue;
            v = v - in.Costs;
            adjusted_[i] = v;
        }
    }
    const double* values = adjusted_.data();
    const FastModulo modulo(static_cast<uint32_t>(count));

    while (runsDone_ < kRunsPerSlice) {
        if (!inRun_) {
            inRun_ = true;
            tradesDone_ = 0;
            equity_ = 0;
            worst_ = -1;
        }
        float e = equity_;
        float w = worst_;
        int32_t t = tradesDone_;
        bool reached = false;
        while (t < trades) {
            if (budget == 0) {
                // The slice goes on in the next step, from this very trade.
                equity_ = e;
                worst_ = w;
                tradesDone_ = t;
                FlushHistogram(tallies);
                return false;
            }
            --budget;
            ++t;
            const double v = values[modulo(static_cast<uint32_t>(NextDraw(rng_)))];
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
        inRun_ = false;
        CountRun(tallies, FirstSurvivingBin(w), reached, e >= 0);
        ++runsDone_;
    }
    runsDone_ = 0;
    FlushHistogram(tallies);
    return true;
}

void CapitalAnalysisSimulation::RememberInputs(const SimulationInputs& in) {
    sliceInputs_ = in;
    sliceValues_.assign(in.ProfitLoss.begin(), in.ProfitLoss.end());
}

bool CapitalAnalysisSimulation::SameInputs(const SimulationInputs& in) const {
    const SimulationInputs& s = sliceInputs_;
    return in.ProfitLoss.data() == s.ProfitLoss.data() && in.ProfitLoss.size() == sliceValues_.size() &&
           std::equal(sliceValues_.begin(), sliceValues_.end(), in.ProfitLoss.begin()) &&
           in.CorrectionFactor == s.CorrectionFactor && in.WholePointValue == s.WholePointValue &&
           in.Costs == s.Costs && in.ProfitTarget == s.ProfitTarget && in.TimeTarget == s.TimeTarget;
}

void CapitalAnalysisSimulation::RunSlice(const SimulationInputs& in, const Tallies& tallies) {
    while (!Step(in, tallies, UINT64_MAX)) {
    }
}

} // namespace capital
