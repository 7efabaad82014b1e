// The trade statistics: fields for a table of trade lists, the trading years, the report table.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "Studying/TradeStatistics.h"
#include "Util/Errors.h"

namespace {

ScalingList<double> ListOf(std::initializer_list<double> values) {
    ScalingList<double> list;
    for (double v : values)
        list.Add(v);
    return list;
}

// The row of the report table with that label, or -1.
int RowOf(const char* label) {
    for (int i = 0; i < StatisticLabels.GetCount(); ++i)
        if (StatisticLabels[i] == label) return i;
    return -1;
}

std::string TextOf(const TStudy::PLStatistics& s, const char* label) {
    const int row = RowOf(label);
    EXPECT_GE(row, 0) << label;
    return row < 0 ? std::string("(no row)") : s.Texts[row].str();
}

bool IsEmptyRow(const TStudy::PLStatistics& s, const char* label) {
    const int row = RowOf(label);
    EXPECT_GE(row, 0) << label;
    return row >= 0 && s.Values[row].IsEmpty() && s.Texts[row].IsEmpty();
}

// The sample standard deviation computed apart from the code under test.
double SampleStdDev(std::initializer_list<double> values) {
    if (values.size() < 2) return 0;
    long double mean = 0;
    for (double v : values)
        mean += v;
    mean /= values.size();
    long double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    return static_cast<double>(std::sqrt(squares / (values.size() - 1)));
}

} // namespace

TEST(TradeStatistics, FieldsForTradeLists) {
    struct Case {
        const char* name;
        std::initializer_list<double> results;
        double net, grossProfit, grossLoss, largestWin, largestLoss;
        int trades, winners, losers, consecutiveWins, consecutiveLosses;
        double lowPoint, maxTradeDrawdown;
        int drawdowns;
        double maxClosed, avgClosed, stdClosed;
    } cases[] = {
        {"empty", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"one trade", {50}, 50, 50, 0, 50, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0},
        {"one losing trade", {-50}, -50, 0, -50, 0, -50, 1, 0, 1, 0, 1, -50, -50, 0, 0, 0, 0},
        {"winners only", {10, 20, 30}, 60, 60, 0, 30, 0, 3, 3, 0, 3, 0, 0, 0, 0, 0, 0, 0},
        {"losers only", {-10, -20}, -30, 0, -30, 0, -20, 2, 0, 2, 0, 2, -30, -20, 1, -30, -30, 0},
        // Zero counts as a winner, but ends a winning run and extends a losing one.
        {"zeros", {0, 0, 5}, 5, 5, 0, 5, 0, 3, 3, 0, 1, 2, 0, 0, 0, 0, 0, 0},
        {"zero breaks a run", {10, 0, 10}, 20, 20, 0, 10, 0, 3, 3, 0, 1, 1, 0, 0, 0, 0, 0, 0},
        // The open drawdown after the last trade is recorded.
        {"runs of two", {10, 20, -5, -5}, 20, 30, -10, 20, -5, 4, 2, 2, 2, 2, 0, -5, 1, -10, -10, 0},
        // A single losing first trade followed by a new high records nothing.
        {"loss then high", {-5, 10}, 5, 10, -5, 10, -5, 2, 1, 1, 1, 1, -5, -5, 0, 0, 0, 0},
        // A single losing trade between two later highs does.
        {"high, loss, high", {10, -5, 10}, 15, 20, -5, 10, -5, 3, 2, 1, 1, 1, 0, -5, 1, -5, -5, 0},
        {"two drawdowns",
         {100, -50, -30, 200, -100, 50, 80},
         250,
         430,
         -180,
         200,
         -100,
         7,
         4,
         3,
         2,
         2,
         0,
         -100,
         2,
         -100,
         -90,
         std::sqrt(200.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStudy::PLStatistics s;
        s.Calculate(ListOf(c.results), ScalingList<double>(), -1, -1);
        EXPECT_DOUBLE_EQ(s.NetProfit, c.net);
        EXPECT_DOUBLE_EQ(s.GrossProfit, c.grossProfit);
        EXPECT_DOUBLE_EQ(s.GrossLoss, c.grossLoss);
        EXPECT_DOUBLE_EQ(s.LargestWin, c.largestWin);
        EXPECT_DOUBLE_EQ(s.LargestLoss, c.largestLoss);
        EXPECT_EQ(s.NumTrades, c.trades);
        EXPECT_EQ(s.NumWinners, c.winners);
        EXPECT_EQ(s.NumLosers, c.losers);
        EXPECT_EQ(s.MaxConsecutiveWins, c.consecutiveWins);
        EXPECT_EQ(s.MaxConsecutiveLosses, c.consecutiveLosses);
        EXPECT_DOUBLE_EQ(s.LowPointInEquity, c.lowPoint);
        EXPECT_DOUBLE_EQ(s.MaxTradeDrawdown, c.maxTradeDrawdown);
        EXPECT_EQ(s.NumClosedDrawdowns, c.drawdowns);
        EXPECT_DOUBLE_EQ(s.MaxClosedDrawdown, c.maxClosed);
        EXPECT_DOUBLE_EQ(s.AvgClosedDrawdown, c.avgClosed);
        EXPECT_NEAR(s.StdClosedDrawdown, c.stdClosed, 1e-12);

        // The averages follow from the totals.
        const double n = c.trades;
        EXPECT_DOUBLE_EQ(s.AverageTrade, c.trades ? c.net / n : 0);
        EXPECT_DOUBLE_EQ(s.AverageWin, c.winners ? c.grossProfit / c.winners : 0);
        EXPECT_DOUBLE_EQ(s.AverageLoss, c.losers ? c.grossLoss / c.losers : 0);
        EXPECT_DOUBLE_EQ(s.PercentWinners, c.trades ? c.winners * 100.0 / n : 0);
        EXPECT_DOUBLE_EQ(s.WinLossRatio, c.losers ? s.AverageWin / -s.AverageLoss : 0);
        EXPECT_NEAR(s.StdDevTrade, SampleStdDev(c.results), 1e-9);
        EXPECT_EQ(s.TradingYears, -1.0);
        EXPECT_EQ(s.HasWithinTradeLows, 0);
    }
}

TEST(TradeStatistics, EqualLargeTradesHaveNoSpread) {
    // The textbook variance of these comes out a little below zero through rounding.
    TStudy::PLStatistics s;
    ASSERT_NO_THROW(s.Calculate(ListOf({123456.789, 123456.789, 123456.789}), ScalingList<double>(), -1, -1));
    EXPECT_EQ(s.StdDevTrade, 0.0);
    ASSERT_NO_THROW(s.Calculate(ListOf({1e9, -1e9 + 0.1, 1e9, -1e9 + 0.1, 1e9, -1e9 + 0.1, 1e9}),
                                ScalingList<double>(), -1, -1));
    EXPECT_GE(s.StdClosedDrawdown, 0.0);
}

TEST(TradeStatistics, WithinTradeLowsReplaceTheResultsForTheLows) {
    TStudy::PLStatistics s;
    s.Calculate(ListOf({10, -5}), ListOf({-3, -8}), -1, -1);
    EXPECT_EQ(s.HasWithinTradeLows, 1);
    EXPECT_EQ(s.LowPointInEquity, -3); // min(0 - 3, 10 - 8)
    EXPECT_EQ(s.MaxTradeDrawdown, -8);
    EXPECT_EQ(s.NetProfit, 5);

    // A shorter list yields its first entry for the missing trades.
    s.Calculate(ListOf({10, -5}), ListOf({-20}), -1, -1);
    EXPECT_EQ(s.LowPointInEquity, -20);
    EXPECT_EQ(s.MaxTradeDrawdown, -20);
}

TEST(TradeStatistics, TradingYears) {
    struct Case {
        int32_t first, last;
        double years;
    } cases[] = {
        {20030615, 20030615, 1.0 / 365},                           // both end days count
        {20040101, 20041231, 1.0},                                 // a whole leap year
        {20031231, 20040101, 0 + 0.0 / 366 + 1.0 / 365},           // across a new year
        {20040301, 20060301, 1 + 59.0 / 365 + (366 - 60) / 366.0}, // whole years between
        {-1, -1, -1.0},
        {20040101, 0, -1.0},
        {0, 20040101, -1.0},
    };
    for (const auto& c : cases) {
        TStudy::PLStatistics s;
        s.Calculate(ListOf({1, 2}), ScalingList<double>(), c.first, c.last);
        EXPECT_DOUBLE_EQ(s.TradingYears, c.years) << c.first << " " << c.last;
    }
}

TEST(TradeStatistics, DatesBeforeYear400Raise) {
    TStudy::PLStatistics s;
    try {
        s.Calculate(ListOf({1}), ScalingList<double>(), 3991231, 20040101);
        FAIL() << "no error";
    } catch (const EErrort& e) {
        EXPECT_EQ(e.Message().str().rfind("SetByYearMnDy not a date: 3991231", 0), 0u) << e.Message().str();
    }
}

TEST(TradeStatistics, ReportTableWithoutDates) {
    TStudy::PLStatistics s;
    s.Calculate(ListOf({}), ScalingList<double>(), -1, -1);
    ASSERT_EQ(StatisticLabels.GetCount(), 36);
    ASSERT_EQ(s.Values.GetCount(), 36);
    ASSERT_EQ(s.Texts.GetCount(), 36);
    EXPECT_EQ(StatisticLabels[0], "Total Net Profit");
    EXPECT_EQ(StatisticLabels[35], "APR on Max Closed Drawdown");
    EXPECT_EQ(RowOf("First Trade Date"), -1);
    EXPECT_EQ(TextOf(s, "Total Net Profit"), "0.00");
    EXPECT_EQ(TextOf(s, "Total # of Trades"), "0");
    EXPECT_EQ(TextOf(s, "% Winning Trades"), "0.0 %");
    for (const char* label :
         {"Avg Trades/Year", "Ratio Avg Win/Avg Loss", "Average Trade P/L", "Profit Factor", "Average Trade",
          "Stdev of Trades", "Avg +/- Std Trade", "Largest Win as % of Net Profit",
          "Largest Loss as % of Net Profit", "APR on Average Loss", "APR on Largest Loss",
          "APR on Max Single Trade Drawdown", "APR on Avg Closed Drawdown", "APR on Avg+1 Std Closed",
          "APR on Avg+2 Std Closed", "APR on Avg+3 Std Closed", "APR on Max Closed Drawdown"})
        EXPECT_TRUE(IsEmptyRow(s, label)) << label;

    // Counts stay integers; money amounts are doubles.
    EXPECT_EQ(s.Values[RowOf("Total # of Trades")].Kind(), myVariant::kLong);
    EXPECT_EQ(s.Values[RowOf("Max Consecutive Loses")].Kind(), myVariant::kLong);
    EXPECT_EQ(s.Values[RowOf("Gross Loss")].Kind(), myVariant::kDouble);
}

TEST(TradeStatistics, ReportTableTexts) {
    TStudy::PLStatistics s;
    // Average trade 100, standard deviation 50.
    s.Calculate(ListOf({50, 150, 100}), ScalingList<double>(), -1, -1);
    EXPECT_EQ(s.Values[RowOf("Avg +/- Std Trade")].AsDouble(), 50.0);
    EXPECT_EQ(TextOf(s, "Avg +/- Std Trade"), "150.00/50.00");
    EXPECT_EQ(TextOf(s, "Stdev of Trades"), "50.00");
    EXPECT_EQ(TextOf(s, "% Winning Trades"), "100.0 %");
    EXPECT_TRUE(IsEmptyRow(s, "Profit Factor"));
    EXPECT_TRUE(IsEmptyRow(s, "Ratio Avg Win/Avg Loss"));
    // Row 30 stores a fraction and shows a percentage.
    EXPECT_DOUBLE_EQ(s.Values[RowOf("Largest Win as % of Net Profit")].AsDouble(), 0.5);
    EXPECT_EQ(TextOf(s, "Largest Win as % of Net Profit"), "50.0 %");
}

TEST(TradeStatistics, ReportTableWithDates) {
    TStudy::PLStatistics s;
    // One whole year; a net profit of 150 against losses of 50 of every kind.
    s.Calculate(ListOf({100, -50, 100}), ScalingList<double>(), 20040101, 20041231);
    ASSERT_EQ(StatisticLabels.GetCount(), 39);
    EXPECT_EQ(StatisticLabels[0], "First Trade Date");
    EXPECT_EQ(TextOf(s, "First Trade Date"), "20040101");
    EXPECT_EQ(TextOf(s, "Stop Date"), "20041231");
    EXPECT_EQ(TextOf(s, "Number Of Trading Years"), "1.0");
    EXPECT_EQ(TextOf(s, "Avg Trades/Year"), "3.0");
    EXPECT_EQ(TextOf(s, "Profit Factor"), "4.00");
    EXPECT_EQ(TextOf(s, "Ratio Avg Win/Avg Loss"), "2.00");
    EXPECT_EQ(TextOf(s, "Largest Win as % of Net Profit"), "66.7 %");
    EXPECT_EQ(TextOf(s, "Largest Loss as % of Net Profit"), "33.3 %");
    for (const char* label :
         {"APR on Average Loss", "APR on Largest Loss", "APR on Max Single Trade Drawdown",
          "APR on Avg Closed Drawdown", "APR on Avg+1 Std Closed", "APR on Avg+3 Std Closed",
          "APR on Max Closed Drawdown"})
        EXPECT_EQ(TextOf(s, label), "300.0 %") << label;

    // A first date without a last date still gives the three date rows.
    s.Calculate(ListOf({100, -50}), ScalingList<double>(), 20040101, 0);
    ASSERT_EQ(StatisticLabels.GetCount(), 39);
    EXPECT_EQ(TextOf(s, "Stop Date"), "0");
    EXPECT_TRUE(IsEmptyRow(s, "Avg Trades/Year"));
    EXPECT_TRUE(IsEmptyRow(s, "APR on Average Loss"));
}

TEST(TradeStatistics, CalculateAgainRebuildsTheTable) {
    TStudy::PLStatistics s;
    s.Calculate(ListOf({1, 2, 3}), ScalingList<double>(), 20040101, 20041231);
    s.Calculate(ListOf({-4}), ScalingList<double>(), -1, -1);
    EXPECT_EQ(StatisticLabels.GetCount(), 36);
    EXPECT_EQ(s.Values.GetCount(), 36);
    EXPECT_EQ(s.NumTrades, 1);
    EXPECT_EQ(s.NetProfit, -4);
    EXPECT_EQ(TextOf(s, "Total Net Profit"), "-4.00");
}

TEST(FormatStatisticValue, RoundsLikePricesOfThatManyDecimals) {
    EXPECT_EQ(FormatStatisticValue(1234.5, 2).str(), "1234.50");
    EXPECT_EQ(FormatStatisticValue(-62.5, 2).str(), "-62.50");
    EXPECT_EQ(FormatStatisticValue(2.5, 1).str(), "2.5");
    EXPECT_EQ(FormatStatisticValue(0, 1).str(), "0.0");
}
