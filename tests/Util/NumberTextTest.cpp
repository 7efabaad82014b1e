// Integer and fixed-point texts: equal to the C library formatter's ("%lld", "%.*f") over a table of
// edge cases (zeros of both signs, ties, carries, the ends of the integer path, NaN, infinities),
// millions of values drawn where the program's numbers lie and from every bit pattern, and in
// every rounding mode.
#include "Util/NumberText.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace {

std::string Reference(double value, int decimals) {
    char text[kFixedTextRoom];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Fixed(double value, int decimals) {
    char text[kFixedTextRoom];
    const size_t length = FormatFixed(text, value, decimals);
    EXPECT_EQ(length, std::strlen(text));
    std::string appended = "x";
    AppendFixed(appended, value, decimals);
    EXPECT_EQ(appended.substr(1), std::string(text, length));
    return std::string(text, length);
}

// Compares one value at one number of decimals; false (after reporting it) on a difference.
bool Same(double value, int decimals) {
    const std::string expected = Reference(value, decimals);
    const std::string got = Fixed(value, decimals);
    if (got == expected) return true;
    ADD_FAILURE() << "FormatFixed(" << std::hexfloat << value << ", " << decimals << ") gave \"" << got
                  << "\", the formatter \"" << expected << "\"";
    return false;
}

double Bits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

const double kEdges[] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    0.5,
    -0.5,
    1.5,
    2.5,
    3.5,
    -2.5,
    0.125,
    0.375,
    -0.625,
    0.05,
    0.005,
    0.0005,
    0.00005,
    0.045,
    1.005,
    2.675,
    999.9995,
    999.99949999999,
    9.9999999995,
    0.999999999,
    99999.5,
    -999.9995,
    123.456,
    1e-5,
    1e-9,
    1e-10,
    4.9999999999e-10,
    5e-10,
    5.0000001e-10,
    1e15,
    1e15 + 0.5,
    1e16,
    123456789012345678.0,
    4503599627370495.5,
    4503599627370496.0,
    9007199254740991.0,
    9007199254740993.0,
    9.2233720368547758e18,
    -9.2233720368547758e18,
    1.8446744073709550e19,
    1.8446744073709552e19,
    1.8446744073709556e19,
    -1.8446744073709552e19,
    1e20,
    1e300,
    -1e300,
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::lowest(),
    std::numeric_limits<double>::min(),
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    2147483647.0,
    -2147483648.0,
    4294967296.0 / 3,
};

TEST(NumberText, FixedEqualsTheFormatterOnEdgeCases) {
    for (double v : kEdges)
        for (int decimals = 0; decimals <= 12; ++decimals)
            Same(v, decimals);
    for (double v : {1.5, -0.0, 1e300, std::numeric_limits<double>::quiet_NaN()})
        Same(v, kMaxFixedDecimals);
    // Ties at every number of decimals: k + 1/2 of a unit of the last decimal, where it is exact.
    for (int decimals = 0; decimals <= 9; ++decimals)
        for (int k = 0; k < 2000; ++k)
            Same((k + 0.5) / std::pow(10.0, decimals), decimals);
    // Each side of 2^64, where the integer path ends.
    for (int k = -3000; k <= 3000; ++k) {
        Same(std::nextafter(1.8446744073709552e19, k < 0 ? 0.0 : 1e300) + k * 4096.0, 0);
        Same(9007199254740992.0 + k, 2);
    }
}

TEST(NumberText, FixedEqualsTheFormatterOnDrawnValues) {
    std::mt19937_64 rng(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int differences = 0;
    for (int i = 0; i < 500000 && differences < 10; ++i) {
        // Prices with up to 8 decimals and their percentage changes.
        const int decimals = int(rng() % 10);
        const double scale = std::pow(10.0, double(rng() % 7));
        const double price = std::round(unit(rng) * scale * 1e4) / std::pow(10.0, double(rng() % 9));
        differences += !Same(i % 2 ? -price : price, decimals);
        // Shares outstanding in thousands ("%.3f" of shares x 0.001) and market values ("%.0f").
        const double shares = std::floor(unit(rng) * unit(rng) * 2e10);
        differences += !Same(shares * 0.001, 3);
        differences += !Same(shares * 0.001 * price, 0);
    }
    // Every bit pattern: the whole exponent range, subnormals, NaNs and infinities.
    for (int i = 0; i < 200000 && differences < 10; ++i)
        differences += !Same(Bits(rng()), int(rng() % 10));
    // Magnitudes around the decimals asked for, where ties and carries are.
    for (int i = 0; i < 500000 && differences < 10; ++i) {
        const int decimals = int(rng() % 10);
        const double v = std::ldexp(double(rng() >> 11), -int(rng() % 90));
        differences += !Same(v, decimals);
    }
    EXPECT_EQ(differences, 0);
}

TEST(NumberText, FixedFollowsTheRoundingMode) {
    std::mt19937_64 rng(7);
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(std::fesetround(mode), 0);
        int differences = 0;
        for (double v : kEdges)
            for (int decimals = 0; decimals <= 9; ++decimals)
                differences += !Same(v, decimals);
        for (int i = 0; i < 20000 && differences < 10; ++i)
            differences +=
                !Same(std::ldexp(double(rng() >> 11), -int(rng() % 80)) * (i % 2 ? -1 : 1), int(rng() % 10));
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(differences, 0);
    }
}

TEST(NumberText, IntegerEqualsTheFormatter) {
    std::mt19937_64 rng(11);
    auto same = [](int64_t v) {
        char expected[32], got[32];
        std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(v));
        *WriteInteger(got, v) = 0;
        EXPECT_STREQ(got, expected);
        std::string appended = "x";
        AppendInteger(appended, v);
        EXPECT_EQ(appended, std::string("x") + expected);
    };
    for (int64_t v :
         {int64_t(0), int64_t(1), int64_t(-1), int64_t(9), int64_t(10), int64_t(-10), int64_t(INT32_MAX),
          int64_t(INT32_MIN), std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()})
        same(v);
    for (int i = 0; i < 200000; ++i)
        same(static_cast<int64_t>(rng()) >> (rng() % 64));
}

} // namespace
