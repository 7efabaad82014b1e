#pragma once
// TStudy::PLStatistics: the statistics of a trading system's closed-trade profits and losses
// (totals, averages, runs, the equity curve's low and the closed-equity drawdowns) and a report
// table of labelled values built from them.
#include <cstdint>

#include "Util/CString.h"
#include "Util/ScalingList.h"
#include "Util/myVariant.h"

// The labels of the report table of the latest Calculate of any record: row i of a record's table
// is (Values[i], Texts[i], StatisticLabels[i]).
extern ScalingList<CString> StatisticLabels;

// The display text of a statistic with 1 or 2 decimals, rounded the way prices of that many
// decimals are.
CString FormatStatisticValue(double value, int decimals);

namespace TStudy {

class PLStatistics {
public:
    PLStatistics() = default;
    PLStatistics(const PLStatistics&) = delete;
    PLStatistics& operator=(const PLStatistics&) = delete;

    // Fills every field from the results (one per trade, in trade order). withinTradeLows, when
    // not empty, gives each trade's lowest point while it was open; the dates are yyyymmdd, or 0
    // or less when unknown. Rebuilds the report table and StatisticLabels.
    void Calculate(const ScalingList<double>& results, const ScalingList<double>& withinTradeLows,
                   int32_t firstDate, int32_t lastDate);

    int32_t FirstDate = 0;
    int32_t LastDate = 0;
    double NetProfit = 0;
    double LargestWin = 0;
    double LargestLoss = 0;
    double GrossProfit = 0;
    double GrossLoss = 0;
    double AverageWin = 0;
    double AverageLoss = 0;
    double AverageTrade = 0;
    double StdDevTrade = 0;
    int32_t NumTrades = 0;
    int32_t NumWinners = 0; // results of 0 or more
    int32_t NumLosers = 0;  // results below 0
    double WinLossRatio = 0;
    double PercentWinners = 0;        // a percentage
    int32_t MaxConsecutiveWins = 0;   // runs of results above 0
    int32_t MaxConsecutiveLosses = 0; // runs of results of 0 or below
    double LowPointInEquity = 0;
    double MaxTradeDrawdown = 0;
    double MaxClosedDrawdown = 0;
    double AvgClosedDrawdown = 0;
    double StdClosedDrawdown = 0;
    int32_t NumClosedDrawdowns = 0;
    int32_t HasWithinTradeLows = 0;
    double TradingYears = -1.0;

    // The report table: the value and the display text of each row.
    ScalingList<myVariant> Values;
    ScalingList<CString> Texts;

private:
    void Reset(const ScalingList<double>& results, const ScalingList<double>& withinTradeLows,
               int32_t firstDate, int32_t lastDate);
    void CalculateTotals(const ScalingList<double>& results);
    void CalculateEquityLows(const ScalingList<double>& results, const ScalingList<double>& withinTradeLows);
    void CalculateRuns(const ScalingList<double>& results);
    void CalculateClosedDrawdowns(const ScalingList<double>& results);
    void CalculateTradingYears();
    void BuildReportTable();
};

} // namespace TStudy
