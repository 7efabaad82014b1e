#pragma once
// The profit/loss histogram behind the View Profit/Loss Distribution Chart page: the choice of a
// round bin width, the three frequency curves (dollar P/L, corrected P/L, corrected P/L after costs)
// and the vertical axis step. Drawing is the page's; this part knows only text widths.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class PLHistogram {
public:
    enum Curve { DollarPL = 0, CorrectedPL = 1, AfterCosts = 2, CurveCount = 3 };

    // The bin count wanted (B); Compute may change it.
    int32_t BinCount = 3;
    int32_t Below = 0; // bins below zero (L)
    int32_t Above = 0; // bins above zero (U)
    double Width = 0;  // dollars per bin
    double Scale = 1;  // the power of ten of the labels
    int32_t Exponent = 0;
    std::vector<int32_t> Counts[CurveCount];
    int32_t VerticalStep = -1;
    int32_t VerticalSteps = 0;
    int32_t TradeCount = 0; // n

    using TextWidthFn = std::function<int(const std::string&)>;

    // values: the document's list; multiplier: the whole point value; factor: the correction
    // factor; costs: commission plus slippage. The paint box's size and text measures decide the
    // bin step (its labels must fit) and the vertical step.
    void Compute(std::span<const double> values, double multiplier, double factor, double costs,
                 int paintWidth, int paintHeight, const TextWidthFn& textWidth, int textHeightW);

    // Empties the three count lists.
    void Clear();

    // The label of a value in dollars: fixed decimals below a scale of 1, else whole amounts with
    // the suffix K, M or B.
    std::string BinLabel(double x) const;
    // The value bin b is centred on.
    double BinCentre(int b) const { return (b - Below) * Width; }
};

// The table of round bin steps, in the order they are tried.
inline constexpr int32_t HistogramSteps[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30, 40, 45, 50};

// The bin count a list of n values starts with: n / 10, held to 3..31.
int32_t InitialBinCount(int32_t n);
// The "Number of Bins" menu item (3, 5, ... 21, 31) that stands for a bin count.
int32_t MenuItemForBinCount(int32_t binCount);
