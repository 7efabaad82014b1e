// Day records: clearing, the missing markers, conversion to double prices, index series numbers.
#include "Util/DayRecords.h"

#include <gtest/gtest.h>

#include "Util/PriceConversion.h"

namespace {

TEST(DayRecords, InitSetsTheMissingMarkers) {
    SingleContractDataDayFloatCore day;
    day.flags = 7;
    day.extra[1] = 3;
    day.trailing.Add(5);
    InitSingleContractDataDayFloatCore(day);
    EXPECT_EQ(day.date, -1);
    for (double price :
         {day.open, day.high, day.low, day.close, day.unadjustedClose, day.further1, day.further2})
        EXPECT_EQ(price, -2147483648.0);
    for (int32_t count : {day.volume, day.openInterest, day.volume2, day.openInterest2, day.totalVolume,
                          day.totalOpenInterest})
        EXPECT_EQ(count, INT32_MIN);
    EXPECT_EQ(day.flags, 0);
    EXPECT_EQ(day.extra[1], 0.0);
    EXPECT_EQ(day.trailing.GetCount(), 0);
}

TEST(DayRecords, ClearZeroesEveryField) {
    SingleContractDataDayCore core;
    core.date = 20041231;
    core.flags = -1;
    core.word8 = 9;
    ClearSingleContractDataDayCore(core);
    const int32_t* words = &core.date;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(words[i], 0) << "field " << i;

    SingleContractDataDayFloatCore day;
    InitSingleContractDataDayFloatCore(day);
    day.trailing.Add(1);
    ClearSingleContractDataDayFloatCore(day);
    EXPECT_EQ(day.date, 0);
    EXPECT_EQ(day.close, 0.0);
    EXPECT_EQ(day.totalVolume, 0);
    EXPECT_EQ(day.trailing.GetCount(), 0);
}

TEST(DayRecords, ConversionCopiesCountsTwiceAndConvertsPrices) {
    ConversionFactorInfo cvf;
    GetConversionFactorInfo(cvf, 2);
    SingleContractDataDayCore in;
    in.date = 20261214;
    in.firstKey = 202703;
    in.secondKey = 0;
    in.open = 12345;
    in.high = 12400;
    in.low = 12300;
    in.close = 12350;
    in.further1 = 12351;
    in.further2 = 12352;
    in.word7 = 77; // not carried over
    in.volume = 120;
    in.openInterest = 40;
    in.totalVolume = 1000;
    in.totalOpenInterest = 400;
    in.flags = 0x0D; // bits 0 and 2, and bit 3 which is not carried

    SingleContractDataDayFloatCore out;
    InitSingleContractDataDayFloatCore(out);
    out.flags = 0xF2; // bits above 2 stay; bit 1 is replaced
    out.extra[0] = 1.25;
    DayCoreToFloatCore(out, in, cvf, 0);
    EXPECT_EQ(out.date, 20261214);
    EXPECT_EQ(out.firstKey, 202703);
    EXPECT_EQ(out.volume, 120);
    EXPECT_EQ(out.volume2, 120);
    EXPECT_EQ(out.openInterest, 40);
    EXPECT_EQ(out.openInterest2, 40);
    EXPECT_EQ(out.totalVolume, 1000);
    EXPECT_EQ(out.totalOpenInterest, 400);
    EXPECT_EQ(out.flags, 0xF5);
    EXPECT_DOUBLE_EQ(out.open, 123.45);
    EXPECT_DOUBLE_EQ(out.high, 124.00);
    EXPECT_DOUBLE_EQ(out.low, 123.00);
    EXPECT_DOUBLE_EQ(out.close, 123.50);
    EXPECT_DOUBLE_EQ(out.unadjustedClose, 123.50);
    EXPECT_DOUBLE_EQ(out.further1, 123.51);
    EXPECT_DOUBLE_EQ(out.further2, 123.52);
    EXPECT_EQ(out.extra[0], 1.25) << "fields the conversion does not set keep their values";
}

TEST(DayRecords, StockSideIndexNumbersAndBlocks) {
    for (int n : {4000, 5380, 5493, 5500, 5502, 5798, 5800, 5960})
        EXPECT_TRUE(IsStockSideIndexNumber(n)) << n;
    for (int n : {0, 3999, 4001, 5501, 5959, 1000})
        EXPECT_FALSE(IsStockSideIndexNumber(n)) << n;
    const struct {
        int number;
        bool expected;
    } blocks[] = {{5520, true}, {5451, true}, {5600, false}, {4049, true}, {4050, false}, {1049, false}};
    for (const auto& b : blocks)
        EXPECT_EQ(BlockHasStockSideIndex(b.number, 50), b.expected) << b.number;
}

} // namespace
