// The capital analysis engine against a second, independent implementation of its arithmetic:
// a plain loop over the runs with its own generator and per-run bin updates.
#include "KOVA/model/CapitalAnalysisSimulation.h"
#include "KOVA/model/FourLanes.h"

#include "Util/Errors.h"
#include "Util/RandomRound.h"
#include "platform/VectorForm.h"

#include <gtest/gtest.h>

#include "Util/Assert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace capital;
using platform::VectorForm;

namespace capital {
// Test listings show the bin update by its name.
static void PrintTo(BinUpdate mode, std::ostream* os) {
    *os << (mode == BinUpdate::PerRun ? "PerRun" : "PerSliceHistogram");
}
} // namespace capital

namespace platform {
// Test listings show a lane form by its name.
static void PrintTo(VectorForm form, std::ostream* os) {
    *os << VectorFormName(form);
}
} // namespace platform

namespace {

// Knuth's subtractive generator with the ran3 constants, returning integers.
class ReferenceGenerator {
public:
    int Next() {
        if (!seeded_) Seed();
        if (++inext_ == 56) inext_ = 1;
        if (++inextp_ == 56) inextp_ = 1;
        int32_t mj = ma_[inext_] - ma_[inextp_];
        if (mj < 0) mj += kBig;
        ma_[inext_] = mj;
        return mj;
    }

private:
    static constexpr int32_t kBig = 1000000000;
    void Seed() {
        seeded_ = true;
        int32_t mj = 161803398 % kBig;
        ma_[55] = mj;
        int32_t mk = 1;
        for (int i = 1; i <= 54; ++i) {
            const int ii = (21 * i) % 55;
            ma_[ii] = mk;
            mk = mj - mk;
            if (mk < 0) mk += kBig;
            mj = ma_[ii];
        }
        for (int pass = 0; pass < 4; ++pass)
            for (int i = 1; i <= 55; ++i) {
                ma_[i] -= ma_[1 + (i + 30) % 55];
                if (ma_[i] < 0) ma_[i] += kBig;
            }
        inext_ = 0;
        inextp_ = 31;
    }
    bool seeded_ = false;
    int inext_ = 0, inextp_ = 0;
    int32_t ma_[56] = {};
};

struct Scenario {
    std::string name;
    std::vector<double> pl;
    double correction, wpv, costs, goal;
    int32_t trades;
};

// Test listings show a scenario by its name (not its bytes, which hold pointers).
void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

struct ReferenceTallies {
    std::array<uint32_t, kBinCount> reach{}, preserve{}, avoid{};
    uint32_t runs = 0;
};

// `runs` runs of the analysis, counted bin by bin as each run ends.
void ReferenceRuns(ReferenceGenerator& rng, const Scenario& s, ReferenceTallies& out, int runs) {
    const int n = static_cast<int>(s.pl.size());
    for (int run = 0; run < runs; ++run) {
        float equity = 0, worst = -1;
        bool reached = false;
        for (int trade = 0; trade < s.trades; ++trade) {
            // The draw's share of the generator's range 0..10^9 - 1 picks the trade.
            double v = s.pl[static_cast<size_t>(static_cast<uint64_t>(rng.Next()) * n / 1000000000u)];
            v = v >= 0 ? v / s.correction : v * s.correction;
            v = v * s.wpv - s.costs;
            equity = static_cast<float>(static_cast<double>(equity) + v);
            if (equity >= s.goal) {
                reached = true;
                if (equity < 0 && equity < worst) worst = equity;
                break;
            }
            if (equity < 0 && equity < worst) worst = equity;
        }
        const double x = std::ceil(std::log(static_cast<double>(-worst)) / std::log(10.0) * 1001 * (1.0 / 7));
        const int first = x < 1001 ? static_cast<int>(x) : 1001;
        for (int bin = first; bin <= 1000; ++bin) {
            if (reached) ++out.reach[bin];
            if (equity >= 0) ++out.preserve[bin];
            ++out.avoid[bin];
        }
        ++out.runs;
    }
}

// The engine's tallies, held the way the document holds them.
struct EngineTallies {
    uint32_t reach[kBinCount] = {}, preserve[kBinCount] = {}, avoid[kBinCount] = {};
    uint32_t runs = 0;
    Tallies View() { return Tallies{reach, preserve, avoid, runs}; }
};

SimulationInputs InputsOf(const Scenario& s) {
    return SimulationInputs{s.pl, s.correction, s.wpv, s.costs, s.goal, s.trades};
}

void ExpectSame(const EngineTallies& engine, const ReferenceTallies& ref, const std::string& where) {
    ASSERT_EQ(engine.runs, ref.runs) << where;
    if (std::equal(ref.reach.begin(), ref.reach.end(), engine.reach) &&
        std::equal(ref.preserve.begin(), ref.preserve.end(), engine.preserve) &&
        std::equal(ref.avoid.begin(), ref.avoid.end(), engine.avoid))
        return;
    for (int bin = 0; bin < kBinCount; ++bin) {
        ASSERT_EQ(engine.reach[bin], ref.reach[bin]) << where << " reach-goal bin " << bin;
        ASSERT_EQ(engine.preserve[bin], ref.preserve[bin]) << where << " preserve-capital bin " << bin;
        ASSERT_EQ(engine.avoid[bin], ref.avoid[bin]) << where << " avoid-bankruptcy bin " << bin;
    }
}

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> all = {
        {"MixedTradesWithCosts", {120, -80, 45, -200, 300, -15, 60, -35.5}, 1.3, 2.5, 15, 2000, 100},
        {"DeepDrawdowns", {-500, 100, -1200, 50, 75.25}, 1, 10, 0, 5000, 250},
        {"FractionalPointsSmallGoal", {0.75, -0.5, 1.25, -1.0, 0.1}, 1.07, 50, 4.5, 300, 40},
        {"GoalBelowZero", {-40, 25, -60, 10}, 1.1, 1, 2, -50, 60},
        {"LongRunsManyTrades", {12.5, -7.25, 3, -20, 18, -1, 9, -4, 30, -16}, 1.2, 3, 1.5, 1e6, 1500},
    };
    return all;
}

class GoldenTallies : public ::testing::TestWithParam<std::tuple<Scenario, BinUpdate>> {};

// After one and after several slices the tallies equal the reference's, count for count, and
// successive slices add different counts.
TEST_P(GoldenTallies, EqualReferenceAfterEachSlice) {
    const auto& [s, mode] = GetParam();
    CapitalAnalysisSimulation sim(mode);
    EngineTallies engine;
    sim.Start(engine.View());
    ReferenceGenerator rng;
    ReferenceTallies ref;
    std::array<uint32_t, kBinCount> previousAvoid{}, previousStep{};
    for (int slice = 1; slice <= 3; ++slice) {
        sim.RunSlice(InputsOf(s), engine.View());
        ReferenceRuns(rng, s, ref, 1000);
        ExpectSame(engine, ref, s.name + " after slice " + std::to_string(slice));
        std::array<uint32_t, kBinCount> step{};
        for (int bin = 0; bin < kBinCount; ++bin)
            step[bin] = engine.avoid[bin] - previousAvoid[bin];
        if (slice > 1) {
            EXPECT_NE(step, previousStep) << s.name << ": slice " << slice << " repeated the one before";
        }
        previousStep = step;
        std::copy(std::begin(engine.avoid), std::end(engine.avoid), previousAvoid.begin());
    }
}

// A slice split into steps of any size gives the same draws and, after every step, exactly the
// counts of the runs finished so far.
TEST_P(GoldenTallies, SplitSlicesCountLikeWholeOnes) {
    const auto& [s, mode] = GetParam();
    for (uint64_t budget : {uint64_t{3}, uint64_t{37}, uint64_t{999}, uint64_t{40000}}) {
        CapitalAnalysisSimulation sim(mode);
        EngineTallies engine;
        sim.Start(engine.View());
        ReferenceGenerator rng;
        ReferenceTallies ref;
        int steps = 0;
        for (int slice = 0; slice < 2; ++slice) {
            bool done = false;
            while (!done) {
                done = sim.Step(InputsOf(s), engine.View(), budget);
                ++steps;
                const int expectedRuns =
                    slice * 1000 + (done ? 1000 : static_cast<int>(sim.RunsDoneInSlice()));
                ReferenceRuns(rng, s, ref, expectedRuns - static_cast<int>(ref.runs));
                ExpectSame(engine, ref,
                           s.name + " budget " + std::to_string(budget) + " step " + std::to_string(steps));
                if (HasFatalFailure()) return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, GoldenTallies,
                         ::testing::Combine(::testing::ValuesIn(Scenarios()),
                                            ::testing::Values(BinUpdate::PerRun,
                                                              BinUpdate::PerSliceHistogram)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) == BinUpdate::PerRun ? "_PerRun" : "_Histogram");
                         });

// The largest value a run can add, as the engine works it out from a scenario (its own copy of
// the arithmetic), and the smallest goal the engine may treat as out of reach.
double LargestTrade(const Scenario& s) {
    double largest = -std::numeric_limits<double>::infinity();
    for (double v : s.pl)
        largest = std::max(largest, (v >= 0 ? v / s.correction : v * s.correction) * s.wpv - s.costs);
    return largest;
}
double LaneBound(const Scenario& s) {
    return 1.2 * s.trades * std::max(LargestTrade(s), 0.0) + 0x1p-120;
}

// The forms of the lanes this build has: each lane test runs every one of them.
class LaneForms : public ::testing::TestWithParam<VectorForm> {};

// Where the goal is out of every run's reach, runs go sixteen at a time; their tallies equal the
// one-run path's and the reference's count for count, for random lists, lengths, time targets and
// goals at, just below and just above the bound, also when slices are split into steps of random
// sizes (so that lane groups of every size and one-run runs mix).
TEST_P(LaneForms, RandomListsCountLikeOneRunAtATime) {
    const VectorForm form = GetParam();
    std::mt19937 random(20261216);
    const auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    int laneCases = 0, oneRunCases = 0;
    for (int n : {1, 2, 3, 7, 24, 55, 56, 1000}) {
        for (int32_t trades : {1, 3, 8, 23, 24, 25, 55, 56, 257}) {
            std::vector<double> pl(static_cast<size_t>(n));
            const double shift = uniform(-600, 600); // lists that mostly lose, mostly win or both
            for (double& v : pl)
                v = std::round(uniform(-1000, 1000) + shift) + (random() % 4) * 0.25;
            Scenario s{"", pl, uniform(1, 1.5), uniform(0.5, 50), uniform(0, 30), 0, trades};
            const double bound = LaneBound(s);
            for (double goal : {bound * 0.5, bound, std::nextafter(bound, 0.0), std::nextafter(bound, 1e300),
                                bound * 1.5, 1e12}) {
                s.goal = goal;
                s.name = "n " + std::to_string(n) + " T " + std::to_string(trades) + " goal " +
                         std::to_string(goal);
                const bool lanes = GoalOutOfReach(LargestTrade(s), trades, goal);
                EXPECT_EQ(lanes, goal > bound) << s.name;
                CapitalAnalysisSimulation automatic(BinUpdate::PerSliceHistogram,
                                                    LanePath::WhereGoalOutOfReach, form),
                    oneRun(BinUpdate::PerSliceHistogram, LanePath::Never, form);
                EngineTallies a, o;
                automatic.Start(a.View());
                oneRun.Start(o.View());
                ReferenceGenerator rng;
                ReferenceTallies ref;
                // At least two runs' draws, so that every step has room for lanes.
                const uint64_t budget =
                    static_cast<uint64_t>(trades) * (2 + random() % 40) + random() % trades;
                for (int slice = 0; slice < 2; ++slice) {
                    while (!automatic.Step(InputsOf(s), a.View(), budget)) {
                    }
                    oneRun.RunSlice(InputsOf(s), o.View());
                    ReferenceRuns(rng, s, ref, 1000);
                }
                ExpectSame(a, ref, s.name);
                ExpectSame(o, ref, s.name + " (one run at a time)");
                ASSERT_EQ(oneRun.LaneRuns(), 0u) << s.name;
                if (lanes) {
                    ASSERT_GT(automatic.LaneRuns(), 0u) << s.name << ": no run went on the lanes";
                    ++laneCases;
                } else {
                    ASSERT_EQ(automatic.LaneRuns(), 0u)
                        << s.name << ": a goal within reach went on the lanes";
                    ++oneRunCases;
                }
            }
        }
    }
    EXPECT_GT(laneCases, 100);
    EXPECT_GT(oneRunCases, 100);
}

// Lists whose runs leave single precision or never move, and a generator continued across lane
// groups and slices: the same counts both ways.
TEST_P(LaneForms, ExtremeListsCountLikeOneRunAtATime) {
    const std::vector<Scenario> rows = {
        {"EquityBeyondSinglePrecision", {-1e38, 2e30}, 1, 10, 0, 1e35, 40},
        {"OnlyLosses", {-5, -0.25, -3000}, 1.1, 1, 2, 1e-30, 300},
        {"OnlyZeros", {0, 0}, 1, 1, 0, 1, 100},
        {"OneTrade", {12.5}, 1, 1, 0, 1e6, 2000},
        {"SubnormalProfits", {1e-310, -1e-310, 4e-45}, 1, 1, 0, 1e-30, 64},
        {"LongRuns", {120, -80, 45, -200, 300, -15, 60, -35.5}, 1.3, 2.5, 15, 1e9, 5000},
    };
    for (const Scenario& s : rows) {
        ASSERT_TRUE(GoalOutOfReach(LargestTrade(s), s.trades, s.goal)) << s.name;
        CapitalAnalysisSimulation automatic(BinUpdate::PerRun, LanePath::WhereGoalOutOfReach, GetParam());
        EngineTallies a;
        automatic.Start(a.View());
        ReferenceGenerator rng;
        ReferenceTallies ref;
        for (int slice = 1; slice <= 3; ++slice) {
            automatic.RunSlice(InputsOf(s), a.View());
            ReferenceRuns(rng, s, ref, 1000);
            ExpectSame(a, ref, s.name + " slice " + std::to_string(slice));
        }
        EXPECT_EQ(automatic.LaneRuns(), 3000u) << s.name;
    }
}

INSTANTIATE_TEST_SUITE_P(CapitalAnalysisLanes, LaneForms, ::testing::ValuesIn(platform::kBuiltVectorForms),
                         [](const auto& info) { return std::string(platform::VectorFormName(info.param)); });

// The same float bit for bit, or both NaN: which NaN a sum of two NaNs gives depends on the order
// of its operands, which the compiler may swap; no result reads more of a NaN than that it is one.
bool SameFloat(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

// Four lanes' arithmetic against the one-run path's, bit for bit: each lane's equity plus a value
// in double rounded to single precision, and the lower of equity and worst equity, over sums that
// round at a tie, land in or below the subnormal range, leave single precision, or meet zeros of
// both signs, infinities and NaN, and over random bit patterns; the draws' difference modulo 10^9.
template <class Lanes> void ExpectLanesLikeOneRun(const char* form) {
    SCOPED_TRACE(form);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> equities = {0.0f,
                                   -0.0f,
                                   1.0f,
                                   -1.0f,
                                   1.5f,
                                   0x1p24f,
                                   -0x1p24f,
                                   0x1.fffffep127f,
                                   -0x1.fffffep127f,
                                   0x1p-149f,
                                   -0x1p-149f,
                                   0x1p-126f,
                                   3.0e-39f,
                                   inf,
                                   -inf,
                                   nan,
                                   -1000.25f,
                                   123456.7f};
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0x1p-24,
                                  0x1.8p-24,
                                  0x1p-25,
                                  0x1.0000001p-25,
                                  0.1,
                                  -0.1,
                                  1e300,
                                  -1e300,
                                  1e-310,
                                  -1e-310,
                                  0x1p-150,
                                  0x1.8p-150,
                                  3.5e38,
                                  0x1.fffffefffffffp127,
                                  0x1.ffffffp127,
                                  -1e39,
                                  HUGE_VAL,
                                  -HUGE_VAL,
                                  std::nan(""),
                                  1000.125,
                                  -73.5};
    std::mt19937 random(7);
    for (int i = 0; i < 4000; ++i) {
        equities.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
        values.push_back(std::bit_cast<double>((uint64_t{random()} << 32) | random()));
    }
    for (size_t a = 0; a < equities.size(); a += 4)
        for (size_t b = 0; b + 4 <= values.size(); b += 3) {
            float e[4], out[4], w[4], lower[4];
            for (int l = 0; l < 4; ++l)
                e[l] = equities[(a + l) % equities.size()];
            typename Lanes::Floats lanes;
            std::memcpy(&lanes, e, sizeof e);
            const double* v = &values[b];
            const typename Lanes::Floats sum = Lanes::AddRounded(lanes, v[0], v[1], v[2], v[3]);
            Lanes::Store(out, sum);
            for (int l = 0; l < 4; ++l)
                w[l] = equities[(a + 7 * l + b) % equities.size()];
            typename Lanes::Floats worst;
            std::memcpy(&worst, w, sizeof w);
            Lanes::Store(lower, Lanes::Lower(sum, worst));
            for (int l = 0; l < 4; ++l) {
                const float expected = static_cast<float>(static_cast<double>(e[l]) + v[l]);
                ASSERT_TRUE(SameFloat(out[l], expected))
                    << "equity " << e[l] << " value " << v[l] << ": " << out[l] << " for " << expected;
                const float expectedLower = out[l] < w[l] ? out[l] : w[l];
                ASSERT_TRUE(SameFloat(lower[l], expectedLower))
                    << "equity " << out[l] << " worst " << w[l] << ": " << lower[l] << " for "
                    << expectedLower;
            }
        }
    std::vector<int32_t> draws = {0, 1, 999999999, 500000000, 499999999, 123, 999999998, 2};
    for (int i = 0; i < 4000; ++i)
        draws.push_back(static_cast<int32_t>(random() % 1000000000));
    for (size_t i = 0; i + 8 <= draws.size(); ++i) {
        int32_t out[4];
        Lanes::Store(out, Lanes::SubtractModulo(Lanes::Load(&draws[i]), Lanes::Load(&draws[i + 4])));
        for (int l = 0; l < 4; ++l) {
            const int32_t d = draws[i + l] - draws[i + 4 + l];
            ASSERT_EQ(out[l], d < 0 ? d + 1000000000 : d) << draws[i + l] << " - " << draws[i + 4 + l];
        }
    }
}

TEST(CapitalAnalysisLanes, FourLanesComputeLikeTheOneRunPath) {
    ExpectLanesLikeOneRun<PlainLanes>("plain");
#if defined(__SSE2__)
    ExpectLanesLikeOneRun<Sse2Lanes>("SSE2");
#endif
#if defined(__x86_64__)
    // Every x86-64 build has the SSE2 form, so its tests compare both.
    EXPECT_TRUE(platform::HasVectorForm(VectorForm::Sse2));
#endif
}

TEST(CapitalAnalysisLanes, GoalOutOfReach) {
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Row {
        double largest;
        int32_t trades;
        double goal;
        bool outOfReach;
    } rows[] = {
        {100, 1000, 120000 * 1.0000001, true},
        {100, 1000, 120000, false}, // at the bound
        {100, 1000, 100001, false}, // above what any run can make, but inside the margin
        {-50, 1000, 1e-30, true},   // a losing list cannot reach a goal above zero
        {-50, 1000, 0, false},
        {-50, 1000, -1, false},
        {100, 0, 1e12, false}, // runs without trades go one at a time
        {100, -5, 1e12, false},
        {100, 1 << 20, 1e12, true},
        {100, (1 << 20) + 1, 1e12, false}, // beyond the trades the rounding margin covers
        {kInf, 10, kMax, false},
        {std::nan(""), 10, 1e12, false},
        {100, 10, std::nan(""), false},
        {1e36, 1000, kInf, false}, // the bound beyond single precision
        {1e30, 1000, 1e38, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GoalOutOfReach(r.largest, r.trades, r.goal), r.outOfReach)
            << "largest " << r.largest << " trades " << r.trades << " goal " << r.goal;
}

// The margin itself: the highest equity a run can reach, every trade the largest one and each sum
// rounded as the runs round it, stays below the bound, for trade values of awkward rounding and
// up to the longest runs the lanes take.
TEST(CapitalAnalysisLanes, TheBoundHoldsForTheHighestPossibleEquity) {
    for (double largest :
         {1.0, 1.0 / 3, 0.7, 1 + 0x1p-24, 1 + 0x1.8p-24, 0x1.fffffep-1, 999.99, 3e-39, 1e-44}) {
        for (int32_t trades : {1, 7, 1000, 1 << 16, 1 << 20}) {
            float equity = 0, highest = 0;
            for (int32_t t = 0; t < trades; ++t) {
                equity = static_cast<float>(static_cast<double>(equity) + largest);
                highest = std::max(highest, equity);
            }
            // A goal the runs can reach is never taken for one out of reach.
            ASSERT_FALSE(GoalOutOfReach(largest, trades, highest))
                << "largest " << largest << " trades " << trades;
        }
    }
}

// A draw's place in the list is floor(r x n / 10^9) for every list length, at the draws where the
// place steps up (the first r of each place and the one before it), at both ends of the range and
// at random draws.
TEST(CapitalAnalysisSimulation, DrawIndexIsTheDrawsShareOfTheRange) {
    constexpr uint64_t kRange = 1000000000;
    std::mt19937 random(48);
    std::vector<uint32_t> lengths = {1,          2,          3,          7,          10,
                                     60,         1000,       1953125,    3906250,    999999999,
                                     1000000000, 1000000001, 1500000000, 2147483646, 2147483647};
    for (int i = 0; i < 200; ++i)
        lengths.push_back(1 + static_cast<uint32_t>(random() % 2147483647u));
    for (uint32_t n : lengths) {
        const DrawIndex index(n);
        const auto expect = [&](uint64_t r) {
            ASSERT_EQ(index(static_cast<uint32_t>(r)), r * n / kRange) << "n " << n << " r " << r;
        };
        for (uint64_t r : {uint64_t{0}, uint64_t{1}, kRange / 2, kRange - 2, kRange - 1})
            expect(r);
        // The first draw of place k is ceil(k x 10^9 / n).
        for (int i = 0; i < 2000; ++i) {
            const uint64_t k = 1 + random() % n;
            const uint64_t first = (k * kRange + n - 1) / n;
            if (first < kRange) expect(first);
            if (first - 1 < kRange) expect(first - 1);
            expect(random() % kRange);
        }
        if (HasFatalFailure()) return;
    }
}

// The exact odds of the walk of a list {+1, -1} (point value 1, no costs, factor 1), each trade
// either value with chance 1/2: a run starts at equity 0 and ends at its first equity of `goal` or
// more, or after `trades` trades. A capital C lasts a run whose equity never falls below -C; it
// reaches the goal when the run does, breaks even when the run also ends at 0 or more, and keeps
// some capital left when it lasts. Dynamic programming over the equities -C to goal - 1 of the runs
// that stand there, neither at the goal nor beyond the capital.
struct WalkOdds {
    double reach, preserve, avoid;
};
WalkOdds ExactCoinWalk(int capital, int goal, int trades) {
    const size_t levels = static_cast<size_t>(capital + goal); // equity e at capital + e
    std::vector<double> at(levels, 0.0), next(levels);
    at[static_cast<size_t>(capital)] = 1;
    double reached = 0;
    for (int t = 0; t < trades; ++t) {
        std::fill(next.begin(), next.end(), 0.0);
        for (size_t i = 0; i < levels; ++i) {
            const double half = at[i] / 2;
            if (i + 1 == levels)
                reached += half; // a win from goal - 1 reaches the goal; the run ends
            else
                next[i + 1] += half;
            if (i > 0) next[i - 1] += half; // a loss from -C leaves the capital behind
        }
        at.swap(next);
    }
    double lasting = 0, even = 0;
    for (size_t i = 0; i < levels; ++i) {
        lasting += at[i];
        if (i >= static_cast<size_t>(capital)) even += at[i];
    }
    return {reached, reached + even, reached + lasting};
}

// The walk's odds as the engine finds them in 200,000 runs, at the bins of $10, $101 and $1,000:
// each within four standard errors of the exact figure. Two values, so an even list, where a draw
// taken as r modulo n would repeat the parity of the draws 24 and 55 before it. A goal of $20 in 400
// trades, which runs reach (one run at a time), and one out of reach, which takes the lanes in
// each form this build has.
TEST(CapitalAnalysisSimulation, EvenListAgreesWithTheExactWalk) {
    // Bin k stands for 10^(7k/1001) dollars: bin 143 for $10, bin 287 for $101.6 (bin 286 is $100;
    // the walk's whole depths that last in bin 287 are those up to 101) and bin 429 for $1,000.
    struct Capital {
        int dollars, bin;
    };
    const Capital capitals[] = {{10, 143}, {101, 287}, {1000, 429}};
    const std::vector<double> pl = {1, -1};
    constexpr int kTrades = 400, kSlices = 200;
    struct Case {
        const char* name;
        double goal;
        VectorForm form;
    };
    std::vector<Case> cases = {{"goal $20", 20, platform::kFastestVectorForm}};
    for (VectorForm form : platform::kBuiltVectorForms)
        cases.push_back({"goal out of reach", 1e9, form});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", lanes " + platform::VectorFormName(c.form));
        CapitalAnalysisSimulation sim(BinUpdate::PerSliceHistogram, LanePath::WhereGoalOutOfReach, c.form);
        EngineTallies t;
        sim.Start(t.View());
        const SimulationInputs in{pl, 1, 1, 0, c.goal, kTrades};
        for (int i = 0; i < kSlices; ++i)
            sim.RunSlice(in, t.View());
        ASSERT_EQ(t.runs, kSlices * kRunsPerSlice);
        EXPECT_EQ(sim.LaneRuns() > 0, c.goal > kTrades);
        for (const Capital& k : capitals) {
            // A goal beyond the trades is never reached: the walk of goal trades + 1 never gets there.
            const WalkOdds exact =
                ExactCoinWalk(k.dollars, c.goal > kTrades ? kTrades + 1 : static_cast<int>(c.goal), kTrades);
            const struct {
                const char* what;
                double exact;
                uint32_t count;
            } figures[] = {{"reach goal", exact.reach, t.reach[k.bin]},
                           {"break even", exact.preserve, t.preserve[k.bin]},
                           {"capital left", exact.avoid, t.avoid[k.bin]}};
            for (const auto& f : figures) {
                const double runs = t.runs, seen = f.count / runs;
                const double error = std::sqrt(f.exact * (1 - f.exact) / runs);
                EXPECT_LE(std::abs(seen - f.exact), 4 * error + 1e-12)
                    << f.what << " at $" << k.dollars << ": " << seen * 100 << "% of the runs, exactly "
                    << f.exact * 100 << "% (standard error " << error * 100 << "%)";
            }
        }
    }
}

TEST(CapitalAnalysisGenerator, FreshStateStartsFromSeedZero) {
    ReferenceGenerator ref;
    int32_t state[kSubtractiveRandomStateSize] = {};
    for (int expected : {533923850, 323008803, 401103978}) {
        EXPECT_EQ(ref.Next(), expected);
        EXPECT_EQ(SubtractiveRandomNext(state), expected);
    }
}

// Start clears the tallies and begins again from the unseeded generator: the same inputs give
// the same curves, also after a slice left half done.
TEST(CapitalAnalysisSimulation, StartRepeatsTheSameAnalysis) {
    const Scenario& s = Scenarios()[0];
    CapitalAnalysisSimulation sim;
    EngineTallies first, second;
    sim.Start(first.View());
    sim.RunSlice(InputsOf(s), first.View());
    sim.RunSlice(InputsOf(s), first.View());
    sim.Step(InputsOf(s), first.View(), 5000); // leaves the third slice part done
    sim.Start(second.View());
    EXPECT_EQ(second.runs, 0u);
    EXPECT_EQ(second.avoid[1000], 0u);
    sim.RunSlice(InputsOf(s), second.View());
    ReferenceGenerator rng;
    ReferenceTallies ref;
    ReferenceRuns(rng, s, ref, 1000);
    ExpectSame(second, ref, "restarted analysis");
}

TEST(CapitalAnalysisSimulation, FirstSurvivingBin) {
    struct Row {
        float worst;
        int bin;
    } rows[] = {
        {-1.0f, 0},
        {-1.5f, 26}, // ceil(143 x 0.176)
        {-10.0f, 143},
        {-1000.0f, 429}, // ceil(143 x 3)
        {-1000.5f, 430},
        {-9999999.0f, 1001},
        {-1.0e7f, 1001},
        {-std::numeric_limits<float>::max(), 1001},
        {-std::numeric_limits<float>::infinity(), 1001},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FirstSurvivingBin(row.worst), row.bin) << "worst equity " << row.worst;
}

// Runs that all go the same way, with the first bin each tally counts from (1001: none).
TEST(CapitalAnalysisSimulation, EdgeCases) {
    struct Row {
        Scenario s;
        int reachFrom, preserveFrom, avoidFrom;
    } rows[] = {
        // Equity never below -1: every bin from 0 on.
        {{"NeverBelowMinusOne", {5, 5}, 1, 1, 0, 1e9, 10}, 1001, 0, 0},
        {{"DipToMinusOneOnly", {-1, -1}, 1, 1, 0, 1e9, 1}, 1001, 1001, 0},
        // Worst equity -1000: from bin 429 on.
        {{"WorstEquityMinus1000", {-1000, -1000}, 1, 1, 0, 1, 1}, 1001, 1001, 429},
        {{"WorstEquityFromCosts", {10, 10}, 2, 1, 1005, 1, 1}, 1001, 1001, 429},
        // Time target 0: runs without trades, whatever the goal.
        {{"NoTradesGoalAbove", {-5, 7}, 1, 1, 0, 1e6, 0}, 1001, 0, 0},
        {{"NoTradesGoalBelow", {-5, 7}, 1, 1, 0, -100, 0}, 1001, 0, 0},
        {{"NegativeTimeTarget", {-5, 7}, 1, 1, 0, -100, -3}, 1001, 0, 0},
        // Goal 0: reached at the first trade whose equity is at least 0.
        {{"GoalZero", {10, 10}, 1, 1, 0, 0, 50}, 0, 0, 0},
        // Goal below zero: the run ends at the first trade at or above it (-500 of -500, -1000), and
        // that trade's depth counts: ceil(143 x log10 500) = 386.
        {{"GoalBelowZeroEndsThere", {-500, -500}, 1, 1, 0, -600, 2}, 386, 1001, 386},
        // Equity beyond single precision: no capital survives it.
        {{"EquityOverflow", {-1e38, -1e38}, 1, 10, 0, 1e9, 3}, 1001, 1001, 1001},
        {{"EquityOverflowUpward", {1e38, 1e38}, 1, 10, 0, 1e39, 3}, 0, 0, 0},
    };
    for (const Row& row : rows) {
        for (BinUpdate mode : {BinUpdate::PerRun, BinUpdate::PerSliceHistogram}) {
            CapitalAnalysisSimulation sim(mode);
            EngineTallies t;
            sim.Start(t.View());
            sim.RunSlice(InputsOf(row.s), t.View());
            ASSERT_EQ(t.runs, 1000u) << row.s.name;
            for (int bin = 0; bin < kBinCount; ++bin) {
                ASSERT_EQ(t.reach[bin], bin >= row.reachFrom ? 1000u : 0u)
                    << row.s.name << " reach bin " << bin;
                ASSERT_EQ(t.preserve[bin], bin >= row.preserveFrom ? 1000u : 0u)
                    << row.s.name << " preserve bin " << bin;
                ASSERT_EQ(t.avoid[bin], bin >= row.avoidFrom ? 1000u : 0u)
                    << row.s.name << " avoid bin " << bin;
            }
        }
    }
}

// With a goal below zero, a run counted as reaching the goal at a capital is counted as avoiding
// bankruptcy there too, and the capital really lasted through the goal trade.
TEST(CapitalAnalysisSimulation, GoalTradeCountsTowardWorstEquity) {
    const Scenario& s = Scenarios()[3]; // goal -50
    CapitalAnalysisSimulation sim;
    EngineTallies t;
    sim.Start(t.View());
    for (int i = 0; i < 3; ++i)
        sim.RunSlice(InputsOf(s), t.View());
    EXPECT_GT(t.reach[1000], 0u);
    for (int bin = 0; bin < kBinCount; ++bin)
        ASSERT_LE(t.reach[bin], t.avoid[bin]) << "bin " << bin;
    // $1 of capital cannot last through a goal trade that leaves the equity below -1.
    EXPECT_LT(t.reach[0], t.reach[1000]);
}

TEST(CapitalAnalysisSimulation, FinishBound) {
    EXPECT_FALSE(AnalysisFinished(kFinishRunCount - 1));
    EXPECT_TRUE(AnalysisFinished(kFinishRunCount));
    EXPECT_TRUE(AnalysisFinished(0xFFFFFFFFu));

    // A slice that ends at the bound finishes the analysis; the one before does not.
    const Scenario s{"Short", {3, -2}, 1, 1, 0, 100, 5};
    CapitalAnalysisSimulation sim;
    EngineTallies t;
    sim.Start(t.View());
    t.runs = kFinishRunCount - 2000;
    sim.RunSlice(InputsOf(s), t.View());
    EXPECT_FALSE(AnalysisFinished(t.runs));
    sim.RunSlice(InputsOf(s), t.View());
    EXPECT_EQ(t.runs, kFinishRunCount);
    EXPECT_TRUE(AnalysisFinished(t.runs));
}

TEST(CapitalAnalysisSimulation, EmptyListRaisesInsteadOfDividingByZero) {
    const Scenario s{"Empty", {}, 1, 1, 0, 100, 5};
    CapitalAnalysisSimulation sim;
    EngineTallies t;
    sim.Start(t.View());
    EXPECT_THROW(sim.RunSlice(InputsOf(s), t.View()), EErrort);
    EXPECT_EQ(t.runs, 0u);
}

TEST(CapitalAnalysisSimulation, InputsChangedInTheMiddleOfASliceBreakAnInvariant) {
    std::vector<double> pl = {120, -80, 45, -30, 60};
    const auto inputs = [&] { return SimulationInputs{pl, 1.1, 1, 10, 1e9, 1000}; };
    auto midSliceChange = [&] {
        CapitalAnalysisSimulation sim;
        EngineTallies t;
        sim.Start(t.View());
        sim.Step(inputs(), t.View(), 5000); // the slice is part done
        pl[2] = 9999;                       // the trades change under it
        sim.Step(inputs(), t.View(), 5000);
    };
    if constexpr (kova::kAssertionsOn) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_DEATH(midSliceChange(), "invariant broken: SameInputs");
    } else {
        midSliceChange(); // the check is compiled out; the slice goes on
    }
    // Between slices the inputs may change: the next slice begins from them.
    CapitalAnalysisSimulation sim;
    EngineTallies t;
    sim.Start(t.View());
    sim.RunSlice(inputs(), t.View());
    pl[0] = -500;
    sim.RunSlice(inputs(), t.View());
    EXPECT_EQ(t.runs, 2 * kRunsPerSlice);
}

} // namespace
