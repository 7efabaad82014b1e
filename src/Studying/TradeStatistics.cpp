// The statistics of a list of closed-trade profits and losses.
#include "TradeStatistics.h"

#include <cmath>
#include <cstdlib>

#include "Util/Dates.h"
#include "Util/PriceConversion.h"
#include "Util/RandomRound.h"

ScalingList<CString> StatisticLabels;

CString FormatStatisticValue(double value, int decimals) {
    ConversionFactorInfo info;
    GetConversionFactorInfo(info, decimals);
    return PriceToCString(true, value, false, info);
}

namespace TStudy {

namespace {

// The sample variance of values around their mean. Summing the squared deviations keeps the
// result at 0 or above whatever the rounding; the textbook form (sum of squares minus n times the
// squared mean) can come out slightly negative for equal values of large magnitude.
double SampleVariance(const ScalingList<double>& values, double mean) {
    const int n = values.GetCount();
    if (n < 2) return 0.0;
    double squares = 0.0;
    for (int i = n - 1; i >= 0; --i) {
        const double d = values[i] - mean;
        squares += d * d;
    }
    return squares / (n - 1);
}

// Appends one row of the report table. A row whose condition fails stays, empty.
class ReportBuilder {
public:
    ReportBuilder(ScalingList<myVariant>& values, ScalingList<CString>& texts)
        : values_(values), texts_(texts) {}

    void Integer(const char* label, int32_t value) {
        myVariant v;
        v.SetLong(value);
        Add(label, v, LongToCString(value));
    }
    void Money(const char* label, double value, bool condition = true) {
        Double(label, value, condition, FormatStatisticValue(value, 2));
    }
    void OneDecimal(const char* label, double value, bool condition = true) {
        Double(label, value, condition, FormatStatisticValue(value, 1));
    }
    // The value is a fraction; the text shows it as a percentage.
    void Percent(const char* label, double fraction, bool condition) {
        Double(label, fraction, condition, FormatStatisticValue(fraction * 100, 1) + " %");
    }
    // Stores a - s; the text shows a + s first.
    void Pair(const char* label, double a, double s, bool condition = true) {
        Double(label, a - s, condition,
               FormatStatisticValue(a + s, 2) + "/" + FormatStatisticValue(a - s, 2));
    }
    void Double(const char* label, double value, bool condition, const CString& text) {
        myVariant v;
        if (!condition) {
            Add(label, v, CString());
            return;
        }
        v.SetDouble(value);
        Add(label, v, text);
    }

private:
    void Add(const char* label, const myVariant& value, const CString& text) {
        values_.Add(value);
        texts_.Add(text);
        StatisticLabels.Add(CString(label));
    }
    ScalingList<myVariant>& values_;
    ScalingList<CString>& texts_;
};

} // namespace

void PLStatistics::Calculate(const ScalingList<double>& results, const ScalingList<double>& withinTradeLows,
                             int32_t firstDate, int32_t lastDate) {
    Reset(results, withinTradeLows, firstDate, lastDate);
    CalculateTotals(results);
    CalculateEquityLows(results, withinTradeLows);
    CalculateRuns(results);
    CalculateClosedDrawdowns(results);
    CalculateTradingYears();
    BuildReportTable();
}

void PLStatistics::Reset(const ScalingList<double>& results, const ScalingList<double>& withinTradeLows,
                         int32_t firstDate, int32_t lastDate) {
    // Emptied, their storage kept.
    StatisticLabels.Reserve(0);
    Values.Reserve(0);
    Texts.Reserve(0);

    NetProfit = LargestWin = LargestLoss = GrossProfit = GrossLoss = 0;
    AverageWin = AverageLoss = AverageTrade = StdDevTrade = 0;
    NumWinners = NumLosers = 0;
    WinLossRatio = PercentWinners = 0;
    MaxConsecutiveWins = MaxConsecutiveLosses = 0;
    LowPointInEquity = MaxTradeDrawdown = 0;
    MaxClosedDrawdown = AvgClosedDrawdown = StdClosedDrawdown = 0;
    NumClosedDrawdowns = 0;
    TradingYears = 0;
    NumTrades = results.GetCount();
    HasWithinTradeLows = withinTradeLows.GetCount() > 0 ? 1 : 0;
    FirstDate = firstDate;
    LastDate = lastDate;
}

// Totals and averages, summed from the last trade to the first.
void PLStatistics::CalculateTotals(const ScalingList<double>& results) {
    double sum = 0.0;
    for (int i = NumTrades - 1; i >= 0; --i) {
        const double v = results[i];
        NetProfit += v;
        sum += v;
        if (v >= 0) {
            GrossProfit += v;
            NumWinners += 1;
            if (v > LargestWin) LargestWin = v;
        } else {
            GrossLoss += v;
            NumLosers += 1;
            if (v < LargestLoss) LargestLoss = v;
        }
    }
    PercentWinners = NumTrades > 0 ? NumWinners * 100.0 / NumTrades : 0.0;
    AverageWin = NumWinners > 0 ? GrossProfit / NumWinners : 0.0;
    AverageLoss = NumLosers > 0 ? GrossLoss / NumLosers : 0.0;
    WinLossRatio = std::fabs(AverageLoss) >= 0.00001 ? AverageWin / -AverageLoss : 0.0;
    AverageTrade = NumTrades > 0 ? sum / NumTrades : 0.0;
    StdDevTrade = NumTrades > 1 ? SafeSqrt(SampleVariance(results, AverageTrade), true) : 0.0;
}

// The lowest point of the equity curve and the worst single-trade low.
void PLStatistics::CalculateEquityLows(const ScalingList<double>& results,
                                       const ScalingList<double>& withinTradeLows) {
    double equity = 0.0;
    for (int i = 0; i < NumTrades; ++i) {
        // A within-trade list shorter than the trades yields its first entry, as list reads do.
        const double low = HasWithinTradeLows ? withinTradeLows[i] : results[i];
        if (equity + low < LowPointInEquity) LowPointInEquity = equity + low;
        if (low < MaxTradeDrawdown) MaxTradeDrawdown = low;
        equity += results[i];
    }
}

// The longest runs: wins are results above 0, losses results of 0 or below.
void PLStatistics::CalculateRuns(const ScalingList<double>& results) {
    int32_t wins = 0, losses = 0;
    for (int i = 0; i < NumTrades; ++i) {
        if (results[i] > 0) {
            ++wins;
            losses = 0;
        } else {
            ++losses;
            wins = 0;
        }
        if (wins > MaxConsecutiveWins) MaxConsecutiveWins = wins;
        if (losses > MaxConsecutiveLosses) MaxConsecutiveLosses = losses;
    }
}

// The drawdowns of the closed-trade equity: from each high to the lowest point before the next
// strict new high. The start counts as a high of 0; a drawdown counts only when at least two
// trades (the high included) have passed since its high.
void PLStatistics::CalculateClosedDrawdowns(const ScalingList<double>& results) {
    ScalingList<double> drawdowns;
    auto record = [&](double peak, double trough, int run) {
        if (run <= 1) return;
        const double d = trough - peak;
        if (d < 0) drawdowns.Add(d);
    };
    double equity = 0, peak = 0, trough = 0;
    int run = 0;
    for (int i = 0; i < NumTrades; ++i) {
        equity += results[i];
        if (equity > peak) {
            record(peak, trough, run);
            run = 0;
            peak = trough = equity;
        }
        if (run == 0 || trough > equity) trough = equity;
        run += 1;
    }
    record(peak, trough, run);

    NumClosedDrawdowns = drawdowns.GetCount();
    double sum = 0.0;
    for (int i = 0; i < NumClosedDrawdowns; ++i) {
        sum += drawdowns[i];
        if (drawdowns[i] < MaxClosedDrawdown) MaxClosedDrawdown = drawdowns[i];
    }
    AvgClosedDrawdown = NumClosedDrawdowns > 0 ? sum / NumClosedDrawdowns : 0.0;
    StdClosedDrawdown =
        NumClosedDrawdowns > 1 ? SafeSqrt(SampleVariance(drawdowns, AvgClosedDrawdown), true) : 0.0;
}

// The length of the trading period in years; -1 when a date is unknown. Within one year both end
// days count; across years the first year counts from the first date through 31 December and the
// last from 1 January up to the last date.
void PLStatistics::CalculateTradingYears() {
    const int32_t y1 = FirstDate / 10000;
    const int32_t y2 = LastDate / 10000;
    if (y1 < 1 || y2 < 1) {
        TradingYears = -1.0;
        return;
    }
    auto dayNumber = [](int32_t yyyymmdd) {
        NDateTime d;
        d.SetByYearMnDy(yyyymmdd);
        return static_cast<double>(d.GetJulian());
    };
    const double firstYearDays = NDateTime::DaysInYear(FirstDate);
    if (y1 == y2) {
        TradingYears = (dayNumber(LastDate) - dayNumber(FirstDate) + 1) / firstYearDays;
        return;
    }
    const double lastYearDays = NDateTime::DaysInYear(LastDate);
    const double wholeYears = y2 - y1 - 1;
    const double lastPart = (dayNumber(LastDate) - dayNumber(y2 * 10000 + 101)) / lastYearDays;
    const double firstPart =
        (firstYearDays - (dayNumber(FirstDate) - dayNumber(y1 * 10000 + 101))) / firstYearDays;
    TradingYears = wholeYears + lastPart + firstPart;
}

void PLStatistics::BuildReportTable() {
    ReportBuilder row(Values, Texts);
    const bool knownYears = TradingYears > 0.000001;
    if (FirstDate > 0) {
        row.Integer("First Trade Date", FirstDate);
        row.Integer("Stop Date", LastDate);
        row.OneDecimal("Number Of Trading Years", TradingYears);
    }
    row.Money("Total Net Profit", NetProfit);
    row.Money("Gross Profit", GrossProfit);
    row.Money("Gross Loss", GrossLoss);
    row.Integer("Total # of Trades", NumTrades);
    row.OneDecimal("Avg Trades/Year", TradingYears > 0 ? NumTrades / TradingYears : 0.0, TradingYears > 0);
    row.Integer("# Winning Trades", NumWinners);
    row.Integer("# Losing Trades", NumLosers);
    row.Double("% Winning Trades", PercentWinners, true, FormatStatisticValue(PercentWinners, 1) + " %");
    row.Money("Largest Win", LargestWin);
    row.Money("Average Win", AverageWin);
    row.Money("Largest Loss", LargestLoss);
    row.Money("Average Loss", AverageLoss);
    row.Money("Ratio Avg Win/Avg Loss", WinLossRatio, NumWinners > 0 && NumLosers > 0 && AverageLoss < 0);
    row.Money("Average Trade P/L", NumTrades > 0 ? NetProfit / NumTrades : 0.0, NumTrades > 0);
    row.Integer("Max Consecutive Wins", MaxConsecutiveWins);
    row.Integer("Max Consecutive Loses", MaxConsecutiveLosses);
    row.Money("Profit Factor", GrossLoss < 0 ? GrossProfit / -GrossLoss : 0.0, GrossLoss < 0);
    row.Money("Low Point In Equity Curve", LowPointInEquity);
    row.Money("Average Trade",
              NumTrades > 0 ? (NumWinners * AverageWin + NumLosers * AverageLoss) / NumTrades : 0.0,
              NumTrades > 0);
    row.Money("Stdev of Trades", StdDevTrade, NumTrades > 1);
    row.Pair("Avg +/- Std Trade", AverageTrade, StdDevTrade, NumTrades > 1);
    row.Money("Max Drawdown within a Trade", MaxTradeDrawdown);
    row.Money("Max Drawdown in Closed Equity", MaxClosedDrawdown);
    row.Money("Avg Drawdown in Closed Equity", AvgClosedDrawdown);
    row.Money("Std Drawdown in Closed Equity", StdClosedDrawdown);
    row.Pair("Avg +/- Std Drawdown in Closed Equity", AvgClosedDrawdown, StdClosedDrawdown);

    const bool netProfit = std::fabs(NetProfit) > 0.000001;
    row.Percent("Largest Win as % of Net Profit", netProfit ? LargestWin / NetProfit : 0.0, netProfit);
    row.Percent("Largest Loss as % of Net Profit", netProfit ? -LargestLoss / NetProfit : 0.0, netProfit);

    auto apr = [&](const char* label, double risk, bool condition) {
        const bool ok = knownYears && condition;
        row.Percent(label, ok ? NetProfit / risk / TradingYears : 0.0, ok);
    };
    apr("APR on Average Loss", -AverageLoss, AverageLoss < 0);
    apr("APR on Largest Loss", -LargestLoss, LargestLoss < 0);
    apr("APR on Max Single Trade Drawdown", -MaxTradeDrawdown, MaxTradeDrawdown < 0);
    apr("APR on Avg Closed Drawdown", -AvgClosedDrawdown, AvgClosedDrawdown < 0);
    apr("APR on Avg+1 Std Closed", -AvgClosedDrawdown + 1 * StdClosedDrawdown, AvgClosedDrawdown < 0);
    apr("APR on Avg+2 Std Closed", -AvgClosedDrawdown + 2 * StdClosedDrawdown, AvgClosedDrawdown < 0);
    apr("APR on Avg+3 Std Closed", -AvgClosedDrawdown + 3 * StdClosedDrawdown, AvgClosedDrawdown < 0);
    apr("APR on Max Closed Drawdown", -MaxClosedDrawdown, MaxClosedDrawdown < 0);
}

} // namespace TStudy
