// The range check of a trade as the capital analysis adds it (after the correction, the contract
// size multiplier and the costs) agrees with the analysis itself, at the very edge of single
// precision, and refuses what the profit/loss histogram could not place.
#include "KOVA/model/TradeRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "KOVA/model/CapitalAnalysisSimulation.h"

namespace {

// From here on a double rounds to infinity in single precision.
const double kEdge = 0x1.ffffffp+127;
const double kBelowEdge = std::nextafter(kEdge, 0.0);
constexpr double kInf = std::numeric_limits<double>::infinity();

// Whether one run of one trade, as the capital analysis follows it, ends with a finite equity: with
// a goal of 1e300, which no finite single-precision equity reaches, the run reaches it only when
// its equity became infinite.
bool AnalysisEquityStaysFinite(double trade, const TradeAdjustment& a) {
    const std::vector<double> trades = {trade};
    uint32_t reach[capital::kBinCount] = {}, preserve[capital::kBinCount] = {},
             avoid[capital::kBinCount] = {};
    uint32_t runs = 0;
    const capital::Tallies tallies{reach, preserve, avoid, runs};
    capital::CapitalAnalysisSimulation simulation(capital::BinUpdate::PerRun, capital::LanePath::Never);
    simulation.Start(tallies);
    simulation.RunSlice({trades, a.Correction, a.PointValue, a.Costs, 1e300, 1}, tallies);
    EXPECT_EQ(runs, capital::kRunsPerSlice);
    return reach[0] == 0;
}

struct Case {
    const char* name;
    double trade;
    TradeAdjustment adjustment;
    bool inRange;
};

TEST(AdjustedTradeRange, AgreesWithTheCapitalAnalysisAtTheEdge) {
    const Case cases[] = {
        {"LargestTradeAsItIs", 3.4028235e38, {1, 1, 0}, true},
        {"MultiplierJustBelowTheEdge", 1, {1, kBelowEdge, 0}, true},
        {"MultiplierAtTheEdge", 1, {1, kEdge, 0}, false},
        {"MultiplierTimesTrade", 100, {1, 1e37, 0}, false},
        {"NegativeCostsAddJustEnough", 3.4e38, {1, 1, -3e36}, false},
        {"NegativeCostsAddTooLittle", 3.4e38, {1, 1, -2.8e35}, true},
        // A profit is divided by the correction: below 1 it grows.
        {"CorrectionBelowOneGrowsAProfit", 3.4e38, {0.99, 1, 0}, false},
        {"CorrectionJustBelowOne", 3.4e38, {0.9995, 1, 0}, true},
        // The analysis corrects first and multiplies after: (1.1 / 1.1) x m is m, just below the
        // edge, while (1.1 x m) / 1.1 would round up to it. A check in the other order refuses it.
        {"CorrectedBeforeMultiplied", 1.1, {1.1, kBelowEdge, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsAdjustedTradeInRange(c.trade, c.adjustment), c.inRange);
        EXPECT_EQ(AnalysisEquityStaysFinite(c.trade, c.adjustment), c.inRange);
    }
}

TEST(AdjustedTradeRange, LossesAreMultipliedByTheCorrectionAndLessTheCosts) {
    EXPECT_DOUBLE_EQ(AdjustedTrade(-10, {2, 50, 35}), -10 * 2 * 50 - 35.0);
    EXPECT_DOUBLE_EQ(AdjustedTrade(10, {2, 50, 35}), 10 / 2 * 50 - 35.0);
    EXPECT_TRUE(IsAdjustedTradeInRange(-1.7e38, {2, 1, 0}));
    EXPECT_FALSE(IsAdjustedTradeInRange(-1.8e38, {2, 1, 0}));
    EXPECT_FALSE(IsAdjustedTradeInRange(-1e30, {1, 1, kBelowEdge})) << "the costs push a loss beyond";
    EXPECT_FALSE(IsAdjustedTradeInRange(0, {1, 1, kInf}));
}

// Values the run could add but the histogram, which multiplies first and corrects after in double,
// could not place: an infinite correction makes its range infinite (or NaN for a trade of 0).
TEST(AdjustedTradeRange, RefusesWhatTheHistogramCannotPlace) {
    EXPECT_TRUE(IsTradeInRange(AdjustedTrade(0, {kInf, 1, 0})));
    EXPECT_FALSE(IsAdjustedTradeInRange(0, {kInf, 1, 0}));
    EXPECT_TRUE(IsTradeInRange(AdjustedTrade(1e38, {1e300, 1, 0})));
    EXPECT_FALSE(IsAdjustedTradeInRange(1e38, {1e300, 1, 0}));
    EXPECT_TRUE(IsAdjustedTradeInRange(1e38, {1e200, 1, 0}));
}

TEST(AdjustedTradeRange, TheFirstTradeOutOfRangeAndTheCostThatTakesItThere) {
    const std::vector<double> trades = {12.5, -7.25, 100};
    EXPECT_EQ(FirstTradeOutOfRange(trades, {1, 50, 35}), -1);
    EXPECT_EQ(FirstTradeOutOfRange(trades, {1, 1e37, 0}), 2);
    EXPECT_EQ(FirstTradeOutOfRange(trades, {1, 1, 1e39}), 0);
    EXPECT_EQ(FirstTradeOutOfRange({}, {1, 1e39, 1e39}), -1);

    EXPECT_EQ(CostsOutOfRange(1, 1, 1, 1e39, 0), CostsAtFault::Commission);
    EXPECT_EQ(CostsOutOfRange(1, 1, 1, 0, -1e39), CostsAtFault::Slippage);
    EXPECT_EQ(CostsOutOfRange(-1, 1, 1, 2e38, 2e38), CostsAtFault::Both) << "each alone stays in range";
    EXPECT_EQ(CostsOutOfRange(-1, 1, 1, 1e39, 1e39), CostsAtFault::Both) << "each alone leaves it";

    EXPECT_EQ(ComesToText("1E37", "trade 3 (100)", 100, {1, 1e37, 0}),
              "with 1E37, trade 3 (100) comes to 1E39");
}

} // namespace
