#pragma once
// The range a trade's profit or loss may have. The capital analysis follows the equity in single
// precision, where a value beyond about 3.4e38 in size is infinite; such a trade would make every
// sum it enters infinite (and the proposed goal the largest whole number). Every reader of trades
// (the hand-over file, profit-and-loss text files, the Enter Data grid, system reports) refuses a
// value out of this range with an error of its own.
//
// The same holds for a trade as the analysis adds it, after the correction, the contract size
// multiplier and the costs: the hand-over file and the pages that set those values refuse a value
// that would take a trade out of the range.
#include <cmath>
#include <cstddef>
#include <span>
#include <string>

#include "Conversions.h"

// Whether a profit or loss is a trade the program takes: one that single precision holds, that is
// finite and at most as large in size as the largest finite value it rounds to (3.4028235e38 is
// taken, it rounds to 3.40282347e38; 3.5e38, an infinity and NaN are not).
inline bool IsTradeInRange(double value) {
    // From 2^128 - 2^103 on, a double rounds to infinity in single precision.
    return std::fabs(value) < 0x1.ffffffp+127;
}

// The range in the words of the pages' errors.
inline constexpr const char* TradeRangeWords = "between -3.4E38 and 3.4E38";

// What the capital analysis does to every trade before a run adds it to the equity.
struct TradeAdjustment {
    double Correction = 1; // the sample-size correction: profits divided by it, losses multiplied
    double PointValue = 1; // the contract size multiplier
    double Costs = 0;      // commission plus slippage, subtracted
};

// A trade as a simulated run adds it, with the analysis's operations in its order: corrected, times
// the point value, less the costs.
inline double AdjustedTrade(double trade, const TradeAdjustment& a) {
    double v = trade >= 0 ? trade / a.Correction : trade * a.Correction;
    v = v * a.PointValue;
    return v - a.Costs;
}

// Whether the adjustment takes the trade out of range, and to what (for the errors that say so):
// the value a run adds must lie in single precision's range, and every value the profit/loss
// histogram makes of the trade must be finite. The histogram multiplies first and corrects after,
// in double: its dollar value x = m t, and the bounds of its range x / c - k and x c - k, which its
// corrected and after-costs values are.
inline bool AdjustedTradeLeavesRange(double trade, const TradeAdjustment& a, double& leavesAt) {
    leavesAt = AdjustedTrade(trade, a);
    if (!IsTradeInRange(leavesAt)) return true;
    const double x = a.PointValue * trade;
    for (double v : {x, x / a.Correction - a.Costs, x * a.Correction - a.Costs})
        if (!std::isfinite(v)) {
            leavesAt = v;
            return true;
        }
    return false;
}

// Whether the capital analysis and the histogram can take the trade so adjusted.
inline bool IsAdjustedTradeInRange(double trade, const TradeAdjustment& a) {
    double leavesAt = 0;
    return !AdjustedTradeLeavesRange(trade, a, leavesAt);
}

// The first trade the adjustment takes out of range, or -1 when every trade stays in range.
inline std::ptrdiff_t FirstTradeOutOfRange(std::span<const double> trades, const TradeAdjustment& a) {
    for (std::size_t i = 0; i < trades.size(); ++i)
        if (!IsAdjustedTradeInRange(trades[i], a)) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// Which of the two costs (subtracted as one sum) takes a trade out of range: the one that does so
// on its own while the other does not, else both.
enum class CostsAtFault { Commission, Slippage, Both };
inline CostsAtFault CostsOutOfRange(double trade, double correction, double pointValue, double commission,
                                    double slippage) {
    const bool commissionKeepsIt = IsAdjustedTradeInRange(trade, {correction, pointValue, commission});
    const bool slippageKeepsIt = IsAdjustedTradeInRange(trade, {correction, pointValue, slippage});
    if (!commissionKeepsIt && slippageKeepsIt) return CostsAtFault::Commission;
    if (commissionKeepsIt && !slippageKeepsIt) return CostsAtFault::Slippage;
    return CostsAtFault::Both;
}

// The end of the errors that refuse such a value: "with VALUE, TRADE comes to RESULT", where TRADE
// names the trade and RESULT is what the adjustment takes it to.
inline std::string ComesToText(const std::string& value, const std::string& tradeName, double trade,
                               const TradeAdjustment& a) {
    double leavesAt = 0;
    AdjustedTradeLeavesRange(trade, a, leavesAt);
    return "with " + value + ", " + tradeName + " comes to " + FloatToText(leavesAt);
}
