// The profit/loss histogram's scale, bin step and counts.
#include "KOVA/model/PLHistogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Text measured as 6 pixels per character, like a small fixed font.
int Width6(const std::string& text) {
    return 6 * static_cast<int>(text.size());
}

PLHistogram Compute(const std::vector<double>& values, int bins, double factor = 1, double costs = 0,
                    int width = 641, int height = 457, PLHistogram::TextWidthFn measure = Width6) {
    PLHistogram h;
    h.BinCount = bins;
    h.Compute(values, 1, factor, costs, width, height, measure, 13);
    return h;
}

TEST(PLHistogram, InitialBinCountAndMenuItems) {
    EXPECT_EQ(InitialBinCount(25), 3);
    EXPECT_EQ(InitialBinCount(400), 31);
    EXPECT_EQ(InitialBinCount(150), 15);
    const struct {
        int count, item;
    } items[] = {{1, 3}, {3, 3}, {4, 5}, {16, 19}, {17, 19}, {20, 21}, {21, 21}, {22, 31}, {40, 31}};
    for (const auto& c : items)
        EXPECT_EQ(MenuItemForBinCount(c.count), c.item) << c.count;
}

TEST(PLHistogram, WorkedExampleScaleAndStep) {
    std::vector<double> values = {-1234, 5678};
    for (int i = 0; i < 20; ++i)
        values.push_back(100.0 * i - 1000);
    const PLHistogram h = Compute(values, 11);
    EXPECT_EQ(h.Exponent, 2);
    EXPECT_DOUBLE_EQ(h.Scale, 100);
    EXPECT_DOUBLE_EQ(h.Width, 800);
    EXPECT_EQ(h.Below, 2);
    EXPECT_EQ(h.Above, 8);
    EXPECT_EQ(h.BinCount, 11);
    EXPECT_DOUBLE_EQ(h.BinCentre(0), -1600);
    EXPECT_DOUBLE_EQ(h.BinCentre(10), 6400);
    // Every value is counted once in each curve, and -1234 lands in the bin centred on -1600.
    for (const auto& list : h.Counts) {
        int total = 0;
        for (int c : list)
            total += c;
        EXPECT_EQ(total, static_cast<int>(values.size()));
    }
    EXPECT_EQ(h.Counts[PLHistogram::DollarPL][0], 1);
}

TEST(PLHistogram, LabelsInThousands) {
    PLHistogram h;
    h.Exponent = 3;
    h.Scale = 1000;
    h.Width = 5000;
    h.Below = 1;
    EXPECT_EQ(h.BinLabel(h.BinCentre(0)), "-5K");
    EXPECT_EQ(h.BinLabel(h.BinCentre(1)), "0K");
    EXPECT_EQ(h.BinLabel(h.BinCentre(2)), "5K");
    h.Exponent = -1;
    h.Scale = 0.1;
    EXPECT_EQ(h.BinLabel(0.5), "0.5");
    h.Exponent = 7;
    h.Scale = 1e7;
    EXPECT_EQ(h.BinLabel(-2e7), "-20M");
    h.Exponent = 10;
    h.Scale = 1e10;
    EXPECT_EQ(h.BinLabel(3e10), "30B");
}

TEST(PLHistogram, AllZeroValuesGiveOneBinAtZero) {
    const PLHistogram h = Compute(std::vector<double>(30, 0.0), 3);
    EXPECT_EQ(h.BinCount, 1);
    EXPECT_EQ(h.Counts[PLHistogram::AfterCosts][0], 30);
}

TEST(PLHistogram, PaintBoxTooNarrowForAnyLabelStillEnds) {
    std::vector<double> values;
    for (int i = 0; i < 40; ++i)
        values.push_back(i * 37.0 - 500);
    const PLHistogram h = Compute(values, 5, 1, 0, 20, 100);
    EXPECT_GE(h.BinCount, 1);
    EXPECT_EQ(h.Below + h.Above + 1, h.BinCount);
}

TEST(PLHistogram, NegativeCostsStayInsideTheBins) {
    // Costs of -400 move every value up by 400; the top trade must land in the top bin, not in bin 0.
    const std::vector<double> values = {-100, 0, 100, 200, 300, 400, 500, 600, 700, 800};
    const PLHistogram h = Compute(values, 9, 1, -400);
    const auto& after = h.Counts[PLHistogram::AfterCosts];
    EXPECT_EQ(after[0], 0) << "a value fell outside the bins";
    int total = 0;
    for (int c : after)
        total += c;
    EXPECT_EQ(total, 10);
    EXPECT_GE(h.BinCentre(h.BinCount - 1) + h.Width / 2, 1200);
}

TEST(PLHistogram, CorrectionWidensTheRangeOnlyBelowZero) {
    // 20 losses of 100 and 20 profits of 100. The factor makes the losses larger (x * c) and the
    // profits smaller (x / c), so only the lower end of the range moves; the top stays at the
    // largest dollar value, 100, scaled to 10.9 and rounded up to 11.
    std::vector<double> values(20, -100.0);
    values.insert(values.end(), 20, 100.0);
    const struct {
        double factor;
        int below, above;
        double width;
    } cases[] = {
        {1.0, 11, 11, 10}, // -10.9 .. 10.9: step 1 gives 23 bins
        {1.1, 12, 11, 10}, // lo -110 -> -11.9 -> -12
        {2.0, 11, 6, 20},  // lo -200 -> -20.9 -> -21: step 1 would need 33 bins, step 2 gives 18
    };
    for (const auto& c : cases) {
        const PLHistogram h = Compute(values, 31, c.factor);
        EXPECT_EQ(h.Below, c.below) << c.factor;
        EXPECT_EQ(h.Above, c.above) << c.factor;
        EXPECT_DOUBLE_EQ(h.Width, c.width) << c.factor;
    }
}

TEST(PLHistogram, CorrectionShrinksProfitsAndGrowsLosses) {
    const std::vector<double> values = {-50, -50, 50, 50, 50};
    const PLHistogram h = Compute(values, 5, 2.0);
    // Dollar P/L: -50 and 50; corrected: -100 and 25.
    auto bin = [&](double x) { return static_cast<int>(std::lround(x / h.Width)) + h.Below; };
    EXPECT_EQ(h.Counts[PLHistogram::CorrectedPL][bin(-100)], 2);
    EXPECT_EQ(h.Counts[PLHistogram::CorrectedPL][bin(25)], 3);
}

TEST(PLHistogram, VerticalStepKeepsLabelsApart) {
    std::vector<double> values;
    for (int i = 0; i < 2000; ++i)
        values.push_back((i % 41) - 20.0);
    const PLHistogram tall = Compute(values, 21, 1, 0, 641, 457);
    // p = 10^(3 - 2) = 10, q = 200; the limit is ((457 - 26 - 10) / 13) / 3 = 10 levels.
    EXPECT_EQ(tall.VerticalStep, 200);
    EXPECT_EQ(tall.VerticalSteps, 10);
    const PLHistogram flat = Compute(values, 21, 1, 0, 641, 20);
    EXPECT_EQ(flat.VerticalSteps, 1);
}

} // namespace
