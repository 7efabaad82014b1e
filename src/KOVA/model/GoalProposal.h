#pragma once
// The Choose Goal page's proposed profit target and time target, worked out from the imported
// profits and losses (before correction, multiplier and costs).
#include <cstdint>
#include <span>
#include <string>

struct GoalProposal {
    int32_t ProfitTarget = 0;
    int32_t TimeTarget = 1;
    std::string ProfitTargetText = "0"; // what the page's edits show
    std::string TimeTargetText = "1";
};

// A winning list proposes half its sum (at least 1000) and the number of average trades that
// takes (10 to 100); a losing or empty list proposes "0" and "1".
GoalProposal ProposeGoal(std::span<const double> values);
