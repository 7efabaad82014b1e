// The price texts (FormatPoints, PointsToCString, PriceToCString, FormatWholeNumber, FormatThousands
// and the appending forms) equal, byte for byte, the texts the formatter-based versions below made:
// over a table of edge cases in every price format and millions of values drawn where the program's
// prices, volumes, shares and market values lie, and from every bit pattern.
#include "Util/PriceConversion.h"
#include "Util/RandomRound.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace {

// The formatter-based texts, as they were before the integer digit generation.
namespace reference {

const double kPowersOfTen[9] = {1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7, 1e8};

void PointsText(int64_t points, char* buffer, int size, bool decimal, const ConversionFactorInfo& info) {
    if (size < 1) return;
    buffer[0] = 0;
    if (points == int64_t(kMissingPrice)) return;
    const int n = GetPriceDecimals(info.cvf, info.fractionalStep != 0);
    const bool negative = points < 0;
    if (negative) points = points == INT64_MIN ? INT64_MAX : -points;
    char piece[400];
    if (!decimal) {
        const double x = PointsToDouble(points, info, false);
        double w = std::floor(x);
        if (n == 0) {
            std::snprintf(piece, sizeof piece, "%.0lf", w);
        } else {
            const int32_t limit = int32_t(kPowersOfTen[n]);
            int32_t digits = RoundToInt((x - w) * limit);
            if (digits >= limit) {
                digits -= limit;
                w += 1;
            }
            std::snprintf(piece, sizeof piece, "%.0lf.%0*ld", w, n < 8 ? n : 8, long(digits));
        }
    } else {
        std::snprintf(piece, sizeof piece, "%.8lf", double(ScalePoints64(info, points)) / info.unitsPerPoint);
    }
    const std::string text = negative ? std::string("-") + piece : std::string(piece);
    std::snprintf(buffer, size_t(size), "%s", text.c_str());
}

std::string PriceText(bool asPrice, double value, bool decimal, const ConversionFactorInfo& info) {
    char buffer[400];
    if (asPrice && decimal) {
        std::snprintf(buffer, sizeof buffer, "%.8lf", value);
        return buffer;
    }
    const int64_t points = DoubleToPointsByInfo(info, value);
    if (!asPrice) {
        std::snprintf(buffer, sizeof buffer, "%ld", long(int32_t(uint32_t(uint64_t(points)))));
        return buffer;
    }
    PointsText(points, buffer, 80, false, info);
    return buffer;
}

std::string WholeNumber(double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0lf", value);
    return buffer;
}

// The thousands and the rest below 1000 apart, the rest as a price text.
std::string Thousands(double value, int cvf) {
    ConversionFactorInfo info;
    GetConversionFactorInfo(info, cvf);
    const std::string sign = value < 0 ? "-" : "";
    const double v = std::fabs(value);
    if (!std::isfinite(v)) return sign + PriceText(true, v, false, info);
    const double rest = std::fmod(v, 1000.0);
    double thousands = (v - rest) / 1000.0;
    std::string text = PriceText(true, rest, false, info);
    size_t point = text.find('.');
    size_t restDigits = point == std::string::npos ? text.size() : point;
    if (restDigits > 3) {
        thousands += 1;
        text = text.substr(restDigits - 3);
        restDigits = 3;
    }
    if (thousands == 0) return sign + text;
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0lf", thousands);
    const size_t wholeDigits = std::strlen(whole);
    std::string grouped;
    for (size_t i = 0; i < wholeDigits; ++i) {
        if (i > 0 && (wholeDigits - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    return sign + grouped + "," + std::string(3 - restDigits, '0') + text;
}

} // namespace reference

ConversionFactorInfo FactorInfo(int cvf) {
    ConversionFactorInfo info;
    GetConversionFactorInfo(info, cvf);
    return info;
}

// Counts the differences of one input across the texts; reports the first few.
struct Checker {
    int differences = 0;

    bool Report(const std::string& got, const std::string& expected, const char* what, double value,
                int cvf) {
        if (got == expected) return true;
        if (++differences <= 10)
            ADD_FAILURE() << what << "(" << std::hexfloat << value << std::defaultfloat << ", cvf " << cvf
                          << ") gave \"" << got << "\", before \"" << expected << "\"";
        return false;
    }

    void Points(int64_t points, int cvf, bool decimal, int size = 80) {
        ConversionFactorInfo info = FactorInfo(cvf);
        char got[400], expected[400];
        std::memset(got, 'x', sizeof got);
        std::memset(expected, 'x', sizeof expected);
        ::FormatPoints(points, got, size, decimal, info);
        reference::PointsText(points, expected, size, decimal, info);
        Report(std::string(got, got + size), std::string(expected, expected + size), "FormatPoints",
               double(points), cvf);
        if (size == 80) {
            std::string appended = "x,";
            AppendPointsText(appended, true, points, decimal, info);
            Report(appended, std::string("x,") + expected, "AppendPointsText", double(points), cvf);
        }
    }

    void Price(double value, int cvf) {
        const ConversionFactorInfo info = FactorInfo(cvf);
        for (bool asPrice : {true, false})
            for (bool decimal : {false, true}) {
                const std::string expected = reference::PriceText(asPrice, value, decimal, info);
                Report(PriceToCString(asPrice, value, decimal, info).str(), expected, "PriceToCString", value,
                       cvf);
                std::string appended = "x,";
                AppendPriceText(appended, asPrice, value, decimal, info);
                Report(appended, "x," + expected, "AppendPriceText", value, cvf);
            }
    }

    void Thousands(double value, int cvf) {
        const std::string expected = reference::Thousands(value, cvf);
        Report(FormatThousands(value, cvf).str(), expected, "FormatThousands", value, cvf);
        std::string appended = "x,";
        AppendThousands(appended, value, cvf);
        Report(appended, "x," + expected, "AppendThousands", value, cvf);
    }

    void Whole(double value) {
        Report(FormatWholeNumber(value).str(), reference::WholeNumber(value), "FormatWholeNumber", value, 0);
    }

    void All(double value, int cvf) {
        Price(value, cvf);
        Thousands(value, cvf);
    }
};

const double kEdgeValues[] = {
    0.0,
    -0.0,
    0.5,
    1.5,
    2.5,
    -0.5,
    -1.5,
    -2.5,
    0.045,
    0.055,
    0.005,
    1.005,
    2.675,
    999.9995,
    999.99949,
    9999.99995,
    99.995,
    -99.995,
    0.99999999,
    105.5,
    105.515625,
    105.52,
    -105.375,
    1234567.891,
    1e9,
    2147483647.0,
    2147483648.5,
    -2147483648.0,
    4294967296.0,
    5e9,
    1e15,
    1e15 + 0.5,
    123456789012345.0,
    9.007199254740993e15,
    1e17,
    9.2233720368547758e18,
    1e19,
    1e20,
    -1e20,
    1e300,
    -1e300,
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
};

TEST(PriceText, EqualsTheFormatterOnEdgeCases) {
    Checker check;
    for (int cvf = kLowestCvf - 1; cvf <= kHighestCvf + 1; ++cvf)
        for (double v : kEdgeValues)
            check.All(v, cvf);
    for (double v : kEdgeValues)
        check.Whole(v);
    const int64_t points[] = {0,
                              1,
                              -1,
                              5,
                              999,
                              1000,
                              1001,
                              10516,
                              -10516,
                              105165,
                              639,
                              640,
                              2147483647,
                              -2147483647,
                              INT32_MIN,
                              2147483648LL,
                              4294967295LL,
                              4294967296LL,
                              5000000016LL,
                              -30000000000LL,
                              9007199254740993LL,
                              INT64_MAX,
                              INT64_MIN,
                              INT64_MIN + 1};
    for (int cvf = kLowestCvf; cvf <= kHighestCvf; ++cvf)
        for (int64_t p : points)
            for (bool decimal : {false, true}) {
                check.Points(p, cvf, decimal);
                for (int size : {1, 2, 4, 7})
                    check.Points(p, cvf, decimal, size); // cut to a small buffer
            }
    EXPECT_EQ(check.differences, 0);
}

TEST(PriceText, EqualsTheFormatterOnDrawnValues) {
    std::mt19937_64 rng(1216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Checker check;
    for (int i = 0; i < 150000 && check.differences < 10; ++i) {
        const int cvf = kLowestCvf + int(rng() % 18);
        // A price of the format, a little off its step, and the percentage change of two prices.
        const double price = std::round(unit(rng) * std::pow(10.0, double(rng() % 7)) * 256.0) / 256.0;
        check.All(i % 5 == 0 ? -price : price, cvf);
        check.All(price + (unit(rng) - 0.5) * 1e-3, cvf);
        check.Price(100.0 * (unit(rng) * 200.0 - price) / (price + 1.0), 2);
        // Shares outstanding in thousands and market values, as the table's "K" columns show them.
        const double shares = std::floor(unit(rng) * unit(rng) * 2e10);
        check.Thousands(shares * 0.001, 0);
        check.Thousands(std::round(shares * 0.001 * price), 0);
        // Volumes in lots.
        check.Whole(double(int32_t(rng())) * 100.0);
        // Points as stock records and price files hold them, and beyond 32 bits.
        const int64_t points = static_cast<int64_t>(rng()) >> (rng() % 64);
        check.Points(points, cvf, false);
        check.Points(points, cvf, true);
        check.Points(int32_t(points), cvf, rng() % 2 != 0);
    }
    // Every bit pattern of a double.
    for (int i = 0; i < 150000 && check.differences < 10; ++i) {
        const uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        check.All(v, kLowestCvf - 1 + int(rng() % 20));
        check.Whole(v);
    }
    EXPECT_EQ(check.differences, 0);
}

} // namespace
