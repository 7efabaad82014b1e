// The six correction factors of the Correct For Sample Size page.
#include "KOVA/model/SampleCorrection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FactorCase {
    int n;
    double k;
    double expected[6];
};

TEST(SampleCorrection, FactorsOfTheWorkedExamples) {
    const FactorCase cases[] = {
        {100, 1, {1.0975, 1.0594, 1.0308, 1.0204, 1.0102, 1}},
        {30, 3, {1.5986, 1.3376, 1.2730, 1.1479, 1.0351, 1}},
    };
    for (const FactorCase& c : cases) {
        const auto list = ComputeCorrectionFactors(c.n, c.k);
        for (int i = 0; i < CorrectionEntryCount; ++i)
            EXPECT_NEAR(list[i].Factor, c.expected[i], 5e-5) << "n=" << c.n << " k=" << c.k << " entry " << i;
    }
}

TEST(SampleCorrection, TextsNameTheEntryAndItsValue) {
    const auto list = ComputeCorrectionFactors(100, 1);
    EXPECT_EQ(list[0].Text.rfind("Conservative (1.09", 0), 0u) << list[0].Text;
    EXPECT_EQ(list[2].Text, "Moderate (" + FloatToText(std::exp(3.0 / 99)) + ")");
    EXPECT_EQ(list[5].Text, "None (1)");
}

TEST(SampleCorrection, TwoValuesAndNoParameters) {
    // N - 1 = 1: Conservative is 2^(k + 1).
    const auto two = ComputeCorrectionFactors(2, 3);
    EXPECT_NEAR(two[0].Factor, 16, 1e-12);
    // No parameters: Moderate equals Aggressive, e^(1 / (N - 1)).
    const auto none = ComputeCorrectionFactors(50, 0);
    EXPECT_DOUBLE_EQ(none[2].Factor, none[4].Factor);
}

TEST(SampleCorrection, GeneralFloatText) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{1, "1"},
                 {12.5, "12.5"},
                 {0.0001, "0.0001"},
                 {1e-5, "1E-5"},
                 {1.5e20, "1.5E20"},
                 {-2.25, "-2.25"},
                 {1.0 / 3, "0.333333333333333"}};
    for (const auto& c : cases)
        EXPECT_EQ(FloatToText(c.value), c.text);
}

} // namespace
