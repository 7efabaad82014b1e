// The Choose Goal page's proposal of a profit target and a time target.
#include "KOVA/model/GoalProposal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// n trades of equal size summing to sum.
std::vector<double> Trades(int n, double sum) {
    return std::vector<double>(n, sum / n);
}

struct GoalCase {
    const char* name;
    int n;
    double sum;
    const char* profit;
    const char* time;
};

// Test listings show the case by its name (not its bytes, which hold pointers).
void PrintTo(const GoalCase& c, std::ostream* os) {
    *os << c.name;
}

class GoalProposalCases : public testing::TestWithParam<GoalCase> {};

TEST_P(GoalProposalCases, ProposesTargetAndTime) {
    const GoalCase& c = GetParam();
    const GoalProposal goal = ProposeGoal(Trades(c.n, c.sum));
    EXPECT_EQ(goal.ProfitTargetText, c.profit);
    EXPECT_EQ(goal.TimeTargetText, c.time);
}

INSTANTIATE_TEST_SUITE_P(Proposal, GoalProposalCases,
                         testing::Values(GoalCase{"HalfTheSum", 50, 10000, "5000", "25"},
                                         GoalCase{"TargetRaisedTo1000", 100, 1500, "1000", "66"},
                                         GoalCase{"TimeStaysAtTen", 20, 100000, "50000", "10"},
                                         GoalCase{"SmallSum", 10, 300, "1000", "33"},
                                         GoalCase{"TimeLoweredTo100", 1000, 3000, "1500", "100"},
                                         GoalCase{"ZeroSum", 10, 0, "0", "1"},
                                         GoalCase{"LosingList", 10, -500, "0", "1"},
                                         GoalCase{"EmptyList", 0, 0, "0", "1"}),
                         [](const testing::TestParamInfo<GoalCase>& info) {
                             return std::string(info.param.name);
                         });

// A sum beyond the range of a 32-bit integer must not reach an undefined conversion.
TEST(GoalProposal, HugeSumIsHeldInRange) {
    const GoalProposal goal = ProposeGoal(std::vector<double>{1e300, 1e300});
    EXPECT_EQ(goal.ProfitTarget, 2147483647);
    EXPECT_EQ(goal.TimeTarget, 10);
    const GoalProposal inf = ProposeGoal(std::vector<double>{1e308, 1e308, 1e308});
    EXPECT_EQ(inf.ProfitTarget, 2147483647);
    EXPECT_GE(inf.TimeTarget, 10);
    EXPECT_LE(inf.TimeTarget, 100);
}

} // namespace
