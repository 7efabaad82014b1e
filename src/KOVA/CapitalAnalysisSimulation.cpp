// The Monte Carlo capital analysis engine (see CapitalAnalysisSimulation.h).
#include "KOVA/CapitalAnalysisSimulation.h"

#include "Util/Errors.h"
#include "Util/RandomRound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace capital {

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
    const int32_t n = static_cast<int32_t>(count);
    const double* pl = in.ProfitLoss.data();
    const double c = in.CorrectionFactor;
    const double m = in.WholePointValue;
    const double k = in.Costs;
    const double goal = in.ProfitTarget;
    const int32_t trades = in.TimeTarget;
    uint64_t budget = maxDraws > 0 ? maxDraws : 1;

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
            double v = pl[SubtractiveRandomNext(rng_) % n];
            if (v >= 0)
                v = v / c;
            else
                v = v * c;
            v = v * m;
            v = v - k;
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

void CapitalAnalysisSimulation::RunSlice(const SimulationInputs& in, const Tallies& tallies) {
    while (!Step(in, tallies, UINT64_MAX)) {
    }
}

} // namespace capital
