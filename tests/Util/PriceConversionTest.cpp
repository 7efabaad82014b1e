// Integer price conversion over every price format: points to price and back, the price texts,
// the thousands grouping, and a round trip over a range of points, negative ones included.
#include "Util/PriceConversion.h"
#include "Util/Errors.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

ConversionFactorInfo Info(int cvf) {
    ConversionFactorInfo info;
    GetConversionFactorInfo(info, cvf);
    return info;
}

std::string Format(int64_t points, int cvf, bool decimal = false) {
    char buf[80];
    FormatPoints(points, buf, sizeof buf, decimal, Info(cvf));
    return buf;
}

struct FormatCase {
    int cvf;
    int32_t points;
    double price;
    const char* text;        // FormatPoints, not decimal
    const char* decimalText; // FormatPoints, decimal
};

const FormatCase kFormats[] = {
    {-9, 105165, 105.2578125, "105.2578", "105.25781250"}, // 105 and 16.5/64
    {-9, 1, 0.0015625, "0.0016", "0.00156250"},            // one tenth of a 64th
    {-8, 105167, 105.5234375, "105.5234", "105.52343750"}, // 105 and 16.75/32
    {-8, 105162, 105.5078125, "105.5078", "105.50781250"}, // 105 and 16.25/32
    {-7, 105165, 105.515625, "105.5156", "105.51562500"},  // 105 and 16.5/32
    {-6, 105128, 105.5, "105.5000", "105.50000000"},
    {-6, 255, 0.99609375, "0.9961", "0.99609375"},
    {-5, 105064, 105.5, "105.5000", "105.50000000"},
    {-4, 10532, 105.5, "105.500", "105.50000000"},
    {-4, 63, 0.984375, "0.984", "0.98437500"},
    {-3, 10516, 105.5, "105.500", "105.50000000"},
    {-3, -10516, -105.5, "-105.500", "-105.50000000"},
    {-2, 10508, 105.5, "105.500", "105.50000000"},
    {-1, 1053, 105.375, "105.38", "105.37500000"},
    {-1, -1053, -105.375, "-105.38", "-105.37500000"},
    {0, 7, 7.0, "7", "7.00000000"},
    {0, -250, -250.0, "-250", "-250.00000000"},
    {1, 1234, 123.4, "123.4", "123.40000000"},
    {2, 12345, 123.45, "123.45", "123.45000000"},
    {2, -5, -0.05, "-0.05", "-0.05000000"},
    {3, 1234, 1.234, "1.234", "1.23400000"},
    {4, 12345, 1.2345, "1.2345", "1.23450000"},
    {5, 123456, 1.23456, "1.23456", "1.23456000"},
    {6, 1234567, 1.234567, "1.234567", "1.23456700"},
    {7, 12345678, 1.2345678, "1.2345678", "1.23456780"},
    {8, 123456789, 1.23456789, "1.23456789", "1.23456789"},
};

TEST(PriceConversion, EveryFormatConvertsAndFormats) {
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(testing::Message() << "cvf " << c.cvf << " points " << c.points);
        const ConversionFactorInfo info = Info(c.cvf);
        EXPECT_DOUBLE_EQ(PointsToDouble(c.points, info, false), c.price);
        // A tenth of a 64th is shown, but prices snap to half 64ths when stored.
        const bool storable = c.cvf != -9 || c.points % 5 == 0;
        if (storable) EXPECT_EQ(DoubleToPoints(c.cvf, c.price), c.points);
        EXPECT_EQ(DoubleToPointsByInfo(info, c.price), DoubleToPoints(c.cvf, c.price));
        EXPECT_EQ(Format(c.points, c.cvf), c.text);
        EXPECT_EQ(Format(c.points, c.cvf, true), c.decimalText);
        EXPECT_EQ(PointsToCString(true, c.points, false, info).str(), c.text);
        EXPECT_EQ(PointsToCString(false, c.points, false, info).str(), std::to_string(c.points));
        if (storable) EXPECT_EQ(PriceToCString(true, c.price, false, info).str(), c.text);
    }
}

TEST(PriceConversion, FormatTable) {
    struct Row {
        int cvf;
        const char* name;
        int32_t steps, scale;
        int decimalsOff, decimalsOn;
        int32_t flag;
    } rows[] = {
        {-9, "64.tenths", 640, 640, 4, 4, 1},
        {-8, "32.25nds", 128, 320, 4, 4, 1},
        {-7, "32.5nds", 64, 320, 4, 4, 0},
        {-6, "256ths", 256, 256, 4, 4, 0},
        {-5, "128ths", 128, 128, 4, 4, 0},
        {-4, "Sixty-fourths", 64, 64, 3, 3, 0},
        {-3, "Thirty-seconds", 32, 32, 3, 3, 0},
        {-2, "Sixteenths", 16, 16, 3, 3, 0},
        {-1, "Eighths", 8, 8, 2, 3, 0},
        {0, "Literal", 1, 1, 0, 1, 0},
        {1, "Tenths", 10, 10, 1, 2, 0},
        {2, "Hundredths", 100, 100, 2, 3, 0},
        {3, "Thousands", 1000, 1000, 3, 4, 0},
        {4, "Ten Thousands", 10000, 10000, 4, 5, 0},
        {5, "Hundred Thousands", 100000, 100000, 5, 6, 0},
        {6, "Millionths", 1000000, 1000000, 6, 7, 0},
        {7, "TenMillionths", 10000000, 10000000, 7, 8, 0},
        {8, "100Millionths", 100000000, 100000000, 8, 8, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cvf);
        EXPECT_STREQ(GetPriceFormatName(r.cvf), r.name);
        EXPECT_EQ(GetStepsPerPoint(r.cvf), r.steps);
        EXPECT_EQ(GetFractionScale(r.cvf), r.scale);
        EXPECT_EQ(GetPriceDecimals(r.cvf, false), r.decimalsOff);
        EXPECT_EQ(GetPriceDecimals(r.cvf, true), r.decimalsOn);
        const ConversionFactorInfo info = Info(r.cvf);
        EXPECT_EQ(info.cvf, r.cvf);
        EXPECT_EQ(info.unitsPerPoint, r.steps);
        EXPECT_EQ(info.secondUnits, r.steps);
        EXPECT_EQ(info.fractionalStep, r.flag);
    }
    for (int bad : {-10, 9, 100}) {
        const ConversionFactorInfo info = Info(bad);
        EXPECT_EQ(info.cvf, 0);
        EXPECT_EQ(info.unitsPerPoint, 0.0);
        EXPECT_EQ(info.secondUnits, 0.0);
        EXPECT_EQ(info.fractionalStep, 0);
    }
}

// Whether a points value is one the format can store (fraction digits in range, valid last digit).
bool Storable(int cvf, int32_t p) {
    if (cvf >= 0) return true;
    const int32_t d = cvf <= -5 ? 1000 : cvf <= -2 ? 100 : 10;
    const int32_t f = std::abs(p % d);
    switch (cvf) {
    case -9:
        return f < 640 && f % 5 == 0;
    case -8:
        return f < 320 && (f % 10 == 0 || f % 10 == 2 || f % 10 == 5 || f % 10 == 7);
    case -7:
        return f < 320 && f % 5 == 0;
    default:
        return f < GetFractionScale(cvf);
    }
}

TEST(PriceConversion, RoundTripOverARangeOfPointsIncludingNegatives) {
    for (int cvf = kLowestCvf; cvf <= kHighestCvf; ++cvf) {
        const ConversionFactorInfo info = Info(cvf);
        int checked = 0;
        for (int32_t p = -250000; p <= 250000; p += 1) {
            if (!Storable(cvf, p)) continue;
            const double price = PointsToDouble(p, info, false);
            ASSERT_EQ(DoubleToPoints(cvf, price), p) << "cvf " << cvf << " points " << p;
            // A negative price is the mirror of the positive one.
            ASSERT_EQ(PointsToDouble(-p, info, false), -price) << "cvf " << cvf << " points " << p;
            ++checked;
        }
        EXPECT_GT(checked, 1000) << cvf;
    }
}

TEST(PriceConversion, DoubleToPointsRoundingAndLargePrices) {
    EXPECT_EQ(DoubleToPoints(-3, 105.5), 10516);
    EXPECT_EQ(DoubleToPoints(-3, -105.5), -10516);
    EXPECT_EQ(DoubleToPoints(-7, 105.515625), 105165);
    EXPECT_EQ(DoubleToPoints(-7, 105.52), 105165); // snapped to the half-32nd
    EXPECT_EQ(DoubleToPoints(2, 1.2345), 123);
    EXPECT_EQ(DoubleToPoints(3, 1.2345), 1234); // rounds up only from 0.55 of the last step
    EXPECT_EQ(DoubleToPoints(3, 1.23456), 1235);
    EXPECT_EQ(DoubleToPoints(0, 0.0), 0);
    // Whole parts beyond 32 bits of points do not overflow.
    EXPECT_EQ(DoubleToPoints(-3, 50000000.5), int64_t(5000000016));
    EXPECT_EQ(DoubleToPoints(-9, -30000000.0), -int64_t(30000000000));
    EXPECT_EQ(DoubleToPoints(-1, 1e300), INT64_MAX);
    EXPECT_EQ(DoubleToPoints(-1, NAN), 0);
}

// A price beyond the points' range saturates; the most negative points format as the largest
// positive ones with a minus sign (negating them was undefined).
TEST(PriceConversion, SaturatedPricesFormat) {
    EXPECT_EQ(PriceToCString(true, -1e20, false, Info(2)).str(), "-92233720368547760.00");
    EXPECT_EQ(PriceToCString(true, 1e20, false, Info(2)).str(), "92233720368547760.00");
}

TEST(PriceConversion, SaturatedPointsKeepTheMissingPrice) {
    EXPECT_EQ(DoubleToPointsSaturated(2, -2147483648.0), kMissingPrice);
    EXPECT_EQ(DoubleToPointsSaturated(-3, -2147483648.0000005), kMissingPrice);
    EXPECT_EQ(DoubleToPointsSaturated(2, 3e7), INT32_MAX);
    EXPECT_EQ(DoubleToPointsSaturated(2, -3e7), -INT32_MAX);
    EXPECT_EQ(DoubleToPointsSaturated(-3, 5e7), INT32_MAX);
    EXPECT_EQ(DoubleToPointsSaturated(2, 123.45), 12345);
}

TEST(PriceConversion, RoundingSnapsToTheRecordsStep) {
    ConversionFactorInfo quarter = Info(2);
    quarter.unitsPerPoint = 4; // a tick record: quarter points
    EXPECT_DOUBLE_EQ(PointsToDouble(12345, quarter, true), 123.5);
    EXPECT_DOUBLE_EQ(PointsToDouble(12345, quarter, false), 123.45);
    quarter.fractionalStep = 1; // the flag rounds as well
    EXPECT_DOUBLE_EQ(PointsToDouble(12312, quarter, false), 123.0);
    // Fractional formats never round.
    ConversionFactorInfo eighths = Info(-1);
    eighths.unitsPerPoint = 2;
    EXPECT_DOUBLE_EQ(PointsToDouble(1053, eighths, true), 105.375);
}

TEST(PriceConversion, ScalePointsCountsSteps) {
    EXPECT_EQ(ScalePoints(Info(-3), 10516), 3376); // 105.5 in 32nds
    EXPECT_EQ(ScalePoints(Info(-3), -10516), -3376);
    EXPECT_EQ(ScalePoints(Info(2), 12345), 12345);
    EXPECT_EQ(ScalePoints(Info(2), kMissingPrice), kMissingPrice);
    EXPECT_EQ(ScalePoints64(Info(-7), 105165), 6753); // 105.515625 in 64ths
    EXPECT_EQ(ScalePoints64(Info(-7), -105165), -6753);
    EXPECT_EQ(ScalePoints64(Info(0), int64_t(kMissingPrice)), int64_t(kMissingPrice));
}

TEST(PriceConversion, MissingPriceAndBadFormat) {
    EXPECT_EQ(Format(kMissingPrice, 2), "");
    EXPECT_EQ(PointsToCString(true, kMissingPrice, true, Info(-3)).str(), "");
    ConversionFactorInfo bad = Info(2);
    bad.cvf = 9;
    char buf[80];
    try {
        FormatPoints(1, buf, sizeof buf, false, bad);
        FAIL() << "no exception";
    } catch (const EErrort& e) {
        EXPECT_EQ(e.Message().str(), "conversion factor out of range\n ");
    }
}

TEST(PriceConversion, FormatThousandsGroupsOneRoundedText) {
    struct Case {
        double value;
        int cvf;
        const char* text;
    } cases[] = {
        {999.5, 2, "999.50"},
        {1000, 0, "1,000"},
        {3e9, 0, "3,000,000,000"},
        {1234567.891, 2, "1,234,567.89"},
        {-1005.25, 2, "-1,005.25"},
        {1005, 0, "1,005"},
        {1000.05, 2, "1,000.05"},
        {1000000, 2, "1,000,000.00"},
        {1099.5, 0, "1,099"},      // never "1,99"
        {1999.999, 2, "2,000.00"}, // never "1,1000.00"
        {999999.996, 2, "1,000,000.00"},
        {1234.5, -3, "1,234.500"},
        {12.5, -3, "12.500"},
        {0, 2, "0.00"},
        {123456789012345.0, 0, "123,456,789,012,345"},
        // Beyond 2^31 points in a fractional format: only the rest below 1000 is converted.
        {3e7, -3, "30,000,000.000"},
        {-3e7, -3, "-30,000,000.000"},
        {21474837.5, -3, "21,474,837.500"},
        {300000000.125, -1, "300,000,000.13"},
        {123456789.515625, -7, "123,456,789.5156"},
        {5e9 + 0.5, -6, "5,000,000,000.5000"},
        {999999999.999, 2, "1,000,000,000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatThousands(c.value, c.cvf).str(), c.text) << c.value << " cvf " << c.cvf;
    EXPECT_EQ(FormatWholeNumber(1234.5).str(), "1234");
    EXPECT_EQ(FormatWholeNumber(-0.4).str(), "-0");
}

TEST(PriceConversion, TransferFloatField) {
    char field[4];
    CString text;
    TransferFloatField(field, text, Info(-3), true);
    EXPECT_EQ(std::memcmp(field, "    ", 4), 0);
    text = "x";
    TransferFloatField(field, text, Info(-3), false);
    EXPECT_EQ(text.str(), "");
    text = "105.5";
    TransferFloatField(field, text, Info(-3), true);
    float f;
    std::memcpy(&f, field, 4);
    EXPECT_EQ(f, 105.5f);
    text.Empty();
    TransferFloatField(field, text, Info(-3), false);
    EXPECT_EQ(text.str(), "105.500");
}

} // namespace
