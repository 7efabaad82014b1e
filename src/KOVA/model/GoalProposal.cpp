// The Choose Goal page's proposal.
#include "GoalProposal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Truncates towards zero, holding the result inside int32 so that a huge or undefined double never
// reaches an integer conversion.
int32_t TruncToInt32(double x) {
    if (std::isnan(x)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(std::clamp(x, lo, hi)));
}

} // namespace

GoalProposal ProposeGoal(std::span<const double> values) {
    GoalProposal goal;
    double sum = 0;
    for (size_t i = values.size(); i-- > 0;)
        sum += values[i];
    if (!(sum >= 1e-6)) return goal;

    goal.ProfitTarget = std::max<int32_t>(TruncToInt32(sum * 0.5), 1000);
    const double n = values.empty() ? 1.0 : static_cast<double>(values.size());
    const double trades = goal.ProfitTarget / (sum / n);
    // Clamped in double first: the proposal lies between 10 and 100 trades whatever the sum.
    goal.TimeTarget = TruncToInt32(std::clamp(std::isnan(trades) ? 10.0 : trades, 10.0, 100.0));
    goal.ProfitTargetText = std::to_string(goal.ProfitTarget);
    goal.TimeTargetText = std::to_string(goal.TimeTarget);
    return goal;
}
