#pragma once
// The Monte Carlo capital analysis: random sequences of the recorded trades, followed trade by
// trade in single precision, tallied per starting capital. No Qt; the capital-analysis page drives
// it from its timer and the chart reads the tallies.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/VectorForm.h"

namespace capital {

// Bin k stands for a starting capital of 10^(7k/1001) dollars (143 bins per power of ten).
constexpr int kBinCount = 1001;
// Runs per slice (one slice per timer event of the page).
constexpr uint32_t kRunsPerSlice = 1000;
// The analysis is finished once this many runs are counted (seven times 2 to the 28th).
constexpr uint32_t kFinishRunCount = 1879048192u;

// The inputs of a slice, as the document holds them.
struct SimulationInputs {
    std::span<const double> ProfitLoss; // one value per closed trade (n >= 1)
    double CorrectionFactor = 1;        // profits divided by it, losses multiplied
    double WholePointValue = 1;         // contract size multiplier
    double Costs = 0;                   // commission plus slippage, subtracted from every trade
    double ProfitTarget = 0;            // goal in dollars
    int32_t TimeTarget = 0;             // trades per run (none when 0 or less)
};

// The document's tallies: for every bin the runs that reached the goal, preserved the capital and
// avoided bankruptcy, and the number of runs counted.
struct Tallies {
    std::span<uint32_t, kBinCount> ReachGoal;
    std::span<uint32_t, kBinCount> PreserveCapital;
    std::span<uint32_t, kBinCount> AvoidBankruptcy;
    uint32_t& RunCount;
};

// How the counts of a finished run reach the tallies. Both give the same counts at every point
// where the tallies are read (after each Step); the histogram is much faster for long bin ranges.
enum class BinUpdate {
    PerRun,            // add 1 to every bin from the first surviving one, at the end of each run
    PerSliceHistogram, // count the first surviving bins, add their running sums at the end of Step
};

// Which runs may go sixteen at a time, side by side: where the goal is out of reach
// (GoalOutOfReach), or never. The counts are the same either way, and so in either form of the
// lanes (the SSE2 one and the plain one, platform/VectorForm.h).
enum class LanePath { WhereGoalOutOfReach, Never };

// The place in a list of n values (1 to 2^31 - 1) that a draw r of the generator (0 to 10^9 - 1)
// picks: floor(r x n / 10^9), the draw's share of the generator's range, taken from its high
// digits. Not r modulo n: the generator's relation y[k] = y[k-55] - y[k-24] modulo 10^9 holds
// modulo every divisor of 10^9 as well, 2 among them, so for an even n the parity of r modulo n,
// and with it the value picked, would be fixed by the draws 24 and 55 before it.
// Computed as floor(r x m / 2^62) with m = floor(n x 2^62 / 10^9) + 1, one multiplication instead
// of a division: m exceeds n x 2^62 / 10^9 by at most 1, which adds at most r / 2^62 < 10^-9 to
// r x n / 10^9, whose fractional part is at most 1 - 10^-9, so the floor is the same. m stays below
// 2^64 for every n below 2^31; 4r (below 2^32) times m is taken whole, and its upper 64 bits are
// the result, without a double-width shift (slow on some processors).
class DrawIndex {
public:
    explicit DrawIndex(uint32_t n)
        : m_(static_cast<uint64_t>((static_cast<unsigned __int128>(n) << 62) / 1000000000u) + 1) {}
    uint32_t operator()(uint32_t r) const {
        return static_cast<uint32_t>((static_cast<unsigned __int128>(uint64_t{r} << 2) * m_) >> 64);
    }

private:
    uint64_t m_;
};

// Whether no run of `trades` trades can reach the goal when no trade adds more than `largest` to
// the equity (the largest trade value after correction, multiplier and costs; it must be finite):
// the goal lies above 1.2 x trades x largest (largest taken as 0 when below), for at most 2^20
// trades. The single-precision equity then stays below the goal at every trade, its rounding
// included, so the goal test can be left out.
bool GoalOutOfReach(double largest, int32_t trades, double goal);

// The first bin whose capital survives a run with worst equity w (-1 or less):
// ceil(143 x log10(-w)), and 1001 (no bin) for a depth beyond the last bin or not finite.
int FirstSurvivingBin(float worstEquity);

// True once the run count has reached the finishing bound.
inline bool AnalysisFinished(uint32_t runCount) {
    return runCount >= kFinishRunCount;
}

// Where a run under way stands: its equity and worst equity (single precision), and the trades
// it has taken.
struct RunProgress {
    float Equity = 0, Worst = -1;
    int32_t TradesDone = 0;
};

// The state of one analysis: the random generator and the progress within the current slice.
// A slice may be done in several steps (a long time target must not block the user interface);
// the draws, their order and the counts are the same however the slice is split.
class CapitalAnalysisSimulation {
public:
    // form: the form the lanes run in (the program takes the fastest the build has; the tests
    // choose each in turn). Every form gives the same counts.
    explicit CapitalAnalysisSimulation(BinUpdate mode = BinUpdate::PerSliceHistogram,
                                       LanePath lanes = LanePath::WhereGoalOutOfReach,
                                       platform::VectorForm form = platform::kFastestVectorForm);

    // Starts a new analysis: clears the tallies and resets the generator to not yet seeded, so
    // that its first draw seeds it with 0.
    void Start(const Tallies& tallies);

    // Goes on with the current slice for at most maxDraws draws (and always at least to the next
    // run boundary when a run takes no draws). Returns true when the slice of 1000 runs is done;
    // the next call then begins a new slice. The tallies are complete for every finished run
    // when Step returns. Raises when the profit-and-loss list is empty.
    bool Step(const SimulationInputs& in, const Tallies& tallies, uint64_t maxDraws);

    // One whole slice in one call.
    void RunSlice(const SimulationInputs& in, const Tallies& tallies);

    // True while a slice has been begun and not yet finished.
    bool SliceInProgress() const { return runsDone_ > 0 || inRun_; }
    // Runs of the current slice already finished (0..999).
    uint32_t RunsDoneInSlice() const { return runsDone_; }
    // Runs of this analysis that went on the lanes.
    uint64_t LaneRuns() const { return laneRuns_; }

private:
    void CountRun(const Tallies& tallies, int firstBin, bool reached, bool preserved);
    // Makes the trades' values for these inputs, and keeps what they were made from.
    void Prepare(const SimulationInputs& in);
    bool PreparedFor(const SimulationInputs& in) const;
    bool SameInputs(const SimulationInputs& in) const;
    void FlushHistogram(const Tallies& tallies);
    // The next `lanes` runs of the slice side by side, each taking every one of its trades.
    void RunOnLanes(const Tallies& tallies, int32_t trades, int lanes);

    BinUpdate mode_;
    LanePath lanePath_;
    platform::VectorForm form_; // the lanes' form
    int32_t rng_[59] = {};      // subtractive generator state; flag 0 = not yet seeded

    // Progress within the slice.
    uint32_t runsDone_ = 0;
    bool inRun_ = false;
    RunProgress run_;

    // The trades' values as the runs of the current slice add them, whether its goal is out of
    // reach of every run, and the inputs they were made from.
    std::vector<double> adjusted_;
    bool outOfReach_ = false;
    SimulationInputs prepared_;
    std::vector<double> preparedValues_;
    // The lanes' draws: the generator's last 55 values, then the draws of every lane's run in turn.
    std::vector<int32_t> laneDraws_;
    uint64_t laneRuns_ = 0;

    // Per-step histogram of first surviving bins (index 1001 collects the runs that count in no bin).
    uint32_t histReach_[kBinCount + 1] = {};
    uint32_t histPreserve_[kBinCount + 1] = {};
    uint32_t histAvoid_[kBinCount + 1] = {};
    uint32_t histRuns_ = 0;
};

} // namespace capital
